#include "tools/DemoSceneData.h"

#include "anim/banks/AnimBanks.h"
#include "anim/carparts/CarPartAnimations.h"
#include "anim/scenes/SceneActors.h"
#include "anim/scenes/SceneChoice.h"
#include "anim/scenes/SceneData.h"
#include "base/StringHash.h"
#include "gfxlib/animation/AnimPose.h"
#include "gfxlib/animation/PoseBlend.h"
#include "gfxlib/animation/RawChannel.h"
#include "tools/AnimImageWriter.h"
#include "tools/BundleWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoSkeleton.h"
#include "tools/DemoTextureData.h"
#include "tools/DemoWorldAnimations.h"
#include "tools/ElfImageWriter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

const char *const DEMO_INTRO_SCENE_NAME = "IntroNis01";
const char *const DEMO_ENDING_SCENE_NAME = "EndingNis04";

// The scenes' files, in file-table order: the intro's group A (the car clips) and group B (the
// descriptor), then the ending's group B (its descriptor; it has no group A).
static const char *const sSceneFiles[] = {"NIS\\Scene_IntroNis01_A.BUN", "NIS\\Scene_IntroNis01_B.BUN",
                                          "NIS\\Scene_EndingNis04_B.BUN"};

// The grid of the demo circuit seen from its start line: rows of two, 6 m and then every 8 m
// behind the line, 3 m to either side.
void GetDemoIntroCarPosition(int car, float clipFrame, float *x, float *y)
{
    const int place = car - 1;
    const float gridX = -(6.0f + 8.0f * (float)(place / 2));
    const float gridY = place % 2 == 0 ? 3.0f : -3.0f;
    float s = clipFrame / (float)DEMO_INTRO_CLIP_FRAMES;
    s = s < 0.0f ? 0.0f : s > 1.0f ? 1.0f : s;
    // Rolling in and slowing to a stop on the place.
    *x = gridX - DEMO_INTRO_ROLL_DISTANCE * (1.0f - s) * (1.0f - s);
    *y = gridY;
}

// A clip of bone 1 over frames 0..frames-1 at 30 frames a second: a group of one raw channel whose
// frames hold the bone's translation (3 floats) or rotation (a quaternion's 4).
static int AddBoneClip(AnimImageWriter *w, uint32_t step, const std::vector<std::vector<float>> &keys)
{
    return w->AddGroup({w->AddRawChannel({{}, {step}}, keys)}, (uint16_t)(keys.size() - 1), 30);
}

static const uint32_t kTranslation = ZJGL::RAW_STEP_TRANSLATION;
static const uint32_t kRotation = ZJGL::RAW_STEP_QUATERNION;

std::vector<uint8_t> BuildDemoSceneCarBankImage()
{
    AnimImageWriter w;
    std::vector<AnimClipDesc> clips;
    for (int car = 1; car <= DEMO_INTRO_CARS; car++)
    {
        std::vector<std::vector<float>> positions, rotations;
        for (int f = 0; f <= DEMO_INTRO_CLIP_FRAMES; f++)
        {
            float x, y;
            GetDemoIntroCarPosition(car, (float)f, &x, &y);
            positions.push_back({x, y, 0.0f});
            rotations.push_back({0.0f, 0.0f, 0.0f, 1.0f});
        }
        char name[32];
        std::snprintf(name, sizeof(name), "ZPM_Car%d_t", car);
        clips.push_back({name, AddBoneClip(&w, kTranslation, positions)});
        std::snprintf(name, sizeof(name), "ZPM_Car%d_q", car);
        clips.push_back({name, AddBoneClip(&w, kRotation, rotations)});
    }
    w.AddBank("DemoSceneCars", clips);
    return w.Build();
}

