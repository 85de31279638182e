// The boot race with its traffic end to end, on the game's code and the demo
// data, run by the watcher program (the game's start-up and main loop with a
// look at the world between frames): the README's race (the demo log, the demo
// script) puts the race's traffic cars on the road out of the human's sight and
// keeps them about it while the human and five computer racers race to the
// result; a recorded run plays back in step with the same traffic; the game
// state written mid-race and read into another run's world, upset beforehand,
// goes on with the same world hashes to the race's end; the pause freezes the
// world, so the race with it steps as the race without it, step for step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/tests/TextInOrder.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RaceLines.h"

namespace
{

const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=16000";
const char *const kRecordDevice = "VX_RENDER_DEVICE=record";
// The player's race-over message (its place and race time follow).
const char *const kFinishLine = "HUD 1: RaceOverMessage \"";
// The race's traffic: the demo circuit's count for traffic level 1, the boot race's level.
const int kTrafficCars = 16;
// Nothing is put on the road nearer a viewer than this while racing (m).
const float kOutOfSight = 250.0f;
// The frame whose state is written and read: well into the first lap.
const int kStateFrame = 4000;

// What the watcher printed.
struct Watched
{
    int Traffic = -1;
    struct Placement
    {
        int Car, Frame, Racing;
        float Distance;  // straight
        int OnRoute;
        float Along;     // along the track
    };
    std::vector<Placement> Placements;
    struct Near
    {
        int Frame, Within, InPlay;
    };
    std::vector<Near> Samples;
    std::map<int, std::string> Hashes;  // frame -> "world whole-world"
    struct Step
    {
        int Frame;
        std::string Hashes;  // "world whole-world"
    };
    std::map<int, Step> Steps;          // world step -> the frame it ended and its hashes
    std::string Before;                 // the upset world's hashes before the read
    std::vector<std::string> Lines;     // every RACEWATCH line but the hashes
    std::map<float, int> Road;          // seconds raced -> traffic cars on the road
    float LongestStand = -1.0f;         // s, the longest a traffic car stood with nothing in contact
};

Watched ParseWatch(const std::string &out)
{
    Watched w;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, 10, "RACEWATCH ") != 0) continue;
        std::istringstream words(line.substr(10));
        std::string kind;
        words >> kind;
        if (kind == "hash")
        {
            int frame;
            std::string world, whole;
            words >> frame >> world >> whole;
            w.Hashes[frame] = world + " " + whole;
            continue;
        }
        if (kind == "step")
        {
            int step, frame;
            std::string world, whole;
            words >> step >> frame >> world >> whole;
            w.Steps[step] = {frame, world + " " + whole};
            continue;
        }
        if (kind == "road")
        {
            float t;
            int cars;
            words >> t >> cars;
            w.Road[t] = cars;
            continue;
        }
        if (kind == "longest")
        {
            std::string stand;
            words >> stand >> w.LongestStand;
            continue;
        }
        w.Lines.push_back(line);
        if (kind == "traffic")
            words >> w.Traffic;
        else if (kind == "placed")
        {
            Watched::Placement p{};
            words >> p.Car >> p.Frame >> p.Racing >> p.Distance >> p.OnRoute >> p.Along;
            w.Placements.push_back(p);
        }
        else if (kind == "near")
        {
            Watched::Near n{};
            words >> n.Frame >> n.Within >> n.InPlay;
            w.Samples.push_back(n);
        }
        else if (kind == "before")
        {
            std::string world, whole;
            words >> world >> whole;
            w.Before = world + " " + whole;
        }
    }
    return w;
}

// The demo script without its pause: the start press and the back press that
// leaves the pause menu are taken out, with their comments, and every later
// line of the race moves back by the frames the pause held the world. Gives
// the frames held (0 when the script has no pause).
int WithoutThePause(const std::string &script, std::string *out)
{
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto frameOf = [](const std::string &line) { return std::atoi(line.c_str()); };
    auto isPress = [](const std::string &line, const char *what) { return line.find(what) != std::string::npos; };
    int pause = -1, resume = -1;
    bool racing = false;
    for (const std::string &line : lines)
    {
        if (line.compare(0, 5, "wait ") == 0) racing = line == "wait go";
        if (!racing) continue;
        if (pause < 0 && isPress(line, " button 9 1")) pause = frameOf(line);
        else if (pause >= 0 && resume < 0 && isPress(line, " button 3 1")) resume = frameOf(line);
    }
    if (pause < 0 || resume < 0) return 0;
    const int held = resume - pause;
    out->clear();
    racing = false;
    for (size_t i = 0; i < lines.size(); i++)
    {
        std::string line = lines[i];
        if (line.compare(0, 5, "wait ") == 0) racing = line == "wait go";
        const bool press = racing && (isPress(line, " button 9 ") || isPress(line, " button 3 "));
        const bool pressComment = racing && line[0] == '#' && i + 1 < lines.size() &&
                                  (isPress(lines[i + 1], " button 9 1") || isPress(lines[i + 1], " button 3 1"));
        if (press || pressComment) continue;
        if (racing && !line.empty() && line[0] != '#' && line[0] != 'w' && frameOf(line) > pause)
            line = std::to_string(frameOf(line) - held) + line.substr(line.find(' '));
        *out += line + "\n";
    }
    return held;
}

