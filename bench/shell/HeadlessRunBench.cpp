// The program run headless for 6,000 frames from a generated demo data set,
// as scripts/run-game.sh runs it, on the virtual clock (the default) and on
// the real clock. Counters: seconds of wall time, and core_share, the
// processor time of the program over its wall time (1 is one core kept busy).
// Beside them the demo race booted and raced for 3,000 frames on the GL
// device (llvmpipe without a graphics card, 640x480) and on the recording
// device: ms_per_frame of each, their difference the drawing's share (compare
// with BM_GlEmptyFrame of bench/platform/RenderDeviceBench.cpp); the GL race
// again with the device drawing as it did before it sent only changed states
// and joined draws (VX_GL_DRAWS=plain); and the scripted front end (the main
// menu stepped to the options) for 600 frames on GL both ways and on the
// recording device.
//
// The program runs alone: a copy started while another "vexorun" runs (an e2e
// test of another build on the machine) leaves at its instance check after a
// few seconds with exit code 0, which measured nothing. A run waits for the
// machine to be free of other copies first, and a run that still met one is
// reported as an error, never as a time.
#include "shell/tests/ProgramRunner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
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

// virtualClock: the VX_VIRTUAL_CLOCK value ("0" for the real clock); extra: more environment entries.
void RunHeadless(benchmark::State &state, const char *virtualClock, std::vector<std::string> extra = {},
                 int frames = kFrames)
{
    ProgramRunner runner;
    if (!runner.Prepare("vxheadless"))
        return state.SkipWithError("the demo data could not be written");
    const std::string log = runner.Base + "/run.log";
    for (auto _ : state)
    {
        std::vector<std::string> env = {"VX_EXIT_AFTER_FRAMES=" + std::to_string(frames),
                                         std::string("VX_VIRTUAL_CLOCK=") + virtualClock};
        env.insert(env.end(), extra.begin(), extra.end());
        const double cpuBefore = ChildProcessorSeconds();
        const auto start = std::chrono::steady_clock::now();
        PlatformProcessId pid = runner.Start(env, log);
        int exitCode = -1;
        if (pid < 0 || !PlatformWaitProcess(pid, -1, &exitCode) || exitCode != 0)
            return state.SkipWithError("the program did not run to a clean exit");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = ChildProcessorSeconds() - cpuBefore;
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        state.counters["core_share"] = cpu / seconds;
        state.counters["ms_per_frame"] = 1000.0 * seconds / frames;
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

const int kRaceFrames = 3000;

void BM_DemoRaceFrameGl(benchmark::State &state)
{
    RunHeadless(state, "100",
                {"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", "VX_INPUT_SCRIPT=DemoRace.inputscript",
                 "VX_RENDER_DEVICE=gl",
                 "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
                kRaceFrames);
}

void BM_DemoRaceFrameGlPlainDraws(benchmark::State &state)
{
    RunHeadless(state, "100",
                {"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", "VX_INPUT_SCRIPT=DemoRace.inputscript",
                 "VX_RENDER_DEVICE=gl", "VX_GL_DRAWS=plain",
                 "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
                kRaceFrames);
}

const int kFrontEndFrames = 600;

// The scripted front end on a device: "gl", "gl" with VX_GL_DRAWS=plain, or "record".
void RunFrontEnd(benchmark::State &state, const char *device, bool plain)
{
    std::vector<std::string> env = {"VX_JOYLOG=0", "VX_BOOT_TO_RACE=0", "VX_INPUT_SCRIPT=DemoFrontEnd.inputscript",
                                    std::string("VX_RENDER_DEVICE=") + device, "LIBGL_ALWAYS_SOFTWARE=1",
                                    "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"};
    if (plain) env.push_back("VX_GL_DRAWS=plain");
    RunHeadless(state, "100", env, kFrontEndFrames);
}

void BM_FrontEndFrameGl(benchmark::State &state)
{
    RunFrontEnd(state, "gl", false);
}

void BM_FrontEndFrameGlPlainDraws(benchmark::State &state)
{
    RunFrontEnd(state, "gl", true);
}

void BM_FrontEndFrameRecord(benchmark::State &state)
{
    RunFrontEnd(state, "record", false);
}

void BM_DemoRaceFrameRecord(benchmark::State &state)
{
    RunHeadless(state, "100",
                {"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6",
                 "VX_INPUT_SCRIPT=DemoRace.inputscript", "VX_RENDER_DEVICE=record"},
                kRaceFrames);
}

} // namespace

BENCHMARK(BM_HeadlessRunVirtualClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessRunRealClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceFrameGl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceFrameGlPlainDraws)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRaceFrameRecord)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontEndFrameGl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontEndFrameGlPlainDraws)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontEndFrameRecord)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
