/*
 * Tests style scoring: moments that bank points when triggered, the accumulator that drives them
 * for one racer, the loader of their table, the limit on points reported by peers, and the scores
 * of phantom opponents. Most tests change a description in StyleTable, call Load, trigger a slot
 * on a StylePointAccumulator, call Update and read the moment back. The table, the pool, the race
 * parameters and the world time are global, so the order matters: parameters first, then the
 * table, the pool and the accumulator. Changes to Moments count only when made before Load.
 */
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/files/bChunk.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "race/style/StyleMoment.h"
#include "race/style/StylePointAccumulator.h"
#include "race/style/StylePoints.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoStyleData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Loads a moment table built from descriptions (the demo's with changes) and
// runs a circuit race's pool for two racers.
struct StyleTable
{
    // The loaded table points into the chunk's memory and is no copy, so this buffer has to live
    // as long as the table is in use.
    alignas(16) uint8_t Buffer[4096];
    StyleMomentDesc Moments[39];
    bChunk *Chunk = nullptr;

    StyleTable()
    {
        std::memcpy(Moments, GetDemoStyleMoments(), sizeof(Moments));
        TheRaceParameters.SetDefaults();
        gWorldTime.Reset();
    }
    ~StyleTable()
    {
        // The pool goes before the table it was made from. Chunk is still null if Load was not
        // called or stopped at its size check.
        DeleteStyleMomentPool();
        if (Chunk != nullptr) UnloadStyleMomentChunk(Chunk);
    }
    // Loads the table and makes the pool.
    void Load()
    {
        ChunkWriter w;
        WriteStyleMomentChunk(w, Moments, 39);
        // A fatal assertion returns from Load alone; the test that called it runs on.
        ASSERT_LE(w.Bytes().Size(), sizeof(Buffer));
        std::memcpy(Buffer, w.Bytes().Data(), w.Bytes().Size());
        Chunk = (bChunk *)Buffer;
        // The walk ends only on the id of the moments, so the writer must have put that chunk into
        // the buffer.
        while (Chunk->GetID() != BCHUNK_STYLE_MOMENTS)  // past the alignment padding
            Chunk = Chunk->GetNext();
        ASSERT_EQ(LoadStyleMomentChunk(Chunk), 1);
        ASSERT_NE(GetStyleMomentTable(), nullptr);
        // Makes moments for racers 0 and 1. The race kind bit decides which moments exist, so the
        // race parameters have to be set by now.
        CreateStyleMomentPool(GetStyleRaceKindBit(TheRaceParameters), 2);
    }
};

// One frame of world time.
void Advance(float seconds)
{
    // Rounds to whole ticks of 1/4000 s: a frame of 1/60 s is 66.67 ticks and becomes 67, or
    // 0.01675 s. Seconds is worked out from the ticks, so the two cannot drift apart.
    gWorldTime.Ticks4000 += (int32_t)(seconds * 4000.0f + 0.5f);
    gWorldTime.Seconds = (float)gWorldTime.Ticks4000 * 0.00025f;
}

TEST(StyleMoments, InstantMomentBanksAtOnceAndReturnsToIdleAfterItsReport)
{
    StyleTable t;
    t.Moments[20] = {"ZONE", 1, 0, 1, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, -1};
    t.Load();
    StylePointAccumulator a(0);
    StyleMoment *m = a.GetMoment(20);
    ASSERT_NE(m, nullptr);
    a.TriggerSlot(20, 1.0f, 0);
    // Read before Update on purpose: the trigger alone completes and banks an instant moment, and
    // the Update below already puts it back to idle.
    EXPECT_EQ(m->State, STYLE_STATE_COMPLETED);
    EXPECT_FLOAT_EQ(m->Banked, 1.0f);
    a.Update(nullptr, 1.0f / 60.0f);
    EXPECT_EQ(m->State, STYLE_STATE_IDLE);
    EXPECT_EQ(m->Completions, 1);
    EXPECT_FLOAT_EQ(a.GetTotal(false), 1.0f);
    EXPECT_EQ(a.GetMoment(0), nullptr);  // the drift moment does not exist in a circuit race
}

