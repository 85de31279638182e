// Two players' games against the real server program on loopback, each in a
// process of its own with the game's own lobby and game room: the host makes
// a game, the other searches, finds and joins it and gets ready, the host
// starts it, and both hear "play" once with the same AUTH and SEED and each
// other's addresses; a second game gets another AUTH.
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetSortedList.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/peer/PeerLobbyTables.h"
#include "platform/Thread.h"
#include "server/LobbyCertificates.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The name links hand out a pointer to this buffer, so it needs static life. After the fork each
// process has its own copy, and Ann's name does not overwrite Bob's. A name longer than 19
// characters is cut.
char sPlayerName[20];
// Counts calls of the stubbed Listen. Its address also serves as the handle that Listen returns,
// which only has to be non-null.
int sSlotsOpened;

// What one player saw of its games.
struct Seen
{
    int Plays = 0;
    LobbyGameRecord Game = {};
};

// The context is the Seen of the current round. The record is copied, so the checks can read it
// after the callback has returned. Other notify codes and a play without a record leave the count
// as it was.
void OnRoom(int code, const LobbyGameRecord *game, void *context)
{
    Seen *seen = (Seen *)context;
    if (code == kGameNotifyPlay && game != nullptr)
    {
        seen->Plays++;
        seen->Game = *game;
    }
}

template <typename Done> bool RunUntil(Done done, uint32_t deadline)
{
    // The difference is taken as signed, so the test holds when the tick counter wraps: a deadline
    // of 5 with the clock at 0xFFFFFFFB gives 10, still ahead. The last done() below catches a
    // condition that the final Update made true.
    while (!done() && (int32_t)(deadline - NetTickCount()) > 0)
    {
        LobbyCore::Get().Update();
        PlatformSleep(2);
    }
    return done();
}

// An id of zero or less means the request was not taken, and then there is no wait for a callback
// that may not come. The step is passed by reference, so it shows what the callback wrote.
bool RunStep(int id, LobbyStep &step, uint32_t deadline)
{
    return id > 0 && RunLobbyUntil(step, deadline) && step.Status == 0;
}

// Account, login, persona: the player's way in, as the game takes it. Returns a failure text or "".
std::string SignIn(const char *name, uint32_t deadline)
{
    gLobbyGameLinks.SetPlayerName = [](const char *n) { std::snprintf(sPlayerName, sizeof(sPlayerName), "%s", n); };
    gLobbyGameLinks.GetPlayerName = [] { return (const char *)sPlayerName; };
    // Clearing the links first leaves Listen as the only one set. The stub opens no socket; it
    // counts the slots that the start of a game asks for.
    gPeerConnectionLinks = PeerConnectionLinks{};
    gPeerConnectionLinks.Listen = [](const char *, unsigned) -> void * {
        sSlotsOpened++;
        return &sSlotsOpened;
    };
    LobbyCore &core = LobbyCore::Get();
    if (LobbyStart() != 0) return "start";
    LobbyStep connect, account, login, persona, chosen;
    // Each request below builds on the one before, so each is finished before the next is sent.
    // They share one absolute deadline, and the returned word names the step that failed.
    if (!RunStep(core.Connect(false, FinishLobbyStep, &connect), connect, deadline)) return "connect";
    LobbyAccountForm form = {};
    // The account is named differently from the persona: "Bob" signs in as account "BobDriver" and
    // plays as persona "Bob".
    std::snprintf(form.Name, sizeof(form.Name), "%sDriver", name);
    std::snprintf(form.Password, sizeof(form.Password), "Cobalt-Rain-77");
    std::snprintf(form.Mail, sizeof(form.Mail), "%s@example.org", name);
    form.Day = 24;
    form.Month = 12;
    form.Year = 1995;
    form.Gender = 1;
    if (!RunStep(LobbyAccount::Get(&core).CreateAccount(form, FinishLobbyStep, &account), account, deadline)) return "account";
    if (!RunStep(core.Login(form.Name, form.Password, FinishLobbyStep, &login, true), login, deadline)) return "login";
    if (!RunStep(LobbyAccount::Get(&core).CreatePersona(name, FinishLobbyStep, &persona), persona, deadline)) return "persona";
    if (!RunStep(core.SelectPersona(name, FinishLobbyStep, &chosen), chosen, deadline)) return "select";
    return "";
}

