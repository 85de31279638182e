// The front end's database questions on the game mode, its 16-bit strings and display options.
#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "cars/garage/GarageLinks.h"
#include "cars/garage/PlayerGarage.h"
#include "feng/FEDatabase.h"
#include "feng/FEString.h"
#include "feng/ProfileName.h"
#include "feng/RaceOptions.h"
#include "feng/text/LocalisedText.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

TEST(FEDatabaseTest, ReturnPackageAndCareerRecordQuestions)
{
    std::unique_ptr<FEDatabase> db(new FEDatabase);
    struct Case
    {
        int Mode;
        bool Forced;
        const char *Package;
    };
    const Case cases[] = {{1, false, "UI_Main.fng"},         {2, false, "UI_Main.fng"},
                          {4, false, "UI_QRModeSelect.fng"}, {4, true, "UI_Main.fng"},
                          {8, false, "PC_OL_Lobby.fng"},     {512, false, "PC_OL_Lobby.fng"},
                          {16, false, "UI_Main.fng"}};
    for (const Case &c : cases)
    {
        db->GameMode = c.Mode;
        EXPECT_STREQ(db->GetReturnPackageName(c.Forced), c.Package) << c.Mode;
    }

    static uint8_t table[3 * FE_DATABASE_RECORD_SIZE];
    db->RecordTable = table;
    db->RecordCount = 2;
    db->CurrentRecord = table + FE_DATABASE_RECORD_SIZE;
    db->GameMode = 1;
    EXPECT_TRUE(db->HasCurrentRecordInMode());
    db->CurrentRecord = table + 2 * FE_DATABASE_RECORD_SIZE; // past the counted records
    EXPECT_FALSE(db->HasCurrentRecordInMode());
    db->CurrentRecord = table + 1;
    EXPECT_FALSE(db->HasCurrentRecordInMode());
    db->CurrentRecord = table;
    db->GameMode = 2;
    EXPECT_FALSE(db->HasCurrentRecordInMode());
    db->GetRaceOptions().SetRaceType(9);
    EXPECT_TRUE(db->HasCurrentRecordInMode());
    EXPECT_FALSE(db->IsModeFlagged());
    db->ModeFlag = 1;
    EXPECT_TRUE(db->IsModeFlagged());
    db->GameMode = 8;
    EXPECT_FALSE(db->IsModeFlagged());
}

TEST(FEDatabaseTest, FreeRoamIsModeOneOrModeTwoWithRaceKindNineAndBreakawayIsQuickRaceKindEight)
{
    const struct
    {
        int mode, kind;
        bool freeRoam, breakaway;
    } cases[] = {{1, 0, true, false},  {1, 9, true, false},  {1, 8, true, false}, {2, 9, true, false},
                 {2, 0, false, false}, {2, 8, false, false}, {4, 9, false, false}, {4, 8, false, true},
                 {0, 9, false, false}, {8, 8, false, false}};
    std::unique_ptr<FEDatabase> db(new FEDatabase);
    db->Init();
    EXPECT_FALSE(db->IsFreeRoamMode());
    for (const auto &c : cases)
    {
        db->GameMode = c.mode;
        db->GetRaceOptions().SetRaceType(c.kind);
        EXPECT_EQ(db->IsFreeRoamMode(), c.freeRoam) << c.mode << " " << c.kind;
        EXPECT_EQ(db->IsQuickRaceBreakaway(), c.breakaway) << c.mode << " " << c.kind;
    }
}

