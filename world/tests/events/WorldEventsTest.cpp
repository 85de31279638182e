// World events: handler registration, the once-a-frame delivery with kept and
// newly made events, the fixed pools, and the trigger spheres of a section.
#include "base/BoxTree.h"
#include "base/SlotPool.h"
#include "tools/TrackDataWriter.h"
#include "world/sections/SectionSlotTable.h"
#include "world/events/SectionTriggers.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The types delivered so far, in order. It is global because a handler is a plain function that
// gets nothing but the event, and SetUp empties it for each test.
std::vector<uint32_t> sDelivered;

// Stores the type and not the pointer, since an event that is not kept is gone once the dispatch
// ends.
void Record(Event *e)
{
    sDelivered.push_back(e->Type);
}
void Other(Event *) {}

// The pools must exist before a test registers a handler or creates an event, so SetUp makes them.
// Tests may leave handlers and events behind; the test that fills both pools depends on starting
// with them empty.
class WorldEventsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitWorldEventPools();
        sDelivered.clear();
    }
    void TearDown() override { ClearWorldEvents(); }
};

TEST_F(WorldEventsTest, ASecondRegistrationKeepsTheFirstMaskAndCountsAReference)
{
    EXPECT_TRUE(EventHandler::Register(Record, 0x10000));
    EXPECT_TRUE(EventHandler::Register(Record, 0x20000));
    // Both calls succeed, but the second only raises the count: mask 0x20000 is dropped and
    // 0x10000 stays. The handler then needs two Unregister calls before it goes.
    EventHandler *h = EventHandler::Find(Record);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Mask, 0x10000u);
    EXPECT_EQ(h->RefCount, 2);
    EventHandler::Unregister(Record);
    EXPECT_EQ(EventHandler::Find(Record), h);
    EventHandler::Unregister(Record);
    EXPECT_EQ(EventHandler::Find(Record), nullptr);
    EventHandler::Unregister(Record);  // not registered: ignored
    // A null callback or an empty mask is refused outright.
    EXPECT_FALSE(EventHandler::Register(nullptr, 0x10000));
    EXPECT_FALSE(EventHandler::Register(Other, 0));
}

TEST_F(WorldEventsTest, HandlersSeeTheEventsOfTheirMaskInQueueOrder)
{
    // A handler gets an event when its mask and the type share a bit. 0x10003 and 0x40001 match
    // this mask, while 0x20004 goes to Other and so is missing from the list.
    ASSERT_TRUE(EventHandler::Register(Record, 0x10000 | 0x40000));
    ASSERT_TRUE(EventHandler::Register(Other, 0x20000));
    Event::Create(0x10003);
    Event::Create(0x20004);
    Event::Create(0x40001);
    EXPECT_EQ(CountQueuedEvents(), 3);
    DispatchWorldEvents();
    EXPECT_EQ(sDelivered, (std::vector<uint32_t>{0x10003, 0x40001}));
    // Events that are not kept leave the queue and give their slots back after delivery.
    EXPECT_EQ(CountQueuedEvents(), 0);
    EXPECT_EQ(GetEventSlotPool()->CountAllocated(), 0);
}

// The event the handler below tries to delete during its own delivery; null turns that attempt
// off.
Event *sKeptEvent;
// Changes the queue from inside a dispatch in two ways: it adds an event when 0x10001 arrives, and
// it asks to delete the very event it was given.
void MakeOneWhileDelivering(Event *e)
{
    sDelivered.push_back(e->Type);
    if (e->Type == 0x10001)
        Event::Create(0x10009);
    if (e == sKeptEvent)
        Event::Delete(e);  // the event being delivered is not deleted
}

TEST_F(WorldEventsTest, EventsMadeDuringADispatchComeNextTimeAfterTheKeptOnes)
{
    ASSERT_TRUE(EventHandler::Register(MakeOneWhileDelivering, 0x10000));
    Event::Create(0x10001);
    sKeptEvent = Event::Create(0x10002);
    sKeptEvent->Keep = 1;
    DispatchWorldEvents();
    EXPECT_EQ(sDelivered, (std::vector<uint32_t>{0x10001, 0x10002}));
    // 0x10001 is gone, 0x10002 survived both the delivery and the delete request, and 0x10009
    // waits behind it. The new event was not delivered in the pass that made it, so a handler that
    // creates events cannot keep one dispatch running forever.
    ASSERT_EQ(CountQueuedEvents(), 2);
    EXPECT_EQ(GetFirstQueuedEvent(), sKeptEvent);
    EXPECT_EQ(GetNextQueuedEvent(sKeptEvent)->Type, 0x10009u);
    sDelivered.clear();
    // Stops the handler from asking for the deletion again, so the second pass shows the plain
    // life of a kept event. 0x10001 is not delivered again, so no further 0x10009 is made.
    sKeptEvent = nullptr;
    DispatchWorldEvents();
    EXPECT_EQ(sDelivered, (std::vector<uint32_t>{0x10002, 0x10009}));
    EXPECT_EQ(CountQueuedEvents(), 1) << "the kept event stays";
}

