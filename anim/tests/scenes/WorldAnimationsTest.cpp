// World animations: trees from the pending entity records, instances by filter, doors and generic
// messages, and the controllers' snapshot.
#include "anim/WorldAnimations.h"
#include "anim/AnimPools.h"
#include "anim/banks/AnimBanks.h"
#include "anim/banks/AnimGraphics.h"
#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/StringHash.h"
#include "base/bSystemMemory.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "race/world/SpaceNode.h"
#include "tools/AnimImageWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoWorldAnimations.h"
#include "tools/DemoSkeleton.h"
#include "tools/ElfImageWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// An entity without a clip gets hash 0 and no channels, and its actor is then made without a
// controller. The matrix is set to identity through elements 0, 5, 10 and 15, the diagonal of a 4
// by 4 matrix.
WorldAnimEntityRecord Entity(const char *name, const char *clip, int8_t parent)
{
    WorldAnimEntityRecord e{};
    e.Kind = 1;
    e.NameHash = bStringHash(name);
    e.ClipBaseHash = clip != nullptr ? bStringHash(clip) : 0;
    e.Channels = clip != nullptr ? 1 : 0;
    e.ParentIndex = parent;
    for (int i = 0; i < 4; i++) e.Matrix[i * 5] = 1.0f;
    return e;
}

// The filter and the targets stay zero, so by default an instance is bound to no event and no
// door. A test fills in what it needs before adding the record.
WorldAnimInstanceRecord Instance(const char *tree)
{
    WorldAnimInstanceRecord r{};
    r.TreeKey = bStringHash(tree);
    for (int i = 0; i < 4; i++) r.Placement[i * 5] = 1.0f;
    return r;
}

// The record is written as its raw bytes, so T has to be a plain structure laid out as the loaders
// read it. The alignment applies to the next payload only and is therefore asked for each time.
template <typename T> void Add(ChunkWriter *w, uint32_t id, const T &record)
{
    w->AlignNextPayload(16);
    w->AddChunk(id, &record, sizeof(record));
}

