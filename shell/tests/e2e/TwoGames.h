#pragma once
// What the runs of two copies of the game side by side share: waiting on a
// copy's output, stopping a copy, the files that hold a text, the boot race's
// online pair and the figures a run prints, the race report's places as a copy
// printed them, and what a copy's recording needs to play back alone and be
// compared with its run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/JoylogRecords.h"

#include <unistd.h>

namespace two_games
{

using Clock = std::chrono::steady_clock;

// Waits until the output holds the text (false after the bound); the time it was first seen.
inline bool WaitFor(const std::string &path, const std::string &text, int boundMs, Clock::time_point *seen = nullptr)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(boundMs * kSanitizerSlowdown);
    while (Clock::now() < end)
    {
        if (ReadProgramOutput(path).find(text) != std::string::npos)
        {
            if (seen != nullptr) *seen = Clock::now();
            return true;
        }
        usleep(20 * 1000);
    }
    return false;
}

// Every file under the folder that holds the text.
inline std::vector<std::string> FilesHolding(const std::string &folder, const std::string &text)
{
    std::vector<std::string> found;
    if (!std::filesystem::exists(folder)) return found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
}

// Asks the copy to end, then ends it.
inline void Stop(PlatformProcessId pid)
{
    if (pid <= 0) return;
    int code = -1;
    PlatformSignalProcess(pid, false);
    if (!PlatformWaitProcess(pid, 5000, &code))
    {
        PlatformSignalProcess(pid, true);
        PlatformWaitProcess(pid, 2000, &code);
    }
}

// The environment of a copy that races another through the menus: the loopback only, the real
// clock, headless, the front end's and network's traces and the race report. Each run is stopped
// once the test has seen what it waits for; the frame bound only ends a run the test could not stop.
inline std::vector<std::string> RaceRunEnvironment()
{
    return {"VX_NET_LOOPBACK_ONLY=1", "VX_VIRTUAL_CLOCK=0", "VX_RENDER_DEVICE=none", "VX_EXIT_AFTER_FRAMES=2000000",
            "VX_JOYLOG=0", "VX_TRACE=fe,net", "VX_RACE_REPORT=1"};
}

// The joiner's car stands 3 s on the grid (frames of the race's 60 a second), so the host wins by
// a clear margin.
inline constexpr char kJoinerHoldFrames[] = "180";

// The boot race's online pair (two copies of the demo drive tool, VX_BOOT_ONLINE): the host
// starts first; the client starts once the host listens, since a client first on the game port
// (both on 127.0.0.1) would keep the host off it and call only itself.
struct OnlinePair
{
    PlatformProcessId Host = -1, Client = -1;
    std::string HostOut, ClientOut;
    bool Listening = false;
    Clock::time_point Started;
};

// Starts one game of the pair (the host, or the client calling 127.0.0.1) in its folder with the
// common environment, its drive written to script in its folder; its output to out.
inline PlatformProcessId StartOnlineGame(const std::string &driveProgram, const ProgramRunner &game, bool host,
                                         const std::vector<std::string> &common, const std::string &out,
                                         const std::string &script = "drive.inputscript")
{
    std::vector<std::string> env = common;
    env.push_back(host ? "VX_BOOT_ONLINE=host" : "VX_BOOT_ONLINE=client");
    if (!host) env.push_back("VX_BOOT_ONLINE_HOST=127.0.0.1");
    return ProgramRunner::StartProgram(driveProgram, game.Base, game.Data, env, out, {},
                                       {game.Base + "/" + script, "--online"});
}

inline OnlinePair StartOnlinePair(const std::string &driveProgram, const ProgramRunner &host,
                                  const ProgramRunner &client, const std::vector<std::string> &common)
{
    OnlinePair pair;
    pair.Started = Clock::now();
    pair.HostOut = host.Base + "/host.txt";
    pair.ClientOut = client.Base + "/client.txt";
    pair.Host = StartOnlineGame(driveProgram, host, true, common, pair.HostOut);
    if (pair.Host <= 0) return pair;
    pair.Listening = WaitFor(pair.HostOut, "NET: peer host state 1", 30000);
    pair.Client = StartOnlineGame(driveProgram, client, false, common, pair.ClientOut);
    return pair;
}

