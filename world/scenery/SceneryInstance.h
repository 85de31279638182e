#pragma once
// Section scenery instances: the compact records of a track section's scenery
// (a model index, a packed transform, a box and flags) and the models they name.
// Both lie in the section's chunk data and are used in place.

#include "base/bList.h"

#include <cstdint>

struct bMatrix4;

// Instance flags (+26, low byte first).
enum
{
    SCENERY_FLAG_HIDDEN = 0x10,          // set through overrides (and while a bush shakes)
    SCENERY_FLAG_VIEW_KINDS = 0x60,      // the kinds of view that draw the instance
    SCENERY_FLAG_NO_MATRIX = 0x100,      // queued without a matrix
    SCENERY_FLAG_MIRROR = 0x200,         // mirrored in reverse races
    SCENERY_FLAG_SECOND_MODEL = 0x400,   // model choice of the 0x1800 views
    SCENERY_FLAG_DRAWN = 0x8000,         // cleared each time the instance is drawn
};

const float SCENERY_ROTATION_SCALE = 8192.0f;

// 64 bytes.
struct SceneryInstance
{
    float BBoxMin[3];
    float BBoxMax[3];
    int16_t ModelIndex;       // +24: into the section's model table
    uint16_t Flags;           // +26
    int32_t VisibilityRow;    // +28: row of the section's visibility bit table
    float Position[3];        // +32
    int16_t Rotation[3][3];   // +44: rows, each component x 8192
    uint8_t Unused62[2];

    // Rows 0..2 the packed rows / 8192 with a 0 fourth column; row 3 (position, 1).
    void GetMatrix(bMatrix4 *out) const;
    // Packs rows 0..2 (x 8192, truncated and held in 16 bits) and the translation.
    void SetMatrix(const bMatrix4 &m);
};

static_assert(sizeof(SceneryInstance) == 64, "SceneryInstance record layout");
static_assert(__builtin_offsetof(SceneryInstance, ModelIndex) == 24, "SceneryInstance record layout");
static_assert(__builtin_offsetof(SceneryInstance, VisibilityRow) == 28, "SceneryInstance record layout");
static_assert(__builtin_offsetof(SceneryInstance, Rotation) == 44, "SceneryInstance record layout");

// Sky models, which the sky code loads itself.
const uint32_t SKY_MODEL_HASH_A = 0x72923C81u;
const uint32_t SKY_MODEL_HASH_B = 0xBE43EDBBu;

// One model set of a section's model table, 68 bytes.
struct SceneryModel
{
    uint8_t Unused0[32];
    uint32_t ModelHashes[3];  // +32: levels of detail (0: none); the first is the set's key
    uint8_t Unused44[4];
    uint32_t Models[3];       // +48: low-detail model, model, second model (render handles, run time)
    float Radius;             // +60
    uint8_t Unused64[4];

    uint32_t GetKey() const { return ModelHashes[0]; }
    uint32_t GetLowDetailModel() const { return Models[0]; }
    uint32_t GetModel() const { return Models[1]; }
    uint32_t GetSecondModel() const { return Models[2]; }
};

static_assert(sizeof(SceneryModel) == 68, "SceneryModel record layout");
static_assert(__builtin_offsetof(SceneryModel, ModelHashes) == 32, "SceneryModel record layout");
static_assert(__builtin_offsetof(SceneryModel, Models) == 48, "SceneryModel record layout");
static_assert(__builtin_offsetof(SceneryModel, Radius) == 60, "SceneryModel record layout");

// A node of a section's instance tree, 36 bytes. An entry -k names tree node k,
// any other entry an instance index.
struct SceneryTreeNode
{
    float BBoxMin[3];
    float BBoxMax[3];
    int16_t EntryCount;
    int16_t Entries[5];
};

static_assert(sizeof(SceneryTreeNode) == 36, "SceneryTreeNode record layout");

// Knocked-over scenery: the transform an instance had before it moved, so that
// it can be put back when the scenery is reset.
struct MovedSceneryRecord : public bTNode<MovedSceneryRecord>
{
    SceneryInstance *Instance;
    int16_t Rotation[3][3];
    float Position[3];
};

// Remembers an instance's transform before it is moved; null when the record
// store (64 records) is full.
MovedSceneryRecord *RecordMovedScenery(SceneryInstance *instance);
// Writes a record's saved transform back into its instance.
void RestoreMatrix(const MovedSceneryRecord *record);
// Restores every recorded instance and returns the records to their store.
void ReleaseAllMovedScenery();
// Forgets the records of instances inside [start, start + size) without
// touching them (their section is going away).
void ForgetMovedScenery(const void *start, uint32_t size);

// When the key is present its slot becomes -1 and the count is unchanged;
// otherwise the key is stored at slot count % size and count + 1 is returned.
int ToggleKey(int16_t *keys, int count, int size, int16_t key);
