// Fuzz target: any bytes as a track's world-animation records, an event-track file and the scene
// choice tables. The input is a run of pieces, each a kind byte and a 16-bit length: kinds 0..4
// become leaf chunks 0x37080 (entity), 0x37090 (instance), 0x37110 (tree), 0x37140 (event-track
// name) and 0x37150 (entry) with their payloads on a 16-byte boundary; kind 5 is an event-track
// text read and played; kind 6 the choice tables, asked for every kind of scene. The chunks load
// in order, the instances are built, stepped, told doors and generic messages, their snapshot is
// written and read back from the input's tail; shutting down and unloading leave nothing behind.
// The demo skeleton and the demo props' clips are loaded for the run, so records naming those
// clips (as the seeds' do) get controllers and the snapshot reaches them.
#include "anim/WorldAnimations.h"
#include "anim/scenes/AnimEventTrack.h"
#include "anim/scenes/SceneChoice.h"
#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/core/PrintChannels.h"
#include "base/files/TextScript.h"
#include "base/files/bChunk.h"
#include "fuzz/FuzzWorldAnimationsSetup.h"
#include "race/world/SpaceNode.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const uint32_t kIds[5] = {BCHUNK_WORLD_ANIM_ENTITY, BCHUNK_WORLD_ANIM_INSTANCE, BCHUNK_WORLD_ANIM_TREE,
                                 BCHUNK_WORLD_ANIM_EVENT_TRACK_NAME, BCHUNK_WORLD_ANIM_ENTRY};

static int (*const kLoad[5])(bChunk *) = {LoadWorldAnimEntityChunk, LoadWorldAnimInstanceChunk, LoadWorldAnimTreeChunk,
                                          LoadWorldAnimEventTrackNameChunk, LoadWorldAnimEntryChunk};
static int (*const kUnload[5])(bChunk *) = {UnloadWorldAnimEntityChunk, UnloadWorldAnimInstanceChunk,
                                            UnloadWorldAnimTreeChunk, UnloadWorldAnimEventTrackNameChunk,
                                            UnloadWorldAnimEntryChunk};

static void PlayTrack(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    TextScript script;
    script.OpenFromMemory("Fuzz_EvtTrk.txt", text.c_str(), false);
    CAnimEventTrack track;
    track.ReadScript(&script);
    if (track.Count < 0 || track.Count > EVENT_TRACK_MAX_EVENTS) std::abort();
    for (int i = 0; i < 8; i++) track.UpdateEventTrack(0.5f);
    track.Restart();
    track.UpdateEventTrack(100.0f);
}

static void ChooseAll(const uint8_t *data, size_t size)
{
    SceneChoiceTables tables;
    if (!tables.Read(data, (uint32_t)size)) return;
    SceneChoiceSituation s{};
    s.Racers = 4;
    s.HumanGridMask = 1;
    s.EventId = data[0] | (data[1] << 8);
    s.TrackStartKind = data[2] & 3;
    s.CrowdEnable = (data[3] & 1) != 0;
    s.FreeMemoryPool1 = 8000000;
    for (int kind = 0; kind <= 4; kind++)
    {
        SceneChoice c;
        NISSelector::ChooseScene(tables, s, kind, 1, true, false, &c);
        if (kind == SCENE_CHOICE_ONLINE_START && c.Index >= SCENE_CHOICE_ONLINE_STARTS) std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        SysInitPrint();
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        bInitMainPool();
        InitSpaceNodePool();
        LoadFuzzWorldAnimationClips();
        ready = true;
    }
    if (size > 100000) return 0;
    // The chunks, each header 8 bytes before a 16-byte boundary so that payloads are aligned.
    std::vector<size_t> offsets;
    std::vector<uint8_t> tree;
    size_t at = 0;
    while (at + 3 <= size)
    {
        const int kind = data[at] % 8;
        size_t len = (size_t)(data[at + 1] | (data[at + 2] << 8));
        at += 3;
        if (len > size - at) len = size - at;
        const uint8_t *piece = data + at;
        at += len;
        if (kind == 5)
        {
            PlayTrack(piece, len);
            continue;
        }
        if (kind == 6)
        {
            ChooseAll(piece, len);
            continue;
        }
        if (kind == 7) break; // the rest is the snapshot image
        while (tree.size() % 16 != 8) tree.push_back(0);
        offsets.push_back(tree.size());
        uint32_t header[2] = {kIds[kind], (uint32_t)len};
        tree.insert(tree.end(), (uint8_t *)header, (uint8_t *)header + 8);
        tree.insert(tree.end(), piece, piece + len);
    }
    uint8_t *block = (uint8_t *)bMalloc((int)tree.size() + 16, ALLOC_ALIGN(16));
    if (block == nullptr) std::abort();
    if (!tree.empty()) std::memcpy(block, tree.data(), tree.size());
    auto chunkAt = [&](size_t offset) { return (bChunk *)(block + offset); };
    for (size_t o : offsets)
        for (int k = 0; k < 5; k++) kLoad[k](chunkAt(o));
    SetWorldAnimRaceSituation(size > 0 ? data[0] * 17 : 0, size > 1 ? data[1] & 1 : 0);
    CreateWorldAnimations();
    gWorldAnimWakeTime = 1.0f;
    gWorldAnimDoorTarget = size >= 4 ? (uint32_t)(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24) : 0;
    for (int i = 0; i < 4; i++)
    {
        UpdateWorldAnimations(1.0f / 30.0f);
        SendWorldAnimMessage(WorldAnimDoorMessage(), 0, 0, (float)(i & 1), 30.0f * (float)(i & 2));
        SendWorldAnimMessage(WorldAnimGenericMessage(), gWorldAnimDoorTarget, 0, 0.5f, 0.0f);
    }
    SnapshotStream s;
    s.Init("FUZZ");
    const size_t tail = at < size ? size - at : 0;
    if (tail > 0)
    {
        std::memcpy(s.PlainData, data + at, tail < (size_t)SNAPSHOT_PLAIN_CAPACITY ? tail : (size_t)SNAPSHOT_PLAIN_CAPACITY);
        s.Size = (int32_t)(tail < (size_t)SNAPSHOT_PLAIN_CAPACITY ? tail : (size_t)SNAPSHOT_PLAIN_CAPACITY);
        s.Start(SNAPSHOT_READ);
        SnapshotWorldAnimations(&s);
        s.Finish();
        UpdateWorldAnimations(1.0f / 30.0f);
    }
    s.Start(SNAPSHOT_WRITE);
    SnapshotWorldAnimations(&s);
    s.Finish();
    ShutdownWorldAnimations(true, false);
    if (CountWorldAnimInstances() != 0 || CountWorldAnimTrees() != 0) std::abort();
    for (size_t o : offsets)
        for (int k = 0; k < 5; k++) kUnload[k](chunkAt(o));
    ReleaseQueuedSpaceNodes();
    SetWorldAnimRaceSituation(-1, -1);
    bFree(block);
    return 0;
}