// The game port of a run: one of its own, so that runs of two test programs at once do not meet.
inline std::string OnlinePortSetting()
{
    return "VX_BOOT_ONLINE_PORT=" + std::to_string(30000 + (int)(getpid() % 20000));
}

// The lines of the output that start with the text.
inline std::vector<std::string> LinesStarting(const std::string &out, const std::string &head)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, head.size(), head) == 0) lines.push_back(line);
    return lines;
}

// What a run of the pair prints for the person who runs it: its wall time and each game's peer
// traffic per message id as the game reported it at the race's end.
inline void PrintRunFigures(const char *run, const OnlinePair &pair, const std::string &hostText,
                            const std::string &clientText)
{
    const double wall = std::chrono::duration<double>(Clock::now() - pair.Started).count();
    std::printf("%s: wall time %.1f s\n", run, wall);
    const std::pair<const char *, const std::string *> games[2] = {{"host", &hostText}, {"client", &clientText}};
    for (const auto &game : games)
        for (const std::string &line : LinesStarting(*game.second, "RACE REPORT: peer traffic "))
            std::printf("%s %s: %s\n", run, game.first, line.c_str() + std::strlen("RACE REPORT: "));
    std::fflush(stdout);
}

struct Place
{
    int Number;
    std::string Name;
    int Laps;
    std::string Time;
    std::string Figures; // "time ... laps ... best ..."
};

// The race report's places in the order printed: place, the name up to " time ", the time, the laps,
// and the figures from the time to the best lap.
inline std::vector<Place> ReportPlaces(const std::string &out)
{
    std::vector<Place> places;
    std::istringstream in(out);
    std::string line;
    const std::string head = "RACE REPORT: place ";
    while (std::getline(in, line))
    {
        if (line.compare(0, head.size(), head) != 0) continue;
        const size_t time = line.find(" time ");
        if (time == std::string::npos) continue;
        Place p;
        size_t used = 0;
        p.Number = std::stoi(line.substr(head.size()), &used);
        const size_t name = head.size() + used + 1;
        p.Name = time > name ? line.substr(name, time - name) : "";
        const size_t laps = line.find(" laps ", time);
        p.Laps = laps != std::string::npos ? std::atoi(line.c_str() + laps + 6) : -1;
        p.Time = laps != std::string::npos ? line.substr(time + 6, laps - time - 6) : "";
        const size_t wall = line.find(" wall ", time);
        p.Figures = line.substr(time + 1, wall != std::string::npos ? wall - time - 1 : std::string::npos);
        places.push_back(p);
    }
    return places;
}

// The place of the machine's own car as its race report names it (-1 when not printed).
inline int OwnPlace(const std::string &out)
{
    const std::string head = "RACE REPORT: own car place ";
    const size_t at = out.find(head);
    return at != std::string::npos ? std::atoi(out.c_str() + at + head.size()) : -1;
}

// A copy's save folders (settings and saves) as they are now, kept beside them to be put back.
inline void KeepSaveFolders(const ProgramRunner &r)
{
    for (const char *name : {"config", "home"})
    {
        const std::filesystem::path folder = r.Base + "/" + name, kept = r.Base + "/kept-" + name;
        std::filesystem::create_directories(folder);
        std::filesystem::copy(folder, kept, std::filesystem::copy_options::recursive);
    }
}

inline void RestoreSaveFolders(const ProgramRunner &r)
{
    for (const char *name : {"config", "home"})
    {
        const std::filesystem::path folder = r.Base + "/" + name, kept = r.Base + "/kept-" + name;
        std::filesystem::remove_all(folder);
        std::filesystem::copy(kept, folder, std::filesystem::copy_options::recursive);
    }
}

// The number a run printed for its uses of the network (sockets, lookups), or -1 when it printed none.
inline int SocketUses(const std::string &out)
{
    const std::string head = "NET: socket uses ";
    const size_t at = out.find(head);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + head.size());
}

// The output without the joylog's lines and the count of network uses, which a played-back run
// prints in its own way.
inline std::string Comparable(const std::string &out)
{
    std::string kept;
    for (const std::string &line : LinesStarting(WithoutJoylogReport(out), ""))
        if (line.rfind("NET: socket uses ", 0) != 0) kept += line + "\n";
    return kept;
}

} // namespace two_games
