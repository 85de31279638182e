/*
 * Takes props through their whole life: loaded from chunks built in memory, standing dormant,
 * going live, breaking loose or into pieces, reverting, being pruned, and passing through a
 * snapshot. The fixture writes a small set of types and one section, hands the chunks to the
 * loaders and then starts the prop system. From there a test either turns a loaded instance live
 * or makes a prop that belongs to no instance. Time, frame number and viewer distance are set by
 * hand, so each rule can be tried just before and just after its limit.
 */
#include "physics/collision/tests/CollisionTestSupport.h"

#include "base/StringHash.h"
#include "physics/collision/Smokeable.h"
#include "tools/TrackDataWriter.h"
#include "world/scenery/SceneryGroups.h"
#include "world/surfaces/SurfaceType.h"

#include <cmath>

using namespace collisiontest;

namespace
{

// What the distance hook answers for any position. Pruning tests raise it, and SetUp puts it back
// so that one test's value does not reach the next.
float sViewerDistance = 10.0f;

// Keys of the types written to the test data. The tests also use 77 and 99 as keys that no type
// has, so a new entry must not take either.
enum
{
    BARREL = 1,
    LID = 2,
    SHELL = 3,
    BENCH = 4,
    ODD = 5,
    PLAIN = 6,
};

// Each type starts as a copy of an earlier one, so the order matters and a change to the barrel or
// the lid spreads. Bench keeps the barrel's strength of 2; shell, odd and plain take the lid's
// strength of 0, and the lid's lifetime of 5 unless they set their own.
std::vector<PropTypeDesc> TestTypes()
{
    PropTypeDesc barrel;
    barrel.Name = "BARREL";
    barrel.Key = BARREL;
    barrel.Strength = 2.0f;
    barrel.ChildKeys = {LID, SHELL};
    barrel.Kind = "OIL_DRUM";
    barrel.Restitution = 0.2f;
    barrel.Friction = 0.1f;
    barrel.CentreOfMass = bVector3(0, 0, 0.5f);
    PropTypeDesc lid = barrel;
    lid.Name = "LID";
    lid.Key = LID;
    lid.Strength = 0.0f;
    lid.ChildKeys = {};
    lid.Lifetime = 5.0f;
    PropTypeDesc shell = lid;
    shell.Name = "SHELL";
    shell.Key = SHELL;
    PropTypeDesc bench = barrel;
    bench.Name = "BENCH";
    bench.Key = BENCH;
    bench.ChildKeys = {};
    bench.Persistent = true;
    PropTypeDesc odd = lid;
    odd.Name = "ODD";
    odd.Key = ODD;
    // Six keys where a type keeps four, with an unknown one in second place: this tries both the
    // cut and the gap.
    odd.ChildKeys = {LID, 99, SHELL, LID, LID, LID};
    odd.Kind = "NO_SUCH_KIND";
    PropTypeDesc plain = lid;
    plain.Name = "PLAIN";
    plain.Key = PLAIN;
    plain.Lifetime = 0.0f;
    return {barrel, lid, shell, bench, odd, plain};
}

} // namespace

class SmokeableTest : public CollisionTest
{
  protected:
    // The base class opens the collision world first; the chunks are loaded into it afterwards.
    void SetUp() override
    {
        CollisionTest::SetUp();
        sViewerDistance = 10.0f;
        gCollisionLinks.GetDistanceToNearestPlayer = [](const bVector3 &) { return sViewerDistance; };
        ChunkWriter w;
        WritePropTypes(w, TestTypes());
        PropSectionDesc section;
        section.Section = 101;
        section.FirstInstance = 0;
        // One instance for each outcome: 0 has an override marked as a prop, 1 belongs to the
        // enabled group, 2 to the disabled group, and 3 names a type that does not exist. Their
        // numbers run from FirstInstance, so here they equal their places in this list.
        section.Instances = {MakePropInstance(BARREL, 0, 1000, bVector3(0, 0, 0), 0.0f, bVector3(0.3f, 0.3f, 0.5f)),
                             MakePropInstance(BENCH, 1, 1001, bVector3(50, 0, 0), 0.0f, bVector3(1, 0.3f, 0.5f)),
                             MakePropInstance(BARREL, 2, 1002, bVector3(100, 0, 0), 0.0f, bVector3(0.3f, 0.3f, 0.5f)),
                             MakePropInstance(77, 0, 1003, bVector3(150, 0, 0), 0.0f, bVector3(0.3f, 0.3f, 0.5f))};
        // A placement that is not orthonormal is made so once.
        section.Instances[0].Placement.v0 = bVector4(2, 0, 0, 0);
        WritePropSection(w, section);
        WriteSceneryOverrideChunk(w, {MakeSceneryOverride(101, 0, 0, 1), MakeSceneryOverride(101, 1, 0, 0),
                                      MakeSceneryOverride(101, 2, 0, 0)});
        WriteSceneryGroupChunk(w, {{"SMOKEABLE", {1}, true}, {"SMOKEABLE", {2}, false}});
        Load(w.Bytes().Bytes());
    }
    // The prop system goes down while its chunks are still in memory; then the buffers are
    // unloaded and freed, and the world is closed last.
    void TearDown() override
    {
        ShutdownSmokeables();
        for (auto &b : Buffers)
            Unload(b.first, b.second);
        CollisionTest::TearDown();
    }

