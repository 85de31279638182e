// The online login end to end: the built program on a fresh demo data set and an empty save folder,
// driven by "DemoOnlineLogin.inputscript" against the lobby server program on 127.0.0.1 (its own
// folder, ports chosen by the system), goes from the main menu through the connection page, a new
// account with the terms accepted and a new persona to the online main menu standing online; the
// server then holds the account and the persona.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/LobbyCertificates.h"
#include "server/tests/LobbyTestSupport.h"
#include "shell/tests/ProgramRunner.h"
#include "shell/tests/e2e/LobbySettingsFile.h"
#include "tools/DemoOnlineLoginScript.h"

namespace
{

// The run stops after this many frames; the login needs a small part of them. The bound only
// stops a run that never ends.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=300000";
const int kBoundMs = 150000;

// Where each text first stands in the output (npos when missing), in the order given.
std::vector<size_t> Places(const std::string &out, const std::vector<std::string> &texts)
{
    std::vector<size_t> at;
    for (const std::string &t : texts) at.push_back(out.find(t));
    return at;
}

bool ServerHolds(const std::string &folder, const char *text)
{
    for (const char *file : {"/lobby.db", "/lobby.db-wal"})
        if (std::filesystem::exists(folder + file) && FileContains(folder + file, text)) return true;
    return false;
}

TEST(OnlineLoginRunTest, AnEmptySaveFolderReachesTheOnlineMainMenuWithANewAccountAndPersona)
{
    ScratchFolder server;
    ASSERT_EQ(RunLobbyProgram({"--init", server.Path}), 0);
    LobbyProgram lobby;
    ASSERT_TRUE(lobby.Start({"--data", server.Path, "--redirector-port", "0", "--lobby-port", "0", "--web-port", "0"}))
        << lobby.FirstLine;
    ASSERT_GT(lobby.RedirectorPort, 1);

    ProgramRunner runner;
    ASSERT_TRUE(runner.Prepare("onlinelogin"));
    ASSERT_FALSE(std::filesystem::exists(runner.Base + "/home")) << "the save folder starts empty";
    WriteLobbySettings(runner.Base, lobby.RedirectorPort, server.Path + "/" + kLobbyCaCertificateFile);
    int code = -1;
    std::string out;
    ASSERT_TRUE(runner.RunToEnd({"VX_INPUT_SCRIPT=DemoOnlineLogin.inputscript", kExitFrames, "VX_RENDER_DEVICE=none"},
                                "login", &code, &out, kBoundMs))
        << "the run did not end within " << kBoundMs / 1000 << " s";
    EXPECT_EQ(code, 0) << out;

    // The flow's pages in order, then the online main menu at the online state.
    const std::vector<size_t> at = Places(out, {
        "ONLINE LOGIN: from UI_Main.fng",
        "ONLINE LOGIN: UI_OLISPConnect.fng -> UI_OLZJLogin.fng",
        "ONLINE LOGIN: UI_OLZJLogin.fng -> UI_OL_WebOffer2.fng",
        "ONLINE LOGIN: UI_OL_WebOffer2.fng -> UI_OLCreateUser.fng",
        "ONLINE LOGIN: UI_OLCreateUser.fng -> UI_OLSelectPersona.fng",
        "ONLINE LOGIN: persona page, 1 personas",
        "ONLINE LOGIN: UI_OLSelectPersona.fng -> UI_OLMAIN.fng",
        "ONLINE MENU: online",
    });
    for (size_t i = 0; i < at.size(); i++)
    {
        ASSERT_NE(at[i], std::string::npos) << "step " << i << " missing:\n" << out;
        if (i > 0) EXPECT_GT(at[i], at[i - 1]) << "step " << i << " out of order";
    }
    // The server keeps what the script typed.
    EXPECT_TRUE(ServerHolds(server.Path, kDemoOnlineAccount));
    EXPECT_TRUE(ServerHolds(server.Path, kDemoOnlinePersona));
    EXPECT_EQ(lobby.Stop(), 0);
}

} // namespace
