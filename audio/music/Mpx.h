#pragma once
// The music stream layer: what the interactive music library calls to load
// its parts' banks and to open, queue, play and query the streams of its
// parts, built over the sound library's stream channels, voices and banks.
// InstallMpx puts these functions into the library's call table. Every call
// into the sound library runs under its lock; the clock is the audio
// manager's frame clock, so runs without a device repeat.
//
// A player stream (a slot opened with memory behind its header) plays the
// segments of its part's ".mus" bank files: a segment's bank position holds
// the bank number in its high 16 bits and the segment's start in the bank
// file, in 128-byte blocks, in its low 16 bits. A slot opened without memory
// is a sample stream: its segments start samples of a loaded bank (the
// sample number in the low 16 bits).

#include "medialib/music/MpxLinks.h"

#include <cstdint>

enum
{
    MPX_SLOTS = 24,
    MPX_BANK_SLOTS = 24,
    MPX_NAME_CHARS = 11,
    MPX_PART_RECORDS_MAX = 31,
    MPX_ERR_NO_SLOT = -8,
    MPX_ERR_FULL = -13,
    MPX_ERR_FAILED = -5,
    MPX_ERR_NOT_READY = -3,
    MPX_UNSET_HANDLE = -1,
    MPX_BANK_BLOCK = 128,            // bytes of one step of a bank position
    MPX_LOW_WATER = 0x8000,          // bytes a stream's reader keeps ahead
    MPX_STREAM_BUFFERS = 4,          // files queued at once on a player stream
    MPX_STREAM_QUEUE_ENTRIES = 16,
    MPX_STREAM_RING = 0x28000,       // the reader's ring of a player stream
};

// One queued segment of a slot: the id the library was given, the sound
// library's buffer id (a voice for sample streams; -1 while held or stopped),
// its bank position and its length.
struct MpxPartRecord
{
    int32_t Offset;
    int32_t Voice;
    int32_t Position;
    int32_t Length;
};

// The header laid into the memory the library gives to MPX_OpenStream.
struct MpxStreamHeader
{
    int32_t Bank;            // sample streams: the bank slot in use, -1 none
    int32_t Part;
    int32_t RequestedVolume;
    int32_t AppliedVolume;
    int32_t Pitch;
    int32_t Pan;
    char Name[MPX_NAME_CHARS + 1];
    int32_t Channel;         // the sound library's stream channel, -1 none
    int32_t FadeTarget, FadeTime;
    int32_t RampFrom, RampTo, RampStartMs, RampMs;
    int32_t PlayingId, StartMs, PositionMs, ElapsedMs, RemainingMs;
    int32_t Status;
    uint8_t SampleStream;    // 1 a sample stream of a bank, 0 a player stream
    uint8_t Dirty;
    uint8_t PartCount;
    uint8_t Held;            // the newest record waits for MPX_SetPosition
    uint8_t Paused;
    int32_t StreamLevel;     // the owner's level of the whole stream, 0..127
    int32_t NextId;
    char PartName[64];       // the part's file name, for its banks
    MpxPartRecord Records[1];  // PartCount of them
};

struct MpxBankSlot
{
    int32_t Part;
    int32_t Handle;     // the sound library's bank index, -1 free
    int32_t Key;        // the bank number
    int32_t Owner;      // the stream slot
    int32_t Size;
    void *Memory;
    uint8_t InUse;
    int32_t Age;
};

// Puts the layer's functions into gMpxLinks and clears its slots.
void InstallMpx();
// Runs the library's services once (the normal, then the fast one) when the
// library opened the layer; the music controller calls it every paced frame.
void MpxRunService();

// The layer's calls, as the library reaches them.
int32_t MPX_Open(MpxServiceFunction normal, MpxServiceFunction fast);
void MPX_Close();
int32_t MPX_OpenStream(const char *name, int32_t bankParameter, int32_t segmentRecords, int32_t streamParameter,
                       void *memory, int32_t size);
int32_t MPX_CloseStream(int32_t slot);
int32_t MPX_LoadBank(int32_t slot, const char *partName, int32_t bank, int32_t parameter);
int32_t MPX_UnloadBank(int32_t slot, int32_t bank);
int32_t MPX_UnloadOldestBank(int32_t slot);
int32_t MPX_BankMemorySize(int32_t segmentRecords, int32_t parameter);
int32_t MPX_QueueSegment(int32_t slot, int32_t hold, const char *partName, uint32_t bankPosition, int32_t lengthMs,
                         int32_t volume, int32_t repeat, int32_t restart);
void MPX_SetPosition(int32_t slot, int32_t value);
int32_t MPX_Poll(int32_t slot, int32_t *elapsedMs, int32_t *remainingMs);
void MPX_PollAll(int32_t flag);
int32_t MPX_Status(int32_t slot, int32_t *startMs, int32_t *positionMs);
int32_t MPX_GetValue(int32_t slot, int32_t index);
int32_t MPX_GetCount(int32_t slot);
void MPX_MarkDirty(int32_t slot);
int32_t MPX_GetVolume(int32_t slot);
int32_t MPX_SetVolume(int32_t slot, int32_t volume);
int32_t MPX_Play(int32_t slot, int32_t level, int32_t timeMs, int32_t flag);
int32_t MPX_SetPan(int32_t slot, int32_t speaker, int32_t value);
int32_t MPX_GetPan(int32_t slot);
int32_t MPX_SetPitch(int32_t slot, int32_t value);
int32_t MPX_GetPitch(int32_t slot);
int32_t MPX_Pause(int32_t slot, int32_t on);
int32_t MPX_Stop(int32_t slot);
int32_t MPX_SetFade(int32_t slot, int32_t target, int32_t timeMs);
uint32_t MPX_TimeMs();

// The owner's level (0..127) of a slot's stream, on top of its volume; held
// at 0 while the slot is paused.
void MPX_SetStreamLevel(int32_t slot, int32_t level);

// The bank file of a part: the part's name without its last 4 characters
// (none when it is shorter), the bank number and ".mus". False when it does
// not fit.
bool MpxBankFileName(char *out, int size, const char *partName, int bank);
// The slot's header (tests), null for a free slot.
const MpxStreamHeader *MpxSlotHeader(int32_t slot);
const MpxBankSlot *MpxBank(int index);