    // Loads a chunk tree from pool memory the way a bundle's chunks are handed out.
    void Load(const std::vector<uint8_t> &bytes, bool init = true)
    {
        uint8_t *buffer = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(16));
        memcpy(buffer, bytes.data(), bytes.size());
        Buffers.push_back({buffer, (int)bytes.size()});
        for (bChunk *c = (bChunk *)buffer; (uint8_t *)c < buffer + bytes.size(); c = c->GetNext())
        {
            if (c->GetID() == BCHUNK_SCENERY_OVERRIDES) LoadSceneryOverrideChunk(c);
            if (c->GetID() == BCHUNK_SCENERY_GROUPS) LoadSceneryGroupChunk(c);
            // Offered every chunk, whatever its ID, unlike the two scenery loaders above.
            LoadSmokeableChunk(c);
        }
        // The first load starts the system once all its chunks are in, since the overrides and
        // groups that decide which props stand come after the section. Later loads find it
        // running, and their sections get dormant bodies without another start.
        if (init && !IsSmokeableSystemActive()) InitSmokeables();
    }
    static void Unload(uint8_t *buffer, int size)
    {
        for (bChunk *c = (bChunk *)buffer; (uint8_t *)c < buffer + size; c = c->GetNext())
        {
            UnloadSmokeableChunk(c);
            UnloadSceneryOverrideChunk(c);
            UnloadSceneryGroupChunk(c);
        }
        // The walk reads each chunk's header to find the next, so the memory goes back after the
        // last chunk is unloaded.
        bFree(buffer);
    }

    // Null can mean two things: no such instance is loaded, or it is loaded but has no dormant
    // body at present.
    static VirginSmokeable *Dormant(int n)
    {
        SmokeableInstance *i = FindSmokeableInstance(n);
        return i != nullptr ? i->CurrentObject.Get() : nullptr;
    }
    // Swaps an instance's dormant body for a live prop. MakeLive runs on the dormant body, so that
    // body is deleted afterwards, and by this function. Null if there was none.
    static Smokeable *Live(int n)
    {
        VirginSmokeable *v = Dormant(n);
        if (v == nullptr) return nullptr;
        Smokeable *s = v->MakeLive();
        delete v;
        return s;
    }
    // Makes a live prop directly from its type, tied to no loaded instance. The position is that
    // of the model's origin; the body's own position lies higher by the type's centre of mass. The
    // 5000 is the model hash, which the names of broken-off pieces are built on.
    static Smokeable *Make(int key, const bVector3 &at)
    {
        Smokeable *s = GetSmokeableCreator(0)(CollisionBody::GetFreeNumber(), FindSmokeableType(key), 5000);
        if (s == nullptr) return nullptr;
        bMatrix4 m;
        bIdentity(&m);
        m.v3 = bVector4(at.x, at.y, at.z, 1.0f);
        s->Place(m, nullptr, nullptr);
        return s;
    }

    std::vector<std::pair<uint8_t *, int>> Buffers;
};

