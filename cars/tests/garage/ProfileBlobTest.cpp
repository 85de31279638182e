// The profile blob of the front end's database: its 16 pieces in order, pieces that do not fit,
// the snapshot comparison, the race counter, the user record's names and defaults, and reading a
// blob back.
#include "cars/garage/ProfileDatabase.h"
#include "cars/garage/SaveBytes.h"
#include "cars/tests/GarageTestData.h"
#include "fe/career/CareerSaveData.h"
#include "input/InputDevices.h"

#include <memory>
#include <string>
#include <vector>

// Fills the blocks of profile 0 with byte patterns and running words, writes the profile as one
// blob and finds the pieces by those values. The blob joins the garage layout, the global career
// save data, the profile's blocks, part of the user record and the input bindings. Other tests
// cover the snapshot that tells whether the blob has changed, the race count and the names; those
// without the fixture cover the database copy and the online settings. The career data and the
// compare switch are globals, so tests must set or restore them.
class ProfileBlobTest : public DemoGarageTest
{
  protected:
    void SetUp() override
    {
        DemoGarageTest::SetUp();
        Database.reset(new ProfileDatabase);
        PlayerProfile &p = Database->Profiles[0];
        p.Garage.Reset(0);
        memset(p.Name, 0xA1, sizeof(p.Name));
        memset(p.Options, 0xB2, sizeof(p.Options));
        memset(&p.Game, 0xB2, GAME_OPTIONS_HEAD_SIZE); // the options record's head goes with the flags
        memset(p.Game.Players, 0xC3, sizeof(p.Game.Players));
        memset(p.Jukebox, 0xD4, sizeof(p.Jukebox));
        memset(p.JukeboxPlaylist, 0xE5, sizeof(p.JukeboxPlaylist));
        memset(p.RaceStatistics, 0xF6, sizeof(p.RaceStatistics));
        memset(p.RaceOptions, 0x70, sizeof(p.RaceOptions));
        // Words 1 to 11 hold 101 to 111, so a value found in the blob tells which word it came
        // from.
        for (int i = 0; i < 8; i++)
            p.Words1To8[i] = 101 + i;
        p.Word9 = 109;
        p.Word10 = 110;
        p.Word11 = 111;
        p.ByteX = 0x58;
        // Without this flag TakeSaveSnapshot(false) returns null.
        p.Loaded = 1;
        Database->ResetUserRecord();
        Database->SetAccountName("ALPHA");
        Database->SetPlayerName("PLAYER");
        Database->SetPassword("CHARLIE");
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Stages[0].RegularRaces[25] = 0x2C2C2C2Cu;
    }
    void TearDown() override
    {
        Database.reset();
        DemoGarageTest::TearDown();
    }
    std::vector<uint8_t> Blob(int size) const
    {
        std::vector<uint8_t> bytes(size, 0xEE);
        // WriteProfileBlob returns the end of what it wrote; the vector is cut to that, so its
        // size tells a test which pieces went in.
        uint8_t *end = Database->WriteProfileBlob(bytes.data(), size);
        bytes.resize(end - bytes.data());
        return bytes;
    }

    std::unique_ptr<ProfileDatabase> Database;
};