// Builds one stream with a skeleton, a clip bank, two trees and four instance records, and loads
// it before each test. No instances are made until a test calls CreateWorldAnimations, so that it
// can set the race situation first.
class WorldAnimationsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitAnimationMemoryHooks();
        InitSpaceNodePool();
        std::vector<uint8_t> tree;
        AppendDemoSkeletonChunks(&tree);
        AnimImageWriter bank;
        // The clip is stored as "Door_t" while the entities refer to it as "Door": they carry the
        // hash of the base name, without the ending.
        bank.AddBank("PropMoves", {{"Door_t", bank.AddGroup({bank.AddSampledChannel({20}, {{0.0f}, {1.0f}})}, 30, 30)}});
        ChunkWriter w;
        w.Bytes().WriteBytes(tree.data(), tree.size());
        AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, bank.Build());
        // Tree "Door": the root and a panel below it; tree "Sign": one entity without clips.
        Add(&w, BCHUNK_WORLD_ANIM_ENTITY, Entity("Door", "Door", -1));
        // Parent index 0 counts within the records pending for this tree, where the root is number
        // 0. The entities must stand before their tree chunk, which takes what is pending and
        // leaves nothing for the next tree.
        Add(&w, BCHUNK_WORLD_ANIM_ENTITY, Entity("Panel", "Door", 0));
        WorldAnimTreeRecord t{};
        t.Key = bStringHash("Door");
        Add(&w, BCHUNK_WORLD_ANIM_TREE, t);
        Add(&w, BCHUNK_WORLD_ANIM_TREE, WorldAnimTreeRecord{bStringHash("Empty"), {}, {}}); // nothing pending
        Add(&w, BCHUNK_WORLD_ANIM_ENTITY, Entity("Sign", nullptr, 7)); // a parent beyond the records: a root
        t.Key = bStringHash("Sign");
        Add(&w, BCHUNK_WORLD_ANIM_TREE, t);
        WorldAnimInstanceRecord door = Instance("Door");
        // A door message reaches this instance only while gWorldAnimDoorTarget holds the same
        // hash.
        door.Target1 = bStringHash("GarageDoor");
        Add(&w, BCHUNK_WORLD_ANIM_INSTANCE, door);
        WorldAnimInstanceRecord filtered = Instance("Door");
        filtered.Filter[0] = 5; // max1
        filtered.Filter[1] = 1; // min1
        Add(&w, BCHUNK_WORLD_ANIM_INSTANCE, filtered);
        Add(&w, BCHUNK_WORLD_ANIM_INSTANCE, Instance("Sign"));
        // No tree has this key, so the record never adds to a count: of the four records here at
        // most three become instances.
        Add(&w, BCHUNK_WORLD_ANIM_INSTANCE, Instance("NoSuchTree"));
        mSize = w.Bytes().Size();
        mBuffer = (uint8_t *)bMalloc((int)mSize, ALLOC_ALIGN(16));
        std::memcpy(mBuffer, w.Bytes().Data(), mSize);
        // Each chunk is offered to all five loaders, and the one that knows its id takes it. The
        // walk keeps the order of the stream, which the pending entities depend on.
        for (bChunk *c = First(); c < End(); c = c->GetNext())
        {
            LoadSkeletonChunk(c);
            LoadAnimationBankChunk(c);
            LoadWorldAnimEntityChunk(c);
            LoadWorldAnimTreeChunk(c);
            LoadWorldAnimInstanceChunk(c);
        }
    }
    void TearDown() override
    {
        // Instances go first, because their actors and controllers use the trees and clips
        // unloaded below. The queued nodes are released next, and the chunks are unloaded in the
        // reverse order of loading while the buffer still exists.
        ShutdownWorldAnimations(true, false);
        // The race situation and the door target are globals, so they are put back for the next
        // test.
        SetWorldAnimRaceSituation(-1, -1);
        gWorldAnimDoorTarget = 0;
        ReleaseQueuedSpaceNodes();
        for (bChunk *c = First(); c < End(); c = c->GetNext())
        {
            UnloadWorldAnimInstanceChunk(c);
            UnloadWorldAnimTreeChunk(c);
            UnloadWorldAnimEntityChunk(c);
            UnloadAnimationBankChunk(c);
            UnloadSkeletonChunk(c);
        }
        bFree(mBuffer);
        ZJGL::DestroyAnimMemoryPools();
        ZJGL::gSymbolTypes.Destroy();
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
    }
    bChunk *First() const { return (bChunk *)mBuffer; }
    bChunk *End() const { return (bChunk *)(mBuffer + mSize); }

    // Returns the first instance with this tree and mode, or null. Several instances can share a
    // tree, as both door records do for events that pass the filter. The list ends at EndOfList
    // and not at null.
    WorldAnimInstance *Find(const char *tree, int mode)
    {
        bTList<WorldAnimInstance> *list = GetWorldAnimInstances();
        for (WorldAnimInstance *i = list->GetHead(); i != list->EndOfList(); i = i->GetNext())
            if (i->TreeKey == bStringHash(tree) && i->Mode == mode) return i;
        return nullptr;
    }

    uint8_t *mBuffer = nullptr;
    size_t mSize = 0;
};
} // namespace

TEST_F(WorldAnimationsTest, TreesTakeThePendingRecordsAndInstancesFollowTheirFilter)
{
    EXPECT_EQ(CountWorldAnimTrees(), 2) << "a tree chunk with nothing pending makes no tree";
    struct Case
    {
        int EventId;
        int Instances;
    };
    // The filter (5, 1, 0, 0) keeps remainders 1..5 and 00; the door, the sign and the filtered door.
    for (Case c : {Case{4101, 3}, Case{4105, 3}, Case{4100, 3}, Case{4106, 2}, Case{4199, 2}})
    {
        SetWorldAnimRaceSituation(c.EventId, 0);
        CreateWorldAnimations();
        EXPECT_EQ(CountWorldAnimInstances(), c.Instances) << c.EventId;
        // This drops the instances but keeps the trees and records, so the next case can create
        // from them again. Without it the counts would mix two events.
        ShutdownWorldAnimations(false, false);
    }
    // Event 4106 leaves out the filtered door, so the search for a door below can find only the
    // one with a target.
    SetWorldAnimRaceSituation(4106, 0);
    CreateWorldAnimations();
    WorldAnimInstance *door = Find("Door", WORLD_ANIM_MESSAGE_DRIVEN);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->Actors.CountElements(), 2);
    ASSERT_NE(door->Root, nullptr);
    EXPECT_EQ(door->Actors.GetTail()->Node->Parent, door->Root->Node) << "the panel hangs below the root";
    WorldAnimInstance *sign = Find("Sign", WORLD_ANIM_FREE_RUNNING);
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->Actors.GetHead()->Ctrl, nullptr) << "no clips: a static model";
    EXPECT_EQ(sign->Actors.GetHead()->Node->Parent, nullptr);
}

