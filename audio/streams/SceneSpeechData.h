#pragma once
// The scene-speech files in the "sound\NIS\" folder: "nisaudio.big" holds the
// streams, "nisaudio.evt" the event data (the speech event tables, a key table
// sorted by key and the speech banks), "nisaudio.idx" which keys each stream
// channel uses, and "nisaudio.csi" the interface table of the scene functions.
// Every count, offset and size is checked against the file before use.

#include <cstddef>
#include <cstdint>

// "nisaudio.idx": a count, then that many entries.
struct SceneIndexEntry
{
    uint32_t Key;        // the key of a speech bank in the event data
    uint32_t Channel;    // 0 speech, 1 scene
    uint32_t Size;       // places the entry takes in the speech library's bank registry
};
static_assert(sizeof(SceneIndexEntry) == 12, "index entry");

// "nisaudio.evt": the header, the tables, the keys, then the blocks they name.
struct SceneEventHeader
{
    uint32_t Magic;      // SCENE_EVENT_MAGIC
    uint32_t KeyCount;
    uint32_t TableCount;
    uint32_t Reserved;
};
static_assert(sizeof(SceneEventHeader) == 16, "event data header");

struct SceneEventTable
{
    uint32_t Offset;     // of a speech event table in the file
    uint32_t Size;
    uint32_t Kind;       // the speech library's kind: 0 speech, 1 scene
};
static_assert(sizeof(SceneEventTable) == 12, "event table record");

struct SceneEventKey
{
    uint32_t Key;
    uint32_t BaseOffset; // where the bank's streams start in "nisaudio.big"
    uint32_t BankOffset; // the speech bank in this file
    uint32_t BankSize;
};
static_assert(sizeof(SceneEventKey) == 16, "event key record");

enum
{
    SCENE_EVENT_MAGIC = 0x5456454E,   // "NEVT"
    SCENE_EVENT_MAX_TABLES = 8,
    SCENE_INDEX_MAX_ENTRIES = 256,
    SCENE_INDEX_MAX_SIZE = 64,
};

// The index's entry count, or -1 when the file is too short for it or for its
// entries, or holds more than SCENE_INDEX_MAX_ENTRIES.
int SceneIndexCount(const uint8_t *data, size_t size);
// Entry i of a checked index.
SceneIndexEntry SceneIndexAt(const uint8_t *data, int i);
// The sum of the index's entry sizes (each at most SCENE_INDEX_MAX_SIZE); -1
// for a refused index.
int SceneIndexTotal(const uint8_t *data, size_t size);

// True when the header, every table, every key and every bank lie within the
// file and the keys are sorted without repeats.
bool SceneEventDataCheck(const uint8_t *data, size_t size);
SceneEventHeader SceneEventHeaderOf(const uint8_t *data);
SceneEventTable SceneEventTableAt(const uint8_t *data, int i);
// The key record by bisection of the sorted key table of checked data; false
// when the key is not there.
bool SceneEventFind(const uint8_t *data, uint32_t key, SceneEventKey *out);
