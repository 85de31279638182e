#include "tools/DemoCollisionData.h"

#include "base/StringHash.h"
#include "tools/ChunkWriter.h"
#include "tools/CollisionDataWriter.h"
#include "world/scenery/SceneryInstance.h"

#include <cstring>
#include <string>

// Car shapes: the key's car, its corners, and how it is built: a box, or a
// prism of sides corners stretched to the car (more than 16 vertices, so its
// support queries climb).
struct DemoCarShape
{
    const char *Car;
    bVector3 Min, Max;
    int PrismSides;  // 0: a box
};

// The corners are in the car's model frame, whose floor is the ground under the
// tyres at rest: the hulls start 0.12 above it, clear of the road, so that a car
// stands on its wheels and not on its body.
static const DemoCarShape sCarShapes[] = {
    {"COUPE", bVector3(-2.25f, -0.95f, 0.12f), bVector3(2.2f, 0.95f, 0.6f), 10},
    {"HATCH", bVector3(-1.95f, -0.9f, 0.12f), bVector3(1.85f, 0.9f, 0.75f), 0},
};

// Prop types: name, prop kind, surface, mass, size, strength, lifetime,
// persistent, children.
struct DemoPropType
{
    const char *Name;
    const char *Kind;
    const char *Surface;
    float Mass;
    bVector3 Size;
    float Strength;
    float Lifetime;
    bool Persistent;
    const char *Children[2];
};

static const DemoPropType sPropTypes[] = {
    {"DEMO_CONE", "TRAFFIC_CONE", "PLASTIC", 0.004f, bVector3(0.4f, 0.4f, 0.7f), 0.0f, 0.0f, false, {}},
    {"DEMO_DRUM", "OIL_DRUM", "METAL", 0.03f, bVector3(0.6f, 0.6f, 0.9f), 1.5f, 0.0f, false,
     {"DEMO_DRUM_LID", "DEMO_DRUM_BODY"}},
    {"DEMO_DRUM_LID", "METAL_SMALL", "METAL", 0.003f, bVector3(0.6f, 0.6f, 0.1f), 0.0f, 8.0f, false, {}},
    {"DEMO_DRUM_BODY", "METAL_BIG", "METAL", 0.025f, bVector3(0.6f, 0.6f, 0.8f), 0.0f, 8.0f, false, {}},
    {"DEMO_BENCH", "CHAIR", "WOOD", 0.05f, bVector3(1.8f, 0.5f, 0.8f), 6.0f, 0.0f, true, {}},
};

// Placed props on the straight (y 236.3 its middle), each with its scenery
// override; the bench is a prop through the "SMOKEABLE" group, the others
// through their override's kind.
static const DemoPropPlace sPlaces[] = {
    {"DEMO_CONE", bVector3(415.0f, 236.3f, 0.0f)},
    {"DEMO_CONE", bVector3(415.0f, 239.3f, 0.0f)},
    {"DEMO_CONE", bVector3(415.0f, 233.3f, 0.0f)},
    {"DEMO_DRUM", bVector3(445.0f, 244.5f, 0.0f)},
    {"DEMO_BENCH", bVector3(470.0f, 246.8f, 0.0f)},
};

static const int kFirstInstance = 0;

std::vector<DemoPropPlace> GetDemoPropPlaces()
{
    return std::vector<DemoPropPlace>(std::begin(sPlaces), std::end(sPlaces));
}

static const DemoPropType *FindType(const char *name)
{
    for (const DemoPropType &t : sPropTypes)
        if (strcmp(t.Name, name) == 0) return &t;
    return nullptr;
}

