// The profile's save file and the operation screens load and save it through: the file's exact
// size and header decide whether it is a save; a save that stops before it replaces the old file
// keeps the old one and reports its failure to the screen that asked; kinds without a file
// operation touch nothing; a reset profile's defaults.
#include "audio/AudioNotification.h"
#include "audio/AudioOptions.h"
#include "base/core/tests/AlertCapture.h"
#include "base/core/tests/CoreTestFolder.h"
#include "cars/garage/ProfileDatabase.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ProfileSaveFile.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/text/LocalisedText.h"
#include "platform/Files.h"
#include "race/coordinator/UnitsOption.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The path is relative to the test folder. The tests build the names beside it by appending to it:
// ".tmp" for the file a save writes first, ".damaged" and ".damaged-2" for copies moved aside.
const char *const kSave = "data/vexorun/QRV Halvenmoor 2 Demo/DemoSave";

// Both registered packages are made by the same creator, so a message that reaches the wrong one
// of them also lands here and fails the comparison.
std::vector<uint32_t> sHeard;
int sReturns = 0; // the returns to the screen an operation that stays ends with

// Sorts what arrives into two records. The return notice is counted apart so that the tests can
// compare the success and failure messages exactly, and ticks are dropped because they would turn
// up between them.
class Asking : public MenuScreen
{
public:
    explicit Asking(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        if (message == MEMCARD_RETURNED)
            sReturns++;
        else if (message != FE_MESSAGE_TICK)
            sHeard.push_back(message);
    }
};

MenuScreen *MakeAsking(const FEScreenCreateData *d)
{
    return new Asking(d);
}

// Runs a real front-end engine with one loaded screen over a temporary folder. The engine, the
// screen registrations, the database and the stop flag are globals, so SetUp puts them in a known
// state and TearDown takes the engine down again.
struct ProfileSave : ::testing::Test
{
    CoreTestFolder Folder;
    FEngTestFiles Files;

    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create());
        // An earlier test may have ended while the flag was set, and then the saves of this one
        // would stop before their rename.
        gProfileSaveStopBeforeRename = 0;
        sHeard.clear();
        sReturns = 0;
        // The creators must be in the screen table before the package is pushed, as the push is
        // what makes the screen. Clearing first drops rows that another test registered.
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{"UI_ProfileManager.fng", MakeAsking}, {"UI_Other.fng", MakeAsking}};
        FERegisterScreenRows(rows, 2);
        InitFrontEndEngine();
        Files.Add(FEngTestPackage("UI_ProfileManager.fng"));
        // This package is made available but not pushed. Tests use it as a target that is not
        // loaded, or as the one an operation switches to.
        Files.Add(FEngTestPackage("UI_Other.fng"));
        ASSERT_TRUE(FEngPushPackage("UI_ProfileManager.fng", nullptr, 1, nullptr));
        // The tick and the dispatch let the messages of the push arrive now. They are then thrown
        // away, so a test's first call of Heard returns just what the test caused.
        FrontEndTick();
        gFEngine->DispatchMessages();
        sHeard.clear();
        // The database is global and survives from test to test. A key of 0 makes sure that a
        // value found after a load came from the file.
        TheFEDatabase.Profiles[0].Garage.Reset(0);
        TheFEDatabase.Profiles[0].Garage.TunedCars[0].Key = 0;
    }
    void TearDown() override
    {
        gProfileSaveStopBeforeRename = 0;
        // The package is popped while the engine still runs, and the test files are cleared after
        // the engine has shut down.
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        Folder.Destroy();
    }
    // Lets the queued messages arrive and returns what the asking screen heard, its returns apart.
    static std::vector<uint32_t> Heard()
    {
        // Messages are queued, so without this dispatch a test would compare a list that is still
        // empty. The same dispatch also delivers return notices, which stay counted until Returns
        // is called.
        gFEngine->DispatchMessages();
        std::vector<uint32_t> heard = sHeard;
        // Clearing after the copy makes each call answer for the time since the previous one.
        sHeard.clear();
        return heard;
    }
    static int Returns()
    {
        gFEngine->DispatchMessages();
        const int n = sReturns;
        // The count starts again at 0, so a test that has run several operations can call this
        // once to discard their returns before it measures the next.
        sReturns = 0;
        return n;
    }
    // A database with a recognisable garage car.
    static std::unique_ptr<ProfileDatabase> Marked(uint32_t key)
    {
        std::unique_ptr<ProfileDatabase> d(new ProfileDatabase);
        // The key tells the tests which database a file came from, the part key shows that data
        // deeper in the car record survives, and the name shows that the profile's own fields do.
        d->Profiles[0].Garage.TunedCars[0].Key = key;
        d->Profiles[0].Garage.TunedCars[0].Ride.PartKeys[3] = 0x5151;
        d->Profiles[0].SetName("RACER");
        d->Profiles[0].Loaded = 1;
        return d;
    }
};

