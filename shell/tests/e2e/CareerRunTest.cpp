// The demo career by scripted input, end to end, on the built program and the demo data with an
// empty data home, on the recording device. The first run plays "DemoCareer.inputscript": a new
// career from the main menu, the prologue skipped, free roam, the phone's instruction, the drive
// into the circuit event's start zone, the race dialog accepted, the event's laps won, the sponsor
// signed, the explore back to free roam, the pause menu's quit to the crib, the crib's save, Q and
// yes: the run ends by itself. The save it leaves is read here by its layout (a 4-byte header, the
// profile's garage, then the career block), not by the game's loader. The second run plays
// "DemoCareerCheck.inputscript": the splash loads that save, the career resumes in free roam, no
// prologue, at the place the save keeps, and the won event's marker is no longer up. Both runs are recorded (VX_JOYLOG=1) and each recording
// plays back in step from the save folder as its run began; the first's playback writes the same
// profile into the save.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/StringHash.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"
#include "tools/DemoCareerScript.h"

namespace
{

// The save file's layout: the header word, then the profile; the profile begins with the garage in
// its save layout, and the career block follows it.
const size_t kSaveSize = 54742;
const uint32_t kSaveHeader = 0x00010001u;
const size_t kCareerBlock = 4 + 39230;
// Offsets in the career block: cash, current stage, event entry count, the entries (8 bytes:
// key, offer state, flags, progress state, spare), the first flag of the career's four (the
// prologue seen), the position-valid flag and the position.
const size_t kCash = 2056, kEntryCount = 2071, kEntries = 2075, kFirstFlag = 5147, kPositionValid = 5153,
             kPosition = 5154;
const uint8_t kProgressCompleted = 1;

std::vector<std::string> Lines(const std::string &output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

int FindFrom(const std::vector<std::string> &lines, int from, const std::string &text)
{
    for (int i = from < 0 ? 0 : from; i < (int)lines.size(); i++)
        if (lines[(size_t)i].find(text) != std::string::npos) return i;
    return -1;
}

// Each step after the one before it; the index of the last.
int ExpectInOrder(const std::vector<std::string> &lines, const std::vector<std::string> &steps, const std::string &out)
{
    int at = 0;
    for (const std::string &step : steps)
    {
        const int found = FindFrom(lines, at, step);
        EXPECT_GE(found, 0) << "no \"" << step << "\" after line " << at << ":\n" << out;
        if (found < 0) return -1;
        at = found + 1;
    }
    return at - 1;
}

template <typename T> T Read(const std::vector<uint8_t> &bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// What the demo career pays for the first circuit event and its first sponsor's signing.
struct DemoCareerPay
{
    int Reward = 0, SigningBonus = 0;
};

DemoCareerPay ReadDemoCareerPay()
{
    ChunkWriter w;
    WriteDemoCareerDatabase(w);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    DemoCareerPay pay;
    if (!CareerDatabase::Load((bChunk *)bytes.data())) return pay;
    if (FindCareerRecord(bStringHash(kDemoCircuitEvent)) == nullptr) // the first database goes unread
        CareerDatabase::Load((bChunk *)bytes.data());
    if (const CareerEventRecord *event = FindCareerRecord(bStringHash(kDemoCircuitEvent)))
        pay.Reward = event->CashReward;
    if (const CareerStageRecord *stage = FindStageRecord(0))
        if (const SponsorRecord *sponsor = stage->GetSponsor(0)) pay.SigningBonus = sponsor->SigningBonus;
    CareerDatabase::Unload((bChunk *)bytes.data());
    return pay;
}

class CareerRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("career"); }

    std::string SavePath() const { return Runner.Base + "/home/vexorun/QRV Halvenmoor 2 Demo/DemoSave"; }

    std::vector<uint8_t> ReadSave() const
    {
        std::ifstream in(SavePath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteSave(const std::vector<uint8_t> &bytes) const
    {
        std::ofstream out(SavePath(), std::ios::binary | std::ios::trunc);
        out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }

    // A scripted run, recorded: its recording is kept under the given name.
    std::string RunScript(const char *script, const char *tag, int *code, const char *recording)
    {
        const std::string out = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100",
                                     "VX_RENDER_DEVICE=record", std::string("VX_INPUT_SCRIPT=") + script},
                                    tag, code);
        if (std::filesystem::exists(Data("CaptureJoylog.jlg")))
            std::filesystem::rename(Data("CaptureJoylog.jlg"), Data(recording));
        return out;
    }

    static constexpr const char *kExitFrames = "VX_EXIT_AFTER_FRAMES=60000";
};

TEST_F(CareerRunTest, TheFirstEventIsWonSavedAndTheLoadedCareerResumesWhereItWasLeft)
{
    if (HasFatalFailure()) return;
    const DemoCareerPay pay = ReadDemoCareerPay();
    ASSERT_GT(pay.Reward, 0);
    ASSERT_GT(pay.SigningBonus, 0);

    int code = -1;
    const std::string out = RunScript("DemoCareer.inputscript", "career", &code, "CareerJoylog.jlg");
    ASSERT_EQ(code, 0) << out;
    const std::vector<std::string> lines = Lines(out);
    char engaged[96];
    std::snprintf(engaged, sizeof(engaged), "CAREER: engage marker zone 0x%08X key 0x%08X",
                  bStringHash(kDemoCareerEventZone), bStringHash(kDemoCircuitEvent));
    const int end = ExpectInOrder(lines,
                                  {"SIGNAL fe:UI_StartCareer.fng", "SIGNAL fe:IG_PlayMovie.fng", "CAREER: prologue seen",
                                   "Loading: TRACKS\\TRACKMAP4000.bin", "CAREER: phone opens", engaged,
                                   "SIGNAL fe:" DEMO_CAREER_RACE_DIALOG, "TRACKMAP4021", "HUD 1: NumberLaps \"/ 3\"",
                                   "POSTRACE:     1 PLAYER 1", "SIGNAL fe:UI_SponsorPopup.fng",
                                   "SIGNAL fe:IG_GenericDialog_SMALL.fng", "POSTRACE: menu option 0",
                                   "GameFlow: step BeginGameFlowSwitchTrack", "Loading: TRACKS\\TRACKMAP4000.bin",
                                   "RACE: the human starts at its own place", "SIGNAL fe:UI_Pause.fng",
                                   "SIGNAL fe:UI_CareerCrib.fng", "SIGNAL fe:GenericDialog_SMALL.fng",
                                   "GameFlow: state GAMEFLOW_STATE_UNLOADING_FRONTEND", "SIGNAL fe:LS_Demo_Marketing.fng"},
                                  out);
    ASSERT_GE(end, 0);
    // The race after the switch is free roam: no second countdown.
    const int results = FindFrom(lines, 0, "POSTRACE: results");
    EXPECT_EQ(FindFrom(lines, results, "HUD 1: Countdown"), -1) << out;

    // The save, read by its layout.
    const std::vector<uint8_t> save = ReadSave();
    ASSERT_EQ(save.size(), kSaveSize) << SavePath();
    EXPECT_EQ(Read<uint32_t>(save, 0), kSaveHeader);
    const size_t c = kCareerBlock;
    EXPECT_EQ(Read<int32_t>(save, c + kCash), pay.Reward + pay.SigningBonus) << "the reward and the signing";
    const int entries = Read<int32_t>(save, c + kEntryCount);
    ASSERT_GT(entries, 0);
    ASSERT_LE(entries, 384);
    int won = 0;
    for (int i = 0; i < entries; i++)
    {
        const size_t at = c + kEntries + 8 * (size_t)i;
        if (Read<uint32_t>(save, at) == bStringHash(kDemoCircuitEvent)) won += save[at + 6] == kProgressCompleted;
    }
    EXPECT_EQ(won, 1) << "the event's entry is done";
    EXPECT_EQ(save[c + kFirstFlag], 1) << "the prologue was seen";
    ASSERT_EQ(save[c + kPositionValid], 1);
    const float x = Read<float>(save, c + kPosition), y = Read<float>(save, c + kPosition + 4);

    // The second run: the save loaded, the career resumed in free roam at the saved place.
    const std::string check = RunScript("DemoCareerCheck.inputscript", "check", &code, "CareerCheckJoylog.jlg");
    ASSERT_EQ(code, 0) << check;
    const std::vector<std::string> checkLines = Lines(check);
    char place[96];
    std::snprintf(place, sizeof(place), "RACE: the human starts at its own place (%.1f, %.1f)", x, y);
    EXPECT_GE(ExpectInOrder(checkLines,
                            {"SIGNAL fe:UI_StartCareer.fng", "CAREER: D-day event 0xDD60E402 current",
                             "Loading: TRACKS\\TRACKMAP4000.bin", place, "GameFlow: state GAMEFLOW_STATE_RACING",
                             "SIGNAL fe:UI_CareerCrib.fng", "SIGNAL fe:LS_Demo_Marketing.fng"},
                            check),
              0);
    EXPECT_EQ(check.find("SIGNAL fe:IG_PlayMovie.fng"), std::string::npos) << "no prologue again\n" << check;
    // The markers: the won event's was up in the first run before its race and is gone now.
    char marker[64];
    std::snprintf(marker, sizeof(marker), "CAREER: marker zone 0x%08X key 0x%08X", bStringHash(kDemoCareerEventZone),
                  bStringHash(kDemoCircuitEvent));
    EXPECT_GE(FindFrom(lines, 0, marker), 0) << out;
    EXPECT_GE(FindFrom(checkLines, 0, "CAREER: markers "), 0) << check;
    EXPECT_GE(FindFrom(checkLines, 0, "CAREER: marker zone"), 0) << check;
    EXPECT_EQ(FindFrom(checkLines, 0, marker), -1) << check;

    // The recordings play back in step, each from the save folder as its run began. The first's
    // playback saves the same profile; the input-device block after it names the devices a run
    // has, and a playback has none of the script's.
    ASSERT_TRUE(std::filesystem::exists(Data("CareerJoylog.jlg")));
    ASSERT_TRUE(std::filesystem::exists(Data("CareerCheckJoylog.jlg")));
    std::filesystem::remove(SavePath());
    ExpectPlaybackInStep("CareerJoylog.jlg", kExitFrames, 240000);
    std::filesystem::remove(Data("ReplayJoylog.jlg"));
    const std::vector<uint8_t> replayed = ReadSave();
    ASSERT_EQ(replayed.size(), kSaveSize);
    const size_t profileEnd = 4 + 53652;
    EXPECT_TRUE(std::equal(save.begin(), save.begin() + (long)profileEnd, replayed.begin()))
        << "the playback's save holds the same profile";
    WriteSave(save);
    ExpectPlaybackInStep("CareerCheckJoylog.jlg", kExitFrames, 240000);
    std::filesystem::remove(Data("ReplayJoylog.jlg"));
}

} // namespace
