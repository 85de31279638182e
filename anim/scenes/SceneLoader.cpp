/*
 * Loads a scene's files as a chain driven by completion callbacks, with all its state in sLoad.
 * RequestSceneLoad does every check and gets the block before it changes that state, then starts
 * the first file. LoadSceneFile places a file at the cursor and names StartNextSceneFile as its
 * callback, which picks the next file or clears Loading at the end. The files and the block then
 * stay until ReleaseSceneFiles, which refuses to run while Loading is set.
 */
#include "anim/scenes/SceneLoader.h"

#include "audio/AudioMemory.h"
#include "audio/SceneAudio.h"
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "world/sections/TrackStreamer.h"

#include <new>

// One loaded scene bundle.
struct LoadedSceneFile : public bTNode<LoadedSceneFile>
{
    ResourceFile *File;
    uint8_t *Place;
    bool FromStreamer;
};

// The loading state: one scene at a time, in one block.
static struct
{
    bool Loading;
    SceneFileEntry Entry;
    // Positions within each group, already advanced when the file they chose begins to load.
    int NextA, NextB;
    uint8_t *Block;
    int BlockSize;
    bool FromStreamer;
    uint8_t *Cursor;
    bTList<LoadedSceneFile> Files;
} sLoad;

static int RoundUp16(int bytes)
{
    // 1 and 16 give 16, 17 gives 32.
    return (bytes + 15) & ~15;
}

static void StartNextSceneFile(void *);

// Reads one file of the scene into the block at the cursor.
static void LoadSceneFile(int k)
{
    const char *path = GetSceneFilePath(k);
    const int size = bFileSizeByName(path);
    ResourceFile *file = size >= 0 ? CreateResourceFile(path, SCENE_FILE_CATEGORY, 0, 0, size) : nullptr;
    LoadedSceneFile *record = file != nullptr ? new (std::nothrow) LoadedSceneFile() : nullptr;
    // A null record stands for all earlier failures, a size of -1 included, and is tested first so
    // that such a size never reaches the sum. The size was asked for anew, so the room in the
    // block is checked again.
    if (record == nullptr || sLoad.Cursor + RoundUp16(size) > sLoad.Block + sLoad.BlockSize)
    {
        SysPrintAlert("scene file %s cannot be loaded; the scene load stops\n", path);
        if (file != nullptr)
            UnloadResourceFile(file);
        delete record;
        // Files loaded before the failure stay listed, and the block stays held, until a release.
        sLoad.Loading = false;
        return;
    }
    file->Data = sLoad.Cursor;
    // The data is a slice of the shared block, so the resource must not free it.
    file->SetOwnsData(0);
    file->SetAllocationInfo(ALLOC_ALIGN(64), path);
    record->File = file;
    record->Place = sLoad.Cursor;
    record->FromStreamer = sLoad.FromStreamer;
    sLoad.Files.AddTail(record);
    sLoad.Cursor += RoundUp16(size);
    // Comes last: the callback starts the next file, which needs the cursor already moved past
    // this one.
    file->BeginLoad(StartNextSceneFile, nullptr);
}

// The next file of group A, else of group B; the load ends after the last.
static void StartNextSceneFile(void *)
{
    if (!sLoad.Loading)
        return;
    // With FirstA 4, CountA 2, FirstB 9 and CountB 1 the calls load records 4, 5 and 9, and the
    // fourth call ends the load.
    if (sLoad.NextA < sLoad.Entry.CountA)
        LoadSceneFile(sLoad.Entry.FirstA + sLoad.NextA++);
    else if (sLoad.NextB < sLoad.Entry.CountB)
        LoadSceneFile(sLoad.Entry.FirstB + sLoad.NextB++);
    else
        sLoad.Loading = false;
}

// The first usable entry of the scene, null when none.
static const SceneFileEntry *FindEntry(uint32_t sceneHash)
{
    for (int i = 0; i < GetSceneTableEntryCount(); i++)
    {
        const SceneFileEntry &e = *GetSceneFileEntry(i);
        if (e.NameHash != sceneHash)
            continue;
        // An unusable match does not end the search, so a later entry with the same hash can still
        // serve.
        if (IsSceneEntryUsable(e))
            return &e;
        SysPrintAlert("scene table entry %d names files the table does not hold\n", i);
    }
    return nullptr;
}

