#pragma once
// Scripted-scene data. Two container chunks describe scenes: scene descriptions (0x80037020: a
// descriptor 0x37030 with the actor records 0x37040 that follow it) and scene tables (0x80037050:
// the scene file table 0x37060 and the choice tables 0x37070). The file table maps a scene's name
// hash to the bundle files that hold its data (SceneLoader.h reads them); a playable scene is made
// once its descriptor has arrived.
#include "base/bList.h"

#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_SCENE_DESCRIPTIONS = 0x80037020;
const uint32_t BCHUNK_SCENE_DESCRIPTOR = 0x37030;
const uint32_t BCHUNK_SCENE_ACTOR = 0x37040;
const uint32_t BCHUNK_SCENE_TABLES = 0x80037050;
const uint32_t BCHUNK_SCENE_FILE_TABLE = 0x37060;
const uint32_t BCHUNK_SCENE_CHOICE_TABLES = 0x37070;

const int SCENE_TABLE_ENTRIES = 256;
const int SCENE_FILE_PATH_LENGTH = 64;
const int SCENE_NAME_LENGTH = 64;

// The head of a scene descriptor (file layout; payload at chunk + 8). Scene camera data follows.
struct SceneDescriptor
{
    uint32_t NameHash;            // +0 the scene's key
    uint32_t Unused4[4];
    uint32_t CameraDataSlot;      // +20 a 32-bit slot in the file: the camera data is kept in the header
    int32_t Type;                 // +24 0..4: where the scene is placed and how it ends
    int32_t Unused28;
    int32_t DrivesCars;           // +32 non-zero: the scene places the race cars
    int32_t Unused36;
    int32_t LengthFrames;         // +40 frames of 1/30 s
    int32_t CountdownEndFrame;    // +44
    int32_t CountdownStartFrame;  // +48 the "StartCountdown" event
};
static_assert(sizeof(SceneDescriptor) == 52, "scene descriptor head");
static_assert(__builtin_offsetof(SceneDescriptor, CameraDataSlot) == 20, "scene descriptor head");
static_assert(__builtin_offsetof(SceneDescriptor, Type) == 24, "scene descriptor head");
static_assert(__builtin_offsetof(SceneDescriptor, DrivesCars) == 32, "scene descriptor head");
static_assert(__builtin_offsetof(SceneDescriptor, CountdownStartFrame) == 48, "scene descriptor head");

// One scene of the file table (file layout).
struct SceneFileEntry
{
    uint32_t NameHash;
    uint8_t CountA, FirstA, CountB, FirstB;
};
static_assert(sizeof(SceneFileEntry) == 8, "scene file entry");

// The scene file table (file layout; payload at chunk + 8): the count, 256 entries, an unread
// word, then the file records of 64 bytes each, as many as the chunk holds.
struct SceneFileTable
{
    uint32_t Count;
    SceneFileEntry Entries[SCENE_TABLE_ENTRIES];
    uint32_t Unused2052;
};
static_assert(sizeof(SceneFileTable) == 2056, "scene file table head");

struct SceneActorRecord : public bTNode<SceneActorRecord>
{
    uint32_t Kind;            // the record's first word: 1 car or character, 6 static model
    const uint8_t *Address;   // the record, at the payload's first 16-byte boundary
    uint32_t Size;
};

// One loaded scene descriptor and its actor records.
class SceneHeader : public bTNode<SceneHeader>
{
  public:
    ~SceneHeader();

    bChunk *Container;
    const SceneDescriptor *Descriptor;
    const uint8_t *CameraData;          // the data after the descriptor's head
    bTList<SceneActorRecord> Actors;
};

int LoadSceneDescChunk(bChunk *chunk);
int UnloadSceneDescChunk(bChunk *chunk);
int LoadSceneTableChunk(bChunk *chunk);
int UnloadSceneTableChunk(bChunk *chunk);

// The first header in load order whose descriptor's name hash matches; null when none.
SceneHeader *FindSceneHeader(uint32_t sceneHash);
// The scene's name (between the first and second '_' of its first group-B file's path; the
// last matching entry counts); empty for a hash not in the table.
void GetSceneName(uint32_t sceneHash, char *text, int size);
// The choice tables' payload (null without one) and its size in bytes.
const uint8_t *GetSceneChoiceTables(uint32_t *size);

// The file table as loaded: its usable entry count (at most 256), entry i (null outside), the
// path of file record k (null past the chunk's records or when not terminated in its 64 bytes),
// and whether every file an entry names has such a path.
int GetSceneTableEntryCount();
const SceneFileEntry *GetSceneFileEntry(int i);
const char *GetSceneFilePath(int k);
bool IsSceneEntryUsable(const SceneFileEntry &e);
