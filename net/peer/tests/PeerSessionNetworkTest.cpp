// A host and a client in two processes join over game connections on
// 127.0.0.1 and go through welcome, loading, readiness and the start time,
// car states flowing once both have loaded. Bounded at 30 s.
#include "PeerTestSupport.h"

#include "net/lib/NetLibrary.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/UdpConnectionName.h"
#include "net/peer/PeerSession.h"
#include "runstate/FrameClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace peertest;

namespace
{

const char kLoopback[] = "$7F000001";

int32_t RealTicks()
{
    using namespace std::chrono;
    return (int32_t)(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() / 250);
}

float gStartTime;

// One machine's run: true when it reached its last state (host 6, client 7)
// and saw the other's car states. The host writes a byte to `listening` once
// its slot listens; the client reads one from it before it connects (on one
// machine a client first on the port would take it and hear its own requests).
bool RunPeer(bool host, unsigned port, int listening)
{
    PeerRecorder rec;
    InstallRecorder(&rec, RealTicks());
    gPeerRaceCalls.SetStartTime = [](float seconds) { gStartTime = seconds; };
    char name[18];
    const char auth[] = "AUTH peer session test";
    UdpConnectionName(name, auth, sizeof(auth));
    NetOpen(nullptr);
    PeerInstallGameConnections(name);
    PeerSetGamePort(port);
    char byte = 1;
    if (!host && read(listening, &byte, 1) != 1) return false;
    StartAs(host, kLoopback);
    if (host)
    {
        PeerSetExpectedClients(1);
        const bool opened = PeerOpenHostSlot(kLoopback);
        if (write(listening, &byte, 1) != 1 || !opened) return false;
    }
    const int32_t end = RealTicks() + 30 * 4000;
    bool done = false;
    int32_t doneAt = 0;
    while (RealTicks() - end < 0)
    {
        TheFrameClock.RealTime4000 = RealTicks();
        PeerUpdate();
        PeerSendTick();
        if (host)
        {
            if (ThePeerHost.State == 2) PeerNotifyLoaded();
            if (ThePeerHost.State == 3) PeerNotifyReady();
            done = done || ThePeerHost.State == 6;
        }
        else
        {
            if (ThePeerClient.State == 4) PeerNotifyLoaded();
            if (ThePeerClient.State == 5 && !rec.CallsOf("ApplyCarState").empty()) PeerNotifyReady();
            done = done || ThePeerClient.State == 7;
        }
        // The client runs on until the host quits; the host quits a second after its start.
        if (!PeerIsActive()) break;
        if (done && doneAt == 0) doneAt = RealTicks();
        if (host && done && RealTicks() - doneAt > 4000) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool sawCars = !rec.CallsOf("ApplyCarState").empty();
    bool ok = done && sawCars && (host || gStartTime > 0.0f);
    PeerShutdown();
    // The host's quit, sent as its links linger, reached the client.
    if (!host) ok = ok && rec.CallsOf("RacerLeftClosed").size() == 1;
    RemoveRecorder();
    NetClose();
    PeerSetGamePort(0);  // back to the default for the tests after this one
    return ok;
}

TEST(PeerSessionNetworkTest, AHostAndAClientProcessReachTheStartTogether)
{
    const unsigned port = 20000 + (unsigned)(getpid() % 20000);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(RunPeer(false, port, pipeEnds[0]) ? 0 : 1);
    const bool hostOk = RunPeer(true, port, pipeEnds[1]);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(hostOk);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

namespace
{

int gPumps;

TEST(PeerSessionNetworkTest, LingeringServesTheWindowForASecond)
{
    PeerInstallGameConnections("#0123456789abcdef");
    gPeerConnectionLinks.PumpWindow = []() { gPumps++; };
    gPumps = 0;
    const auto start = std::chrono::steady_clock::now();
    gPeerConnectionLinks.Linger();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 1000);
    EXPECT_LT(ms, 3000);
    EXPECT_GT(gPumps, 10);
    std::memset((void *)&gPeerConnectionLinks, 0, sizeof(gPeerConnectionLinks));
}

// A tape of the network library's recorded reads, for the lingering below.
struct LingerTape
{
    std::vector<uint32_t> Values;
    size_t Read = 0;
    size_t AskedPastEnd = 0;
    bool Playing = false;
};
LingerTape gTape;

// A recorded linger plays back the recorded rounds, however long the played-back rounds take:
// its second is the recorded tick, not the live clock.
TEST(PeerSessionNetworkTest, APlayedBackLingerServesTheWindowTheRecordedRounds)
{
    PeerInstallGameConnections("#0123456789abcdef");
    gTape = LingerTape();
    gNetRecordLinks = {[] { return gTape.Playing; },
                       [](uint32_t live) {
                           if (!gTape.Playing)
                           {
                               gTape.Values.push_back(live);
                               return live;
                           }
                           if (gTape.Read < gTape.Values.size()) return gTape.Values[gTape.Read++];
                           gTape.AskedPastEnd++;
                           return 0u;
                       },
                       [](int result, void *, int) { return result; }};
    gPumps = 0;
    gPeerConnectionLinks.PumpWindow = []() { gPumps++; };
    gPeerConnectionLinks.Linger();
    const int recordedPumps = gPumps;
    ASSERT_GT(recordedPumps, 10);
    ASSERT_FALSE(gTape.Values.empty());

    // Played back with rounds three times slower than the recorded ones.
    gTape.Playing = true;
    gPumps = 0;
    gPeerConnectionLinks.PumpWindow = []() {
        gPumps++;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    };
    gPeerConnectionLinks.Linger();
    EXPECT_EQ(gPumps, recordedPumps);
    EXPECT_EQ(gTape.Read, gTape.Values.size()) << "every recorded read taken";
    EXPECT_EQ(gTape.AskedPastEnd, 0u);
    NetResetRecordLinks();
    std::memset((void *)&gPeerConnectionLinks, 0, sizeof(gPeerConnectionLinks));
}

} // namespace
