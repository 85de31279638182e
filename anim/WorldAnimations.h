#pragma once
// World animations: the animated props of a track (garage and shop doors, flags, signs). The track
// bundles carry entity records (chunk 0x37080), entity trees (0x37110) that take the entity records
// loaded before them, instance records (0x37090) placing a tree with its play settings, event-track
// names (0x37140) and instance entries (0x37150). When the track is loaded, every instance record
// becomes an instance whose entities are actors: a scene node, a world model and a world
// controller each. Free-running instances play at once; doors wait for a scene's door message;
// direction-dependent ones follow the race direction. Their controllers update inside the world
// step and their state joins the world snapshot ("WorldAnimations").
#include "anim/controllers/AnimCtrl.h"
#include "base/bList.h"
#include "base/bMatrix.h"

#include <cstdint>

struct bChunk;
struct SpaceNode;
struct SnapshotStream;
struct WorldModel;
struct CAnimEventTrack;

const uint32_t BCHUNK_WORLD_ANIM_ENTITY = 0x37080;
const uint32_t BCHUNK_WORLD_ANIM_INSTANCE = 0x37090;
const uint32_t BCHUNK_WORLD_ANIM_TREE = 0x37110;
const uint32_t BCHUNK_WORLD_ANIM_EVENT_TRACK_NAME = 0x37140;
const uint32_t BCHUNK_WORLD_ANIM_ENTRY = 0x37150;

// The fixed pools.
const int WORLD_ANIM_ENTITY_SLOTS = 213;
const int WORLD_ANIM_INSTANCE_SLOTS = 66;
const int WORLD_ANIM_TREE_SLOTS = 39;
const int WORLD_ANIM_CTRL_SLOTS = 149;
const int WORLD_ANIM_ENTRY_SLOTS = 66;
// The entity records one tree takes (the pending records beyond are refused with a message).
const int WORLD_ANIM_TREE_MAX_ENTITIES = 48;

// Entity record (chunk 0x37080), 112 bytes.
struct WorldAnimEntityRecord
{
    uint32_t Kind;
    uint32_t NameHash;     // node id; the root entity's equals its tree key
    uint32_t OwnerTag;
    uint32_t ModelHash;    // 0: no model
    uint32_t ModelParams[2];
    uint32_t ParentRef;    // a reference word of the file; never written here
    uint32_t Unused28;
    uint32_t NoModelHash;  // equal to NameHash: the entity has no model
    uint32_t ClipBaseHash;
    uint8_t Channels;      // 1 "_t", 2 "_q", 4 "_s"
    int8_t ParentIndex;    // in the pending records; -1 root
    uint8_t Unused42[2];
    uint32_t SettingsRef;  // a reference word of the file; never written here
    float Matrix[16];
};
static_assert(sizeof(WorldAnimEntityRecord) == 112, "entity record is 112 bytes");
static_assert(__builtin_offsetof(WorldAnimEntityRecord, ClipBaseHash) == 36, "clip base at 36");
static_assert(__builtin_offsetof(WorldAnimEntityRecord, ParentIndex) == 41, "parent index at 41");
static_assert(__builtin_offsetof(WorldAnimEntityRecord, Matrix) == 48, "matrix at 48");

// Entity tree (chunk 0x37110).
struct WorldAnimTreeRecord
{
    uint32_t Key;
    uint32_t Unused[3];
    float Matrix[16];
};
static_assert(sizeof(WorldAnimTreeRecord) == 80, "tree record is 80 bytes");

// Instance record (chunk 0x37090), 160 bytes.
struct WorldAnimInstanceRecord
{
    uint32_t Unused0;
    uint32_t TreeKey;
    uint32_t Unused8;
    uint32_t Flags;        // controller flags (0: forward + loop); 0x200, 0x400 random; 0x40 range
    float Rate;            // 0 means 1.0
    float StartDelay;
    float CycleDelay;
    uint16_t RangeStart, RangeEnd;
    uint32_t Target1;      // non-zero: plays only when told (a door)
    uint32_t Target2;
    uint32_t ModelParams[2];
    uint32_t AddRange;     // non-zero: flag 0x40 added
    uint32_t EventTrackKey;
    uint8_t Filter[4];     // maximum 1, minimum 1, maximum 2, minimum 2
    uint16_t ByDirection;  // non-zero (no target): plays according to the race direction
    uint16_t Unused62;
    float Placement[16];
    float BoundsMin[3];
    uint32_t Unused140;
    float BoundsMax[3];
    uint32_t Unused156;
};
static_assert(sizeof(WorldAnimInstanceRecord) == 160, "instance record is 160 bytes");
static_assert(__builtin_offsetof(WorldAnimInstanceRecord, Filter) == 56, "filter at 56");
static_assert(__builtin_offsetof(WorldAnimInstanceRecord, Placement) == 64, "placement at 64");
static_assert(__builtin_offsetof(WorldAnimInstanceRecord, BoundsMax) == 144, "bounds maximum at 144");

