/*
 * Keeps a running race as a demo, writes it to the replay file and takes such a file back in.
 * Update acts on the request fields: it takes the snapshots, then saves, then resets.
 * SaveReplayFile appends one chunk after another, and the chunk loader later hands those chunks to
 * LoadChunk, which checks them and stores the results in TheDemoController. A small table ties
 * each loaded snapshot to its chunk, so that UnloadChunk can free the right one.
 */
#include "race/replay/DemoController.h"

#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bPrintf.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "platform/Files.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayManager.h"
#include "race/replay/ReplayStreams.h"
#include "race/replay/bRepeat.h"

#include <cstring>
#include <vector>

DemoController TheDemoController;

static const char *const kReplayFileNames[] = {"REPLAY0.BIN"};

// Which chunk each loaded snapshot came from, so its unload finds it.
struct LoadedImage
{
    // Null marks a free slot; LoadChunk takes the first free one.
    const bChunk *Chunk;
    SnapshotStream *Stream;
};
static LoadedImage sLoadedImages[DEMO_MAX_LOADED_SNAPSHOTS];

DemoController::DemoController()
    : Active(0), KeepDemo(0), RefreshDemo(0), DemoSnapshot(nullptr), RefreshSnapshot(nullptr), FileIndex(0),
      SaveRequest(0), ResetRequest(0), HasLoadedHeader(false), LoadedHeader(), LoadedInput(nullptr)
{
}

DemoController::~DemoController() { ReleaseLoaded(); }

// Frees the streams still in the list; one lent to a race is not in it and stays alive. The table
// is cleared too, so a later unload of the same chunks finds no pointer to a freed stream.
void DemoController::ReleaseLoaded()
{
    while (SnapshotStream *s = LoadedSnapshots.RemoveHead()) FreeReplayStream(s);
    memset(sLoadedImages, 0, sizeof(sLoadedImages));
    if (LoadedInput != nullptr) bFree(LoadedInput);
    LoadedInput = nullptr;
    HasLoadedHeader = false;
}

void GetReplayFilePath(int index, char *out, int size)
{
    if (out == nullptr || size <= 0) return;
    // An index outside the table falls back to the first name, so the lookup below stays in range.
    if (index < 0 || index >= (int)(sizeof(kReplayFileNames) / sizeof(kReplayFileNames[0]))) index = 0;
    const char *name = kReplayFileNames[index];
    if (name[0] == 0)
        out[0] = 0;
    else
        bSNPrintf(out, size, "REPLAY\\%s", name);
}

// The order matters when both requests are set in one frame: the save runs first, while the pair
// that the reset releases still exists.
void DemoController::Update(bool atSnapshotFrame)
{
    ReplayManager *replay = TheReplayManager;
    if (atSnapshotFrame && replay != nullptr)
    {
        // Taken once: DemoSnapshot stays set until Reset. If the snapshot could not be taken it is
        // still null, and the next snapshot frame tries again. The old manager state goes first,
        // so the new one belongs to this demo snapshot.
        if (KeepDemo && DemoSnapshot == nullptr)
        {
            replay->ReleaseSnapshotByName("REPLAY_MANAGER_STATE");
            replay->TakeSnapshot("REPLAY_MANAGER_STATE");
            DemoSnapshot = replay->TakeSnapshot("DEMO_MODE_SNAPSHOT");
        }
        // The refresh window is counted from the snapshot's creation: one created at tick 5000 is
        // replaced while the clock is below 17000.
        if (RefreshDemo && RefreshSnapshot != nullptr && gWorldTime.Ticks4000 < RefreshSnapshot->CreatedTime + DEMO_REFRESH_TICKS)
        {
            // The stamps are read before the release, after which the old snapshot may not be
            // touched, and are put on its replacement before the sort.
            const int32_t stampTime = RefreshSnapshot->StampTime;
            const int32_t stampFrame = RefreshSnapshot->StampFrame;
            replay->ReleaseSnapshot(RefreshSnapshot);
            RefreshSnapshot = replay->TakeSnapshot("DEMO_MODE_SNAPSHOT");
            if (RefreshSnapshot != nullptr)
            {
                RefreshSnapshot->StampTime = stampTime;
                RefreshSnapshot->StampFrame = stampFrame;
            }
            replay->SortSnapshots("DEMO_MODE_SNAPSHOT");
        }
    }
    // Outside the snapshot-frame test, so the kept demo's stamp follows the clock on every call.
    if (DemoSnapshot != nullptr)
    {
        DemoSnapshot->StampTime = gWorldTime.Ticks4000;
        DemoSnapshot->StampFrame = gWorldTime.FrameCounter;
    }
    if (SaveRequest)
    {
        SaveReplayFile();
        SaveRequest = 0;
    }
    if (ResetRequest)
    {
        Reset();
        ResetRequest = 0;
    }
}

