// Scripts: time, events, chains and loops of the object update; track evaluation (integers,
// relative tracks, quaternions); tracks inserted by property index; objects without "Init".
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEScript.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/tests/FEngTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

struct Fired
{
    uint32_t Message;
    FEObject *Sender;
};

// Records the events that reach the host (target -1).
class RecordingHost : public FEngHost
{
public:
    const void *GetPackageData(const char *) override { return nullptr; }
    bool LoadResources(FEPackage *, uint32_t, FEResourceRequest *) override { return true; }
    void UnloadResources(FEPackage *, uint32_t, FEResourceRequest *) override {}
    void InitPackage(FEPackage *) override {}
    bool PackageDeactivated(FEPackage *) override { return true; }
    void HostMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *) override
    {
        Events.push_back({message, object});
    }
    std::vector<Fired> Events;
};

// Nothing is loaded here: the package, engine and host are plain members wired by hand in SetUp,
// and the tests call the update and evaluation functions directly. AddScript only links a script
// in; a test that expects the object update to play it must also set CurrentScript.
class Scripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine.Host = &Host;
        Package.Running = 1;
        Package.Engine = &Engine;
        Object = FECreateObject(FE_OBJECT_IMAGE, 84);
        Object->PropInts(FE_PROP_COLOR, 4)[3] = 255;
        Package.FirstObject = Object;
        gFEFlagKeepMask = 0;
    }
    void TearDown() override
    {
        Package.FirstObject = nullptr;
        FEDestroyObject(Object);
    }
    // A script whose events (messages 1000 + time) fire at the given times.
    FEScript *AddScript(uint32_t hash, uint32_t length, uint32_t flags, const std::vector<uint32_t> &times)
    {
        FEScript *s = FENewScript();
        s->NameHash = hash;
        s->Length = length;
        s->Flags = flags;
        s->EventCount = (uint32_t)times.size();
        s->Events = new FEEvent[times.size()];
        // The time is coded into the message, so Times() can recover it by subtracting 1000: an
        // event at 95 is message 1095.
        for (size_t i = 0; i < times.size(); i++)
            s->Events[i] = {1000 + times[i], FE_TARGET_HOST, times[i]};
        s->Next = Object->FirstScript;
        Object->FirstScript = s;
        return s;
    }
    std::vector<uint32_t> Times() const
    {
        std::vector<uint32_t> t;
        for (const Fired &f : Host.Events)
            t.push_back(f.Message - 1000);
        return t;
    }

    RecordingHost Host;
    FEngine Engine;
    FEPackage Package = {};
    FEObject *Object = nullptr;
};

// The step goes from 90 to 110 and is cut off at the end. Both ends count: the event at the start
// time 90 and the one at the length 100 fire, while 80 lies before the step. A finished script
// rests at its length plus one, 101.
TEST_F(Scripts, AOnceScriptFiresToItsEndAndRests)
{
    FEScript *s = AddScript(1, 100, FE_SCRIPT_ONCE, {80, 90, 95, 100});
    Object->CurrentScript = s;
    s->Time = 90;
    FEUpdateObject(&Package, Object, 20);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{90, 95, 100}));
    EXPECT_EQ(s->Time, 101);
    Host.Events.clear();
    // Resting: no events, and the tracks are not applied again while the object stays clean.
    Object->PropFloats(FE_PROP_POSITION, 3)[0] = 7.0f;
    // The track holds only zeros, so applying it would turn the 7 into 0.
    s->TrackCount = 1;
    s->Tracks = new FETrack[1]();
    s->Tracks[0] = {FE_VALUE_VEC3, 12, FE_INTERP_LINEAR, 0, 100, FE_PROP_POSITION, {}, 0, 0, nullptr};
    FEUpdateObject(&Package, Object, 20);
    EXPECT_TRUE(Host.Events.empty());
    EXPECT_EQ(s->Time, 101);
    EXPECT_FLOAT_EQ(Object->PropFloats(FE_PROP_POSITION, 3)[0], 7.0f) << "not reapplied";
}

// 90 plus 20 is 110, which wraps to 10. Events fire in the order of play: 95 and 100 before the
// wrap, then 5 after it; 50 is not reached.
TEST_F(Scripts, ALoopingScriptWrapsAndFiresBothEnds)
{
    FEScript *s = AddScript(1, 100, FE_SCRIPT_LOOP, {5, 50, 95, 100});
    Object->CurrentScript = s;
    s->Time = 90;
    FEUpdateObject(&Package, Object, 20);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{95, 100, 5}));
    EXPECT_EQ(s->Time, 10);
}

