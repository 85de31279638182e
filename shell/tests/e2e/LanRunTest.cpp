// Two copies of the game on one machine's LAN (the loopback: VX_NET_LOOPBACK_ONLY=1), each in its
// own data and save folders, on the real clock, headless, with no lobby server program: the host
// under "DemoLanHost.inputscript" hosts as "HOSTA" (the LAN server module starts in it) and stands
// on the online main menu of its own LAN lobby; the joiner under "DemoLanJoin.inputscript" finds
// HOSTA on its LAN list, joins as "JOINB" and stands on the online main menu of the host's lobby.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/TwoGames.h"
#include "tools/DemoLanScripts.h"

#include <unistd.h>

namespace
{

// Each run is stopped once the test has seen what it waits for; the frame bound only ends a run
// that the test could not stop.
const std::vector<std::string> kCommon = {"VX_NET_LOOPBACK_ONLY=1", "VX_VIRTUAL_CLOCK=0", "VX_RENDER_DEVICE=none",
                                          "VX_EXIT_AFTER_FRAMES=2000000", "VX_JOYLOG=0", "VX_TRACE=fe"};
const int kBoundMs = 90000;

using namespace two_games;

TEST(LanRunTest, TheJoinerListsTheHostWithinThreeSecondsAndBothStandOnTheHostsLobby)
{
    ProgramRunner host, joiner;
    ASSERT_TRUE(host.Prepare("lan-host"));
    ASSERT_TRUE(joiner.Prepare("lan-join"));
    std::vector<std::string> hostEnv = kCommon, joinEnv = kCommon;
    hostEnv.push_back("VX_INPUT_SCRIPT=DemoLanHost.inputscript");
    joinEnv.push_back("VX_INPUT_SCRIPT=DemoLanJoin.inputscript");
    const std::string hostOut = host.Base + "/host.txt", joinOut = joiner.Base + "/join.txt";

    const PlatformProcessId h = ProgramRunner::StartProgram(VX_PROGRAM_PATH, host.Base, host.Data, hostEnv, hostOut);
    ASSERT_GT(h, 0);
    const bool hosting = WaitFor(hostOut, "ONLINE MENU: online", kBoundMs);
    PlatformProcessId j = -1;
    bool listing = false, listed = false, online = false;
    Clock::time_point listShown, hostListed;
    if (hosting)
    {
        j = ProgramRunner::StartProgram(VX_PROGRAM_PATH, joiner.Base, joiner.Data, joinEnv, joinOut);
        listing = j > 0 && WaitFor(joinOut, "LAN: server list, searching", kBoundMs, &listShown);
        // The host is in its own lobby: one racer.
        listed = listing && WaitFor(joinOut, "LAN: game HOSTA with 1 racers at 127.0.0.1:9900", 10000, &hostListed);
        online = listed && WaitFor(joinOut, "ONLINE MENU: online", kBoundMs);
    }
    const std::string hostText = ReadProgramOutput(hostOut);
    const std::string joinText = j > 0 ? ReadProgramOutput(joinOut) : "";
    Stop(j);
    Stop(h);

    ASSERT_TRUE(hosting) << hostText;
    EXPECT_NE(hostText.find("LAN: hosting as HOSTA"), std::string::npos) << hostText;
    EXPECT_NE(hostText.find("ONLINE MENU: up in state 2 (LAN)"), std::string::npos) << hostText;
    ASSERT_TRUE(listing) << joinText;
    ASSERT_TRUE(listed) << joinText;
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(hostListed - listShown).count(), 3000)
        << "the host was listed within 3 s of the list showing";
    ASSERT_TRUE(online) << joinText;
    // The joiner went to the host's lobby (the only one listening) under its own name.
    EXPECT_NE(joinText.find("LAN: join HOSTA at 127.0.0.1:9900"), std::string::npos) << joinText;
    EXPECT_EQ(joinText.find("LAN: hosting"), std::string::npos) << joinText;

    // Nothing of the LAN names, which a LAN password would have been, is kept in either save folder.
    for (const std::string *base : {&host.Base, &joiner.Base})
        for (const char *name : {kDemoLanHostName, kDemoLanJoinName})
            EXPECT_TRUE(FilesHolding(*base + "/home", name).empty()) << *base << " " << name;
}

} // namespace
