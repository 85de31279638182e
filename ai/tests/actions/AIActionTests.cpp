// The AI's actions as objects: their slot pool, their time limits and end
// tests by status, and their blocks, written and read back through the
// pointer block that recreates them, over an action already held and for
// type numbers that have no class.
#include "ai/actions/AIAction.h"
#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/actions/TrafficActions.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/TrafficIntersection.h"
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "tools/AIDataWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace aitest
{
namespace
{

// Runs the AI's actions through their slot pool, their time limits and their snapshot blocks. The
// block tests share one path: CreateBlankAction makes an action by type number, Fill gives it
// telling values, Pass writes it to a buffer, and a second Pass reads that buffer into an action
// pointer, empty or already holding something. The free slots of the pool, which the whole AI
// shares, then show whether an action was lost. The type list skips 10 and 14, numbers without a
// class that the last test uses as refused types.
const int kClassTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21};

// Adds the snapshot helpers and a crossing to the action tests' set-up. Actions made here come
// from the shared pool and are deleted by the test that made them, before the pool counts are
// compared.
class AIActionTest : public ActionTest
{
  protected:
    SlotPool *Pool() { return GetAIPool(AI_POOL_ACTIONS); }

    // One snapshot pass of the pointer block in the mode over the buffer;
    // returns the bytes used.
    static int Pass(SnapshotStream *s, uint8_t *buffer, int capacity, SnapshotMode mode, AIAction **action,
                    int size = 0)
    {
        // A read needs the size that the write pass returned, because the buffers are larger than
        // the record and the stream cannot tell where the written bytes end. The position is taken
        // before Finish and so counts the block alone.
        s->SetBuffer(buffer, capacity);
        if (mode == SNAPSHOT_READ) s->Size = size;
        s->Start(mode);
        SnapshotActionPtr(s, action);
        const int used = s->Position;
        s->Finish();
        return used;
    }

    // The checksum of an action's pointer block.
    static std::vector<uint8_t> Checksum(AIAction **action)
    {
        // A hash pass puts its result in the buffer as a write does. Cut to the bytes used, two
        // results compare by length as well as by content.
        std::vector<uint8_t> hash(4096);
        SnapshotStream s;
        const int n = Pass(&s, hash.data(), (int)hash.size(), SNAPSHOT_HASH, action);
        hash.resize((size_t)n);
        return hash;
    }

    // Gives every field of an action, its own and its base's, a value of its own.
    void Fill(AIAction *a, Car *car)
    {
        // The base's fields come first and hold for every type; the switch then sets what the
        // class adds. Types without a case, such as the plain drive, are tested on the base's
        // fields alone.
        a->TargetSpeed = 17.5f;
        a->HoldTime = 1.25f;
        a->ThirdValue = 2.0f;
        a->UseRouteSpeed = 0;
        a->CatchUpAllowed = 0;
        a->NitrousRequested = 1;
        a->Priority = 321;
        a->Status = AI_PLAN_ABANDONED;
        // Two points, so that a copy's target can be checked by its count as well.
        a->Target.AddPoint(bVector3(10, 2, 0), 1, 3, 2, false, nullptr);
        a->Target.AddPoint(bVector3(20, 2, 0), 1, 4, 2, false, nullptr);
        Avoidable *avoidable = car->AvoidableRecord;
        switch (a->Type)
        {
        case AI_ACTION_PASS:
            static_cast<AIActionPass *>(a)->Target.Set(avoidable);
            static_cast<AIActionPass *>(a)->RetargetStamp = 777;
            break;
        case AI_ACTION_AVOID_AVOIDABLE:
        {
            AIActionAvoidAvoidable *x = static_cast<AIActionAvoidAvoidable *>(a);
            x->Threat.Set(avoidable);
            x->ContactTime = 1.5f;
            // The emitter, like the intersection further down, comes from the loaded roads, so a
            // test that wants these references set calls LoadCrossing before Fill.
            x->Emitter = GetCrossTrafficEmitter(0);
            x->AvoidTime = 2.0f;
            x->EndTime = 3.5f;
            x->StartStamp = 999;
            break;
        }
        case AI_ACTION_AVOID_AS_TRAFFIC:
            static_cast<AIActionAvoidAvoidableAsTraffic *>(a)->Threat.Set(avoidable);
            static_cast<AIActionAvoidAvoidableAsTraffic *>(a)->FollowDistance = 12.0f;
            break;
        case AI_ACTION_BLOCK: static_cast<AIActionBlock *>(a)->Target.Set(avoidable); break;
        case AI_ACTION_NUDGE_AVOIDABLE: static_cast<AIActionNudgeAvoidable *>(a)->Target.Set(avoidable); break;
        case AI_ACTION_PULL_OVER:
            static_cast<AIActionPullOver *>(a)->StopTime = 6.0f;
            static_cast<AIActionPullOver *>(a)->AwayFromKerb = 1;
            break;
        case AI_ACTION_GET_UNSTUCK:
            static_cast<AIActionGetUnstuck *>(a)->MinimumReverseTime = 1.5f;
            static_cast<AIActionGetUnstuck *>(a)->HasMinimumReverseTime = 1;
            break;
        case AI_ACTION_I_JUST_GOT_HIT: static_cast<AIActionIJustGotHit *>(a)->Hitter.Set(avoidable); break;
        case AI_ACTION_I_JUST_GOT_HIT_DRAG_RACE:
            static_cast<AIActionIJustGotHitDragRace *>(a)->Hitter.Set(avoidable);
            break;
        case AI_ACTION_ACCIDENT_RECOVERY: static_cast<AIActionAccidentRecovery *>(a)->ResetRequested = 1; break;
        case AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS:
            static_cast<AIActionObeyTrafficIntersections *>(a)->Intersection = GetTrafficIntersection(0);
            static_cast<AIActionObeyTrafficIntersections *>(a)->StopReached = 1;
            static_cast<AIActionObeyTrafficIntersections *>(a)->IntersectionValue = 1;
            break;
        case AI_ACTION_PICK_ROUTE_TO_AVOID_ANIMATION:
            static_cast<AIActionPickRouteToAvoidAnimation *>(a)->CrossingAhead = 1;
            break;
        case AI_ACTION_DRIVE_AT_OFFSET:
        {
            AIActionDriveAtOffset *x = static_cast<AIActionDriveAtOffset *>(a);
            x->TargetCar = car;
            x->AlongOffset = -8.0f;
            x->LateralOffset = 2.5f;
            x->Engaged = 1;
            break;
        }
        case AI_ACTION_ROLLING_ROADBLOCK:
            static_cast<AIActionRollingRoadblock *>(a)->TargetCar = car;
            static_cast<AIActionRollingRoadblock *>(a)->SpeedMargin = 3.0f;
            break;
        case AI_ACTION_ROLLING_START:
            static_cast<AIActionRollingStart *>(a)->HeldOffset = -1.75f;
            static_cast<AIActionRollingStart *>(a)->OffsetTaken = 1;
            break;
        default: break;
        }
    }

    // A flat road network with an intersection (roads 1 and 2 crossing) and
    // an emitter on road 2.
    void LoadCrossing()
    {
        FlatTrackDesc desc;
        // At 10 m a segment, road 1 comes to x = 0 and road 2 to y = 40 after ten segments, so
        // segment 10 of each begins at the crossing, (0, 40).
        desc.Roads.Roads = {MakeFlatTrackRoad(1, bVector2(-100.0f, 40.0f), bVector2(1, 0), 20),
                            MakeFlatTrackRoad(2, bVector2(0.0f, -60.0f), bVector2(0, 1), 20)};
        // Both segments point at pair record 0, and the intersection's record names the same two
        // roads and segments. The three have to be changed together if the crossing moves.
        desc.Roads.Roads[0].Segments[10].PairRecord = desc.Roads.Roads[1].Segments[10].PairRecord = 0;
        desc.Roads.PairRecords = {{1, 2}};
        desc.Roads.PairRecordBytes = {WriteTrafficIntersectionRecord({2, {1, 2}, {10, 10}})};
        CrossTrafficEmitterDesc emitter = {};
        // The emitter's road has to match the key its record is filed under, 2 in both places.
        emitter.RoadId = 2;
        desc.Roads.KeyedRecords = {2};
        desc.Roads.KeyedRecordBytes = {WriteCrossTrafficEmitterRecord(emitter)};
        LoadTrack(desc);
    }
};

TEST_F(AIActionTest, TheSlotPoolHoldsTwentyThreeActions)
{
    ASSERT_NE(Pool(), nullptr);
    EXPECT_EQ(Pool()->CountTotal(), 23);
    std::vector<AIAction *> held;
    for (int i = 0; i < 23; i++)
    {
        AIAction *a = new AIActionJustDrive(0, AI_PLAN_NO_TIME_LIMIT);
        ASSERT_NE(a, nullptr) << i;
        held.push_back(a);
    }
    // With the pool empty, new gives null instead of throwing, and CreateBlankAction passes that
    // on, so whoever makes an action has to check for null.
    EXPECT_EQ(new AIActionJustDrive(0, AI_PLAN_NO_TIME_LIMIT), nullptr) << "the 24th";
    EXPECT_EQ(CreateBlankAction(AI_ACTION_PASS), nullptr);
    for (AIAction *a : held)
        delete a;
    EXPECT_EQ(Pool()->CountFree(), 23);
}

TEST_F(AIActionTest, ATimeLimitEndsAnActionAtTheFirstCheckPastItAndNoLimitNever)
{
    Car *car = Racer(1, 0, 0, 0);
    DrivingInformation info(car);
    AIAction *a = new AIActionJustDrive(0, 5.0f);
    AIAction *b = new AIActionJustDrive(0, AI_PLAN_NO_TIME_LIMIT);
    // The clock runs at 4000 ticks a second, so the 5 s limit is 20000 ticks. The limit itself
    // still counts as running; one tick more ends the action.
    gWorldTime.Ticks4000 += 20000;
    EXPECT_EQ(a->CheckStatus(&info), AI_PLAN_RUNNING) << "exactly 5 s";
    gWorldTime.Ticks4000 += 1;
    EXPECT_EQ(a->CheckStatus(&info), AI_PLAN_TIMED_OUT);
    EXPECT_TRUE(a->HasEnded());
    // Another 10000 s, to show that the no-limit value is not taken for a very long limit.
    gWorldTime.Ticks4000 += 40000000;
    EXPECT_EQ(b->CheckStatus(&info), AI_PLAN_RUNNING);
    EXPECT_FALSE(b->HasEnded());
    delete a;
    delete b;
}

TEST_F(AIActionTest, ANudgeCompletesAtItsFirstCheck)
{
    Car *car = Racer(1, 0, 0, 0);
    DrivingInformation info(car);
    // It has neither a time limit nor an avoidable to nudge, so completion can come from neither
    // of them.
    AIAction *a = new AIActionNudgeAvoidable(0, AI_PLAN_NO_TIME_LIMIT, nullptr);
    EXPECT_EQ(a->CheckStatus(&info), AI_PLAN_COMPLETE);
    EXPECT_EQ(a->GetName()[0], '\0');
    delete a;
}

TEST_F(AIActionTest, EveryClassReadsItsBlockIntoAFreshActionThatChecksumsTheSame)
{
    LoadCrossing();
    Car *car = Racer(1, 0, 0, 0);
    ASSERT_NE(GetTrafficIntersection(0), nullptr);
    ASSERT_NE(GetCrossTrafficEmitter(0), nullptr);
    for (int type : kClassTypes)
    {
        SCOPED_TRACE(type);
        AIAction *original = CreateBlankAction(type);
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(original->Type, type);
        Fill(original, car);
        uint8_t image[4096];
        SnapshotStream s;
        const int size = Pass(&s, image, (int)sizeof(image), SNAPSHOT_WRITE, &original);
        // Starting from null, the read has to make the action itself, from the type number in the
        // block.
        AIAction *copy = nullptr;
        Pass(&s, image, (int)sizeof(image), SNAPSHOT_READ, &copy, size);
        ASSERT_FALSE(s.Failed);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Type, type);
        EXPECT_EQ(Checksum(&copy), Checksum(&original));
        // A field missing from the block could be missing from both checksums too and leave them
        // equal, so two of the filled values are checked directly.
        EXPECT_EQ(copy->Priority, 321);
        EXPECT_EQ(copy->Target.Count, 2);
        delete original;
        delete copy;
    }
    EXPECT_EQ(Pool()->CountFree(), 23);
}

