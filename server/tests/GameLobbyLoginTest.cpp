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

TEST(GameLobbyLogin, TheGameCreatesAnAccountLogsInAndSelectsAPersonaWithinTenSeconds)
{
    ScratchFolder folder;
    ASSERT_EQ(RunLobbyProgram({"--init", folder.Path}), 0);
    LobbyProgram program;
    ASSERT_TRUE(program.Start({"--data", folder.Path, "--redirector-port", "0", "--lobby-port", "0", "--web-port", "0"}))
        << program.FirstLine;
    ASSERT_GT(program.RedirectorPort, 1);

    ResetLobbyGameLinks();
    UseLobbyProgram(folder.Path, program.RedirectorPort);
    LobbyCore &core = LobbyCore::Get();
    // LobbyCore is one shared object, so a connection left by an earlier test in this process is
    // dropped before Init.
    core.Disconnect();
    ASSERT_EQ(core.Init(), 0);
    // The ten seconds cover the whole way from connecting to the selected persona, since every
    // wait below uses this same deadline.
    const uint32_t deadline = NetTickCount() + 10000;

    LobbyStep connect;
    // A positive return only says that the request was taken. The outcome reaches the step through
    // FinishLobbyStep while RunLobbyUntil runs the lobby.
    ASSERT_GT(core.Connect(false, FinishLobbyStep, &connect), 0);
    ASSERT_TRUE(RunLobbyUntil(connect, deadline));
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
    LobbyStep account;
    ASSERT_GT(LobbyAccount::Get(&core).CreateAccount(form, FinishLobbyStep, &account), 0);
    ASSERT_TRUE(RunLobbyUntil(account, deadline));
    EXPECT_EQ(account.Status, 0u);

    // A password wrong in its last digit is refused with "pass", and the refusal leaves the
    // connection usable: the next login goes out on it without connecting again.
    LobbyStep wrong;
    ASSERT_GT(core.Login("Driver", "Cobalt-Rain-78", FinishLobbyStep, &wrong, true), 0);
    ASSERT_TRUE(RunLobbyUntil(wrong, deadline));
    EXPECT_EQ(wrong.Status, LobbyTag("pass"));

    LobbyStep login;
    ASSERT_GT(core.Login("Driver", "Cobalt-Rain-77", FinishLobbyStep, &login, true), 0);
    ASSERT_TRUE(RunLobbyUntil(login, deadline));
    EXPECT_EQ(login.Status, 0u);

    LobbyStep created;
    ASSERT_GT(LobbyAccount::Get(&core).CreatePersona("Nightjar", FinishLobbyStep, &created), 0);
    ASSERT_TRUE(RunLobbyUntil(created, deadline));
    EXPECT_EQ(created.Status, 0u);
    // The new account has no other persona, so the created one must stand at index 0. The null
    // check comes first because the string comparison needs a name.
    ASSERT_NE(core.GetPersonaName(0), nullptr);
    EXPECT_STREQ(core.GetPersonaName(0), "Nightjar");

    LobbyStep selected;
    ASSERT_GT(core.SelectPersona("Nightjar", FinishLobbyStep, &selected), 0);
    ASSERT_TRUE(RunLobbyUntil(selected, deadline));
    EXPECT_EQ(selected.Status, 0u);
    // The selected persona's record is text with several fields, so the name is searched for
    // inside it.
    const char *persona = (const char *)LobbyClientGetRecord(core.Client(), LobbyTag("pers"));
    ASSERT_NE(persona, nullptr);
    EXPECT_NE(std::strstr(persona, "Nightjar"), nullptr) << persona;

    // The client lets go of its connection and links before the server is stopped.
    core.Disconnect();
    ResetLobbyGameLinks();
    EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