// The intro's character: a 24-bone figure standing up the z axis, its feet bones 5 and 8 (the
// shadow's ends) and its hands 15 and 21; bone 1 the pelvis.
struct DemoFigureBone
{
    int32_t Parent;
    float Offset[3];
};
static const DemoFigureBone sFigureBones[DEMO_SCENE_CHARACTER_BONES] = {
    {-1, {0.0f, 0.0f, 0.0f}},    {0, {0.0f, 0.0f, 0.95f}},   {1, {0.12f, 0.0f, -0.05f}},  {2, {0.0f, 0.0f, -0.45f}},
    {3, {0.0f, 0.0f, -0.4f}},    {4, {0.0f, 0.1f, -0.05f}},  {1, {-0.12f, 0.0f, -0.05f}}, {6, {0.0f, 0.0f, -0.45f}},
    {7, {0.0f, 0.1f, -0.45f}},   {1, {0.0f, 0.0f, 0.2f}},    {9, {0.0f, 0.0f, 0.25f}},    {10, {0.0f, 0.0f, 0.2f}},
    {11, {0.0f, 0.0f, 0.15f}},   {10, {0.18f, 0.0f, 0.15f}}, {13, {0.28f, 0.0f, 0.0f}},   {14, {0.25f, 0.0f, 0.0f}},
    {10, {-0.18f, 0.0f, 0.15f}}, {16, {-0.28f, 0.0f, 0.0f}}, {17, {-0.15f, 0.0f, 0.0f}},  {18, {-0.05f, 0.0f, 0.0f}},
    {19, {-0.05f, 0.0f, 0.0f}},  {17, {-0.25f, 0.0f, 0.0f}}, {12, {0.0f, -0.1f, 0.0f}},   {22, {0.0f, -0.1f, -0.1f}},
};

std::vector<uint8_t> BuildDemoSceneCharacterSkeletonImage(const char *name, int boneCount)
{
    std::vector<FigureBoneDesc> figure;
    for (int i = 0; i < boneCount; i++)
    {
        // Bones past the figure's 24 hang in a chain from the head.
        const DemoFigureBone bone = i < DEMO_SCENE_CHARACTER_BONES ? sFigureBones[i]
                                                                    : DemoFigureBone{i == DEMO_SCENE_CHARACTER_BONES ? 12 : i - 1, {0.0f, 0.02f, 0.0f}};
        figure.push_back({bone.Parent, {bone.Offset[0], bone.Offset[1], bone.Offset[2]}, i, 1.0f});
    }
    const std::vector<SkeletonBoneDesc> bones = BuildFigureSkeletonBones(figure);
    AnimImageWriter w;
    w.AddSkeleton(name, bones, true);
    return w.Build();
}

float GetDemoSceneCharacterTurn(float clipFrame)
{
    return 0.35f * std::sin(6.2831853f * clipFrame / (float)DEMO_SCENE_CHARACTER_CLIP_FRAMES);
}

std::vector<uint8_t> BuildDemoSceneCharacterBankImage()
{
    // The figure sways: its pelvis turns to and fro about the vertical and stays at its height.
    AnimImageWriter w;
    std::vector<std::vector<float>> positions, rotations;
    for (int f = 0; f <= DEMO_SCENE_CHARACTER_CLIP_FRAMES; f++)
    {
        float q[4];
        ZJGL::EulerToQuaternion(0.0f, 0.0f, GetDemoSceneCharacterTurn((float)f), q);
        positions.push_back({sFigureBones[1].Offset[0], sFigureBones[1].Offset[1], sFigureBones[1].Offset[2]});
        rotations.push_back({q[0], q[1], q[2], q[3]});
    }
    const std::string base = DEMO_SCENE_CHARACTER_CLIP;
    w.AddBank("DemoSceneFigure", {{base + "_t", AddBoneClip(&w, kTranslation, positions)},
                                  {base + "_q", AddBoneClip(&w, kRotation, rotations)}});
    return w.Build();
}

static void Identity(float *m)
{
    for (int k = 0; k < 16; k++)
        m[k] = k % 5 == 0 ? 1.0f : 0.0f;
}