TEST_F(SmokeableTest, TypesAndSectionsLoad)
{
    const SmokeableType *barrel = FindSmokeableType(BARREL);
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->KindIndex, 6);
    EXPECT_EQ(barrel->SurfaceIndex, 26);
    EXPECT_EQ(barrel->ChildTypes[0].Get(), FindSmokeableType(LID));
    EXPECT_EQ(barrel->ChildTypes[1].Get(), FindSmokeableType(SHELL));
    const SmokeableType *odd = FindSmokeableType(ODD);
    // Six keys were written and four are kept. The unknown 99 leaves its place null instead of
    // moving the later ones up.
    EXPECT_EQ(odd->ChildCount, 4);
    EXPECT_EQ(odd->KindIndex, 0);
    EXPECT_EQ(odd->ChildTypes[1].Get(), nullptr);
    // Counts what was loaded, including the two instances that get no body.
    EXPECT_EQ(GetLoadedSmokeableInstances(), 4);
    // Dormant bodies for the prop override and the enabled group's member;
    // the others are consumed.
    ASSERT_NE(Dormant(0), nullptr);
    ASSERT_NE(Dormant(1), nullptr);
    EXPECT_EQ(Dormant(2), nullptr);
    EXPECT_EQ(Dormant(3), nullptr);
    EXPECT_FALSE(IsSmokeableInstanceConsumed(0));
    EXPECT_TRUE(IsSmokeableInstanceConsumed(2));
    EXPECT_TRUE(IsSmokeableInstanceConsumed(3));
    EXPECT_STREQ(Dormant(0)->Name, "VirginSmokeableBARREL");
    // Dormant bodies are numbered -(instance + 1), so instance 0 also gets a negative number.
    EXPECT_EQ(Dormant(0)->Number, -1);
    EXPECT_EQ(Dormant(1)->Number, -2);
    EXPECT_FLOAT_EQ(Dormant(0)->MaxX, 0.3f);
    // The dormant body shows its scenery instance; the one without a body
    // keeps it hidden.
    EXPECT_EQ(GetSceneryOverride(0)->Flags & 0x10, 0);
    // Bit 0x10 is the one that hides the scenery instance.
    EXPECT_EQ(GetSceneryOverride(2)->Flags & 0x10, 0x10);
    EXPECT_FLOAT_EQ(FindSmokeableInstance(0)->Placement.v0.x, 1.0f);
    EXPECT_EQ(CountBodies(COLLISION_BODY_VIRGIN_SMOKEABLE), 2);
}

TEST_F(SmokeableTest, BadSectionsAreRefusedAndPreparedOnesKept)
{
    PropSectionDesc beyond;
    beyond.Section = 102;
    // Two instances from 4095 would run on to 4096. The section is refused as a whole, so 4095 is
    // not found either.
    beyond.FirstInstance = 4095;
    beyond.Instances = {MakePropInstance(BARREL, 0, 1, bVector3(0, 0, 0), 0, bVector3(1, 1, 1)),
                        MakePropInstance(BARREL, 0, 1, bVector3(0, 0, 0), 0, bVector3(1, 1, 1))};
    PropSectionDesc prepared;
    prepared.Section = 103;
    prepared.FirstInstance = 100;
    // Marks the placements as already made orthonormal, so the loader leaves them alone and the
    // first row keeps its length of 2.
    prepared.Prepared = true;
    prepared.Instances = {MakePropInstance(BARREL, 0, 1, bVector3(0, 0, 0), 0, bVector3(1, 1, 1))};
    prepared.Instances[0].Placement.v0 = bVector4(2, 0, 0, 0);
    ChunkWriter w;
    WritePropSection(w, beyond);
    WritePropSection(w, prepared);
    PropSectionDesc overrun = prepared;
    overrun.FirstInstance = 200;
    WritePropSection(w, overrun);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    // The last section claims two instances where its chunk holds one.
    const size_t last = bytes.size() - 112 - 16 + 12;
    // The count is the last word of the 16 bytes before the single 112-byte instance; writing its
    // low byte turns 1 into 2.
    bytes[last] = 2;
    Load(bytes);
    EXPECT_EQ(FindSmokeableInstance(4095), nullptr);
    EXPECT_EQ(FindSmokeableInstance(200), nullptr);
    ASSERT_NE(FindSmokeableInstance(100), nullptr);
    EXPECT_FLOAT_EQ(FindSmokeableInstance(100)->Placement.v0.x, 2.0f);
    // The four from SetUp and the one prepared instance.
    EXPECT_EQ(GetLoadedSmokeableInstances(), 5);
}

