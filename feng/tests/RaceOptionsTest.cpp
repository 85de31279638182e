// The race options block: where each race type's settings sit in the saved bytes, the extended
// record of race type 12, the defaults of a profile reset, the points-race tests, and how a
// damaged block reads.
#include "cars/garage/PlayerGarage.h"
#include "cars/garage/ProfileDatabase.h"
#include "cars/garage/SaveBytes.h"
#include "feng/FEngRaceRuleLinks.h"
#include "feng/GarageSelection.h"
#include "feng/RaceOptions.h"
#include "feng/FEDatabase.h"

#include "race/rules/RaceRuleLinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Checks the options accessors against the raw bytes beneath them, in both directions: set through
// an accessor and read at an offset, or damage the bytes and read through the accessor. Block owns
// a buffer and Options wraps that same memory, so a write on one side shows at once on the other,
// and the options must not outlive their block. The later tests work on the front end database
// instead; those that use the global one put back what they changed, because it is shared by the
// whole process.
struct Block
{
    uint8_t Bytes[RACE_OPTIONS_BLOCK_SIZE];
    // Starting from zero lets a test find stray writes by counting the bytes that are no longer
    // zero.
    Block() { std::memset(Bytes, 0, sizeof(Bytes)); }
    RaceOptions Options() { return RaceOptions(Bytes); }
    // Low byte first: the bytes 0x34, 0x12 read as 0x1234.
    uint16_t Half(int at) const { return (uint16_t)(Bytes[at] | (Bytes[at + 1] << 8)); }
    uint32_t Word(int at) const { return ReadSaveWord(Bytes + at); }
};

}  // namespace

// Every setter of the current race type writes the record at 16 + 20n (type 12: the extended
// record at 256, its catch-up at +25 and its track at +28), little-endian, and nothing else.
TEST(RaceOptionsTest, EachRaceTypeWritesItsOwnRecordAtItsSavedOffset)
{
    for (int type = 0; type < RACE_OPTIONS_TYPE_COUNT; type++)
    {
        Block b;
        RaceOptions o = b.Options();
        // The type comes first because the setters after it choose their record from the stored
        // type word.
        o.SetRaceType(type);
        o.SetNumPlayers(2);
        o.SetNumOpponents(4);
        o.SetAISkill(2);
        o.SetTrafficLevel(3);
        o.SetCatchUp(1);
        // Two different non-zero bytes, so a swapped byte order or a write of one byte would show.
        o.GetTrackSettings().SetTrackNumber(0x1234);
        o.GetTrackSettings().SetLaps(7);
        o.GetTrackSettings().SetReversed(1);
        o.GetTrackSettings().SetLapKnockout(1);
        const bool extended = type == RACE_OPTIONS_EXTENDED_TYPE;
        // For type 3 the record is at 76, its catch-up at 81 and its track at 84. The extended
        // record begins where a thirteenth plain record would, 16 + 20 x 12 = 256; what differs is
        // the place of catch-up and track inside it.
        const int at = extended ? 256 : 16 + 20 * type;
        const int catchUp = extended ? 256 + 25 : at + 5;
        const int track = extended ? 256 + 28 : at + 8;
        EXPECT_EQ(b.Word(0), (uint32_t)type);
        EXPECT_EQ(b.Bytes[at + 0], 2) << type;
        EXPECT_EQ(b.Bytes[at + 1], 4) << type;
        EXPECT_EQ(b.Bytes[at + 2], 2) << type;
        EXPECT_EQ(b.Bytes[at + 4], 3) << type;
        EXPECT_EQ(b.Bytes[catchUp], 1) << type;
        EXPECT_EQ(b.Half(track), 0x1234) << type;
        EXPECT_EQ(b.Half(track + 2), 7) << type;
        EXPECT_EQ(b.Word(track + 4), 1u) << type;
        EXPECT_EQ(b.Bytes[track + 8], 1) << type;
        // Nothing else changed: 4 + 5 + 2 + 2 + 1 + 1 non-zero bytes (the type word is zero for 0).
        int changed = 0;
        // Skips the type word in bytes 0 to 3. The ten are four head bytes, one catch-up, two of
        // the track number, one of the laps (7 leaves the high byte zero), one of reversed and one
        // of knockout.
        for (int i = 4; i < RACE_OPTIONS_BLOCK_SIZE; i++) changed += b.Bytes[i] != 0;
        EXPECT_EQ(changed, 10) << type;
        EXPECT_EQ(o.GetNumPlayers(), 2);
        EXPECT_EQ(o.GetNumOpponents(), 4);
        EXPECT_EQ(o.GetAISkill(), 2);
        EXPECT_EQ(o.GetTrafficLevel(), 3);
        EXPECT_EQ(o.GetCatchUp(), 1);
        EXPECT_EQ(o.GetTrackSettings().GetTrackNumber(), 0x1234);
        EXPECT_EQ(o.GetTrackSettings().GetLaps(), 7);
        EXPECT_EQ(o.GetTrackSettings().GetReversed(), 1);
        EXPECT_EQ(o.GetTrackSettings().GetLapKnockout(), 1);
    }
}