// The post-race result table's lines: its heading and a row a racer.
std::string ResultTable(const std::string &out)
{
    const std::string lines = RaceLines(out);
    const size_t from = lines.find("POSTRACE: results");
    if (from == std::string::npos) return "";
    const size_t to = lines.find("POSTRACE: menu", from);
    return lines.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The longest run of frames between two world steps of a run.
int LongestStill(const Watched &w)
{
    int longest = 0, last = -1;
    for (const auto &[step, s] : w.Steps)
    {
        if (last >= 0 && s.Frame - last - 1 > longest) longest = s.Frame - last - 1;
        last = s.Frame;
    }
    return longest;
}

class TrafficRaceRunTest : public ProgramRunTest
{
  protected:
    // The watcher program makes no single-instance test, so other copies of the game running
    // on the machine do not stop it: its runs go ahead whatever else runs.
    void SetUp() override { ASSERT_TRUE(Runner.Prepare("trafficrace")); }

    std::string Watch(std::vector<std::string> env, const char *tag, int *code)
    {
        env.insert(env.end(), {kExitFrames, "VX_VIRTUAL_CLOCK=100", kRecordDevice});
        std::string out;
        if (!Runner.RunProgramToEnd(VX_RACEWATCH_PATH, env, tag, code, &out, 600000))
            ADD_FAILURE() << tag << ": the watched run did not start or did not end";
        return out;
    }

    // The README's run: the demo log played back, the demo script driving.
    std::string WatchDemoRace(std::vector<std::string> extra, const char *tag, int *code,
                              const char *script = "DemoRace.inputscript")
    {
        namespace fs = std::filesystem;
        fs::copy_file(Data("BootToRace.jlg"), Data("ReplayJoylog.jlg"), fs::copy_options::overwrite_existing);
        extra.insert(extra.end(), {"VX_JOYLOG=1", "VX_INPUT_SCRIPT=" + Data(script)});
        return Watch(extra, tag, code);
    }
};

TEST_F(TrafficRaceRunTest, TheBootRaceKeepsItsTrafficOutOfSightAndAboutThePlayerToTheResult)
{
    int code = -1;
    const std::string out = WatchDemoRace({}, "race", &code);
    EXPECT_EQ(code, 0) << out.substr(0, 4000);
    ExpectInOrder(out, {"joylog: playback in step", "state GAMEFLOW_STATE_RACING", "HUD 1: NumberRacers \"/6\"",
                        "HUD 1: Countdown \"GO!\"", "RACEWATCH traffic", "HUD 1: LapNumber \" 2\"", kFinishLine,
                        "POSTRACE: results", " PLAYER 1 ", "state GAMEFLOW_STATE_EXIT_DEMO_DISC"});
    ExpectSixFinishers(out);
    const Watched w = ParseWatch(out);
    EXPECT_EQ(w.Traffic, kTrafficCars);

    // The cars put on the road while racing are out of the human's sight: along the track on the
    // race route, in a straight line off it.
    int whileRacing = 0;
    for (const Watched::Placement &p : w.Placements)
    {
        if (!p.Racing) continue;
        whileRacing++;
        EXPECT_GE(p.OnRoute ? p.Along : p.Distance, kOutOfSight) << "car " << p.Car << " on frame " << p.Frame;
    }
    EXPECT_GT(whileRacing, 0);

    // About the player: from the first placement while racing on, some traffic is always in
    // play, and all of it within 500 m of the player.
    ASSERT_GT(w.Samples.size(), 50u);
    int firstRacing = 1 << 30;
    for (const Watched::Placement &p : w.Placements)
        if (p.Racing && p.Frame < firstRacing) firstRacing = p.Frame;
    for (const Watched::Near &n : w.Samples)
    {
        if (n.Frame <= firstRacing) continue;
        EXPECT_GT(n.InPlay, 0) << "frame " << n.Frame;
        EXPECT_EQ(n.Within, n.InPlay) << "frame " << n.Frame;
    }
}

TEST_F(TrafficRaceRunTest, ARecordedRunPlaysBackInStepWithTheSameTrafficAndResult)
{
    namespace fs = std::filesystem;
    int code = -1;
    const std::string recorded = Watch({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6",
                                        "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript")},
                                       "record", &code);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string replayed = Watch({"VX_JOYLOG=1"}, "replay", &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(replayed.find("joylog: playback in step"), std::string::npos);
    EXPECT_NE(replayed.find("to the end of the log"), std::string::npos);
    EXPECT_EQ(replayed.find("departed"), std::string::npos);
    ExpectSixFinishers(replayed);
    EXPECT_EQ(RaceLines(replayed), RaceLines(recorded));
    const Watched a = ParseWatch(recorded), b = ParseWatch(replayed);
    EXPECT_EQ(a.Traffic, kTrafficCars);
    EXPECT_GT(a.Placements.size(), (size_t)kTrafficCars);
    EXPECT_EQ(b.Lines, a.Lines) << "the same placements and traffic about the player";
}

TEST_F(TrafficRaceRunTest, TheGameStateReadMidRaceIntoAnUpsetWorldGoesOnWithTheSameHashes)
{
    const std::string image = Data("MidRace.state");
    const std::string frame = "RACEWATCH_FRAME=" + std::to_string(kStateFrame);
    int code = -1;
    const std::string written = WatchDemoRace({frame, "RACEWATCH_WRITE=" + image}, "write", &code);
    EXPECT_EQ(code, 0);
    ASSERT_NE(written.find("RACEWATCH wrote "), std::string::npos) << "the state was written";
    const std::string read = WatchDemoRace({frame, "RACEWATCH_READ=" + image}, "read", &code);
    EXPECT_EQ(code, 0);
    ExpectInOrder(read, {"RACEWATCH upset ", "RACEWATCH before ", "RACEWATCH read ", "POSTRACE: results"});
    ASSERT_EQ(read.find("RACEWATCH read failed"), std::string::npos);

    const Watched a = ParseWatch(written), b = ParseWatch(read);
    ASSERT_TRUE(a.Hashes.count(kStateFrame));
    EXPECT_NE(b.Before, a.Hashes.at(kStateFrame)) << "the upset world differed before the read";
    // From the read on, every frame's hashes are the written run's, to the end.
    ASSERT_GT(a.Hashes.size(), 5000u) << "the hashes run to the race's end";
    ASSERT_EQ(b.Hashes.size(), a.Hashes.size());
    for (const auto &[f, hashes] : a.Hashes)
    {
        ASSERT_TRUE(b.Hashes.count(f)) << f;
        ASSERT_EQ(b.Hashes.at(f), hashes) << "frame " << f;
    }
    ExpectSixFinishers(read);
    EXPECT_EQ(RaceLines(read).substr(RaceLines(read).find("POSTRACE:")),
              RaceLines(written).substr(RaceLines(written).find("POSTRACE:")))
        << "the same result";
}

TEST_F(TrafficRaceRunTest, ThePauseFreezesTheRaceSoItStepsAsTheRaceWithoutIt)
{
    std::ifstream in(Data("DemoRace.inputscript"));
    std::stringstream script;
    script << in.rdbuf();
    std::string unpaused;
    const int held = WithoutThePause(script.str(), &unpaused);
    ASSERT_GT(held, 0) << "the demo script pauses the race";
    std::ofstream(Data("Unpaused.inputscript")) << unpaused;

    int code = -1;
    const std::string paused = WatchDemoRace({"RACEWATCH_STEPS=1"}, "paused", &code);
    EXPECT_EQ(code, 0);
    const std::string straight = WatchDemoRace({"RACEWATCH_STEPS=1"}, "unpaused", &code, "Unpaused.inputscript");
    EXPECT_EQ(code, 0);
    const Watched a = ParseWatch(paused), b = ParseWatch(straight);
    EXPECT_GE(LongestStill(a), held - 2) << "the world stood still while paused";
    EXPECT_LT(LongestStill(b), held - 2) << "and not without the pause";

    // Every world step of the race has the same hashes, whether the race paused or not.
    ASSERT_GT(a.Steps.size(), 5000u) << "the steps run to the race's end";
    ASSERT_EQ(b.Steps.size(), a.Steps.size());
    for (const auto &[step, s] : a.Steps)
    {
        ASSERT_TRUE(b.Steps.count(step)) << step;
        ASSERT_EQ(b.Steps.at(step).Hashes, s.Hashes) << "world step " << step << " (paused run's frame " << s.Frame << ")";
    }
    ExpectSixFinishers(paused);
    EXPECT_EQ(ResultTable(paused), ResultTable(straight)) << "the same result";
}

// The traffic cars on the road on average over a span of seconds raced.
float MeanOnRoad(const Watched &w, float from, float to)
{
    float sum = 0.0f;
    int n = 0;
    for (const auto &[t, cars] : w.Road)
        if (t >= from && t <= to)
        {
            sum += (float)cars;
            n++;
        }
    return n > 0 ? sum / (float)n : 0.0f;
}

// A human who never touches the pad, on pole or at the back of the boot race's grid, holds no one
// up for good: every computer racer goes round the standing car and finishes (none stands for
// more than 5 s at a time), and the traffic drives on about it. The human never finishes: the run
// ends by its frame limit, and the race report is printed then. On pole, no traffic car stands
// for 10 s with nothing touching it, and the traffic on the road three minutes on is at least
// half as much as early in the race. From the back the early traffic is no measure: the cars
// placed about the grid at the start all come by the idle car then, and the road later carries
// what the placement keeps about a player who stands (as many cars as on pole); and there a
// traffic car that a computer racer hit in the start's crowd stands for good.
TEST_F(TrafficRaceRunTest, AnIdleHumanOnPoleOrAtTheBackHoldsNoOneUpForGood)
{
    std::ofstream(Data("Idle.inputscript")) << "device gamepad\n";
    const struct
    {
        const char *Slot;
        bool EarlyTrafficMeasure;  // and no traffic car left standing by a racer's hit
    } grids[] = {{"1", true}, {"6", false}};
    float lateOnPole = -1.0f;
    for (const auto &grid : grids)
    {
        SCOPED_TRACE(std::string("grid slot ") + grid.Slot);
        int code = -1;
        std::string out;
        // The race starts about 300 frames in; three minutes of it and a few seconds more.
        const std::vector<std::string> env = {"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5",
                                              std::string("VX_BOOT_GRID_SLOT=") + grid.Slot, "VX_RACE_REPORT=1",
                                              "VX_INPUT_SCRIPT=" + Data("Idle.inputscript"),
                                              "VX_EXIT_AFTER_FRAMES=18800", "VX_VIRTUAL_CLOCK=100", kRecordDevice};
        ASSERT_TRUE(Runner.RunProgramToEnd(VX_RACEWATCH_PATH, env, (std::string("idle") + grid.Slot).c_str(), &code,
                                           &out, 600000));
        EXPECT_EQ(code, 0);
        const std::vector<ReportLine> report = ReadRaceReport(out);
        ASSERT_EQ(report.size(), 6u) << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
        for (const ReportLine &r : report)
        {
            SCOPED_TRACE(r.Name);
            if (r.Name == "PLAYER 1")
            {
                EXPECT_EQ(r.End, "running") << "the idle human never finishes";
                continue;
            }
            EXPECT_EQ(r.End, "finished");
            EXPECT_LE(r.LongestStop, 5.0f);
        }
        const Watched w = ParseWatch(out);
        ASSERT_FALSE(w.Road.empty());
        EXPECT_GE(w.Road.rbegin()->first, 180.0f) << "three minutes raced";
        const float early = MeanOnRoad(w, 20.0f, 60.0f), late = MeanOnRoad(w, 175.0f, 185.0f);
        EXPECT_GT(early, 2.0f);
        if (grid.EarlyTrafficMeasure)
        {
            EXPECT_GE(late, 0.5f * early) << "the traffic three minutes on";
            lateOnPole = late;
        }
        else
            EXPECT_GE(late, 0.5f * lateOnPole) << "the traffic three minutes on, against the run on pole";
        EXPECT_GE(w.LongestStand, 0.0f) << "the watcher measured the stands";
        if (grid.EarlyTrafficMeasure)
        {
            EXPECT_LE(w.LongestStand, 10.0f) << "a traffic car stood with nothing touching it";
        }
    }
}

} // namespace