// The bytes the entry's files take in the block; -1 when one of them is missing.
static int SceneFilesSize(const SceneFileEntry &e)
{
    int total = 0;
    const int groups[2][2] = {{e.FirstA, e.CountA}, {e.FirstB, e.CountB}};
    for (const int *g : groups)
    {
        for (int i = 0; i < g[1]; i++)
        {
            const int size = bFileSizeByName(GetSceneFilePath(g[0] + i));
            if (size < 0)
            {
                SysPrintAlert("scene file %s is missing\n", GetSceneFilePath(g[0] + i));
                return -1;
            }
            // Answered before rounding and adding, so the total cannot overflow an int. Otherwise
            // files of 100 and 40 bytes count as 112 + 48 = 160.
            if (size > SCENE_MEMORY_LIMIT)
                return SCENE_MEMORY_LIMIT + 1;
            total += RoundUp16(size);
            if (total > SCENE_MEMORY_LIMIT)
                return total;
        }
    }
    return total;
}

bool RequestSceneLoad(uint32_t sceneHash, int32_t audioParameter)
{
    if (sLoad.Loading || FindSceneHeader(sceneHash) != nullptr)
        return false;
    const SceneFileEntry *entry = FindEntry(sceneHash);
    if (entry == nullptr)
        return false;
    const int total = SceneFilesSize(*entry);
    if (total < 0 || total > SCENE_MEMORY_LIMIT)
        return false;
    uint8_t *block;
    // Totals are multiples of 16, so 20,000 still comes from the pools and 20,016 from the
    // streamer. An entry without files gets a 16-byte block, though BlockSize stays 0.
    bool fromStreamer = total > SCENE_MEMORY_POOL_LIMIT;
    if (fromStreamer)
    {
        TheTrackStreamer.RefreshAndWait();
        block = (uint8_t *)TheTrackStreamer.AllocateUserMemory(total, "NISMemory", 0);
    }
    else
        block = (uint8_t *)bMalloc(total > 0 ? total : 16, ALLOC_ALIGN(64));
    if (block == nullptr)
        return false;
    // An earlier scene's files still held are released with their block first.
    if (sLoad.Block != nullptr)
        ReleaseSceneFiles();
    // Stored only after the release above, which frees and clears whatever sLoad.Block names. A
    // refusal before this point leaves the earlier scene's files held.
    sLoad.Block = block;
    sLoad.BlockSize = total;
    sLoad.FromStreamer = fromStreamer;
    // Follows the release, whose StopSceneAudio call therefore comes before the new stream
    // request.
    if (AudioEnabledSetting != 0)
        SceneStreamLoad(2, sceneHash, audioParameter, nullptr, 0);
    sLoad.Entry = *entry;
    // Has to be set before the first StartNextSceneFile call, which otherwise returns at once.
    sLoad.Loading = true;
    sLoad.NextA = sLoad.NextB = 0;
    sLoad.Cursor = block;
    StartNextSceneFile(nullptr);
    return true;
}

bool IsSceneLoadFinished(uint32_t sceneHash)
{
    return !sLoad.Loading && FindSceneHeader(sceneHash) != nullptr;
}

bool IsSceneLoading()
{
    return sLoad.Loading;
}

bool ReleaseSceneFiles()
{
    if (sLoad.Loading)
        return false;
    // The files go before the block, because their data lies in it.
    while (!sLoad.Files.IsEmpty())
    {
        LoadedSceneFile *record = sLoad.Files.RemoveHead();
        record->File->SetOwnsData(0);
        UnloadResourceFile(record->File);
        delete record;
    }
    if (sLoad.Block != nullptr)
    {
        if (sLoad.FromStreamer)
            TheTrackStreamer.FreeUserMemory(sLoad.Block);
        else
            bFree(sLoad.Block);
    }
    // With the pointer cleared, a second call frees nothing again and still returns true.
    sLoad.Block = sLoad.Cursor = nullptr;
    sLoad.BlockSize = 0;
    sLoad.FromStreamer = false;
    if (AudioEnabledSetting != 0)
        StopSceneAudio(1);
    return true;
}

SceneLoadInfo GetSceneLoadInfo()
{
    return SceneLoadInfo{sLoad.Block, sLoad.BlockSize, sLoad.FromStreamer, sLoad.Files.CountElements()};
}

const char *GetLoadedSceneFileName(int n)
{
    // An empty list gives null, since its head is then the end marker.
    LoadedSceneFile *f = sLoad.Files.GetHead();
    for (; f != sLoad.Files.EndOfList() && n > 0; f = f->GetNext())
        n--;
    return f != sLoad.Files.EndOfList() ? f->File->FileName : nullptr;
}