TEST_F(ProfileBlobTest, SixteenPiecesFillAFullSizeBuffer)
{
    const int size = ProfileDatabase::GetProfileBlobSize();
    ASSERT_EQ(size, 54738);
    const std::vector<uint8_t> blob = Blob(size);
    ASSERT_EQ((int)blob.size(), size);

    std::vector<uint8_t> garage(GARAGE_SAVE_SIZE);
    uint8_t *at = garage.data();
    int left = GARAGE_SAVE_SIZE;
    Database->Profiles[0].Garage.Write(&at, &left);
    EXPECT_TRUE(std::equal(garage.begin(), garage.end(), blob.begin()));

    // (offset, size, first byte) of the pieces after the garage.
    struct Piece
    {
        int Offset;
        int Size;
        int Byte;
    };
    // The gaps between these pieces hold words: 50211 + 24 = 50235, + 60 = 50295 for words 5 to 8,
    // + 16 = 50311, + 80 = 50391 for words 1 to 4, + 16 = 50407. The 60 bytes are the profile's
    // four flag bytes and the head of the options record.
    const Piece pieces[] = {
        {50211, 24, 0xE5}, {50235, 60, 0xB2}, {50311, 80, 0xC3},
        {50407, 380, 0x70},   {50801, 2640, 0xF6}, {53441, 128, 0xD4}, {53569, 32, 0xA1},
    };
    for (const Piece &p : pieces)
    {
        for (int i = 0; i < p.Size; i++)
            ASSERT_EQ(blob[p.Offset + i], p.Byte) << "piece at " << p.Offset;
    }
    // The career block starts at 39230, right after the garage, and key 25 lies 25 * 4 = 100 bytes
    // into it.
    EXPECT_EQ(ReadSaveWord(&blob[39230 + 100]), 0x2C2C2C2Cu); // the career block: stage 0's 26th key
    EXPECT_EQ(ReadSaveWord(&blob[50295]), 105u); // W5..W8
    EXPECT_EQ(ReadSaveWord(&blob[50307]), 108u);
    EXPECT_EQ(ReadSaveWord(&blob[50391]), 101u); // W1..W4
    EXPECT_EQ(ReadSaveWord(&blob[50787]), 109u);
    EXPECT_EQ(ReadSaveWord(&blob[50791]), 110u);
    EXPECT_EQ(blob[50795], 0x58);                 // byte X, then the loaded flag
    EXPECT_EQ(blob[50796], 1);
    EXPECT_EQ(ReadSaveWord(&blob[50797]), 111u);
    // The user record: two zero words, the option bytes, the account and persona names.
    EXPECT_EQ(ReadSaveWord(&blob[53601]), 0u);
    EXPECT_EQ(ReadSaveWord(&blob[53605]), 0u);
    EXPECT_EQ(blob[53609], Database->User.OptionA);
    EXPECT_EQ(blob[53610], Database->User.OptionB);
    EXPECT_EQ(blob[53611], Database->User.OptionC);
    // The saved part of the user record takes 51 bytes from 53601: 8 for the words, 3 for the
    // options and 20 for each name. That puts the names at 53612 and 53632 and the bindings at
    // 53652.
    EXPECT_STREQ((const char *)&blob[53612], "ALPHA");
    EXPECT_STREQ((const char *)&blob[53632], "PLAYER");
    EXPECT_EQ(std::string(blob.begin(), blob.end()).find("CHARLIE"), std::string::npos) << "no password";
    // The input bindings last.
    uint8_t bindings[INPUT_BINDINGS_BLOCK_SIZE];
    SaveDeviceBindings(bindings);
    EXPECT_EQ(memcmp(&blob[53652], bindings, sizeof(bindings)), 0);
}

TEST_F(ProfileBlobTest, APieceIsWrittenOnlyWhenItFitsWholly)
{
    // Room for the garage and 100 bytes: the career block does not fit, the small blocks after it do.
    const std::vector<uint8_t> blob = Blob(GARAGE_SAVE_SIZE + 100);
    // A piece that does not fit is skipped and the next one is tried: 24 + 60 + 16 uses up the 100
    // bytes exactly, so nothing later goes in.
    ASSERT_EQ(blob.size(), (size_t)GARAGE_SAVE_SIZE + 24 + 60 + 16);
    EXPECT_EQ(blob[GARAGE_SAVE_SIZE], 0xE5);
    EXPECT_EQ(blob[GARAGE_SAVE_SIZE + 24], 0xB2);
    // With 100 bytes only the pieces that fit are written: block E, block B and W5..W8.
    const std::vector<uint8_t> small = Blob(100);
    ASSERT_EQ(small.size(), 100u);
    EXPECT_EQ(small[0], 0xE5);
    EXPECT_EQ(ReadSaveWord(&small[84]), 105u);
    EXPECT_EQ(Blob(3).size(), 2u); // byte X and the loaded flag
    // The two bytes form one piece, so a single byte of room takes neither of them.
    EXPECT_TRUE(Blob(1).empty());
}

