// The game's own lobby connection against the real server program: the way
// a player goes from the redirector to a selected persona, over TLS on
// loopback.
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "platform/Thread.h"
#include "server/LobbyCertificates.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::string sCaFile;
uint16_t sRedirectorPort;

// The game reaches the lobby as "*localhost": TLS to the redirector one above the port setting.
bool ProgramSettings(const char *name, char *out, int size)
{
    if (std::strcmp(name, "LobbyHost") == 0) return std::snprintf(out, (size_t)size, "*localhost") > 0;
    if (std::strcmp(name, "LobbyPort") == 0) return std::snprintf(out, (size_t)size, "%d", sRedirectorPort - 1) > 0;
    if (std::strcmp(name, "LobbyCA") == 0) return std::snprintf(out, (size_t)size, "%s", sCaFile.c_str()) > 0;
    return false;
}

struct Step
{
    bool Done = false;
    uint32_t Status = 1;
};

int Finish(const LobbyEvent *event, void *userValue)
{
    Step *step = (Step *)userValue;
    step->Done = true;
    step->Status = event != nullptr ? event->Status : 0;
    return 0;
}

// Runs the lobby until the step ends or the deadline passes.
bool RunUntil(const Step &step, uint32_t deadline)
{
    LobbyCore &core = LobbyCore::Get();
    while (!step.Done && (int32_t)(deadline - NetTickCount()) > 0)
    {
        core.Update();
        PlatformSleep(2);
    }
    return step.Done;
}

TEST(GameLobbyLogin, TheGameCreatesAnAccountLogsInAndSelectsAPersonaWithinTenSeconds)
{
    ScratchFolder folder;
    ASSERT_EQ(RunLobbyProgram({"--init", folder.Path}), 0);
    LobbyProgram program;
    ASSERT_TRUE(program.Start({"--data", folder.Path, "--redirector-port", "0", "--lobby-port", "0", "--web-port", "0"}))
        << program.FirstLine;
    sCaFile = folder.Path + "/" + kLobbyCaCertificateFile;
    sRedirectorPort = program.RedirectorPort;
    ASSERT_GT(sRedirectorPort, 1);

    ResetLobbyGameLinks();
    gLobbyGameLinks.ReadSetting = ProgramSettings;
    LobbyCore &core = LobbyCore::Get();
    core.Disconnect();
    ASSERT_EQ(core.Init(), 0);
    const uint32_t deadline = NetTickCount() + 10000;

    Step connect;
    ASSERT_GT(core.Connect(false, Finish, &connect), 0);
    ASSERT_TRUE(RunUntil(connect, deadline));
    EXPECT_EQ(connect.Status, 0u);
    ASSERT_TRUE(core.IsConnected());

    LobbyAccountForm form = {};
    std::snprintf(form.Name, sizeof(form.Name), "Driver");
    std::snprintf(form.Password, sizeof(form.Password), "Cobalt-Rain-77");
    std::snprintf(form.Mail, sizeof(form.Mail), "driver@example.org");
    form.Day = 24;
    form.Month = 12;
    form.Year = 1995;
    form.Gender = 1;
    Step account;
    ASSERT_GT(LobbyAccount::Get(&core).CreateAccount(form, Finish, &account), 0);
    ASSERT_TRUE(RunUntil(account, deadline));
    EXPECT_EQ(account.Status, 0u);

    Step wrong;
    ASSERT_GT(core.Login("Driver", "Cobalt-Rain-78", Finish, &wrong, true), 0);
    ASSERT_TRUE(RunUntil(wrong, deadline));
    EXPECT_EQ(wrong.Status, LobbyTag("pass"));

    Step login;
    ASSERT_GT(core.Login("Driver", "Cobalt-Rain-77", Finish, &login, true), 0);
    ASSERT_TRUE(RunUntil(login, deadline));
    EXPECT_EQ(login.Status, 0u);

    Step created;
    ASSERT_GT(LobbyAccount::Get(&core).CreatePersona("Nightjar", Finish, &created), 0);
    ASSERT_TRUE(RunUntil(created, deadline));
    EXPECT_EQ(created.Status, 0u);
    ASSERT_NE(core.GetPersonaName(0), nullptr);
    EXPECT_STREQ(core.GetPersonaName(0), "Nightjar");

    Step selected;
    ASSERT_GT(core.SelectPersona("Nightjar", Finish, &selected), 0);
    ASSERT_TRUE(RunUntil(selected, deadline));
    EXPECT_EQ(selected.Status, 0u);
    const char *persona = (const char *)LobbyClientGetRecord(core.Client(), LobbyTag("pers"));
    ASSERT_NE(persona, nullptr);
    EXPECT_NE(std::strstr(persona, "Nightjar"), nullptr) << persona;

    core.Disconnect();
    ResetLobbyGameLinks();
    EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