// Writes id and size byte by byte, lowest first, whatever the machine's byte order: id 0x39100
// becomes 00 91 03 00. A null payload is fine with size 0, as for the padding chunk.
static void PutChunk(std::vector<uint8_t> *out, uint32_t id, const void *payload, size_t size)
{
    for (int i = 0; i < 4; i++) out->push_back((uint8_t)(id >> (8 * i)));
    for (int i = 0; i < 4; i++) out->push_back((uint8_t)((uint32_t)size >> (8 * i)));
    const uint8_t *p = static_cast<const uint8_t *>(payload);
    if (size > 0) out->insert(out->end(), p, p + size);
}

// Writes bytes at the end of the file (creating it empty first when asked):
// each part opens, writes and closes the file; a part that cannot be written is lost.
static bool WriteToFile(const char *path, const std::vector<uint8_t> &bytes, bool create)
{
    const int file = PlatformFileOpen(path, true, create ? PLATFORM_FILE_CREATE_ALWAYS : PLATFORM_FILE_OPEN_EXISTING);
    if (file < 0) return false;
    // Origin 2 is the end of the file, so each write lands behind the chunks already there.
    PlatformFileSeek(file, 0, 2);
    const bool ok = PlatformFileWrite(file, bytes.data(), (int64_t)bytes.size()) == (int64_t)bytes.size();
    PlatformFileClose(file);
    return ok;
}

static void AppendChunk(const char *path, uint32_t id, const void *payload, size_t size)
{
    std::vector<uint8_t> bytes;
    PutChunk(&bytes, id, payload, size);
    WriteToFile(path, bytes, false);
}

void DemoController::SaveReplayFile()
{
    ReplayManager *replay = TheReplayManager;
    // Both halves of the pair must exist before the file is touched, because creating it below
    // empties a replay saved earlier.
    if (replay == nullptr || replay->FindSnapshot("DEMO_MODE_SNAPSHOT", 0) == nullptr ||
        replay->FindSnapshot("REPLAY_MANAGER_STATE", 0) == nullptr)
        return;
    if (FileIndex < 0) FileIndex = 0;
    char path[64];
    GetReplayFilePath(FileIndex, path, (int)sizeof(path));
    if (path[0] == 0) return;
    std::vector<uint8_t> padding;
    PutChunk(&padding, 0, nullptr, 0);
    if (!WriteToFile(path, padding, true)) return;

    ReplayFileHeader header = {};
    header.Version = REPLAY_FILE_VERSION;
    header.Event = TheRaceParameters.EventId;
    header.Count = 1;
    AppendChunk(path, BCHUNK_REPLAY_HEADER, &header, sizeof(header));

    static const char *const kSaved[] = {"DEMO_MODE_SNAPSHOT", "REPLAY_MANAGER_STATE", "CHECKSUM0",
                                         "CHECKSUM1",          "CHECKSUM2",            "CHECKSUM3"};
    for (const char *name : kSaved)
    {
        // Walks every snapshot of the name, by rising index, until none is found.
        for (int n = 0; SnapshotStream *s = replay->FindSnapshot(name, n); n++)
        {
            std::vector<uint8_t> image;
            AppendSnapshotImage(s, &image);
            // Padded with zeros to whole words, so an image of 101 bytes fills 104. LoadChunk
            // rounds the same way and refuses a chunk of another size.
            image.resize((image.size() + 3) & ~(size_t)3, 0);
            AppendChunk(path, BCHUNK_REPLAY_SNAPSHOT, image.data(), image.size());
        }
    }
    if (replay->Input != nullptr)
        AppendChunk(path, BCHUNK_REPLAY_INPUT, replay->Input->Bytes(), (size_t)replay->Input->SavedBytes());
}

void DemoController::Reset()
{
    ReplayManager *replay = TheReplayManager;
    if (replay != nullptr)
    {
        // Several snapshots may carry the demo name, the refreshed one among them, so all are
        // released.
        while (replay->ReleaseSnapshotByName("DEMO_MODE_SNAPSHOT")) {}
        replay->ReleaseSnapshotByName("REPLAY_MANAGER_STATE");
    }
    // The pointers would now lead to released snapshots. KeepDemo is cleared as well, or the next
    // snapshot frame would take a new pair.
    DemoSnapshot = nullptr;
    RefreshSnapshot = nullptr;
    KeepDemo = 0;
}

// Relies on the three replay ids being consecutive.
static bool IsReplayChunk(uint32_t id) { return id >= BCHUNK_REPLAY_HEADER && id <= BCHUNK_REPLAY_INPUT; }

// A replay-file chunk that cannot be used is not taken: the file's loader then
// names the file and the chunk, and nothing of the file stays loaded. The
// reason is said here.
static int RefuseReplayChunk(const bChunk *chunk, const char *why)
{
    SysPrintAlert("vexorun: replay file: chunk 0x%08X (%u bytes) refused: %s\n", (unsigned)chunk->GetID(),
                  (unsigned)chunk->GetSize(), why);
    return 0;
}

