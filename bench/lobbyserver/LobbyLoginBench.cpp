// The lobby server on loopback, served from a thread of this process: logins
// per second (one item: a TCP connection, the TLS handshake, "auth" with the
// server's own scrypt cost and its reply) and commands per second on an open
// connection (one item: "news" and its reply).
#include "net/lib/LobbyMessageHeader.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDataFolder.h"
#include "server/LobbyProbeClient.h"
#include "server/LobbyServer.h"
#include "server/PasswordHash.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

const uint32_t kLoopback = 0x7F000001;
const int kTimeoutMs = 10000;

// A set-up server with one account, running until destroyed.
struct RunningServer
{
    // Each step needs the one before it, and an early return leaves Ready false, which is what the
    // benchmarks test. The destructor still runs then, so it checks for an unstarted thread and an
    // empty folder name.
    RunningServer()
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/vexorun-lobby-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        Folder = pattern;
        if (!LobbyDataFolderMake(Folder.c_str(), 0, (Folder + "/offline-ca-key.pem").c_str())) return;
        CaFile = Folder + "/" + kLobbyCaCertificateFile;
        LobbyServerOptions options = {};
        options.DataFolder = Folder.c_str();
        options.ListenAddress = kLoopback;
        options.PasswordCostLog2 = kPasswordCostLog2;
        Server = LobbyServerCreate(options);
        if (Server == nullptr) return;
        // The thread uses Server and Stop through this object, so Server is set first and the
        // object has to outlive the thread.
        Thread = std::thread([this] { LobbyServerRun(Server, &Stop); });
        LobbyProbeClient *client = Connect();
        char body[64];
        // The code starts at 1 because 0 means success here. The account made below has the name
        // and password that BM_LobbyLogin sends.
        uint32_t tag = 0, code = 1;
        Ready = client != nullptr &&
                LobbyProbeSend(client, LobbyTag("acct"), 0,
                               "NAME=Bencher\nPASS=Bench-Pass1\nMAIL=bench@example.org\nBORN=19900101\nGEND=M\nSPAM=NN\n") &&
                LobbyProbeReceive(client, &tag, &code, body, sizeof(body)) && code == 0;
        LobbyProbeClose(client);
    }
    ~RunningServer()
    {
        // The order matters: the thread has to leave LobbyServerRun before the server is
        // destroyed, and the folder goes last because the server was set up on it.
        Stop.store(true);
        if (Thread.joinable()) Thread.join();
        LobbyServerDestroy(Server);
        // With an error code passed in, a failed removal is reported there instead of being thrown
        // out of the destructor.
        std::error_code ignored;
        if (!Folder.empty()) std::filesystem::remove_all(Folder, ignored);
    }
    LobbyProbeClient *Connect()
    {
        return LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), kTimeoutMs);
    }

    std::string Folder;
    std::string CaFile;
    LobbyServer *Server = nullptr;
    std::atomic<bool> Stop{false};
    std::thread Thread;
    bool Ready = false;
};

void BM_LobbyLogin(benchmark::State &state)
{
    RunningServer server;
    if (!server.Ready)
    {
        state.SkipWithError("the lobby server could not be set up");
        return;
    }
    for (auto _ : state)
    {
        LobbyProbeClient *client = server.Connect();
        char body[512];
        uint32_t tag = 0, code = 1;
        const bool ok = client != nullptr &&
                        LobbyProbeSend(client, LobbyTag("auth"), 0, "NAME=Bencher\nPASS=Bench-Pass1\n") &&
                        LobbyProbeReceive(client, &tag, &code, body, sizeof(body)) && code == 0;
        // The close is inside the timed loop, so it counts towards the login, and it comes before
        // the check so that a failed login also gives up its connection.
        LobbyProbeClose(client);
        if (!ok)
        {
            state.SkipWithError("a login failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// The server works on another thread, so wall-clock time is used; the CPU time of this thread
// would miss the wait for replies.
BENCHMARK(BM_LobbyLogin)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LobbyCommand(benchmark::State &state)
{
    RunningServer server;
    LobbyProbeClient *client = server.Ready ? server.Connect() : nullptr;
    if (client == nullptr)
    {
        state.SkipWithError("the lobby server could not be set up");
        return;
    }
    for (auto _ : state)
    {
        char body[1024];
        uint32_t tag = 0, code = 0;
        // The answer to NAME=7 is recognised by its code field, which holds the tag "new7" rather
        // than 0 as for "auth". Starting the code at 0 keeps an unset value from matching.
        if (!LobbyProbeSend(client, LobbyTag("news"), 0, "NAME=7\n") ||
            !LobbyProbeReceive(client, &tag, &code, body, sizeof(body)) || code != LobbyTag("new7"))
        {
            state.SkipWithError("a command went unanswered");
            break;
        }
    }
    // Closed by hand while the server still runs, as the server's destructor only comes at the end
    // of the function.
    LobbyProbeClose(client);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LobbyCommand)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