TEST_F(SmokeableTest, AReachedDormantPropGoesLiveAndPairs)
{
    // The car's rectangle reaches the barrel; the car itself stops short of it.
    TestCar *car = NewCar(-2.7f, 0, 0.5f, true);
    Step();
    // One step does it all: the dormant body goes, the live one appears, and it is paired with the
    // car that woke it.
    EXPECT_EQ(Dormant(0), nullptr);
    EXPECT_TRUE(IsSmokeableInstanceConsumed(0));
    ASSERT_EQ(CountBodies(COLLISION_BODY_SMOKEABLE), 1);
    bList *list = CollisionBody::GetBodyList();
    Smokeable *live = nullptr;
    for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        if (CollisionBody::FromNode(n)->Kind == COLLISION_BODY_SMOKEABLE)
            live = static_cast<Smokeable *>(CollisionBody::FromNode(n));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->InstanceNumber, 0);
    EXPECT_STREQ(live->Name, "SmokeableBARREL");
    EXPECT_NE(CollisionBodyWitness::Find(car->CollisionBodyOf, live), nullptr);
    // The type's contact values are held within a live prop's.
    EXPECT_FLOAT_EQ(live->GetFriction(nullptr), 0.3f);
    // The type was written with friction 0.1 and restitution 0.2; the first is raised to 0.3 and
    // the second cut to 0.005.
    EXPECT_FLOAT_EQ(live->GetRestitution(nullptr), 0.005f);
    // Unbroken it does not move under the solver.
    EXPECT_EQ(live->GetInverseMass(), 0.0f);
    EXPECT_FALSE(live->IsMovable());
}

TEST_F(SmokeableTest, AnImpactEqualToTheStrengthBreaksLoose)
{
    Smokeable *s = Live(0);
    ASSERT_NE(s, nullptr);
    // Below the strength the impact passes unscaled and wears nothing away: the strength is still
    // 2 afterwards.
    EXPECT_FLOAT_EQ(s->GetImpulseScale(bVector3(1.99f, 0, 0), bVector3(0, 0, -0.5f)), 1.0f);
    EXPECT_FALSE(s->Active);
    EXPECT_FLOAT_EQ(s->Strength, 2.0f);
    // A breaking impact is scaled to what the prop could resist, 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(s->GetImpulseScale(bVector3(4.0f, 0, 0), bVector3(0, 0, -0.5f)), 0.5f);
    EXPECT_TRUE(s->Active);
    EXPECT_EQ(s->Strength, 0.0f);
    EXPECT_TRUE(s->IsMovable());
    EXPECT_GT(s->GetInverseMass(), 0.0f);
    EXPECT_EQ(GetActiveSmokeableCount(), 1);
    EXPECT_EQ(s->BreakEmitterState, 1);
    Smokeable *t = Make(BARREL, bVector3(10, 0, 0.5f));
    // At exactly 2 the scale is 2 / 2 = 1, the same as for a prop that holds, so Active has to
    // tell the two apart.
    EXPECT_FLOAT_EQ(t->GetImpulseScale(bVector3(2.0f, 0, 0), bVector3(0, 0, -0.5f)), 1.0f);
    EXPECT_TRUE(t->Active);
}

TEST_F(SmokeableTest, APropWithoutAShapeCollidesAsAModelBoxAroundTheModelOrigin)
{
    // No collision shape carries the barrel's key: the owned box spans the
    // model's half extents around the model's origin, which lies the centre
    // of mass below the body's reference (0.5 above the origin here).
    static int sModel;
    // The model is just a handle here; the address of a static gives one that is not null.
    gCollisionLinks.CreatePropModel = [](uint32_t, const bMatrix4 *) -> void * { return &sModel; };
    gCollisionLinks.GetPropModelBounds = [](void *, bVector3 *lo, bVector3 *hi) {
        *lo = bVector3(-1.0f, -2.0f, 0.0f);
        *hi = bVector3(1.0f, 2.0f, 3.0f);
        return true;
    };
    gCollisionLinks.DestroyPropModel = [](void *) {};
    Smokeable *s = Make(BARREL, bVector3(10, 0, 0.5f));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->OwnsShape, 1);
    const CollisionShape *box = s->Shape;
    ASSERT_EQ(box->Kind, COLLISION_SHAPE_BOX);
    EXPECT_EQ(box->Centre, bVector3(0.0f, 0.0f, -0.5f));
    // Half of each span: 2, 4 and 3 give 1, 2 and 1.5. The box is not centred on the bounds, whose
    // middle is at z = 1.5, but on the model's origin.
    EXPECT_EQ(box->HalfExtents, bVector3(1.0f, 2.0f, 1.5f));
    // Without model bounds: a cube of half size 0.5 around the origin.
    gCollisionLinks.GetPropModelBounds = nullptr;
    Smokeable *t = Make(BARREL, bVector3(20, 0, 0.5f));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Shape->Centre, bVector3(0.0f, 0.0f, -0.5f));
    EXPECT_EQ(t->Shape->HalfExtents, bVector3(0.5f, 0.5f, 0.5f));
}