// More instance records than the pool holds: the instances past the pool are skipped whole (with a
// message), those made keep every actor and controller, and a shutdown gives every slot back.
TEST_F(WorldAnimationsTest, AFullInstancePoolSkipsTheRestWhole)
{
    ChunkWriter w;
    // Together with the fixture's door and sign, six more instances are asked for than there are
    // slots. The filtered door is out because of the event set below.
    for (int i = 0; i < WORLD_ANIM_INSTANCE_SLOTS + 4; i++) Add(&w, BCHUNK_WORLD_ANIM_INSTANCE, Instance("Door"));
    const size_t size = w.Bytes().Size();
    uint8_t *extra = (uint8_t *)bMalloc((int)size, ALLOC_ALIGN(16));
    std::memcpy(extra, w.Bytes().Data(), size);
    for (bChunk *c = (bChunk *)extra; c < (bChunk *)(extra + size); c = c->GetNext()) LoadWorldAnimInstanceChunk(c);
    SetWorldAnimRaceSituation(4106, 0);
    // The second round repeats the counts on the same pools. A slot lost in the first shutdown, be
    // it of an instance, an actor or a controller, would make it fall short.
    for (int round = 0; round < 2; round++)
    {
        CreateWorldAnimations();
        EXPECT_EQ(CountWorldAnimInstances(), WORLD_ANIM_INSTANCE_SLOTS);
        int controllers = 0;
        bTList<WorldAnimInstance> *list = GetWorldAnimInstances();
        for (WorldAnimInstance *i = list->GetHead(); i != list->EndOfList(); i = i->GetNext())
        {
            if (i->TreeKey != bStringHash("Door")) continue;
            EXPECT_EQ(i->Actors.CountElements(), 2);
            for (WorldAnimActor *a = i->Actors.GetHead(); a != i->Actors.EndOfList(); a = a->GetNext())
                controllers += a->Ctrl != nullptr ? 1 : 0;
        }
        // The sign takes one slot and has no controller; the remaining slots are doors with a root
        // and a panel, two controllers each. A lower sum would mean that an instance was made only
        // in part.
        EXPECT_EQ(controllers, 2 * (WORLD_ANIM_INSTANCE_SLOTS - 1)) << "every door made but the sign has both";
        ShutdownWorldAnimations(false, false);
        // The shutdown only queues the nodes. Without this release the next round would start with
        // those nodes still in use.
        ReleaseQueuedSpaceNodes(); // as the frame's end does
        EXPECT_EQ(CountWorldAnimInstances(), 0);
    }
    // The records are unloaded before their buffer is freed, while the instances made from them
    // are already gone.
    for (bChunk *c = (bChunk *)extra; c < (bChunk *)(extra + size); c = c->GetNext()) UnloadWorldAnimInstanceChunk(c);
    bFree(extra);
}

