// The sound library's parameters and their settling, start-up,
// reconfiguration and shutdown, the hook lists, the lock and the random
// generator.

#include "medialib/sound/Csis.h"
#include "medialib/sound/SoundKernels.h"
#include "medialib/sound/SoundOutput.h"
#include "medialib/sound/SoundState.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/voices/Banks.h"
#include "medialib/sound/voices/Voices.h"

#include "base/core/PrintChannels.h"
#include "base/core/SysCriticalSection.h"
#include "base/core/SysService.h"
#include "base/core/SysTicks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Static storage starts zeroed and the code relies on it: a null LockFunction selects the
// library's own mutex, and a false ParamsReady makes the first parameter call fill in the
// defaults.
SndLibraryState gSnd;

// SndInit adds the RandomSeed setting to each word, so starts with the same seed draw the same
// sequence.
static const uint32_t kRandomStart[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu, 0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};

// ---------------------------------------------------------------------------
// Lock

static SysCriticalSection &OwnMutex()
{
    // Built at the first lock rather than at program load, so the order in which static objects
    // are constructed does not matter.
    static SysReadyCriticalSection mutex;
    return mutex;
}

static void OwnLock() { OwnMutex().Enter(); }
static void OwnUnlock() { OwnMutex().Leave(); }
static void CsisLockFunction() { CsisLock(); }
static void CsisUnlockFunction() { CsisUnlock(); }

void SndLock()
{
    (gSnd.LockFunction != nullptr ? gSnd.LockFunction : OwnLock)();
    // The depth changes only while the lock is held, here after entering and in SndUnlock before
    // leaving, so a plain counter is enough.
    gSnd.LockDepth++;
}

void SndUnlock()
{
    gSnd.LockDepth--;
    (gSnd.UnlockFunction != nullptr ? gSnd.UnlockFunction : OwnUnlock)();
}

// SndLock and SndUnlock each read their pointer afresh, so this must not run between the two: the
// lock entered would not be the one left. A second call changes nothing.
int SndSetLockFunctions()
{
    if (!gSnd.CsisLockSet)
    {
        gSnd.LockFunction = CsisLockFunction;
        gSnd.UnlockFunction = CsisUnlockFunction;
        gSnd.CsisLockSet = true;
    }
    return SND_OK;
}

// ---------------------------------------------------------------------------
// Parameters

static void SetDefaults()
{
    if (gSnd.ParamsReady) return;
    SndSettableParams &s = gSnd.Params.Settable;
    s = SndSettableParams{};
    s.BankSlots = 16;
    // -1 means that no period was chosen; Settle turns it into 20 ms.
    s.ControlPeriod = -1.0f;
    s.StealEqualPriority = 1;
    s.LevelPercent = 90;
    SndSetDeviceDefaults(s);
    gSnd.SpeakerModeIndex = SND_SPEAKERS_STEREO;
    gSnd.PendingVoices = gSnd.PendingOutputRate = gSnd.PendingSpeakerMode = -1;
    gSnd.ParamsReady = true;
}

void SndSetDeviceDefaults(SndSettableParams &s)
{
    s.OutputRate = 44100;
    s.Voices = 32;
    s.StreamChannels = 16;
    s.Speakers = 2;
    s.FilterQuality = 25;
    s.UseSse = 1;
    s.VoiceClassCount = 1;
    s.VoiceClasses[0] = 36;
}

// The block is filled even when the probe fails, so the caller must look at the result. A null
// block only runs the probe.
int SndGetParams(SndParams *block)
{
    SetDefaults();
    const int result = SndProbeDevice();
    if (block != nullptr) *block = gSnd.Params;
    return result;
}

