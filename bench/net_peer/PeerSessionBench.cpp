// A host with five racing clients, frame by frame: every client's car state
// arrives on its link, the host applies it, relays it to the four others and
// answers with its own car (PeerUpdate), then sends its keep-alives
// (PeerSendTick). One item is one frame of the host. The links are in memory
// and the race's records are a few bytes, so the figure is the peer layer's own.
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerRaceCalls.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerSession.h"
#include "runstate/FrameClock.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

enum
{
    CLIENTS = 5,
    STATE_BYTES = 40,
};

// One client's link: the car state waiting and the bytes sent to it this frame.
struct MemoryLink
{
    uint8_t Waiting[64];
    int WaitingBytes;
    long SentBytes;
};

MemoryLink gLinks[CLIENTS];
float gStamps[6];

void InstallMemoryLinks()
{
    PeerConnectionLinks &l = gPeerConnectionLinks;
    std::memset((void *)&l, 0, sizeof(l));
    l.LinkUp = [](void *) { return true; };
    l.Take = [](void *link, uint8_t *data, int capacity, bool *reliable) {
        MemoryLink *m = (MemoryLink *)link;
        const int n = m->WaitingBytes <= capacity ? m->WaitingBytes : 0;
        std::memcpy(data, m->Waiting, (size_t)n);
        m->WaitingBytes = 0;
        *reliable = false;
        return n;
    };
    l.SilentMs = [](void *) { return 0; };
    l.Send = [](void *link, const uint8_t *, int bytes, bool) {
        ((MemoryLink *)link)->SentBytes += bytes;
        return true;
    };
    PeerRaceCalls &c = gPeerRaceCalls;
    std::memset((void *)&c, 0, sizeof(c));
    c.WriteCarState = [](int racer, BitWriter &w, int) {
        for (int i = 0; i < STATE_BYTES; i++)
            w.WriteBits((uint32_t)(racer + i), 8);
        return true;
    };
    c.ApplyCarState = [](int, BitReader &r, float, int) { return r.ReadRaw(nullptr, 0); };
    c.RacerLastStamp = [](int racer) -> float * { return racer >= 0 && racer < 6 ? &gStamps[racer] : nullptr; };
    c.RaceLoaded = []() { return true; };
    c.RacerHasCar = [](int) { return true; };
}

void BM_HostFrameWithFiveClients(benchmark::State &state)
{
    InstallMemoryLinks();
    TheFrameClock.RealTime4000 = 4000;
    gLobbyGameHost = 1;
    PeerStart();
    PeerHost &h = ThePeerHost;
    h.RacerNumber = 0;
    h.State = 6;
    for (int k = 0; k < CLIENTS; k++)
    {
        h.Slots[k] = HostSlot{3, k, nullptr, &gLinks[k], 0};
        h.Clients[k].Key = k;
        h.Clients[k].RacerNumber = k + 1;
        h.Clients[k].ClientState = 7;
    }
    h.ClientCount = h.ConnectedCount = CLIENTS;
    for (float &s : gStamps)
        s = -1.0f;
    for (MemoryLink &m : gLinks)
        m.SentBytes = 0;
    for (auto _ : state)
    {
        TheFrameClock.RealTime4000 += 67;  // 60 frames a second
        const float stamp = (float)TheFrameClock.RealTime4000 * 0.00025f;
        for (int k = 0; k < CLIENTS; k++)
        {
            // Every client keeps talking, so none is dropped as silent.
            h.Clients[k].LastHeard = TheFrameClock.RealTime4000;
            BitWriter w(gLinks[k].Waiting, sizeof(gLinks[k].Waiting));
            w.WriteBits(NET_U_BI_CARSPAM, 8);
            w.WriteBits(0, 32);
            w.WriteBits((uint32_t)(k + 1), 3);
            uint32_t bits;
            std::memcpy(&bits, &stamp, 4);
            w.WriteBits(bits, 32);
            w.WriteBits(1, 8);
            for (int i = 0; i < STATE_BYTES; i++)
                w.WriteBits((uint32_t)i, 8);
            gLinks[k].WaitingBytes = w.GetByteCount();
        }
        PeerUpdate();
        PeerSendTick();
    }
    long sent = 0;
    for (const MemoryLink &m : gLinks)
        sent += m.SentBytes;
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_out_per_frame"] = benchmark::Counter((double)sent / (double)state.iterations());
    for (HostSlot &slot : h.Slots)
        slot = HostSlot{0, -1, nullptr, nullptr, 0};
    h.Reset(0);
    std::memset((void *)&gPeerConnectionLinks, 0, sizeof(gPeerConnectionLinks));
}
BENCHMARK(BM_HostFrameWithFiveClients);

} // namespace
