#pragma once
// The sound library's one state record, shared by its start-up, output and
// kernels. Only the library's own files (and its tests) include this.

#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/SoundOutput.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>

struct AudioDevice;

// The arena's header, at the start of the block the game hands over; the
// addresses are offsets from the block's start.
struct SndArenaHeader
{
    uint32_t FirstUsable;  // block start + 24, rounded up to 16
    uint32_t TableTop;     // block end - 8: the table of blocks grows down from here
    uint32_t TotalSize;
    uint32_t BytesLeft;    // for blocks and table: size - 47 at the start, 8 less a block
    uint32_t LowestFree;   // the least free space ever seen: size - 15 at the start
    int32_t BlockCount;    // kept negative: 0, -1, -2, ...
};
static_assert(sizeof(SndArenaHeader) == 24, "the arena header fills the first 24 bytes");

// One entry of the arena's table of blocks.
struct SndArenaBlock
{
    uint32_t Offset;       // from the first usable address
    uint32_t Size;
};

// A slot of the voice table: one channel of a playing sound. The first slot
// of a group is its master and carries the sound's handle.
struct SndVoiceSlot
{
    int32_t Handle;             // on the master; -1 on the other slots of a group
    int16_t GroupSlots[6];      // master: the group's slots, its own first
    int16_t PatchIndex;
    int16_t BankSlot;
    uint32_t SampleLength;      // frames
    int32_t LoopFlag;           // above 0: the sample loops
    int16_t PanAngle;           // 65536 a turn, 0 ahead, 0x4000 right
    int16_t PanSpread;
    uint16_t SourceRate;
    uint8_t Codec;
    uint8_t GroupSize;
    int16_t VoiceClass;
    uint8_t SetId;
    uint8_t SetHolder;
    int16_t MasterSlot;         // -1 on the master
    uint8_t Priority;
    uint8_t Velocity;
    uint32_t AgeStamp;
    float VolumeStep;
    float VolumeTarget;
    float Volume;
    int32_t EnvelopeStep;       // 16.16 a tick
    int32_t EnvelopeLevel;      // 16.16
    int32_t EnvelopeTicksLeft;  // 0x7FFFFFFF holds
    float Gain;
    int16_t PanOffset;
    uint8_t LowFrequency;
    int16_t ChannelPanOffsets[6];
    uint8_t EnvelopePointCount;
    uint8_t EnvelopePointIndex;
    uint8_t EnvelopeOption;
    uint8_t ChannelLevel;
    uint8_t SendLevel;
    float SendGains[1];         // one per effect bus
    uint8_t KeyFollowPosition;
    uint8_t TremoloSteps;
    uint8_t PitchTableSteps;
    uint8_t TremoloIndex;
    uint8_t PitchTableIndex;
    uint8_t Active;             // 0 free, 1 playing, 2 ended but held for its set
    uint16_t StretchFactor;
    // Tables in the bank (big-endian data), null when absent.
    const uint8_t *EnvelopePoints;  // {ticks int32, level int32} a point
    const uint8_t *GainCurve;       // 128 floats
    const uint8_t *KeyTable;        // 128 signed bytes
    const uint8_t *TremoloTable;
    const uint8_t *PitchTable;
    int16_t PitchTableDepth;
    int16_t KeyFollowDepth;
    int16_t BasePitch;
    uint16_t PitchRatio;        // 0: recompute
    uint16_t PitchMultiplier;
    uint16_t FinalRatio;
    float SpeakerGains[6];      // by output channel
    int32_t LowPassFrequency;
    int32_t HighPassFrequency;
};

// A slot of the bank table.
struct SndBankSlot
{
    const uint8_t *Bank;
    uint32_t Size;
    uint8_t Busy;
};

struct SndOutputState
{
    AudioDevice *Device;
    uint32_t BufferFrames;
    uint32_t BufferBytes;
    uint32_t HalfFrames;       // the largest write
    uint32_t BlockAlign;
    uint32_t LastWritten;      // frame
    uint32_t LastCursor;       // write cursor in bytes at the last pass
    uint32_t StallCount;
    int Channels;
    uint32_t Opens;
    // Timing (reset whenever the output opens).
    float BaseLead;            // ms
    float ExtraLead;           // ms
    uint16_t WindowMax;        // ms
    uint16_t WindowCountdown;  // passes
    uint32_t RecentMax;        // ms
    uint32_t PassStart;        // ms of the current and the previous pass
    uint32_t PreviousPassStart;
    bool PassTimed;            // a previous pass exists
};

struct SndRenderState
{
    uint32_t TickFramesLeft;
    uint32_t TickCount;
    uint32_t FramesHandedOut;
    float ControlClock;
    int32_t ControlTime;
    int32_t LastControlTime;
};

struct SndLibraryState
{
    uint8_t Initialised;
    uint8_t LockDepth;
    void (*LockFunction)();
    void (*UnlockFunction)();
    bool CsisLockSet;
    uint32_t TickCounter;

    // The arena: the block remembered by SndSetArena and the one in use.
    void *ArenaBlock;
    int ArenaBlockSize;
    uint8_t *Arena;

    SndVoiceSlot *VoiceTable;
    int VoiceTableSize;
    SndBankSlot *BankTable;
    int BankTableSize;
    int ActiveEffectBuses;

    SndHook TickHooks[SND_MAX_HOOKS];
    int TickHookCount;
    SndHook ServiceHooks[SND_MAX_HOOKS];
    int ServiceHookCount;
    SndTask *ControlList;
    // Filled by the parts that need them; run by the shutdown.
    void (*UnloadAllModules)();
    void (*CloseAllStreams)();
    void (*ReleaseAllBanks)();

    SndOutputState Output;
    SndRenderState Render;
    uint32_t Random[6];

    // Parameters: the live block, the copy of the last settle, the probe.
    SndParams Params;
    SndSettableParams Settled;
    bool ParamsReady;
    bool Probed;
    int ProbeResult;
    uint8_t ModeFlags;         // bit n: speaker mode index n was usable
    int VoiceTableSizeSetting; // the voices of the last settle; 0 until then
    int SpeakerModeIndex;
    int PendingVoices;         // -1: none
    int PendingOutputRate;
    int PendingSpeakerMode;
    float ControlStep;         // control clock step a tick: 10 / period
    float MasterGain;
    int OutputChannels;
    bool ExitRegistered;

    // The mixing thread.
    PlatformThread Thread;
    bool PacedThread;          // the thread passes only for handed time (read without the lock)
    std::atomic<bool> Run;
    std::atomic<bool> Alive;
    PlatformEvent Go;          // lock-step: passes are due
    PlatformEvent Done;        // lock-step: the passes are made
    std::atomic<int> DuePasses;
    uint64_t HandedMicroseconds;
    uint64_t PacedPasses;      // passes made for handed time
    SndMixRoutine MixRoutine;
    void *MixContext;
};

extern SndLibraryState gSnd;

// Zeroes the block and writes the arena's header; false for a block too
// small (or null), which is left untouched.
bool SndArenaFormat(void *block, int size);

// The settings the device probe sets: rate, voices, streams, speakers, filter
// quality, SSE and the one voice class.
void SndSetDeviceDefaults(SndSettableParams &s);

// Shuts the library down if it runs and forgets its settings and the probe,
// so the next configuration call probes the device again (tests).
void SndForgetSettings();

// Runs one service pass under the library lock (the mixing thread's work).
void SndServicePass();
// The milliseconds clock of the pass timing: the system's on a real device,
// the handed time on a paced one.
uint32_t SndPassClock();
