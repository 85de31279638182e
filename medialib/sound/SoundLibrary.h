#pragma once
// The sound library's start-up, parameters, memory arena, lock and hook
// lists: what the rest of the library stands on.
//
// The game configures the library through its parameter block before
// start-up, hands it one block of memory (the library never allocates from
// the system after that) and a lock, and starts it; the library then mixes on
// its own thread into the audio device (medialib/sound/SoundOutput.h). Every
// entry point answers 0 (or a result) or a negative SND_ERR_* code.

#include <cstdint>

enum SndCode
{
    SND_OK = 0,
    SND_ERR_DEVICE = -1,        // the audio device failed
    SND_ERR_EFFECT_MEMORY = -2, // no memory for an effect object
    SND_ERR_NOT_NOW = -5,       // not allowed now (something plays, or an unavailable speaker mode)
    SND_ERR_MODULE_MEMORY = -6,
    SND_ERR_VOICE_GONE = -7,
    SND_ERR_BAD_INDEX = -8,
    SND_ERR_NOTHING_FREE = -9,  // no voice, channel, queue, bank slot or memory left
    SND_ERR_NOT_READY = -10,    // not started, or no sound driver
    SND_ERR_FULL = -13,
    SND_ERR_NO_STARTUP = -14,   // shut down without start-up
    SND_ERR_BUSY = -18,         // the device is held by another program
};

enum
{
    SND_VERSION = 0x90304,
    SND_MAX_VOICE_CLASSES = 33,
    SND_MAX_HOOKS = 6,
    SND_MAX_STREAM_CHANNELS = 32,
    // Speaker mode indexes of SndIsSpeakerModeAvailable and SndSetSpeakerMode.
    SND_SPEAKERS_MONO = 0,
    SND_SPEAKERS_STEREO = 1,
    SND_SPEAKERS_QUAD = 2,
    SND_SPEAKERS_5_1 = 3,
};

// What the device probe found; SndSetParams never writes it.
struct SndDeviceParams
{
    uint16_t MinOutputRate;   // 11025
    uint16_t MaxOutputRate;   // 48000
    uint8_t MinSpeakers;      // 1
    uint8_t MaxSpeakerMode;   // 1, 2, 4 or 5: the largest channel layout the device took
    uint8_t MaxVoices;        // 255
    uint8_t DeviceOptionFlag; // 0: the device option below is forced to 0
};

// What the game may set.
struct SndSettableParams
{
    uint32_t RandomSeed;        // added to each start word of the library's random generator
    uint16_t BankSlots;         // 16; the game sets 32
    uint16_t OutputRate;        // 44100 Hz
    uint8_t Voices;             // 32; the game sets 64
    uint8_t LatencySetting;     // 255: 10 ms less lead; 1: 20 ms more; 2: 50 ms more
    float ControlPeriod;        // ms between control ticks; -1 means 20
    uint8_t StealEqualPriority; // 1
    uint8_t UseSse;             // 1: the SSE routines when the processor has them
    uint8_t DeviceOption;       // kept only while the device option flag is set
    uint8_t FilterQuality;      // 25; above 49 the voices' low-pass filters use their finer form
    uint8_t StreamChannels;     // 16, at most 32
    uint8_t Speakers;           // 1 mono, 2 stereo, 4 quadraphonic, 5 for 5.1
    uint8_t ExtraChannels;      // 1 for the low-frequency channel of 5.1
    uint8_t LevelPercent;       // 90; stored only
    uint8_t VoiceClassCount;    // 1
    uint16_t VoiceClasses[SND_MAX_VOICE_CLASSES]; // first entry 36
    uint16_t ThreeChannelAngles[3];
};

struct SndParams
{
    SndDeviceParams Device;
    SndSettableParams Settable;
    uint8_t Tail[20];
};

// A node of the control list; its owner links it.
struct SndTask
{
    SndTask *Next;
    SndTask *Previous;
    void (*Function)(void *argument);
    void *Argument;
};

typedef void (*SndHook)();

// Configuration
int SndGetParams(SndParams *block);
int SndSetParams(const SndParams *block);
int SndSetBankSlots(int count);
int SndSetControlRate(float rate);
int SndSetOutputRate(int zero, int rate);
int SndSetVoiceCount(int zero, int count);
int SndGetVoiceCount(int zero, int *count);
int SndSetLevel(int zero, float level);
int SndSetArena(int zero, void *block, int size);
int SndIsSpeakerModeAvailable(int mode, int *available);
int SndSetSpeakerMode(int mode);
int SndSetLockFunctions();
int SndRegisterServiceTask();

// Life cycle
int SndStart(uint32_t version);
int SndInit(void *block, int size, uint32_t version);
int SndReconfigure();
int SndShutdown();
int SndShutdownAtExit();
int SndIsReady();
int SndService();
// Maps a library code to the codes of the game-facing start-up calls.
int SndMapError(int code);

// Hook lists
int SndAddTickHook(SndHook hook);
int SndRemoveTickHook(SndHook hook);
int SndAddServiceHook(SndHook hook);
int SndRemoveServiceHook(SndHook hook);
int SndAddTask(SndTask *node);
int SndRemoveTask(SndTask *node);

// Memory from the arena: 16-byte aligned, or null.
void *SndAlloc(int size);
void SndFree(void *pointer);
int SndArenaPeakPercent();

// The library lock (re-entrant).
void SndLock();
void SndUnlock();

// The library's random generator and a random offset within -range..range.
uint32_t SndRandom();
int32_t RandomSpread(int32_t range);