// The names local players go by: the first player's profile name, or its default while the
// profile has none; the second player's own text, or its default name without one. (The race
// set-up names either player after the profile.)
TEST(FEDatabaseTest, LocalPlayersGoByTheProfileNameOrTheirDefaultsAndTheSecondByItsOwnText)
{
    std::unique_ptr<FEDatabase> db(new FEDatabase);
    db->Init();
    LanguageDesc language;
    language.Strings.push_back({FEHashUpper("DEFAULT_PLAYER_NAME_1"), "FIRST"});
    language.Strings.push_back({FEHashUpper("DEFAULT_PLAYER_NAME_2"), "SECOND"});
    {
        LanguageTableFixture table(language);
        ASSERT_TRUE(table.Loaded());
        EXPECT_STREQ(db->GetLocalPlayerName(0), "FIRST");
        EXPECT_STREQ(db->GetLocalPlayerName(1), "SECOND") << "no text of its own: the default";
        db->SetPlayerName("ACE");
        EXPECT_STREQ(db->GetLocalPlayerName(0), "ACE");
        EXPECT_STREQ(db->GetPlayerNameOrDefault(1), "ACE");
        EXPECT_STREQ(db->GetLocalPlayerName(1), "SECOND") << "the profile is the first player's";
    }
    language.Strings.push_back({0xD87133BDu, "GUEST"});
    LanguageTableFixture table(language);
    EXPECT_STREQ(db->GetLocalPlayerName(1), "GUEST");
    EXPECT_STREQ(db->GetLocalPlayerName(0), "ACE");
}

// A new profile's online room: 3 laps, 6 players, RBRKR on, collisions on,
// unranked, race kind 0; each player on its own controller port.
TEST(FEDatabaseTest, AFreshProfileStartsFromTheOnlineRoomDefaults)
{
    std::unique_ptr<FEDatabase> db(new FEDatabase);
    const UserRecord &u = db->User;
    EXPECT_EQ(u.OnlineLaps, 3);
    EXPECT_EQ(u.MaxPlayers, 6);
    EXPECT_EQ(u.Rbrkr, 1);
    EXPECT_EQ(u.CollisionsOn, 1);
    EXPECT_EQ(u.Ranked, 0);
    EXPECT_EQ(u.OnlineRaceKind, 0);
    EXPECT_EQ(u.OnlineTrack, 0);
    EXPECT_EQ(db->PlayerSettings[0].Port, 0);
    EXPECT_EQ(db->PlayerSettings[1].Port, 1);
    db->Init();
    EXPECT_EQ(db->User.OnlineLaps, 3) << "the start-up reset keeps the online room's track and laps";
}

TEST(FEDatabaseTest, ADriveCameraShowsItsChaseViewAndStepsWrapOverTheOfferedCameras)
{
    std::unique_ptr<FEDatabase> db(new FEDatabase);
    // A fresh profile drives behind the car, on the near chase view.
    EXPECT_EQ(db->GetPlayerChaseView(0), 0);
    EXPECT_EQ(db->GetPlayerChaseView(1), 0);
    struct ViewCase
    {
        int32_t Camera;
        int View;
    };
    const ViewCase views[] = {{0, 2}, {1, 4}, {2, 1}, {3, 0}, {4, 5}, {5, 0}, {-1, 0}, {0x7FFFFFFF, 0}};
    for (const ViewCase &c : views)
    {
        db->PlayerSettings[1].CameraMode = c.Camera;
        EXPECT_EQ(db->GetPlayerChaseView(1), c.View) << c.Camera;
    }
    EXPECT_EQ(db->GetPlayerChaseView(2), 0);
    EXPECT_EQ(db->GetPlayerChaseView(-1), 0);

    struct StepCase
    {
        int32_t From;
        int Direction, Last;
        int32_t To;
    };
    const StepCase steps[] = {{3, 1, 3, 0}, {0, -1, 3, 3}, {3, 1, 4, 4}, {4, 1, 4, 0}, {1, 1, 3, 2},
                              {4, -1, 3, 3}, {9, 1, 3, 1}, {0, -1, 4, 4}};
    for (const StepCase &c : steps)
    {
        db->PlayerSettings[0].CameraMode = c.From;
        db->StepPlayerChaseView(0, c.Direction, c.Last);
        EXPECT_EQ(db->PlayerSettings[0].CameraMode, c.To) << c.From << " " << c.Direction << " " << c.Last;
    }
    db->PlayerSettings[1].CameraMode = 2;
    db->StepPlayerChaseView(2, 1, 3);
    EXPECT_EQ(db->PlayerSettings[1].CameraMode, 2) << "no third player";
}