void AppendDemoCollisionShapeChunks(std::vector<uint8_t> *tree)
{
    std::vector<CollisionPolyhedronDesc> shapes;
    for (const DemoCarShape &c : sCarShapes)
    {
        const uint32_t key = bStringHash((std::string(c.Car) + "_CV").c_str());
        if (c.PrismSides == 0)
        {
            shapes.push_back(MakeBoxPolyhedron(key, c.Min, c.Max));
            continue;
        }
        CollisionPolyhedronDesc d = MakePrismPolyhedron(key, c.PrismSides, 1.0f, c.Min.z, c.Max.z);
        // The unit ring stretched over the car's length and width.
        for (bVector3 &v : d.Vertices)
        {
            v.x = (c.Min.x + c.Max.x) * 0.5f + v.x * (c.Max.x - c.Min.x) * 0.5f;
            v.y = (c.Min.y + c.Max.y) * 0.5f + v.y * (c.Max.y - c.Min.y) * 0.5f;
        }
        shapes.push_back(d);
    }
    for (const DemoPropType &t : sPropTypes)
    {
        const bVector3 half = t.Size * 0.5f;
        shapes.push_back(
            MakeBoxPolyhedron(bStringHash(t.Name), bVector3(-half.x, -half.y, 0.0f), bVector3(half.x, half.y, t.Size.z)));
    }
    // Written after the tree so far, so that alignment counts from its start.
    ChunkWriter w;
    w.Bytes().WriteBytes(tree->data(), tree->size());
    WriteCollisionShapes(w, shapes);
    *tree = w.Bytes().Bytes();
}

void WriteDemoPropTypes(ChunkWriter &w)
{
    std::vector<PropTypeDesc> types;
    for (const DemoPropType &t : sPropTypes)
    {
        PropTypeDesc d;
        d.Name = t.Name;
        d.Key = bStringHash(t.Name);
        d.Mass = t.Mass;
        d.Dimensions = t.Size;
        d.Strength = t.Strength;
        d.Lifetime = t.Lifetime;
        d.Persistent = t.Persistent;
        d.Surface = t.Surface;
        d.Kind = t.Kind;
        // The model origin stands at the foot of the prop; its centre of mass
        // half way up.
        d.CentreOfMass = bVector3(0.0f, 0.0f, t.Size.z * 0.5f);
        d.Restitution = 0.3f;
        d.Friction = 0.5f;
        for (const char *child : t.Children)
            if (child != nullptr) d.ChildKeys.push_back(bStringHash(child));
        types.push_back(d);
    }
    WritePropTypes(w, types);
}

static const int kPlaceCount = (int)(sizeof(sPlaces) / sizeof(sPlaces[0]));
// Scenery flags of a prop's instance: drawn as the track's other scenery, and
// hidden until a dormant prop shows it.
static const uint16_t kPropSceneryFlags = 0x60 | SCENERY_FLAG_HIDDEN;

void AddDemoPropOverrides(int firstScenery, std::vector<SceneryOverride> *overrides,
                          std::vector<SceneryGroupDesc> *groups)
{
    SceneryGroupDesc group;
    group.Name = "SMOKEABLE";
    group.Active = true;
    for (int i = 0; i < kPlaceCount; i++)
    {
        const bool persistent = FindType(sPlaces[i].Type)->Persistent;
        if (persistent) group.Overrides.push_back((uint16_t)overrides->size());
        overrides->push_back(
            MakeSceneryOverride(DEMO_PROP_SECTION, firstScenery + i, kPropSceneryFlags, (uint8_t)(persistent ? 0 : 1)));
    }
    groups->push_back(group);
}

void AddDemoPropScenery(int section, SectionSceneryDesc *scenery)
{
    if (section != DEMO_PROP_SECTION) return;
    const int firstModel = (int)scenery->Models.size();
    for (const DemoPropType &t : sPropTypes)
        scenery->Models.push_back({{t.Name, "", ""}, bLength(t.Size) * 0.5f});
    for (const DemoPropPlace &p : sPlaces)
    {
        const DemoPropType *t = FindType(p.Type);
        scenery->Instances.push_back(
            {firstModel + (int)(t - sPropTypes), p.Position, 0.0f, t->Size * 0.5f, kPropSceneryFlags});
    }
}

void WriteDemoSectionProps(ChunkWriter &w, int section)
{
    if (section != DEMO_PROP_SECTION) return;
    PropSectionDesc props;
    props.Section = DEMO_PROP_SECTION;
    props.FirstInstance = kFirstInstance;
    for (int i = 0; i < kPlaceCount; i++)
    {
        const DemoPropType *t = FindType(sPlaces[i].Type);
        props.Instances.push_back(MakePropInstance(bStringHash(t->Name), (uint16_t)i,
                                                   bStringHash((std::string(t->Name) + "_MODEL").c_str()),
                                                   sPlaces[i].Position, 0.0f, t->Size * 0.5f));
    }
    WritePropSection(w, props);
}
