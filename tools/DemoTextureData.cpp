/*
 * Builds the demo's textures, boxes and meshes in memory and writes them as texture packs, an
 * animated group and a solid pack. The global function adds its chunks to the end of an existing
 * byte tree, while the track function writes straight into the caller's writer, textures first and
 * then solids. The scenery and world models are table rows that the track function turns into
 * solids. A SolidDesc holds bare pointers to its name, texture list and mesh, so the storage
 * behind them must stay in place until the solid pack is written.
 */
#include "tools/DemoTextureData.h"

#include "tools/ChunkWriter.h"
#include "tools/DemoEffectData.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/DemoWeatherData.h"
#include "tools/SolidPackWriter.h"
#include "tools/TexturePackWriter.h"

#include <string>
#include <vector>

const char *const DemoGlobalTextureNames[] = {"DEFAULTALPHA", "GLOBAL_FLAT", "GLOBAL_PALETTE", "GLOBAL_ALIAS",
                                              "DYNO_ROLLER"};
// Kept by hand and must equal the number of names above. The extern declaration in the header is
// what makes these constants visible to other sources, as a namespace-scope const is otherwise
// local to its own.
const int DemoGlobalTextureCount = 5;
// Used both to name the frame textures and to fill the animated group, so the two cannot drift
// apart.
const char *const DemoAnimatedFrameNames[4] = {"GLOBAL_BLINK0", "GLOBAL_BLINK1", "GLOBAL_BLINK2", "GLOBAL_BLINK3"};
const char *const DemoTrackTextureNames[] = {"DEMO_BARK", "DEMO_LEAVES", "DEMO_CONCRETE",     "DEMO_METAL",
                                             "DEMO_SIGN", "DEMO_ROAD",   "DEMO_VERGE",        "DEMO_WALL",
                                             "DEMO_CHECKER_LINE", "DEMO_CHECKER_BANNER"};
const int DemoTrackTextureCount = 10;

// The circuit's scenery models (each with its three levels of detail) and the textures they name:
// boxes, or meshes of their own (the start and finish line and its gantry).
static const struct
{
    const char *Name;
    // Gives the model's bounds as well as its bounding radius; the box sizes below play no part in
    // them.
    float Radius;
    const char *Textures[2];
    float HalfX, HalfY, Height; // its box mesh: sides on the first texture, top on the second
    uint32_t Colour;
    // When it is set, the box sizes and the colour are not read, which is why those rows hold
    // zeros.
    SolidPlatformDesc (*Build)(const char *name); // its own mesh, or null for the box
} kSceneryModels[] = {
    {"DEMO_TREE", 4.0f, {"DEMO_BARK", "DEMO_LEAVES"}, 0.6f, 0.6f, 7.0f, 0xFFFFFFFFu, nullptr},
    {"DEMO_GRANDSTAND", 20.0f, {"DEMO_CONCRETE", "DEMO_SIGN"}, 12.0f, 6.0f, 9.0f, 0xFFFFFFFFu, nullptr},
    {"DEMO_BARRICADE", 3.0f, {"DEMO_METAL", "DEMO_SIGN"}, 1.5f, 0.3f, 1.0f, 0xFFFFFFFFu, nullptr},
    {"DEMO_LAMP", 2.0f, {"DEMO_METAL", "DEMO_CONCRETE"}, 0.15f, 0.15f, 8.0f, 0xFFFFFFFFu, nullptr},
    {"DEMO_START_LINE", 8.0f, {"DEMO_CHECKER_LINE", "DEMO_CHECKER_LINE"}, 0, 0, 0, 0, BuildDemoStartLineMesh},
    {"DEMO_GANTRY", 10.0f, {"DEMO_METAL", "DEMO_CHECKER_BANNER"}, 0, 0, 0, 0, BuildDemoGantryMesh},
};
// The world models are lit white boxes: their vertex colours show as they are.
static const char *const kWorldModelTextures[2] = {"DEMO_WHITE", "DEMO_WHITE"};

// The list is built on the first call and lives until the program ends, so the reference and
// pointers into the list stay valid for callers.
const std::vector<DemoWorldModelSolid> &GetDemoWorldModelSolids()
{
    static const std::vector<DemoWorldModelSolid> kSolids = {
        {"DEMO_GARAGE_FRAME", 3.2f, 0.4f, 0.2f, 0xFF404040u},
        {"DEMO_GARAGE_PANEL", 3.0f, 0.15f, 3.5f, 0xFF00E0E0u},
        {"DEMO_FLAG", 0.8f, 0.05f, 3.0f, 0xFFE0E000u},
        {DEMO_SCENE_CHARACTER_MODEL, 0.25f, 0.15f, 1.7f, 0xFFE000E0u},
        {DEMO_SCENE_STATIC_MODEL, 1.0f, 1.0f, 0.6f, 0xFFE07000u},
    };
    return kSolids;
}

