// Front-end objects: the comparing setters and dirty marking, setters that move the bases of
// every script's track, copies, String text, the movie of the first Movie object, and property
// or track data outside an object's block.
#include "base/StringHash.h"
#include "feng/FEListObjects.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEScript.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/tests/FEngTestData.h"
#include "medialib/FrontEndMovie.h"
#include "medialib/MoviePlayer.h"
#include "medialib/MoviePlayerLinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Exercises objects at two levels. Some tests create an object directly, call a setter or a clone
// and read back the property block, script tracks and flags; the helpers supply an image with
// known values and a script with one position track. Others write a package description into bytes
// and either build it on its own or register and push it on the engine's stack, and these need the
// engine initialised first and shut down last.
FEObject *MakeImage()
{
    FEObject *o = FECreateObject(FE_OBJECT_IMAGE, 84);
    float *pos = o->PropFloats(FE_PROP_POSITION, 3);
    pos[0] = 10.0f;
    pos[1] = 20.0f;
    int32_t *colour = o->PropInts(FE_PROP_COLOR, 4);
    for (int k = 0; k < 4; k++)
        colour[k] = 100;
    return o;
}

// Puts a script with one three-float position track at the front of the object's list, so the last
// added is found first. The track starts with a zero base, since the array is value-initialised,
// and with its finished flag set, so a test can see a setter clear that flag.
FEScript *AddPositionScript(FEObject *o, uint32_t hash)
{
    FEScript *s = FENewScript();
    s->NameHash = hash;
    s->TrackCount = 1;
    s->Tracks = new FETrack[1]();
    s->Tracks[0].ValueType = FE_VALUE_VEC3;
    s->Tracks[0].ValueSize = 12;
    s->Tracks[0].Interp = FE_INTERP_LINEAR;
    s->Tracks[0].WordOffset = FE_PROP_POSITION;
    s->Tracks[0].Flags = FE_TRACK_FINISHED;
    s->Next = o->FirstScript;
    o->FirstScript = s;
    return s;
}

TEST(FEObjects, PositionAndColourChangesMarkDirtyOnlyBeyondTheirTolerance)
{
    struct Case
    {
        // Near 10 a float moves in steps of about 9.5e-7, so adding 5e-7 stores a change of about
        // 9.5e-7 and adding 2e-6 stores about 1.9e-6. The position tolerance must lie between
        // those two.
        float Delta;
        bool Dirty;
    } cases[] = {{5e-7f, false}, {2e-6f, true}};
    for (const Case &c : cases)
    {
        FEObject *o = MakeImage();
        const float to[3] = {10.0f + c.Delta, 20.0f, 0.0f};
        FESetPosition(o, to, false);
        EXPECT_EQ((o->Flags & FE_OBJ_DIRTY) != 0, c.Dirty) << c.Delta;
        EXPECT_FLOAT_EQ(o->PropFloats(FE_PROP_POSITION, 3)[0], 10.0f + c.Delta);
        FEDestroyObject(o);
    }
    struct ColourCase
    {
        int32_t To;
        // The channel starts at 100: a change of 1 either way stays clean and a change of 2 either
        // way marks the object dirty.
        bool Dirty;
    } colours[] = {{101, false}, {99, false}, {102, true}, {98, true}};
    for (const ColourCase &c : colours)
    {
        FEObject *o = MakeImage();
        const int32_t to[4] = {100, c.To, 100, 100};
        FESetColor(o, to, false);
        EXPECT_EQ((o->Flags & FE_OBJ_DIRTY) != 0, c.Dirty) << c.To;
        FEDestroyObject(o);
    }
    // Objects of types above 255 are left alone.
    FEObject *odd = FECreateObject(300, 84);
    const float far[3] = {99, 99, 99};
    FESetPosition(odd, far, false);
    EXPECT_EQ(odd->Flags & FE_OBJ_DIRTY, 0u);
    EXPECT_FLOAT_EQ(odd->PropFloats(FE_PROP_POSITION, 3)[0], 0.0f);
    FEDestroyObject(odd);
}

