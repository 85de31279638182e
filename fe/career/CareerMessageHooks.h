#pragma once
// STAND-IN: the text-message mailbox and the notifier's cues of the career replace these entries
// with their own calls once they are built; until then every entry left null does nothing and
// answers "no speech playing".
#include <cstdint>

struct CareerEventRecord;
struct CareerShopRecord;

struct CareerMessageLinks
{
    // SMSMailbox::RefreshMessageZones: the zone-message zones of the save data refilled.
    void (*RefreshMessageZones)();
    // SMSMailbox::OnEventWon (event), SMSMailbox::OnShopEntered (shop), SMSMailbox::OnPlayTime
    // (seconds), SMSMailbox::OnStageBonus (flag).
    void (*OnEventWon)(const CareerEventRecord *event);
    void (*OnShopEntered)(const CareerShopRecord *shop);
    void (*OnPlayTime)(float seconds);
    void (*OnStageBonus)(bool add);
    // CareerSaveData::SendWinTaskMessages and SendStageBonusTaskMessages (flag).
    void (*SendWinTaskMessages)();
    void (*SendStageBonusTaskMessages)(bool add);
    // CareerNotifier::OnEventResult (event, result 1 won / 0 lost), OnStoryEvent (event),
    // OnStageBonus (flag), HandleScheduled (type, value), AnnounceNeighbourhood.
    void (*NotifyEventResult)(const CareerEventRecord *event, int result);
    void (*NotifyStoryEvent)(const CareerEventRecord *event);
    void (*NotifyStageBonus)(bool add);
    void (*HandleScheduled)(int type, int value);
    void (*AnnounceNeighbourhood)();
    // CareerIntro::Update (seconds): one step of the intro sequence.
    void (*StepIntro)(float seconds);
    // The audio manager's speech channel is busy.
    bool (*IsSpeechBusy)();
};
extern CareerMessageLinks gCareerMessageLinks;

namespace CareerMessageHooks
{
void RefreshMessageZones();
void OnEventWon(const CareerEventRecord *event);
void OnShopEntered(const CareerShopRecord *shop);
void OnPlayTime(float seconds);
void OnStageBonus(bool add);
void SendWinTaskMessages();
void SendStageBonusTaskMessages(bool add);
void NotifyEventResult(const CareerEventRecord *event, int result);
void NotifyStoryEvent(const CareerEventRecord *event);
void NotifyStageBonus(bool add);
void HandleScheduled(int type, int value);
void AnnounceNeighbourhood();
void StepIntro(float seconds);
bool IsSpeechBusy();
} // namespace CareerMessageHooks
