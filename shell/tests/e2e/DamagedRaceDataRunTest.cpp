// The built program booted into the demo race on damaged race data: each kind
// of damage the loaders refuse is named in the output, and a file the race
// cannot do without ends the run with exit code 1 instead of a race without it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/e2e/ProgramRunTest.h"

namespace
{
namespace fs = std::filesystem;

// Enough frames to boot, load the region and the track and start the race.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=900";

std::vector<char> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string &path, const std::vector<char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

// The offset of the payload of the first chunk with the id in a chunk tree
// (containers, whose ids have the top bit set, are searched); 0 when none.
size_t FindChunkPayload(const std::vector<char> &tree, uint32_t id, size_t start, size_t end)
{
    for (size_t at = start; at + 8 <= end;)
    {
        uint32_t chunk = 0, size = 0;
        std::memcpy(&chunk, tree.data() + at, 4);
        std::memcpy(&size, tree.data() + at + 4, 4);
        const size_t next = at + 8 + size;
        if (next > end) return 0;
        if (chunk == id) return at + 8;
        if ((chunk & 0x80000000u) != 0)
        {
            const size_t inside = FindChunkPayload(tree, id, at + 8, next);
            if (inside != 0) return inside;
        }
        at = next;
    }
    return 0;
}

class DamagedRaceDataRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("damagedrace"); }

    std::string BootToRace(const char *tag, int *code, const std::vector<std::string> &more = {})
    {
        std::vector<std::string> env = {"VX_BOOT_TO_RACE=1", kExitFrames, "VX_VIRTUAL_CLOCK=100"};
        env.insert(env.end(), more.begin(), more.end());
        return Run(env, tag, code);
    }
};

TEST_F(DamagedRaceDataRunTest, ATruncatedStreamFileNamesTheRefusedSections)
{
    const std::string stream = Data("TRACKS/STREAMDEMO.BUN");
    std::vector<char> bytes = ReadAll(stream);
    ASSERT_GT(bytes.size(), 1000u);
    bytes.resize(bytes.size() / 2);
    WriteAll(stream, bytes);
    int code = -1;
    const std::string out = BootToRace("stream", &code);
    EXPECT_NE(out.find("vexorun: track streamer: its "), std::string::npos) << out;
    EXPECT_NE(out.find("run past the end of \"TRACKS\\STREAMDEMO.BUN\""), std::string::npos) << out;
    EXPECT_NE(out.find("is refused"), std::string::npos) << out;
    // Sections the start of the race needs are among them: the load ends.
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("vexorun: cannot load \"TRACKS\\STREAMDEMO.BUN section "), std::string::npos) << out;
}

// A stream file of random bytes of its size: each section the start of the
// race needs is read once and refused (not read again frame after frame), and
// the load ends, naming the stream file and the first such section.
TEST_F(DamagedRaceDataRunTest, AStreamFileOfRandomBytesEndsTheLoadNamingASection)
{
    const std::string stream = Data("TRACKS/STREAMDEMO.BUN");
    std::vector<char> bytes = ReadAll(stream);
    ASSERT_GT(bytes.size(), 1000u);
    uint32_t random = 0x9E3779B9u;
    for (char &b : bytes)
    {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        b = (char)(random >> 24);
    }
    WriteAll(stream, bytes);
    int code = -1;
    const std::string out = BootToRace("streamrandom", &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("vexorun: cannot load \"TRACKS\\STREAMDEMO.BUN section "), std::string::npos) << out;
    EXPECT_NE(out.find("vexorun: stopping: the game cannot run without \"TRACKS\\STREAMDEMO.BUN section "),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("GAMEFLOW_STATE_RACING"), std::string::npos) << out;
    // Each refused section is said once.
    std::vector<std::string> said;
    for (size_t at = out.find("is not read again"); at != std::string::npos; at = out.find("is not read again", at + 1))
    {
        const size_t line = out.rfind('\n', at) + 1;
        said.push_back(out.substr(line, at - line));
    }
    ASSERT_FALSE(said.empty()) << out;
    for (size_t i = 0; i < said.size(); i++)
        for (size_t j = i + 1; j < said.size(); j++) EXPECT_NE(said[i], said[j]) << "said twice\n" << out;
}