// Event-track name record (chunk 0x37140), 72 bytes; its link bytes are never written.
struct WorldAnimEventTrackNameRecord
{
    uint8_t Links[8];
    char FileName[60];
    uint32_t Key;
};
static_assert(sizeof(WorldAnimEventTrackNameRecord) == 72, "name record is 72 bytes");
static_assert(__builtin_offsetof(WorldAnimEventTrackNameRecord, Key) == 68, "key at 68");

enum WorldAnimMode
{
    WORLD_ANIM_FREE_RUNNING = -1,
    WORLD_ANIM_MESSAGE_DRIVEN = 0,
    WORLD_ANIM_BY_DIRECTION = 3,
};

struct WorldAnimInstance;

// One entity of an instance.
struct WorldAnimActor : public bTNode<WorldAnimActor>
{
    uint32_t Kind;
    uint32_t NameHash;
    SpaceNode *Node;
    WorldModel *Model;
    CWorldAnimCtrl *Ctrl; // null for a static model
    WorldAnimInstance *Instance;

    void Update(float dt, bool evaluate);
    void Seek(float time);
    void Release();
};

struct WorldAnimInstance : public bTNode<WorldAnimInstance>
{
    uint32_t TreeKey;
    WorldAnimActor *Root;
    bTList<WorldAnimActor> Actors;
    CAnimEventTrack *Track;
    uint32_t Target1, Target2;
    const WorldAnimInstanceRecord *Record;
    int32_t Mode;
};

// The world-animation messages (bStringHash of the names).
uint32_t WorldAnimDoorMessage();     // "WAM_NIS_DOOR_CONTROL_MSG"
uint32_t WorldAnimGenericMessage();  // "WAM_NIS_GENERIC_CONTROL_MSG"
uint32_t WorldAnimDirectionMessage(); // "WAM_FWD_REV_TRACK_CONTROL_MSG"

int LoadWorldAnimEntityChunk(bChunk *chunk);
int UnloadWorldAnimEntityChunk(bChunk *chunk);
int LoadWorldAnimInstanceChunk(bChunk *chunk);
int UnloadWorldAnimInstanceChunk(bChunk *chunk);
int LoadWorldAnimTreeChunk(bChunk *chunk);
int UnloadWorldAnimTreeChunk(bChunk *chunk);
int LoadWorldAnimEventTrackNameChunk(bChunk *chunk);
int UnloadWorldAnimEventTrackNameChunk(bChunk *chunk);
int LoadWorldAnimEntryChunk(bChunk *chunk);
int UnloadWorldAnimEntryChunk(bChunk *chunk);

// The pools and message handlers (made once by the first user).
void CreateWorldAnimationPools();
// Builds the container and every instance of the loaded records (after the track bundles).
void CreateWorldAnimations();
// One world step: the wake time runs down, every actor advances and, when seen or woken, evaluates.
void UpdateWorldAnimations(float dt);
void SendWorldAnimMessage(uint32_t message, uint32_t target, int reserved, float value1, float value2);
bool GetWorldAnimEntityPosition(uint32_t treeKey, uint32_t entityId, bVector3 *position, bool *waiting);
void ShutdownWorldAnimations(bool release, bool keepTrees);
// Writes, reads or hashes the "WorldAnimations" block; false when no controller exists.
bool SnapshotWorldAnimations(SnapshotStream *stream);

// The file name of an event-track key, or null.
const char *FindWorldAnimEventTrackFile(uint32_t key);
// The event id the filters test (the race's); the race direction (1 reverse) the direction
// handler gets; both read from the race parameters unless a test sets them.
void SetWorldAnimRaceSituation(int eventId, int direction);
// Seconds the world animations evaluate even unseen (a start-line scene wakes them).
extern float gWorldAnimWakeTime;
// The shop door the director's door message opens (written by the shop engage screen).
extern uint32_t gWorldAnimDoorTarget;
// Whether a director's intro or event scene plays (they then evaluate unseen too).
extern bool (*gWorldAnimScenePlaying)();
// Counts.
int CountWorldAnimInstances();
int CountWorldAnimTrees();
bTList<WorldAnimInstance> *GetWorldAnimInstances();