TEST_F(ProfileSave, TheFileIsTheHeaderThenTheProfileBlockAndReadsBack)
{
    std::unique_ptr<ProfileDatabase> saved = Marked(0xBEEF);
    ASSERT_EQ(SaveProfileTo(saved.get()), PROFILE_SAVE_OK);
    const std::vector<uint8_t> file = Folder.Read(kSave);
    // This has to stop the test on a mismatch, because the checks below read from the fifth byte
    // on and would run past the end of a short file.
    ASSERT_EQ(file.size(), 54742u);
    EXPECT_EQ(GetProfileSaveFileSize(), 54742);
    // The header is 0x00010001 stored with its lowest byte first, which gives 01 00 01 00.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t>{0x01, 0x00, 0x01, 0x00}));
    // The expected block is written again from the same database, so the comparison covers the
    // whole block and not just the fields that Marked sets.
    std::vector<uint8_t> blob(ProfileDatabase::GetProfileBlobSize());
    saved->WriteProfileBlob(blob.data(), (int)blob.size());
    EXPECT_TRUE(std::equal(blob.begin(), blob.end(), file.begin() + 4)) << "the block byte for byte";
    EXPECT_FALSE(Folder.Exists(std::string(kSave) + ".tmp")) << "the temporary file was renamed";

    // A new database is used for reading, so none of the values checked below can be left over
    // from the one that was saved.
    std::unique_ptr<ProfileDatabase> loaded(new ProfileDatabase);
    ASSERT_TRUE(LoadProfileFrom(loaded.get()));
    EXPECT_EQ(loaded->Profiles[0].Garage.TunedCars[0].Key, 0xBEEFu);
    EXPECT_EQ(loaded->Profiles[0].Garage.TunedCars[0].Ride.PartKeys[3], 0x5151u);
    char name[40];
    loaded->Profiles[0].CopyName(name, sizeof(name));
    EXPECT_STREQ(name, "RACER");
    EXPECT_TRUE(loaded->Profiles[0].IsNamed());
}

// The race's units follow the profile the game loads (not a copy loaded elsewhere).
TEST_F(ProfileSave, LoadingTheGamesProfileSetsTheRacesUnits)
{
    std::unique_ptr<ProfileDatabase> saved = Marked(0xBEEF);
    saved->Profiles[0].Game.SpeedoUnits = 1;
    ASSERT_EQ(SaveProfileTo(saved.get()), PROFILE_SAVE_OK);
    // Starting from non-metric units means that a true answer further down can come from nothing
    // but the load.
    SetMetricUnits(false);
    std::unique_ptr<ProfileDatabase> copy(new ProfileDatabase);
    ASSERT_TRUE(LoadProfileFrom(copy.get()));
    EXPECT_EQ(copy->Profiles[0].Game.SpeedoUnits, 1);
    EXPECT_FALSE(UseMetricUnits()) << "a copy leaves the race alone";
    // The load below overwrites the global profile, so its units are kept here and put back at the
    // end for the tests that follow.
    const uint8_t units = TheFEDatabase.Profiles[0].Game.SpeedoUnits;
    ASSERT_TRUE(LoadProfile());
    EXPECT_TRUE(UseMetricUnits());
    TheFEDatabase.Profiles[0].Game.SpeedoUnits = units;
    SetMetricUnits(false);
}