TEST_F(WorldAnimationsTest, DoorMessagesOpenThenCloseAndGenericOnesPlaceTheClip)
{
    SetWorldAnimRaceSituation(4106, 0);
    CreateWorldAnimations();
    WorldAnimInstance *door = Find("Door", WORLD_ANIM_MESSAGE_DRIVEN);
    ASSERT_NE(door, nullptr);
    CWorldAnimCtrl *c = door->Root->Ctrl;
    ASSERT_NE(c, nullptr);
    const float length = c->ClipLength;
    ASSERT_GT(length, 0.0f);
    EXPECT_EQ(c->PlayState, 0) << "a door waits to be told";
    // A whole second passes without a message, and the clip must not have moved.
    UpdateWorldAnimations(1.0f);
    EXPECT_EQ(c->ClipTime, 0.0f);

    // The door target is still 0 here, so the same message that opens the door a few lines down
    // has to leave it alone.
    SendWorldAnimMessage(WorldAnimDoorMessage(), 0, 0, 1.0f, 30.0f);
    EXPECT_EQ(c->PlayState, 0) << "not the shop's door";
    gWorldAnimDoorTarget = bStringHash("GarageDoor");
    SendWorldAnimMessage(WorldAnimDoorMessage(), 0, 0, 1.0f, 30.0f);
    EXPECT_EQ(c->PlayState, 1);
    // The last value of the message is the time the clip is to take: the rate is the clip's length
    // divided by it, so 60 in place of 30 would run it at half the speed.
    EXPECT_FLOAT_EQ(c->RateScale, length / 30.0f);
    // 40 times 30 ticks of a thirtieth of a second make 40 seconds. The controller has to stop by
    // itself at the end, as the loop runs on regardless.
    for (int i = 0; i < 40 * 30; i++) UpdateWorldAnimations(1.0f / 30.0f);
    EXPECT_EQ(c->PlayState, 2) << "open and stopped";
    EXPECT_EQ(c->PingPongDirection, 1);
    EXPECT_NEAR(c->ClipTime, length, 1.0f) << "at the end, within the last tick's reflection";

    // The fourth value is now 0 where it was 1 for opening. The clip runs backwards from where it
    // stopped, and the direction falls back from 1 to 0.
    SendWorldAnimMessage(WorldAnimDoorMessage(), 0, 0, 0.0f, 30.0f);
    for (int i = 0; i < 40 * 30; i++) UpdateWorldAnimations(1.0f / 30.0f);
    EXPECT_EQ(c->PlayState, 2);
    EXPECT_NEAR(c->ClipTime, 0.0f, 1.0f) << "the second message closes it";
    EXPECT_EQ(c->PingPongDirection, 0);

    CWorldAnimCtrl *panel = door->Actors.GetTail()->Ctrl;
    const int state = panel->PlayState;
    // A generic message names an entity and not a door target. With a last value of 0 the clip is
    // placed at once, here at half its length, and the play state stays as it was.
    SendWorldAnimMessage(WorldAnimGenericMessage(), bStringHash("Panel"), 0, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(panel->ClipTime, length * 0.5f);
    EXPECT_EQ(panel->PlayState, state);
    EXPECT_NEAR(c->ClipTime, 0.0f, 1.0f) << "only the named entity";
}

TEST_F(WorldAnimationsTest, TheSnapshotCarriesFiveValuesPerControllerAndRefusesInsaneOnes)
{
    SnapshotStream s;
    s.Init("WA");
    // Nothing has been created yet, and the false return tells the caller that there was no
    // controller to visit.
    EXPECT_FALSE(SnapshotWorldAnimations(&s)) << "no controller: nothing visited";
    SetWorldAnimRaceSituation(4106, 0);
    CreateWorldAnimations();
    CWorldAnimCtrl *c = Find("Door", WORLD_ANIM_MESSAGE_DRIVEN)->Root->Ctrl;
    // Five different values, so that two fields swapped between writing and reading would be
    // noticed. They are also exact in binary, which allows the plain equality checks below.
    c->ClipTime = 7.5f;
    c->StartDelay = 1.0f;
    c->CycleDelay = 2.0f;
    c->ElapsedStartDelay = 0.25f;
    c->ElapsedCycleDelay = 0.5f;
    s.Start(SNAPSHOT_WRITE);
    ASSERT_TRUE(SnapshotWorldAnimations(&s));
    s.Finish();
    // 2 controllers times 5 values times 4 bytes make 40; the sign has no controller and adds
    // nothing.
    EXPECT_EQ(s.Size, 2 * 5 * 4) << "the door's two controllers, five values each";
    // Cleared so that the values checked next can only have come from the stream.
    c->ClipTime = c->StartDelay = c->CycleDelay = c->ElapsedStartDelay = c->ElapsedCycleDelay = 0.0f;
    s.Start(SNAPSHOT_READ);
    SnapshotWorldAnimations(&s);
    s.Finish();
    EXPECT_EQ(c->ClipTime, 7.5f);
    EXPECT_EQ(c->StartDelay, 1.0f);
    EXPECT_EQ(c->CycleDelay, 2.0f);
    EXPECT_EQ(c->ElapsedStartDelay, 0.25f);
    EXPECT_EQ(c->ElapsedCycleDelay, 0.5f);

    const float nan = std::nanf("");
    // The root's controller is visited first and its clip time is its first value, so bytes 0 to 3
    // hold the clip time and bytes 4 to 7 the start delay. A value that is not a number is read as
    // 0, and 1.0e9 must come back as no more than 1.0e6.
    std::memcpy(s.Data, &nan, 4);
    const float huge = 1.0e9f;
    std::memcpy(s.Data + 4, &huge, 4);
    s.Start(SNAPSHOT_READ);
    SnapshotWorldAnimations(&s);
    s.Finish();
    EXPECT_EQ(c->ClipTime, 0.0f);
    EXPECT_LE(c->StartDelay, 1.0e6f);
}

TEST_F(WorldAnimationsTest, TheDemoCircuitHasAWaitingGarageDoorAWavingFlagAndAPlaneInPlace)
{
    // Clears what the fixture loaded, so that the demo's trees and instances are the ones under
    // test.
    ShutdownWorldAnimations(true, false);
    ChunkWriter w;
    AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, BuildDemoWorldAnimBankImage());
    WriteDemoWorldAnimationChunks(w);
    const size_t size = w.Bytes().Size();
    uint8_t *buffer = (uint8_t *)bMalloc((int)size, ALLOC_ALIGN(16));
    std::memcpy(buffer, w.Bytes().Data(), size);
    bChunk *first = (bChunk *)buffer, *end = (bChunk *)(buffer + size);
    for (bChunk *c = first; c < end; c = c->GetNext())
    {
        LoadAnimationBankChunk(c);
        LoadWorldAnimEntityChunk(c);
        LoadWorldAnimTreeChunk(c);
        LoadWorldAnimInstanceChunk(c);
    }
    CreateWorldAnimations();
    WorldAnimInstance *door = Find(DEMO_GARAGE_DOOR_TREE, WORLD_ANIM_MESSAGE_DRIVEN);
    WorldAnimInstance *flag = Find(DEMO_FLAG_TREE, WORLD_ANIM_FREE_RUNNING);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(flag, nullptr);
    ASSERT_EQ(door->Actors.CountElements(), 2);
    EXPECT_EQ(door->Root->Ctrl, nullptr) << "the frame stands still";
    CWorldAnimCtrl *panel = door->Actors.GetTail()->Ctrl;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ClipLength, (float)DEMO_GARAGE_DOOR_CLIP_FRAMES);
    ASSERT_EQ(flag->Actors.CountElements(), 2);
    EXPECT_EQ(flag->Root->Ctrl, nullptr) << "the flag's root stands still";
    CWorldAnimCtrl *cloth = flag->Actors.GetTail()->Ctrl;
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->PlayState, 1);
    // Unlike a last value of 0, which only places the clip, 60 plays it over 60 frames, two
    // seconds at 30 frames a second.
    SendWorldAnimMessage(WorldAnimGenericMessage(), bStringHash("DemoGarageDoor_Panel"), 0, 0.0f, 60.0f); // 60 frames
    gWorldAnimWakeTime = 10.0f; // evaluated as if seen
    // 85 ticks are about 2.83 seconds: past the two seconds the panel needs to open, yet under the
    // three that the check of the plane's path allows for.
    for (int i = 0; i < 85; i++) UpdateWorldAnimations(1.0f / 30.0f); // the cloth mid-wave
    EXPECT_EQ(panel->PlayState, 2);
    EXPECT_GT(panel->ClipTime, DEMO_GARAGE_DOOR_CLIP_FRAMES - 2.0f) << "open after two seconds";

    // Animated, each prop stays where its instance puts it: the waving cloth at the flag's place
    // (give or take its bone's offset in the default skeleton), the plane on its path high above
    // the circuit.
    const WorldAnimInstanceRecord *flagRecord = flag->Record;
    SpaceNode *clothNode = flag->Actors.GetTail()->Node;
    // The world matrix is brought up to date before it is read. Its fourth row v3 holds the
    // position, to be compared with elements 12 to 14 of the instance's placement.
    clothNode->UpdateWorldTransform();
    const float dx = clothNode->World.v3.x - flagRecord->Placement[12];
    const float dy = clothNode->World.v3.y - flagRecord->Placement[13];
    const float dz = clothNode->World.v3.z - flagRecord->Placement[14];
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 1.5f)
        << "the cloth at " << clothNode->World.v3.x << " " << clothNode->World.v3.y << " " << clothNode->World.v3.z;
    // An unturned node has 0 in this element, so a clear difference from 0 shows that the clip's
    // rotation reached the node.
    EXPECT_GT(std::fabs(clothNode->World.v0.y), 0.01f) << "the cloth is turned by its clip";
    bVector3 plane;
    bool waiting = true;
    // The plane's tree and its entity share one name, so the same hash serves for both arguments.
    ASSERT_TRUE(GetWorldAnimEntityPosition(bStringHash(DEMO_PLANE_TREE), bStringHash(DEMO_PLANE_TREE), &plane, &waiting));
    // The plane flies along x: height and z must equal the centre's, while x may lie up to half
    // the run to either side.
    EXPECT_NEAR(plane.y, DEMO_PLANE_CENTRE[1], 1e-3f);
    EXPECT_NEAR(plane.z, DEMO_PLANE_CENTRE[2], 1e-3f);
    EXPECT_GT(plane.x, DEMO_PLANE_CENTRE[0] - DEMO_PLANE_HALF_RUN) << "under three seconds along its run";
    EXPECT_LT(plane.x, DEMO_PLANE_CENTRE[0] + DEMO_PLANE_HALF_RUN);
    // TearDown does not reset this value, so it is put back here.
    gWorldAnimWakeTime = 0.0f;
    ShutdownWorldAnimations(true, false);
    for (bChunk *c = first; c < end; c = c->GetNext()) UnloadAnimationBankChunk(c);
    bFree(buffer);
}
