// What the camera-track tests share: keys at given parameters, a fresh camera
// database, and camera chunks held while linked in.
#pragma once
#include "anim/cameras/CameraDatabase.h"
#include "base/files/bChunk.h"
#include "tools/CameraChunkWriter.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace cameratest
{
// A key at a parameter: type 18, World spaces, eye moving along x.
inline CameraKey TestKey(float parameter, float x0 = 0.0f, float x1 = 1.0f)
{
    CameraKey k = MakeDefaultCameraKey();
    k.CameraType = 18;
    k.EyeSpace = k.LookSpace = CAMERA_SPACE_WORLD;
    k.Parameter = parameter;
    k.Eye[0][0] = x0;
    k.Eye[1][0] = x1;
    k.Lens[0] = k.Lens[1] = 30.0f;
    return k;
}

inline std::vector<CameraKey> TestKeys(std::initializer_list<float> parameters)
{
    std::vector<CameraKey> keys;
    for (float p : parameters) keys.push_back(TestKey(p));
    return keys;
}

// The database as start-up leaves it: empty groups, a one-key editor list.
inline void ResetCameraDatabase()
{
    CameraDatabase &db = TheCameraDatabase;
    db.FreeGroups();
    db.FreeEditorBuffers();
    db.AllocateGroups();
    db.ResetKeyList();
    db.EditorState = 0;
    db.GroupKind = CAMERA_GROUP_ROUTE;
    db.GroupIndex = db.TrackNumber = 0;
    db.Status = 0;
    db.Scrub = 0.0f;
    db.TrackLength = 1.0f;
    db.PlayingSceneId = -1;
    db.EditorCar = nullptr;
    std::memset(db.Dirty, 0, sizeof(db.Dirty));
    std::memset(db.Recent, 0, sizeof(db.Recent));
    CameraMirror = 0;
}

// A camera chunk in memory, 16-byte aligned as a loaded bundle keeps it.
struct HeldChunk
{
    std::vector<uint64_t> Storage;
    explicit HeldChunk(const std::vector<uint8_t> &bytes) : Storage((bytes.size() + 7) / 8 + 1)
    {
        std::memcpy(Storage.data(), bytes.data(), bytes.size());
    }
    bChunk *Get() { return reinterpret_cast<bChunk *>(Storage.data()); }
};

inline std::vector<const char *> TrackNames(CameraTrackGroup *g)
{
    std::vector<const char *> names;
    for (CameraTrack *t = g->Tracks.GetHead(); t != g->Tracks.EndOfList(); t = t->GetNext()) names.push_back(t->Name);
    return names;
}
} // namespace cameratest
