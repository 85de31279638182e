// The built program on damaged data, as a new player's machine may hold it.
// A run on the intact demo data set notes every file the program opens (the
// data set grows as the game does, so the list is taken from what a run opens,
// not written down here). Each of those files is then damaged one at a time, in
// four ways (halved, emptied, 16 bytes in a row flipped, replaced by random
// bytes; the last two with a few seeds each), and the program runs headless on
// it. Every run must end by itself within a bound, by exit code 0 or 1 (no
// signal, no break), and everything it reports beyond what the intact run
// prints must name the damaged file.
//
// The runs use a copy of the program under another name, so that the program's
// one-copy check does not hold them up (each run has its own data folder,
// settings and saves), and several run at once.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/core/tests/TempFolder.h"
#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "tools/DemoData.h"

namespace
{
namespace fs = std::filesystem;

enum Damage
{
    HALVED,
    EMPTIED,
    FLIPPED,  // 16 bytes in a row inverted, at a place the seed picks
    RANDOM,   // every byte replaced, the length kept
};

const char *const kDamageNames[] = {"halved", "emptied", "flipped", "random"};
const int kSeeds = 3;              // per damage that takes a seed
const int kRunLimitMs = 60000;     // a run that has not ended by then hangs
const char kProgramCopy[] = "vexorun-damaged";

struct RunResult
{
    bool Ended = false;
    int Code = -1;
    std::string Output;
};

std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb"))
    {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

std::string ReadText(const std::string &path)
{
    std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The name as the reports compare it: letter case and separators do not count.
std::string Folded(std::string text)
{
    for (char &c : text)
    {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<uint8_t> Damaged(const std::vector<uint8_t> &original, Damage how, int seed, const std::string &name)
{
    std::mt19937 random((uint32_t)seed * 2654435761u ^ (uint32_t)std::hash<std::string>()(name));
    std::vector<uint8_t> bytes = original;
    switch (how)
    {
    case HALVED:
        bytes.resize(bytes.size() / 2);
        break;
    case EMPTIED:
        bytes.clear();
        break;
    case FLIPPED:
    {
        if (bytes.empty()) break;
        const size_t run = std::min<size_t>(16, bytes.size());
        const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - run)(random);
        for (size_t i = at; i < at + run; i++) bytes[i] = (uint8_t)~bytes[i];
        break;
    }
    case RANDOM:
        for (uint8_t &b : bytes) b = (uint8_t)random();
        break;
    }
    return bytes;
}

// One place the program runs from: a data folder of its own, its settings and
// saves beside it.
struct Station
{
    std::string Root;
    std::string Data;

    bool Make(const std::string &root, const std::string &master)
    {
        Root = root;
        Data = root + "/data";
        std::error_code error;
        fs::create_directories(root, error);
        fs::copy(master, Data, fs::copy_options::recursive, error);
        return !error;
    }

    RunResult Run(const std::string &program) const
    {
        const std::string out = Root + "/output.txt";
        RunResult result;
        PlatformProcessId pid = ProgramRunner::StartProgram(program, Root, Data,
                                                            {"VX_EXIT_AFTER_FRAMES=30", "VX_VIRTUAL_CLOCK=100"}, out);
        if (pid <= 0) return result;
        result.Ended = PlatformWaitProcess(pid, kRunLimitMs, &result.Code);
        if (!result.Ended)
        {
            int ignored = 0;
            PlatformSignalProcess(pid, true);
            PlatformWaitProcess(pid, 5000, &ignored);
        }
        result.Output = ReadText(out);
        return result;
    }
};

// Notes the files opened below a folder while it lives (inotify watches on
// every folder of the tree).
class OpenWatch
{
public:
    explicit OpenWatch(const std::string &root) : mRoot(root)
    {
        mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mFd < 0) return;
        Watch(root, "");
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
            if (entry.is_directory()) Watch(entry.path().string(), fs::relative(entry.path(), root).string());
    }
    ~OpenWatch()
    {
        if (mFd >= 0) close(mFd);
    }
    bool Ready() const { return mFd >= 0 && !mFolders.empty(); }

    // The files opened so far, relative to the root ('/' between folders).
    std::set<std::string> Opened()
    {
        alignas(inotify_event) char buffer[65536];
        for (;;)
        {
            const ssize_t n = read(mFd, buffer, sizeof(buffer));
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;)
            {
                const inotify_event *event = (const inotify_event *)(buffer + at);
                if ((event->mask & IN_OPEN) != 0 && (event->mask & IN_ISDIR) == 0 && event->len > 0)
                {
                    const std::string &folder = mFolders[event->wd];
                    mOpened.insert(folder.empty() ? std::string(event->name) : folder + "/" + event->name);
                }
                at += (ssize_t)(sizeof(inotify_event) + event->len);
            }
        }
        return mOpened;
    }

private:
    void Watch(const std::string &path, const std::string &relative)
    {
        const int wd = inotify_add_watch(mFd, path.c_str(), IN_OPEN);
        if (wd >= 0) mFolders[wd] = relative;
    }

    std::string mRoot;
    int mFd = -1;
    std::map<int, std::string> mFolders;
    std::set<std::string> mOpened;
};

class DamagedDataTest : public ::testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.Make("damaged"));
        Master = Folder.Root + "/master";
        ASSERT_GT(WriteDemoData(Master.c_str()), 0);
        // The copy keeps the program's own folder layout out of it: it needs nothing beside itself.
        Program = Folder.Root + "/" + kProgramCopy;
        std::error_code error;
        fs::copy_file(VX_PROGRAM_PATH, Program, error);
        ASSERT_FALSE(error) << error.message();
        fs::permissions(Program, fs::perms::owner_all, fs::perm_options::add, error);