TEST_F(AIActionTest, AnIntersectionOrEmitterOutsideItsTableReadsNone)
{
    LoadCrossing();
    Car *car = Racer(1, 0, 0, 0);
    AIAction *obey = CreateBlankAction(AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS);
    AIAction *avoid = CreateBlankAction(AI_ACTION_AVOID_AVOIDABLE);
    Fill(obey, car);
    Fill(avoid, car);
    uint8_t obeyImage[2048], avoidImage[2048];
    SnapshotStream s;
    const int obeySize = Pass(&s, obeyImage, (int)sizeof(obeyImage), SNAPSHOT_WRITE, &obey);
    const int avoidSize = Pass(&s, avoidImage, (int)sizeof(avoidImage), SNAPSHOT_WRITE, &avoid);
    // The actions hold links to the car's avoidable, so they go before the world does. From here
    // on the images alone remember the crossing and the car.
    delete obey;
    delete avoid;
    // The roads again without their records: the references name nothing.
    Infos.clear();
    TheTestWorld.reset();
    Drivers.clear();
    LoadRoad();
    TheTestWorld.reset(new World);
    // A read releases the action it finds in the pointer, so the deleted ones must not be left
    // there.
    obey = avoid = nullptr;
    // The block still names intersection 0, but the new roads have no such entry. The reference
    // becomes null and the read goes on to the fields behind it.
    Pass(&s, obeyImage, (int)sizeof(obeyImage), SNAPSHOT_READ, &obey, obeySize);
    ASSERT_NE(obey, nullptr);
    EXPECT_EQ(static_cast<AIActionObeyTrafficIntersections *>(obey)->Intersection, nullptr);
    EXPECT_EQ(static_cast<AIActionObeyTrafficIntersections *>(obey)->StopReached, 1) << "the rest is read";
    Pass(&s, avoidImage, (int)sizeof(avoidImage), SNAPSHOT_READ, &avoid, avoidSize);
    ASSERT_NE(avoid, nullptr);
    EXPECT_EQ(static_cast<AIActionAvoidAvoidable *>(avoid)->Emitter, nullptr);
    EXPECT_EQ(static_cast<AIActionAvoidAvoidable *>(avoid)->Threat.Get(), nullptr) << "its car went with the world";
    delete obey;
    delete avoid;
}

