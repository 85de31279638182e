// The program run headless for 6,000 frames from a generated demo data set,
// as scripts/run-game.sh runs it, on the virtual clock (the default) and on
// the real clock. Counters: seconds of wall time, and core_share, the
// processor time of the program over its wall time (1 is one core kept busy).
//
// Then the frames a player sees, each measured by the program's own frame
// report (VX_FRAME_REPORT=1) over a window of frames after an input script's
// signal, so that neither start-up nor loading counts:
// - the demo race at the default level (the options a first run saves on the
//   reference machine: car shadows and headlights, light glows, the crowd,
//   with fog turned on), 640 x 480, from the start for 1,500 frames, which
//   holds the five seconds of the bumper camera with its rear-view mirror;
// - the same race's HUD alone (VX_DRAW_2D_ONLY=1: the world pass is left out,
//   everything else runs as in the race);
// - the front end's option screen (the scripted menu stepped to the options),
//   from its opening to the script backing out;
// - the main menu, from its coming up to the accept, its strip stepping (on
//   the recording device: its update and its draw without the rasteriser);
// each on the GL device (llvmpipe without a graphics card) as it draws, the
// GL device drawing as it did before it sent only changed states and joined
// draws (VX_GL_DRAWS=plain), and the recording device; the race also on the
// null device (VX_RENDER_DEVICE=none), which gives everything but drawing;
// the race and the option screen also on GL with the software rasteriser
// working on the program's own thread (LP_NUM_THREADS=0): their frames then
// hold all the processor time drawing takes, the figure to set two builds
// side by side with on a machine that other work keeps busy.
// Counters in ms: the median and 99th percentile of the whole frame
// (frame_*), of the drawing (draw_*) and of all but drawing and waiting
// (work_*); on GL also empty_ms, an empty 640 x 480 frame (clear and present)
// on the same device measured in the same run just before, and x_empty, the
// median frame over it.
//
// With VX_GL_DRAW_REPORT=PATH in the bench's environment the race's and the
// option screen's GL runs write their per-kind draw costs there, over the
// frames of their window, with each figure a frame (the report waits on each
// draw's queries: its times are for comparing kinds, not frames).
//
// The program runs alone: a copy started while another "vexorun" runs (an e2e
// test of another build on the machine) leaves at its instance check after a
// few seconds with exit code 0, which measured nothing. A run that printed no
// frame report, or counted no frame of its window, is reported as an error,
// never as a time.
#include "shell/tests/ProgramRunner.h"
#include "tools/RenderTestContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace {

const int kFrames = 6000;

