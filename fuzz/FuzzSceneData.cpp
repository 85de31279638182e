// Fuzz target: any bytes as the scene data of the two scene containers. The first byte splits
// the rest: the front goes into a scene-descriptions container (0x80037020) as a descriptor
// (0x37030) followed by an actor record (0x37040) on a 16-byte boundary, the back into a
// scene-tables container (0x80037050) as the scene file table (0x37060) and the choice tables
// (0x37070). Both containers load through their chunk loaders; every table entry's name and
// usability are asked, every header is found by its hash, and unloading leaves nothing behind.
#include "anim/scenes/SceneData.h"
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"

#include <cstdlib>
#include <cstring>
#include <vector>

static uint32_t gChecksum;

// A container of leaf chunks written in place: id and size words, the payload, a 16-byte
// aligned payload for the leaves that ask for it.
struct Tree
{
    std::vector<uint8_t> Bytes;
    void Word(uint32_t v)
    {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        Bytes.insert(Bytes.end(), b, b + 4);
    }
    // A leaf whose payload is the bytes padded with zeros to a multiple of 4, as a checked tree's are.
    void Leaf(uint32_t id, const uint8_t *data, size_t size)
    {
        Word(id);
        Word((uint32_t)((size + 3) & ~(size_t)3));
        Bytes.insert(Bytes.end(), data, data + size);
        while (Bytes.size() % 4 != 0)
            Bytes.push_back(0);
    }
    // A padding leaf (id 0) so that the next leaf's payload starts on a 16-byte boundary (the tree
    // itself starts 8 bytes past one).
    void AlignPayload()
    {
        if (Bytes.size() % 16 == 0)
            return;
        const size_t pad = (32 - (Bytes.size() + 8) % 16) % 16;
        Word(0);
        Word((uint32_t)pad);
        Bytes.insert(Bytes.end(), pad, 0);
    }
};

static bChunk *Place(const std::vector<uint8_t> &children, uint32_t id, uint8_t **block)
{
    *block = (uint8_t *)bMalloc((int)children.size() + 8, ALLOC_ALIGN(16));
    if (*block == nullptr)
        std::abort();
    const uint32_t size = (uint32_t)children.size();
    std::memcpy(*block, &id, 4);
    std::memcpy(*block + 4, &size, 4);
    std::memcpy(*block + 8, children.data(), children.size());
    return (bChunk *)*block;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool sQuiet = false;
    if (!sQuiet)
    {
        SysInitPrint();
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        sQuiet = true;
    }
    if (size == 0 || size > 200000)
        return 0;
    const size_t split = 1 + (size - 1) * data[0] / 255;
    const uint8_t *front = data + 1;
    const size_t frontSize = split - 1;
    const uint8_t *back = data + split;
    const size_t backSize = size - split;

    Tree descriptions;
    descriptions.Leaf(0x37030, front, frontSize / 2);
    descriptions.AlignPayload();
    descriptions.Leaf(0x37040, front + frontSize / 2, frontSize - frontSize / 2);
    Tree tables;
    tables.Leaf(0x37060, back, backSize);
    tables.Leaf(0x37070, back, backSize < 64 ? backSize : 64);

    uint8_t *first, *second;
    bChunk *desc = Place(descriptions.Bytes, BCHUNK_SCENE_DESCRIPTIONS, &first);
    bChunk *table = Place(tables.Bytes, BCHUNK_SCENE_TABLES, &second);
    if (LoadSceneDescChunk(desc) != 1 || LoadSceneTableChunk(table) != 1)
        std::abort();
    for (int i = 0; i < GetSceneTableEntryCount(); i++)
    {
        const SceneFileEntry *e = GetSceneFileEntry(i);
        char name[SCENE_NAME_LENGTH];
        GetSceneName(e->NameHash, name, sizeof(name));
        gChecksum += (uint32_t)std::strlen(name) + (IsSceneEntryUsable(*e) ? 1 : 0);
        const char *path = GetSceneFilePath(e->FirstA);
        gChecksum += path != nullptr ? (uint32_t)std::strlen(path) : 0;
    }
    uint32_t key = 0;
    if (frontSize / 2 >= 4)
        std::memcpy(&key, front, 4);
    if (SceneHeader *h = FindSceneHeader(key))
    {
        gChecksum += (uint32_t)h->Descriptor->Type + (uint32_t)h->Actors.CountElements();
        for (SceneActorRecord *a = h->Actors.GetHead(); a != h->Actors.EndOfList(); a = a->GetNext())
            gChecksum += a->Kind + a->Address[a->Size - 1];
    }
    if (UnloadSceneTableChunk(table) != 1 || UnloadSceneDescChunk(desc) != 1)
        std::abort();
    if (FindSceneHeader(key) != nullptr || GetSceneTableEntryCount() != 0)
        std::abort();
    bFree(first);
    bFree(second);
    return 0;
}