Event *sVictim;
// Clears the pointer after the first deletion. The handler runs again for 0x10003, and without
// this it would delete an event that is already gone.
void DeleteAnother(Event *)
{
    if (sVictim != nullptr)
        Event::Delete(sVictim);
    sVictim = nullptr;
}

TEST_F(WorldEventsTest, AHandlerMayDeleteAnotherQueuedEvent)
{
    ASSERT_TRUE(EventHandler::Register(DeleteAnother, 0x10000));
    ASSERT_TRUE(EventHandler::Register(Record, 0x10000));
    Event::Create(0x10001);
    sVictim = Event::Create(0x10002);
    Event::Create(0x10003);
    // The victim is deleted while 0x10001 is being delivered, when it is next in the queue. The
    // dispatch must step over it to 0x10003 without losing its place, and no slot may stay
    // allocated.
    DispatchWorldEvents();
    EXPECT_EQ(sDelivered, (std::vector<uint32_t>{0x10001, 0x10003}));
    EXPECT_EQ(GetEventSlotPool()->CountAllocated(), 0);
}

TEST_F(WorldEventsTest, ThePoolsHoldSixtyEventsAndTwentyHandlers)
{
    for (int i = 0; i < EVENT_SLOT_COUNT; i++)
        ASSERT_NE(Event::Create(0x10000 + i), nullptr) << i;
    EXPECT_EQ(Event::Create(0x10000), nullptr);
    // Deleting one event frees exactly the slot that the next Create needs.
    Event *first = GetFirstQueuedEvent();
    Event::Delete(first);
    EXPECT_NE(Event::Create(0x10000), nullptr);
    // The callbacks must be 21 different functions, because registering the same one again would
    // only raise its count and take no slot. The last, callbacks[20], is the one too many.
    void (*const callbacks[21])(Event *) = {
        [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {},
        [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {},
        [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {}, [](Event *) {},
        [](Event *) {}, [](Event *) {}, [](Event *) {}};
    for (int i = 0; i < EVENT_HANDLER_SLOT_COUNT; i++)
        ASSERT_TRUE(EventHandler::Register(callbacks[i], 0x10000)) << i;
    EXPECT_FALSE(EventHandler::Register(callbacks[20], 0x10000));
}

TriggerSphereDesc Sphere(uint32_t type, float x, float radius)
{
    return {1, type, 0x1234, bVector3(x, 0.0f, 0.0f), radius};
}

// TearDown clears the queued events before the Tree member is destroyed, so the triggers they
// point to are still loaded at that moment.
class TriggerSphereTest : public WorldEventsTest
{
  protected:
    // Version 2 is the one the loader takes up. The section number is fixed at 101, which the
    // checks below pass back.
    void Load(const std::vector<TriggerSphereDesc> &spheres, uint32_t version = 2)
    {
        ChunkWriter w;
        WriteSectionTriggerChunk(w, 101, spheres, version);
        ASSERT_TRUE(Tree.Load(w));
    }
    LoadedTree Tree;
};

TEST_F(TriggerSphereTest, APointOnASphereDoesNotFireItAndOneInsideDoes)
{
    Load({Sphere(EVENT_TRIGGER_BUSH, 0.0f, 2.0f), Sphere(0x10005, 10.0f, 1.0f)});
    // The point is 2 from the centre of a sphere of radius 2, and the edge does not count as
    // inside. At 1.5 it does. The second sphere spans 9 to 11 on the x axis and is never hit.
    EXPECT_EQ(CheckTriggerSpheres(bVector3(2.0f, 0.0f, 0.0f), 101), nullptr);
    // The result is a list ended by a null entry, or null itself when nothing fired. The same
    // events are also put in the queue, hence the count of 1.
    Event **fired = CheckTriggerSpheres(bVector3(1.5f, 0.0f, 0.0f), 101);
    ASSERT_NE(fired, nullptr);
    ASSERT_NE(fired[0], nullptr);
    EXPECT_EQ(fired[0]->Type, (uint32_t)EVENT_TRIGGER_BUSH);
    EXPECT_EQ(fired[0]->Trigger->Key, 0x1234u);
    EXPECT_EQ(fired[1], nullptr);
    EXPECT_EQ(CountQueuedEvents(), 1);
    EXPECT_EQ(CheckTriggerSpheres(bVector3(1.5f, 0.0f, 0.0f), 102), nullptr) << "no triggers there";
    ASSERT_TRUE(Tree.Unload());
    EXPECT_EQ(SectionSlotTable::Get(101), nullptr);
    EXPECT_EQ(CheckTriggerSpheres(bVector3(1.5f, 0.0f, 0.0f), 101), nullptr);
}

TEST_F(TriggerSphereTest, MoreThanFortyHitsGiveForty)
{
    std::vector<TriggerSphereDesc> spheres;
    // The centres run from 0 to 4.4 with a radius of 10, so all 45 spheres contain the origin and
    // only the limit can lower the count.
    for (int i = 0; i < 45; i++)
        spheres.push_back(Sphere(0x10005, 0.1f * i, 10.0f));
    Load(spheres);
    Event **fired = CheckTriggerSpheres(bVector3(0.0f, 0.0f, 0.0f), 101);
    ASSERT_NE(fired, nullptr);
    int count = 0;
    while (fired[count] != nullptr)
        count++;
    EXPECT_EQ(count, MAX_TRIGGERED_EVENTS);
    // The five spheres over the limit leave no events in the queue either.
    EXPECT_EQ(CountQueuedEvents(), MAX_TRIGGERED_EVENTS);
}

TEST_F(TriggerSphereTest, AnotherVersionIsLeftAlone)
{
    // The load itself still succeeds, since Load asserts it, but the section gets no slot and so
    // has no triggers.
    Load({Sphere(0x10005, 0.0f, 2.0f)}, 3);
    EXPECT_EQ(SectionSlotTable::Get(101), nullptr);
    EXPECT_EQ(CheckTriggerSpheres(bVector3(0.0f, 0.0f, 0.0f), 101), nullptr);
}

TEST_F(TriggerSphereTest, ATreeNamingAnAncestorAndItemsPastTheSpheresAreRefused)
{
    ChunkWriter w;
    WriteSectionTriggerChunk(w, 101, {Sphere(0x10005, 0.0f, 2.0f), Sphere(0x10006, 0.5f, 2.0f)});
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    // The nodes start 16 bytes into the tree payload. FindChunkPayload gives 0 when the chunk is
    // absent, which would make this offset 16, the value ruled out below.
    const size_t tree = FindChunkPayload(bytes, BCHUNK_TRIGGER_TREE) + 16;
    const size_t header = FindChunkPayload(bytes, BCHUNK_TRIGGER_HEADER);
    ASSERT_NE(header, 0u);
    ASSERT_NE(tree, 16u);
    // The header claims 9 spheres; only two are there.
    const uint32_t nine = 9;
    std::memcpy(bytes.data() + header + 16, &nine, 4);
    // The leaf names sphere 7, which does not exist, after sphere 1.
    const uint16_t seven = 7;
    // The item numbers follow the single node. This replaces the first one, so sphere 0 is no
    // longer named and only 0x10006 can fire, although the point lies in both spheres.
    std::memcpy(bytes.data() + tree + sizeof(BoxTreeNode), &seven, 2);
    {
        // LoadedTree copies the bytes, so each damaged form needs a fresh load. The inner scope
        // unloads this one before the next takes section 101. The claimed 9 is cut to the 2
        // spheres present.
        LoadedTree loaded(bytes);
        EXPECT_EQ(SectionSlotTable::Get(101)->Triggers->TriggerCount, 2u);
        Event **fired = CheckTriggerSpheres(bVector3(0.2f, 0.0f, 0.0f), 101);
        ASSERT_NE(fired, nullptr);
        EXPECT_EQ(fired[0]->Type, 0x10006u);
        EXPECT_EQ(fired[1], nullptr);
    }
    // Drops the event that came from the tree just unloaded.
    ClearWorldEvents();
    // Make the root an inner node whose child is the root itself.
    BoxTreeNode *root = (BoxTreeNode *)(bytes.data() + tree);
    // A child count makes the node an inner one, and child 0 is the node itself, so a search
    // following it would never end. The loader drops the whole tree, and the section stays but
    // fires nothing.
    root->ChildCount = 1;
    const uint16_t self = 0;
    std::memcpy(bytes.data() + tree + sizeof(BoxTreeNode), &self, 2);
    LoadedTree loaded(bytes);
    EXPECT_TRUE(SectionSlotTable::Get(101)->Triggers->Tree.IsNull());
    EXPECT_EQ(CheckTriggerSpheres(bVector3(0.2f, 0.0f, 0.0f), 101), nullptr);
}
}  // namespace
