// The sound library's output: the device probe, the output ring, the service
// pass with its write-ahead and stall recovery, the render loop on the 10 ms
// tick grid with the control clock, and the mixing thread.

#include "medialib/StreamReader.h"
#include "medialib/sound/SoundKernels.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/SoundState.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/voices/Voices.h"

#include "platform/AudioDevice.h"

#include <cmath>
#include <cstring>

enum
{
    kStallPasses = 100,
    kPassMs = 10,
    kLateIntervalMs = 300,
    kMaxExtraLeadMs = 200,
};

// ---------------------------------------------------------------------------
// Probe

int SndProbeDevice()
{
    if (gSnd.Probed) return gSnd.ProbeResult;
    gSnd.Probed = true;
    AudioDevice *device = nullptr;
    int result = AudioDeviceOpen(&device);
    if (result < 0)
    {
        gSnd.ProbeResult = result == AUDIO_ERR_BUSY || result == AUDIO_ERR_NO_DEVICE ? result : SND_ERR_DEVICE;
        return gSnd.ProbeResult;
    }
    uint32_t rate = AudioDeviceMaxRate(device);
    if (rate > 44100) rate = 44100;
    if (rate == 0) rate = 11025;
    static const int kChannels[4] = {1, 2, 4, 6};
    static const uint8_t kModes[4] = {1, 2, 4, 5};
    uint8_t flags = 0, maxMode = 0;
    for (int i = 0; i < 4; i++)
    {
        if (AudioDeviceTryFormat(device, kChannels[i], rate) != AUDIO_OK) continue;
        flags |= (uint8_t)(1u << i);
        maxMode = kModes[i];
    }
    AudioDeviceClose(device);
    if (maxMode == 0)
    {
        gSnd.ProbeResult = SND_ERR_DEVICE;
        return gSnd.ProbeResult;
    }
    gSnd.ModeFlags = flags;
    SndDeviceParams &d = gSnd.Params.Device;
    d.MinOutputRate = 11025;
    d.MaxOutputRate = 48000;
    d.MinSpeakers = 1;
    d.MaxSpeakerMode = maxMode;
    d.MaxVoices = 255;
    SndSetDeviceDefaults(gSnd.Params.Settable);
    GetProcessorFeatures();
    gSnd.ProbeResult = SND_OK;
    return SND_OK;
}

// ---------------------------------------------------------------------------
// Output

void SndSetMixRoutine(SndMixRoutine routine, void *context)
{
    SndLock();
    gSnd.MixRoutine = routine;
    gSnd.MixContext = context;
    SndUnlock();
}

static void ResetTiming(SndOutputState &o)
{
    o.BaseLead = 30.0f;
    o.ExtraLead = 15.0f;
    o.WindowMax = 15;
    o.WindowCountdown = 1000;
    o.RecentMax = 10;
    o.PassTimed = false;
    o.LastWritten = 0;
    o.StallCount = 0;
    o.LastCursor = 0xFFFFFFFFu;
    switch (gSnd.Params.Settable.LatencySetting)
    {
    case 255: o.BaseLead -= 10.0f; break;
    case 1: o.BaseLead += 20.0f; break;
    case 2: o.BaseLead += 50.0f; break;
    default: break;
    }
}

int SndOpenOutput(bool)
{
    SndOutputState &o = gSnd.Output;
    ResetTiming(o);
    AudioDevice *device = nullptr;
    int result = AudioDeviceOpen(&device);
    if (result < 0) return result == AUDIO_ERR_BUSY || result == AUDIO_ERR_NO_DEVICE ? result : SND_ERR_DEVICE;
    const SndSettableParams &s = gSnd.Params.Settable;
    const int channels = s.Speakers + s.ExtraChannels;
    const uint32_t rate = s.OutputRate;
    const uint32_t frames = (rate * 500 / 1000) & ~15u;
    if (AudioDeviceCreateRing(device, channels, rate, frames) != AUDIO_OK)
    {
        AudioDeviceClose(device);
        return SND_ERR_DEVICE;
    }
    o.Device = device;
    o.Channels = channels;
    o.BufferFrames = frames;
    o.HalfFrames = frames / 2;
    o.BlockAlign = (uint32_t)channels * 2;
    o.BufferBytes = frames * o.BlockAlign;
    void *first, *second;
    uint32_t firstBytes, secondBytes;
    if (AudioDeviceLock(device, 0, o.BufferBytes, &first, &firstBytes, &second, &secondBytes) == AUDIO_OK)
    {
        std::memset(first, 0, firstBytes);
        AudioDeviceUnlock(device, first, firstBytes, second, secondBytes);
    }
    if (AudioDevicePlay(device) != AUDIO_OK)
    {
        AudioDeviceClose(device);
        o.Device = nullptr;
        return SND_ERR_DEVICE;
    }
    gSnd.Render.TickFramesLeft = 0;
    gSnd.Render.TickCount = 0;
    gSnd.Render.FramesHandedOut = 0;
    o.Opens++;
    return SND_OK;
}

