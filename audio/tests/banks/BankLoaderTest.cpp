// Bank lists: one record per file, asynchronous reads registered with the
// sound library, and the list's completion once every record has been
// registered or given up.
#include "audio/banks/BankLoader.h"
#include "audio/carfx/CarFx.h"
#include "audio/tests/AudioTestSetup.h"
#include "base/core/SysFileSystem.h"
#include "base/core/tests/AlertCapture.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "medialib/sound/modules/AudioModules.h"
#include "audio/frontend/FrontEndSounds.h"
#include "audio/modules/AudioModuleCode.h"
#include "medialib/sound/voices/Voices.h"
#include "tools/AudioModuleWriter.h"
#include "tools/DemoAudioData.h"
#include "tools/DemoData.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace audiotest;

namespace
{

// A tick that does nothing: the banks here are loaded and registered, and none of their sounds
// needs to play.
void Silent(SndModuleInstance *) {}
const SndClassTick kTicks[1] = {Silent};
int sCompletions, sArgument;
// Counts its calls, so that a list completing twice shows as 2, and keeps the argument to prove
// that the record's own value is handed over.
void Complete(int32_t argument)
{
    sCompletions++;
    sArgument = argument;
}

class BankLoaderTest : public AudioTest
{
  public:
    void SetUp() override
    {
        AudioTest::SetUp();
        InitQueuedFiles();
        // Static, because banks are matched to this code after SetUp has returned. TearDown takes
        // it out again by name, so the next test can register it afresh.
        static const SndModuleCode code{"banktest", 1, kTicks};
        ASSERT_EQ(SndRegisterModuleCode(&code), SND_OK);
        // The process id keeps test processes that run side by side out of each other's folders.
        Root = std::filesystem::temp_directory_path() / ("vx_audio_banks_" + std::to_string(::getpid()));
        // Makes Root the current folder, which the relative paths written below and the records'
        // folders depend on.
        Folder.Enter(Root);
        std::filesystem::create_directories(Root / "sound" / "FE");
        AudioModuleWriter w("banktest");
        AudioModuleWriter::ClassSpec spec;
        spec.Name = "PlayFrontEndSample";
        w.AddClass(spec);
        const std::vector<uint8_t> image = w.Build();
        for (const char *name : {"sound/FE/A.abk", "sound/FE/B.abk", "sound/FE/C.abk"})
            std::ofstream(name, std::ios::binary).write((const char *)image.data(), (std::streamsize)image.size());
        // A module whose part and banks take the whole file: registered in its file buffer.
        w.SetPartCoversLists(true);
        // Built after the switch above. The image for A, B and C was built before it, so those
        // three are copied into a bank buffer and this one is used in place.
        const std::vector<uint8_t> whole = w.Build();
        std::ofstream("sound/FE/Whole.abk", std::ios::binary)
            .write((const char *)whole.data(), (std::streamsize)whole.size());
        // The list and the in-flight count are globals that outlive a test, so each test has to
        // start them from empty.
        ClearAudioBankList();
        AudioBanksInFlight = 0;
        sCompletions = 0;
    }
    void TearDown() override
    {
        // The banks go first, while the list still holds their handles and buffers; clearing the
        // list before this would lose them. The module code goes last, once no bank of this loader
        // uses it.
        Loader.UnloadList();
        ClearAudioBankList();
        Folder.Leave();
        SndUnregisterModuleCode("banktest");
    }
    // Queues the list (its last record carrying the completion) and waits for the reads.
    void QueueAll()
    {
        // The list must hold at least one record here, as the last one is found by count - 1.
        TheAudioBankList[AudioBankCount - 1].Callback = Complete;
        TheAudioBankList[AudioBankCount - 1].Argument = 42;
        for (int i = 0; i < AudioBankCount; i++)
            Loader.QueueBank(&TheAudioBankList[i]);
        // Reads advance as the queue is serviced. The bound of 2000 passes, 1 ms apart, turns a
        // stuck read into a failed assertion instead of a hang. Poll is left to the tests, which
        // check the state before it.
        for (int i = 0; i < 2000 && !IsQueuedFileIdle(); i++)
        {
            ServiceQueuedFiles();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(IsQueuedFileIdle());
    }
    // A loader of the test's own, apart from the manager's; both work on the one global list.
    BankLoader Loader;
    std::filesystem::path Root;
    AudioTestFolder Folder;
};

TEST_F(BankLoaderTest, TwoFamiliesAskingForOneBankMakeOneRecord)
{
    EXPECT_TRUE(AddAudioBank(0, AUDIO_BANK_KIND_MAIN_LOW, "A.abk", "sound\\FE\\"));
    // Another family, another kind and other letter case still make a duplicate: folder and file
    // name alone decide, compared without case.
    EXPECT_FALSE(AddAudioBank(5, AUDIO_BANK_KIND_AUDIO_POOL, "a.ABK", "SOUND\\fe\\"));
    EXPECT_TRUE(AddAudioBank(5, AUDIO_BANK_KIND_AUDIO_POOL, "A.abk", "sound\\NOS\\"));
    EXPECT_EQ(AudioBankCount, 2);
    EXPECT_STREQ(TheAudioBankList[1].Folder, "sound\\NOS\\");  // the duplicate's record was cleared and reused
    EXPECT_EQ(TheAudioBankList[2].FileName, nullptr);
}

TEST_F(BankLoaderTest, ACopiedListCompletesOnThePollAfterItsFileBuffersAreFreed)
{
    AddAudioBank(0, AUDIO_BANK_KIND_MAIN_LOW, "A.abk", "sound\\FE\\");
    AddAudioBank(0, AUDIO_BANK_KIND_AUDIO_POOL, "B.abk", "sound\\FE\\");
    QueueAll();
    // Between the reads and the first poll each record holds both a library handle and its own
    // copy of the bank.
    for (int i = 0; i < 2; i++)
    {
        EXPECT_GT(TheAudioBankList[i].Handle, 0) << i;
        EXPECT_NE(TheAudioBankList[i].BankBuffer, nullptr) << i;
    }
    EXPECT_EQ(AudioBanksInFlight, 2);
    // The first poll frees the file buffers and takes the count from 2 to 0; the completion waits
    // for the next poll, which finds nothing in flight.
    Loader.Poll();
    EXPECT_EQ(AudioBanksInFlight, 0);
    EXPECT_EQ(TheAudioBankList[0].FileBuffer, nullptr);
    EXPECT_EQ(sCompletions, 0);
    Loader.Poll();
    EXPECT_EQ(sCompletions, 1);
    EXPECT_EQ(sArgument, 42);
    Loader.Poll();
    EXPECT_EQ(sCompletions, 1);  // once
}

TEST_F(BankLoaderTest, AListWithAMissingFileCompletesToo)
{
    AddAudioBank(0, AUDIO_BANK_KIND_MAIN_LOW, "A.abk", "sound\\FE\\");
    AddAudioBank(0, AUDIO_BANK_KIND_MAIN_LOW, "Missing.abk", "sound\\FE\\");
    AddAudioBank(0, AUDIO_BANK_KIND_MAIN_LOW, "C.abk", "sound\\FE\\");
    QueueAll();
    // A failed read leaves a handle of -1 and a negative size, which marks the record as given up
    // so that it does not hold back the completion.
    EXPECT_EQ(TheAudioBankList[1].Handle, -1);
    EXPECT_LT(TheAudioBankList[1].FileSize, 0);
    for (int i = 0; i < 3 && sCompletions == 0; i++)
        Loader.Poll();
    EXPECT_EQ(sCompletions, 1);
    EXPECT_GT(TheAudioBankList[2].Handle, 0);
}

// A bank whose module header asks for an alignment the memory pools cannot
// give (not a power of two, or past the largest) is refused, named; nothing of
// it stays registered, and the rest of the list loads and completes.
TEST_F(BankLoaderTest, ABankAskingForAnAlignmentThePoolsCannotGiveIsRefusedAlone)
{
    std::ifstream in("sound/FE/B.abk", std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The alignment patched below takes up bytes 20 to 23 of the header, so the image has to reach
    // past them.
    ASSERT_GT(image.size(), 24u);
    // The first three are not powers of two; 8192 is one (2 to the 13th), so it tests the upper
    // limit. The first would be -1 if read as a signed number.
    for (const uint32_t alignment : {0xFFFFFFFFu, 0x7FFFFFFFu, 8188u, 8192u})
    {
        for (const int kind : {AUDIO_BANK_KIND_MAIN_LOW, AUDIO_BANK_KIND_AUDIO_POOL})
        {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << ", kind " << kind);
            std::memcpy(image.data() + 20, &alignment, 4);
            std::ofstream("sound/FE/Damaged.abk", std::ios::binary).write(image.data(), (std::streamsize)image.size());
            ClearAudioBankList();
            sCompletions = 0;
            // Other modules may be registered already, so the checks compare against this count.
            const int before = SndModuleCount();
            AddAudioBank(0, kind, "A.abk", "sound\\FE\\");
            AddAudioBank(0, kind, "Damaged.abk", "sound\\FE\\");
            AddAudioBank(0, kind, "C.abk", "sound\\FE\\");
            // Made before the list is queued, as the refusal is reported while the reads are
            // serviced.
            AlertCapture alerts;
            QueueAll();
            EXPECT_EQ(TheAudioBankList[1].Handle, -1);
            EXPECT_EQ(TheAudioBankList[1].BankBuffer, nullptr);
            EXPECT_EQ(TheAudioBankList[1].FileBuffer, nullptr);
            EXPECT_GT(TheAudioBankList[0].Handle, 0);
            EXPECT_GT(TheAudioBankList[2].Handle, 0);
            EXPECT_EQ(SndModuleCount() - before, 2) << "only the sound banks are registered";
            // The alignment is printed unsigned: 0xFFFFFFFF has to appear as 4294967295.
            EXPECT_NE(alerts.Get().find("vexorun: sound bank \"sound\\FE\\Damaged.abk\" refused: its module asks for "
                                        "an alignment of " +
                                        std::to_string(alignment) + " bytes"),
                      std::string::npos)
                << alerts.Get();
            for (int i = 0; i < 4 && sCompletions == 0; i++)
                Loader.Poll();
            EXPECT_EQ(sCompletions, 1);
            // Unloads within the loop, so that each of the eight rounds starts from the same
            // module count.
            Loader.UnloadList();
            EXPECT_EQ(SndModuleCount(), before);
        }
    }
}

TEST_F(BankLoaderTest, AListWithAnInPlaceBankCompletesOnce)
{
    AddAudioBank(0, AUDIO_BANK_KIND_AUDIO_POOL, "Whole.abk", "sound\\FE\\");
    AddAudioBank(0, AUDIO_BANK_KIND_AUDIO_POOL, "B.abk", "sound\\FE\\");
    QueueAll();
    // A reference, so the checks after the polls see what the polls did to the record.
    const AudioBankRecord &whole = TheAudioBankList[0];
    EXPECT_GT(whole.Handle, 0);
    EXPECT_EQ(whole.BankBuffer, nullptr);  // used in place
    EXPECT_NE(whole.FileBuffer, nullptr);
    EXPECT_EQ(AudioBanksInFlight, 1);      // only the copied bank waits for its file buffer to go
    // Runs all four polls without stopping at the completion, so that a second one would be
    // counted.
    for (int i = 0; i < 4; i++)
        Loader.Poll();
    EXPECT_EQ(sCompletions, 1);
    EXPECT_EQ(AudioBanksInFlight, 0);
    EXPECT_NE(whole.FileBuffer, nullptr);  // the in-place bank's memory stays while it is registered
    EXPECT_EQ(TheAudioBankList[1].FileBuffer, nullptr);
}

TEST_F(BankLoaderTest, APathIsFoundUnderTheDataFolderWhenItIsNotFoundAsGiven)
{
    std::filesystem::create_directories(Root / "data" / "sound");
    std::ofstream(Root / "data" / "sound" / "Only.abk") << "x";
    // These settings are shared by the process, so the source path is saved here and put back at
    // the end.
    SysFileSettings *settings = SysGetFileSettings();
    const char *saved = settings->SourcePath;
    // Ends in a slash because the path is appended to it directly. The string has to outlive the
    // calls, as the settings point into it.
    const std::string folder = (Root / "data").string() + "/";
    settings->SourcePath = folder.c_str();
    struct Case
    {
        const char *Path;
        // The capacity passed to the call, not the buffer's real size. With 16, "sound/Only.abk"
        // fits (14 characters and the terminator) but the folder in front of it does not, so the
        // path stays as given.
        int Size;
        std::string Expected;
    } cases[] = {
        {"sound/Only.abk", 128, folder + "sound/Only.abk"},  // only under the data folder
        {"sound/FE/A.abk", 128, "sound/FE/A.abk"},           // opens as given
        {"sound/Nowhere.abk", 128, "sound/Nowhere.abk"},     // in neither place
        {"sound/Only.abk", 16, "sound/Only.abk"},            // the combined path does not fit
    };
    for (const Case &c : cases)
    {
        // The path is rewritten in place, so each case gets a fresh copy.
        char path[128];
        std::snprintf(path, sizeof(path), "%s", c.Path);
        ResolveDataPath(path, c.Size);
        EXPECT_EQ(std::string(path), c.Expected) << c.Path << " " << c.Size;
    }
    settings->SourcePath = nullptr;
    char path[64] = "sound/Only.abk";
    ResolveDataPath(path, sizeof(path));
    EXPECT_STREQ(path, "sound/Only.abk");  // no data folder
    settings->SourcePath = saved;
}

TEST_F(BankLoaderTest, TheDemoFrontEndBanksLoadAndTheirSamplesPlay)
{
    // The demo's banks need the game's real module code; the silent one from SetUp serves the test
    // images alone.
    RegisterAudioModuleCode();
    RegisterCarEffectCode();
    std::filesystem::remove_all(Root / "sound");  // the demo's folders are written in capitals
    std::vector<DemoFile> files;
    AppendDemoAudioFiles(files);
    for (const DemoFile &f : files)
    {
        const std::string path = GetDemoDataPath(Root.string().c_str(), f.Name.c_str());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write((const char *)f.Data.data(), (std::streamsize)f.Data.size());
    }
    AudioManager *m = TheAudioManager;
    m->LoadFrontEnd(nullptr, 0);
    for (int i = 0; i < 2000 && !IsQueuedFileIdle(); i++)
    {
        ServiceQueuedFiles();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Two polls, as for any copied list: one to free the file buffers, one to complete.
    m->Loader->Poll();
    m->Loader->Poll();
    ASSERT_EQ(AudioBankCount, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_GT(TheAudioBankList[i].Handle, 0) << TheAudioBankList[i].FileName;
    const int voices = SndCountActiveVoices();
    m->PlayFrontEndSound(23 + 4);
    // The voice is counted after a module tick, which is run by hand here under the library's
    // lock.
    SndLock();
    SndRunModuleTicks();
    SndUnlock();
    EXPECT_EQ(SndCountActiveVoices(), voices + 1);
    m->UnloadFrontEnd();
}

} // namespace
