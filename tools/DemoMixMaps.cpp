#include "tools/DemoMixMaps.h"

#include "audio/mix/DynMixer.h"
#include "audio/mix/MixGain.h"
#include "tools/MixMapWriter.h"

#include <string>

namespace
{

// The state kinds (the audio manager's state managers).
enum
{
    MAIN = 0,
    PLAYER_CAR = 1,
    AI_CAR = 2,
    TRAFFIC = 3,
    FOUNTAIN = 4,
    COLLISION = 5,
    DRIVE_BY = 6,
    PLANE = 7,
    TRAIN = 8,
};

// The sub channels of the main template, one per category level of the
// master volume controller (its output values 8..13: the audio options'
// front-end music, race music, speech, effects, tyre and engine levels), and
// the engine level (14). Every engine takes both engine channels.
//
// The engine level is full (32767) with the race music off, in drag races and
// the special race kind, and falls to 0 as the race music's level (under the
// master) rises to full: it says how far the music pushes the engines back.
// Its control therefore reaches only kEngineDuckMb deep: at full music the
// engines sound that much below their own option's level, never silenced.
enum
{
    CAT_FE_MUSIC,
    CAT_MUSIC,
    CAT_SPEECH,
    CAT_EFFECTS,
    CAT_TYRES,
    CAT_ENGINE_OPTION,
    CAT_ENGINE,
    CATEGORIES
};
const int kMasterVolClass = 0;
const int kMasterVolFirstLevel = 8;
const int kEngineDuckMb = -400;
// How the demo sets its sounds against each other: the race's music sits
// kRaceMusicMb under the front end's, a bed the player's engine carries over,
// and the world's own sources (fountains, planes and trains, heard from far
// off) kWorldMb under the cars' effects.
const int kRaceMusicMb = -1400;
const int kWorldMb = -1200;

// A sound object of a kind's states: its class index, the mix outputs it
// reads, the category it belongs to and its level offset in mB.
struct DemoMixObject
{
    int ClassIndex;
    std::vector<int> Outputs;
    int Category;
    int Offset;
};

struct DemoMixKind
{
    int Type;
    int PositionalClass;  // -1: no 3D control
    int Near[4];          // front, right, back, left
    int Far[4];
    std::vector<DemoMixObject> Objects;
};

// What differs between the four maps.
struct Flavour
{
    int MapId;
    int EngineOffset;     // player and opponent engines
    int SkidOffset;
    int TrafficFar;       // how far traffic is heard
};

const Flavour kFlavours[MIX_MAP_FILES] = {
    {0x00, 0, 0, 600},        // front end and ordinary races
    {0x10, -200, 300, 600},   // drift: skids up, engines down
    {0x20, 200, -300, 300},   // drag: engines up, little traffic
    {0x30, 0, 0, 800},        // the special race kind: traffic heard further
};

std::vector<DemoMixKind> Kinds(const Flavour &f)
{
    const int engine = f.EngineOffset;
    const int skid = f.SkidOffset;
    return {
        {MAIN, -1, {}, {},
         {{0, {0}, CAT_FE_MUSIC, 0},     // music: the front end's channel
          {0, {1}, CAT_MUSIC, kRaceMusicMb},  // and the race's, under the cars
          {1, {0, 1}, CAT_SPEECH, 0},    // speech: front end, race
          {2, {0}, CAT_EFFECTS, 0},      // ambience
          {4, {0}, CAT_EFFECTS, 0},      // common sounds
          {5, {0, 1, 2, 3, 4}, CAT_SPEECH, 0},  // scene and event streams by kind
          {6, {0}, CAT_EFFECTS, 0}}},    // interface sounds
        {PLAYER_CAR, 8, {40, 30, 30, 30}, {900, 700, 600, 700},
         {{0, {0}, CAT_ENGINE, engine},  // engine
          {1, {0, 1}, CAT_EFFECTS, 0},      // shifts up and down
          {2, {0}, CAT_EFFECTS, 0},         // turbo
          {3, {0}, CAT_EFFECTS, 0},         // nitrous
          {4, {0}, CAT_EFFECTS, -300},      // spark chatter
          {5, {0}, CAT_TYRES, skid},       // skids
          {6, {0}, CAT_EFFECTS, -200},      // road noise
          {7, {0}, CAT_EFFECTS, -400},      // wind noise
          {8, {0}, CAT_EFFECTS, 0},         // hydraulics
          {9, {0}, CAT_EFFECTS, 0},     // rain
          {10, {0}, CAT_EFFECTS, 0},    // wind and weather
          {11, {0}, CAT_EFFECTS, 0},        // bottoming out
          {12, {0}, CAT_EFFECTS, 0},     // drive-bys
          {14, {0}, CAT_EFFECTS, 0}}},   // reverb
        {AI_CAR, 8, {10, 8, 8, 8}, {300, 250, 200, 250},
         {{0, {0}, CAT_ENGINE, engine - 2400},  // engine
          {2, {0}, CAT_EFFECTS, -300},            // turbo
          {3, {0}, CAT_EFFECTS, -300},            // nitrous
          {5, {0}, CAT_TYRES, skid - 300},        // skids
          {15, {0}, CAT_EFFECTS, -600}}},         // stereo
        {TRAFFIC, 0, {20, 15, 15, 15}, {f.TrafficFar, f.TrafficFar * 3 / 4, f.TrafficFar / 2, f.TrafficFar * 3 / 4},
         {{0, {0}, CAT_ENGINE, -400},     // engine
          {1, {0}, CAT_EFFECTS, -300},      // woosh
          {2, {0}, CAT_EFFECTS, 0},         // horn
          {3, {0}, CAT_EFFECTS, -900},      // stereo
          {4, {0}, CAT_EFFECTS, -300}}},    // bottoming out
        {FOUNTAIN, 0, {10, 10, 10, 10}, {300, 300, 300, 300}, {{0, {0}, CAT_EFFECTS, kWorldMb}}},
        {COLLISION, 0, {20, 20, 20, 20}, {700, 700, 700, 700}, {{0, {0}, CAT_EFFECTS, 0}}},
        {DRIVE_BY, 0, {5, 5, 5, 5}, {200, 200, 200, 200}, {{0, {0, 3, 5}, CAT_EFFECTS, 0}}},
        {PLANE, 0, {100, 100, 100, 100}, {3000, 3000, 3000, 3000}, {{0, {0}, CAT_EFFECTS, kWorldMb}}},
        {TRAIN, 0, {50, 50, 50, 50}, {1500, 1500, 1500, 1500}, {{0, {0}, CAT_EFFECTS, kWorldMb}}},
    };
}

// The main template: a control and a sub channel per category level.
void AddCategories(MixMapWriter::Template &t)
{
    for (int c = 0; c < CATEGORIES; c++)
    {
        // Curve 9 passes the level through; the full depth turns it into
        // millibels, the engine level's lesser depth into a duck.
        const int depth = c == CAT_ENGINE ? kEngineDuckMb : MIX_SILENCE_MB;
        t.Ctls.push_back({9, MixCtlDepth(depth), MixControllerOutput(MAIN, kMasterVolClass, kMasterVolFirstLevel + c)});
        t.Subs.push_back({c, 0, MIX_SILENCE_MB, {MixCtlRef(MAIN, c)}});
    }
}

// One 3D control near and far per quadrant, in two listener modes: ordinary
// (distance and pan from the camera) and the car's own view (from the car).
void Add3DControl(MixMapWriter::Template &t, const DemoMixKind &k)
{
    MixMapWriter::Control3D c;
    c.LookupType = k.Type;
    c.ControllerClass = k.PositionalClass;
    for (int mode : {0, 1})
    {
        MixMapWriter::Quadrant q{};
        q.Flags = MixQuadrantFlags(mode, mode == 0 ? 0 : 1, mode == 0 ? 0 : 1);
        q.Shapes = MixQuadrantShapes(0, 2, 0, 2);
        for (int corner = 0; corner < 4; corner++)
            q.Corners[corner] = MixCorner(k.Near[corner], k.Far[corner]);
        c.Records.push_back(q);
    }
    t.Controls3D.push_back(c);
}

// Impacts: a triggered envelope on the collision object's strength (output value 1).
void AddImpactEvent(MixMapWriter::Template &t)
{
    t.Events.push_back({2, -1200, MIX_NO_INPUT, MixObjectOutput(COLLISION, 0, 1), MixTime(50, 8),
                        MixTime(0, 0), MixTime(400, 8)});
}

} // namespace

