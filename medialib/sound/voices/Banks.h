#pragma once
// Banks, patches and note start. A bank is a block of patches (little-endian
// header, patch offsets); a patch is a tag stream of regions, each saying how
// one sample plays for a range of keys and velocities. Playing a patch starts
// every region that holds the note's key and velocity as a voice.
//
// Banks are checked when they are registered: the size, the patch offsets and
// every tag of every region must lie inside the bank, or the bank is refused
// with -8. A region whose tables or channel data leave the bank plays nothing.

#include <cstdint>

enum
{
    SND_BANK_HEADER = 20,
    SND_REGION_TAG_END = 254,
    SND_PATCH_TAG_END = 255,
};

struct SndNoteParams
{
    uint8_t Volume;            // 127
    uint8_t Controller;        // 64: indexes the key table
    uint8_t Key;               // 60
    uint8_t Velocity;          // 127
    uint8_t ChannelLevel;      // 127
    uint8_t SendLevel;         // 0
    int16_t PanAngle;          // 0
    int16_t PanSpread;         // 0
    uint16_t PitchMultiplier;  // 4096
    uint16_t StretchFactor;    // 4096, held within 2048..8192
    uint16_t Reserved;         // 4096
    uint16_t LowPass;          // 65535: open
    uint16_t HighPass;         // 0: open
};

void SndInitNoteParams(SndNoteParams *params);
void SndClampNoteParams(SndNoteParams *params);

// Registers a bank of at most bytes bytes (its own size fields must fit):
// 8 with the slot in *index, -9 when the table is full, -8 for a bank that
// fails its checks, -10 before start-up.
int SndRegisterBank(int *index, const void *bank, uint32_t bytes = 0xFFFFFFFFu);
int SndReleaseBank(int index);
int SndBankSize(int index);
int SndMoveBank(void *newAddress, int index);
int SndCheckBank(int index);
const uint8_t *SndGetPatch(const uint8_t *bank, int patchIndex);
// The handle of the sound (of the set holder for several regions) or a code.
int SndPlayPatch(int bankIndex, int patchIndex, const SndNoteParams *params);

// The bank's slot entry (tests, the modules' loader).
const uint8_t *SndBankAddress(int index);
// Marks a slot busy or free, as a registration in progress does (tests).
void SndSetBankBusy(int index, bool busy);

// The format and data of a patch's first region, as a sample header says.
struct SndPatchSample
{
    uint16_t Rate;
    uint8_t Channels;
    uint8_t Codec;
    int32_t LengthFrames;
    const uint8_t *ChannelData[6];
};
int SndGetSampleInfo(int bankIndex, int patchIndex, SndPatchSample *out);