TEST(FEStringTest, EightBitTextThroughTheLanguageMapOrPlain)
{
    FEString text;
    ASSERT_TRUE(text.SetFrom8Bit("A\x99"));
    EXPECT_EQ(text.Text[1], 0x99); // no language loaded: widened
    EXPECT_EQ(text.Capacity, 3);
    {
        LanguageDesc language;
        language.Map.SetSingle(0x99, 0x2122);
        LanguageTableFixture table(language);
        ASSERT_TRUE(table.Loaded());
        ASSERT_TRUE(text.SetFrom8Bit("ABC\x99"));
    }
    EXPECT_EQ(text.Capacity, 5);
    EXPECT_EQ(text.Text[2], 'C');
    EXPECT_EQ(text.Text[3], 0x2122);
    EXPECT_EQ(text.Text[4], 0);
    ASSERT_TRUE(text.SetFrom8Bit(nullptr));
    EXPECT_EQ(text.Text[0], 0);
}

TEST(FEOptionsRecordTest, Defaults)
{
    FEOptionsRecord options;
    memset(&options, 0x55, sizeof(options));
    SetCurrentLanguage(2);
    options.Init();
    SetCurrentLanguage(0);
    EXPECT_EQ(options.Half, 0.5f);
    uint32_t bits;
    memcpy(&bits, &options.Seven, 4);
    EXPECT_EQ(bits, 0x3F333333u);
    memcpy(&bits, &options.HalfByte, 4);
    EXPECT_EQ(bits, 0x42FF0000u);
    memcpy(&bits, &options.Size[1], 4);
    EXPECT_EQ(bits, 0x41466666u);
    EXPECT_EQ(options.Scales[10], 1.0f);
    EXPECT_EQ(options.Counters[3], 3);
    EXPECT_EQ(options.FlagsB[6], 1);
    EXPECT_EQ(options.LanguageFlag, 1);
    EXPECT_EQ(options.Words[3], 0);

    gFENavigationFlag = 1;
    ClearGlobalFlag();
    EXPECT_EQ(gFENavigationFlag, 0);
}

// A fresh profile: both garages list the career's sponsor cars, free their tuned cars and make
// their five career slots and six extra cars, and both players' race options select the first
// sponsor car, player 1's garage's (never a career slot, which the stock list's flag leaves out);
// the profile holds created data, so an unforced snapshot is taken and a change shows against it.
TEST(FEDatabaseTest, AFreshProfileListsTheSponsorCarsAndSelectsTheFirst)
{
    static const char *const kSponsors[] = {"DEMO_SPONSOR_1", "DEMO_SPONSOR_2"};
    const GarageLinks saved = gGarageLinks;
    gGarageLinks.GetSponsorName = [](int index) -> const char * { return index >= 0 && index < 2 ? kSponsors[index] : nullptr; };
    std::unique_ptr<FEDatabase> db(new FEDatabase);
    for (PlayerProfile &profile : db->Profiles) profile.Garage.TunedCars[3].Key = 0x7E57u;
    db->SetDefaults();
    gGarageLinks = saved;
    const uint32_t first = FEHashFormat("SPONSOR_%s", kSponsors[0]);
    for (int player = 0; player < 2; player++)
    {
        SCOPED_TRACE(player);
        const PlayerGarage &garage = db->Profiles[player].Garage;
        EXPECT_EQ(garage.NumPresetCars, 2);
        EXPECT_EQ(garage.TunedCars[3].Key, 0u) << "no tuned car";
        EXPECT_EQ(garage.NumCareerCars, GARAGE_CAREER_CARS);
        EXPECT_EQ(garage.CareerCars[4].Key, FEHashFormat("CAREER_SLOT_%d", 4));
        EXPECT_EQ(garage.NumExtraCars, GARAGE_EXTRA_CARS);
        const GarageCar *car = garage.GetNextCar(8, nullptr);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->Key, first);
        EXPECT_EQ(RaceOptions(db->Profiles[player].RaceOptions).GetSelectedCar(0), first);
        EXPECT_EQ(RaceOptions(db->Profiles[player].RaceOptions).GetSelectedCar(1), first);
        EXPECT_EQ(db->Profiles[player].Loaded, 1) << "the profile holds created data";
    }
    // So its snapshot is taken unforced, and a change to the garage shows against it.
    ASSERT_NE(db->TakeSaveSnapshot(false), nullptr);
    EXPECT_FALSE(db->IsChangedSinceSnapshot());
    db->TakeSaveSnapshot(false);
    db->Profiles[0].Garage.TunedCars[0].Key = 0x7E57u;
    EXPECT_TRUE(db->IsChangedSinceSnapshot());
    db->FreeSaveSnapshot();
}

