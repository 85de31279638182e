// STAND-IN: see the header.
#include "fe/career/CareerMessageHooks.h"

// Passes career notifications on to whichever functions have been installed in one shared table of
// pointers. Each wrapper tests its own entry before calling through it, so links can be filled in
// one by one and in any order. The table is a global without an initialiser, so it starts out all
// null and calls made before anything is installed simply return.
CareerMessageLinks gCareerMessageLinks;

namespace CareerMessageHooks
{
void RefreshMessageZones() { if (gCareerMessageLinks.RefreshMessageZones) gCareerMessageLinks.RefreshMessageZones(); }
// Only the link is tested for null; the record pointer goes through as given.
void OnEventWon(const CareerEventRecord *e) { if (gCareerMessageLinks.OnEventWon) gCareerMessageLinks.OnEventWon(e); }
void OnShopEntered(const CareerShopRecord *s) { if (gCareerMessageLinks.OnShopEntered) gCareerMessageLinks.OnShopEntered(s); }
void OnPlayTime(float t) { if (gCareerMessageLinks.OnPlayTime) gCareerMessageLinks.OnPlayTime(t); }
void OnStageBonus(bool add) { if (gCareerMessageLinks.OnStageBonus) gCareerMessageLinks.OnStageBonus(add); }
void SendWinTaskMessages() { if (gCareerMessageLinks.SendWinTaskMessages) gCareerMessageLinks.SendWinTaskMessages(); }
void SendStageBonusTaskMessages(bool add)
{
    if (gCareerMessageLinks.SendStageBonusTaskMessages) gCareerMessageLinks.SendStageBonusTaskMessages(add);
}
void NotifyEventResult(const CareerEventRecord *e, int r)
{
    if (gCareerMessageLinks.NotifyEventResult) gCareerMessageLinks.NotifyEventResult(e, r);
}
void NotifyStoryEvent(const CareerEventRecord *e) { if (gCareerMessageLinks.NotifyStoryEvent) gCareerMessageLinks.NotifyStoryEvent(e); }
void NotifyStageBonus(bool add) { if (gCareerMessageLinks.NotifyStageBonus) gCareerMessageLinks.NotifyStageBonus(add); }
void HandleScheduled(int t, int v) { if (gCareerMessageLinks.HandleScheduled) gCareerMessageLinks.HandleScheduled(t, v); }
void AnnounceNeighbourhood() { if (gCareerMessageLinks.AnnounceNeighbourhood) gCareerMessageLinks.AnnounceNeighbourhood(); }
void StepIntro(float t) { if (gCareerMessageLinks.StepIntro) gCareerMessageLinks.StepIntro(t); }
// The null test comes first, so an unset link answers false.
bool IsSpeechBusy() { return gCareerMessageLinks.IsSpeechBusy != nullptr && gCareerMessageLinks.IsSpeechBusy(); }
} // namespace CareerMessageHooks