// Race type 12 reads its own catch-up byte, not the byte at +5 of its record (a spare there).
TEST(RaceOptionsTest, TypeTwelveReadsTheExtendedRecordsOwnCatchUp)
{
    Block b;
    RaceOptions o = b.Options();
    o.Init();
    o.SetRaceType(RACE_OPTIONS_EXTENDED_TYPE);
    EXPECT_EQ(b.Bytes[256 + 5], 3) << "the extended record's spare byte after a reset";
    // Must land at 256 + 25 = 281. A setter using the plain layout would overwrite the 3 at 261
    // instead, which the next checks would show.
    o.SetCatchUp(0);
    EXPECT_EQ(o.GetCatchUp(), 0);
    EXPECT_EQ(b.Bytes[256 + 5], 3);
    EXPECT_EQ(b.Bytes[256 + 25], 0);
    o.SetNumPlayers(2);
    EXPECT_EQ(b.Bytes[256], 2);
    // Type 11's record spans 236 to 255, directly below the extended one, so a wrong record index
    // would turn this 1 into the 2 just written.
    EXPECT_EQ(b.Bytes[16 + 20 * 11], 1) << "type 11's record keeps its player";
}

TEST(RaceOptionsTest, DefaultsOfAProfileReset)
{
    // Three filled slots, of which one qualifies: slot 1 is in use but lacks status bit 8, slot 3
    // has the bit but state 0, slot 4 has both. Its extra status bit 1 shows that the category is
    // tested as a bit and not by equality.
    PlayerGarage garage;
    garage.StockCars[1].Key = 0x100;
    garage.StockCars[1].State = 1;
    garage.StockCars[1].Status = 4;  // not a race car
    garage.StockCars[3].Key = 0x300;
    garage.StockCars[3].State = 0;   // not in use
    garage.StockCars[3].Status = 8;
    garage.StockCars[4].Key = 0x400;
    garage.StockCars[4].State = 1;
    garage.StockCars[4].Status = 8 | 1;
    garage.LinkCars();

    Block b;
    // A non-zero fill tells a default of 0 that was written from a field left alone, which reads
    // back as 0xEEEE.
    std::memset(b.Bytes, 0xEE, sizeof(b.Bytes));
    RaceOptions o = b.Options();
    o.SetDefaults(garage);
    EXPECT_EQ(o.GetRaceType(), 0);
    EXPECT_EQ(o.GetTrackSettings().GetTrackNumber(), 4021);
    // Both player slots get the same car, the one that qualified in slot 4.
    EXPECT_EQ(o.GetSelectedCar(0), 0x400u);
    EXPECT_EQ(o.GetSelectedCar(1), 0x400u);
    EXPECT_EQ(o.GetCarListCategory(), 8);
    EXPECT_EQ(o.GetPointsToWinIndex(), 2);
    EXPECT_EQ(o.GetPointsToWin(), 30);
    EXPECT_EQ(o.GetTimeLimitIndex(), 0);
    EXPECT_EQ(o.GetTimeLimitMinutes(), 0);
    for (int p = 0; p < RACE_OPTIONS_POINT_PLAYERS; p++) EXPECT_EQ(o.GetPlayerPoints(p), 0);

    struct Case
    {
        int Type, Players, Opponents, Skill, Traffic, Track, Laps;
    };
    // 0xEEEE: the defaults leave those track fields as they were.
    const Case cases[] = {
        {0, 1, 3, 1, 1, 4021, 0xEEEE}, {1, 1, 3, 1, 1, 0xEEEE, 1}, {2, 1, 3, 1, 1, 0xEEEE, 1},
        {3, 1, 3, 1, 2, 0xEEEE, 3},    {4, 1, 5, 1, 1, 0xEEEE, 0xEEEE}, {5, 1, 1, 0, 1, 0xEEEE, 0xEEEE},
        {9, 1, 0, 1, 1, 0xEEEE, 0},    {10, 1, 3, 0, 0, 4601, 10},      {12, 1, 3, 1, 1, 0, 3},
    };
    for (const Case &c : cases)
    {
        // Reads the record of the type asked for, while the current race type stays 0 from the
        // defaults.
        const RaceTypeSettings s = o.GetTypeSettings(c.Type);
        EXPECT_EQ(s.GetNumPlayers(), c.Players) << c.Type;
        EXPECT_EQ(s.GetNumOpponents(), c.Opponents) << c.Type;
        EXPECT_EQ(s.GetAISkill(), c.Skill) << c.Type;
        EXPECT_EQ(s.GetTrafficLevel(), c.Traffic) << c.Type;
        EXPECT_EQ(s.GetCatchUp(), 1) << c.Type;
        EXPECT_EQ(s.GetTrackSettings().GetTrackNumber(), c.Track) << c.Type;
        EXPECT_EQ(s.GetTrackSettings().GetLaps(), c.Laps) << c.Type;
    }
    // These two bytes of a plain record are not reached by the setters tested above, yet the
    // defaults must replace the fill there too.
    for (int type = 0; type < RACE_OPTIONS_TYPE_RECORDS; type++)
    {
        EXPECT_EQ(b.Bytes[16 + 20 * type + 3], 1) << "spare flag of " << type;
        EXPECT_EQ(b.Bytes[16 + 20 * type + 6], 0) << "spare byte of " << type;
    }
    for (int i = 0; i < RACE_OPTIONS_EXTENDED_TRACKS; i++)
    {
        // Track i of the extended record starts at 284 + 12i, so track 1 is at 296 and its laps at
        // 298.
        EXPECT_EQ(b.Half(256 + 28 + 12 * i), 0) << i;
        EXPECT_EQ(b.Half(256 + 28 + 12 * i + 2), 3) << i;
    }

    // A garage without a race car leaves both slots empty.
    PlayerGarage empty;
    empty.LinkCars();
    // Runs on the block that already holds 0x400 in both slots, so the zeros below show that the
    // old selection is cleared and not merely left unset.
    o.SetDefaults(empty);
    EXPECT_EQ(o.GetSelectedCar(0), 0u);
    EXPECT_EQ(o.GetSelectedCar(1), 0u);
}