int DemoController::LoadChunk(bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    if (!IsReplayChunk(id)) return 0;
    DemoController &d = TheDemoController;
    const uint8_t *data = chunk->GetData();
    const uint32_t size = chunk->GetSize();
    if (id == BCHUNK_REPLAY_HEADER)
    {
        if (size != REPLAY_HEADER_BYTES) return RefuseReplayChunk(chunk, "the header is not 80 bytes");
        // The size test above makes this copy exact. The last description byte is then forced to
        // zero, so the text ends inside its array whatever the file holds.
        memcpy(&d.LoadedHeader, data, sizeof(d.LoadedHeader));
        d.LoadedHeader.Description[REPLAY_DESCRIPTION_BYTES - 1] = 0;
        d.HasLoadedHeader = true;
    }
    else if (id == BCHUNK_REPLAY_INPUT)
    {
        if (!bRepeat::CheckImage(data, size)) return RefuseReplayChunk(chunk, "the input block is damaged");
        int32_t blockBytes;
        memcpy(&blockBytes, data + offsetof(bRepeat, SizeBytes), 4);
        // The file holds the recorded part; the block is whole again in memory.
        if (size > (uint32_t)blockBytes) return RefuseReplayChunk(chunk, "the input runs past its block's size");
        // The size test above keeps the copy inside the block and the length of the zero fill from
        // wrapping: with a block of 4096 bytes and 1000 in the file, the last 3096 are zeroed.
        uint8_t *block = static_cast<uint8_t *>(bMalloc(blockBytes, 0));
        if (block == nullptr) return RefuseReplayChunk(chunk, "no memory for the input block");
        memcpy(block, data, size);
        memset(block + size, 0, (size_t)blockBytes - size);
        // The earlier input is freed only once the new block is complete, so a refused chunk
        // leaves it in place.
        if (d.LoadedInput != nullptr) bFree(d.LoadedInput);
        d.LoadedInput = reinterpret_cast<bRepeat *>(block);
    }
    else
    {
        // The slot is found before decoding, so a full table leaves no stream to free.
        int slot = 0;
        while (slot < DEMO_MAX_LOADED_SNAPSHOTS && sLoadedImages[slot].Chunk != nullptr) slot++;
        if (slot == DEMO_MAX_LOADED_SNAPSHOTS) return RefuseReplayChunk(chunk, "more snapshots than a replay holds");
        SnapshotStream *stream = DecodeSnapshotImage(data, size);
        if (stream == nullptr) return RefuseReplayChunk(chunk, "the snapshot image is damaged");
        // The payload is the image padded to whole words, nothing more.
        if (((SnapshotImageBytes(stream->Size) + 3) & ~(size_t)3) != size)
        {
            FreeReplayStream(stream);
            return RefuseReplayChunk(chunk, "the snapshot image does not fill its chunk");
        }
        // From here the list owns the stream; the table only remembers which chunk it came from.
        d.LoadedSnapshots.AddTail(stream);
        sLoadedImages[slot] = {chunk, stream};
    }
    return 1;
}

int DemoController::UnloadChunk(bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    if (!IsReplayChunk(id)) return 0;
    DemoController &d = TheDemoController;
    if (id == BCHUNK_REPLAY_HEADER)
        d.HasLoadedHeader = false;
    else if (id == BCHUNK_REPLAY_INPUT)
    {
        if (d.LoadedInput != nullptr) bFree(d.LoadedInput);
        d.LoadedInput = nullptr;
    }
    else
    {
        for (LoadedImage &image : sLoadedImages)
        {
            if (image.Chunk != chunk) continue;
            // A snapshot lent to a race stays with it; it comes back when the race ends.
            if (d.LoadedSnapshots.IsInList(image.Stream))
            {
                d.LoadedSnapshots.Remove(image.Stream);
                FreeReplayStream(image.Stream);
            }
            // The slot is freed even when the stream is lent, so another chunk can use it.
            image = {nullptr, nullptr};
        }
    }
    return 1;
}

const ChunkLoaderRow ReplayFileChunkLoaderRows[] = {
    {BCHUNK_REPLAY_HEADER, DemoController::LoadChunk, DemoController::UnloadChunk},
    {BCHUNK_REPLAY_SNAPSHOT, DemoController::LoadChunk, DemoController::UnloadChunk},
    {BCHUNK_REPLAY_INPUT, DemoController::LoadChunk, DemoController::UnloadChunk},
};

// Needed by users of the table, since its extern declaration gives no length.
const int REPLAY_FILE_CHUNK_LOADER_ROWS = (int)(sizeof(ReplayFileChunkLoaderRows) / sizeof(ReplayFileChunkLoaderRows[0]));