void SndCloseOutput()
{
    if (gSnd.Output.Device != nullptr) AudioDeviceClose(gSnd.Output.Device);
    gSnd.Output.Device = nullptr;
}

// ---------------------------------------------------------------------------
// Render loop

// A tick: the per-tick hooks, the control clock and, when its rounded value
// changed, the control list; then the tick's share of frames, a multiple of
// 16 with the remainder carried so the long-run rate is exact.
static void StartTick()
{
    SndRenderState &r = gSnd.Render;
    r.TickCount++;
    gSnd.TickCounter++;
    for (int i = 0; i < gSnd.TickHookCount; i++)
        gSnd.TickHooks[i]();
    SndServiceVoices();
    r.ControlClock += gSnd.ControlStep;
    r.ControlTime = (int32_t)std::lround(r.ControlClock);
    if (r.ControlClock > 30.0f) r.ControlClock -= 30.0f;
    if (r.ControlTime != r.LastControlTime)
    {
        r.LastControlTime = r.ControlTime;
        for (SndTask *node = gSnd.ControlList; node != nullptr;)
        {
            SndTask *next = node->Next;
            node->Function(node->Argument);
            node = next;
        }
    }
    const uint64_t due = (uint64_t)gSnd.Params.Settable.OutputRate * r.TickCount / 100;
    const uint32_t frames = (uint32_t)(due - r.FramesHandedOut) & ~15u;
    r.FramesHandedOut += frames;
    r.TickFramesLeft = frames;
    if (r.TickCount > 30000)
    {
        r.TickCount = 0;
        r.FramesHandedOut = 0;
    }
}

static void Render(int16_t *out, uint32_t frames)
{
    SndRenderState &r = gSnd.Render;
    const int channels = gSnd.Output.Channels;
    while (frames > 0)
    {
        if (r.TickFramesLeft == 0)
        {
            StartTick();
            continue;
        }
        const uint32_t take = r.TickFramesLeft < frames ? r.TickFramesLeft : frames;
        if (gSnd.MixRoutine != nullptr) gSnd.MixRoutine(out, take, channels, gSnd.MixContext);
        else std::memset(out, 0, (size_t)take * (size_t)channels * 2);
        // The queues' callbacks run outside the mix frame.
        SndDeliverQueueEvents();
        out += (size_t)take * (size_t)channels;
        frames -= take;
        r.TickFramesLeft -= take;
    }
}

static void WriteSegment(uint32_t start, uint32_t frames)
{
    SndOutputState &o = gSnd.Output;
    if (frames == 0) return;
    void *first, *second;
    uint32_t firstBytes, secondBytes;
    if (AudioDeviceLock(o.Device, start * o.BlockAlign, frames * o.BlockAlign, &first, &firstBytes, &second,
                        &secondBytes) != AUDIO_OK)
        return;
    Render((int16_t *)first, firstBytes / o.BlockAlign);
    if (second != nullptr) Render((int16_t *)second, secondBytes / o.BlockAlign);
    AudioDeviceUnlock(o.Device, first, firstBytes, second, secondBytes);
}

// The adaptive lead: it follows the slowest recent pass at once, and decays to
// the window's maximum when a window of passes ends.
static void UpdateLead()
{
    SndOutputState &o = gSnd.Output;
    if (o.PassTimed)
    {
        uint32_t interval = o.PassStart - o.PreviousPassStart;
        if (interval > kLateIntervalMs) interval = o.RecentMax;
        if (interval > o.RecentMax) o.RecentMax = interval;
        if (interval > o.WindowMax)
        {
            o.WindowMax = (uint16_t)interval;
            o.ExtraLead = (float)interval;
        }
    }
    if (o.WindowCountdown > 0 && --o.WindowCountdown == 0)
    {
        if (o.RecentMax < o.WindowMax) o.WindowMax = (uint16_t)o.RecentMax;
        o.ExtraLead = o.WindowMax < 10 ? 10.0f : (float)o.WindowMax;
        o.WindowCountdown = 3000;
        o.RecentMax = 10;
    }
    if (o.ExtraLead > (float)kMaxExtraLeadMs) o.ExtraLead = (float)kMaxExtraLeadMs;
}

