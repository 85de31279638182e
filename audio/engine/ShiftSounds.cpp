/*
 * Plays a car's gear-change sounds: CARSFX_Shift creates a new event for each gear or clutch
 * sound, while CARSFX_SparkChatter holds one sputter event and keeps rewriting its words. In both,
 * SetOwner picks the sound records that the later calls need. CARSFX_Shift turns the shifting
 * controller's flags into events and mutes them in a pause. CARSFX_SparkChatter also listens:
 * spark values come back through a message callback, and PostUpdate publishes them in Outputs.
 */
#include <new>

#include "audio/engine/ShiftSounds.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/banks/BankLoader.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/EngineTables.h"
#include "audio/engine/EngineControllers.h"
#include "audio/frontend/CsisNames.h"
#include "audio/mix/MixGain.h"

namespace
{

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float ClampF(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void ReleaseEvent(SoundEventInstance *&event)
{
    SoundEventInstance::Release(event, true);
    event = nullptr;
}

void ReleaseIfEnded(SoundEventInstance *&event)
{
    if (event != nullptr && event->State() <= 1) ReleaseEvent(event);
}

// Word 9 of the "CAR_Sputter" block: 1 when the player's racing engine bank
// plays the chatter, 0 when its alternate bank does (game mode 4). Both kinds
// of bank carry the class, and an opponent sharing the player's engine loads
// the alternate one in any race.
int32_t SputterBankWord()
{
    return PlayerPlaysRacingBank() ? 1 : 0;
}

int32_t EngineIdOf(const ZJXCar *s)
{
    return s != nullptr && s->EngineSet != nullptr ? Clamp(s->EngineSet->EngineId, 0, 60) : 0;
}

} // namespace

// Maps 1500 to 8000 onto a share of 0.1 to 1 and reads the mix table backwards: 1500 gives index
// 461, 4750 index 231 and 8000 index 0. Speeds outside the range take the value of the nearer end.
int32_t ShiftSoundCurve(float soundSpeed)
{
    const float f = 0.1f + 0.9f * ClampF((soundSpeed - 1500.0f) / 6500.0f, 0.0f, 1.0f);
    const int i = 512 - (int)(512.0f * f);
    return MixTableA()[i < 0 ? 0 : (i > 512 ? 512 : i)];
}

// A straight line from 26000 at 4000 to 32767 at 7000, so 5500 gives 29383. CARSFX_Shift::Update
// calls it at 7000 or above, where the result has already reached its top.
int32_t ClutchSoundCurve(float soundSpeed)
{
    const float f = ClampF((soundSpeed - 4000.0f) / 3000.0f, 0.0f, 1.0f);
    return (int32_t)(26000.0f + f * (32767.0f - 26000.0f));
}

// ---------------------------------------------------------------------------
// CARSFX_Shift

int CARSFX_Shift::GetRequiredController(int i) const
{
    static const int kRequired[3] = {SFXCTL_INDEX_SHIFTING, SFXCTL_INDEX_ACCEL_TRANS, SFXCTL_INDEX_CAR_POS};
    return i >= 0 && i < 3 ? kRequired[i] : -1;
}

void CARSFX_Shift::SetOwner(CSTATE_Base *state)
{
    CARSFX_Base::SetOwner(state);
    const ZJXCar *s = static_cast<const ZJXCar *>(CarState);
    if (s == nullptr) return;
    if (s->Kind == SND_KIND_PLAYER_CAR)
    {
        // Rows are stored four to an engine, one for each upgrade level: engine 5 at level 2 reads
        // row 22. Without a row, profile 0 is used.
        const EngineRow *row = GetEngineRow(s->EngineId * 4 + s->UpgradeLevels[3]);
        ProfileIndex = row != nullptr ? Clamp(row->ShiftProfileIndex, 0, SHIFT_PROFILE_COUNT - 1) : 0;
    }
    else
        ProfileIndex = s->EngineTier >= 2 ? 1 : 0;
    Profile = GetShiftProfile(ProfileIndex);
    Sounds = GetShiftSoundRecord(s->EngineSetIndex);
}

void CARSFX_Shift::AddBanks()
{
    if (Profile == nullptr) return;
    AddAudioBank(2, 1, Profile->GearBank, "sound\\Shifting\\");
    if (Sounds != nullptr && Sounds->ClutchBank != nullptr && Sounds->ClutchBank[0] != 0)
        AddAudioBank(2, 1, Sounds->ClutchBank, "sound\\Engine\\");
}

// Starts the sounds the shifting controller has flagged. The flags are only read here, so one left
// set would cut and restart its sound on each update. The gear sound ignores AudioEnabledSetting,
// while the two clutch sounds need it and a speed of at least 7000.
void CARSFX_Shift::Update(float)
{
    ReleaseIfEnded(Gear);
    ReleaseIfEnded(Disengage);
    ReleaseIfEnded(Engage);
    const ZJXCar *s = static_cast<const ZJXCar *>(CarState);
    SFXCTL_Shifting *sh = Shifter();
    if (s == nullptr || sh == nullptr || Profile == nullptr || Sounds == nullptr) return;
    const bool enabled = AudioEnabledSetting != 0;
    if (sh->ShiftSoundFlag != 0)
    {
        ReleaseEvent(Gear);
        const bool up = sh->Mode >= 1 && sh->Mode <= 3;
        const int32_t profile = up ? Profile->UpVolume : Profile->DownVolume;
        // Volumes are 15-bit fractions, multiplied and shifted back by 15: 24000 with a curve
        // value of 16384 gives 12000. Forming the product in 64 bits keeps it from overflowing.
        const int32_t curved = (int32_t)(((int64_t)profile * ShiftSoundCurve(s->SoundSpeed)) >> 15);
        const int32_t volume = Clamp((int32_t)(((int64_t)curved * GetMixVolume(up ? 0 : 1)) >> 15), 0, 32767);
        // Word 4 names the profile whose gear bank plays the sound: with two
        // players on different profiles both banks are loaded, and each hears
        // every gear sound.
        const int32_t words[SHIFT_SOUND_WORDS] = {up ? 1 : 0, volume, 4096, Clamp(GetMixPan(0), 0, 65535), ProfileIndex,
                                                  s->ViewValue == 2 ? 1 : 0};
        SetCsisAllocationTag("SND: Shift");
        Gear = SoundEventInstance::Create(CSISNAME_FX_SHIFTING_01, words, SHIFT_SOUND_WORDS);
    }
    if (sh->DisengageFlag != 0 && enabled && s->SoundSpeed >= 7000.0f)
    {
        ReleaseEvent(Disengage);
        const int32_t level = (int32_t)(((int64_t)Sounds->DisengageVolume * ClutchSoundCurve(s->SoundSpeed)) >> 15);
        const int32_t volume = Clamp((int32_t)(((int64_t)GetMixVolume(3) * level) >> 15), 0, 32787);
        const int32_t words[CLUTCH_SOUND_WORDS] = {0, EngineIdOf(s), Clamp((int32_t)s->SoundSpeed, 0, 10000), volume,
                                                   Clamp(GetMixPan(0), 0, 65536), 0, 0};
        SetCsisAllocationTag("SND ShiftDisEngage");
        Disengage = SoundEventInstance::Create(CSISNAME_CAR_SWTN, words, CLUTCH_SOUND_WORDS);
    }
    // Engaging goes by the controller's ShiftSpeed, not the car's present SoundSpeed, and word 0
    // is 1 here against 0 for the disengage sound.
    if (sh->EngageFlag != 0 && enabled && sh->ShiftSpeed >= 7000.0f)
    {
        ReleaseEvent(Engage);
        const int32_t level = (int32_t)(((int64_t)Sounds->DisengageVolume * ClutchSoundCurve(sh->ShiftSpeed)) >> 15);
        const int32_t volume = Clamp((int32_t)(((int64_t)GetMixVolume(2) * level) >> 15), 0, 32787);
        const int32_t words[CLUTCH_SOUND_WORDS] = {1, EngineIdOf(s), Clamp((int32_t)sh->ShiftSpeed, 0, 10000), volume,
                                                   Clamp(GetMixPan(0), 0, 65536), 0, 0};
        SetCsisAllocationTag("SND ShiftDisengage");
        Engage = SoundEventInstance::Create(CSISNAME_CAR_SWTN, words, CLUTCH_SOUND_WORDS);
    }
}

void CARSFX_Shift::UpdateParams()
{
    if (TheAudioManager == nullptr || TheAudioManager->Paused == 0) return;
    SoundEventInstance *events[3] = {Gear, Disengage, Engage};
    for (SoundEventInstance *e : events)
    {
        if (e == nullptr) continue;
        // The volume is word 1 in the gear block and word 3 in the clutch blocks. Nothing in this
        // class raises it again, so a sound muted by a pause stays silent until it ends or a new
        // shift replaces it.
        e->Words[e == Gear ? 1 : 3] = 0;
        e->Commit();
    }
}

void CARSFX_Shift::Reset()
{
    ReleaseEvent(Gear);
    ReleaseEvent(Disengage);
    ReleaseEvent(Engage);
}

// ---------------------------------------------------------------------------
// CARSFX_SparkChatter

namespace
{

void SparkMessage(void *argument, uintptr_t context)
{
    if (argument == nullptr) return;
    CARSFX_SparkChatter *self = (CARSFX_SparkChatter *)context;
    // The registry hands the creation block on as the first message: it
    // names the owner and carries no spark value.
    if (self->CreationPostDue != 0)
    {
        self->CreationPostDue = 0;
        return;
    }
    self->LastSpark = *(const int32_t *)argument;
    // A burst's end: its object is let go next, and the next burst makes a new one.
    if (self->LastSpark == 0 && self->Output != nullptr)
    {
        CsisRemoveMessageCallback(self->Output, &self->Message);
        self->Output = nullptr;
    }
}

void SputOutputMade(CsisInstance *instance, void *parameters, uintptr_t context)
{
    CARSFX_SparkChatter *self = (CARSFX_SparkChatter *)context;
    // The first word must match the InstanceId that Init sent in Sputter.Words[1], which tells
    // this object's bursts from those of others. A further output is ignored while one is held.
    if (parameters == nullptr || *(const uint32_t *)parameters != self->InstanceId || self->Output != nullptr) return;
    self->Output = instance;
    // Set before the callback is added, or the creation block could be taken for a spark value.
    self->CreationPostDue = 1;
    self->Message.Function = (void (*)())SparkMessage;
    self->Message.Context = context;
    CsisAddMessageCallbackLocked(instance, &self->Message);
}

} // namespace

int CARSFX_SparkChatter::GetRequiredController(int i) const
{
    return i == 0 ? SFXCTL_INDEX_SHIFTING : (i == 1 ? SFXCTL_INDEX_CAR_POS : -1);
}

void CARSFX_SparkChatter::SetOwner(CSTATE_Base *state)
{
    CARSFX_Base::SetOwner(state);
    const ZJXCar *s = static_cast<const ZJXCar *>(CarState);
    EngineTier = s != nullptr ? s->GetEngineTier() : 0;
    Sounds = GetShiftSoundRecord(s != nullptr ? s->EngineSetIndex : 0);
}

void CARSFX_SparkChatter::Init()
{
    CsisNamedHandle *output = GetCsisName(CSISNAME_CAR_SputOutput);
    if (ConstructorAttached == 0 && output != nullptr)
    {
        // Attached before the sputter event is created below, so that its first output object is
        // not missed.
        Constructor.Function = (void (*)())SputOutputMade;
        Constructor.Context = (uintptr_t)this;
        if (CsisAttachLocked(&output->Handle, &Constructor) >= 0) ConstructorAttached = 1;
    }
    for (int32_t &w : Sputter.Words)
        w = 0;
    Sputter.Words[0] = EngineIdOf(static_cast<const ZJXCar *>(CarState));
    Sputter.Words[1] = (int32_t)InstanceId;
    Sputter.Words[9] = SputterBankWord();
    Sputter.CreateNamed(CSISNAME_CAR_Sputter);
}

void CARSFX_SparkChatter::Update(float)
{
    ZJXTunerCar *s = CarState != nullptr && CarState->Kind == SND_KIND_PLAYER_CAR ? static_cast<ZJXTunerCar *>(CarState) : nullptr;
    if (s == nullptr || Sputter.Instance == nullptr) return;
    // Word 8 stays at 1 after a request, so a second one posts 0 in one update and 1 in the next
    // to show a fresh rise; Msg9Flag is held until that 1 is set. In gears other than 1 and 2 the
    // request stays pending.
    if (s->Msg9Flag != 0 && (s->Gear == 1 || s->Gear == 2))
    {
        if (Sputter.Words[8] == 1) Sputter.Words[8] = 0;  // the request waits for the next update
        else
        {
            s->Msg9Flag = 0;
            Sputter.Words[8] = 1;
        }
    }
    Sputter.Post();
}

void CARSFX_SparkChatter::PostUpdate()
{
    if (LastSpark != 0)
    {
        Outputs[1] = 1;
        Outputs[2] = LastSpark;
    }
    else
        Outputs[1] = 0;
}

// Refreshes the words that follow the car's state; words 0 and 1 stay as Init set them and word 8
// belongs to Update.
void CARSFX_SparkChatter::UpdateParams()
{
    const ZJXCar *s = static_cast<const ZJXCar *>(CarState);
    if (s == nullptr || Sounds == nullptr) return;
    int32_t *w = Sputter.Words;
    w[2] = Clamp((int32_t)s->SoundSpeed, 0, 10000);
    w[3] = Clamp((int32_t)(((int64_t)GetMixVolume(0) * Sounds->SparkVolume) >> 15), 0, 32787);
    w[4] = Clamp(GetMixPan(0), 0, 65536);
    w[5] = w[6] = 0;
    // A throttle of 50 becomes 512, and 100 reaches the top at 1024.
    w[7] = Clamp((int32_t)(s->SmoothedThrottle * 10.24f), 0, 1024);
    w[9] = SputterBankWord();
    w[10] = Shifter() != nullptr && Shifter()->Shifting() ? 1 : 0;
    Sputter.Post();
}

// Undoes what Init and the callbacks set up. The message and constructor blocks live in this
// object and point back to it, so both must be unhooked before it goes away; clearing
// ConstructorAttached lets a later Init attach again.
void CARSFX_SparkChatter::Reset()
{
    if (Output != nullptr)
    {
        CsisLock();
        CsisRemoveMessageCallback(Output, &Message);
        CsisUnlock();
    }
    Output = nullptr;
    Sputter.Release();
    CsisNamedHandle *output = GetCsisName(CSISNAME_CAR_SputOutput);
    if (ConstructorAttached != 0 && output != nullptr) CsisDetachLocked(&output->Handle, &Constructor);
    ConstructorAttached = 0;
}