// Reaching the end at 100 uses 5 of the 20 units, and the other 15 go to the chained script in the
// same update. That script starts at 0, so its events at 0 and 10 fire and the one at 20 waits.
TEST_F(Scripts, AChainCarriesTheRestOfTheStep)
{
    FEScript *next = AddScript(2, 50, FE_SCRIPT_ONCE, {0, 10, 20});
    FEScript *s = AddScript(1, 100, FE_SCRIPT_ONCE, {95});
    s->Chain = next;
    Object->CurrentScript = s;
    s->Time = 95;
    FEUpdateObject(&Package, Object, 20);
    EXPECT_EQ(Object->CurrentScript, next);
    EXPECT_EQ(next->Time, 15);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{95, 0, 10}));
}

// With Running at 0 the step is simply added: 90 becomes 110 in spite of the loop flag, and
// passing 95 fires nothing.
TEST_F(Scripts, ANotRunningPackageLetsTimeRunPastTheEnd)
{
    FEScript *s = AddScript(1, 100, FE_SCRIPT_LOOP, {95});
    Object->CurrentScript = s;
    Package.Running = 0;
    s->Time = 90;
    FEUpdateObject(&Package, Object, 20);
    EXPECT_EQ(s->Time, 110);
    EXPECT_TRUE(Host.Events.empty());
}

// Makes a track with its own copy of the keys; the returned struct carries the pointer to that
// array into the script. Base stays zero, and since numeric key values are added to Base, a test
// that sets none reads the plain key values.
FETrack LinearTrack(uint8_t type, uint8_t size, int wordOffset, int32_t length, const std::vector<FEKey> &keys)
{
    FETrack t = {};
    t.ValueType = type;
    t.ValueSize = size;
    t.Interp = FE_INTERP_LINEAR;
    t.Length = length;
    t.WordOffset = (int8_t)wordOffset;
    t.KeyCount = (uint32_t)keys.size();
    t.Keys = new FEKey[keys.size()];
    for (size_t i = 0; i < keys.size(); i++)
        t.Keys[i] = keys[i];
    return t;
}