// Repeats the names in kSceneryModels without level suffixes; a model added there needs its name
// here and the count below raised.
const char *const DemoSceneryModelNames[] = {"DEMO_TREE",  "DEMO_GRANDSTAND", "DEMO_BARRICADE",
                                             "DEMO_LAMP",  "DEMO_START_LINE", "DEMO_GANTRY"};
const int DemoSceneryModelCount = 6;

// A palettised checker of two palette entries.
static TextureDesc PalettisedTexture(const char *name, int size, uint32_t first, uint32_t second)
{
    TextureDesc t;
    t.Name = name;
    t.Width = size;
    t.Height = size;
    t.Format = 8;
    // Squares of 4 by 4 texels, row by row; the index is the parity of square column plus square
    // row. At size 16, texel 4 gives 1 + 0 = 1, the second colour, and texel 68 (column 4, row 4)
    // gives 1 + 1 = 2, so index 0, the first colour.
    for (int i = 0; i < size * size; i++)
        t.Indices.push_back((uint8_t)(((i % size) / 4 + (i / size) / 4) % 2));
    t.Palette = {first, second};
    // At size 16 the levels are 16, 8 and 4 texels wide; at size 32 they are 32, 16 and 8.
    t.MipLevels = 3;
    return t;
}

void AppendDemoGlobalTextureChunks(std::vector<uint8_t> *tree)
{
    std::vector<TextureDesc> textures;
    textures.push_back(SolidColourTexture("DEFAULTALPHA", 8, 0x80FFFFFF));
    TextureDesc flat = SolidColourTexture("GLOBAL_FLAT", 16, 0xFF4080C0);
    // The full chain for 16 texels: 16, 8, 4, 2, 1.
    flat.MipLevels = 5;
    textures.push_back(flat);
    textures.push_back(PalettisedTexture("GLOBAL_PALETTE", 16, 0xFFFF0000, 0xFF0000FF));
    TextureDesc alias = SolidColourTexture("GLOBAL_ALIAS", 4, 0xFF000000);
    // Refers by name to the first texture pushed, so renaming that one means changing this too.
    alias.Alias = "DEFAULTALPHA";
    textures.push_back(alias);
    textures.push_back(SolidColourTexture("DYNO_ROLLER", 8, 0xFF303030));
    // The scene characters' blob shadow.
    textures.push_back(SolidColourTexture("CHARACTERSHADOW", 8, 0x80000000));
    // One colour channel climbs in steps of 0x40 from 0x20 to 0xE0, which makes the four frames
    // easy to tell apart.
    static const uint32_t kBlink[4] = {0xFF200000, 0xFF600000, 0xFFA00000, 0xFFE00000};
    for (int i = 0; i < 4; i++)
        textures.push_back(SolidColourTexture(DemoAnimatedFrameNames[i], 4, kBlink[i]));
    for (const TextureDesc &t : BuildDemoRendererTextures())
        textures.push_back(t);

    // Written as if from the tree's end, so that the alignments hold there.
    ChunkWriter w;
    w.Bytes().WriteFill(0, tree->size());
    w.AlignNextChunk(16);
    WriteTexturePackChunk(w, "GLOBAL", textures, 0x474C4F42);
    AnimatedTextureDesc blink;
    blink.Frames.assign(DemoAnimatedFrameNames, DemoAnimatedFrameNames + 4);
    // With four frames this is one round a second.
    blink.FramesPerSecond = 4.0f;
    blink.Clock = 1;
    // Aligned again, because the pack before it can end at any position.
    w.AlignNextChunk(16);
    WriteAnimatedTexturesChunk(w, {blink});
    // The tree's size is also the length of the filler, so the copy starts right behind it.
    tree->insert(tree->end(), w.Bytes().Data() + tree->size(), w.Bytes().Data() + w.Bytes().Size());
}