TEST(RaceOptionsTest, PointsWinnerAndTieAgainstTheTarget)
{
    struct Case
    {
        // The index picks the target: 0 is 10, 2 is 30, 5 is 100, 6 is 255. A winner needs the
        // target and a sole lead, so 31 against 30 wins while 30 against 30 ties. Index 6 gives
        // neither, even at 255 points.
        int Index;
        int Points[4];
        bool Winner, Tie;
    };
    const Case cases[] = {
        {2, {30, 30, 0, 0}, false, true},  {2, {31, 30, 0, 0}, true, false}, {2, {29, 28, 0, 0}, false, false},
        {2, {0, 30, 30, 30}, false, true}, {2, {0, 0, 0, 40}, true, false},  {6, {255, 0, 0, 0}, false, false},
        {6, {255, 255, 0, 0}, false, false}, {0, {0, 0, 0, 0}, false, false}, {0, {10, 0, 0, 0}, true, false},
        {5, {100, 99, 0, 0}, true, false},
    };
    for (const Case &c : cases)
    {
        // A fresh block for each case, so no points or leader carry over from the one before.
        Block b;
        RaceOptions o = b.Options();
        o.SetPointsToWinIndex(c.Index);
        for (int p = 0; p < 4; p++) o.SetPlayerPoints(p, c.Points[p]);
        EXPECT_EQ(o.HasPointsWinner(), c.Winner) << c.Index << ": " << c.Points[0] << "," << c.Points[1];
        EXPECT_EQ(o.HasPointsTie(), c.Tie) << c.Index << ": " << c.Points[0] << "," << c.Points[1];
    }
    Block b;
    RaceOptions o = b.Options();
    o.SetPlayerPoints(1, 12);
    // Sets a real leader first, so that the reset has something to replace with 0xFF at byte 280.
    o.SetLeader(1);
    o.ResetPoints();
    EXPECT_EQ(o.GetPlayerPoints(1), 0);
    EXPECT_EQ(o.GetLeader(), RACE_OPTIONS_NO_LEADER);
    EXPECT_EQ(b.Bytes[256 + 24], 0xFF);
}