TEST_F(SmokeableTest, SubStepsOfAtMostASixtiethOfASecond)
{
    // With the centre of mass 0.5 above the origin, the body starts at z = 2.5, the height the
    // fall is measured against below.
    Smokeable *s = Make(LID, bVector3(0, 0, 2));
    s->Activate();
    // Frame time and expected sub-step: 0.05 s needs three parts, 0.02 s is just over a sixtieth
    // and is halved, and 0.016 s fits in one.
    const float steps[3][2] = {{0.05f, 0.05f / 3.0f}, {0.02f, 0.01f}, {0.016f, 0.016f}};
    for (const auto &st : steps)
    {
        s->Advance(st[0]);
        EXPECT_FLOAT_EQ(gPhysicsSubStep, st[1]) << st[0];
    }
    // It falls under gravity while free.
    EXPECT_LT(s->GetPosition().z, 2.5f);
}

TEST_F(SmokeableTest, UntouchedPropsRevertAfterTwoSeconds)
{
    Smokeable *s = Live(0);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->CheckRevert());
    AdvanceClock(2.01f);
    // A true answer means the prop is gone: no live body is left, so s must not be used after
    // this.
    EXPECT_TRUE(s->CheckRevert());
    EXPECT_NE(Dormant(0), nullptr);
    EXPECT_FALSE(IsSmokeableInstanceConsumed(0));
    EXPECT_EQ(CountBodies(COLLISION_BODY_SMOKEABLE), 0);
    // An activated prop of a type with a lifetime expires after it.
    Smokeable *lid = Make(LID, bVector3(0, 0, 1));
    lid->Activate();
    AdvanceClock(4.9f);
    // Well past two seconds, yet the activated lid stays: its lifetime of 5 counts instead. The
    // next step brings the clock to 5.1 s.
    EXPECT_FALSE(lid->CheckRevert());
    AdvanceClock(0.2f);
    EXPECT_TRUE(lid->CheckRevert());
}

TEST_F(SmokeableTest, PruningRunsByFreeSlotsAndSparesPersistentProps)
{
    std::vector<Smokeable *> props;
    for (int i = 0; i < 27; i++)
        props.push_back(Make(PLAIN, bVector3((float)i, 10, 0.5f)));
    props.push_back(Make(BENCH, bVector3(40, 10, 0.5f)));
    // 27 plain props and a bench take 28 of 32 slots. With four free, pruning waits for its turn:
    // frame 50 does nothing, while frame 435, which is 51 past a multiple of 128, clears all but
    // the bench.
    ASSERT_EQ(GetSmokeablePool()->CountFree(), 4);
    sViewerDistance = 400.0f;
    gWorldTime.FrameCounter = 50;
    UpdateSmokeablePruning();
    EXPECT_EQ(GetSmokeablePool()->CountFree(), 4);
    gWorldTime.FrameCounter = 128 * 3 + 51;
    UpdateSmokeablePruning();
    EXPECT_EQ(GetSmokeablePool()->CountAllocated(), 1);
    EXPECT_EQ(CountBodies(COLLISION_BODY_SMOKEABLE), 1);

    // With three slots free it runs every frame, and urgently: beyond 20 m.
    for (int i = 0; i < 28; i++)
        Make(PLAIN, bVector3((float)i, 20, 0.5f));
    // The bench and 28 new props leave three slots. Frame 7 is not a regular turn and 25 m is far
    // nearer than before, yet the plain props go.
    ASSERT_EQ(GetSmokeablePool()->CountFree(), 3);
    sViewerDistance = 25.0f;
    gWorldTime.FrameCounter = 7;
    UpdateSmokeablePruning();
    EXPECT_EQ(GetSmokeablePool()->CountAllocated(), 1);
    EXPECT_EQ(CountBodies(COLLISION_BODY_SMOKEABLE), 1);
}

