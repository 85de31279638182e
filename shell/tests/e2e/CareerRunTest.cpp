// The demo career by scripted input, end to end, on the built program and the demo data with an
// empty data home, on the recording device. The first run plays "DemoCareer.inputscript": a new
// career from the main menu, the prologue skipped, free roam, the phone's instruction, the drive
// into the circuit event's start zone, the race dialog accepted, the event's laps won, the sponsor
// signed, the explore back to free roam, the pause menu's quit to the crib, the crib's save, Q and
// yes: the run ends by itself. The save it leaves is read here by its layout (a 4-byte header, the
// profile's garage, then the career block), not by the game's loader. The second run plays
// "DemoCareerCheck.inputscript": the splash loads that save, the career resumes in free roam, no
// prologue and no intro again, at the place the save keeps, and the won event's marker is no
// longer up; the world map opens and closes, and the career status's statistics page shows the
// saved cash and the circuit races the save holds as won. Both runs are recorded (VX_JOYLOG=1) and each recording plays back
// in step from the save folder as its run began; the first's playback writes the same profile into
// the save.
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
#include "shell/tests/e2e/CareerSaveReader.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RunEnd.h"
#include "tools/DemoCareerScript.h"

namespace
{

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

class CareerRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("career"); }

    std::string SavePath() const { return Runner.Base + "/home/vexorun/QRV Halvenmoor 2 Demo/DemoSave"; }

    std::vector<uint8_t> ReadSave() const { return ReadFileBytes(SavePath()); }

    void WriteSave(const std::vector<uint8_t> &bytes) const
    {
        std::ofstream out(SavePath(), std::ios::binary | std::ios::trunc);
        out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }

    // A scripted run to its script's end, recorded: its recording is kept under the given name.
    std::string RunScript(const char *script, const char *tag, int *code, const char *recording)
    {
        const std::string out = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100",
                                     "VX_RENDER_DEVICE=record", std::string("VX_INPUT_SCRIPT=") + script},
                                    tag, code);
        ExpectEndedByItsScript(out, kExitFrames);
        if (std::filesystem::exists(Data("CaptureJoylog.jlg")))
            std::filesystem::rename(Data("CaptureJoylog.jlg"), Data(recording));
        return out;
    }

    static constexpr const char *kExitFrames = "VX_EXIT_AFTER_FRAMES=60000";
};