// The audio takes the loaded profile's levels and audio mode; the run's own levels, when set, stay
// over the loaded ones.
TEST_F(ProfileSave, LoadingTheGamesProfileAppliesItsAudioOptionsUnderTheRunsLevels)
{
    std::unique_ptr<ProfileDatabase> saved = Marked(0xBEEF);
    GameAudioOptions &audio = saved->Profiles[0].Game.Audio;
    // The levels differ from one another, so a level that is read into the wrong slot shows. They
    // are binary fractions, which a float holds exactly.
    audio.MasterVol = 0.25f;
    audio.EngineVol = 0.5f;
    audio.FEMusicVol = 0.125f;
    audio.AudioMode = 1;
    ASSERT_EQ(SaveProfileTo(saved.get()), PROFILE_SAVE_OK);
    // Both the profile's options and the sound's live options are globals that the loads change,
    // so both are copied here and restored at the end.
    const GameOptions kept = TheFEDatabase.Profiles[0].Game;
    const SndAudioOptions keptSound = gSndAudioOptions;
    // The saved mode is 1, so starting from 0 shows that the load set it.
    gSndAudioOptions.SpeakerMode = 0;

    // A null text removes the run's own levels, so this first load shows the profile's levels
    // alone.
    ASSERT_TRUE(SetAudioOptionOverride(nullptr));
    ASSERT_TRUE(LoadProfile());
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_MASTER], 0.25f);
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_FE_MUSIC], 0.125f);
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_ENGINE], 0.5f);
    EXPECT_EQ(gSndAudioOptions.SpeakerMode, 1) << "the audio mode goes with the levels";

    // The text gives levels by position: the first, 1, is the master level and the second, 0, is
    // speech. The positions after them are absent, so music stays at the loaded 0.125 and engine
    // at 0.5. A 0 counts as a set level, not as a missing one.
    ASSERT_TRUE(SetAudioOptionOverride("1,0"));
    ASSERT_TRUE(LoadProfile());
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_MASTER], 1.0f) << "the run's level wins";
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_SPEECH], 0.0f);
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_FE_MUSIC], 0.125f) << "a level the run leaves is the profile's";
    EXPECT_FLOAT_EQ(gSndAudioOptions.Levels[AUDIO_OPTION_ENGINE], 0.5f);

    // The override goes first and the saved options are copied back last, so nothing of this
    // test's levels is left for later tests.
    ASSERT_TRUE(SetAudioOptionOverride(nullptr));
    TheFEDatabase.Profiles[0].Game = kept;
    gSndAudioOptions = keptSound;
}

TEST_F(ProfileSave, OnlyAFileOfTheExactSizeWithTheHeaderLoads)
{
    std::unique_ptr<ProfileDatabase> saved = Marked(0xBEEF);
    ASSERT_EQ(SaveProfileTo(saved.get()), PROFILE_SAVE_OK);
    const std::vector<uint8_t> good = Folder.Read(kSave);
    ASSERT_EQ(good.size(), 54742u);

    // One byte less and one byte more than 54742 show that the size must match exactly, not merely
    // be large enough.
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> wrongHeader = good;
    // The third byte belongs to the upper half of the header, which becomes 0x00020001. The size
    // stays right, so the header alone is what refuses this file.
    wrongHeader[2] = 0x02;
    std::vector<uint8_t> brokenGarage = good;
    // The added 4 skips the header. The four bytes from block offset 32766 on hold one number,
    // lowest byte first, so 6, 0, 0, 0 reads as 6.
    brokenGarage[4 + 32766] = 6; // six career cars: the garage refuses the block
    brokenGarage[4 + 32767] = brokenGarage[4 + 32768] = brokenGarage[4 + 32769] = 0;
    const std::vector<uint8_t> empty;
    struct Case
    {
        // The rows point at the vectors above instead of copying them, so those vectors must live
        // as long as the table.
        const char *What;
        const std::vector<uint8_t> *Bytes;
        bool Loads;
    };
    const Case cases[] = {
        {"54741 bytes", &shorter, false}, {"54743 bytes", &longer, false}, {"a wrong header", &wrongHeader, false},
        {"a damaged garage", &brokenGarage, false}, {"an empty file", &empty, false}, {"the good file", &good, true},
    };
    for (const Case &c : cases)
    {
        // Each case writes the file again, because a load that refuses a file moves it away from
        // this path.
        ASSERT_TRUE(Folder.Write(kSave, *c.Bytes)) << c.What;
        std::unique_ptr<ProfileDatabase> target(new ProfileDatabase);
        // The target starts with a key of its own. After a refused file it must still be 0x7777,
        // so a load may not fill the profile before it has accepted the file, and after the good
        // one it must be 0xBEEF.
        target->Profiles[0].Garage.TunedCars[0].Key = 0x7777;
        EXPECT_EQ(LoadProfileFrom(target.get()), c.Loads) << c.What;
        EXPECT_EQ(target->Profiles[0].Garage.TunedCars[0].Key, c.Loads ? 0xBEEFu : 0x7777u) << c.What;
    }
}

