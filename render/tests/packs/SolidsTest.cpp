// Solid packs and models: models bind to their solids by name as solids come
// and go, same-named solids, texture tables bound to the textures of the
// packs as they come and go, replacement textures and the solid accessors.
#include "base/StringHash.h"
#include "base/core/tests/AlertCapture.h"
#include "render/lighting/Lighting.h"
#include "render/packs/ModelPool.h"
#include "render/packs/Solids.h"
#include "render/packs/TexturePack.h"
#include "render/tests/packs/PackTestData.h"
#include "tools/SolidPackWriter.h"
#include "tools/TexturePackWriter.h"

#include <gtest/gtest.h>

namespace
{

// Builds solid and texture packs as bytes in memory, passes them through the pack loaders and
// checks what models, texture tables, lights and markers are bound to after a load or an unload.
// The builders turn descriptions into chunk bytes, a PoolTree holds those bytes as chunks, and the
// load and unload helpers hand its first chunk to the loader. Models find their solids by name
// hash, so a model can be made before or after its solid arrives. Loaded packs and waiting models
// outlive a test, so the tests unload their packs and free their models before they end.
struct SolidsTest : ::testing::Test
{
    void SetUp() override
    {
        bInitMainPool();
        bInitPNodeSlotPool(512);
        // The loading flag changes how duplicates are marked and the move delta changes what an
        // unload does with bound models, so both are turned off before a test starts.
        eSetSectionLoading(false);
        eSetSectionMoveDelta(0);
    }