TEST_F(CareerRunTest, TheFirstEventIsWonSavedAndTheLoadedCareerResumesWhereItWasLeft)
{
    if (HasFatalFailure()) return;
    const DemoCareerFacts pay = ReadDemoCareerFacts();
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
    ASSERT_EQ(save.size(), kCareerSaveSize) << SavePath();
    EXPECT_EQ(ReadSaved<uint32_t>(save, 0), kCareerSaveHeader);
    const size_t c = kCareerBlock;
    const int cash = ReadSaved<int32_t>(save, c + kCareerCash);
    EXPECT_EQ(cash, pay.Reward + pay.SigningBonus) << "the reward and the signing";
    const int entries = ReadSaved<int32_t>(save, c + kCareerEntryCount);
    ASSERT_GT(entries, 0);
    ASSERT_LE(entries, kCareerMaxEntries);
    const std::vector<uint32_t> completed = SavedCompletedEvents(save);
    EXPECT_EQ(std::count(completed.begin(), completed.end(), bStringHash(kDemoCircuitEvent)), 1)
        << "the event's entry is done";
    const int circuitWins = SavedCircuitWins(save, pay);
    EXPECT_EQ(circuitWins, 1);
    EXPECT_EQ(save[c + kCareerFirstFlag], 1) << "the prologue was seen";
    ASSERT_EQ(save[c + kCareerPositionValid], 1);
    const float x = ReadSaved<float>(save, c + kCareerPosition), y = ReadSaved<float>(save, c + kCareerPosition + 4);

    // The second run: the save loaded, the career resumed in free roam at the saved place.
    const std::string check = RunScript("DemoCareerCheck.inputscript", "check", &code, "CareerCheckJoylog.jlg");
    ASSERT_EQ(code, 0) << check;
    const std::vector<std::string> checkLines = Lines(check);
    char place[96];
    std::snprintf(place, sizeof(place), "RACE: the human starts at its own place (%.1f, %.1f)", x, y);
    EXPECT_GE(ExpectInOrder(checkLines,
                            {"SIGNAL fe:UI_StartCareer.fng", "CAREER: D-day event 0xDD60E402 current",
                             "Loading: TRACKS\\TRACKMAP4000.bin", place, "GameFlow: state GAMEFLOW_STATE_RACING",
                             "SIGNAL fe:UI_InGame_WorldMap.fng", "SIGNAL fe:UI_Status_Master.fng",
                             "SIGNAL fe:UI_Pause.fng", "SIGNAL fe:UI_CareerCrib.fng",
                             "SIGNAL fe:LS_Demo_Marketing.fng"},
                            check),
              0);
    EXPECT_EQ(check.find("SIGNAL fe:IG_PlayMovie.fng"), std::string::npos) << "no prologue again\n" << check;
    // The intro ran in the first run before the save and does not run again: no intro step, and its
    // phone does not open.
    EXPECT_GE(FindFrom(lines, 0, "CAREER: intro step 9"), 0) << out;
    EXPECT_EQ(FindFrom(checkLines, 0, "CAREER: intro step"), -1) << check;
    EXPECT_EQ(FindFrom(checkLines, 0, "CAREER: phone opens"), -1) << check;
    // The markers: the won event's was up in the first run before its race and is gone now.
    char marker[64];
    std::snprintf(marker, sizeof(marker), "CAREER: marker zone 0x%08X key 0x%08X", bStringHash(kDemoCareerEventZone),
                  bStringHash(kDemoCircuitEvent));
    EXPECT_GE(FindFrom(lines, 0, marker), 0) << out;
    EXPECT_GE(FindFrom(checkLines, 0, "CAREER: markers "), 0) << check;
    EXPECT_GE(FindFrom(checkLines, 0, "CAREER: marker zone"), 0) << check;
    EXPECT_EQ(FindFrom(checkLines, 0, marker), -1) << check;
    // The career status's statistics page, scrolled to the circuit wins: its cash read-out shows the
    // saved cash and its circuit wins the circuit races the save holds as won.
    std::string shown;
    ASSERT_TRUE(LastStatusRowValue(check, "CASH", &shown)) << check;
    EXPECT_EQ(StatusFigure(shown), cash) << shown;
    ASSERT_TRUE(LastStatusRowValue(check, "CIRCUIT", &shown)) << check;
    EXPECT_EQ(StatusFigure(shown), circuitWins) << shown;

    // The recordings play back in step, each from the save folder as its run began. The first's
    // playback saves the same profile; the input-device block after it names the devices a run
    // has, and a playback has none of the script's.
    ASSERT_TRUE(std::filesystem::exists(Data("CareerJoylog.jlg")));
    ASSERT_TRUE(std::filesystem::exists(Data("CareerCheckJoylog.jlg")));
    std::filesystem::remove(SavePath());
    ExpectPlaybackInStep("CareerJoylog.jlg", kExitFrames, 240000);
    std::filesystem::remove(Data("ReplayJoylog.jlg"));
    const std::vector<uint8_t> replayed = ReadSave();
    ASSERT_EQ(replayed.size(), kCareerSaveSize);
    const size_t profileEnd = 4 + 53652;
    EXPECT_TRUE(std::equal(save.begin(), save.begin() + (long)profileEnd, replayed.begin()))
        << "the playback's save holds the same profile";
    WriteSave(save);
    ExpectPlaybackInStep("CareerCheckJoylog.jlg", kExitFrames, 240000);
    std::filesystem::remove(Data("ReplayJoylog.jlg"));
}

} // namespace
