// The magazine cover scene chunk (0x30230): the car poses, environment maps and backdrops of the
// front-end set that shoots the magazine covers. The payload is used in place; its counts are
// held to the fixed tables and to what the payload holds when the chunk is loaded.
#pragma once

#include "base/files/bChunk.h"

#include <cstddef>
#include <cstdint>

const uint32_t BCHUNK_MAGAZINE_SCENE = 0x30230u;

enum
{
    MAGAZINE_CAR_POSES = 64,
    MAGAZINE_ENVIRONMENT_MAPS = 32,
    MAGAZINE_BACKDROP_PICKS = 6,
    MAGAZINE_POSES_OFFSET = 12,
    MAGAZINE_ENVIRONMENT_MAPS_OFFSET = 3596,
    MAGAZINE_BACKDROPS_OFFSET = 4364,
};

// How the car stands for a cover: which body parts are open (bits 0..3 open parts 0, 2, 3 and 1)
// and the garage camera's spin, steer, nine camera values and roll.
struct MagazineCarPose
{
    uint32_t Key;
    uint8_t PartFlags;
    uint8_t Reserved5[3];
    float Camera[12];
};
static_assert(sizeof(MagazineCarPose) == 56, "stored layout");

// The lighting of a cover: the garage scene and the environment map bundle
// ("FRONTEND\ENVMAPS\%s.BIN" of the name, up to 16 characters).
struct MagazineEnvironmentMap
{
    uint32_t Key;
    uint32_t SceneKey;
    char Name[16];
};
static_assert(sizeof(MagazineEnvironmentMap) == 24, "stored layout");

// The backdrop of a magazine subject: six texture lists, one texture of each picked per cover.
struct MagazineBackdrop
{
    uint32_t Key;
    uint32_t Reserved4;
    uint32_t Counts[MAGAZINE_BACKDROP_PICKS];
    uint32_t List1[3];
    uint32_t List2[2];
    uint32_t List3[5];
    uint32_t List4[3];
    uint32_t List5[3];
    uint32_t List6[2];

    // One texture key of each list: lists 1 to 4 pick at random when they hold more than one,
    // lists 5 and 6 whenever they hold any; otherwise the first entry. Counts beyond a list's
    // size count as its size.
    void PickVariant(uint32_t out[MAGAZINE_BACKDROP_PICKS]) const;
};
static_assert(sizeof(MagazineBackdrop) == 104, "stored layout");
static_assert(offsetof(MagazineBackdrop, List1) == 32 && offsetof(MagazineBackdrop, List2) == 44 &&
                  offsetof(MagazineBackdrop, List3) == 52 && offsetof(MagazineBackdrop, List4) == 72 &&
                  offsetof(MagazineBackdrop, List5) == 84 && offsetof(MagazineBackdrop, List6) == 96,
              "stored layout");

struct MagazineSceneChunk
{
    // Chunk-table handlers: keep or clear the payload; 0 for any other id. A payload shorter than
    // its two fixed tables, or not 4-byte aligned, is reported and kept as none.
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);

    // The payload of the loaded chunk, or null.
    static const uint8_t *Payload;
    // The usable counts: the stored ones held to 64 poses, 32 maps and the backdrops the payload holds.
    static int PoseCount;
    static int EnvironmentMapCount;
    static int BackdropCount;
};

// The first record with the key; null when none (or no chunk is loaded).
const MagazineCarPose *FindMagazineCarPose(uint32_t key);
const MagazineEnvironmentMap *FindEnvironmentMap(uint32_t key);
const MagazineBackdrop *FindBackdrop(uint32_t key);
// The first backdrop record, the default for a subject without one; null when none.
const MagazineBackdrop *GetDefaultBackdrop();