TEST_F(SmokeableTest, APropIsBrokenIntoItsChildren)
{
    Smokeable *odd = Make(ODD, bVector3(0, 0, 1));
    CollisionBody *pieces[SMOKEABLE_MAX_CHILDREN];
    // Of its four children read, the unknown key makes none.
    EXPECT_EQ(odd->BreakIntoChildren(pieces), 3);
    // The broken prop itself is gone, so the three pieces are all that is left.
    EXPECT_EQ(CountBodies(COLLISION_BODY_SMOKEABLE), 3);
    Smokeable *first = static_cast<Smokeable *>(pieces[0]);
    EXPECT_EQ(first->ModelHash, bStringHashAppend("_CHILD1", 5000));
    // The pieces are packed without a gap, but each name keeps the child's place in the type: the
    // second piece is child 3.
    EXPECT_EQ(static_cast<Smokeable *>(pieces[1])->ModelHash, bStringHashAppend("_CHILD3", 5000));
    EXPECT_TRUE(first->Active);
    EXPECT_EQ(first->InstanceNumber, -1);
    EXPECT_FLOAT_EQ(first->GetModelMatrix().v3.z, 1.0f);
}

TEST_F(SmokeableTest, SnapshotBringsBackEveryPropAndTheWholeBitmap)
{
    // Instances past 2048 keep their bits too.
    PropSectionDesc far;
    far.Section = 102;
    far.FirstInstance = 3000;
    far.Instances = {MakePropInstance(BARREL, 0, 1, bVector3(200, 0, 0), 0, bVector3(1, 1, 1)),
                     MakePropInstance(BARREL, 1, 1, bVector3(210, 0, 0), 0, bVector3(1, 1, 1))};
    ChunkWriter w;
    WritePropSection(w, far);
    Load(w.Bytes().Bytes());
    ASSERT_NE(Dormant(3000), nullptr);
    ASSERT_NE(Dormant(3001), nullptr);
    Smokeable *live = Live(3001);
    ASSERT_NE(live, nullptr);
    Smokeable *lid = Make(LID, bVector3(5, 5, 1));
    lid->Activate();
    // Numbers are kept because the pointers die with the bodies below, and a restored prop is
    // found again by its number.
    const int liveNumber = live->Number, lidNumber = lid->Number;
    static uint8_t buffer[16384];
    SnapshotStream s;
    s.SetBuffer(buffer, sizeof(buffer));
    s.Start(SNAPSHOT_WRITE);
    DoSnapshotAllSmokeables(&s);
    s.Finish();
    ASSERT_FALSE(s.IsOverflowed());
    const int size = s.Size;

    DestroyAllSmokeableBodies();
    // Clearing the bit by hand means that the check for it below can pass only if the snapshot
    // sets it again.
    SetSmokeableInstanceConsumed(3001, false);
    s.Start(SNAPSHOT_READ);
    DoSnapshotAllSmokeables(&s);
    s.Finish();
    EXPECT_FALSE(s.Failed);
    EXPECT_TRUE(IsSmokeableInstanceConsumed(3001));
    EXPECT_NE(Dormant(3000), nullptr);
    EXPECT_EQ(Dormant(3001), nullptr);
    EXPECT_NE(Dormant(0), nullptr);
    EXPECT_EQ(CountBodies(COLLISION_BODY_SMOKEABLE), 2);
    ASSERT_NE(CollisionBody::GetBodyByNumber(liveNumber), nullptr);
    EXPECT_EQ(static_cast<Smokeable *>(CollisionBody::GetBodyByNumber(liveNumber))->InstanceNumber, 3001);
    EXPECT_TRUE(static_cast<Smokeable *>(CollisionBody::GetBodyByNumber(lidNumber))->Active);
    EXPECT_EQ(GetActiveSmokeableCount(), 1);

    // A creation index other than 0 is refused.
    bool found = false;
    // Finds the lid's record by its contents: number at byte 0, key at 2, creation index at 10.
    // The fields are packed without alignment, hence memcpy, and the bound keeps all 14 bytes
    // inside the written data.
    for (int at = 512; at + 14 <= size && !found; at++)
    {
        int16_t number;
        uint32_t key;
        int32_t index;
        memcpy(&number, buffer + at, 2);
        memcpy(&key, buffer + at + 2, 4);
        memcpy(&index, buffer + at + 10, 4);
        if (number == lidNumber && key == LID && index == 0)
        {
            index = 1;
            memcpy(buffer + at + 10, &index, 4);
            found = true;
        }
    }
    ASSERT_TRUE(found);
    s.Size = size;
    s.Start(SNAPSHOT_READ);
    DoSnapshotAllSmokeables(&s);
    s.Finish();
    EXPECT_TRUE(s.Failed);
    // The lid restored by the earlier read is gone as well: a refused read does not keep the
    // bodies that stood before it.
    EXPECT_EQ(CollisionBody::GetBodyByNumber(lidNumber), nullptr);
}