TEST_F(AIActionTest, ReadingOverAHeldActionReleasesItFirst)
{
    Car *car = Racer(1, 0, 0, 0);
    AIAction *written = CreateBlankAction(AI_ACTION_PASS);
    Fill(written, car);
    uint8_t image[2048];
    SnapshotStream s;
    const int size = Pass(&s, image, (int)sizeof(image), SNAPSHOT_WRITE, &written);
    AIAction *held = CreateBlankAction(AI_ACTION_BLOCK);
    static_cast<AIActionBlock *>(held)->Target.Set(car->AvoidableRecord);
    // Counted with both actions alive, so each read below has to give back one slot for the one it
    // takes.
    const int free = Pool()->CountFree();
    // Far more reads than the pool's 23 slots: a read that left the old action behind would run
    // the pool dry.
    for (int i = 0; i < 100; i++)
    {
        Pass(&s, image, (int)sizeof(image), SNAPSHOT_READ, &held, size);
        ASSERT_FALSE(s.Failed);
    }
    EXPECT_EQ(Pool()->CountFree(), free) << "no slot lost";
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Type, AI_ACTION_PASS);
    // One link belongs to the action written and one to the copy now held. A Block that was
    // dropped without unlinking would make it three.
    EXPECT_EQ(car->AvoidableRecord->GetReferenceList()->CountElements(), 2) << "the Block's link is gone";

    // A record of no action releases the one held.
    AIAction *none = nullptr;
    // A null action still writes a block, which records that there is none; reading it empties the
    // pointer and frees the slot.
    const int noneSize = Pass(&s, image, (int)sizeof(image), SNAPSHOT_WRITE, &none);
    Pass(&s, image, (int)sizeof(image), SNAPSHOT_READ, &held, noneSize);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(Pool()->CountFree(), free + 1);
    delete written;
}

