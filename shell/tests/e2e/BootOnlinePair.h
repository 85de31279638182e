#pragma once
// Two copies of the game on this machine booted straight into the demo
// circuit's online race (127.0.0.1), each under the demo drive tool's
// closed-loop driver: the host first, the client once the host listens (a
// client first on the game port would keep the host off it and call only
// itself). Each copy has its own data and save folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/TwoGames.h"

#include <unistd.h>

namespace two_games
{

// How one copy's run went.
struct BootOnlineRun
{
    std::string Text; // its output
    int Code = -1;
    bool Ended = false; // within its bound
};

struct BootOnlinePair
{
    ProgramRunner Host, Client;
    std::string Port; // the host's game port, one per test process
    bool Listening = false;
    BootOnlineRun HostRun, ClientRun;

    bool Prepare(const std::string &tag)
    {
        Port = std::to_string(30000 + (int)(getpid() % 20000));
        return Host.Prepare((tag + "-host").c_str()) && Client.Prepare((tag + "-client").c_str());
    }

    // What a copy runs with: its role and the host's address and port, the net trace and the race
    // report, the real clock, a frame bound that only stops a run that never ends, and the extra entries.
    std::vector<std::string> Environment(bool host, const std::vector<std::string> &extra) const
    {
        std::vector<std::string> env = {"VX_TRACE=net", "VX_RACE_REPORT=1", "VX_VIRTUAL_CLOCK=0",
                                        "VX_EXIT_AFTER_FRAMES=12000", "VX_BOOT_ONLINE_PORT=" + Port};
        env.push_back(host ? "VX_BOOT_ONLINE=host" : "VX_BOOT_ONLINE=client");
        if (!host) env.push_back("VX_BOOT_ONLINE_HOST=127.0.0.1");
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    // Starts the drive tool for one copy (its drive written to script in its folder); the process id.
    PlatformProcessId Start(bool host, const std::vector<std::string> &extra, const std::string &output,
                            const std::string &script = "drive.inputscript") const
    {
        const ProgramRunner &r = host ? Host : Client;
        return ProgramRunner::StartProgram(VX_DEMODRIVE_PATH, r.Base, r.Data, Environment(host, extra), output, {},
                                           {r.Base + "/" + script, "--online"});
    }

    // Races the two copies to their ends (each killed past boundMs); false when the host did not start.
    bool Race(const std::vector<std::string> &extra, int boundMs)
    {
        const std::string hostOut = Host.Base + "/host.txt", clientOut = Client.Base + "/client.txt";
        const PlatformProcessId h = Start(true, extra, hostOut);
        if (h <= 0) return false;
        Listening = WaitFor(hostOut, "NET: peer host state 1", 30000);
        const PlatformProcessId c = Start(false, extra, clientOut);
        HostRun.Ended = PlatformWaitProcess(h, boundMs, &HostRun.Code);
        if (!HostRun.Ended) PlatformSignalProcess(h, true);
        ClientRun.Ended = c > 0 && PlatformWaitProcess(c, HostRun.Ended ? 20000 : 1000, &ClientRun.Code);
        if (c > 0 && !ClientRun.Ended) PlatformSignalProcess(c, true);
        HostRun.Text = ReadProgramOutput(hostOut);
        ClientRun.Text = ReadProgramOutput(clientOut);
        return true;
    }
};

} // namespace two_games