// Keys store values as raw 32-bit words, so a float has to go in by its bits and not by
// conversion.
uint32_t W(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Halfway from 0 to 3 is 1.5, which gives 2; halfway from 0 to 10 is 5, and the added 0.5 is cut
// off again.
TEST_F(Scripts, IntegerTracksRoundHalfUp)
{
    FEObject *anim = FECreateObject(FE_OBJECT_ANIM_IMAGE, 88);
    FEScript *s = FENewScript();
    s->TrackCount = 2;
    s->Tracks = new FETrack[2];
    s->Tracks[0] = LinearTrack(FE_VALUE_INT, 4, FE_PROP_TOP_LEFT, 100, {{0, {0}}, {100, {3}}});
    s->Tracks[1] = LinearTrack(FE_VALUE_INT, 4, 0, 100, {{0, {0}}, {100, {10}}});
    anim->FirstScript = s;
    FEEvaluateTrack(s, 0, 50, anim, false);
    EXPECT_EQ(anim->PropInts(FE_PROP_TOP_LEFT, 1)[0], 2) << "trunc(1.5 + 0.5)";
    FEEvaluateTrack(s, 1, 50, anim, false);
    EXPECT_EQ(anim->PropInts(0, 1)[0], 5);
    FEDestroyObject(anim);
}

TEST_F(Scripts, ARelativeTrackStartsWhereTheObjectIs)
{
    float *pos = Object->PropFloats(FE_PROP_POSITION, 3);
    pos[0] = 100.0f;
    pos[1] = 50.0f;
    pos[2] = 0.0f;
    FEScript *s = AddScript(1, 100, FE_SCRIPT_ONCE, {});
    s->TrackCount = 1;
    s->Tracks = new FETrack[1];
    s->Tracks[0] = LinearTrack(FE_VALUE_VEC3, 12, FE_PROP_POSITION, 100,
                               {{0, {W(5.0f), W(5.0f), W(0.0f)}}, {100, {W(15.0f), W(5.0f), W(0.0f)}}});
    s->Tracks[0].Interp = FE_INTERP_LINEAR_RELATIVE;
    // The result is Base plus the key value. To start at x = 100 with a base of -40, the first key
    // has to become 140, and its stored 5 plays no part. Halfway to the second key, 15, the value
    // is 77.5, so x is 37.5.
    const float base[3] = {-40.0f, 3.0f, 0.0f};
    std::memcpy(s->Tracks[0].Base.Value, base, 12);
    FEStartScriptHash(Object, 1, true);
    FEEvaluateTrack(s, 0, 0, Object, true);
    EXPECT_FLOAT_EQ(pos[0], 100.0f);
    EXPECT_FLOAT_EQ(pos[1], 50.0f);
    EXPECT_FLOAT_EQ(pos[2], 0.0f);
    FEEvaluateTrack(s, 0, 50, Object, true);
    // Only the first key moves: halfway lies between the captured start and the second key.
    EXPECT_FLOAT_EQ(pos[0], -40.0f + 140.0f + (15.0f - 140.0f) * 0.5f);
}

// The dot product is cos(0.02), about 0.9998. A linear midpoint of the two has a squared length of
// about 0.9999, which misses 1 by ten times the tolerance below, so the length check fails unless
// the result is normalised.
TEST_F(Scripts, NearlyEqualQuaternionsInterpolateLinearlyAndNormalise)
{
    FEScript *s = AddScript(1, 100, FE_SCRIPT_ONCE, {});
    s->TrackCount = 1;
    s->Tracks = new FETrack[1];
    const float a = 0.0f, b = 0.02f; // dot product above 0.999
    s->Tracks[0] = LinearTrack(FE_VALUE_QUAT, 16, FE_PROP_ROTATION, 100,
                               {{0, {W(0), W(0), W(std::sin(a)), W(std::cos(a))}},
                                {100, {W(0), W(0), W(std::sin(b)), W(std::cos(b))}}});
    // The identity leaves the key rotations as they are; the all-zero base from LinearTrack is not
    // a rotation.
    const float identity[4] = {0, 0, 0, 1};
    std::memcpy(s->Tracks[0].Base.Value, identity, 16);
    FEEvaluateTrack(s, 0, 50, Object, false);
    const float *q = Object->PropFloats(FE_PROP_ROTATION, 4);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
    EXPECT_NEAR(q[2], std::sin(0.01f), 1e-4f);
}

// No script has the hash 99. The current script keeps both its place and its time, so a failed
// start does not rewind it.
TEST_F(Scripts, StartingAMissingScriptDoesNothing)
{
    FEScript *s = AddScript(1, 100, FE_SCRIPT_ONCE, {});
    Object->CurrentScript = s;
    s->Time = 40;
    FEStartScriptHash(Object, 99, true);
    EXPECT_EQ(Object->CurrentScript, s);
    EXPECT_EQ(s->Time, 40);
    // An object without any script updates without a current script.
    FEObject *bare = FECreateObject(FE_OBJECT_IMAGE, 84);
    FEUpdateObject(&Package, bare, 20);
    FEngInitPackageObjects(bare, nullptr);
    EXPECT_EQ(bare->CurrentScript, nullptr);
    FEDestroyObject(bare);
}

TEST(ScriptFile, TrackIndexInsertsByWordOffsetAndInitIsOptional)
{
    InitFrontEndEngine();
    FEngObjectDesc o = FEngTestImage(1, "IMG", 0, 0, 1, 8, 8);
    o.Scripts.clear();
    FEngFields f;
    f.Text(0x6E53, "Init").Words(0x6853, {FE_SCRIPT_INIT, 100, 0, 3});
    // Offsets follow from the sizes before them: 16 bytes are 4 words, 12 bytes are 3 more, hence
    // 0, 4 and 7.
    for (uint8_t size : {16, 12, 8})
    {
        const uint8_t info[8] = {4, size, 1, 0, 100, 0, 0, 0};
        f.Raw(0x4946, info, 8);
    }
    // Tracks at word offsets 0, 4 and 7; then one more "To" to place the last at Upper Left (17).
    f.Raw(0x6F54, "\x11", 1);
    // Here the value 4 is a property index, and that property starts at word 14. Its track goes in
    // before the one at 17, so the list stays sorted by word offset.
    const uint16_t size = 4;
    f.Raw(0x6954, &size, 2);
    o.RawScripts.push_back(f);
    FEngObjectDesc bare = FEngTestImage(2, "BARE", 0, 0, 1, 8, 8);
    bare.Scripts.clear();
    FEngPackageDesc p = FEngTestPackage("UI_Tracks.fng");
    p.Objects = {o, bare};
    const std::vector<uint8_t> tree = BuildFEngTree(p);
    FEPackage *built = FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false);
    ASSERT_NE(built, nullptr);
    FEObject *img = FEFindObject(built, FEHashUpper("IMG"));
    ASSERT_NE(img->CurrentScript, nullptr);
    ASSERT_EQ(img->CurrentScript->TrackCount, 4u);
    const int expected[4] = {0, 4, 14, 17};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(img->CurrentScript->Tracks[i].WordOffset, expected[i]) << i;
    EXPECT_EQ(img->CurrentScript->Tracks[2].Length, 100);
    EXPECT_EQ(FEFindObject(built, FEHashUpper("BARE"))->CurrentScript, nullptr);
    FEUpdateObjects(built, gFEngine, 10);
    FEDeletePackage(built);
    ShutdownFrontEndEngine();
}