// Settles the block: while the library runs only the filter quality may
// change; otherwise every setting is brought within what the device and the
// library allow.
static void Settle(SndParams &p)
{
    SndSettableParams &s = p.Settable;
    // A running library drops the caller's other changes without an error, and SndSetParams still
    // returns SND_OK. SndReconfigure gets new values through by clearing Initialised around its
    // call.
    if (gSnd.Initialised)
    {
        const uint8_t quality = s.FilterQuality;
        s = gSnd.Settled;
        s.FilterQuality = quality;
        gSnd.Settled.FilterQuality = quality;
        return;
    }
    const SndDeviceParams &d = p.Device;
    // The split comes before the limits. With MaxSpeakerMode 4, a request for 6 becomes 5 + 1, is
    // cut to 4 + 1 below, and ends as 4 + 0 because four speakers take no extra channel.
    if (s.Speakers == 6 && s.ExtraChannels == 0)
    {
        s.Speakers = 5;
        s.ExtraChannels = 1;
    }
    if (s.Speakers < d.MinSpeakers) s.Speakers = d.MinSpeakers;
    // A maximum of 0 means that the device sets no upper limit; the output rate below follows the
    // same rule.
    if (d.MaxSpeakerMode != 0 && s.Speakers > d.MaxSpeakerMode) s.Speakers = d.MaxSpeakerMode;
    if (s.OutputRate < d.MinOutputRate) s.OutputRate = d.MinOutputRate;
    if (d.MaxOutputRate != 0 && s.OutputRate > d.MaxOutputRate) s.OutputRate = d.MaxOutputRate;
    if (s.Voices > d.MaxVoices) s.Voices = d.MaxVoices;
    if (s.StreamChannels > SND_MAX_STREAM_CHANNELS) s.StreamChannels = SND_MAX_STREAM_CHANNELS;
    if (d.DeviceOptionFlag == 0) s.DeviceOption = 0;
    if (s.Speakers == 2 || s.Speakers == 4) s.ExtraChannels = 0;
    gSnd.VoiceTableSizeSetting = s.Voices;
    // Closes the gaps in place, which works because kept never passes i. {36, 0, 12} with a count
    // of 3 becomes {36, 12} with a count of 2, and the tail is zeroed.
    int kept = 0;
    const int count = s.VoiceClassCount < (int)SND_MAX_VOICE_CLASSES ? (int)s.VoiceClassCount : (int)SND_MAX_VOICE_CLASSES;
    for (int i = 0; i < count; i++)
        if (s.VoiceClasses[i] != 0) s.VoiceClasses[kept++] = s.VoiceClasses[i];
    for (int i = kept; i < SND_MAX_VOICE_CLASSES; i++)
        s.VoiceClasses[i] = 0;
    s.VoiceClassCount = (uint8_t)kept;
    // This test must come before the limits, which would otherwise turn the -1 into 10 ms.
    if (s.ControlPeriod == -1.0f) s.ControlPeriod = 20.0f;
    // Written as a negation so that a NaN, which fails every comparison, also ends up at 10 ms.
    if (!(s.ControlPeriod >= 10.0f)) s.ControlPeriod = 10.0f;
    if (s.ControlPeriod > 100.0f) s.ControlPeriod = 100.0f;
    // The period now lies between 10 and 100 ms, so the step lies between 1 and 0.1; 20 ms gives
    // 0.5 a tick.
    gSnd.ControlStep = 10.0f / s.ControlPeriod;
    if (!(s.UseSse && (GetProcessorFeatures() & SND_FEATURE_SSE))) s.UseSse = 0;
    gSnd.Settled = s;
}

int SndSetParams(const SndParams *block)
{
    SetDefaults();
    SndProbeDevice();
    // Starts from the live block and takes only the settable part and the tail from the caller, so
    // the probe's device limits cannot be overwritten.
    SndParams p = gSnd.Params;
    p.Settable = block->Settable;
    std::memcpy(p.Tail, block->Tail, sizeof(p.Tail));
    Settle(p);
    gSnd.Params = p;
    return SND_OK;
}

int SndSetBankSlots(int count)
{
    SndParams p;
    SndGetParams(&p);
    p.Settable.BankSlots = (uint16_t)(count < 0 ? 0 : count > 0xFFFF ? 0xFFFF : count);
    return SndSetParams(&p);
}

