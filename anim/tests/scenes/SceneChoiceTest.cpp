// Scene choice: the tables as read, and the filters of intros, endings and online starts.
#include "anim/scenes/SceneChoice.h"
#include "base/StringHash.h"
#include "base/bRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A zeroed byte image of the tables, which the tests fill in place. Seven 32-bit counts take bytes
// 0 to 27, the intros start at 28, and 48 of them at 12 bytes each end at 28 + 576 = 604, where
// the endings begin. The offsets are written out by hand, so a change to a record's size or a
// table's capacity has to be carried into them.
struct Payload
{
    std::vector<uint8_t> Bytes = std::vector<uint8_t>(SCENE_CHOICE_TABLES_SIZE, 0);
    // The table number picks the count: 0 for intros, 1 for endings, 3 for online starts, 5 for
    // availability. As the image starts zeroed, a table stays empty until its count is set,
    // whatever records were written.
    void Count(int table, uint32_t n) { std::memcpy(&Bytes[4 * table], &n, 4); }
    void Intro(int i, const char *name, uint8_t param, uint8_t flags, uint8_t lo, uint8_t hi, uint8_t kind)
    {
        SceneChoiceIntro e{bStringHash(name), param, flags, lo, hi, kind, {}};
        std::memcpy(&Bytes[28 + 12 * i], &e, sizeof(e));
    }
    void Ending(int i, const char *name, uint8_t flags)
    {
        SceneChoiceEnding e{bStringHash(name), 0, flags, 1, 2};
        std::memcpy(&Bytes[604 + 8 * i], &e, sizeof(e));
    }
    // The per-grid parameters are indexed by grid position minus one, so slot 2 belongs to
    // position 3. The other slots stay 0, which makes a lookup with the wrong position visible.
    void Online(int i, const char *name, uint8_t flags, uint8_t grid3Param)
    {
        SceneChoiceOnlineStart e{bStringHash(name), 0, flags, 1, 8, 1, {}, {}};
        e.ParamByGrid[2] = grid3Param;
        std::memcpy(&Bytes[700 + 20 * i], &e, sizeof(e));
    }
    // Bit i of the mask stands for intro entry i: 0x2 keeps entry 1 and drops entry 0.
    void Availability(int i, uint16_t eventId, uint32_t introMask)
    {
        SceneChoiceAvailability a{eventId, 0xFFFF, introMask, 0, 0xFFFF};
        std::memcpy(&Bytes[892 + 12 * i], &a, sizeof(a));
    }
};

// A human at position g sets bit g - 1 of the mask, so 1 means position 1 and 4 means position 3.
// The other values are chosen to pass the filters, so that a test changes only the one it is
// about.
SceneChoiceSituation Race(int racers, uint32_t gridMask)
{
    SceneChoiceSituation s{};
    s.Racers = racers;
    s.Humans = 1;
    s.HumanGridMask = gridMask;
    s.EventId = 4101;
    s.TrackStartKind = 1;
    s.CrowdEnable = true;
    s.Player1Grid = 1;
    s.FreeMemoryPool1 = 8000000;
    return s;
}
} // namespace

TEST(SceneChoiceTest, TablesShorterThanTheirLayoutAreRefusedAndCountsAreCut)
{
    Payload p;
    SceneChoiceTables t;
    EXPECT_FALSE(t.Read(p.Bytes.data(), SCENE_CHOICE_TABLES_SIZE - 1));
    // The largest 32-bit count shows that the cut is made on the unsigned value; taken as signed
    // it would be -1 and could slip under a cap.
    for (int i = 0; i < 7; i++) p.Count(i, 0xFFFFFFFFu);
    ASSERT_TRUE(t.Read(p.Bytes.data(), (uint32_t)p.Bytes.size()));
    const uint32_t caps[7] = {48, 8, 2, 8, 4, 120, 120};
    for (int i = 0; i < 7; i++) EXPECT_EQ(t.Counts[i], caps[i]) << i;
}

TEST(SceneChoiceTest, TheDynoEventHasItsOwnScenesWhateverTheTablesHold)
{
    Payload p;
    SceneChoiceTables t;
    ASSERT_TRUE(t.Read(p.Bytes.data(), (uint32_t)p.Bytes.size()));
    // The counts are all zero here, so neither scene can have come from a table entry.
    SceneChoiceSituation s = Race(4, 1);
    s.EventId = 4706;
    SceneChoice c;
    ASSERT_TRUE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_INTRO, 1, false, false, &c));
    EXPECT_EQ(c.Hash, bStringHash("DynoEnter"));
    ASSERT_TRUE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ENDING, 1, false, false, &c));
    EXPECT_EQ(c.Hash, bStringHash("DynoExit"));
    EXPECT_EQ(c.Param, 0);
}