TEST(FEObjects, SetPositionMovesTheBaseOfEveryScript)
{
    FEObject *o = MakeImage();
    FEScript *a = AddPositionScript(o, 1);
    FEScript *b = AddPositionScript(o, 2);
    o->CurrentScript = a;
    const float to[3] = {3.0f, 4.0f, 5.0f};
    // Script a is current and b is not, yet both bases must move; otherwise switching to b later
    // would bring the old position back.
    FESetPosition(o, to, false);
    for (FEScript *s : {a, b})
    {
        float base[3];
        std::memcpy(base, s->Tracks[0].Base.Value, 12);
        EXPECT_FLOAT_EQ(base[0], 3.0f);
        EXPECT_FLOAT_EQ(base[2], 5.0f);
        EXPECT_EQ(s->Tracks[0].Flags & FE_TRACK_FINISHED, 0) << "evaluated again";
    }
    const float by[3] = {1.0f, 1.0f, 1.0f};
    // With the last argument true the vector is added to the position: y goes from 4 to 5 in the
    // object and in the script's base alike.
    FESetPosition(o, by, true);
    float base[3];
    std::memcpy(base, b->Tracks[0].Base.Value, 12);
    EXPECT_FLOAT_EQ(base[1], 5.0f);
    EXPECT_FLOAT_EQ(o->PropFloats(FE_PROP_POSITION, 3)[1], 5.0f);
    FEDestroyObject(o);
}

TEST(FEObjects, EightBitTextIsCutAtTheConversionBuffer)
{
    FEObject *s = FECreateObject(FE_OBJECT_STRING, 68);
    const std::string longText(3000, 'x');
    FEStringSetCharText(s, longText.c_str());
    uint32_t n = 0;
    while (s->WideText[n] != 0)
        n++;
    // The cut leaves 1023 characters plus the terminating zero, 1024 units in total.
    EXPECT_EQ(n, 1023u);
    // The same text again, shown as the object's own text, leaves the object clean.
    s->Flags = FE_OBJ_OWN_TEXT;
    // The flags were overwritten rather than combined, so a dirty mark from the first call is gone
    // and the check sees this call alone. The object holds 1023 characters while the argument has
    // 3000, so the comparison has to be made on the cut text.
    FEStringSetCharText(s, longText.c_str());
    EXPECT_EQ(s->Flags & FE_OBJ_DIRTY, 0u);
    FEStringSetCharText(s, "other");
    EXPECT_NE(s->Flags & FE_OBJ_DIRTY, 0u);
    FEDestroyObject(s);
}

TEST(FEObjects, CopiesKeepTheirTypeAndScripts)
{
    FEObject *list = FECreateObject(FE_OBJECT_LIST, 68);
    const uint32_t dims[2] = {3, 2};
    ASSERT_TRUE(FEListReadField(list, 0x644C, (const uint8_t *)dims, 8));
    FEObject *copy = FECloneObject(list, false);
    ASSERT_NE(copy->List, nullptr) << "a List copies as a List";
    EXPECT_EQ(copy->List->Columns, 3u);
    EXPECT_EQ(copy->List->Rows, 2u);
    FEDestroyObject(copy);
    FEDestroyObject(list);

    FEObject *group = FECreateObject(FE_OBJECT_GROUP, 68);
    FEObject *child = MakeImage();
    FESetObjectName(child, "CHILD");
    FEAddChild(group, child);
    AddPositionScript(child, FE_SCRIPT_INIT);
    child->CurrentScript = child->FirstScript;
    FEObject *groupCopy = FECloneObject(group, true);
    ASSERT_EQ(groupCopy->ChildCount, 1u);
    FEObject *childCopy = groupCopy->FirstChild;
    // The copy gets a GUID of its own but keeps the name hash, so it can still be found by name.
    EXPECT_NE(childCopy->GUID, child->GUID);
    EXPECT_EQ(childCopy->NameHash, FEHashUpper("CHILD"));
    // The original's block holds x = 10 from MakeImage, but its Init track has a zero base, and
    // the copy takes its position from there.
    EXPECT_FLOAT_EQ(childCopy->PropFloats(FE_PROP_POSITION, 3)[0], 0.0f) << "values come from the scripts";
    ASSERT_NE(childCopy->CurrentScript, nullptr);
    EXPECT_EQ(childCopy->CurrentScript->NameHash, FE_SCRIPT_INIT);
    FEDestroyObject(groupCopy);
    FEDestroyObject(group);
}