double ChildProcessorSeconds()
{
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + (double)usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// The program to run: the build's, or another build's named by VX_BENCH_PROGRAM (a copy of an
// earlier build, to compare before and after in one sitting).
std::string ProgramPath()
{
    const char *other = std::getenv("VX_BENCH_PROGRAM");
    return other != nullptr && other[0] != 0 ? other : VX_PROGRAM_PATH;
}

// One row of the frame report: median, 99th percentile and mean in ms.
struct ReportRow
{
    bool Found = false;
    double Median = 0.0, P99 = 0.0, Mean = 0.0;
};

// The report's frame count and the row of the given name from a run's output.
ReportRow FindReportRow(const std::string &output, const char *name, long long *frames)
{
    ReportRow row;
    const size_t report = output.rfind("frame report: ");
    if (report == std::string::npos) return row;
    if (frames) *frames = std::atoll(output.c_str() + report + 14);
    size_t at = output.find(std::string("  ") + name + " ", report);
    if (at == std::string::npos) return row;
    at += 2 + std::strlen(name);
    row.Found = std::sscanf(output.c_str() + at, "%lf %lf %lf", &row.Median, &row.P99, &row.Mean) == 3;
    return row;
}

// Writes the default level's settings (as a first run on the reference machine saves them) with the
// fog on into the run's home.
bool WriteDefaultLevelSettings(const std::string &base)
{
    std::ifstream in(std::string(VX_SHELL_TEST_DATA) + "/defaultlevel-render-settings.ini");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t fog = s.find("g_FogEnable=0");
    if (fog == std::string::npos) return false;
    s.replace(fog, 13, "g_FogEnable=1");
    std::filesystem::create_directories(base + "/config/vexorun");
    std::ofstream out(base + "/config/vexorun/settings.ini", std::ios::trunc);
    out << s;
    return (bool)out;
}

// virtualClock: the VX_VIRTUAL_CLOCK value ("0" for the real clock); extra: more environment entries.
// With a frame window ("go:0+1500") the run reports its frame report's rows of the window's frames.
void RunHeadless(benchmark::State &state, const char *virtualClock, std::vector<std::string> extra = {},
                 int frames = kFrames, const char *window = nullptr, bool defaultLevel = false)
{
    ProgramRunner runner;
    if (!runner.Prepare("vxheadless"))
        return state.SkipWithError("the demo data could not be written");
    if (defaultLevel && !WriteDefaultLevelSettings(runner.Base))
        return state.SkipWithError("the default level's settings could not be written");
    const std::string log = runner.Base + "/run.log";
    for (auto _ : state)
    {
        std::vector<std::string> env = {"VX_EXIT_AFTER_FRAMES=" + std::to_string(frames),
                                         std::string("VX_VIRTUAL_CLOCK=") + virtualClock};
        if (window)
        {
            env.push_back("VX_FRAME_REPORT=1");
            env.push_back(std::string("VX_FRAME_REPORT_AFTER=") + window);
            env.push_back("VX_TRACE=");  // a person's run traces nothing
        }
        env.insert(env.end(), extra.begin(), extra.end());
        const double cpuBefore = ChildProcessorSeconds();
        const auto start = std::chrono::steady_clock::now();
        PlatformProcessId pid = ProgramRunner::StartProgram(ProgramPath(), runner.Base, runner.Data, env, log);
        int exitCode = -1;
        if (pid < 0 || !PlatformWaitProcess(pid, -1, &exitCode) || exitCode != 0)
            return state.SkipWithError("the program did not run to a clean exit");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = ChildProcessorSeconds() - cpuBefore;
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        state.counters["core_share"] = cpu / seconds;
        if (!window) continue;
        const std::string output = ReadProgramOutput(log);
        long long counted = 0;
        const ReportRow frame = FindReportRow(output, "whole frame", &counted);
        const ReportRow drawing = FindReportRow(output, "drawing", nullptr);
        const ReportRow work = FindReportRow(output, "all but drawing and waiting", nullptr);
        if (!frame.Found || !drawing.Found || !work.Found || counted <= 0)
            return state.SkipWithError("the run printed no frame report of its window (another copy running?)");
        state.counters["frames_counted"] = (double)counted;
        state.counters["frame_median"] = frame.Median;
        state.counters["frame_p99"] = frame.P99;
        state.counters["draw_median"] = drawing.Median;
        state.counters["draw_p99"] = drawing.P99;
        state.counters["work_median"] = work.Median;
        state.counters["work_p99"] = work.P99;
    }
    state.counters["frames"] = frames;
}

void BM_HeadlessRunVirtualClock(benchmark::State &state)
{
    RunHeadless(state, "100");
}

void BM_HeadlessRunRealClock(benchmark::State &state)
{
    RunHeadless(state, "0");
}

// An empty 640 x 480 frame on the GL device (cleared and presented), ms, as the median of 300.
double EmptyGlFrameMs()
{
    RenderForceSoftwareGl();
    RenderTestContext context;
    if (!RenderTestOpen(&context, RenderCreateSystemOf(RENDER_BACKEND_GL), 640, 480)) return 0.0;
    std::vector<double> times;
    for (int i = 0; i < 330; i++)
    {
        const auto start = std::chrono::steady_clock::now();
        context.Device->BeginScene();
        context.Device->Clear(0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER | RENDER_CLEAR_STENCIL,
                              0xFF000000, 1.0f, 0);
        context.Device->EndScene();
        context.Device->Present();
        if (i >= 30) times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    RenderTestClose(&context);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The race from its start for 1,500 frames, 1,800 frames with the boot before it.
const int kRaceFrames = 1800;
const char *const kRaceWindow = "go:0+1500";

const char *const kSoftwareGl[] = {"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"};

// The software rasteriser's work on the program's own thread (no rasteriser threads): a frame then
// takes the processor time all of its drawing costs, which a machine busy with other work leaves
// nearly as it is, so that two builds measured one after the other on a shared machine compare.
const char *const kOneRasteriserThread = "LP_NUM_THREADS=0";

// device: "gl", "plain" (gl with VX_GL_DRAWS=plain), "gl1" (gl with the rasteriser on the program's
// thread; no empty frame, whose ratio is the threaded device's), "record" or "none"; hudOnly leaves
// the world out.
void RunRace(benchmark::State &state, const char *device, bool hudOnly)
{
    const bool oneThread = std::strcmp(device, "gl1") == 0;
    const bool gl = std::strcmp(device, "gl") == 0 || std::strcmp(device, "plain") == 0;
    const double empty = gl ? EmptyGlFrameMs() : 0.0;
    if (gl && empty <= 0.0) return state.SkipWithError("no GL device for the empty frame");
    std::vector<std::string> env = {"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6",
                                    "VX_INPUT_SCRIPT=DemoRace.inputscript",
                                    std::string("VX_RENDER_DEVICE=") + (gl || oneThread ? "gl" : device)};
    if (oneThread) env.push_back(kOneRasteriserThread);
    if (std::strcmp(device, "plain") == 0) env.push_back("VX_GL_DRAWS=plain");
    if (hudOnly) env.push_back("VX_DRAW_2D_ONLY=1");
    // The GL device's per-kind draw costs, when asked for (the program's VX_ entries are its own).
    const char *report = std::getenv("VX_GL_DRAW_REPORT");
    if (gl && report != nullptr && report[0] != 0) env.push_back(std::string("VX_GL_DRAW_REPORT=") + report);
    for (const char *e : kSoftwareGl) env.push_back(e);
    RunHeadless(state, "100", env, kRaceFrames, kRaceWindow, true);
    if (gl && state.counters.count("frame_median"))
    {
        state.counters["empty_ms"] = empty;
        state.counters["x_empty"] = state.counters["frame_median"] / empty;
    }
}

void BM_DemoRaceFrameGl(benchmark::State &state) { RunRace(state, "gl", false); }
void BM_DemoRaceFrameGlPlainDraws(benchmark::State &state) { RunRace(state, "plain", false); }
void BM_DemoRaceFrameRecord(benchmark::State &state) { RunRace(state, "record", false); }
void BM_DemoRaceFrameNullDevice(benchmark::State &state) { RunRace(state, "none", false); }
void BM_DemoRaceFrameGlOneThread(benchmark::State &state) { RunRace(state, "gl1", false); }
void BM_DemoRaceHudGl(benchmark::State &state) { RunRace(state, "gl", true); }
void BM_DemoRaceHudGlPlainDraws(benchmark::State &state) { RunRace(state, "plain", true); }
void BM_DemoRaceHudRecord(benchmark::State &state) { RunRace(state, "record", true); }

// The scripted front end: the main menu comes with its signal and its strip steps every 60
// frames until the accept at 300; the options open about 250 frames after the main menu's signal
// and the script backs out of them at 600; the boot screens before the menu take about 33 s.
const int kFrontEndFrames = 4200;
const char *const kMainMenuWindow = "menu:0+280";
const char *const kOptionsWindow = "menu:280+300";

// A screen of the scripted front end over its window on a device: "gl", "plain", "gl1" or "record".
void RunFrontEndScreen(benchmark::State &state, const char *device, const char *window)
{
    const bool oneThread = std::strcmp(device, "gl1") == 0;
    const bool gl = std::strcmp(device, "record") != 0 && !oneThread;
    const double empty = gl ? EmptyGlFrameMs() : 0.0;
    if (gl && empty <= 0.0) return state.SkipWithError("no GL device for the empty frame");
    std::vector<std::string> env = {"VX_JOYLOG=0", "VX_BOOT_TO_RACE=0", "VX_INPUT_SCRIPT=DemoOptionsMenu.inputscript",
                                    std::string("VX_RENDER_DEVICE=") + (gl || oneThread ? "gl" : device)};
    if (oneThread) env.push_back(kOneRasteriserThread);
    if (std::strcmp(device, "plain") == 0) env.push_back("VX_GL_DRAWS=plain");
    const char *report = std::getenv("VX_GL_DRAW_REPORT");
    if (gl && report != nullptr && report[0] != 0) env.push_back(std::string("VX_GL_DRAW_REPORT=") + report);
    for (const char *e : kSoftwareGl) env.push_back(e);
    RunHeadless(state, "100", env, kFrontEndFrames, window, true);
    if (gl && state.counters.count("frame_median"))
    {
        state.counters["empty_ms"] = empty;
        state.counters["x_empty"] = state.counters["frame_median"] / empty;
    }
}

void BM_OptionScreenFrameGl(benchmark::State &state) { RunFrontEndScreen(state, "gl", kOptionsWindow); }
void BM_OptionScreenFrameGlPlainDraws(benchmark::State &state) { RunFrontEndScreen(state, "plain", kOptionsWindow); }
void BM_OptionScreenFrameRecord(benchmark::State &state) { RunFrontEndScreen(state, "record", kOptionsWindow); }
void BM_OptionScreenFrameGlOneThread(benchmark::State &state) { RunFrontEndScreen(state, "gl1", kOptionsWindow); }
// The main menu's frame, its update and its draw, with the strip stepping and easing.
void BM_MainMenuFrameRecord(benchmark::State &state) { RunFrontEndScreen(state, "record", kMainMenuWindow); }

} // namespace

BENCHMARK(BM_HeadlessRunVirtualClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessRunRealClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceFrameGl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceFrameGlPlainDraws)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceFrameRecord)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceFrameNullDevice)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceFrameGlOneThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceHudGl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceHudGlPlainDraws)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceHudRecord)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionScreenFrameGl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionScreenFrameGlPlainDraws)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionScreenFrameRecord)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionScreenFrameGlOneThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainMenuFrameRecord)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
