// The showcase photo scene chunk (0x30231): the cameras, poses and sets of the front-end scene
// that shoots the showcase photos. The payload is used in place; its counts are held to the
// fixed tables and to what the payload holds when the chunk is loaded.
#pragma once

#include "base/files/bChunk.h"

#include <cstddef>
#include <cstdint>

const uint32_t BCHUNK_SHOWCASE_SCENE = 0x30231u;

enum
{
    SHOWCASE_CAMERAS = 64,
    SHOWCASE_POSES = 32,
    SHOWCASE_SET_PICKS = 5,
    SHOWCASE_CAMERAS_OFFSET = 12,
    SHOWCASE_POSES_OFFSET = 2828,
    SHOWCASE_SETS_OFFSET = 3212,
};

// The photo camera of view 1: nine values.
struct ShowcaseCamera
{
    uint32_t Key;
    uint32_t Reserved4;
    float Values[9];
};
static_assert(sizeof(ShowcaseCamera) == 44, "stored layout");

struct ShowcasePose
{
    uint32_t Key;
    float Values[2];
};
static_assert(sizeof(ShowcasePose) == 12, "stored layout");

// A set: four key lists; a photo takes one key of each (the third by its index).
struct ShowcaseSet
{
    uint32_t Key;
    uint32_t Reserved4;
    uint32_t Counts[4];
    uint32_t List1[2];
    uint32_t List2[1];
    uint32_t List3[3];
    uint32_t List4[2];

    // out 0 and 1 from lists 1 and 2 (at random when they hold more than one), out 3 a random index
    // into list 3 (0 when empty) and out 2 its entry, out 4 from list 4 (at random when it holds
    // any). Counts beyond a list's size count as its size.
    void PickVariant(uint32_t out[SHOWCASE_SET_PICKS]) const;
    // The index of out 3 moves on by one through list 3, wrapping to 0; out 2 follows it.
    void NextVariant(uint32_t out[SHOWCASE_SET_PICKS]) const;
};
static_assert(sizeof(ShowcaseSet) == 56, "stored layout");
static_assert(offsetof(ShowcaseSet, Counts) == 8 && offsetof(ShowcaseSet, List1) == 24 &&
                  offsetof(ShowcaseSet, List2) == 32 && offsetof(ShowcaseSet, List3) == 36 &&
                  offsetof(ShowcaseSet, List4) == 48,
              "stored layout");

struct ShowcaseSceneChunk
{
    // Chunk-table handlers: keep or clear the payload; 0 for any other id. A payload shorter than
    // its two fixed tables, or not 4-byte aligned, is reported and kept as none.
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);

    // The payload of the loaded chunk, or null.
    static const uint8_t *Payload;
    // The usable counts: the stored ones held to 64 cameras, 32 poses and the sets the payload holds.
    static int CameraCount;
    static int PoseCount;
    static int SetCount;
};

// The first record with the key; null when none (or no chunk is loaded).
const ShowcaseCamera *FindCameraRecord(uint32_t key);
const ShowcasePose *FindPoseRecord(uint32_t key);
const ShowcaseSet *FindSetRecord(uint32_t key);
// The index-th set record; null outside 0..SetCount-1.
const ShowcaseSet *GetSetRecord(int index);
