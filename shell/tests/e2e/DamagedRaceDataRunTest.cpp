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