int SndSetControlRate(float rate)
{
    SndParams p;
    SndGetParams(&p);
    // Turns a rate per second into milliseconds: 50 gives 20 ms. A rate of 0 gives infinity, which
    // Settle cuts to 100 ms. Negative rates pass unchanged, so -1 selects the default and other
    // negative values end at 10 ms.
    p.Settable.ControlPeriod = rate >= 0.0f ? 1000.0f / rate : rate;
    return SndSetParams(&p);
}

// A setter of the voice count or the output rate: while the library runs the
// value waits for SndReconfigure, else it is settled at once.
static int SetOrKeepPending(int zero, int value, int *pending, void (*apply)(SndSettableParams &, int))
{
    if (zero != 0) return SND_ERR_NOT_NOW;
    if (gSnd.Initialised)
    {
        *pending = value;
        return SND_OK;
    }
    SndParams p;
    SndGetParams(&p);
    apply(p.Settable, value);
    return SndSetParams(&p);
}

static void ApplyOutputRate(SndSettableParams &s, int value) { s.OutputRate = (uint16_t)value; }
static void ApplyVoices(SndSettableParams &s, int value) { s.Voices = (uint8_t)value; }

int SndSetOutputRate(int zero, int rate)
{
    const int value = rate < 0 ? 0 : rate >= 65536 ? 65535 : rate;
    return SetOrKeepPending(zero, value, &gSnd.PendingOutputRate, ApplyOutputRate);
}

int SndSetVoiceCount(int zero, int count)
{
    // Besides fitting the value to 8 bits, this keeps a negative count from being stored as -1,
    // which would read as nothing pending.
    const int value = count < 0 ? 0 : count > 255 ? 255 : count;
    return SetOrKeepPending(zero, value, &gSnd.PendingVoices, ApplyVoices);
}

// Reports a pending count as soon as it is set, even though the voice table keeps its old size
// until SndReconfigure.
int SndGetVoiceCount(int zero, int *count)
{
    if (zero != 0) return SND_ERR_NOT_NOW;
    SetDefaults();
    *count = gSnd.PendingVoices >= 0 ? gSnd.PendingVoices : gSnd.Params.Settable.Voices;
    return SND_OK;
}

int SndSetLevel(int zero, float level)
{
    if (zero != 0) return SND_ERR_NOT_NOW;
    SndParams p;
    SndGetParams(&p);
    const float percent = level * 100.0f;
    // The limits are applied before the conversion, since a float outside the target's range has
    // no defined integer value. Fractions are cut off: 0.505 gives 50.
    p.Settable.LevelPercent = (uint8_t)(percent <= 0.0f ? 0 : percent >= 255.0f ? 255 : (int)percent);
    return SndSetParams(&p);
}

// Only remembers the block for the next SndStart; an arena in use stays where it is. The caller
// keeps ownership and must leave the memory in place while the library runs on it.
int SndSetArena(int zero, void *block, int size)
{
    if (zero != 0) return SND_ERR_NOT_NOW;
    gSnd.ArenaBlock = block;
    gSnd.ArenaBlockSize = size;
    return SND_OK;
}

int SndIsSpeakerModeAvailable(int mode, int *available)
{
    *available = 0;
    const int result = SndGetParams(nullptr);
    if (result < 0) return SndMapError(result);
    // The range check guards the shift; a mode outside it is reported as unavailable, not as an
    // error.
    if (mode >= SND_SPEAKERS_MONO && mode <= SND_SPEAKERS_5_1) *available = (gSnd.ModeFlags >> mode) & 1;
    return SND_OK;
}

int SndSetSpeakerMode(int mode)
{
    int available;
    // The result can be ignored because available is already 0 when the probe fails, so the mode
    // is then refused.
    SndIsSpeakerModeAvailable(mode, &available);
    if (!available) return SND_ERR_NOT_NOW;
    if (gSnd.Initialised) gSnd.PendingSpeakerMode = mode;
    else gSnd.SpeakerModeIndex = mode;
    return SND_OK;
}