// A track path whose first point's x is not a number (as a damaged paths file
// gives): the path data is refused at load, naming the record and the file,
// and the race runs without it to the frame limit.
TEST_F(DamagedRaceDataRunTest, APathPointThatIsNotANumberIsRefusedAndTheRaceRuns)
{
    const std::string paths = Data("TRACKS/ROUTESDEMO/Paths1201.bin");
    std::vector<char> bytes = ReadAll(paths);
    const size_t points = FindChunkPayload(bytes, 0x34148u, 0, bytes.size());
    ASSERT_NE(points, 0u) << "no path point chunk";
    std::memset(bytes.data() + points, 0xFF, 4);
    WriteAll(paths, bytes);
    fs::copy_file(Data("BootToRace.jlg"), Data("ReplayJoylog.jlg"));
    int code = -1;
    const std::string out =
        Run({"VX_JOYLOG=1", "VX_EXIT_AFTER_FRAMES=1500", "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record",
             "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript")},
            "pathnan", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("vexorun: track path: point 0's x is not a finite number; the path data is refused"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Paths1201.bin refused"), std::string::npos) << out;
    EXPECT_NE(out.find("HUD 1: Countdown \"GO!\""), std::string::npos) << "the race starts\n" << out;
}

// Every sound bank's module header asking for an alignment no pool can give
// (all bits set, or all but the top one): each bank is refused by name, and
// the race runs without them.
TEST_F(DamagedRaceDataRunTest, SoundBanksAskingForAnImpossibleAlignmentAreRefusedAndTheRaceRuns)
{
    int damaged = 0;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(Data("SOUND")))
    {
        if (e.path().extension() != ".abk") continue;
        std::vector<char> bytes = ReadAll(e.path().string());
        if (bytes.size() < 24) continue;
        const uint32_t alignment = damaged % 2 == 0 ? 0xFFFFFFFFu : 0x7FFFFFFFu;
        std::memcpy(bytes.data() + 20, &alignment, 4);
        WriteAll(e.path().string(), bytes);
        damaged++;
    }
    ASSERT_GT(damaged, 9);
    int code = -1;
    const std::string out = BootToRace("banks", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out.find("bBreak"), std::string::npos) << out;
    for (const char *alignment : {"4294967295", "2147483647"})
        EXPECT_NE(out.find(std::string("refused: its module asks for an alignment of ") + alignment + " bytes"),
                  std::string::npos)
            << out;
    EXPECT_NE(out.find("vexorun: sound bank \"sound\\NOS\\Nitrous_00_MB.abk\" refused"), std::string::npos) << out;
    EXPECT_NE(out.find("GAMEFLOW_STATE_RACING"), std::string::npos) << out;
}

// A compressed bundle whose header says it holds 0 uncompressed bytes is
// refused, named, as any other damaged header is: the global bundle and the
// front end's end the run; the in-game common bundle is only reported.
TEST_F(DamagedRaceDataRunTest, ACompressedBundleClaimingNoBytesIsRefusedByName)
{
    const struct
    {
        const char *File;      // in the data folder
        const char *Named;     // the bundle as the refusal names it
        bool FrontEnd;         // reached by a run through the front end
        int Code;
    } cases[] = {
        {"GLOBAL/GLOBALB.LZC", "GLOBAL\\GLOBALB.BUN", false, 1},
        {"FRONTEND/FRONTB.LZC", "FRONTEND\\FRONTB.BUN", true, 1},
        {"GLOBAL/InGameCommon.lzc", "Global\\InGameCommon.bun", false, 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.File);
        const std::vector<char> whole = ReadAll(Data(c.File));
        ASSERT_GT(whole.size(), 16u);
        std::vector<char> bytes = whole;
        std::memset(bytes.data() + 8, 0, 4);
        WriteAll(Data(c.File), bytes);
        int code = -1;
        const std::string out =
            c.FrontEnd
                ? Run({"VX_EXIT_AFTER_FRAMES=200", "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record"}, "empty", &code)
                : BootToRace("empty", &code);
        WriteAll(Data(c.File), whole);
        EXPECT_EQ(code, c.Code) << out;
        const std::string said = std::string("ResourceFile: ") + c.Named + " refused: compressed block claims 0 "
                                 "uncompressed bytes";
        EXPECT_NE(out.find(said), std::string::npos) << out;
    }
}