// Reads a line from a pipe while the lobby runs; empty at the deadline.
std::string ReadLine(int fd, uint32_t deadline)
{
    std::string line;
    char c;
    while ((int32_t)(deadline - NetTickCount()) > 0)
    {
        // The pipe is non-blocking, so an empty one gives -1 and the loop goes on to update the
        // lobby, which keeps the connection served while waiting. Bytes already there are read
        // without a pause.
        const ssize_t got = read(fd, &c, 1);
        if (got == 1)
        {
            if (c == '\n') return line;
            line += c;
            continue;
        }
        // End of file: the other process closed its end or exited. A half-read line is dropped,
        // and the caller sees the same empty text as at the deadline.
        if (got == 0) return "";
        LobbyCore::Get().Update();
        PlatformSleep(2);
    }
    return "";
}

void WriteLine(int fd, const std::string &line)
{
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) != (ssize_t)text.size()) std::perror("write");
}

// The play record as one line: AUTH, SEED, then each player's name, ADDR and LADDR.
std::string Describe(const Seen &seen)
{
    char line[512];
    // The running length n is both the place to write next and what is taken off the room left.
    // Both sides build this text, so one string comparison covers the play count, AUTH, SEED and
    // every player's addresses.
    int n = std::snprintf(line, sizeof(line), "%d %s %d", seen.Plays, seen.Game.Auth, seen.Game.Seed);
    for (int i = 0; i < seen.Game.Count; i++)
        n += std::snprintf(line + n, sizeof(line) - (size_t)n, " %s:%08x:%08x", seen.Game.Opponents[i].Name,
                           seen.Game.Opponents[i].Address, seen.Game.Opponents[i].LocalAddress);
    return line;
}

// The joining player, in the child process: for each game the host names, search,
// join, get ready and report what "play" said. Returns the exit status.
int Joiner(int fromHost, int toHost)
{
    // One limit of 40 seconds covers the sign-in and both games, not each round.
    const uint32_t deadline = NetTickCount() + 40000;
    const std::string failed = SignIn("Bob", deadline);
    if (!failed.empty())
    {
        // The host expects the word "ready", so this text shows up in its failed comparison and
        // tells which sign-in step broke.
        WriteLine(toHost, "failed " + failed);
        return 1;
    }
    WriteLine(toHost, "ready");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    for (int round = 0; round < 2; round++)
    {
        const std::string name = ReadLine(fromHost, deadline);
        // Each failure from here on has its own exit status, 2 to 7, which the parent prints; it
        // is the only trace of where the child stopped.
        if (name.empty()) return 2;
        Seen seen;
        // The callback is set before joining, so a play that follows quickly is counted.
        room.SetNotifyCallback(OnRoom, &seen);
        LobbySearchFilter filter = {};
        filter.Count = 20;
        filter.AnyClass = 1;
        // The race type matches the one the host sets in its game.
        filter.RaceType = 2;
        LobbyStep search, join, leave;
        if (!RunStep(room.SearchGames(filter, 0, FinishLobbyStep, &search), search, deadline)) return 3;
        const LobbyGameRecord *found = nullptr;
        for (int i = 0; i < NetListVisibleCount(room.GameList()); i++)
        {
            const LobbyGameRecord *g = (const LobbyGameRecord *)NetListGet(room.GameList(), i);
            if (name == g->Name) found = g;
        }
        if (found == nullptr) return 4;
        // The found record belongs to the room's list, so it is used at once, with no lobby update
        // between the search and this call.
        if (!RunStep(room.JoinGame(found->Name, nullptr, FinishLobbyStep, &join), join, deadline)) return 5;
        if (room.SetReady(true) < 0) return 6;
        if (!RunUntil([&] { return seen.Plays > 0; }, deadline)) return 7;
        // A second "play" would come right behind the first.
        const uint32_t settle = NetTickCount() + 300;
        // A condition that is never true keeps the lobby running for the full 300 ms, so a
        // repeated play would raise the count before it is reported.
        RunUntil([] { return false; }, settle);
        // The address goes last, after a space, because the host splits the line at its last
        // space.
        WriteLine(toHost, Describe(seen) + " " + gPeerAddressTable[0]);
        room.LeaveGame(FinishLobbyStep, &leave);
        RunLobbyUntil(leave, deadline);
    }
    LobbyCore::Get().Disconnect();
    return 0;
}