        // The intact run: what it opens and what it prints.
        Station intact;
        ASSERT_TRUE(intact.Make(Folder.Root + "/intact", Master));
        RunResult run;
        {
            OpenWatch watch(intact.Data);
            ASSERT_TRUE(watch.Ready());
            run = intact.Run(Program);
            Opened = watch.Opened();
        }
        ASSERT_TRUE(run.Ended) << run.Output;
        ASSERT_EQ(run.Code, 0) << run.Output;
        for (const std::string &line : Lines(run.Output)) IntactLines.insert(line);
        // The run reaches the front end, so it has opened at least the global and front-end data.
        ASSERT_TRUE(Opened.count("GLOBAL/GLOBALA.BUN") == 1 && Opened.count("FRONTEND/FRONTB.LZC") == 1)
            << Opened.size() << " files opened";
    }

    // What is wrong with a damaged run, or empty when nothing is.
    std::string Judge(const std::string &file, const RunResult &run) const
    {
        if (!run.Ended) return "did not end within the bound";
        if (run.Code != 0 && run.Code != 1) return "ended with code " + std::to_string(run.Code);
        if (run.Output.find("bBreak") != std::string::npos) return "stopped at a break";
        const std::string name = Folded(file);
        bool named = false;
        for (const std::string &line : Lines(run.Output))
        {
            // The start-up line names the run's own data folder, which differs from the intact run's.
            if (IntactLines.count(line) != 0 || line.rfind("Loading: ", 0) == 0 || line.rfind("Loaded: ", 0) == 0 ||
                line.rfind("GameFlow: ", 0) == 0 || line.rfind("vexorun: running in ", 0) == 0)
                continue;
            if (Folded(line).find(name) == std::string::npos) return "reports without naming the file: " + line;
            named = true;
        }
        if (run.Code == 1 && !named) return "ended with code 1 without naming the file";
        return "";
    }

    TempFolder Folder;
    std::string Master;
    std::string Program;
    std::set<std::string> Opened;
    std::set<std::string> IntactLines;
};

TEST_P(DamagedDataTest, EveryOpenedFileEndsTheRunCleanlyOrIsNamed)
{
    const Damage how = GetParam();
    std::printf("damaging %zu files the intact run opened\n", Opened.size());
    struct Job
    {
        std::string File;
        int Seed;
    };
    std::vector<Job> jobs;
    const int seeds = how == FLIPPED || how == RANDOM ? kSeeds : 1;
    for (const std::string &file : Opened)
        for (int seed = 0; seed < seeds; seed++) jobs.push_back({file, seed});

    const unsigned hardware = std::thread::hardware_concurrency();
    const int stations = (int)std::max(1u, std::min(4u, hardware / 2));
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::vector<std::string> failures;
    auto work = [&](int index) {
        Station station;
        if (!station.Make(Folder.Root + "/station" + std::to_string(index), Master))
        {
            std::lock_guard<std::mutex> guard(lock);
            failures.push_back("station " + std::to_string(index) + " could not be made");
            return;
        }
        for (size_t j; (j = next.fetch_add(1)) < jobs.size();)
        {
            const Job &job = jobs[j];
            const std::string path = station.Data + "/" + job.File;
            const std::vector<uint8_t> original = ReadBytes(Master + "/" + job.File);
            const std::vector<uint8_t> damaged = Damaged(original, how, job.Seed, job.File);
            const bool written = WriteBytesToFile(path, damaged.data(), damaged.size());
            const RunResult run = written ? station.Run(Program) : RunResult();
            const std::string verdict = written ? Judge(job.File, run) : "the damaged file could not be written";
            WriteBytesToFile(path, original.data(), original.size());
            if (!verdict.empty())
            {
                std::lock_guard<std::mutex> guard(lock);
                const std::vector<std::string> lines = Lines(run.Output);
                std::string tail;
                for (size_t i = lines.size() > 6 ? lines.size() - 6 : 0; i < lines.size(); i++) tail += "\n    " + lines[i];
                failures.push_back(job.File + " " + kDamageNames[how] + " (seed " + std::to_string(job.Seed) +
                                   "): " + verdict + tail);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < stations; i++) threads.emplace_back(work, i);
    for (std::thread &t : threads) t.join();

    std::sort(failures.begin(), failures.end());
    std::string report;
    for (size_t i = 0; i < failures.size() && i < 20; i++) report += failures[i] + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << jobs.size() << " runs went wrong:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(DemoRun, DamagedDataTest, testing::Values(HALVED, EMPTIED, FLIPPED, RANDOM),
                         [](const testing::TestParamInfo<Damage> &info) { return kDamageNames[info.param]; });

}  // namespace
