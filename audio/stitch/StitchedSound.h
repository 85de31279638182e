#pragma once
// Stitched sounds: short composite effects (collisions, scrapes, whooshes,
// car-part movements) of up to 15 layers, each layer an instance of the
// sound-event class "AEMS_StichCollision" or "AEMS_StichWoosh" with its own
// sample, level, tone, pitch offset and delay, randomised a little each time.
// Their descriptions come from the audio data chunk (0x8003B500) of the bundles.

#include "base/bRef32.h"

#include <cstdint>

struct bChunk;
struct SoundEventInstance;

const uint32_t BCHUNK_AUDIO_DATA = 0x8003B500;
const uint32_t BCHUNK_STITCH_DESCRIPTION = 0x3B502;

enum
{
    STITCH_MAX_LAYERS = 15,
    STITCH_LIST_CAPACITY = 256,
    STITCH_COLLISION_TABLE = 292,
    STITCH_WOOSH_TABLE = 62,
};

// A layer of a description (16 bytes in the chunk).
struct __attribute__((packed)) StitchLayerRecord
{
    uint8_t Sample;        // 0..127
    uint8_t Class;         // 0 collision class, 1 whoosh class
    int16_t Level;         // 32768 = full
    int16_t ToneBase;
    uint16_t DelayMs;      // 0..4000
    int16_t PitchOffset;
    int16_t LevelRange;    // 0: none
    int16_t ToneRange;     // its absolute value; 0: none
    uint16_t Unused;
};
static_assert(sizeof(StitchLayerRecord) == 16, "stitch layer layout");

// A stitched-sound description (20 bytes in the chunk; the loader writes the
// reference to its layer records).
struct __attribute__((packed)) StitchDescription
{
    uint32_t Unused0;
    uint16_t Volume;       // 32768 = full, applied to every layer
    uint16_t TableIndex;   // into the category's volume table
    int8_t Category;       // 0 collision list, 1 whoosh list
    uint8_t LayerCount;
    uint8_t Unused10[6];
    bRef32<StitchLayerRecord> Layers;
};
static_assert(sizeof(StitchDescription) == 20, "stitch description layout");
static_assert(__builtin_offsetof(StitchDescription, Category) == 8, "category offset");
static_assert(__builtin_offsetof(StitchDescription, Layers) == 16, "layer reference offset");

// The five play parameters.
struct StitchParams
{
    int32_t First;
    int32_t Volume;     // 0..32767
    int32_t Third;      // 0..4096: 4096 leaves the tone base out
    int32_t Fourth;     // a signed offset added to every layer's pitch offset
    int32_t Fifth;
};

// A description as the registry holds it: the layers counted within the chunk.
struct StitchEntry
{
    StitchDescription *Description;
    const StitchLayerRecord *Layers;
    int32_t LayerCount;    // at most 15 and at most the records the payload holds
};

// The two lists of descriptions (category 0 and 1) in load order.
struct StitchRegistry
{
    // Number n of a list; null past the end (the caller plays nothing).
    const StitchEntry *Get(int category, int number) const;
    void Clear();
    // Takes the descriptions of an audio data payload; the number taken.
    int Load(uint8_t *payload, uint32_t size);

    StitchEntry Lists[2][STITCH_LIST_CAPACITY];
    int32_t Counts[2];
};

// The level of a category's volume table (32767 for other categories or indexes).
int StitchTableLevel(int category, int index);

struct StitchLayerPlayer
{
    ~StitchLayerPlayer() { Release(); }
    void Start(const StitchParams &params);
    void Update(const StitchParams &params);
    void Release();

    const StitchLayerRecord *Layer = nullptr;
    SoundEventInstance *Collision = nullptr;
    SoundEventInstance *Woosh = nullptr;
    uint8_t Started = 0;
    int32_t Level = 0;
    int32_t Tone = 0;
};

struct StitchedSound
{
    explicit StitchedSound(const StitchEntry *entry) : Entry(entry) {}
    virtual ~StitchedSound();
    void Start(const StitchParams &params);
    // With params the new parameters are taken first; null keeps the last.
    void Update(const StitchParams *params);

    StitchParams Params = {};
    const StitchEntry *Entry;
    uint8_t Active = 0;
    StitchLayerPlayer *Players[STITCH_MAX_LAYERS] = {};
};

// Makes a stitched sound of an entry in the audio pool (null when refused).
StitchedSound *CreateStitchedSound(const StitchEntry *entry);
void DestroyStitchedSound(StitchedSound *sound);

// The bundle chunk handlers of the audio data chunk: 1 for that id, 0 for others.
int LoadAudioDataChunk(bChunk *chunk);
int UnloadAudioDataChunk(bChunk *chunk);
// The registry the chunk loads into (the audio manager's; a static one without it).
StitchRegistry *GetStitchRegistry();
