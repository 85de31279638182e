/*
 * Indexes scene chunks in place: the load functions walk a container's child chunks and keep
 * pointers into their payloads, which the lookups then read. Descriptors become SceneHeader
 * objects in sHeaders, while the file table and the choice tables are each one static pointer with
 * its size. Load and unload functions return 0 for a container of another ID and 1 for their own.
 * A container has to stay in memory until its unload function has run, since that walks the same
 * chunks to drop what was kept.
 */
#include "anim/scenes/SceneData.h"

#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"

#include <cstring>
#include <new>

static bTList<SceneHeader> sHeaders;

// The file table as the loaded chunk holds it.
static const SceneFileTable *sFileTable;
static int sFileRecords;         // 64-byte records after the table's head
static const uint8_t *sChoiceTables;
static uint32_t sChoiceTablesSize;

// The header owns its actor records; the descriptor, camera data and record bytes pointed at
// belong to the chunk.
SceneHeader::~SceneHeader()
{
    while (!Actors.IsEmpty())
        delete Actors.RemoveHead();
}

int LoadSceneDescChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENE_DESCRIPTIONS)
        return 0;
    // An actor chunk joins the descriptor read last before it, so the order of the child chunks
    // decides which scene gets it.
    SceneHeader *current = nullptr;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_SCENE_DESCRIPTOR)
        {
            if (c->GetSize() < sizeof(SceneDescriptor))
            {
                SysPrintAlert("scene descriptor of %u bytes ignored\n", c->GetSize());
                // Without this, actors after a short descriptor would join the scene before it.
                current = nullptr;
                continue;
            }
            current = new (std::nothrow) SceneHeader();
            if (current == nullptr)
                continue;
            current->Container = chunk;
            current->Descriptor = (const SceneDescriptor *)c->GetData();
            current->CameraData = c->GetData() + sizeof(SceneDescriptor);
            sHeaders.AddTail(current);
        }
        else if (c->GetID() == BCHUNK_SCENE_ACTOR && current != nullptr)
        {
            const uint8_t *record = c->GetAlignedData16();
            const uint8_t *end = c->GetData() + c->GetSize();
            // Aligning can step past the end of a tiny payload, and Kind needs four bytes. Size
            // counts from the boundary: a 72-byte payload that begins 8 bytes before one gives a
            // 64-byte record.
            if (record + 4 > end)
                continue;
            SceneActorRecord *actor = new (std::nothrow) SceneActorRecord();
            if (actor == nullptr)
                continue;
            std::memcpy(&actor->Kind, record, 4);
            actor->Address = record;
            actor->Size = (uint32_t)(end - record);
            current->Actors.AddTail(actor);
        }
    }
    return 1;
}

int UnloadSceneDescChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENE_DESCRIPTIONS)
        return 0;
    SceneHeader *h = sHeaders.GetHead();
    while (h != sHeaders.EndOfList())
    {
        // Read before the delete, which takes h's link with it.
        SceneHeader *next = h->GetNext();
        if (h->Container == chunk)
            delete sHeaders.Remove(h);
        h = next;
    }
    return 1;
}

int LoadSceneTableChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENE_TABLES)
        return 0;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == BCHUNK_SCENE_FILE_TABLE)
        {
            if (c->GetSize() < sizeof(SceneFileTable))
            {
                SysPrintAlert("scene file table of %u bytes ignored\n", c->GetSize());
                continue;
            }
            sFileTable = (const SceneFileTable *)c->GetData();
            // The size check above keeps this subtraction from wrapping. A partial record at the
            // end is not counted: 130 bytes after the head give 2 records.
            sFileRecords = (int)((c->GetSize() - sizeof(SceneFileTable)) / SCENE_FILE_PATH_LENGTH);
            if (sFileTable->Count > SCENE_TABLE_ENTRIES)
                SysPrintAlert("scene file table: %u entries, only %d are read\n", sFileTable->Count,
                              SCENE_TABLE_ENTRIES);
        }
        else if (c->GetID() == BCHUNK_SCENE_CHOICE_TABLES)
        {
            sChoiceTables = c->GetData();
            sChoiceTablesSize = c->GetSize();
        }
    }
    return 1;
}

int UnloadSceneTableChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENE_TABLES)
        return 0;
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        // Only pointers into this container are cleared, so a table loaded since from another one
        // stays.
        if (c->GetID() == BCHUNK_SCENE_FILE_TABLE && (const uint8_t *)sFileTable == c->GetData())
        {
            sFileTable = nullptr;
            sFileRecords = 0;
        }
        else if (c->GetID() == BCHUNK_SCENE_CHOICE_TABLES && sChoiceTables == c->GetData())
        {
            sChoiceTables = nullptr;
            sChoiceTablesSize = 0;
        }
    }
    return 1;
}

SceneHeader *FindSceneHeader(uint32_t sceneHash)
{
    for (SceneHeader *h = sHeaders.GetHead(); h != sHeaders.EndOfList(); h = h->GetNext())
    {
        if (h->Descriptor->NameHash == sceneHash)
            return h;
    }
    return nullptr;
}

const uint8_t *GetSceneChoiceTables(uint32_t *size)
{
    *size = sChoiceTablesSize;
    return sChoiceTables;
}

int GetSceneTableEntryCount()
{
    if (sFileTable == nullptr)
        return 0;
    // Clamped before the cast, so a huge count cannot turn negative: 300 gives 256.
    return sFileTable->Count > SCENE_TABLE_ENTRIES ? SCENE_TABLE_ENTRIES : (int)sFileTable->Count;
}

// The path of file record k, null past the chunk's records or when it is not terminated in its 64 bytes.
const char *GetSceneFilePath(int k)
{
    if (sFileTable == nullptr || k < 0 || k >= sFileRecords)
        return nullptr;
    const char *path = (const char *)sFileTable + sizeof(SceneFileTable) + (size_t)k * SCENE_FILE_PATH_LENGTH;
    return std::memchr(path, 0, SCENE_FILE_PATH_LENGTH) != nullptr ? path : nullptr;
}

// An entry whose every file has a record with a terminated path.
bool IsSceneEntryUsable(const SceneFileEntry &e)
{
    // The sum is an int and does not wrap at 255: FirstA 250 with CountA 10 asks for records 250
    // to 259. A group with a count of 0 passes.
    for (int i = 0; i < e.CountA; i++)
        if (GetSceneFilePath(e.FirstA + i) == nullptr)
            return false;
    for (int i = 0; i < e.CountB; i++)
        if (GetSceneFilePath(e.FirstB + i) == nullptr)
            return false;
    return true;
}

void GetSceneName(uint32_t sceneHash, char *text, int size)
{
    if (size <= 0)
        return;
    text[0] = 0;
    for (int i = 0; i < GetSceneTableEntryCount(); i++)
    {
        const SceneFileEntry &e = *GetSceneFileEntry(i);
        if (e.NameHash != sceneHash || e.CountB == 0 || !IsSceneEntryUsable(e))
            continue;
        const char *path = GetSceneFilePath(e.FirstB);
        const char *first = std::strchr(path, '_');
        int n = 0;
        if (first != nullptr)
        {
            // Stops at the second '_' or the path's end and leaves room for the terminator:
            // A_Intro_B gives Intro, or Int when size is 4.
            for (const char *p = first + 1; *p != 0 && *p != '_' && n < size - 1; p++)
                text[n++] = *p;
        }
        text[n] = 0;
    }
}


const SceneFileEntry *GetSceneFileEntry(int i)
{
    // Without a table the count is 0, so sFileTable is not dereferenced.
    return i >= 0 && i < GetSceneTableEntryCount() ? &sFileTable->Entries[i] : nullptr;
}