// A save file that is there but cannot be read is said on the alert channel (the file and why)
// and moved aside as "DemoSave.damaged" with its bytes as they were; the profile stays as it was,
// and the next save writes a new file beside the kept copy, never over it. A second damaged file
// takes the next free name.
TEST_F(ProfileSave, ADamagedSaveIsNamedAndKeptAsideAndTheNextSaveLeavesItThere)
{
    std::unique_ptr<ProfileDatabase> saved = Marked(0xBEEF);
    ASSERT_EQ(SaveProfileTo(saved.get()), PROFILE_SAVE_OK);
    const std::vector<uint8_t> good = Folder.Read(kSave);
    ASSERT_EQ(good.size(), 54742u);
    // Gives the first n bytes of the good file. For example, 27371 is exactly half of 54742.
    const auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    std::vector<uint8_t> longer = good, twice = good, random(good.size()), wrongHeader = good, ones = good;
    longer.push_back(0);
    twice.insert(twice.end(), good.begin(), good.end());
    // The seed is fixed, so the bytes are the same in each run. The vector has the right size, so
    // the refusal comes from the header and not from the length.
    uint32_t seed = 12345;
    for (uint8_t &b : random)
        b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    // Changing the second byte makes the header 01 7F 01 00, which read with the lowest byte first
    // is the 0x00017F01 that the alert must show.
    wrongHeader[1] = 0x7F;
    // The first four bytes are left alone, so this file passes the size and header checks and gets
    // as far as the garage's own check.
    std::fill(ones.begin() + 4, ones.end(), 0xFF);
    struct Case
    {
        const char *What;
        // The rows own their bytes, since some of them are temporaries made by cut.
        std::vector<uint8_t> Bytes;
        // A part of the alert's text that must follow the file's path. It names the first check
        // that failed, which is why the wrong sizes speak of their length and not of their header.
        const char *Why;
    };
    const Case cases[] = {
        {"empty", cut(0), "it is 0 bytes long, not 54742"},
        {"3 bytes", cut(3), "it is 3 bytes long"},
        {"16 bytes", cut(16), "it is 16 bytes long"},
        {"half", cut(27371), "it is 27371 bytes long"},
        {"one byte more", longer, "it is 54743 bytes long"},
        {"twice the size", twice, "it is 109484 bytes long"},
        {"random", random, "its header is 0x"},
        {"a wrong header", wrongHeader, "its header is 0x00017F01, not 0x00010001"},
        {"0xFF after the header", ones, "its garage's car counts are out of range"},
    };
    const std::string kept = std::string(kSave) + ".damaged";
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(Folder.Write(kSave, c.Bytes));
        std::unique_ptr<ProfileDatabase> target = Marked(0x7777);
        // The capture lives for one pass of the loop and is made before the load, so it holds the
        // alerts of this case and not those of the one before.
        AlertCapture alerts;
        EXPECT_FALSE(LoadProfileFrom(target.get()));
        EXPECT_EQ(target->Profiles[0].Garage.TunedCars[0].Key, 0x7777u) << "the profile is unchanged";
        // The path and the reason are looked for as one string, which ties the reason to this
        // file.
        EXPECT_NE(alerts.Get().find(Folder.Path(kSave) + " could not be read: " + c.Why), std::string::npos)
            << alerts.Get();
        EXPECT_NE(alerts.Get().find("kept as " + Folder.Path(kept)), std::string::npos) << alerts.Get();
        EXPECT_EQ(Folder.Read(kept), c.Bytes) << "the damaged file is kept as it was";
        // The damaged file is moved, not copied, so the path is free for the next save.
        EXPECT_FALSE(Folder.Exists(kSave));
        ASSERT_EQ(SaveProfileTo(saved.get()), PROFILE_SAVE_OK);
        EXPECT_EQ(Folder.Read(kept), c.Bytes) << "the next save leaves the kept copy alone";
        EXPECT_EQ(Folder.Read(kSave), good);
        // Without this removal the next case would find the name taken, and its copy would go to
        // ".damaged-2" instead of the name checked here.
        std::filesystem::remove(Folder.Path(kept));
    }
    // Here nothing is removed between the two loads, so the second file meets a name that is
    // already in use. The two differ in content, which shows which of them went where.
    for (const std::vector<uint8_t> &bytes : {wrongHeader, ones})
    {
        ASSERT_TRUE(Folder.Write(kSave, bytes));
        std::unique_ptr<ProfileDatabase> target = Marked(0x7777);
        EXPECT_FALSE(LoadProfileFrom(target.get()));
    }
    EXPECT_EQ(Folder.Read(kept), wrongHeader) << "the first copy stays";
    EXPECT_EQ(Folder.Read(kept + "-2"), ones) << "the second takes the next name";
}

TEST_F(ProfileSave, AMissingFileLeavesTheProfileAndMakesOnlyTheDataFolder)
{
    std::unique_ptr<ProfileDatabase> target = Marked(0x1234);
    // No file at all is a plain failure of the load: it returns false as for a damaged file, but
    // there is nothing to move aside.
    EXPECT_FALSE(LoadProfileFrom(target.get()));
    EXPECT_EQ(target->Profiles[0].Garage.TunedCars[0].Key, 0x1234u);
    EXPECT_TRUE(Folder.Exists("data/vexorun"));
    EXPECT_FALSE(Folder.Exists("data/vexorun/QRV Halvenmoor 2 Demo"));
}