TEST(StyleMoments, TimedMomentHeldTooShortBanksNothing)
{
    StyleTable t;
    t.Moments[35] = {"AIR", 1, 1, 1, 1.0f, 0.3f, 1.0f, 0.0f, 2.0f, 0.5f, 150.0f, -1};
    t.Load();
    StylePointAccumulator a(0);
    StyleMoment *m = a.GetMoment(35);
    for (int frame = 0; frame < 20; frame++)  // 0.33 s, and 0.3 s more before the time-out: under the hold time
    {
        // A timed moment is held by triggering it again each frame. Twenty frames of 67 ticks make
        // 0.335 s.
        Advance(1.0f / 60.0f);
        a.TriggerSlot(35, 1.0f, 0);
        a.Update(nullptr, 1.0f / 60.0f);
    }
    EXPECT_EQ(m->State, STYLE_STATE_PENDING);
    for (int frame = 0; frame < 30; frame++)
    {
        // Thirty frames without a trigger are about 0.5 s, longer than the 0.3 s time-out, so the
        // pending moment is dropped.
        Advance(1.0f / 60.0f);
        a.Update(nullptr, 1.0f / 60.0f);
    }
    EXPECT_EQ(m->State, STYLE_STATE_IDLE);
    EXPECT_FLOAT_EQ(m->Banked, 0.0f);
    EXPECT_FLOAT_EQ(a.GetTotal(true), 0.0f);

    // Held past the hold time it runs, then completes and banks when left alone.
    for (int frame = 0; frame < 80; frame++)
    {
        // Eighty frames are 1.34 s. The moment that timed out above starts afresh here, with
        // nothing carried over in its bank.
        Advance(1.0f / 60.0f);
        a.TriggerSlot(35, 1.0f, 0);
        a.Update(nullptr, 1.0f / 60.0f);
    }
    EXPECT_EQ(m->State, STYLE_STATE_RUNNING);
    for (int frame = 0; frame < 30; frame++)
    {
        Advance(1.0f / 60.0f);
        a.Update(nullptr, 1.0f / 60.0f);
    }
    EXPECT_GT(m->Banked, 100.0f);
}

TEST(StyleMoments, CompletionsAreCappedAndStepTheMultiplierToItsMaximum)
{
    StyleTable t;
    t.Moments[21] = {"NEAR", 1, 0, 1, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.75f, 10.0f, 2};
    t.Load();
    StylePointAccumulator a(0);
    StyleMoment *m = a.GetMoment(21);
    // The second completion makes 10 + 17.5 = 27.5 and the bank holds 27, so the fraction is
    // dropped. The third trigger meets the cap of 2, the last value of the description.
    const float expectedBanked[3] = {10.0f, 27.0f, 27.0f};  // 10 x 1, then 10 x 1.75, then ignored
    for (int i = 0; i < 3; i++)
    {
        a.TriggerSlot(21, 1.0f, 0);
        a.Update(nullptr, 1.0f / 60.0f);
        EXPECT_FLOAT_EQ(m->Banked, expectedBanked[i]) << "trigger " << i;
    }
    EXPECT_EQ(m->Completions, 2);
    EXPECT_FLOAT_EQ(m->Multiplier, 2.0f);  // 1 + 0.75 + 0.75 held to at most one step past 2
}

TEST(StyleMoments, AccumulatorSnapshotReadsBackWhatItWrote)
{
    StyleTable t;
    t.Load();
    StylePointAccumulator a(0);
    a.TriggerSlot(24, 1.0f, 0);
    a.TriggerSlot(36, 0.8f, 0);
    a.Update(nullptr, 1.0f / 60.0f);
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    a.DoSnapshot(&s);
    s.Finish();

    // The reader belongs to the other racer and gets no trigger or Update, so what it holds
    // afterwards came from the stream.
    StylePointAccumulator b(1);
    s.Start(SNAPSHOT_READ);
    b.DoSnapshot(&s);
    s.Finish();
    EXPECT_FALSE(s.Failed);
    EXPECT_FLOAT_EQ(b.Total, a.Total);
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
    {
        // Moments that this race kind lacks are null. Both accumulators use one pool, so a moment
        // found for racer 0 is expected for racer 1 too.
        if (a.GetMoment(i) == nullptr) continue;
        EXPECT_EQ(b.GetMoment(i)->State, a.GetMoment(i)->State);
        EXPECT_FLOAT_EQ(b.GetMoment(i)->Banked, a.GetMoment(i)->Banked);
        EXPECT_EQ(b.GetMoment(i)->LastTrigger, a.GetMoment(i)->LastTrigger);
    }
}