std::vector<SceneActorFileRecord> BuildDemoSceneActorRecords()
{
    SceneActorFileRecord girl = {};
    girl.Kind = SCENE_ACTOR_ANIMATED;
    girl.NameHash = bStringHash("DemoIntro_Girl");
    girl.PlayFlags = 0x20; // loops
    Identity(girl.Matrix);
    girl.Matrix[12] = DEMO_SCENE_CHARACTER_PLACE[0];
    girl.Matrix[13] = DEMO_SCENE_CHARACTER_PLACE[1];
    girl.Model[0] = bStringHash(DEMO_SCENE_CHARACTER_MODEL);
    girl.ClipT = bStringHash((std::string(DEMO_SCENE_CHARACTER_CLIP) + "_t").c_str());
    girl.ClipQ = bStringHash((std::string(DEMO_SCENE_CHARACTER_CLIP) + "_q").c_str());
    girl.SkeletonHash = bStringHash(DEMO_SCENE_CHARACTER_SKELETON);
    girl.Rate = 0.0f; // plays at 1.0

    SceneActorFileRecord podium = {};
    podium.Kind = SCENE_ACTOR_STATIC_MODEL;
    podium.NameHash = bStringHash("DemoIntro_Podium");
    Identity(podium.Matrix);
    podium.Matrix[12] = DEMO_SCENE_STATIC_PLACE[0];
    podium.Matrix[13] = DEMO_SCENE_STATIC_PLACE[1];
    podium.Matrix[14] = 0.0f; // snapped to the ground below when there is ground
    podium.Model[0] = bStringHash(DEMO_SCENE_STATIC_MODEL);
    return {girl, podium};
}

// The COUPE's animated parts: name, hinge (metres in the car's frame), the axis the part turns
// about (0 x, 2 z) and its open angle in degrees.
struct DemoPartClip
{
    const char *Name;
    float Hinge[3];
    int Axis;
    float OpenDegrees;
};

static const DemoPartClip sCoupeParts[] = {
    {"_ZAM_HOOD_REG", {0.0f, 1.2f, 0.9f}, 0, -60.0f},
    {"_ZAM_TRUNK_REG", {0.0f, -1.6f, 1.0f}, 0, 70.0f},
    {"_ZAM_LEFT_DOOR_REG", {-0.8f, 0.6f, 0.6f}, 2, 70.0f},
    {"_ZAM_RIGHT_DOOR_REG", {0.8f, 0.6f, 0.6f}, 2, -70.0f},
    {"_ZAM_LEFT_DOOR_SCISSOR", {-0.8f, 0.9f, 0.7f}, 0, 80.0f},
    {"_ZAM_RIGHT_DOOR_SCISSOR", {0.8f, 0.9f, 0.7f}, 0, 80.0f},
};
static const int PART_CLIP_FRAMES = 30;

std::vector<uint8_t> BuildDemoCarPartBankImage()
{
    AnimImageWriter w;
    std::vector<AnimClipDesc> clips;
    for (const DemoPartClip &part : sCoupeParts)
    {
        std::vector<std::vector<float>> positions, rotations;
        for (int f = 0; f <= PART_CLIP_FRAMES; f++)
        {
            const float radians = part.OpenDegrees * 0.017453293f * (float)f / (float)PART_CLIP_FRAMES;
            float q[4];
            ZJGL::EulerToQuaternion(part.Axis == 0 ? radians : 0.0f, 0.0f, part.Axis == 2 ? radians : 0.0f, q);
            positions.push_back({part.Hinge[0], part.Hinge[1], part.Hinge[2]});
            rotations.push_back({q[0], q[1], q[2], q[3]});
        }
        const std::string base = std::string("COUPE") + part.Name;
        clips.push_back({base + "_t", AddBoneClip(&w, kTranslation, positions)});
        clips.push_back({base + "_q", AddBoneClip(&w, kRotation, rotations)});
    }
    w.AddBank("DemoCarParts", clips);
    return w.Build();
}