    // The box is a cube around the origin whose half side is the radius: radius 2 gives corners at
    // -2 and 2. Tests read that number back to tell which solid a model got.
    static SolidDesc Solid(const char *name, float radius = 1.0f)
    {
        return SolidDesc{name, bVector3(-radius, -radius, -radius), bVector3(radius, radius, radius),
                         bVector3(0, 0, 0), radius};
    }
    // A description holds plain pointers to its texture names, marker hashes and light hashes, so
    // those arrays have to live until this call has written the bytes.
    static std::vector<uint8_t> SolidPack(const char *list, std::vector<SolidDesc> solids)
    {
        ChunkWriter w;
        WriteSolidPackChunk(w, list, solids.data(), (int)solids.size());
        return w.Bytes().Bytes();
    }
    static std::vector<uint8_t> TexturePackBytes(const char *name, std::vector<TextureDesc> textures, uint32_t key)
    {
        ChunkWriter w;
        WriteTexturePackChunk(w, name, std::move(textures), key);
        return w.Bytes().Bytes();
    }
    // A result of 1 tells that the loader took the chunk, not that its content was good: the
    // refused packs further down pass the same assertion. A failed ASSERT_EQ leaves this helper
    // but not the test that called it.
    static void LoadSolids(PoolTree &tree) { ASSERT_EQ(LoadSolidPackChunk(tree.Chunks()[0]), 1); }
    static void UnloadSolids(PoolTree &tree) { ASSERT_EQ(UnloadSolidPackChunk(tree.Chunks()[0]), 1); }
    static void LoadTextures(PoolTree &tree) { ASSERT_EQ(LoadTexturePackChunk(tree.Chunks()[0]), 1); }
    static void UnloadTextures(PoolTree &tree) { ASSERT_EQ(UnloadTexturePackChunk(tree.Chunks()[0]), 1); }
};

TEST_F(SolidsTest, AModelMadeFirstBindsWhenItsSolidArrivesAndWaitsWhenItGoes)
{
    ModelInstance *model = ModelPool::Take();
    ASSERT_NE(model, nullptr);
    // The later checks count from this number, so they hold however many other models are waiting.
    const int waiting = eCountUnresolvedModels();
    model->Bind(bStringHash("CRATE"));
    EXPECT_FALSE(model->HasGeometry());
    EXPECT_EQ(eCountUnresolvedModels(), waiting + 1);
    // With no solid to ask, the radius is 0.
    EXPECT_EQ(model->GetBoundingRadius(), 0.0f);

    // CRATE comes second and has another radius than BARREL, so a model bound by position instead
    // of by name would show 0.5 and not 2.
    PoolTree pack(SolidPack("LIST", {Solid("BARREL", 0.5f), Solid("CRATE", 2.0f)}));
    LoadSolids(pack);
    EXPECT_EQ(eCountLoadedSolids(), 2);
    EXPECT_TRUE(model->HasGeometry());
    EXPECT_EQ(model->GetBoundingRadius(), 2.0f);
    EXPECT_EQ(eCountUnresolvedModels(), waiting);
    EXPECT_EQ(eFindSolid(bStringHash("CRATE")), model->Solid);
    // Bounds can be asked for by hash alone; no model of BARREL exists yet.
    EXPECT_EQ(ModelPool::FindBounds(bStringHash("BARREL")), 0.5f);
    // A model made while the solid is there binds at once.
    eModel *late = eNewModel();
    late->Init(bStringHash("BARREL"));
    EXPECT_EQ(late->Solid, eFindSolid(bStringHash("BARREL")));

    UnloadSolids(pack);
    EXPECT_EQ(eCountLoadedSolids(), 0);
    EXPECT_FALSE(model->HasGeometry());
    EXPECT_EQ(late->Solid, nullptr);
    // Both models go back to waiting, the one bound by the load and the one bound in Init, hence 2
    // above the start.
    EXPECT_EQ(eCountUnresolvedModels(), waiting + 2);
    EXPECT_EQ(eFindSolid(bStringHash("CRATE")), nullptr);

    // A model of hash 0 is never listed; one released leaves its list.
    eModel *none = eNewModel();
    none->Init(0);
    EXPECT_EQ(eCountUnresolvedModels(), waiting + 2);
    eFreeModel(none);
    // Freeing the two waiting models takes the count from waiting + 2 back to waiting; the model
    // of hash 0 had no part in it.
    eFreeModel(late);
    ModelPool::Release(model);
    EXPECT_EQ(eCountUnresolvedModels(), waiting);
}

TEST_F(SolidsTest, SameNamedSolidsAreMarkedAndTheSurvivorTakesTheModels)
{
    // The radii 1 and 3 are the only way to see which of the two same-named solids a model holds.
    PoolTree first(SolidPack("FIRST", {Solid("TWIN", 1.0f)}));
    PoolTree second(SolidPack("SECOND", {Solid("TWIN", 3.0f)}));
    LoadSolids(first);
    eModel *model = eNewModel();
    // FIRST alone is loaded here, so the model is certain to be bound to the solid that is
    // unloaded first.
    model->Init(bStringHash("TWIN"));
    eSolid *one = model->Solid;
    ASSERT_NE(one, nullptr);
    LoadSolids(second);
    eSolid *two = eFindSolid(bStringHash("TWIN"), nullptr);
    ASSERT_NE(two, nullptr);
    two = two == one ? nullptr : two;
    // Outside a section load both carry 0x100 and 0x200.
    EXPECT_EQ(one->Flags & 0x300, 0x300);
    UnloadSolids(first);
    ASSERT_NE(model->Solid, nullptr) << "the models go to the other solid of the name";
    // Radius 3 can only come from SECOND: the model moved over during the unload, without a new
    // Init.
    EXPECT_EQ(model->Solid->Sphere[3], 3.0f);
    // The marks stay on the survivor although its twin is gone.
    EXPECT_EQ(model->Solid->Flags & 0x300, 0x300);
    UnloadSolids(second);
    EXPECT_EQ(model->Solid, nullptr);

    // Read while a track section loads: 0x100 only.
    PoolTree third(SolidPack("THIRD", {Solid("PAIR")}));
    PoolTree fourth(SolidPack("FOURTH", {Solid("PAIR")}));
    LoadSolids(third);
    // The flag is on just for the load that meets a duplicate; THIRD found no other PAIR when it
    // was read.
    eSetSectionLoading(true);
    LoadSolids(fourth);
    eSetSectionLoading(false);
    // The mask 0x300 covers both marks, so the comparison also proves that 0x200 is clear.
    EXPECT_EQ(eFindSolid(bStringHash("PAIR"))->Flags & 0x300, 0x100);
    UnloadSolids(fourth);
    UnloadSolids(third);

    // A solid that may be loaded twice is not marked.
    SolidDesc allowed = Solid("ALLOWED");
    allowed.Flags = 0x10;
    PoolTree fifth(SolidPack("FIFTH", {allowed}));
    PoolTree sixth(SolidPack("SIXTH", {allowed}));
    LoadSolids(fifth);
    LoadSolids(sixth);
    EXPECT_EQ(eFindSolid(bStringHash("ALLOWED"))->Flags & 0x300, 0);
    UnloadSolids(sixth);
    UnloadSolids(fifth);
    // The model has been waiting since SECOND was unloaded, and the packs loaded after that hold
    // no TWIN.
    eFreeModel(model);
}

TEST_F(SolidsTest, TextureTablesFollowTheTexturePacks)
{
    PoolTree defaults(TexturePackBytes("DEFAULTS", {SolidColourTexture("DEFAULTALPHA", 4, 0x80FFFFFF)}, 1));
    PoolTree wood(TexturePackBytes("WOOD", {SolidColourTexture("OAK", 4, 0xFF804020)}, 2));
    // OAK stands in two slots, so a texture that arrives has to fill all the slots of its name and
    // not stop at the first. PINE is in neither pack.
    static const char *const kTextures[] = {"OAK", "PINE", "OAK"};
    SolidDesc crate = Solid("CRATE");
    crate.Textures = kTextures;
    crate.TextureCount = 3;
    PoolTree solids(SolidPack("CRATES", {crate}));
    // The default texture is loaded before the solids, so the table finds it when OAK and PINE are
    // missing.
    LoadTextures(defaults);
    LoadSolids(solids);
    eSolid *solid = eFindSolid(bStringHash("CRATE"));
    ASSERT_NE(solid, nullptr);
    // The table lies in the solid's own data, so this pointer holds until the solids are unloaded.
    // The changes below are seen through it without another lookup.
    eTextureTableEntry *table = solid->Textures.Get();
    TextureInfo *fallback = eFindTextureInfo(0, 1);
    ASSERT_NE(fallback, nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(table[i].Texture.Get(), fallback) << i;

    // The pack that holds the texture arrives: the entries bound to the default take it.
    LoadTextures(wood);
    TextureInfo *oak = eFindTextureInfo(bStringHash("OAK"));
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(table[0].Texture.Get(), oak);
    EXPECT_EQ(table[1].Texture.Get(), fallback) << "PINE is nowhere";
    EXPECT_EQ(table[2].Texture.Get(), oak);

    // It goes: back to the default; the default's pack goes: nothing is left bound to it.
    UnloadTextures(wood);
    EXPECT_EQ(table[0].Texture.Get(), fallback);
    UnloadTextures(defaults);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(table[i].Texture.Get(), nullptr) << i;
    // The solids go last, because the table read above goes with them. By now its entries are null
    // and refer to neither texture pack.
    UnloadSolids(solids);
}

TEST_F(SolidsTest, ReplacementTexturesPatchTheTableOnlyForOneDraw)
{
    // Textures are told apart by address below, so the colour 0 in all four does no harm.
    PoolTree textures(TexturePackBytes("PAINT", {SolidColourTexture("BODY", 4, 0), SolidColourTexture("RED", 4, 0),
                                                 SolidColourTexture("BLUE", 4, 0), SolidColourTexture("GLASS", 4, 0)},
                                       3));
    // Two BODY slots with GLASS between them show that one replacement takes one slot, and that
    // the search for the next goes past a slot of another name.
    static const char *const kTextures[] = {"BODY", "GLASS", "BODY"};
    SolidDesc car = Solid("CAR");
    car.Textures = kTextures;
    car.TextureCount = 3;
    PoolTree solids(SolidPack("CARS", {car}));
    LoadTextures(textures);
    LoadSolids(solids);
    eModel *model = eNewModel();
    model->Init(bStringHash("CAR"));
    ASSERT_NE(model->Solid, nullptr);
    eTextureTableEntry *table = model->Solid->Textures.Get();
    TextureInfo *body = eFindTextureInfo(bStringHash("BODY"));
    TextureInfo *glass = eFindTextureInfo(bStringHash("GLASS"));
    eReplacementTexture replacements[] = {
        {bStringHash("GLASS"), 0, EREPLACEMENT_LOOK_UP, nullptr},                  // off
        {bStringHash("BODY"), bStringHash("RED"), EREPLACEMENT_LOOK_UP, nullptr},  // patches the first BODY slot
        {bStringHash("BODY"), bStringHash("BLUE"), EREPLACEMENT_LOOK_UP, nullptr}, // and the second
        {bStringHash("BODY"), bStringHash("GLASS"), EREPLACEMENT_LOOK_UP, nullptr},
    };
    // Applying and undoing write the Slot of the rows in this array, so it has to outlive both
    // calls.
    model->AttachReplacementTextureTable(replacements, 4);
    // The rows are served in order: row 1 turns slot 0 from BODY to RED, row 2 finds the next BODY
    // at slot 2 and makes it BLUE, and row 3 finds none. The patch goes into the solid's table,
    // which another model of the same solid would share, so an undo has to follow the draw.
    model->ApplyReplacementTextures();
    EXPECT_EQ(table[0].Texture.Get(), eFindTextureInfo(bStringHash("RED")));
    EXPECT_EQ(table[1].Texture.Get(), glass);
    EXPECT_EQ(table[2].Texture.Get(), eFindTextureInfo(bStringHash("BLUE")));
    EXPECT_EQ(replacements[3].Slot, nullptr) << "no slot is left for the third";
    model->UndoReplacementTextures();
    EXPECT_EQ(table[0].Texture.Get(), body);
    EXPECT_EQ(table[2].Texture.Get(), body);
    // The undo clears the row's Slot too, so the row keeps no pointer into a table that can be
    // unloaded.
    EXPECT_EQ(replacements[1].Slot, nullptr);
    eFreeModel(model);
    UnloadSolids(solids);
    UnloadTextures(textures);
}

TEST_F(SolidsTest, AccessorsMarkersAndLights)
{
    // A zeroed model that never went through Init has no solid. The accessors answer it with a
    // zero box, null or false.
    eModel empty = {};
    bVector3 lo, hi;
    empty.GetBoundingBox(&lo, &hi);
    EXPECT_EQ(lo, bVector3(0, 0, 0));
    EXPECT_EQ(empty.GetBoundingSpherePointer(), nullptr);
    EXPECT_FALSE(empty.GetSolidFlag40());
    EXPECT_EQ(empty.GetNextPositionMarker(nullptr), nullptr);

    const uint32_t markers[] = {11, 22, 33};
    // 0xAB appears twice, so one call by hash has to change bindings 0 and 2 and leave binding 1
    // alone.
    const uint32_t lights[] = {0xAB, 0xCD, 0xAB};
    SolidDesc lamp = Solid("LAMP", 2.0f);
    lamp.Flags = 0x40;
    lamp.MarkerHashes = markers;
    lamp.MarkerCount = 3;
    lamp.LightHashes = lights;
    lamp.LightCount = 3;
    PoolTree solids(SolidPack("LAMPS", {lamp}));
    LoadSolids(solids);
    eModel *model = eNewModel();
    model->Init(bStringHash("LAMP"));
    ASSERT_NE(model->Solid, nullptr);
    model->GetBoundingBox(&lo, &hi);
    EXPECT_EQ(hi, bVector3(2, 2, 2));
    EXPECT_TRUE(model->GetSolidFlag40());
    EXPECT_EQ(model->GetBoundingSpherePointer()[3], 2.0f);
    EXPECT_EQ(model->Solid->MarkerCount, 3);
    // 33 is the last of three markers, so the search has to walk past the others to find it.
    ePositionMarker *last = model->FindPositionMarker(33);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->NameHash, 33u);
    EXPECT_EQ(model->FindPositionMarker(44), nullptr);
    int seen = 0;
    // Null starts the walk and a marker gives the one after it. With three markers the fourth call
    // returns null and ends the loop.
    for (ePositionMarker *m = model->GetNextPositionMarker(nullptr); m != nullptr; m = model->GetNextPositionMarker(m))
        seen++;
    EXPECT_EQ(seen, 3);
    // No named light is loaded: every binding has the default light.
    eLightBinding *bindings = model->Solid->Lights.Get();
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(bindings[i].Light.Get(), eGetDefaultLight());
    // Bindings are compared by address here, so a bare block of memory is enough for a light.
    void *light = bMalloc(16, 0);
    model->SetLightBinding(0xAB, light);
    EXPECT_EQ(bindings[0].Light.Get(), light);
    EXPECT_EQ(bindings[1].Light.Get(), eGetDefaultLight());
    EXPECT_EQ(bindings[2].Light.Get(), light);
    // A material binds like a light; a null one leaves the bindings.
    eLightMaterial *material = (eLightMaterial *)bMalloc(sizeof(eLightMaterial), 0);
    // The material goes into the same bindings as the light and replaces it there. The null call
    // after it must not clear them.
    model->SetMaterial(0xAB, material);
    model->SetMaterial(0xAB, nullptr);
    EXPECT_EQ(bindings[0].Light.Get(), (void *)material);
    EXPECT_EQ(bindings[1].Light.Get(), eGetDefaultLight());
    EXPECT_EQ(bindings[2].Light.Get(), (void *)material);
    bFree(material);
    eFreeModel(model);
    UnloadSolids(solids);
    bFree(light);
}

TEST_F(SolidsTest, ARelocatedSectionKeepsItsModels)
{
    const std::vector<uint8_t> bytes = SolidPack("SECTION", {Solid("TREE")});
    // Both trees are made from the same bytes, so the solid lies at the same offset in each and a
    // single delta carries one address to the other.
    PoolTree before(bytes), after(bytes);
    LoadSolids(before);
    eModel *model = eNewModel();
    model->Init(bStringHash("TREE"));
    eSolid *old = model->Solid;
    ASSERT_NE(old, nullptr);
    // The streamer moves the section's data: unloaded at the old place, read at the new one.
    const ptrdiff_t delta = after.Data - before.Data;
    // The delta has to be set before the unload, which uses it to move the model's pointer. With 0
    // the model would simply lose its solid.
    eSetSectionMoveDelta(delta);
    UnloadSolids(before);
    EXPECT_EQ(model->List, EMODEL_RELOCATING);
    // A solid 256 bytes into the old data is expected 256 bytes into the new. Until the load
    // below, the model points at a solid that is not loaded yet.
    EXPECT_EQ((uint8_t *)model->Solid, (uint8_t *)old + delta) << "the model points where its solid is going";
    LoadSolids(after);
    // The delta is cleared before the last unload, which is a real one: the model has to lose its
    // solid instead of being sent to another address.
    eSetSectionMoveDelta(0);
    EXPECT_EQ(model->Solid, eFindSolid(bStringHash("TREE")));
    EXPECT_EQ(model->List, EMODEL_BOUND);
    UnloadSolids(after);
    EXPECT_EQ(model->Solid, nullptr);
    eFreeModel(model);
}

TEST_F(SolidsTest, SolidsWithoutAListOrRecordAreRefused)
{
    // The chunks are written by hand because the pack builder puts a list in front of its solids.
    ChunkWriter w;
    w.BeginChunk(BCHUNK_SOLID_PACK);
    w.BeginChunk(BCHUNK_SOLID);
    w.BeginChunk(BCHUNK_SOLID_RECORD);
    w.Bytes().WriteFill(0, 40);
    w.EndChunk();
    w.EndChunk();
    w.EndChunk();
    PoolTree tree(w.Bytes().Bytes());
    AlertCapture alerts;
    LoadSolids(tree);
    EXPECT_NE(alerts.Get().find("no solid list comes before it"), std::string::npos) << alerts.Get();
    EXPECT_EQ(eCountLoadedSolids(), 0);
    // A tree that gave no solid still has to be accepted by the unload.
    UnloadSolids(tree);

    // A list whose index is shorter than its solid count is refused, and so are its solids.
    std::vector<uint8_t> bytes = SolidPack("SHORT", {Solid("A"), Solid("B")});
    // The index was written for two solids, so a count of 9 claims more than it holds.
    uint32_t count = 9;
    // The count is at byte 36: past three chunk headers of 8 bytes, then 12 bytes into the data.
    std::memcpy(&bytes[8 + 8 + 8 + 12], &count, 4);
    PoolTree shortIndex(bytes);
    // The text of the first refusal is dropped, so the search below can only match an alert of
    // this load.
    alerts.Clear();
    const int lists = eCountSolidPacks();
    LoadSolids(shortIndex);
    EXPECT_NE(alerts.Get().find("SHORT"), std::string::npos) << alerts.Get();
    EXPECT_EQ(eCountSolidPacks(), lists);
    EXPECT_EQ(eCountLoadedSolids(), 0);
    UnloadSolids(shortIndex);
    EXPECT_EQ(eCountSolidPacks(), lists);
}

// A solid chunk with a second record chunk: the solid is read from its first record and goes
// with it, so nothing of the chunk stays loaded once it is unloaded.
TEST_F(SolidsTest, ASolidWithTwoRecordsIsReadAndUnloadedFromTheFirst)
{
    const uint32_t markers[2] = {11, 22};
    SolidDesc a = Solid("A");
    // The markers are there to give the solid a marker chunk that can be renamed below.
    a.MarkerHashes = markers;
    a.MarkerCount = 2;
    std::vector<uint8_t> bytes = SolidPack("TWICE", {a});
    // The marker chunk (160 bytes, longer than a record) takes the record's id.
    const uint8_t markerId[4] = {0x1A, 0x40, 0x13, 0x00}, recordId[4] = {0x11, 0x40, 0x13, 0x00};
    bool renamed = false;
    // The scan goes in steps of 4 bytes and stops at the first match. Only the id is overwritten,
    // so the chunk sizes still add up.
    for (size_t at = 0; at + 4 <= bytes.size() && !renamed; at += 4)
        if (std::memcmp(&bytes[at], markerId, 4) == 0)
        {
            std::memcpy(&bytes[at], recordId, 4);
            renamed = true;
        }
    // Without a renamed chunk the checks below would pass on an ordinary pack and prove nothing.
    ASSERT_TRUE(renamed);
    PoolTree tree(bytes);
    const int loaded = eCountLoadedSolids();
    LoadSolids(tree);
    // The count rises by 1 and not by 2: the second record adds no solid.
    EXPECT_EQ(eCountLoadedSolids(), loaded + 1);
    EXPECT_NE(eFindSolid(bStringHash("A")), nullptr) << "read from the first record";
    UnloadSolids(tree);
    // A solid taken from the second record would still be counted here.
    EXPECT_EQ(eCountLoadedSolids(), loaded);
    EXPECT_EQ(eFindSolid(bStringHash("A")), nullptr);
}

} // namespace