TEST_F(ProfileSave, ASaveStoppedBeforeTheRenameKeepsTheOldFileAndSendsTheFailure)
{
    std::unique_ptr<ProfileDatabase> first = Marked(0xAAAA);
    ASSERT_EQ(SaveProfileTo(first.get()), PROFILE_SAVE_OK);
    const std::vector<uint8_t> before = Folder.Read(kSave);

    // A memory-card operation saves the global database, not one passed to it, so the new key has
    // to be set there.
    TheFEDatabase.Profiles[0].Garage.TunedCars[0].Key = 0xBBBB;
    gProfileSaveStopBeforeRename = 1;
    // The operation answers 1 although its save fails. The caller learns of the failure from the
    // second of the two messages, 0x2222, and not from the return value.
    EXPECT_EQ(StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", 0x4A51, nullptr, nullptr,
                                    0x1111, 0x2222),
              1);
    EXPECT_EQ(Heard(), (std::vector<uint32_t>{0x2222u})) << "the failure's message, not the success's";
    EXPECT_EQ(Folder.Read(kSave), before) << "the old save is untouched";
    std::unique_ptr<ProfileDatabase> loaded(new ProfileDatabase);
    // The new key 0xBBBB reached the temporary file at most, so a load still finds 0xAAAA.
    ASSERT_TRUE(LoadProfileFrom(loaded.get()));
    EXPECT_EQ(loaded->Profiles[0].Garage.TunedCars[0].Key, 0xAAAAu);

    // The next save goes through over the left-over temporary file.
    gProfileSaveStopBeforeRename = 0;
    StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", 0x4A51, nullptr, nullptr, 0x1111, 0x2222);
    EXPECT_EQ(Heard(), (std::vector<uint32_t>{0x1111u}));
    ASSERT_TRUE(LoadProfileFrom(loaded.get()));
    EXPECT_EQ(loaded->Profiles[0].Garage.TunedCars[0].Key, 0xBBBBu);
    EXPECT_FALSE(Folder.Exists(std::string(kSave) + ".tmp"));
}

TEST_F(ProfileSave, ALinkInTheTemporaryFilesPlaceIsNotWrittenThrough)
{
    // This first save also makes the save's folder, which must exist before a link can be placed
    // in it.
    std::unique_ptr<ProfileDatabase> first = Marked(0xAAAA);
    ASSERT_EQ(SaveProfileTo(first.get()), PROFILE_SAVE_OK);
    const std::vector<uint8_t> other = {'k', 'e', 'e', 'p'};
    ASSERT_TRUE(Folder.Write("elsewhere", other));
    // If the save opened the temporary name as it stands, it would write through the link into the
    // other file, and the rename would then put the link itself in the save's place. The checks
    // below rule out both.
    std::filesystem::create_symlink(Folder.Path("elsewhere"), Folder.Path(std::string(kSave) + ".tmp"));

    std::unique_ptr<ProfileDatabase> second = Marked(0xBBBB);
    ASSERT_EQ(SaveProfileTo(second.get()), PROFILE_SAVE_OK);
    EXPECT_EQ(Folder.Read("elsewhere"), other) << "the linked file is untouched";
    EXPECT_FALSE(std::filesystem::is_symlink(Folder.Path(kSave))) << "the save is a file of its own";
    std::unique_ptr<ProfileDatabase> loaded(new ProfileDatabase);
    ASSERT_TRUE(LoadProfileFrom(loaded.get()));
    EXPECT_EQ(loaded->Profiles[0].Garage.TunedCars[0].Key, 0xBBBBu);
}

// The listener is a plain function with no argument of its own for a context, so the steps have to
// be collected in a variable outside the tests.
std::vector<std::pair<int, std::string>> sDurableSteps;

void RecordDurableStep(PlatformDurableStep step, const char *path)
{
    // A step may come without a path, and building a string from a null pointer is undefined. Such
    // a step is kept with an empty path.
    sDurableSteps.emplace_back((int)step, path != nullptr ? path : "");
}

