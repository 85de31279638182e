#include "tools/DemoCameraTracks.h"

#include "anim/Cameras.h"
#include "anim/cameras/CameraCategories.h"
#include "base/StringHash.h"
#include "tools/CameraChunkWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSceneData.h"
#include "tools/TexturePackWriter.h"

// A shot from eye0 to eye1 looking from look0 to look1, over a lens, starting at a parameter.
static CameraKey Shot(float parameter, int space, const bVector3 &eye0, const bVector3 &eye1, const bVector3 &look0,
                      const bVector3 &look1, float lens)
{
    CameraKey k = MakeDefaultCameraKey();
    k.CameraType = 18;
    k.Parameter = parameter;
    k.EyeSpace = k.LookSpace = (uint8_t)space;
    const bVector3 *points[4] = {&eye0, &eye1, &look0, &look1};
    float *fields[4] = {k.Eye[0], k.Eye[1], k.Look[0], k.Look[1]};
    for (int i = 0; i < 4; i++)
        fields[i][0] = points[i]->x, fields[i][1] = points[i]->y, fields[i][2] = points[i]->z;
    k.Lens[0] = k.Lens[1] = lens;
    k.NearClip[0] = k.NearClip[1] = 0.5f;
    k.TangentLength[0] = k.TangentLength[1] = 1.0f;
    return k;
}

static void WriteDemoRouteCameraChunk(ChunkWriter &w)
{
    // Roads 0 (the course), 1 (the side road) and 2 (the service road), each way:
    // a road-side shot that pans with the car, then a cut to a high one ahead.
    std::vector<CameraGroupDesc> groups;
    for (int road = 0; road < 3; road++)
        for (int direction = 0; direction < 2; direction++)
        {
            const float side = direction == 0 ? 9.0f : -9.0f;
            CameraTrackDesc t = {"Track 0", 0.0f, {}};
            t.Keys.push_back(Shot(0.0f, CAMERA_SPACE_HYBRID, {-12, side, 3}, {-4, side, 3}, {0, 0, 1}, {0, 0, 1}, 35));
            CameraKey high = Shot(0.5f, CAMERA_SPACE_HYBRID, {20, side * 0.5f, 9}, {12, side * 0.5f, 8}, {0, 0, 1},
                                  {0, 0, 1}, 50);
            high.ConstrainToWorld = 1;
            t.Keys.push_back(high);
            groups.push_back({RouteGroupKey(road, direction), {t}});
        }
    WriteCameraChunk(w, BCHUNK_ROUTE_CAMERAS, groups);
}

CameraTrackDesc GetDemoIntroCameraTrack()
{
    // "Track 0" of the intro, in the scene's frame (x ahead of the start line, y to its left): a slow
    // push along the grid that eases into a swing round to a low view from behind the grid's right
    // column (the two keys join without a cut), then a cut to a low shot ahead of the grid, which
    // fires the crowd sound.
    CameraTrackDesc t = {"Track 0", 0.0f, {}};
    CameraKey push = Shot(0.0f, CAMERA_SPACE_SCENE, {-40, 14, 6}, {-20, 12, 5}, {-10, 0, 1}, {0, 0, 1}, 28);
    CameraKey turn = Shot(0.35f, CAMERA_SPACE_SCENE, {-20, 12, 5}, {-36, -3, 1.2f}, {0, 0, 1}, {-22, -3, 1}, 28);
    turn.SmoothEntry = 1;
    CameraKey ahead = Shot(0.7f, CAMERA_SPACE_SCENE, {30, -4, 1.2f}, {24, -3, 1.2f}, {0, 0, 1}, {0, 0, 1}, 45);
    ahead.AudioTrigger = 1;
    ahead.Letterbox[0] = ahead.Letterbox[1] = 40;
    ahead.Aperture[0] = ahead.Aperture[1] = 12;
    ahead.FocalDistance[0] = ahead.FocalDistance[1] = 30.0f;
    t.Keys = {push, turn, ahead};
    return t;
}

