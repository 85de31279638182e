/*
 * Routes the message layer's outgoing packets and race calls into one recorder that the caller
 * owns. InstallRecorder points the send links, race calls and session hooks at functions here,
 * which log or count what reaches them through the shared gRecorder and take their answers from
 * its flags. Those functions use gRecorder unchecked, so a recorder must be installed before
 * messages flow and must stay alive until RemoveRecorder.
 */
#include "PeerTestSupport.h"

#include "net/peer/NetStats.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerSession.h"
#include "runstate/FrameClock.h"

#include <cstdio>
#include <cstring>

namespace peertest
{

PeerRecorder *gRecorder;

std::vector<SentPacket> PeerRecorder::SentWithId(int id) const
{
    std::vector<SentPacket> out;
    // A packet without bytes has the id -1, so asking for -1 finds the empty ones.
    for (const SentPacket &p : Sent)
        if (p.Id() == id) out.push_back(p);
    return out;
}

std::vector<RaceCall> PeerRecorder::CallsOf(const char *what) const
{
    std::vector<RaceCall> out;
    for (const RaceCall &c : Calls)
        if (std::strcmp(c.What, what) == 0) out.push_back(c);
    return out;
}

// Reading here advances the caller's reader. The name is stored as a pointer, not copied, so pass
// a string literal.
static void Record(const char *what, int racer, BitReader *r, int mask = 0, float worldTime = 0.0f)
{
    RaceCall c{what, racer, mask, worldTime, {}};
    if (r != nullptr)
    {
        uint32_t v;
        // Fewer than 8 leftover bits are dropped: 20 bits left give two bytes, and 4 bits stay
        // unread.
        while (r->GetBitsRemaining() >= 8 && r->ReadBits(&v, 8))
            c.Rest.push_back((uint8_t)v);
    }
    gRecorder->Calls.push_back(c);
}

// A record's leading racer number, checked against the sender's.
static bool RecordOf(const char *what, BitReader &r, int fromRacer)
{
    // Peeking through a copy leaves the racer number in the caller's reader, so it also shows up
    // as the first byte of Rest.
    BitReader peek = r;
    uint32_t racer;
    if (!peek.ReadBits(&racer, 8)) return false;
    // A negative fromRacer means the sender is unknown and skips the comparison. A mismatch
    // returns false and records nothing.
    if (gRecorder->CheckRecordRacer && fromRacer >= 0 && (int)racer != fromRacer) return false;
    Record(what, (int)racer, &r);
    return true;
}

static bool SendToHost(const uint8_t *data, int bytes, bool reliable)
{
    if (!gRecorder->LinksAccept) return false;
    gRecorder->Sent.push_back({TO_HOST, reliable, std::vector<uint8_t>(data, data + bytes)});
    return true;
}

static bool SendToKey(int key, const uint8_t *data, int bytes, bool reliable)
{
    bool open = false;
    for (int k : gRecorder->OpenKeys)
        open = open || k == key;
    // A refused send is not logged, so Sent holds accepted packets only.
    if (!open || !gRecorder->LinksAccept) return false;
    gRecorder->Sent.push_back({key, reliable, std::vector<uint8_t>(data, data + bytes)});
    return true;
}

void InstallRecorder(PeerRecorder *recorder, int32_t now)
{
    gRecorder = recorder;
    // Stamps has no initial value in the struct, so it is filled here.
    for (float &s : recorder->Stamps)
        s = -1.0f;
    TheFrameClock.RealTime4000 = now;
    NetPeerMessagesInit(now);
    gPeerSendLinks.ToHost = SendToHost;
    gPeerSendLinks.ToKey = SendToKey;
    PeerRaceCalls &c = gPeerRaceCalls;
    // The host's number sits in the low bits: racer 2 writes 0xA2.
    c.WriteRaceSetup = [](int hostRacer, BitWriter &w) { w.WriteBits(0xA0u | (uint32_t)hostRacer, 8); };
    c.ReadRaceSetup = [](int own, int, BitReader &r) {
        Record("ReadRaceSetup", own, &r);
        return true;
    };
    c.WriteCarDescription = [](int racer, BitWriter &w) {
        w.WriteBits((uint32_t)racer, 8);
        // With the leading racer number this makes 151 bytes, and the pattern shifts with the
        // racer.
        for (int i = 0; i < 150; i++)
            w.WriteBits((uint32_t)(i * 7 + racer), 8);
        return true;
    };
    c.ReadCarDescription = [](int racer, BitReader &r) {
        Record("ReadCarDescription", racer, &r);
        return true;
    };
    c.WriteCarState = [](int racer, BitWriter &w, int mask) {
        // Racer 2 with mask 3 writes 35. The byte is written even when the result is false, and
        // racer must be 0 to 5 because it indexes Cars.
        w.WriteBits((uint32_t)(racer * 16 + mask), 8);
        return gRecorder->Cars[racer];
    };
    c.ApplyCarState = [](int racer, BitReader &r, float worldTime, int mask) {
        Record("ApplyCarState", racer, &r, mask, worldTime);
        return true;
    };
    c.ReadScore = [](BitReader &r, int from) { return RecordOf("ReadScore", r, from); };
    c.ReadDataCrc = [](BitReader &r, int from) { return RecordOf("ReadDataCrc", r, from); };
    c.ReadDriverFinish = [](BitReader &r, int from) { return RecordOf("ReadDriverFinish", r, from); };
    c.RacerLeft = [](int racer, bool closed) { Record(closed ? "RacerLeftClosed" : "RacerLeftLost", racer, nullptr); };
    c.RestartRacer = [](int racer) { Record("RestartRacer", racer, nullptr); };
    c.OnGetawayLeader = [](BitReader &r) { Record("OnGetawayLeader", -1, &r); };
    c.OnGetawayLost = [](BitReader &r) { Record("OnGetawayLost", -1, &r); };
    c.SyncAnimation = [](BitReader &r) { Record("SyncAnimation", -1, &r); };
    c.RacerLastStamp = [](int racer) -> float * {
        // Numbers outside the six stamps get null instead of an address past the array.
        return racer >= 0 && racer < 6 ? &gRecorder->Stamps[racer] : nullptr;
    };
    c.RaceLoaded = []() { return gRecorder->Loaded; };
    c.RacerHasCar = [](int racer) { return racer >= 0 && racer < 6 && gRecorder->Cars[racer]; };
    gPeerSessionHooks.HostState = [](int state, float start) {
        gRecorder->HostStates++;
        gRecorder->LastHostState = state;
        gRecorder->LastStartTime = start;
    };
    gPeerSessionHooks.HostQuit = []() { Record("HostQuit", -1, nullptr); };
    gPeerSessionHooks.ClientQuit = [](int key) { Record("ClientQuit", key, nullptr); };
    gPeerSessionHooks.ClockSync = [](float echoed, float) {
        gRecorder->ClockSyncs++;
        gRecorder->LastEchoed = echoed;
    };
}

void RemoveRecorder()
{
    ThePeerClient.Reset();
    ThePeerHost.Reset(0);
    std::memset((void *)&gPeerSendLinks, 0, sizeof(gPeerSendLinks));
    PeerInstallRaceCalls();
    std::memset((void *)&gPeerSessionHooks, 0, sizeof(gPeerSessionHooks));
    // Cleared last, so a callback fired by the resets above still finds its recorder.
    gRecorder = nullptr;
}

// Takes the first free entry; when the table is full, nothing is added and the count stays.
void AddClient(int key, int racer, int clientState)
{
    for (HostClientEntry &e : ThePeerHost.Clients)
        if (!e.InUse())
        {
            e.Key = key;
            e.RacerNumber = racer;
            e.ClientState = clientState;
            ThePeerHost.ClientCount++;
            return;
        }
}

std::vector<uint8_t> Bytes(const BitWriter &w)
{
    return std::vector<uint8_t>(w.Buffer, w.Buffer + w.GetByteCount());
}

void StartAs(bool host, const char *hostAddress)
{
    gLobbyGameHost = host ? 1 : 0;
    // Clearing first means a null hostAddress leaves the first entry empty, with no address kept
    // from an earlier start.
    std::memset(gPeerAddressTable, 0, sizeof(gPeerAddressTable));
    if (hostAddress != nullptr) std::snprintf(gPeerAddressTable[0], sizeof(gPeerAddressTable[0]), "%s", hostAddress);
    PeerStart();
}

} // namespace peertest