// The first save makes the save's folder and syncs it into its parent before the file is written,
// so that a crash after the save cannot lose the folder and the file with it; a later save only
// syncs the file, its rename and its folder.
TEST_F(ProfileSave, AFirstSaveSyncsTheFolderItMadeIntoItsParent)
{
    const std::string folder = Folder.Path("data/vexorun/QRV Halvenmoor 2 Demo");
    // Round 0 has to make the folder, and round 1 finds it there. The same save therefore runs
    // once with the extra folder sync and once without.
    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round);
        sDurableSteps.clear();
        PlatformSetDurableListener(RecordDurableStep);
        std::unique_ptr<ProfileDatabase> saved = Marked(0xC0DE);
        const ProfileSaveResult result = SaveProfileTo(saved.get());
        // The listener is taken off before the first assertion, since a failed one returns from
        // the test and would leave it set for the tests after it.
        PlatformSetDurableListener(nullptr);
        ASSERT_EQ(result, PROFILE_SAVE_OK);
        // The three last steps are cut off with end() - 3, which needs at least three steps.
        ASSERT_GE(sDurableSteps.size(), 3u);
        const std::vector<std::pair<int, std::string>> last(sDurableSteps.end() - 3, sDurableSteps.end());
        // The order matters: the file's contents are synced before the rename gives them the
        // save's name, and the folder is synced last so that the rename itself lasts.
        const std::vector<std::pair<int, std::string>> expected = {
            {PLATFORM_DURABLE_FILE_SYNC, ""},
            {PLATFORM_DURABLE_RENAME, Folder.Path(kSave)},
            {PLATFORM_DURABLE_FOLDER_SYNC, folder},
        };
        EXPECT_EQ(last, expected);
        // What comes before the last three steps belongs to making folders. The first round only
        // looks for the one sync that must be there, so other steps beside it do not fail the
        // test.
        const std::vector<std::pair<int, std::string>> before(sDurableSteps.begin(), sDurableSteps.end() - 3);
        if (round == 0)
            EXPECT_NE(std::find(before.begin(), before.end(),
                                std::make_pair((int)PLATFORM_DURABLE_FOLDER_SYNC, Folder.Path("data/vexorun"))),
                      before.end())
                << "the new folder's entry in its parent";
        else
            EXPECT_TRUE(before.empty()) << "no folder was made";
    }
}

TEST_F(ProfileSave, ASaveThatCannotMakeItsFolderIsReportedAndWritesNothing)
{
    // A plain file where the save's folder should be.
    const uint8_t junk[3] = {1, 2, 3};
    ASSERT_TRUE(Folder.Write("data/vexorun/QRV Halvenmoor 2 Demo", junk, sizeof(junk)));
    EXPECT_EQ(SaveProfile(), PROFILE_SAVE_NO_FOLDER);
    StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", 0x0C41, nullptr, nullptr, 0, 0x2222);
    EXPECT_EQ(Heard(), (std::vector<uint32_t>{0x2222u}));
    // Still three bytes: the save neither replaces the file that stands in its way nor writes into
    // it.
    EXPECT_EQ(Folder.Read("data/vexorun/QRV Halvenmoor 2 Demo").size(), 3u);
}

// The argument is a pointer to the caller's counter, handed to the operation as an untyped
// pointer. The counter must outlive the operation.
void CountCall(void *argument)
{
    // The request is still filled while the callback runs.
    EXPECT_STREQ(gMemcardRequest.MemcardPackage, "MC_Main.fng");
    ++*(int *)argument;
}