TEST(FEObjects, TrackDataOutsideTheObjectIsRefused)
{
    InitFrontEndEngine();
    // A value size above 16.
    FEngObjectDesc o = FEngTestImage(1, "IMG", 0, 0, 1, 8, 8);
    FEngFields script;
    script.Text(0x6E53, "Init").Words(0x6853, {FE_SCRIPT_INIT, 10, 0, 1});
    const uint8_t wide[8] = {4, 20, 1, 0, 10, 0, 0, 0};
    script.Raw(0x4946, wide, 8);
    // The image helper adds an Init script of its own; it is removed so that the hand-written one
    // is the object's sole script.
    o.Scripts.clear();
    o.RawScripts.push_back(script);
    FEngPackageDesc p = FEngTestPackage("UI_Wide.fng");
    p.Objects.push_back(o);
    std::vector<uint8_t> tree = BuildFEngTree(p);
    // A refused tree yields null, so there is no package to delete here.
    EXPECT_EQ(FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false), nullptr);

    // An "FI" past the track count.
    FEngFields extra;
    const uint8_t info[8] = {4, 12, 1, 0, 10, 0, 0, 0};
    extra.Text(0x6E53, "Init").Words(0x6853, {FE_SCRIPT_INIT, 10, 0, 1}).Raw(0x4946, info, 8).Raw(0x4946, info, 8);
    // The package holds its own copy of the object, so the change is made on that copy, and the
    // tree has to be built again to contain it.
    p.Objects[0].RawScripts = {extra};
    tree = BuildFEngTree(p);
    EXPECT_EQ(FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false), nullptr);

    // A track past the object's block is loaded but never written (the block is 16 bytes).
    FEngFields far;
    const uint8_t farInfo[8] = {4, 12, 1, 0, 10, 0, 0, 0};
    // The last word is the track count: 2 here, matching the two track records that follow, so the
    // count is not a reason for refusal.
    far.Text(0x6E53, "Init").Words(0x6853, {FE_SCRIPT_INIT, 10, 0, 2});
    far.Raw(0x4946, info, 8).Raw(0x4946, farInfo, 8);
    p.Objects[0].RawScripts = {far};
    p.TypeSizes = {{1, 16}};
    tree = BuildFEngTree(p);
    FEPackage *built = FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false);
    ASSERT_NE(built, nullptr);
    FEObject *img = FEFindObject(built, FEHashUpper("IMG"));
    // The update evaluates the tracks, which is the step where one lying past the 16-byte block
    // would be written.
    FEUpdateObjects(built, gFEngine, 5);
    EXPECT_EQ(img->PropSize, 16u);
    FEDeletePackage(built);
    ShutdownFrontEndEngine();
}

int sMovieStarts;

TEST(FEObjects, OnlyTheFirstMovieObjectStarts)
{
    InitFrontEndEngine();
    sMovieStarts = 0;
    // Set before the push, because the movie starts while the package is being pushed.
    // ResetMoviePlayerLinks takes the callback away again at the end.
    gMoviePlayerLinks.MovieStarted = [] { sMovieStarts++; };
    FEngTestFiles files;
    FEngPackageDesc p = FEngTestPackage("UI_Movies.fng");
    p.Resources = {{"MOVIES\\attract.vp6", 4}, {"MOVIES\\second.vp6", 4}};
    for (uint32_t i = 0; i < 2; i++)
    {
        FEngObjectDesc m;
        m.Type = FE_OBJECT_MOVIE;
        m.GUID = 10 + i;
        m.Name = i == 0 ? "FIRST" : "SECOND";
        // The index picks the entry of the resource list above, so FIRST plays attract.vp6 and
        // SECOND refers to second.vp6.
        m.ResourceIndex = i;
        m.Start = FEngObjectStart(7, 0, 0, 1, 640, 480, 0xFFFFFFFF);
        m.Scripts.push_back(FEngInitScript());
        p.Objects.push_back(m);
    }
    files.Add(p);
    ASSERT_TRUE(FEngPushPackage("UI_Movies.fng", nullptr, 1, nullptr));
    FEPackage *package = gFEngine->FindActive("UI_Movies.fng");
    ASSERT_NE(package, nullptr);
    FEObject *first = FEFindObject(package, FEHashUpper("FIRST"));
    ASSERT_NE(first->MovieName, nullptr);
    // The movie name is the resource path without its folder and extension, in upper case.
    EXPECT_STREQ(first->MovieName, "ATTRACT");
    EXPECT_TRUE(IsMoviePlaying());
    EXPECT_TRUE(MoviePlayerIsPlaying());
    EXPECT_EQ(sMovieStarts, 1);
    FEngPopPackage("UI_Movies.fng");
    EXPECT_FALSE(IsMoviePlaying());
    // Clear unregisters the chunks and frees their bytes, so it follows the pop that ends the
    // package's use of them. Called here, it runs before the engine shuts down; the destructor
    // calls it again and finds both lists empty.
    files.Clear();
    ShutdownFrontEndEngine();
    ResetMoviePlayerLinks();

    char path[64];
    // The result depends on both the name and the number: zjlogo with 3 stays bare, without an
    // extension, zjlogo with 1 gains "_fr" and the extension, and intro with 1 gains the extension
    // alone.
    FEMoviePath("zjlogo", 3, path, sizeof(path));
    EXPECT_STREQ(path, "MOVIES\\zjlogo");
    FEMoviePath("zjlogo", 1, path, sizeof(path));
    EXPECT_STREQ(path, "MOVIES\\zjlogo_fr.vp6");
    FEMoviePath("intro", 1, path, sizeof(path));
    EXPECT_STREQ(path, "MOVIES\\intro.vp6");
}

} // namespace