TEST(RaceOptionsTest, TablesAndSharedIndexes)
{
    const int points[] = {10, 20, 30, 40, 50, 100, 255};
    const int minutes[] = {0, 2, 5, 8, 10};
    Block b;
    RaceOptions o = b.Options();
    for (int i = 0; i < 7; i++)
    {
        o.SetPointsToWinIndex(i);
        EXPECT_EQ(o.GetPointsToWin(), points[i]);
        // The saved word at 264 is the index, not the points it stands for: choosing 100 points
        // stores 5.
        EXPECT_EQ(b.Word(256 + 8), (uint32_t)i);
    }
    for (int i = 0; i < 5; i++)
    {
        o.SetTimeLimitIndex(i);
        EXPECT_EQ(o.GetTimeLimitMinutes(), minutes[i]);
        EXPECT_EQ(b.Word(256 + 12), (uint32_t)i);
    }
    // The points settings are the same whatever the race type.
    o.SetRaceType(3);
    // The loops above ended on time index 4 and points index 6. They are stored once, in the
    // extended record's area, so a change of race type does not switch to another copy.
    EXPECT_EQ(o.GetTimeLimitIndex(), 4);
    EXPECT_EQ(o.GetPointsToWinIndex(), 6);
}

// A loaded block with a race type outside 0..12 or indexes outside their tables must not reach
// past the block or the tables: they read as type 0, points index 2 and time index 0.
TEST(RaceOptionsTest, DamagedTypeAndIndexesReadAsTheirDefaults)
{
    // The same value goes into three fields with different ranges. 13 is the first bad type, 7 is
    // a good type but a bad points index, and 5 is bad for the time limit alone. The negative
    // values catch a check of the upper bound only.
    const int32_t bad[] = {-1, 13, 7, 5, 0x7FFFFFFF, (int32_t)0x80000000};
    for (int32_t value : bad)
    {
        Block b;
        RaceOptions o = b.Options();
        // Marks type 0's record, so that a fallback to it can be recognised by track 4021.
        o.GetTypeSettings(0).SetNumPlayers(1);
        o.GetTypeSettings(0).GetTrackSettings().SetTrackNumber(4021);
        // Written straight into the bytes, as a loaded block would bring them, without passing
        // through the setters.
        SaveWriter(b.Bytes + 0).Word((uint32_t)value);
        SaveWriter(b.Bytes + 256 + 8).Word((uint32_t)value);
        SaveWriter(b.Bytes + 256 + 12).Word((uint32_t)value);
        const bool typeOk = value >= 0 && value <= 12;
        const bool pointsOk = value >= 0 && value <= 6;
        const bool timeOk = value >= 0 && value <= 4;
        EXPECT_EQ(o.GetRaceType(), typeOk ? value : 0) << value;
        EXPECT_EQ(o.GetPointsToWinIndex(), pointsOk ? value : 2) << value;
        EXPECT_EQ(o.GetTimeLimitIndex(), timeOk ? value : 0) << value;
        if (!typeOk)
        {
            EXPECT_EQ(o.GetTrackSettings().GetTrackNumber(), 4021) << value;
            o.SetNumOpponents(2);
            EXPECT_EQ(b.Bytes[16 + 1], 2) << "writes land in type 0's record";
        }
        if (!pointsOk)
        {
            EXPECT_EQ(o.GetPointsToWin(), 30) << value;
        }
        if (!timeOk)
        {
            EXPECT_EQ(o.GetTimeLimitMinutes(), 0) << value;
        }
    }
    Block b;
    RaceOptions o = b.Options();
    // Slot n lies at 4 + 4n, so slot 2 would hit the car list category at 12 and slot -1 the race
    // type at 0. Player 4's points would fall on the leader byte at 280.
    o.SetSelectedCar(2, 0x99);
    o.SetSelectedCar(-1, 0x99);
    o.SetPlayerPoints(4, 9);
    for (uint8_t byte : b.Bytes) EXPECT_EQ(byte, 0) << "slots and players outside their ranges store nothing";
    EXPECT_EQ(o.GetSelectedCar(2), 0u);
    EXPECT_EQ(o.GetPlayerPoints(-1), 0);
}

