#include "tools/DemoWorldAnimations.h"

#include "anim/WorldAnimations.h"
#include "base/StringHash.h"
#include "gfxlib/animation/RawChannel.h"
#include "gfxlib/animation/PoseBlend.h"
#include "tools/AnimImageWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoTrack.h"

#include <cmath>
#include <cstring>
#include <string>

static int AddBoneClip(AnimImageWriter *w, uint32_t step, const std::vector<std::vector<float>> &keys)
{
    return w->AddGroup({w->AddRawChannel({{}, {step}}, keys)}, (uint16_t)(keys.size() - 1), 30);
}

std::vector<uint8_t> BuildDemoWorldAnimBankImage()
{
    AnimImageWriter w;
    std::vector<std::vector<float>> lift, wave;
    for (int f = 0; f <= DEMO_GARAGE_DOOR_CLIP_FRAMES; f++)
        lift.push_back({0.0f, 0.0f, 2.5f * (float)f / (float)DEMO_GARAGE_DOOR_CLIP_FRAMES});
    for (int f = 0; f <= DEMO_FLAG_CLIP_FRAMES; f++)
    {
        float q[4];
        const float angle = 0.4f * std::sin(6.2831853f * (float)f / (float)DEMO_FLAG_CLIP_FRAMES);
        ZJGL::EulerToQuaternion(0.0f, 0.0f, angle, q);
        wave.push_back({q[0], q[1], q[2], q[3]});
    }
    // The plane crosses the circuit from west to east, high up, and starts again. It is its tree's
    // root, whose matrix the clip replaces, so the clip holds the whole world path.
    std::vector<std::vector<float>> flight;
    for (int f = 0; f <= DEMO_PLANE_CLIP_FRAMES; f++)
    {
        const float x = DEMO_PLANE_CENTRE[0] - DEMO_PLANE_HALF_RUN +
                        2.0f * DEMO_PLANE_HALF_RUN * (float)f / (float)DEMO_PLANE_CLIP_FRAMES;
        flight.push_back({x, DEMO_PLANE_CENTRE[1], DEMO_PLANE_CENTRE[2]});
    }
    const std::string planeClip = std::string(DEMO_PLANE_TREE) + "_t";
    const std::string clothClip = std::string(DEMO_FLAG_CLOTH) + "_q";
    w.AddBank("DemoWorldProps", {{"DemoGarageDoor_Panel_t", AddBoneClip(&w, ZJGL::RAW_STEP_TRANSLATION, lift)},
                                 {clothClip.c_str(), AddBoneClip(&w, ZJGL::RAW_STEP_QUATERNION, wave)},
                                 {planeClip.c_str(), AddBoneClip(&w, ZJGL::RAW_STEP_TRANSLATION, flight)}});
    return w.Build();
}

static void Identity(float *m)
{
    for (int k = 0; k < 16; k++) m[k] = k % 5 == 0 ? 1.0f : 0.0f;
}

static WorldAnimEntityRecord Entity(const char *name, const char *model, const char *clip, uint8_t channels, int8_t parent)
{
    WorldAnimEntityRecord e{};
    e.Kind = 1;
    e.NameHash = bStringHash(name);
    e.ModelHash = model != nullptr ? bStringHash(model) : 0;
    e.ClipBaseHash = clip != nullptr ? bStringHash(clip) : 0;
    e.Channels = channels;
    e.ParentIndex = parent;
    Identity(e.Matrix);
    return e;
}

template <typename T> static void Add(ChunkWriter &w, uint32_t id, const T &record)
{
    w.AlignNextPayload(16);
    w.AddChunk(id, &record, sizeof(record));
}

static WorldAnimInstanceRecord Instance(const char *tree, const bVector3 &at, float halfSize, float height)
{
    WorldAnimInstanceRecord r{};
    r.TreeKey = bStringHash(tree);
    Identity(r.Placement);
    r.Placement[12] = at.x;
    r.Placement[13] = at.y;
    r.Placement[14] = at.z;
    const float lo[3] = {at.x - halfSize, at.y - halfSize, at.z};
    const float hi[3] = {at.x + halfSize, at.y + halfSize, at.z + height};
    std::memcpy(r.BoundsMin, lo, sizeof(lo));
    std::memcpy(r.BoundsMax, hi, sizeof(hi));
    return r;
}