TEST(StyleMoments, TableLoaderRefusesShortPayloadsAndOtherIds)
{
    alignas(16) uint8_t buffer[2048] = {};
    bChunk *chunk = (bChunk *)buffer;
    chunk->SetID(BCHUNK_STYLE_MOMENTS);
    chunk->SetSize(8 + STYLE_MOMENT_TABLE_BYTES - 1);  // 8 bytes of padding, one byte short
    // The result 1 says that the id was the loader's own, not that the table was accepted; only
    // the table pointer tells that.
    EXPECT_EQ(LoadStyleMomentChunk(chunk), 1);
    EXPECT_EQ(GetStyleMomentTable(), nullptr);
    chunk->SetSize(8 + STYLE_MOMENT_TABLE_BYTES);
    EXPECT_EQ(LoadStyleMomentChunk(chunk), 1);
    // The 8-byte chunk header and 8 bytes of padding put the table at offset 16, the next 16-byte
    // boundary. This holds because the buffer itself is aligned to 16.
    EXPECT_EQ((const void *)GetStyleMomentTable(), (const void *)(buffer + 16));
    chunk->SetID(0x34A08);
    EXPECT_EQ(LoadStyleMomentChunk(chunk), 0);
    EXPECT_EQ(UnloadStyleMomentChunk(chunk), 0);
    chunk->SetID(BCHUNK_STYLE_MOMENTS);
    EXPECT_EQ(UnloadStyleMomentChunk(chunk), 1);
    EXPECT_EQ(GetStyleMomentTable(), nullptr);

    // Without a table no moment exists and triggers are ignored.
    CreateStyleMomentPool(STYLE_RACE_CIRCUIT, 1);
    StylePointAccumulator a(0);
    a.TriggerSlot(20, 1.0f, 0);
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
        EXPECT_EQ(a.GetMoment(i), nullptr);
    DeleteStyleMomentPool();
}

TEST(StyleMoments, PeerReportsArePlausibleOnlyWithinTheMomentsLimit)
{
    StyleTable t;
    t.Load();
    MomentReport r = {};
    // Past the 39 moments of the table, so the report is refused even though it claims no points.
    r.Index = 40;
    r.Points = 0;
    EXPECT_FALSE(IsStyleMomentPlausible(r));
    r.Index = 21;  // no cap: 3 x 1 x 1 x 150 + 100 = 550
    // The limit itself is still allowed: 550 passes and 551 does not.
    r.Points = 550;
    EXPECT_TRUE(IsStyleMomentPlausible(r));
    r.Points = 551;
    EXPECT_FALSE(IsStyleMomentPlausible(r));
    r.Index = 0;  // timed, online cap 50: 5 x 50 x 2 x 100 + 100
    r.Value = 2.0f;
    // 5 x 50 x 2 x 100 is 50000, and 100 more gives 50100. The limit comes from the table, not the
    // pool: a circuit race has no moment 0, yet its report passes.
    r.Points = 50100;
    EXPECT_TRUE(IsStyleMomentPlausible(r));
}

TEST(StyleRanking, PhantomOpponentsScoreFromTheEventTable)
{
    EXPECT_FLOAT_EQ(StylePoints::GetPhantomScore(4175, 1, 2, 2), 198000.0f);
    EXPECT_FLOAT_EQ(StylePoints::GetPhantomScore(4174, 0, 0, 0), 40000.0f);
    EXPECT_FLOAT_EQ(StylePoints::GetPhantomScore(4180, 0, 0, 0), 0.0f);

    TheRaceParameters.SetDefaults();
    // This event does have a phantom score, as checked above, so the event is not the reason why
    // the ranking lacks an entry.
    TheRaceParameters.EventId = 4175;
    TheRaceParameters.AiSkill = 2;
    StylePoints::BuildRanking();  // no human racer: no phantoms either
    EXPECT_EQ(StylePoints::FindRankingEntry(102), nullptr);
    StylePoints::ClearRanking();
    EXPECT_EQ(StylePoints::GetCarRank(0), 0);
}

} // namespace