TEST_F(ProfileSave, EachKindRunsItsFileOperationThenTheCallbackAndTheFinish)
{
    int calls = 0;
    // Delete has no file operation: nothing is written, and it succeeds.
    EXPECT_EQ(StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", 0x0831, CountCall, &calls,
                                    0x5555, 0x6666),
              1);
    // Checked before any message is dispatched, which shows that the callback runs inside the call
    // that starts the operation.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Folder.Exists("data/vexorun/QRV Halvenmoor 2 Demo"));
    EXPECT_EQ(Heard(), (std::vector<uint32_t>{0x5555u}));
    // The dispatch in Heard has already delivered the return notice, and it is still counted
    // because Heard leaves that count alone.
    EXPECT_EQ(Returns(), 1) << "an operation that stays returns to its screen, as the memory-card screens would";
    // The global request is back in its idle state once the call has ended, with its package
    // cleared.
    EXPECT_EQ(gMemcardRequest.ResultMessage, (uint32_t)MEMCARD_RESULT_IDLE);
    EXPECT_EQ(gMemcardRequest.Operation, 0u);
    EXPECT_EQ(gMemcardRequest.FromPackage, nullptr);

    // Load without a file fails; a save then a load succeeds and brings the profile back.
    EXPECT_EQ(StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", 0x0C11, nullptr, nullptr,
                                    0x3A2BE557u, 0x8867412Du),
              1);
    EXPECT_EQ(Heard(), (std::vector<uint32_t>{0x8867412Du}));
    TheFEDatabase.Profiles[0].Garage.TunedCars[0].Key = 0xC0DE;
    StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", 0x0861, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(Heard().empty()) << "values of 0 are not sent";
    ASSERT_TRUE(Folder.Exists(kSave));
    // The key is wiped after the save, so the 0xC0DE expected below must come from the file.
    TheFEDatabase.Profiles[0].Garage.TunedCars[0].Key = 0;
    const int rebuilds = GetJukeboxRebuildCount();
    StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", 0x0C11, nullptr, nullptr, 0x3A2BE557u,
                          0x8867412Du);
    EXPECT_EQ(Heard(), (std::vector<uint32_t>{0x3A2BE557u}));
    EXPECT_EQ(TheFEDatabase.Profiles[0].Garage.TunedCars[0].Key, 0xC0DEu);
    EXPECT_EQ(GetJukeboxRebuildCount(), rebuilds + 1) << "the music takes the loaded playlist";

    // Finish 2 switches the from-package to the target, with no return to the package it leaves.
    Returns();
    EXPECT_EQ(StartMemcardOperation("UI_ProfileManager.fng", "UI_Other.fng", 0x0042, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(Returns(), 0);
    // The switch is checked after a tick and a dispatch, because packages are not expected to have
    // changed over by the time the call returns.
    FrontEndTick();
    gFEngine->DispatchMessages();
    EXPECT_NE(gFEngine->FindActive("UI_Other.fng"), nullptr);
    EXPECT_EQ(gFEngine->FindActive("UI_ProfileManager.fng"), nullptr);
}

TEST_F(ProfileSave, ACaptureSaveOrLoadCarriesItsDataAndReportsThatNothingWasKept)
{
    const uint8_t pixels[6] = {9, 8, 7, 6, 5, 4};
    const struct
    {
        uint32_t Operation;
        const char *Name;
    } cases[] = {{0x0CB1, "ABC____0"}, {0x0CC1, "ABC____A"}, {0x0CB1, "A_NAME_LONGER_THAN_FIFTEEN"}};
    for (const auto &c : cases)
    {
        // The data is set before the operation starts and serves that one operation, so it is set
        // again for each case.
        MemcardManagerSetRequest(2, c.Name, pixels, sizeof(pixels));
        int calls = 0;
        EXPECT_EQ(StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", c.Operation, CountCall,
                                        &calls, 0x172176E8u, 0x0036FAD7u),
                  1);
        EXPECT_EQ(Heard(), (std::vector<uint32_t>{0x0036FAD7u})) << "no store for pictures: the failure's message";
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(gMemcardLastData.Kind, 2);
        // The carried name holds at most 15 characters, so the long one arrives as
        // "A_NAME_LONGER_T". The two short ones are unchanged by the cut.
        EXPECT_EQ(std::string(gMemcardLastData.Name), std::string(c.Name).substr(0, 15));
        // The pointer itself is compared: the operation carries the caller's buffer and not a
        // copy, so the buffer must stay alive while it is in use.
        EXPECT_EQ(gMemcardLastData.Bytes, (const void *)pixels);
        EXPECT_EQ(gMemcardLastData.Size, sizeof(pixels));
        EXPECT_EQ(gMemcardRequest.Data.Bytes, nullptr) << "the request's data ends with it";
        EXPECT_FALSE(Folder.Exists(kSave)) << "the profile's save is not touched";
    }
    // An operation without data set before it carries none.
    StartMemcardOperation("UI_ProfileManager.fng", "UI_ProfileManager.fng", 0x0831, nullptr, nullptr, 0, 0);
    EXPECT_EQ(gMemcardLastData.Kind, 0);
    EXPECT_EQ(gMemcardLastData.Bytes, nullptr);
}

TEST(ProfileDefaults, AResetProfileIsNamedInUseAndDoesNotAutoSave)
{
    LanguageDesc language;
    // The two names have neighbouring hashes, the second being the first plus 1, and each profile
    // takes its own one.
    language.Strings = {{0xD87133BCu, "FIRST DRIVER"}, {0xD87133BDu, "SECOND DRIVER"}};
    LanguageTableFixture table(language);
    ASSERT_TRUE(table.Loaded());
    std::unique_ptr<FEDatabase> database(new FEDatabase);
    EXPECT_FALSE(database->Profiles[0].IsNamed()) << "a fresh record has no name: its Save stays locked";
    // These values differ from the defaults, so the checks at the end show that the reset really
    // clears them.
    database->Profiles[0].RaceStatistics[100] = 9;
    database->Profiles[0].Jukebox[5] = 9;
    database->GameMode = GAME_MODE_ONLINE;
    database->SetDefaults();
    EXPECT_EQ(database->GameMode, GAME_MODE_CAREER_MENUS) << "a reset profile starts in the menus";
    char name[40];
    database->Profiles[0].CopyName(name, sizeof(name));
    EXPECT_STREQ(name, "FIRST DRIVER");
    database->Profiles[1].CopyName(name, sizeof(name));
    EXPECT_STREQ(name, "SECOND DRIVER");
    for (const PlayerProfile &p : database->Profiles)
    {
        EXPECT_TRUE(p.IsNamed());
        EXPECT_EQ(p.ProfileInUse(), 1);
        EXPECT_EQ(p.AutoSave(), 0);
        EXPECT_EQ(p.Options[PROFILE_OPTION_THIRD], 1);
        EXPECT_EQ(p.Word9, 1);
        EXPECT_EQ(p.Word10, 0);
    }
    EXPECT_EQ(database->Profiles[0].RaceStatistics[100], 0);
    EXPECT_EQ(database->Profiles[0].Jukebox[5], 0);
}