TEST(SceneChoiceTest, IntroFiltersOnGridRacersStartKindAvailabilityAndCrowd)
{
    Payload p;
    p.Count(0, 2);
    p.Intro(0, "IntroNis08", 1, 0x43, 2, 6, 1); // humans on grid 1 and 2 only
    // This entry's low six bits admit position 3 as well, and its racer range equals the first
    // entry's. When position 3 is tried, only its kind 2 against the situation's start kind 1
    // keeps it from being chosen.
    p.Intro(1, "IntroNis09", 1, 0x40 | 0x3F, 2, 6, 2); // another start kind
    SceneChoiceTables t;
    ASSERT_TRUE(t.Read(p.Bytes.data(), (uint32_t)p.Bytes.size()));
    SceneChoice c;
    struct Case
    {
        int Grid; // the human's grid position
        int Racers;
        bool Crowd;
        bool Chosen;
    };
    // Positions 3 and 4 miss the first entry's two grid bits, seven racers exceed its upper limit
    // of 6, and the last row differs from the first only by the crowd being off.
    for (Case k : {Case{1, 4, true, true}, Case{2, 4, true, true}, Case{3, 4, true, false}, Case{4, 4, true, false},
                   Case{1, 7, true, false}, Case{1, 4, false, false}})
    {
        SceneChoiceSituation s = Race(k.Racers, 1u << (k.Grid - 1));
        s.CrowdEnable = k.Crowd;
        EXPECT_EQ(NISSelector::ChooseScene(t, s, SCENE_CHOICE_INTRO, 1, false, false, &c), k.Chosen) << k.Grid << " " << k.Racers;
        if (k.Chosen) EXPECT_EQ(c.Hash, bStringHash("IntroNis08"));
        if (k.Chosen) EXPECT_EQ(c.Source, 1);
    }
    // An availability record for the event without the entry's bit removes it (forward races only).
    p.Count(5, 1);
    // Mask 0x2 lacks bit 0, the bit of the only entry that passed above. The same race is then
    // asked for with direction 1, which the record governs, and with 2, which it does not.
    p.Availability(0, 4101, 0x2);
    ASSERT_TRUE(t.Read(p.Bytes.data(), (uint32_t)p.Bytes.size()));
    EXPECT_FALSE(NISSelector::ChooseScene(t, Race(4, 1), SCENE_CHOICE_INTRO, 1, false, false, &c));
    EXPECT_TRUE(NISSelector::ChooseScene(t, Race(4, 1), SCENE_CHOICE_INTRO, 2, false, false, &c));
}

TEST(SceneChoiceTest, OnlineStartsPickAlikeOnEveryPeerAndTimeTheCountdownWithoutTheCrowd)
{
    Payload p;
    p.Count(3, 4);
    const char *names[4] = {"IntroNis12", "IntroNis13", "IntroNis14", "IntroNis20"};
    // Parameters 10 to 13 go to entries 0 to 3, so the parameter alone tells which entry was
    // picked: entry 2 must give 12.
    for (int i = 0; i < 4; i++) p.Online(i, names[i], 0x40 | 0xFF, (uint8_t)(10 + i));
    SceneChoiceTables t;
    ASSERT_TRUE(t.Read(p.Bytes.data(), (uint32_t)p.Bytes.size()));
    SceneChoiceSituation s = Race(4, 4);
    s.Online = true;
    s.LocalHumanGrid = 3;
    for (uint32_t seed : {1u, 77u, 123456u})
    {
        s.OnlineSeed = seed;
        SceneChoice a, b;
        bRandom(5); // the peers' global sequences differ; the shared seed decides
        ASSERT_TRUE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ONLINE_START, 1, false, false, &a));
        bRandom(3);
        ASSERT_TRUE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ONLINE_START, 1, false, false, &b));
        EXPECT_EQ(a.Hash, b.Hash);
        EXPECT_EQ(a.Param, 10 + a.Index) << "the parameter of the local human's grid position";
    }
    // Without the crowd: no scene, the countdown step from the pick.
    Payload only12;
    // With a single entry the pick does not depend on the seed, so the countdown step below can be
    // a fixed number.
    only12.Count(3, 1);
    only12.Online(0, "IntroNis12", 0x40 | 0xFF, 0);
    ASSERT_TRUE(t.Read(only12.Bytes.data(), (uint32_t)only12.Bytes.size()));
    s.CrowdEnable = false;
    SceneChoice c;
    EXPECT_FALSE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ONLINE_START, 1, false, false, &c));
    EXPECT_EQ(c.Hash, 0u);
    EXPECT_NEAR(c.CountdownStep, 1.3556f, 1e-4f);
    s.FERaceType = 8;
    // Cleared first, because the step of the previous call would otherwise still be in the
    // structure and hide whether this call wrote one.
    c.CountdownStep = 0.0f;
    EXPECT_FALSE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ONLINE_START, 1, false, false, &c));
    EXPECT_EQ(c.CountdownStep, 0.0f);
}

TEST(SceneChoiceTest, EndingsFollowTheWinnerAndTheMemory)
{
    Payload p;
    p.Count(1, 3);
    p.Ending(0, "EndingNis01", 0x40 | 0x80);
    p.Ending(1, "EndingNis04", 0x40);
    p.Ending(2, "EndingNis05", 0x40);
    SceneChoiceTables t;
    ASSERT_TRUE(t.Read(p.Bytes.data(), (uint32_t)p.Bytes.size()));
    SceneChoiceSituation s = Race(4, 1);
    s.WinnerIsPlayerCar = true;
    // The threshold itself is tried first: a player car's win needs a value above 0.8, so 0.8
    // gives no ending and 0.81 does.
    s.WinnerStateValue = 0.8f;
    SceneChoice c;
    EXPECT_FALSE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ENDING, 1, false, false, &c)) << "0.8 does not qualify";
    s.WinnerStateValue = 0.81f;
    ASSERT_TRUE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ENDING, 1, false, false, &c));
    EXPECT_EQ(c.Hash, bStringHash("EndingNis01"));
    // The value stays at 0.81, so the change of ending comes from the winner and the memory alone.
    // Entries 1 and 2 carry the same flags, and what separates them is the free memory, down from
    // 8,000,000 to 1,000.
    s.WinnerIsPlayerCar = false;
    s.FreeMemoryPool1 = 1000;
    ASSERT_TRUE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ENDING, 1, false, false, &c));
    EXPECT_EQ(c.Hash, bStringHash("EndingNis04")) << "short of memory only the small ending";
    s.EventId = 4175;
    EXPECT_FALSE(NISSelector::ChooseScene(t, s, SCENE_CHOICE_ENDING, 1, false, false, &c)) << "one-player style events";
}