TEST(GameLobbyGames, TwoPlayersMakeSearchJoinReadyAndStartAndHearOnePlayEachWithTheSameAuthAndSeed)
{
    ScratchFolder folder;
    ASSERT_EQ(RunLobbyProgram({"--init", folder.Path}), 0);
    LobbyProgram program;
    ASSERT_TRUE(program.Start({"--data", folder.Path, "--redirector-port", "0", "--lobby-port", "0", "--web-port", "0"}))
        << program.FirstLine;
    ResetLobbyGameLinks();
    UseLobbyProgram(folder.Path, program.RedirectorPort);
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // The fork comes before either side touches LobbyCore, so each process signs in with a
    // connection, links and counters of its own. The settings made just above are inherited by
    // both.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Each side closes the pipe ends it does not use. Otherwise a process would hold a write
        // end of the pipe it reads, and the other's death would not show as end of file.
        close(toChild[1]);
        close(toParent[0]);
        fcntl(toChild[0], F_SETFL, O_NONBLOCK);
        // _exit leaves without running the destructors of the folder and the server program, which
        // belong to the parent, and without returning into the test runner.
        _exit(Joiner(toChild[0], toParent[1]));
    }
    close(toChild[0]);
    close(toParent[1]);
    fcntl(toParent[0], F_SETFL, O_NONBLOCK);

    const uint32_t deadline = NetTickCount() + 40000;
    ASSERT_EQ(SignIn("Ann", deadline), "");
    ASSERT_EQ(ReadLine(toParent[0], deadline), "ready");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    std::vector<std::string> auths;
    for (int round = 0; round < 2; round++)
    {
        Seen seen;
        room.SetNotifyCallback(OnRoom, &seen);
        LobbyCreateSettings settings = {};
        settings.MaxSize = 4;
        settings.MinSize = 2;
        settings.RaceType = 2;
        settings.Track = 1;
        settings.Laps = 2;
        LobbyStep made, launched, left;
        ASSERT_TRUE(RunStep(room.CreateGame("Night", settings, 1, FinishLobbyStep, &made), made, deadline));
        ASSERT_NE(room.GetCurrentGame(), nullptr);
        EXPECT_EQ(gLobbyGameHost, 1);
        WriteLine(toChild[1], room.GetCurrentGame()->Name);
        // Launching waits for Bob's readiness to arrive from the server; AllReady is checked after
        // that.
        ASSERT_TRUE(RunUntil([&] { return room.IsPlayerReady("Bob", -1); }, deadline)) << "Bob never got ready";
        EXPECT_EQ(room.AllReady(), 1);
        // Reset for each round, so the count below is of this launch alone.
        sSlotsOpened = 0;
        ASSERT_TRUE(RunStep(room.Launch(FinishLobbyStep, &launched, false), launched, deadline));
        ASSERT_TRUE(RunUntil([&] { return seen.Plays > 0; }, deadline));
        const std::string joined = ReadLine(toParent[0], deadline);
        ASSERT_FALSE(joined.empty());
        // Both heard one play, with the same AUTH, SEED and players, and reach the host at its address.
        const std::string host = Describe(seen);
        // Cutting at the last space removes the peer address and leaves what Describe wrote in the
        // child.
        EXPECT_EQ(joined.substr(0, joined.rfind(' ')), host);
        EXPECT_EQ(seen.Plays, 1);
        ASSERT_EQ(seen.Game.Count, 2);
        EXPECT_STREQ(seen.Game.Opponents[0].Name, "Ann");
        EXPECT_STREQ(seen.Game.Opponents[1].Name, "Bob");
        for (int i = 0; i < 2; i++)
        {
            EXPECT_EQ(seen.Game.Opponents[i].Address, 0x7F000001u);
            EXPECT_EQ(seen.Game.Opponents[i].LocalAddress, 0x7F000001u);
        }
        EXPECT_EQ(joined.substr(joined.rfind(' ') + 1), "$7f000001");
        EXPECT_EQ(std::strlen(seen.Game.Auth), 32u);
        EXPECT_EQ(sSlotsOpened, 1) << "one slot for the one other player";
        EXPECT_STREQ(gLobbyStatReport.Auth, seen.Game.Auth);
        auths.push_back(seen.Game.Auth);
        room.LeaveGame(FinishLobbyStep, &left);
        RunLobbyUntil(left, deadline);
        EXPECT_EQ(room.GetCurrentGame(), nullptr);
    }
    EXPECT_NE(auths[0], auths[1]);
    int status = -1;
    // Waiting reaps the child and yields its status. The message prints the raw value, where on
    // Linux exit status 4 reads 1024.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the joiner ended with " << status;
    LobbyCore::Get().Disconnect();
    ResetLobbyGameLinks();
    EXPECT_EQ(program.Stop(), 0);
}

} // namespace