// How a memory-card request tells the package that started it how it ended: the flags pick the
// completion code (0x100) and the success or failure message (0x400), in that order.
TEST_F(ProfileSave, TheRequestsFlagsPickTheNoticesItsTargetHears)
{
    const uint32_t kSuccess = 0x1111, kFailure = 0x2222;
    const struct
    {
        uint32_t Flags;
        uint32_t Code;
        // The order counts, as the lists are compared as a whole. With 0x500 both bits are set and
        // the completion code comes before the message, while 0x12041 has other bits but neither
        // of these two and so sends nothing.
        std::vector<uint32_t> Heard;
    } cases[] = {
        {0x500, MEMCARD_COMPLETED, {MEMCARD_COMPLETED, kSuccess}},
        {0x500, MEMCARD_BACKED_OUT, {MEMCARD_BACKED_OUT, kFailure}},
        {0x400, MEMCARD_BACKED_OUT, {kFailure}},
        {0x400, MEMCARD_COMPLETED, {kSuccess}},
        {0x100, MEMCARD_BACKED_OUT, {MEMCARD_BACKED_OUT}},
        {0x12041, MEMCARD_COMPLETED, {}},
        {0x0, MEMCARD_BACKED_OUT, {}},
    };
    for (const auto &c : cases)
    {
        // The request is a local one whose target is the loaded package, so the global request
        // plays no part here.
        MemcardRequest request = {c.Flags, "UI_Other.fng", "UI_ProfileManager.fng", "MC_Main.fng", nullptr, nullptr,
                                  MEMCARD_RESULT_IDLE, kSuccess, kFailure};
        request.NotifyTarget(c.Code);
        EXPECT_EQ(Heard(), c.Heard) << "flags 0x" << std::hex << c.Flags << " code 0x" << c.Code;
        EXPECT_EQ(request.Operation, c.Flags) << "the request is not changed";
        EXPECT_EQ(request.ResultMessage, (uint32_t)MEMCARD_RESULT_IDLE);
    }

    // A target whose package is not loaded hears nothing, and neither does anyone else.
    MemcardRequest away = {0x500, "UI_ProfileManager.fng", "UI_Other.fng", "MC_Main.fng", nullptr, nullptr,
                           MEMCARD_RESULT_IDLE, kSuccess, kFailure};
    away.NotifyTarget(MEMCARD_COMPLETED);
    EXPECT_TRUE(Heard().empty());
    MemcardRequest none = away;
    none.TargetPackage = nullptr;
    none.NotifyTarget(MEMCARD_COMPLETED);
    EXPECT_TRUE(Heard().empty());
}

TEST(ProfileDefaults, ANameIsABoundedTerminatedCopy)
{
    std::unique_ptr<ProfileDatabase> database(new ProfileDatabase);
    PlayerProfile &p = database->Profiles[0];
    // The name is longer than the field and the buffer read into is larger than it, so the cut
    // seen below is made by SetName, which keeps one place for the terminator.
    const std::string longName(50, 'N');
    p.SetName(longName.c_str());
    char name[64];
    p.CopyName(name, sizeof(name));
    EXPECT_EQ(std::string(name), std::string(PROFILE_NAME_SIZE - 1, 'N'));
    // A loaded field without a terminator is still read within its bounds.
    memset(p.Name, 'Z', sizeof(p.Name));
    p.CopyName(name, sizeof(name));
    // With the field filled to its last byte, the copy has PROFILE_NAME_SIZE characters, one more
    // than SetName would store, and the terminator comes from the copy.
    EXPECT_EQ(std::string(name), std::string(PROFILE_NAME_SIZE, 'Z'));
    // A destination of 5 gets four characters and the terminator, so the size passed is that of
    // the whole buffer.
    p.CopyName(name, 5);
    EXPECT_STREQ(name, "ZZZZ");
}

} // namespace