uint32_t SndPassClock()
{
    if (gSnd.Output.Device != nullptr && AudioDeviceIsPaced(gSnd.Output.Device))
        return (uint32_t)(gSnd.PacedPasses * kPassMs);
    return PlatformMilliseconds();
}

// One pass, the lock held: restore or restart a device that needs it, reopen
// one whose cursor has stood still for a second, and write from the last
// written frame up to the lead ahead of the write cursor (in two pieces when
// that wraps round the ring).
static void ServicePassLocked()
{
    SndOutputState &o = gSnd.Output;
    if (o.Device == nullptr) return;
    o.PreviousPassStart = o.PassStart;
    o.PassStart = SndPassClock();
    uint32_t status = 0;
    if (AudioDeviceGetStatus(o.Device, &status) != AUDIO_OK) return;
    if (status & AUDIO_STATUS_LOST)
    {
        AudioDeviceRestore(o.Device);
        return;
    }
    if (!(status & AUDIO_STATUS_PLAYING))
    {
        AudioDevicePlay(o.Device);
        return;
    }
    uint32_t cursor = 0;
    if (AudioDeviceGetCursors(o.Device, nullptr, &cursor) != AUDIO_OK) return;
    if (cursor == o.LastCursor)
    {
        if (++o.StallCount >= kStallPasses)
        {
            SndCloseOutput();
            if (SndOpenOutput(false) < 0) return;
            if (AudioDeviceGetCursors(o.Device, nullptr, &cursor) != AUDIO_OK) return;
        }
    }
    else
    {
        o.StallCount = 0;
    }
    o.LastCursor = cursor;

    const float leadFrames = (o.BaseLead + o.ExtraLead) * 0.001f * (float)gSnd.Params.Settable.OutputRate;
    uint32_t target = ((uint32_t)std::lround(leadFrames) + cursor / o.BlockAlign) & 0x0FFFFFF0u;
    if (target >= o.BufferFrames) target -= o.BufferFrames;
    const int32_t difference = (int32_t)target - (int32_t)o.LastWritten;
    const int32_t half = (int32_t)o.HalfFrames;
    bool written = true;
    if ((difference < 0 && difference > -half) || difference > half) written = false;
    else if (difference >= 0) WriteSegment(o.LastWritten, (uint32_t)difference);
    else
    {
        WriteSegment(o.LastWritten, o.BufferFrames - o.LastWritten);
        WriteSegment(0, target);
    }
    UpdateLead();
    o.PassTimed = true;
    // Ahead of the device, what is written stays: the next write goes on from it.
    if (written) o.LastWritten = target;
}

void SndServicePass()
{
    SndLock();
    ServicePassLocked();
    SndUnlock();
}

// A pass for 10 ms of handed time on a paced device: the device plays them,
// then the pass writes ahead.
static void PacedPass()
{
    SndLock();
    if (gSnd.Output.Device != nullptr)
    {
        const uint64_t rate = gSnd.Params.Settable.OutputRate;
        const uint64_t played = rate * gSnd.PacedPasses / 100;
        const uint64_t next = rate * (gSnd.PacedPasses + 1) / 100;
        AudioDeviceAdvance(gSnd.Output.Device, (uint32_t)(next - played));
    }
    gSnd.PacedPasses++;
    ServicePassLocked();
    SndUnlock();
}

static bool Paced() { return gSnd.Output.Device != nullptr && AudioDeviceIsPaced(gSnd.Output.Device); }

int SndMixStep(int passes)
{
    if (!gSnd.Initialised) return 0;
    for (int i = 0; i < passes; i++)
    {
        if (gSnd.PacedThread) PacedPass();
        else SndServicePass();
    }
    return passes > 0 ? passes : 0;
}

// ---------------------------------------------------------------------------
// Mixing thread

static void MixingThread(void *)
{
    if (gSnd.PacedThread)
    {
        while (gSnd.Run.load())
        {
            if (!PlatformEventWait(gSnd.Go, 100)) continue;
            while (gSnd.DuePasses.load() > 0)
            {
                PacedPass();
                gSnd.DuePasses.fetch_sub(1);
            }
            PlatformEventSet(gSnd.Done);
        }
    }
    else
    {
        uint32_t deadline = PlatformMilliseconds();
        while (gSnd.Run.load())
        {
            SndServicePass();
            deadline += kPassMs;
            const int32_t wait = (int32_t)(deadline - PlatformMilliseconds());
            PlatformSleep(wait < 0 || wait > 200 ? 1 : (uint32_t)wait);
        }
    }
    gSnd.Alive.store(false);
}