// The front end's options are player 1's block of the profile: they travel in the saved blob and
// the selected cars are what the garage selection stores.
TEST(RaceOptionsTest, TheFrontEndsOptionsArePlayerOnesSavedBlock)
{
    std::unique_ptr<FEDatabase> db(new FEDatabase);
    RaceOptions o = db->GetRaceOptions();
    EXPECT_EQ(o.GetNumOpponents(), 3) << "made with the construction-time state";
    EXPECT_EQ(o.GetTrackSettings().GetLaps(), 3);
    o.SetRaceType(9);
    o.GetTrackSettings().SetTrackNumber(4000);
    EXPECT_EQ(db->GetRaceType(), 9);
    EXPECT_EQ(ReadSaveWord(db->Profiles[0].RaceOptions), 9u);
    // Record 9 starts at 196 and its track number at 204; 4000 is 0x0FA0, so the bytes are 0xA0
    // and then 0x0F.
    EXPECT_EQ(db->Profiles[0].RaceOptions[16 + 20 * 9 + 8], 4000 & 0xFF);
    EXPECT_EQ(db->Profiles[0].RaceOptions[16 + 20 * 9 + 9], 4000 >> 8);
}

TEST(RaceOptionsTest, GarageSelectionStoresEachPlayersCar)
{
    RaceOptions o = TheFEDatabase.GetRaceOptions();
    // Kept because SetSlot writes into the global profile; the last line of the test puts both
    // cars back.
    const uint32_t saved[2] = {o.GetSelectedCar(0), o.GetSelectedCar(1)};
    GarageSelection::SetSlot(0xAAAA, 0);
    GarageSelection::SetSlot(0xBBBB, 1);
    GarageSelection::SetSlot(0xCCCC, 2);
    EXPECT_EQ(ReadSaveWord(TheFEDatabase.Profiles[0].RaceOptions + 4), 0xAAAAu);
    EXPECT_EQ(ReadSaveWord(TheFEDatabase.Profiles[0].RaceOptions + 8), 0xBBBBu);
    EXPECT_EQ(GarageSelection::GetSlot(1), 0xBBBBu);
    EXPECT_EQ(ReadSaveWord(TheFEDatabase.Profiles[0].RaceOptions + 12), (uint32_t)o.GetCarListCategory());
    for (int i = 0; i < 2; i++) GarageSelection::SetSlot(saved[i], i);
}