TEST_F(ProfileBlobTest, SnapshotComparesTheFreshBlob)
{
    for (uint8_t blocks : {0, 1})
    {
        SnapshotCompareInBlocks = blocks;
        ASSERT_NE(Database->TakeSaveSnapshot(false), nullptr);
        EXPECT_FALSE(Database->IsChangedSinceSnapshot()) << "unchanged, blocks " << (int)blocks;
        // The comparison uses the snapshot up, which is why each check below takes a new one and
        // why a second call in a row answers false.
        EXPECT_EQ(Database->Snapshot, nullptr);

        Database->TakeSaveSnapshot(false);
        Database->Profiles[0].Garage.CareerCars[1].Purchases.MoneySpent += 1;
        EXPECT_TRUE(Database->IsChangedSinceSnapshot()) << "garage, blocks " << (int)blocks;
        EXPECT_FALSE(Database->IsChangedSinceSnapshot()) << "second call, blocks " << (int)blocks;

        Database->TakeSaveSnapshot(false);
        // The name differs in each round because the database carries over: the second round
        // starts with PLAYER0, and setting that again would change nothing.
        Database->SetPlayerName(blocks ? "PLAYER1" : "PLAYER0"); // the last piece before the bindings
        EXPECT_TRUE(Database->IsChangedSinceSnapshot());
        SnapshotCompareInBlocks = 0;
    }
    uint8_t *snapshot = Database->TakeSaveSnapshot(false);
    EXPECT_EQ(Database->TakeSaveSnapshot(true), snapshot);
    Database->FreeSaveSnapshot();
    Database->Profiles[0].Loaded = 0;
    // With the profile not loaded, false gives no snapshot and true takes one all the same.
    EXPECT_EQ(Database->TakeSaveSnapshot(false), nullptr);
    EXPECT_NE(Database->TakeSaveSnapshot(true), nullptr);
}

TEST_F(ProfileBlobTest, CountRaceCountsInBothProfilesInSplitScreenMode)
{
    Database->Profiles[0].SetRaceCount(7);
    Database->Profiles[1].SetRaceCount(3);
    // The count is a word at byte 2572 of the statistics block, not a field of its own, so it
    // travels in the blob with that block.
    EXPECT_EQ(ReadSaveWord(Database->Profiles[0].RaceStatistics + 2572), 7u);
    Database->GameMode = GAME_MODE_QUICK_RACE;
    // Passing true marks the database as changed but leaves the counts alone. Passing false moves
    // them from 7 and 3 to 8 and 4 in quick race mode, and in career mode only profile 0's, to 9
    // and 4.
    Database->CountRace(true);
    EXPECT_EQ(Database->Changed, 1);
    EXPECT_EQ(Database->Profiles[0].GetRaceCount(), 7);
    EXPECT_EQ(Database->Profiles[1].GetRaceCount(), 3);
    Database->CountRace(false);
    EXPECT_EQ(Database->Profiles[0].GetRaceCount(), 8);
    EXPECT_EQ(Database->Profiles[1].GetRaceCount(), 4);
    Database->GameMode = GAME_MODE_CAREER;
    Database->CountRace(false);
    EXPECT_EQ(Database->Profiles[0].GetRaceCount(), 9);
    EXPECT_EQ(Database->Profiles[1].GetRaceCount(), 4);
}