// A profile's name record: a name is kept to 32 characters; an empty or missing one takes the
// first or the second player's default name of the language (the fallback text without it); the
// record is marked set either way.
TEST(FEDatabaseTest, AProfileNameIsKeptOrTakesThePlayersDefaultAndIsMarkedSet)
{
    LanguageDesc language;
    language.Strings.push_back({0xD87133BCu, "PLAYER 1"});
    language.Strings.push_back({0xD87133BDu, "PLAYER 2"});
    language.Strings.push_back({LANGUAGE_FALLBACK_LABEL, "?"});
    const std::string longName(40, 'N');
    struct Case
    {
        const char *Name;
        int First;
        bool WithDefaults;
        std::string Expected;
    } cases[] = {
        {"ACE", 1, true, "ACE"},          {"ACE", 0, true, "ACE"},           {"", 1, true, "PLAYER 1"},
        {nullptr, 0, true, "PLAYER 2"},   {longName.c_str(), 1, true, std::string(32, 'N')},
        {nullptr, 1, false, "?"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.Name != nullptr ? c.Name : "null") + (c.First ? " first" : " second"));
        LanguageDesc table = language;
        if (!c.WithDefaults)
            table.Strings.erase(table.Strings.begin(), table.Strings.begin() + 2);
        LanguageTableFixture loaded(table);
        ASSERT_TRUE(loaded.Loaded());
        FEPlayerSettings player = {};
        ProfileName name(player);
        EXPECT_FALSE(name.IsSet());
        name.Set(c.Name, c.First);
        EXPECT_EQ(std::string(player.Name), c.Expected);
        EXPECT_TRUE(name.IsSet());
    }
}

// The database's construction gives both race options blocks their construction state, the
// extended record's own part included.
TEST(FEDatabaseTest, ConstructionBuildsBothRaceOptionsBlocks)
{
    std::unique_ptr<FEDatabase> db(new FEDatabase);
    for (PlayerProfile &profile : db->Profiles)
    {
        std::memset(profile.RaceOptions, 0xEE, sizeof(profile.RaceOptions));
        const uint8_t *extended = profile.RaceOptions + RACE_OPTIONS_EXTENDED_AT;
        EXPECT_NE(extended[0], 1);
    }
    db->ConstructMembers();
    for (PlayerProfile &profile : db->Profiles)
    {
        RaceOptions options(profile.RaceOptions);
        const uint8_t *extended = profile.RaceOptions + RACE_OPTIONS_EXTENDED_AT;
        EXPECT_EQ(std::vector<uint8_t>(extended, extended + 6), (std::vector<uint8_t>{1, 3, 1, 1, 1, 3}));
        EXPECT_EQ(extended[25], 1) << "type 12's catch-up";
        EXPECT_EQ(extended[26], 0);
        for (int i = 0; i < RACE_OPTIONS_POINT_PLAYERS; i++) EXPECT_EQ(options.GetPlayerPoints(i), 0);
        EXPECT_EQ(options.GetTypeSettings(5).GetNumOpponents(), 3);
        EXPECT_EQ(options.GetTypeSettings(5).GetTrackSettings().GetLaps(), 3);
    }
}