std::vector<uint8_t> BuildDemoMixMap(int index)
{
    const Flavour &f = kFlavours[index < 0 || index >= MIX_MAP_FILES ? 0 : index];
    MixMapWriter map;
    map.MapId = f.MapId;
    for (const DemoMixKind &k : Kinds(f))
    {
        MixMapWriter::Template &t = map.At(k.Type);
        if (k.Type == MAIN) AddCategories(t);
        if (k.PositionalClass >= 0) Add3DControl(t, k);
        if (k.Type == COLLISION) AddImpactEvent(t);
        int key = 0x100;
        for (const DemoMixObject &o : k.Objects)
        {
            MixMapWriter::Master m;
            m.Key = key++;
            m.Range = 0;
            m.OutputId = MixObjectOutput(k.Type, o.ClassIndex, 0);
            // The category's level of the main template (one state), then this state's own parts.
            m.Inputs.push_back(MixSubRef(MAIN, o.Category));
            if (o.Category == CAT_ENGINE) m.Inputs.push_back(MixSubRef(MAIN, CAT_ENGINE_OPTION));
            if (k.PositionalClass >= 0) m.Inputs.push_back(Mix3DRef(0));
            if (k.Type == COLLISION) m.Inputs.push_back(MixEvtRef(COLLISION, 0));
            for (size_t slot = 0; slot < o.Outputs.size(); slot++)
                m.OutputMap.push_back(MixOutputEntry(o.Offset, o.Outputs[slot], 0, (int)slot));
            t.Masters.push_back(m);
        }
        t.OutputBlocks = (int)t.Masters.size();
    }
    return map.Build();
}

void AppendDemoMixMaps(std::vector<DemoFile> &files)
{
    for (int i = 0; i < MIX_MAP_FILES; i++)
        files.push_back({kMixMapFiles[i], BuildDemoMixMap(i)});
}