// The settings' language German makes the front end open "LANGUAGES\GERMAN.BIN"
// (the English file is not opened); that file cut short is refused by name and
// the front end runs on to its scripted close.
TEST_F(DamagedRaceDataRunTest, TheSettingsLanguageOpensTheGermanFileWhichDamagedIsRefusedByName)
{
    const std::string settings = Runner.Base + "/config/vexorun/settings.ini";
    fs::create_directories(fs::path(settings).parent_path());
    {
        std::ofstream out(settings);
        out << "[HKEY_LOCAL_MACHINE\\Software\\ZJ Games\\Quorvane Halvenmoor 2 Demo]\nLanguage=German\n";
    }
    const std::string german = Data("LANGUAGES/GERMAN.BIN");
    std::vector<char> bytes = ReadAll(german);
    ASSERT_GT(bytes.size(), 64u);
    bytes.resize(bytes.size() / 2);
    WriteAll(german, bytes);
    int code = -1;
    // The boot screens take about 2830 frames (3230 outside Europe) before the menu.
    const std::string out = Run({"VX_EXIT_AFTER_FRAMES=3700", "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record",
                                 "VX_INPUT_SCRIPT=" + Data("DemoOptionsMenu.inputscript")},
                                "german", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("ResourceFile: LANGUAGES\\GERMAN.BIN refused: chunk tree is malformed"), std::string::npos)
        << out;
    EXPECT_NE(out.find("MAIN MENU: accepted option 5"), std::string::npos) << out;
}

TEST_F(DamagedRaceDataRunTest, ARefusedRegionBundleEndsTheRunWithItsName)
{
    const std::string region = Data("TRACKS/DEMO.BUN");
    std::vector<char> bytes = ReadAll(region);
    ASSERT_GT(bytes.size(), 64u);
    for (char &b : bytes) b = (char)(b ^ 0x5A);
    WriteAll(region, bytes);
    int code = -1;
    const std::string out = BootToRace("region", &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("cannot load \"TRACKS\\DEMO.BUN\""), std::string::npos) << out;
    EXPECT_NE(out.find("vexorun: stopping: the game cannot run without \"TRACKS\\DEMO.BUN\""), std::string::npos)
        << out;
    EXPECT_EQ(out.find("GAMEFLOW_STATE_RACING"), std::string::npos) << "no race without its track\n" << out;
}

// Every car type of the data gets a mass that is not a number: the car the race
// boots with is refused by its type and field, and the race does not start.
TEST_F(DamagedRaceDataRunTest, ACarWhoseMassIsNotANumberIsRefusedByTypeAndField)
{
    const std::string global = Data("GLOBAL/GLOBALA.BUN");
    std::vector<char> bytes = ReadAll(global);
    // A car type record: its name (32 bytes), base model name (32), then its file name.
    const size_t kMassOffset = 272 + 272;  // the physics data, then its body's mass
    int damaged = 0;
    for (size_t at = 0; at + 2192 <= bytes.size(); at += 16)
    {
        const char *record = bytes.data() + at;
        if (std::strncmp(record + 64, "CARS\\", 5) != 0 || std::strstr(record + 64, "\\GEOMETRY.") == nullptr ||
            std::strncmp(record + 69, record, std::strlen(record)) != 0 || record[0] == 0)
            continue;
        const float nan = std::nanf("");
        std::memcpy(bytes.data() + at + kMassOffset, &nan, 4);
        damaged++;
    }
    ASSERT_GT(damaged, 0) << "no car type record found";
    WriteAll(global, bytes);
    int code = -1;
    const std::string out = BootToRace("carmass", &code);
    EXPECT_NE(out.find("physics data refused: Base.Body.Mass is not a usable value"), std::string::npos) << out;
    EXPECT_NE(out.find("of \"GLOBAL\\GLOBALA.BUN\""), std::string::npos) << out;
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("its physics data is refused"), std::string::npos) << out;
    EXPECT_EQ(out.find("GAMEFLOW_STATE_RACING"), std::string::npos) << out;
}

TEST_F(DamagedRaceDataRunTest, ADamagedInputScriptLineIsNamedAndTheRunGoesOn)
{
    const std::string script = Data("damaged.inputscript");
    {
        std::ofstream out(script);
        out << "device keyboard\n"
               "5 0 key 0x1c\n"
               "6 0 key 0x1c 0\n";
    }
    int code = -1;
    const std::string out = BootToRace("script", &code, {"VX_INPUT_SCRIPT=" + script});
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("input script \"" + script + "\" line 2 ignored: not a line of the script"), std::string::npos)
        << out;
    EXPECT_NE(out.find("GAMEFLOW_STATE_RACING"), std::string::npos) << out;
}
}  // namespace