TEST_F(AIActionTest, ARollingStartIsReadBackAndATypeWithoutAClassIsRefused)
{
    Car *car = Racer(1, 0, 0, 0);
    AIAction *rolling = CreateBlankAction(AI_ACTION_ROLLING_START);
    Fill(rolling, car);
    uint8_t image[2048];
    SnapshotStream s;
    const int size = Pass(&s, image, (int)sizeof(image), SNAPSHOT_WRITE, &rolling);
    // An action of another class is held at first, so the read has to replace it and not fill it
    // in place.
    AIAction *held = CreateBlankAction(AI_ACTION_JUST_DRIVE);
    Pass(&s, image, (int)sizeof(image), SNAPSHOT_READ, &held, size);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Type, AI_ACTION_ROLLING_START);
    EXPECT_EQ(static_cast<AIActionRollingStart *>(held)->HeldOffset, -1.75f);

    // The type of a record patched to numbers without a class: refused, the
    // action held untouched.
    for (int32_t type : {10, 14, -3, 22, 99})
    {
        SCOPED_TRACE(type);
        // The type follows the block's first byte. It is not aligned there, so it is copied in
        // byte by byte.
        memcpy(image + 1, &type, 4);
        AIAction *before = held;
        const float speed = held->TargetSpeed;
        // A marker: the block carries 17.5, so any part of the base's fields read before the
        // refusal would overwrite the 3. The speed is put back afterwards for the next number.
        held->TargetSpeed = 3.0f;
        Pass(&s, image, (int)sizeof(image), SNAPSHOT_READ, &held, size);
        EXPECT_TRUE(s.Failed);
        EXPECT_EQ(held, before);
        EXPECT_EQ(held->Type, AI_ACTION_ROLLING_START);
        EXPECT_EQ(held->TargetSpeed, 3.0f) << "no other class's block read into it";
        held->TargetSpeed = speed;
    }
    delete rolling;
    delete held;
}

} // namespace
} // namespace aitest