TEST_F(ProfileBlobTest, NamesAreBoundedTerminatedAndTakenFromTheModesFields)
{
    // The field is filled with letters first, so a missing terminator would show as Z characters
    // after the 16 letters that are kept.
    memset(Database->User.Names[1], 'Z', USER_NAME_SIZE);
    Database->SetPlayerName("ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(Database->GetPlayerName(), "ABCDEFGHIJKLMNOP");
    Database->SetPlayerName(nullptr);
    EXPECT_STREQ(Database->GetPlayerName(), "ABCDEFGHIJKLMNOP");
    // In this mode the account name lives in name field 3 instead of 0, so the two do not
    // overwrite each other and ALPHA is back once the mode changes.
    Database->GameMode = GAME_MODE_SECOND_NAMES;
    Database->SetAccountName("ONLINE");
    EXPECT_STREQ(Database->User.Names[3], "ONLINE");
    EXPECT_STREQ(Database->GetAccountName(), "ONLINE");
    Database->GameMode = 0;
    EXPECT_STREQ(Database->GetAccountName(), "ALPHA");

    // SetMenuState returns the state it replaces: 0 from the defaults, then 5, which it also keeps
    // as PreviousMenuState. It clears MenuFlag as well.
    EXPECT_EQ(Database->SetMenuState(5), 0);
    Database->User.MenuFlag = 1;
    EXPECT_EQ(Database->SetMenuState(9), 5);
    EXPECT_EQ(Database->User.PreviousMenuState, 5);
    EXPECT_EQ(Database->User.MenuFlag, 0);
}

TEST_F(ProfileBlobTest, ResetUserRecordSetsTheDefaultsAndKeepsTheSixthName)
{
    // With all bytes at 0x33, a field that ResetUserRecord leaves alone is easy to tell:
    // OnlineLaps still reads 0x3333 and the sixth name still starts with 0x33.
    memset(&Database->User, 0x33, sizeof(UserRecord));
    Database->ResetUserRecord();
    const UserRecord &u = Database->User;
    EXPECT_EQ(u.MaxPlayers, 6);
    EXPECT_EQ(u.MinPlayers, 2);
    EXPECT_EQ(u.Word2, 3);
    EXPECT_EQ(u.OnlinePointsIndex, 2);
    EXPECT_EQ(u.Rbrkr, 1);
    EXPECT_EQ(u.Block13B[12], 0);
    EXPECT_EQ(u.OnlineLaps, 0x3333);
    EXPECT_EQ(u.RoomSetUp, 0x33);
    EXPECT_EQ(u.OptionA, 0);
    EXPECT_EQ(u.OptionB, 1);
    EXPECT_EQ(u.OptionC, 1);
    EXPECT_EQ(u.MenuState, 0);
    EXPECT_EQ(u.Names[4][0], 0);
    EXPECT_EQ(u.Names[5][0], 0x33);
}

TEST_F(ProfileBlobTest, ABlobReadsBackAndADamagedOneChangesNothing)
{
    const int size = ProfileDatabase::GetProfileBlobSize();
    std::vector<uint8_t> blob = Blob(size);
    ProfileDatabase other;
    other.Profiles[0].Garage.Reset(0);
    // The career data is one global for both databases, so it has to be cleared here, or the check
    // after the read would pass even if nothing was read.
    TheCareerSaveData.Stages[0].RegularRaces[25] = 0;
    ASSERT_TRUE(other.ReadProfileBlob(blob.data(), size));
    EXPECT_EQ(TheCareerSaveData.Stages[0].RegularRaces[25], 0x2C2C2C2Cu);
    EXPECT_EQ(other.Profiles[0].Word11, 111);
    EXPECT_EQ(other.Profiles[0].Jukebox[0], 0xD4);
    EXPECT_STREQ(other.User.Names[1], "PLAYER");
    EXPECT_STREQ(other.User.Names[2], "") << "the password is never read back";
    std::vector<uint8_t> again(size);
    other.User = Database->User; // the parts of the user record the blob does not carry
    other.WriteProfileBlob(again.data(), size);
    EXPECT_EQ(again, blob);

    // A garage with six career cars, or a blob of the wrong size, leaves everything as it was.
    SaveWriter(&blob[32766]).Word(6);
    // These values differ from the blob's, so a read that stored anything before refusing the
    // garage would show.
    other.Profiles[0].Word11 = 5;
    other.Profiles[0].Garage.CareerCars[0].Key = 0x5555;
    TheCareerSaveData.Stages[0].RegularRaces[25] = 0;
    EXPECT_FALSE(other.ReadProfileBlob(blob.data(), size));
    EXPECT_FALSE(other.ReadProfileBlob(blob.data(), size - 1));
    EXPECT_FALSE(other.ReadProfileBlob(nullptr, size));
    EXPECT_EQ(other.Profiles[0].Word11, 5);
    EXPECT_EQ(other.Profiles[0].Garage.CareerCars[0].Key, 0x5555u);
    EXPECT_EQ(TheCareerSaveData.Stages[0].RegularRaces[25], 0u);
}

// The options record sits in the blob at its fixed offsets: its head after the four flag bytes,
// its player records after words 5..8; read back, the fields come home.
TEST_F(ProfileBlobTest, TheOptionsRecordKeepsItsOffsetsInTheBlob)
{
    GameOptions &o = Database->Profiles[0].Game;
    o.SetDefaults(0);
    o.OptionsPage = 0x01020304;
    o.SpeedoUnits = 1;
    o.ExploringMiniMap = 0;
    o.JumpCams = 127.0f;
    o.Audio.FEMusicVol = 0.25f;
    o.Audio.AudioMode = 0;
    o.Players[0].SplitTimeMode = 4;
    o.Players[1].ForceStrength = 18.2f;
    const int size = ProfileDatabase::GetProfileBlobSize();
    const std::vector<uint8_t> blob = Blob(size);
    // The head's offsets count from 50239, and its audio part begins at byte 12. Each player
    // record takes 40 bytes, so player 2's force strength is at 50311 + 40 + 32 = 50383.
    const int head = 50235 + PROFILE_FLAGS_SIZE, players = 50311;
    EXPECT_EQ(blob[50235], Database->Profiles[0].Options[0]) << "the flags first";
    EXPECT_EQ(ReadSaveWord(&blob[head]), 0x01020304u);
    EXPECT_EQ(blob[head + 5], 1) << "units";
    EXPECT_EQ(blob[head + 7], 0) << "exploring map";
    const float jump = 127.0f, music = 0.25f, force = 18.2f;
    uint32_t bits;
    memcpy(&bits, &jump, 4);
    EXPECT_EQ(ReadSaveWord(&blob[head + 8]), bits);
    memcpy(&bits, &music, 4);
    EXPECT_EQ(ReadSaveWord(&blob[head + 12 + 8]), bits) << "front-end music";
    EXPECT_EQ(ReadSaveWord(&blob[head + 12 + 40]), 0u) << "audio mode";
    EXPECT_EQ(blob[players + 20], 4) << "player 1's split-time mode";
    memcpy(&bits, &force, 4);
    EXPECT_EQ(ReadSaveWord(&blob[players + 40 + 32]), bits) << "player 2's force strength";

    ProfileDatabase other;
    other.Profiles[0].Garage.Reset(0);
    ASSERT_TRUE(other.ReadProfileBlob(blob.data(), size));
    const GameOptions &r = other.Profiles[0].Game;
    EXPECT_EQ(r.OptionsPage, 0x01020304);
    EXPECT_EQ(r.SpeedoUnits, 1);
    EXPECT_FLOAT_EQ(r.Audio.FEMusicVol, 0.25f);
    EXPECT_EQ(r.Players[0].SplitTimeMode, 4);
    EXPECT_FLOAT_EQ(r.Players[1].ForceStrength, 18.2f);
}

TEST(ProfileCopiesTest, DatabaseBlockAndVersionedSettings)
{
    std::unique_ptr<ProfileDatabase> database(new ProfileDatabase);
    database->Profiles[0].Garage.TunedCars[3].Key = 0xABC;
    database->Profiles[0].Word11 = 42;
    std::unique_ptr<PlayerGarage> garage(new PlayerGarage);
    int32_t word = 0;
    CopyDatabaseBlock(*database, garage.get(), &word);
    EXPECT_EQ(word, 42);
    // The search must lead to the copy's own record, so CopyDatabaseBlock has to leave the copied
    // garage linked to itself.
    EXPECT_EQ(garage->FindCar(0xABC), &garage->TunedCars[3]);

    database->User.OptionA = 7;
    database->User.OptionB = 8;
    database->User.OptionC = 9;
    strcpy(database->User.Names[0], "FIRST");
    strcpy(database->User.Names[1], "SECOND");
    strcpy(database->User.Names[2], "THIRD");
    uint8_t saved[USER_RECORD_SAVE_SIZE];
    EXPECT_EQ(WriteOnlineSettings(database->User, saved, saved + sizeof(saved)), saved + sizeof(saved));
    struct Case
    {
        int Version;
        int OptionA;
        const char *Name1;
        const char *Name2;
    };
    // The password (name field 3) never comes back from a save.
    const Case cases[] = {{0, 0, "", ""}, {1, 7, "", ""}, {2, 7, "FIRST", ""}, {3, 7, "FIRST", "SECOND"}};
    for (const Case &c : cases)
    {
        // Each version takes more from the save: 0 nothing, 1 the option bytes, 2 the first name
        // too, 3 the second as well. The record starts zeroed, so what a version lacks reads as 0
        // or as an empty name.
        UserRecord u = {};
        CopySettingsByVersion(&u, c.Version, saved);
        EXPECT_EQ(u.OptionA, c.OptionA) << c.Version;
        EXPECT_STREQ(u.Names[0], c.Name1) << c.Version;
        EXPECT_STREQ(u.Names[1], c.Name2) << c.Version;
        EXPECT_STREQ(u.Names[2], "") << c.Version;
    }
}

TEST(OnlineSettingsTest, FieldsAreWrittenInOrderWhileEachFits)
{
    UserRecord user = {};
    user.OptionA = 7;
    user.OptionB = 8;
    user.OptionC = 9;
    strcpy(user.Names[0], "FIRST");
    strcpy(user.Names[1], "SECOND");
    strcpy(user.Names[2], "PASSWORD");
    struct Case
    {
        int Room;
        int Written;
    };
    // Words 4 + 4, three option bytes, two 20-byte names.
    const Case cases[] = {{3, 0}, {4, 4}, {9, 9}, {10, 10}, {11, 11}, {30, 11}, {31, 31}, {50, 31}, {51, 51},
                          {60, 51}};
    // Unlike the profile blob, this writer stops at the first field that does not fit. With room
    // for 3 not even the option bytes go in; with 30, 11 bytes are written and the 19 left are too
    // few for a 20-byte name; 60 still gives 51.
    for (const Case &c : cases)
    {
        uint8_t out[64];
        memset(out, 0xEE, sizeof(out));
        const uint8_t *end = WriteOnlineSettings(user, out, out + c.Room);
        EXPECT_EQ(end - out, c.Written) << c.Room;
        EXPECT_EQ(out[c.Written], 0xEE) << c.Room; // nothing past what was written
    }
    uint8_t out[USER_RECORD_SAVE_SIZE];
    WriteOnlineSettings(user, out, out + sizeof(out));
    EXPECT_EQ(ReadSaveWord(out), 0u);
    EXPECT_EQ(ReadSaveWord(out + 4), 0u);
    EXPECT_EQ(out[8], 7);
    EXPECT_EQ(out[10], 9);
    EXPECT_STREQ((const char *)out + 11, "FIRST");
    EXPECT_STREQ((const char *)out + 31, "SECOND");
    // The password is nowhere in what is saved.
    const std::string saved((const char *)out, sizeof(out));
    EXPECT_EQ(saved.find("PASSWORD"), std::string::npos);
}
