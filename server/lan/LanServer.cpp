/*
 * Runs a lobby server inside the calling process on one background thread and keeps its LAN
 * announcement current. StartServer builds the server and the directory in one static state and
 * hands it to Serve, which steps the server until Stop is set. StopServer sets that flag, joins
 * the thread and only then takes both objects down. The mutex keeps starts and stops apart; the
 * atomic flags are read without it.
 */
#include "server/lan/LanServer.h"

#include "net/lib/LanDirectory.h"
#include "net/lib/NetLibrary.h"
#include "net/lib/NetSocket.h"
#include "platform/Settings.h"
#include "platform/Thread.h"
#include "server/LobbyServer.h"
#include "server/PasswordHash.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
struct LanServerState
{
    std::mutex Guard;   // start and stop
    std::thread Thread;
    std::atomic<bool> Stop{false};
    std::atomic<bool> Running{false};
    LobbyServer *Server = nullptr;
    LanDirectory *Directory = nullptr;
    bool NetOpened = false;
    char Name[LAN_NAME_BYTES] = "";
    const char *GameId = "";

    // A program that ends while hosting: the thread ends before its object goes (a running
    // thread's object may not be destroyed).
    ~LanServerState()
    {
        // A thread never started, or already joined by StopServer, is not joinable, and joining it
        // would throw.
        if (!Thread.joinable())
            return;
        Stop = true;
        Thread.join();
    }
};

LanServerState sState;
} // namespace

const char *LanServerGameId(int territory)
{
    return territory == 0 ? "QRVH2NA" : "QRVH2";
}

void LanServerText(char *out, int size, int players)
{
    std::snprintf(out, (size_t)size, "%d|%d", (int)LAN_SERVER_PORT, players);
}

int LanServerTerritory()
{
    return PlatformSettingsUserInAmerica() ? 0 : 5;
}

// Announces the lobby with its player count, replacing the last announcement.
static void Announce(LanServerState &s, int players, bool replace)
{
    char text[LAN_TEXT_BYTES];
    LanServerText(text, sizeof(text), players);
    char transport[32];
    std::snprintf(transport, sizeof(transport), "TCP:~1:%d", (int)LAN_SERVER_PORT);
    // Game id and name still match the earlier announcement, because StartServer writes them only
    // before the thread starts.
    if (replace) LanDirectoryWithdraw(s.Directory, s.GameId, s.Name);
    LanDirectoryAnnounce(s.Directory, s.GameId, s.Name, text, transport, LAN_SERVER_ANNOUNCE_SECONDS);
}

static void Serve(LanServerState *s)
{
    int players = 0;
    Announce(*s, players, false);
    while (!s->Stop.load())
    {
        // Stop is tested between steps, so a stopping caller waits for the current step to return.
        // Step results of 0, 0, 1, 1 cause one new announcement, at the first 1.
        const int now = LobbyServerStep(s->Server, 100);
        if (now != players)
        {
            players = now;
            Announce(*s, players, true);
        }
    }
}

bool StartServer(const char *name, void *, int, int)
{
    LanServerState &s = sState;
    std::lock_guard<std::mutex> hold(s.Guard);
    if (s.Running.load()) return true;
    s.NetOpened = NetOpen(nullptr) == 0;
    std::snprintf(s.Name, sizeof(s.Name), "%s", name != nullptr && name[0] != 0 ? name : "LAN");
    s.GameId = LanServerGameId(LanServerTerritory());
    LobbyServerOptions options;
    std::memset(&options, 0, sizeof(options));
    options.Lan = true;
    options.ListenAddress = NetLoopbackOnly() ? 0x7F000001u : 0u;
    options.LobbyPort = LAN_SERVER_PORT;
    options.PasswordCostLog2 = kPasswordCostLog2;
    options.HashJobs = 1;
    // Inside the game's process: one hashing thread is plenty for a LAN party.
    options.HashThreads = 1;
    s.Server = LobbyServerCreate(options);
    // Without a server the directory stays null too, so the one test below catches either failure
    // and undoes what was made.
    s.Directory = s.Server != nullptr ? LanDirectoryOpen(LAN_MIN_ENTRIES) : nullptr;
    if (s.Directory == nullptr)
    {
        if (s.Server != nullptr) LobbyServerDestroy(s.Server);
        s.Server = nullptr;
        if (s.NetOpened) NetClose();
        s.NetOpened = false;
        return false;
    }
    // An earlier stop leaves this flag true; Serve would then end right after its first
    // announcement.
    s.Stop = false;
    s.Thread = std::thread(Serve, &s);
    s.Running = true;
    return true;
}

void StopServer()
{
    LanServerState &s = sState;
    std::lock_guard<std::mutex> hold(s.Guard);
    if (!s.Running.load()) return;
    s.Stop = true;
    // Serve uses the directory and the server until it returns, so neither may go before this
    // join.
    s.Thread.join();
    // The last close sends the withdrawal of the announcement.
    LanDirectoryClose(s.Directory);
    s.Directory = nullptr;
    LobbyServerDestroy(s.Server);
    s.Server = nullptr;
    if (s.NetOpened) NetClose();
    s.NetOpened = false;
    s.Running = false;
}

bool IsServerRunning()
{
    return sState.Running.load();
}