void GetDemoFlagPlace(float place[3])
{
    const std::vector<bVector3> starts = GetDemoStartPositions();
    const bVector3 start = starts.empty() ? bVector3(0.0f, 0.0f, 0.0f) : starts[0];
    place[0] = start.x + 6.0f;
    place[1] = start.y - 10.0f;
    place[2] = start.z;
}

void WriteDemoWorldAnimationChunks(ChunkWriter &w)
{
    const std::vector<bVector3> starts = GetDemoStartPositions();
    const bVector3 start = starts.empty() ? bVector3(0.0f, 0.0f, 0.0f) : starts[0];

    // The door: the frame (the tree's root, no clip) and the panel that slides up.
    Add(w, BCHUNK_WORLD_ANIM_ENTITY, Entity(DEMO_GARAGE_DOOR_TREE, "DEMO_GARAGE_FRAME", nullptr, 0, -1));
    Add(w, BCHUNK_WORLD_ANIM_ENTITY, Entity("DemoGarageDoor_Panel", "DEMO_GARAGE_PANEL", "DemoGarageDoor_Panel", 1, 0));
    WorldAnimTreeRecord door{};
    door.Key = bStringHash(DEMO_GARAGE_DOOR_TREE);
    Identity(door.Matrix);
    Add(w, BCHUNK_WORLD_ANIM_TREE, door);

    // The flag waves on its own: a still root at the instance's place and the cloth below it (a
    // clip on the root would replace the placement with the clip's own matrix).
    Add(w, BCHUNK_WORLD_ANIM_ENTITY, Entity(DEMO_FLAG_TREE, nullptr, nullptr, 0, -1));
    Add(w, BCHUNK_WORLD_ANIM_ENTITY, Entity(DEMO_FLAG_CLOTH, "DEMO_FLAG", DEMO_FLAG_CLOTH, 2, 0));
    WorldAnimTreeRecord flag{};
    flag.Key = bStringHash(DEMO_FLAG_TREE);
    Identity(flag.Matrix);
    Add(w, BCHUNK_WORLD_ANIM_TREE, flag);

    // The plane the world sounds follow: its tree and entity carry the name the plane table holds.
    Add(w, BCHUNK_WORLD_ANIM_ENTITY, Entity(DEMO_PLANE_TREE, nullptr, DEMO_PLANE_TREE, 1, -1));
    WorldAnimTreeRecord plane{};
    plane.Key = bStringHash(DEMO_PLANE_TREE);
    Identity(plane.Matrix);
    Add(w, BCHUNK_WORLD_ANIM_TREE, plane);

    WorldAnimInstanceRecord doorInstance = Instance(DEMO_GARAGE_DOOR_TREE, start + bVector3(0.0f, 14.0f, 0.0f), 3.0f, 4.0f);
    doorInstance.Target1 = bStringHash(DEMO_GARAGE_DOOR_TARGET);
    Add(w, BCHUNK_WORLD_ANIM_INSTANCE, doorInstance);
    float flagPlace[3];
    GetDemoFlagPlace(flagPlace);
    Add(w, BCHUNK_WORLD_ANIM_INSTANCE, Instance(DEMO_FLAG_TREE, bVector3(flagPlace[0], flagPlace[1], flagPlace[2]), 2.0f, 5.0f));
    // The plane's place is where its path starts; its bounds cover the whole run.
    const bVector3 centre(DEMO_PLANE_CENTRE[0], DEMO_PLANE_CENTRE[1], DEMO_PLANE_CENTRE[2]);
    WorldAnimInstanceRecord planeInstance = Instance(DEMO_PLANE_TREE, centre, DEMO_PLANE_HALF_RUN, 20.0f);
    planeInstance.Placement[12] = centre.x - DEMO_PLANE_HALF_RUN;
    Add(w, BCHUNK_WORLD_ANIM_INSTANCE, planeInstance);
}
