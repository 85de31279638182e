/*
 * Turns sample ids and sound records into short-lived sound events, and holds a looping sample, a
 * purge and two stitched sounds across frames. One-shots are created, committed and released
 * within a single call. Held sounds are only started or marked for ending by the play and stop
 * calls; Update feeds them levels and lets them go, so it has to run regularly. Levels come from
 * VolumeSource, and PlayRecord and PlayById make no sound while it is unset or inactive.
 */
#include "audio/frontend/FrontEndSounds.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/frontend/CsisNames.h"
#include "audio/frontend/SFXObj_FEHUD.h"
#include "audio/frontend/SoundEventInstance.h"

float gFrontEndLoopTarget = 1.0f;

static const FESoundRecord kFrontEndRecords[FE_FRONTEND_RECORDS] = {
    {1, 0, 10000, 4096, 0},  {1, 1, 10000, 4096, 0},  {1, 2, 10000, 4096, 0},  {1, 3, 10000, 4096, 0},
    {1, 4, 10000, 4096, 0},  {1, 5, 10000, 4096, 0},  {1, 6, 10000, 4096, 0},  {1, 7, 10000, 4096, 0},
    {1, 8, 10000, 4096, 0},  {1, 9, 10000, 4096, 0},  {1, 10, 10000, 4096, 0}, {1, 11, 10000, 4096, 0},
    {1, 12, 10000, 4096, 0}, {1, 13, 10000, 4096, 0}, {1, 14, 10000, 4096, 0}, {1, 15, 10000, 4096, 0},
    {1, 16, 10000, 4096, 0}, {1, 17, 10000, 4096, 0}, {1, 18, 10000, 4096, 0}, {1, 19, 10000, 4096, 0},
    {1, 20, 10000, 4096, 0}, {1, 21, 10000, 4096, 0},
};
static const FESoundRecord kCommonRecords[FE_COMMON_RECORDS] = {
    {0, 0, 20000, 4096, 0}, {0, 1, 20000, 4096, 0}, {0, 2, 20000, 4096, 0}, {0, 3, 25000, 4096, 0},
    {0, 4, 20000, 4096, 0}, {0, 5, 25000, 4096, 0}, {0, 6, 25000, 4096, 0},
};

int FrontEndLoopPitch(float average)
{
    // The average is held to 0..1 before scaling, so the result stays within 3000..3500; an
    // average of 0.5 gives 3250.
    const float t = average < 0.0f ? 0.0f : (average > 1.0f ? 1.0f : average);
    return ClampWord((int32_t)(3000.0f + t * 500.0f), 0, 8191);
}

bool FE_Base::SourceActive() const
{
    return VolumeSource != nullptr && VolumeSource->Active != 0;
}

int FE_Base::SourceVolume(int channel) const
{
    return VolumeSource != nullptr ? VolumeSource->GetMixVolume(channel) : 0;
}

// One sample of a record at the record's volume scaled by a channel's level.
int FE_Base::PlaySample(int nameId, const FESoundRecord *record, int channel)
{
    if (AudioEnabledSetting == 0 || VolumeSource == nullptr || record == nullptr) return -1;
    if (!SourceActive()) return 0;
    // The volume product is formed in 64 bits so that a large record volume cannot overflow before
    // the division. A record volume of 10000 at level 16384 gives 5000; at 32767 it truncates to
    // 9999.
    const int32_t words[4] = {ClampWord(record->Sample, 0, 75),
                              ClampWord((int32_t)((int64_t)record->Volume * SourceVolume(channel) / 32768), 0, 32767),
                              ClampWord(record->Pitch, 0, 8191), ClampWord(record->Fourth, 0, 65535)};
    Creating = SoundEventInstance::Create(nameId, words, 4);
    if (Creating != nullptr) Creating->Commit();
    // A one-shot is not followed after its commit: the game's reference and the record go back at
    // once, so Creating is set only during the call.
    SoundEventInstance::Release(Creating, true);
    Creating = nullptr;
    return -1;
}

// ---------------------------------------------------------------------------
// FE_FrontEnd

FE_FrontEnd::~FE_FrontEnd()
{
    SoundEventInstance::Release(Purge, true);
    SoundEventInstance::Release(Loop, true);
}

int FE_FrontEnd::PlayRecord(const FESoundRecord *record)
{
    SetCsisAllocationTag("SND: FE_FrontEnd");
    return PlaySample(CSISNAME_PlayFrontEndSample, record, 1);
}

int FE_FrontEnd::PlayById(int id)
{
    if (AudioEnabledSetting == 0) return -1;
    if (!SourceActive()) return 0;
    SetCsisAllocationTag("SND: FE_FrontEnd");
    const int volume = SourceVolume(1);
    if (id == FE_LOOP_SAMPLE)
    {
        if (Loop == nullptr)
        {
            // The loop starts with zero volume and pitch and is not committed here; the next
            // Update sends its first real values.
            const int32_t words[4] = {FE_LOOP_SAMPLE, 0, 0, 0};
            Loop = SoundEventInstance::Create(CSISNAME_PlayFrontEndSample_loop, words, 4);
            PitchCount = 0;
        }
        // Asking for the loop again while it exists does not restart it. It only cancels a pending
        // release, and the pitch history carries on.
        LoopState = -1;
        return 0;
    }
    const int32_t words[4] = {ClampWord(id, 0, 75), ClampWord(volume, 0, 32767), 4096, 0};
    Creating = SoundEventInstance::Create(CSISNAME_PlayFrontEndSample, words, 4);
    if (Creating != nullptr) Creating->Commit();
    SoundEventInstance::Release(Creating, true);
    Creating = nullptr;
    return 0;
}