CameraTrackDesc GetDemoEndingCameraTrack()
{
    // "Track 0" of the ending, in the first player's car's frame (x ahead, y to its left): a still
    // shot from behind and to the left of the car looking at it, then a cut at the scene's middle to
    // a still shot from ahead and to its right.
    CameraTrackDesc t = {"Track 0", 0.0f, {}};
    const bVector3 behind = {DEMO_ENDING_EYE_BEHIND[0], DEMO_ENDING_EYE_BEHIND[1], DEMO_ENDING_EYE_BEHIND[2]};
    const bVector3 ahead = {DEMO_ENDING_EYE_AHEAD[0], DEMO_ENDING_EYE_AHEAD[1], DEMO_ENDING_EYE_AHEAD[2]};
    const bVector3 car = {0, 0, 0.8f};
    t.Keys = {Shot(0.0f, CAMERA_SPACE_CAR, behind, behind, car, car, 35),
              Shot(0.5f, CAMERA_SPACE_CAR, ahead, ahead, car, car, 35)};
    return t;
}

static std::vector<CameraGroupDesc> SceneGroups()
{
    return {{bStringHash(DEMO_INTRO_SCENE_NAME), {GetDemoIntroCameraTrack()}},
            {bStringHash(DEMO_ENDING_SCENE_NAME), {GetDemoEndingCameraTrack()}}};
}

static std::vector<CameraGroupDesc> CategoryGroups()
{
    // One shot for each category, from beside the car (car space), 3 seconds long.
    std::vector<CameraGroupDesc> groups;
    const GenericCameraCategory *c = GetCameraCategories();
    for (int i = 0; i < GENERIC_CAMERA_CATEGORY_COUNT; i++)
    {
        CameraTrackDesc t = {"Track 0", 3.0f, {}};
        CameraKey k = Shot(0.0f, CAMERA_SPACE_CAR, {3, 6, 1.5f}, {-3, 6, 1.8f}, {0, 0, 0.8f}, {0, 0, 0.8f}, 30);
        k.NoiseMagnitude[0] = k.NoiseMagnitude[1] = 0.02f;
        k.NoiseFrequency[0] = k.NoiseFrequency[1] = 0.01f;
        t.Keys.push_back(k);
        groups.push_back({c[i].Hash, {t}});
    }
    return groups;
}

static void AppendDemoCameraEditorTextures(std::vector<TextureDesc> *textures)
{
    static const struct
    {
        const char *Name;
        uint32_t Hash;
        uint32_t Colour;
    } kTextures[3] = {{"CAMERA_EDITOR_BACK", 0x32283A11, 0xC0000000},
                      {"CAMERA_EDITOR_MARK", 0x317EC0F4, 0xFFFFC000},
                      {"CAMERA_EDITOR_KEY", 0x8F8D5FDB, 0xFF40C0FF}};
    for (const auto &t : kTextures)
    {
        TextureDesc d = SolidColourTexture(t.Name, 8, t.Colour);
        d.Hash = t.Hash;
        textures->push_back(d);
    }
}

void AppendDemoCameraChunks(std::vector<uint8_t> *tree)
{
    // Written as if from the tree's end, so that the alignments hold there.
    ChunkWriter w;
    w.Bytes().WriteFill(0, tree->size());
    WriteDemoRouteCameraChunk(w);
    WriteCameraChunk(w, BCHUNK_SCENE_CAMERAS, SceneGroups());
    WriteCameraChunk(w, BCHUNK_GENERIC_CAMERAS, CategoryGroups());
    std::vector<TextureDesc> textures;
    AppendDemoCameraEditorTextures(&textures);
    w.AlignNextChunk(16);
    WriteTexturePackChunk(w, "CAMERAEDITOR", textures, 0x43414D45);
    tree->insert(tree->end(), w.Bytes().Data() + tree->size(), w.Bytes().Data() + w.Bytes().Size());
}