static void SetSpeakersFromMode(SndSettableParams &s, int mode)
{
    // 5.1 is stored as five speakers plus one extra channel, the same form Settle produces. An
    // index outside the table falls back to two speakers.
    static const uint8_t kSpeakers[4] = {1, 2, 4, 5};
    s.Speakers = kSpeakers[mode >= 0 && mode <= 3 ? mode : 1];
    s.ExtraChannels = mode == SND_SPEAKERS_5_1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Service task

static void ServiceAlarm(void *, int)
{
    if (!SndServicedByHandedTime()) SndService();
}

int SndRegisterServiceTask()
{
    static bool registered = false;
    // A false result is kept, so a later call tries to add the alarm again.
    if (!registered) registered = SysAddAlarm(ServiceAlarm, 1, 1, nullptr);
    SysAtExit([] { SndShutdownAtExit(); });
    return SND_OK;
}

// ---------------------------------------------------------------------------
// Life cycle

int SndMapError(int code)
{
    switch (code)
    {
    case 0: return 0;
    case -19: return -1;
    case -18: return -7;
    case -15: return -8;
    case -14: return -4;
    case -10: return -9;
    case -9:
    case -6: return -2;
    case -8: return -10;
    case -7: return -11;
    default: return -6;
    }
}

int SndStart(uint32_t version)
{
    SndParams p;
    const int result = SndGetParams(&p);
    if (result < 0) return SndMapError(result);
    // Drops values left pending by an earlier run that never reached SndReconfigure.
    gSnd.PendingVoices = gSnd.PendingOutputRate = gSnd.PendingSpeakerMode = -1;
    p.Settable.VoiceClassCount = 1;
    p.Settable.VoiceClasses[0] = 36;
    // The mode index decides the layout here, so a speaker count given through SndSetParams does
    // not survive SndStart.
    SetSpeakersFromMode(p.Settable, gSnd.SpeakerModeIndex);
    SndSetParams(&p);
    // A start-up that fails (no arena, no output) is reported, not passed off as success.
    const int init = SndInit(gSnd.ArenaBlock, gSnd.ArenaBlockSize, version);
    return init < 0 ? SndMapError(init) : SND_OK;
}

static void AtExit() { SndShutdownAtExit(); }

// Takes the voice and bank tables from the arena; false when it has no room.
static bool AllocateTables()
{
    SndLock();
    gSnd.VoiceTableSize = gSnd.VoiceTableSizeSetting;
    gSnd.VoiceTable = (SndVoiceSlot *)SndAlloc(gSnd.VoiceTableSize * (int)sizeof(SndVoiceSlot));
    gSnd.BankTableSize = gSnd.Params.Settable.BankSlots;
    gSnd.BankTable = (SndBankSlot *)SndAlloc(gSnd.BankTableSize * (int)sizeof(SndBankSlot));
    const bool ok = gSnd.VoiceTable != nullptr && gSnd.BankTable != nullptr;
    if (ok)
    {
        // A zeroed slot has Active 0, which marks it free.
        std::memset(gSnd.VoiceTable, 0, (size_t)gSnd.VoiceTableSize * sizeof(SndVoiceSlot));
        std::memset(gSnd.BankTable, 0, (size_t)gSnd.BankTableSize * sizeof(SndBankSlot));
    }
    SndUnlock();
    return ok;
}

// Nothing is freed block by block: letting go of the arena gives up all of it, and the next
// SndInit formats the memory again.
static void FailStartUp()
{
    gSnd.Initialised = 0;
    gSnd.Arena = nullptr;
    gSnd.VoiceTable = nullptr;
    gSnd.BankTable = nullptr;
    gSnd.BankTableSize = 0;
}

static void ReleaseAllBanks() { SndReleaseBank(-1); }

// The mix frame for the settled output, and the pan tables of its layout.
static bool BuildMixFrame()
{
    const SndSettableParams &s = gSnd.Params.Settable;
    const int channels = s.Speakers + s.ExtraChannels;
    SndLock();
    const bool ok = SndMixInit(s.OutputRate, SndVoiceFinished, gSnd.VoiceTableSize, channels, channels > 1);
    SndBuildPanTables(channels);
    SndUnlock();
    return ok;
}

int SndInit(void *block, int size, uint32_t)
{
    if (gSnd.Initialised) return SND_OK;
    // A size of 0 means nothing has been settled yet. AllocateTables takes its voice count from
    // this value, so the defaults are settled first.
    if (gSnd.VoiceTableSizeSetting == 0)
    {
        SndParams p;
        const int result = SndGetParams(&p);
        if (result < 0) return result;
        SndSetParams(&p);
    }
    // Without an arena (the game hands over none when its memory is short)
    // or with one too small for the header, nothing starts.
    if (!SndArenaFormat(block, size))
    {
        SysPrintAlert("sound: no arena for the start-up (%d bytes)\n", block != nullptr ? size : 0);
        return SND_ERR_NOTHING_FREE;
    }
    for (int i = 0; i < 6; i++)
        gSnd.Random[i] = gSnd.Params.Settable.RandomSeed + kRandomStart[i];
    RegisterSourceCodecs();
    // From here Settle holds every setting except the filter quality, so the tables, mix frame and
    // output are all sized from the same values.
    gSnd.Initialised = 1;
    if (!AllocateTables())
    {
        SysPrintAlert("sound: the arena of %d bytes holds no voice and bank tables\n", size);
        FailStartUp();
        return SND_ERR_NOTHING_FREE;
    }
    gSnd.MasterGain = 1.0f;
    gSnd.ReleaseAllBanks = ReleaseAllBanks;
    if (!BuildMixFrame())
    {
        SysPrintAlert("sound: the arena of %d bytes holds no mix frame\n", size);
        FailStartUp();
        return SND_ERR_NOTHING_FREE;
    }
    // Cleared before the mixing thread exists. Hooks and tasks from an earlier run, or added
    // before the start, are lost and must be added again.
    gSnd.TickCounter = 0;
    gSnd.TickHookCount = 0;
    gSnd.ServiceHookCount = 0;
    gSnd.ControlList = nullptr;
    gSnd.Output.Opens = 0;
    gSnd.Render = SndRenderState{};
    // The library can start many times in one process, but the exit handler is registered once.
    if (!gSnd.ExitRegistered)
    {
        std::atexit(AtExit);
        gSnd.ExitRegistered = true;
    }
    int result = SndOpenOutput(true);
    if (result >= 0) result = SndStartMixingThread();
    // Reached whether the open or the thread start failed, so SndCloseOutput must also cope with
    // an output that never opened.
    if (result < 0)
    {
        SndCloseOutput();
        FailStartUp();
        return result;
    }
    gSnd.OutputChannels = gSnd.Params.Settable.Speakers + gSnd.Params.Settable.ExtraChannels;
    return SND_OK;
}

// Any nonzero Active counts, so a voice that has ended but is held for its set (2) also blocks
// SndReconfigure.
static bool AnythingPlays()
{
    for (int i = 0; i < gSnd.VoiceTableSize; i++)
        if (gSnd.VoiceTable[i].Active) return true;
    return gSnd.ActiveEffectBuses > 0;
}

int SndReconfigure()
{
    if (!gSnd.Initialised || AnythingPlays()) return SND_ERR_NOT_NOW;
    // The thread must stop first, because its passes use the output and the mix frame that are
    // released next.
    SndStopMixingThread();
    SndCloseOutput();
    SndLock();
    SndMixFree();
    SndUnlock();
    SndParams p = gSnd.Params;
    if (gSnd.PendingSpeakerMode >= 0) gSnd.SpeakerModeIndex = gSnd.PendingSpeakerMode;
    if (gSnd.PendingVoices >= 0) p.Settable.Voices = (uint8_t)gSnd.PendingVoices;
    if (gSnd.PendingOutputRate >= 0) p.Settable.OutputRate = (uint16_t)gSnd.PendingOutputRate;
    gSnd.PendingVoices = gSnd.PendingOutputRate = gSnd.PendingSpeakerMode = -1;
    SetSpeakersFromMode(p.Settable, gSnd.SpeakerModeIndex);
    // Lowered only for this call, so that Settle applies the new values instead of restoring the
    // old ones.
    gSnd.Initialised = 0;
    SndSetParams(&p);
    gSnd.Initialised = 1;

    SndLock();
    // Only the voice table is replaced; the bank table stays, so loaded banks survive a
    // reconfiguration.
    SndFree(gSnd.VoiceTable);
    gSnd.VoiceTableSize = gSnd.VoiceTableSizeSetting;
    gSnd.VoiceTable = (SndVoiceSlot *)SndAlloc(gSnd.VoiceTableSize * (int)sizeof(SndVoiceSlot));
    if (gSnd.VoiceTable != nullptr) std::memset(gSnd.VoiceTable, 0, (size_t)gSnd.VoiceTableSize * sizeof(SndVoiceSlot));
    else gSnd.VoiceTableSize = 0;
    SndUnlock();
    // Without a voice table no mix frame is built. The output and thread are started all the same,
    // and the shortage is reported at the end unless the output itself failed.
    const bool mixed = gSnd.VoiceTable != nullptr && BuildMixFrame();

    int result = SndOpenOutput(true);
    if (result >= 0) result = SndStartMixingThread();
    gSnd.OutputChannels = gSnd.Params.Settable.Speakers + gSnd.Params.Settable.ExtraChannels;
    if (result < 0) return result;
    return mixed ? SND_OK : SND_ERR_NOTHING_FREE;
}

int SndShutdown()
{
    if (!gSnd.Initialised) return SND_ERR_NO_STARTUP;
    // The users of voices and banks are closed while the tables still stand; only then does the
    // thread stop and the memory go.
    if (gSnd.UnloadAllModules != nullptr) gSnd.UnloadAllModules();
    if (gSnd.CloseAllStreams != nullptr) gSnd.CloseAllStreams();
    SndReleaseAllQueues();
    if (gSnd.ReleaseAllBanks != nullptr) gSnd.ReleaseAllBanks();
    SndStopMixingThread();
    SndCloseOutput();
    SndLock();
    SndMixFree();
    SndFree(gSnd.VoiceTable);
    SndFree(gSnd.BankTable);
    gSnd.VoiceTable = nullptr;
    gSnd.VoiceTableSize = 0;
    gSnd.BankTable = nullptr;
    SndUnlock();
    // Read before the arena pointer is cleared. It is also the success result, so callers must not
    // expect 0.
    const int peak = SndArenaPeakPercent();
    gSnd.Initialised = 0;
    gSnd.Arena = nullptr;
    return peak;
}

// May run from more than one exit handler; once the library is down, a repeat gets
// SND_ERR_NO_STARTUP. The arena is forgotten either way, so a later start needs SndSetArena again.
int SndShutdownAtExit()
{
    const int result = SndShutdown();
    gSnd.ArenaBlock = nullptr;
    gSnd.ArenaBlockSize = 0;
    return result;
}

// The lock functions and the exit registration are kept, as they are set up once per process.
void SndForgetSettings()
{
    if (gSnd.Initialised) SndShutdown();
    gSnd.Probed = false;
    gSnd.ProbeResult = SND_OK;
    gSnd.ParamsReady = false;
    gSnd.Params = SndParams{};
    gSnd.Settled = SndSettableParams{};
    gSnd.ModeFlags = 0;
    gSnd.VoiceTableSizeSetting = 0;
    gSnd.ActiveEffectBuses = 0;
    gSnd.MixRoutine = nullptr;
    gSnd.MixContext = nullptr;
    gSnd.ArenaBlock = nullptr;
    gSnd.ArenaBlockSize = 0;
    gSnd.Render = SndRenderState{};
}

// Not ready is an error code rather than 0, so test for a positive result.
int SndIsReady() { return gSnd.Initialised ? 1 : SND_ERR_NOT_READY; }

int SndService()
{
    if (!gSnd.Initialised) return 0;
    // The count is read on each round, so a hook added by another hook runs in the same pass.
    for (int i = 0; i < gSnd.ServiceHookCount; i++)
        gSnd.ServiceHooks[i]();
    return gSnd.ServiceHookCount;
}

// ---------------------------------------------------------------------------
// Hook lists

int SndAddTickHook(SndHook hook)
{
    if (!gSnd.Initialised) return SND_OK;
    SndLock();
    // A full list leaves the hook out and still returns SND_OK, whereas SndAddServiceHook reports
    // SND_ERR_FULL.
    if (gSnd.TickHookCount < SND_MAX_HOOKS) gSnd.TickHooks[gSnd.TickHookCount++] = hook;
    SndUnlock();
    return SND_OK;
}

// Removes the first match and keeps the order of the rest, returning the index where it stood:
// taking B from {A, B, C} leaves {A, C} and returns 1. A hook that is not found returns the count,
// here 3.
static int RemoveHook(SndHook *hooks, int *count, SndHook hook)
{
    int at = 0;
    while (at < *count && hooks[at] != hook)
        at++;
    if (at < *count)
    {
        for (int i = at; i < *count - 1; i++)
            hooks[i] = hooks[i + 1];
        (*count)--;
    }
    return at;
}

int SndRemoveTickHook(SndHook hook)
{
    SndLock();
    RemoveHook(gSnd.TickHooks, &gSnd.TickHookCount, hook);
    SndUnlock();
    return SND_OK;
}

int SndAddServiceHook(SndHook hook)
{
    if (gSnd.ServiceHookCount >= SND_MAX_HOOKS) return SND_ERR_FULL;
    gSnd.ServiceHooks[gSnd.ServiceHookCount++] = hook;
    return SND_OK;
}

int SndRemoveServiceHook(SndHook hook) { return RemoveHook(gSnd.ServiceHooks, &gSnd.ServiceHookCount, hook); }

// The list links the caller's own node, newest first, so the node must stay in memory until
// SndRemoveTask.
int SndAddTask(SndTask *node)
{
    SndLock();
    node->Previous = nullptr;
    node->Next = gSnd.ControlList;
    if (gSnd.ControlList != nullptr) gSnd.ControlList->Previous = node;
    gSnd.ControlList = node;
    SndUnlock();
    return SND_OK;
}

int SndRemoveTask(SndTask *node)
{
    SndLock();
    if (node->Previous != nullptr) node->Previous->Next = node->Next;
    else if (gSnd.ControlList == node) gSnd.ControlList = node->Next;
    if (node->Next != nullptr) node->Next->Previous = node->Previous;
    // With its links cleared, removing the same node again changes nothing.
    node->Next = node->Previous = nullptr;
    SndUnlock();
    return SND_OK;
}

// ---------------------------------------------------------------------------
// Random generator: six words added down with their carries, then the whole
// 192-bit number counted up by one.

uint32_t SndRandom()
{
    uint32_t *w = gSnd.Random;
    // w[5] is the lowest word. The sum is kept in 64 bits so that its upper half carries into the
    // next word.
    uint64_t sum = (uint64_t)w[4] + w[5];
    w[4] = (uint32_t)sum;
    for (int i = 3; i >= 0; i--)
    {
        // w[i + 1] already holds its new value here, so the additions must run downwards from 3 to
        // 0.
        sum = (uint64_t)w[i] + w[i + 1] + (sum >> 32);
        w[i] = (uint32_t)sum;
    }
    // Stops at the first word that does not wrap: 0xFFFFFFFF in w[5] becomes 0 and w[4] takes the
    // carry. The count also moves an all-zero state on.
    for (int i = 5; i >= 0; i--)
        if (++w[i] != 0) break;
    return w[0];
}

int32_t RandomSpread(int32_t range)
{
    const int32_t r = range < 0 ? 0 : range > 65536 ? 65536 : range;
    // The 15-bit draw becomes -16384 to 16383, so a range of 100 gives -100 to 99. Limiting the
    // range to 65536 keeps the product within 2^30, which fits in 32 bits.
    return (r * ((int32_t)(SndRandom() & 0x7FFF) - 0x4000)) >> 14;
}
