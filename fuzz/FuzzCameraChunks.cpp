// Fuzz target: any bytes as the payload of a camera chunk: the first byte picks
// route (0x8003B200), scene (0x8003B201) or generic (0x8003B202) cameras. A
// tree the chunk checks refuse is not offered (the loaders never see one).
// Every linked track must lie inside the payload with its keys, the keys of a
// track are looked up at a few parameters, a second load of the same chunk
// links nothing more, and unloading leaves every group of the kind empty.
#include "anim/Cameras.h"
#include "anim/cameras/CameraDatabase.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

static int CountTracks(int kind)
{
    CameraDatabase &db = TheCameraDatabase;
    int n = 0;
    for (int i = 0; i < db.GroupCounts[kind]; i++)
    {
        CameraTrackGroup &g = db.Groups[kind][i];
        int listed = 0;
        for (CameraTrack *t = g.Tracks.GetHead(); t != g.Tracks.EndOfList(); t = t->GetNext()) listed++;
        if ((uint32_t)listed != g.Count) abort();
        n += listed;
    }
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    static const bool quiet = (SysEnablePrintDevice(PRINT_DEV_CONSOLE, false), true);
    (void)quiet;
    static const uint32_t kIds[3] = {BCHUNK_ROUTE_CAMERAS, BCHUNK_SCENE_CAMERAS, BCHUNK_GENERIC_CAMERAS};
    static const int kKinds[3] = {CAMERA_GROUP_ROUTE, CAMERA_GROUP_SCENE, CAMERA_GROUP_CATEGORY};
    const int which = data[0] % 3;
    const size_t payload = size - 1;
    uint8_t *block = (uint8_t *)aligned_alloc(16, (payload + 8 + 15) & ~(size_t)15);
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(kIds[which]);
    chunk->SetSize((uint32_t)payload);
    memcpy(chunk->GetData(), data + 1, payload);
    CameraDatabase &db = TheCameraDatabase;
    db.AllocateGroups();
    if (bCheckChunkTree(chunk, (int)payload + 8) == BCHUNK_TREE_OK)
    {
        const int kind = kKinds[which];
        if (LoadCameraChunk(chunk) != 1) abort();
        const int linked = CountTracks(kind);
        const uint8_t *begin = chunk->GetData(), *end = begin + payload;
        for (int i = 0; i < db.GroupCounts[kind]; i++)
        {
            CameraTrackGroup &g = db.Groups[kind][i];
            for (CameraTrack *t = g.Tracks.GetHead(); t != g.Tracks.EndOfList(); t = t->GetNext())
            {
                const uint8_t *keys = (const uint8_t *)t->Keys;
                if (t->KeyCount < 0 || keys < begin || keys + sizeof(CameraKey) * t->KeyCount > end) abort();
                if (t->Group != &g || t->Name[CAMERA_TRACK_NAME_BYTES - 1] != '\0') abort();
                for (float at : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f})
                {
                    const int k = t->FindKeyIndex(at);
                    if (k < -1 || k >= t->KeyCount || (t->KeyCount > 0 && k < 0)) abort();
                    if (const CameraKey *key = t->GetKey(k)) (void)key->Parameter;
                }
                g.FindTrack(t->Name);
            }
        }
        if (LoadCameraChunk(chunk) != 1 || CountTracks(kind) != linked) abort();
        if (UnloadCameraChunk(chunk) != 1) abort();
        if (CountTracks(kind) != 0) abort();
    }
    db.FreeGroups();
    free(block);
    return 0;
}