int SndStartMixingThread()
{
    if (gSnd.Go == nullptr) gSnd.Go = PlatformEventCreate(false, false);
    if (gSnd.Done == nullptr) gSnd.Done = PlatformEventCreate(false, false);
    PlatformEventReset(gSnd.Go);
    PlatformEventReset(gSnd.Done);
    gSnd.DuePasses.store(0);
    gSnd.HandedMicroseconds = 0;
    gSnd.PacedPasses = 0;
    gSnd.PacedThread = Paced();
    // On a paced device a stream's file data arrives in the service that asks for it.
    StreamReaderSetWaitForReads(gSnd.PacedThread);
    gSnd.Run.store(true);
    gSnd.Alive.store(true);
    gSnd.Thread = PlatformThreadCreate(MixingThread, nullptr, 256 * 1024);
    if (gSnd.Thread == nullptr)
    {
        gSnd.Run.store(false);
        gSnd.Alive.store(false);
        return SND_ERR_DEVICE;
    }
    PlatformThreadSetPriority(gSnd.Thread, 3);
    return SND_OK;
}

void SndStopMixingThread()
{
    if (gSnd.Thread == nullptr) return;
    gSnd.Run.store(false);
    PlatformEventSet(gSnd.Go);
    while (gSnd.Alive.load())
        PlatformSleep(0);
    PlatformThreadClose(gSnd.Thread);
    gSnd.Thread = nullptr;
    StreamReaderSetWaitForReads(false);
    PlatformEventReset(gSnd.Go);
    PlatformEventReset(gSnd.Done);
}

bool SndServicedByHandedTime() { return gSnd.Initialised && gSnd.Thread != nullptr && gSnd.PacedThread; }

// The most game time one call hands over: a frame's step is a fraction of a
// second, so more is a clock gone wrong, and the passes for the excess are not
// made (the time is dropped, as a long frame's is).
static const float kLongestHandedSeconds = 1.0f;

void SndAdvanceTime(float seconds)
{
    if (!SndServicedByHandedTime() || !(seconds > 0.0f)) return;
    if (seconds > kLongestHandedSeconds) seconds = kLongestHandedSeconds;
    const uint64_t before = gSnd.HandedMicroseconds / (kPassMs * 1000);
    gSnd.HandedMicroseconds += (uint64_t)std::llround((double)seconds * 1000000.0);
    const uint64_t due = gSnd.HandedMicroseconds / (kPassMs * 1000) - before;
    // Each 10 ms of handed time: the service (streams fed, finished voices
    // let go) then the pass, as the service alarm and the thread take turns on
    // a real device, but here at the same handed moment in every run.
    for (uint64_t i = 0; i < due; i++)
    {
        SndService();
        gSnd.DuePasses.store(1);
        PlatformEventSet(gSnd.Go);
        PlatformEventWait(gSnd.Done, -1);
    }
}

// ---------------------------------------------------------------------------
// Queries

int SndGetOutputDelay()
{
    SndLock();
    int ms = 0;
    const SndOutputState &o = gSnd.Output;
    uint32_t play = 0;
    if (o.Device != nullptr && AudioDeviceGetCursors(o.Device, &play, nullptr) == AUDIO_OK && o.BufferFrames > 0)
    {
        const uint32_t playFrame = play / o.BlockAlign;
        const uint32_t frames = (o.LastWritten + o.BufferFrames - playFrame) % o.BufferFrames;
        ms = (int)((uint64_t)frames * 1000 / gSnd.Params.Settable.OutputRate);
    }
    SndUnlock();
    return ms;
}

int SndGetOutputInfo(SndOutputInfo *out)
{
    SndLock();
    const SndOutputState &o = gSnd.Output;
    out->BufferFrames = o.BufferFrames;
    out->LastWritten = o.LastWritten;
    out->Opens = o.Opens;
    out->TickCount = gSnd.Render.TickCount;
    out->TickCounter = gSnd.TickCounter;
    out->ControlTime = gSnd.Render.ControlTime;
    out->ExtraLeadMs = o.ExtraLead;
    out->Channels = o.Channels;
    SndUnlock();
    return gSnd.Initialised ? SND_OK : SND_ERR_NOT_READY;
}