void FE_FrontEnd::StopById(int id)
{
    if (AudioEnabledSetting == 0 || id != FE_LOOP_SAMPLE) return;
    // Only the first stop sets the clock. Repeated stops during the release would otherwise keep
    // pushing its end back.
    if (Loop != nullptr && LoopState == -1)
    {
        LoopState = 0;
        ReleaseStartMs = AudioClockMs();
    }
}

void FE_FrontEnd::Update()
{
    if (Loop != nullptr && LoopState == -1)
    {
        // The history grows to five entries and then slides, dropping the oldest. At least one
        // entry is stored before the average is taken, so PitchCount is never zero in the
        // division. Targets 1, 1, 0 average 2/3, which gives pitch 3333.
        if (PitchCount < FE_PITCH_AVERAGE) PitchHistory[PitchCount++] = gFrontEndLoopTarget;
        else
        {
            for (int i = 1; i < FE_PITCH_AVERAGE; i++)
                PitchHistory[i - 1] = PitchHistory[i];
            PitchHistory[FE_PITCH_AVERAGE - 1] = gFrontEndLoopTarget;
        }
        float sum = 0.0f;
        for (int i = 0; i < PitchCount; i++)
            sum += PitchHistory[i];
        Loop->Words[1] = ClampWord(SourceVolume(6), 0, 32767);
        Loop->Words[2] = FrontEndLoopPitch(sum / (float)PitchCount);
        Loop->Commit();
    }
    else if (Loop != nullptr && LoopState == 0 && AudioClockMs() - ReleaseStartMs >= (float)FE_LOOP_RELEASE_MS)
    {
        // While releasing, no more words are committed, so the last level and pitch stand until
        // the 100 ms are over. Going back to -1 with a null Loop leaves both branches idle until
        // PlayById makes a new loop.
        SoundEventInstance::Release(Loop, true);
        Loop = nullptr;
        LoopState = -1;
    }
    if (Purge != nullptr)
    {
        Purge->Words[1] = 0;
        Purge->Words[3] = 4096;
        Purge->Words[0] = ClampWord(SourceVolume(5), 0, 32767);
        Purge->Commit();
        // State is also 0 when the class did not resolve, so such a purge is dropped on its first
        // Update.
        if (Purge->State() <= 1)
        {
            SoundEventInstance::Release(Purge, true);
            Purge = nullptr;
        }
    }
}

const FESoundRecord *FE_FrontEnd::RecordAt(int index) const
{
    return index >= 0 && index < FE_FRONTEND_RECORDS ? &kFrontEndRecords[index] : nullptr;
}

void FE_FrontEnd::StartPurge()
{
    // Any purge still held is released first; overwriting the pointer would leak its record and
    // its reference.
    SoundEventInstance::Release(Purge, true);
    SetCsisAllocationTag("SND: FEPurge");
    const int32_t words[4] = {};
    Purge = SoundEventInstance::Create(CSISNAME_FX_PURGE, words, 4);
}

void FE_FrontEnd::StopPurge()
{
    // Only the word is changed here. Update leaves Words[2] alone and commits it with the others,
    // so the stop takes effect on the next Update.
    if (Purge != nullptr) Purge->Words[2] = 1;
}

// ---------------------------------------------------------------------------
// FE_Common

FE_Common::~FE_Common()
{
    for (StitchedSound *&s : Stitched)
    {
        DestroyStitchedSound(s);
        s = nullptr;
    }
}

int FE_Common::PlayRecord(const FESoundRecord *record)
{
    SetCsisAllocationTag("SND: FE_Common");
    return PlaySample(CSISNAME_PlayCommonSample, record, 0);
}

int FE_Common::PlayById(int id)
{
    // An inactive source gives -1 here, whereas FE_FrontEnd::PlayById gives 0 for it.
    if (AudioEnabledSetting == 0 || !SourceActive()) return -1;
    SetCsisAllocationTag("SND: FE_Common");
    const int32_t words[4] = {ClampWord(id, 0, 75), ClampWord(SourceVolume(0), 0, 32767), 4096, 0};
    Creating = SoundEventInstance::Create(CSISNAME_PlayCommonSample, words, 4);
    if (Creating != nullptr) Creating->Commit();
    SoundEventInstance::Release(Creating, true);
    Creating = nullptr;
    return 0;
}

void FE_Common::Update()
{
    for (StitchedSound *&s : Stitched)
    {
        if (s == nullptr) continue;
        // A finished sound is destroyed here, which frees its slot for PlayStitchedSound.
        if (s->Active == 0)
        {
            DestroyStitchedSound(s);
            s = nullptr;
            continue;
        }
        // Working on a copy of the current parameters changes the volume alone and keeps the other
        // values as they are.
        StitchParams params = s->Params;
        params.Volume = SourceVolume(4);
        s->Update(&params);
    }
}

const FESoundRecord *FE_Common::RecordAt(int index) const
{
    return index >= 0 && index < FE_COMMON_RECORDS ? &kCommonRecords[index] : nullptr;
}

void FE_Common::PlayStitchedSound(int n)
{
    StitchRegistry *registry = GetStitchRegistry();
    const StitchEntry *entry = registry != nullptr ? registry->Get(0, n) : nullptr;
    if (entry == nullptr) return;
    for (StitchedSound *&s : Stitched)
    {
        if (s != nullptr) continue;
        // A failed creation leaves the slot null, so it stays free for the next request.
        s = CreateStitchedSound(entry);
        if (s == nullptr) return;
        const StitchParams params = {0, SourceVolume(4), 4096, 0, 0};
        s->Start(params);
        return;
    }
}