std::vector<uint8_t> BuildDemoCarPartRecord(uint32_t carTypeKey)
{
    CarPartAnimRecord record = {};
    record.Kind = 1;
    record.CarTypeKey = carTypeKey;
    for (int m = 0; m < CAR_PART_TABLE_ROWS; m++)
    {
        float *matrix = record.RestMatrices[m];
        for (int k = 0; k < 16; k++)
            matrix[k] = k % 5 == 0 ? 1.0f : 0.0f;
        // The hinges spread over the body: hoods at the front, trunk at the back, doors at the sides.
        const bool door = (m >= 6 && m <= 11) || m >= 13;
        const bool left = (m >= 6 && m <= 8) || (m >= 13 && m <= 16);
        matrix[12] = door ? (left ? -0.8f : 0.8f) : 0.0f;
        matrix[13] = m < 6 ? 1.2f : m == 12 ? -1.6f : 0.6f;
        matrix[14] = door ? 0.6f : 0.9f;
    }
    std::vector<uint8_t> bytes(sizeof(record));
    std::memcpy(bytes.data(), &record, sizeof(record));
    return bytes;
}

// The scene tables: the file table holding the intro's and the ending's entries.
static void AddSceneTables(ChunkWriter &w)
{
    SceneFileTable table = {};
    table.Count = 2;
    table.Entries[0] = SceneFileEntry{bStringHash(DEMO_INTRO_SCENE_NAME), 1, 0, 1, 1};
    table.Entries[1] = SceneFileEntry{bStringHash(DEMO_ENDING_SCENE_NAME), 0, 0, 1, 2};
    std::vector<uint8_t> payload(sizeof(table) + sizeof(sSceneFiles) / sizeof(sSceneFiles[0]) * SCENE_FILE_PATH_LENGTH);
    std::memcpy(payload.data(), &table, sizeof(table));
    for (size_t k = 0; k < sizeof(sSceneFiles) / sizeof(sSceneFiles[0]); k++)
        std::strncpy((char *)payload.data() + sizeof(table) + k * SCENE_FILE_PATH_LENGTH, sSceneFiles[k],
                     SCENE_FILE_PATH_LENGTH - 1);
    // The choice tables: one intro entry, the demo intro for any human grid place and 1 to 8 racers,
    // on tracks of start kind 0; no availability record, so every event may choose it.
    std::vector<uint8_t> choice(SCENE_CHOICE_TABLES_SIZE, 0);
    const uint32_t intros = 1;
    std::memcpy(choice.data(), &intros, sizeof(intros));
    SceneChoiceIntro intro = {};
    intro.SceneHash = bStringHash(DEMO_INTRO_SCENE_NAME);
    intro.Flags = 0x40 | 0x3F;
    intro.MinRacers = 1;
    intro.MaxRacers = 8;
    std::memcpy(choice.data() + 28, &intro, sizeof(intro));
    // Two ending entries, both the demo ending, for every event: one for a race a player's car won
    // (flag 0x80), one for a race a computer car won; the winner and the runner-up are its cast.
    const uint32_t endings = 2;
    std::memcpy(choice.data() + 4, &endings, sizeof(endings));
    for (uint32_t i = 0; i < endings; i++)
    {
        SceneChoiceEnding ending = {};
        ending.SceneHash = bStringHash(DEMO_ENDING_SCENE_NAME);
        ending.Flags = (uint8_t)(0x40 | (i == 0 ? 0x80 : 0));
        ending.CastCar1 = 1;
        ending.CastCar2 = 2;
        std::memcpy(choice.data() + 604 + i * sizeof(ending), &ending, sizeof(ending));
    }
    w.BeginChunk(BCHUNK_SCENE_TABLES);
    w.AddChunk(BCHUNK_SCENE_FILE_TABLE, payload.data(), payload.size());
    w.AddChunk(BCHUNK_SCENE_CHOICE_TABLES, choice.data(), choice.size());
    w.EndChunk();
}

void AppendDemoAnimationChunks(std::vector<uint8_t> *tree)
{
    ChunkWriter w;
    w.Bytes().WriteBytes(tree->data(), tree->size());
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoCarPartBankImage());
    for (const std::string &car : GetDemoCarTypeNames())
    {
        w.AlignNextPayload(16);
        w.AddChunk(BCHUNK_CAR_PART_ANIMATIONS, BuildDemoCarPartRecord(bStringHash(car.c_str())).data(),
                   sizeof(CarPartAnimRecord));
    }
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoWorldAnimBankImage());
    AddSceneTables(w);
    *tree = w.Bytes().Bytes();
}