void WriteDemoTrackTextureChunks(ChunkWriter &w)
{
    std::vector<TextureDesc> textures = {
        SolidColourTexture("DEMO_BARK", 8, 0xFF604020),   SolidColourTexture("DEMO_LEAVES", 16, 0xFF208020),
        SolidColourTexture("DEMO_CONCRETE", 16, 0xFF909090), SolidColourTexture("DEMO_METAL", 8, 0xFFB0B0C0),
        SolidColourTexture("DEMO_WHITE", 4, 0xFFFFFFFF),
        PalettisedTexture("DEMO_SIGN", 32, 0xFFFFFF00, 0xFF000000),
    };
    for (const TextureDesc &t : BuildDemoCourseTextures())
        textures.push_back(t);
    for (const TextureDesc &t : BuildDemoStartFinishTextures())
        textures.push_back(t);
    AppendDemoEffectTextures(&textures);
    AppendDemoWeatherTextures(&textures);
    w.AlignNextChunk(16);
    WriteTexturePackChunk(w, "DEMO", textures, 0x44454D4F);

    // All names are made before any pointer to them is taken: a later push_back could move the
    // strings and leave the c_str() pointers in the solids dangling.
    std::vector<std::string> names;
    for (const auto &m : kSceneryModels)
    {
        const std::string name = m.Name;
        // The middle level carries the plain model name; the other two add a suffix. Six models
        // give 18 names, and the loop below relies on this order.
        for (const std::string &lod : {name + "_LOD0", name, name + "_LOD2"})
            names.push_back(lod);
    }
    // Sized at once and never grown, so the addresses stored in the solids stay valid.
    std::vector<SolidPlatformDesc> meshes(names.size());
    std::vector<SolidDesc> solids;
    size_t n = 0;
    for (const auto &m : kSceneryModels)
    {
        // A box model gets the same box at each level, under a different name.
        for (int lod = 0; lod < 3; lod++)
        {
            meshes[n] = m.Build != nullptr ? m.Build(names[n].c_str())
                                           : BuildDemoBoxMesh(names[n].c_str(), m.HalfX, m.HalfY, m.Height, m.Colour);
            // The bounds follow from the radius: for DEMO_BARRICADE, (-3, -3, 0) to (3, 3, 3) with
            // the centre at height 1.5. The name's n++ moves on to the next solid, so the mesh
            // filled just before is at n - 1 from here on.
            SolidDesc s = {names[n++].c_str(), bVector3(-m.Radius, -m.Radius, 0.0f),
                           bVector3(m.Radius, m.Radius, m.Radius), bVector3(0.0f, 0.0f, m.Radius * 0.5f), m.Radius};
            s.Textures = m.Textures;
            s.TextureCount = 2;
            s.Platform = &meshes[n - 1];
            solids.push_back(s);
        }
    }
    // The world models' solids: the scene actors and the world animations' props, one level each.
    const std::vector<DemoWorldModelSolid> &worldModels = GetDemoWorldModelSolids();
    std::vector<SolidPlatformDesc> worldMeshes(worldModels.size());
    for (size_t k = 0; k < worldModels.size(); k++)
    {
        const DemoWorldModelSolid &m = worldModels[k];
        worldMeshes[k] = BuildDemoBoxMesh(m.Name, m.HalfX, m.HalfY, m.Height, m.Colour);
        // Here the bounds are the box itself. The sum of the three sizes is a simple radius that
        // is sure to enclose it: for DEMO_FLAG 0.8 + 0.05 + 3.0 = 3.85, while its corners lie
        // about 1.7 from the centre.
        SolidDesc s = {m.Name, bVector3(-m.HalfX, -m.HalfY, 0.0f), bVector3(m.HalfX, m.HalfY, m.Height),
                       bVector3(0.0f, 0.0f, m.Height * 0.5f), m.HalfX + m.HalfY + m.Height};
        // Sides and top each take a texture slot, so the white one is named twice.
        s.Textures = kWorldModelTextures;
        s.TextureCount = 2;
        s.Platform = &worldMeshes[k];
        solids.push_back(s);
    }
    // The course itself: road, verges and walls all the way round, on the course's textures.
    const SolidPlatformDesc course = BuildDemoCourseMesh();
    // The centre is the middle of the bounds in x and y: (130 + 670) / 2 = 400 and (180 + 420) / 2
    // = 300. The half sizes 270 and 120 have a diagonal of about 295.5, which the radius of 300
    // covers.
    SolidDesc c = {DemoCourseSolidName, bVector3(130.0f, 180.0f, 0.0f), bVector3(670.0f, 420.0f, DEMO_WALL_HEIGHT),
                   bVector3(400.0f, 300.0f, 0.0f), 300.0f};
    c.Textures = DemoCourseTextureNames;
    c.TextureCount = 3;
    c.Platform = &course;
    solids.push_back(c);
    AppendDemoSkySolids(&solids);
    w.AlignNextChunk(16);
    // The strings, meshes and course above are locals that the solids point to, so this call has
    // to stay in the same scope as them.
    WriteSolidPackChunk(w, "DEMO", solids.data(), (int)solids.size());
}