// An object's scripts as records: "Init" becomes current wherever it stands, a second "Kd" of a
// track replaces its keys, and a track the script does not list ("Ti") comes from the object
// type's template with the script's length.
TEST(ScriptFile, InitIsCurrentAndASecondKeyRecordReplacesTheKeys)
{
    InitFrontEndEngine();
    FEngObjectDesc o = FEngTestImage(1, "IMG", 0, 0, 1, 8, 8);
    o.Scripts.clear();
    FEngFields f;
    f.Text(0x6E53, "Fade").Words(0x6853, {FEHashUpper("Fade"), 50, 0, 0});
    f.Text(0x6E53, "Init").Words(0x6853, {FE_SCRIPT_INIT, 300, 0, 1});
    const uint8_t info[8] = {FE_VALUE_FLOAT, 4, 1, 0, 0, 0, 0, 0};
    f.Raw(0x4946, info, 8);
    // Each key is a time followed by the bits of a float: 1.0 at 0, 2.0 at 100 and 3.0 at 200.
    const uint32_t three[6] = {0, 0x3F800000u, 100, 0x40000000u, 200, 0x40400000u};
    f.Raw(0x644B, three, sizeof(three));
    // 10.0 at 5 and 20.0 at 300. The first key of a record becomes Base and the rest go to Keys,
    // so two keys here mean a KeyCount of 1; added to the first record's keys the count would be
    // higher.
    const uint32_t two[4] = {5, 0x41200000u, 300, 0x41A00000u};
    f.Raw(0x644B, two, sizeof(two));
    const uint16_t position = 2; // a property the script does not list
    f.Raw(0x6954, &position, 2);
    o.RawScripts.push_back(f);
    FEngPackageDesc p = FEngTestPackage("UI_ScriptRecords.fng");
    p.Objects = {o};
    const std::vector<uint8_t> tree = BuildFEngTree(p);
    const int blocksBefore = FEScriptPoolBlockCount();
    FEPackage *built = FEBuildPackage(tree.data(), (uint32_t)tree.size(), gFEngine, false);
    ASSERT_NE(built, nullptr);
    EXPECT_GE(FEScriptPoolBlockCount(), 1) << "scripts come from the pool";
    FEObject *img = FEFindObject(built, FEHashUpper("IMG"));
    ASSERT_NE(img->CurrentScript, nullptr);
    EXPECT_EQ(img->CurrentScript->NameHash, FE_SCRIPT_INIT) << "Init is current though it came second";
    EXPECT_NE(FEFindScript(img, FEHashUpper("Fade")), nullptr);
    ASSERT_EQ(img->CurrentScript->TrackCount, 2u);
    const FETrack *keyed = nullptr, *added = nullptr;
    // Picks the tracks by content, not by index, so the test does not depend on where the added
    // track lands. The template track has no keys. If both matched the same way, one pointer would
    // stay null and an assert below would stop the test.
    for (uint32_t i = 0; i < 2; i++)
        (img->CurrentScript->Tracks[i].ValueType == FE_VALUE_FLOAT && img->CurrentScript->Tracks[i].KeyCount != 0
             ? keyed
             : added) = &img->CurrentScript->Tracks[i];
    ASSERT_NE(keyed, nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(keyed->Base.Time, 5) << "the second record's first key is the base";
    EXPECT_EQ(keyed->Base.Value[0], 0x41200000u);
    ASSERT_EQ(keyed->KeyCount, 1u) << "the first record's keys are gone";
    EXPECT_EQ(keyed->Keys[0].Time, 300);
    EXPECT_EQ(added->Length, 300) << "a template track runs for the script's length";
    EXPECT_NE(added->ValueSize, 0);
    FEDeletePackage(built);
    EXPECT_EQ(FEScriptPoolBlockCount(), blocksBefore) << "the blocks go with their scripts";
    ShutdownFrontEndEngine();
}

} // namespace