// The race rules' questions about the quick race's get-away, answered from the front end's options.
TEST(RaceOptionsTest, RaceRulesReadTheGetAwayFromTheOptions)
{
    // The link table, the block bytes and the game mode are all changed below, and all three are
    // restored at the end.
    const RaceRuleLinks saved = gRaceRuleLinks;
    uint8_t block[RACE_OPTIONS_BLOCK_SIZE];
    std::memcpy(block, TheFEDatabase.Profiles[0].RaceOptions, sizeof(block));
    const int32_t mode = TheFEDatabase.GameMode;
    InstallFEngRaceRuleLinks();
    RaceOptions o = TheFEDatabase.GetRaceOptions();

    struct Case
    {
        // A quick race of type 8 is the one combination that answers yes. Type 20 is outside 0 to
        // 12 and reads as type 0, so it is no get-away.
        int Mode, Type;
        bool GetAway;
    };
    const Case cases[] = {{GAME_MODE_QUICK_RACE, 8, true}, {GAME_MODE_QUICK_RACE, 9, false}, {GAME_MODE_CAREER, 8, false},
                          {GAME_MODE_QUICK_RACE, 20, false}};
    for (const Case &c : cases)
    {
        TheFEDatabase.GameMode = c.Mode;
        SaveWriter(TheFEDatabase.Profiles[0].RaceOptions).Word((uint32_t)c.Type);
        EXPECT_EQ(gRaceRuleLinks.IsQuickRaceGetAway(), c.GetAway) << c.Mode << "/" << c.Type;
    }
    // Index 3 stands for 8 minutes. Index 9 is beyond the table and reads as index 0, which is 0
    // minutes.
    o.SetTimeLimitIndex(3);
    EXPECT_EQ(gRaceRuleLinks.GetGetAwayTimeLimitMinutes(), 8);
    o.SetTimeLimitIndex(9);
    EXPECT_EQ(gRaceRuleLinks.GetGetAwayTimeLimitMinutes(), 0);

    o.ResetPoints();
    gRaceRuleLinks.AddPlayerPoints(1, 10);
    // Points add up per player: 10 + 6 gives player 1 his 16, while player 0 has just his own 6.
    gRaceRuleLinks.AddPlayerPoints(1, 6);
    gRaceRuleLinks.AddPlayerPoints(0, 6);
    EXPECT_EQ(o.GetPlayerPoints(0), 6);
    EXPECT_EQ(o.GetPlayerPoints(1), 16);
    // 250 + 10 is 260, which would wrap to 4 in a byte; the sum must stop at 255.
    o.SetPlayerPoints(0, 250);
    gRaceRuleLinks.AddPlayerPoints(0, 10);
    EXPECT_EQ(o.GetPlayerPoints(0), 255) << "a point byte stays full rather than wrapping";
    gRaceRuleLinks.AddPlayerPoints(4, 10);  // would land on the leader byte
    EXPECT_EQ(TheFEDatabase.Profiles[0].RaceOptions[256 + 24], RACE_OPTIONS_NO_LEADER) << "no player 4";

    gRaceRuleLinks = saved;
    TheFEDatabase.GameMode = mode;
    std::memcpy(TheFEDatabase.Profiles[0].RaceOptions, block, sizeof(block));
}

// The extended record's own defaults: its head 1, 3, 1, 1, 1 and spare byte 3, catch-up on and
// the byte after it 0, eight tracks of 3 laps on no track; the shared points-race settings beside
// them and the bytes around the record stay.
TEST(RaceOptionsTest, TheExtendedRecordsOwnDefaultsLeaveThePointsRaceSettings)
{
    Block b;
    std::memset(b.Bytes, 0xEE, sizeof(b.Bytes));
    RaceOptions o = b.Options();
    // The shared settings are filled in before Init runs, because they lie inside the range of
    // bytes it works on, between the head and the catch-up byte.
    o.SetPointsToWinIndex(4);
    o.SetTimeLimitIndex(3);
    o.SetPlayerPoints(1, 17);
    o.SetLeader(1);
    // Init is called on the extended record alone, not on the whole options block, so the plain
    // records keep their fill.
    RaceKindSettings(b.Bytes + RACE_OPTIONS_EXTENDED_AT).Init();
    const uint8_t *e = b.Bytes + RACE_OPTIONS_EXTENDED_AT;
    EXPECT_EQ(std::vector<uint8_t>(e, e + 6), (std::vector<uint8_t>{1, 3, 1, 1, 1, 3}));
    EXPECT_EQ(e[25], 1);
    EXPECT_EQ(e[26], 0);
    for (int i = 0; i < RACE_OPTIONS_EXTENDED_TRACKS; i++)
    {
        const int at = RACE_OPTIONS_EXTENDED_AT + 28 + RACE_OPTIONS_TRACK_SIZE * i;
        EXPECT_EQ(b.Half(at), 0) << i;
        EXPECT_EQ(b.Half(at + 2), 3) << i;
        EXPECT_EQ(b.Word(at + 4), 0u) << i;
        EXPECT_EQ(b.Bytes[at + 8], 0) << i;
        EXPECT_EQ(b.Bytes[at + 9], 0) << i;
    }
    EXPECT_EQ(o.GetPointsToWinIndex(), 4);
    EXPECT_EQ(o.GetTimeLimitIndex(), 3);
    EXPECT_EQ(o.GetPlayerPoints(1), 17);
    EXPECT_EQ(o.GetLeader(), 1);
    // Byte 255 is the last of type 11's record, and the check below reads its first at 236;
    // together they catch a write that starts too early.
    EXPECT_EQ(b.Bytes[RACE_OPTIONS_EXTENDED_AT - 1], 0xEE) << "the record before it";
    EXPECT_EQ(o.GetTypeSettings(11).GetNumPlayers(), 0xEE);
}