static std::vector<uint8_t> Bundle(const std::vector<uint8_t> &tree)
{
    ByteWriter out;
    WriteBundle(tree.data(), tree.size(), BUNDLE_PLAIN, &out);
    return out.Bytes();
}

std::vector<DemoFile> BuildDemoSceneFiles()
{
    ChunkWriter cars;
    AddResourceObjectChunk(&cars, BCHUNK_ANIMATION_BANK, BuildDemoSceneCarBankImage());
    AddResourceObjectChunk(&cars, BCHUNK_SKELETON,
                           BuildDemoSceneCharacterSkeletonImage(DEMO_SCENE_CHARACTER_SKELETON, DEMO_SCENE_CHARACTER_BONES));
    AddResourceObjectChunk(&cars, BCHUNK_ANIMATION_BANK, BuildDemoSceneCharacterBankImage());

    SceneDescriptor d = {};
    d.NameHash = bStringHash(DEMO_INTRO_SCENE_NAME);
    d.Type = 0;
    d.DrivesCars = 1;
    d.LengthFrames = DEMO_INTRO_LENGTH_FRAMES;
    d.CountdownEndFrame = DEMO_INTRO_COUNTDOWN_END_FRAME;
    d.CountdownStartFrame = DEMO_INTRO_COUNTDOWN_START_FRAME;
    std::vector<uint8_t> descriptor(sizeof(d) + 12, 0); // the head, then an empty camera block
    std::memcpy(descriptor.data(), &d, sizeof(d));
    ChunkWriter scene;
    scene.BeginChunk(BCHUNK_SCENE_DESCRIPTIONS);
    scene.AddChunk(BCHUNK_SCENE_DESCRIPTOR, descriptor.data(), descriptor.size());
    for (const SceneActorFileRecord &actor : BuildDemoSceneActorRecords())
    {
        scene.AlignNextPayload(16);
        scene.AddChunk(BCHUNK_SCENE_ACTOR, &actor, sizeof(actor));
    }
    scene.EndChunk();

    // The ending: placed at the finish, it leaves the cars to the race (they roll on past the line
    // under it) and its camera track films the first player's car.
    SceneDescriptor e = {};
    e.NameHash = bStringHash(DEMO_ENDING_SCENE_NAME);
    e.Type = 1;
    e.DrivesCars = 0;
    e.LengthFrames = DEMO_ENDING_LENGTH_FRAMES;
    e.CountdownEndFrame = DEMO_ENDING_LENGTH_FRAMES;
    e.CountdownStartFrame = DEMO_ENDING_LENGTH_FRAMES;
    std::vector<uint8_t> endingDescriptor(sizeof(e) + 12, 0);
    std::memcpy(endingDescriptor.data(), &e, sizeof(e));
    ChunkWriter ending;
    ending.BeginChunk(BCHUNK_SCENE_DESCRIPTIONS);
    ending.AddChunk(BCHUNK_SCENE_DESCRIPTOR, endingDescriptor.data(), endingDescriptor.size());
    ending.EndChunk();
    return {{sSceneFiles[0], Bundle(cars.Bytes().Bytes())},
            {sSceneFiles[1], Bundle(scene.Bytes().Bytes())},
            {sSceneFiles[2], Bundle(ending.Bytes().Bytes())}};
}

DemoFile BuildDemoSceneEventTrackFile()
{
    // The intro's event track: the lead car's nitro and the second car's burnout, the garage door
    // opening beside the grid and a flash at the countdown.
    const std::string track = "EVENT: 20 SEQ_CAR_NITRO 1 1\n"
                              "EVENT: 40 SEQ_CAR_BURNOUT 2 90\n"
                              "EVENT: 60 WORLD_MESSAGE ANIM_POSITION 0 60 DemoGarageDoor_Panel\n"
                              "EVENT: 60 WORLD_MESSAGE DOOR_POSITION 1 60\n"
                              "EVENT: 240 SCREEN_FLASH 1 1\n";
    return {std::string("NIS\\Scene_") + DEMO_INTRO_SCENE_NAME + "_EvtTrk.txt", std::vector<uint8_t>(track.begin(), track.end())};
}
