// The peer session's state machines over the in-race messages.
#include "net/peer/PeerSession.h"

#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "net/peer/NetCarStateRates.h"
#include "net/peer/NetStats.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerRaceCalls.h"
#include "runstate/FrameClock.h"

#include <cmath>

// Runs the host and client sides of a race connection as two state machines, driven by PeerUpdate
// (receiving and state changes) and PeerSendTick (car state, keep-alives, client-side silence).
// PeerStart installs the send links and session hooks and picks a side by gLobbyGameHost; session
// messages then come back through those hooks. Both sides work on ThePeerClient, ThePeerHost and a
// real-time clock of 4000 ticks a second. A receive step can tear its own side down, so state or
// link is tested again afterwards. Expected players and host slots are set before PeerStart, since
// HostStart carries them over its reset.
PeerConnectionLinks gPeerConnectionLinks;
static unsigned sGamePort = PEER_GAME_PORT;

// Zero or anything above 65535 falls back to PEER_GAME_PORT, so 70000 gives the default and the
// uint16_t cast in HostStart loses nothing.
void PeerSetGamePort(unsigned port)
{
    sGamePort = port != 0 && port <= 0xFFFF ? port : (unsigned)PEER_GAME_PORT;
}

static int32_t Now()
{
    return TheFrameClock.RealTime4000;
}

static bool Past(int32_t now, int32_t deadline)
{
    return now - deadline > 0;
}

static bool IsDeadlineSet(int32_t d)
{
    return d != 0 && d != 0x7FFFFFFF;
}

static void Idle()
{
    if (gPeerConnectionLinks.Idle != nullptr) gPeerConnectionLinks.Idle();
}

static void Destroy(void *connection, void *link)
{
    if (gPeerConnectionLinks.Destroy != nullptr && (connection != nullptr || link != nullptr))
        gPeerConnectionLinks.Destroy(connection, link);
}

static void Linger()
{
    if (gPeerConnectionLinks.Linger != nullptr) gPeerConnectionLinks.Linger();
}

static bool LinkUp(void *link)
{
    return link != nullptr && gPeerConnectionLinks.LinkUp != nullptr && gPeerConnectionLinks.LinkUp(link);
}

static int32_t SilentMs(void *link)
{
    return gPeerConnectionLinks.SilentMs != nullptr ? gPeerConnectionLinks.SilentMs(link) : 0;
}

// ---------------------------------------------------------------- sends over the links

static bool SendToHost(const uint8_t *data, int bytes, bool reliable)
{
    void *link = ThePeerClient.Link;
    return link != nullptr && gPeerConnectionLinks.Send != nullptr && gPeerConnectionLinks.Send(link, data, bytes, reliable);
}

static bool SendToKey(int key, const uint8_t *data, int bytes, bool reliable)
{
    if (key < 0 || gPeerConnectionLinks.Send == nullptr) return false;
    for (const HostSlot &slot : ThePeerHost.Slots)
        if (slot.State == 3 && slot.Key == key && slot.Link != nullptr)
            return gPeerConnectionLinks.Send(slot.Link, data, bytes, reliable);
    return false;
}

// ---------------------------------------------------------------- client

static void ClientDisconnect()
{
    PeerClient &c = ThePeerClient;
    if (c.State < 1) return;
    // The quit message has to go out while the link exists, hence before Destroy. Callers that
    // know the host is gone clear Connected first, which skips both the message and the linger.
    if (c.Connected) NetSendBareToHost(NET_R_CS_CLIENTQUIT);
    if (c.Connected) Linger();
    Destroy(c.Connection, c.Link);
    c.Reset();
}

// The race is told before ClientDisconnect, because that resets the record holding
// HostRacerNumber. It gets false for a lost host, where OnHostQuit passes true.
static void HostLost()
{
    PeerClient &c = ThePeerClient;
    if (c.HostRacerNumber >= 0 && gPeerRaceCalls.RacerLeft != nullptr) gPeerRaceCalls.RacerLeft(c.HostRacerNumber, false);
    c.Connected = 0;
    ClientDisconnect();
}

static void OnHostQuit()
{
    PeerClient &c = ThePeerClient;
    c.Connected = 0;
    if (c.HostRacerNumber >= 0 && gPeerRaceCalls.RacerLeft != nullptr) gPeerRaceCalls.RacerLeft(c.HostRacerNumber, true);
    ClientDisconnect();
}

static void SetClientState(int state)
{
    ThePeerClient.State = state;
    PeerSendClientState(state);
}

// Acts on two host states and ignores the rest. State 2 means load for a client below state 4 with
// no race running; for any other client it means restart, so only the local racer is reset and no
// new state is set here. State 6 brings the start time and moves the client to 7.
static void OnHostState(int state, float startTime)
{
    PeerClient &c = ThePeerClient;
    const PeerRaceCalls &race = gPeerRaceCalls;
    if (state == 2)
    {
        const bool running = race.IsRaceRunning != nullptr && race.IsRaceRunning();
        if (running || c.State >= 4)
        {
            if (race.ResetLocalRacer != nullptr) race.ResetLocalRacer();
        }
        else
        {
            if (race.StartLoading != nullptr) race.StartLoading();
            SetClientState(4);
        }
    }
    else if (state == 6)
    {
        if (race.SetStartTime != nullptr) race.SetStartTime(startTime);
        SetClientState(7);
    }
}

// A drift beyond 0.25 s is jumped at once; a small one only after five
// measurements in a row repeat the sign of the one before.
void PeerClockSync(float echoedStamp, float hostWorldTime)
{
    PeerClient &c = ThePeerClient;
    // Half the round trip, taken as the one-way delay, so the echoed stamp must come from the same
    // clock as Now(). With a stamp of 10.0 s, now 10.2 s and host world time 50.0 s, half is 0.1,
    // the estimate 50.1 s and ticks 200400.
    const float half = ((float)Now() * 0.00025f - echoedStamp) * 0.5f;
    const float estimate = hostWorldTime + half;
    const float drift = estimate - (float)gWorldTime.Ticks4000 * 0.00025f;
    const int32_t ticks = (int32_t)std::floor(estimate * 4000.0f + 0.5f);
    if (std::fabs(drift) > 0.25f)
    {
        if (gPeerRaceCalls.RequestWorldClock != nullptr) gPeerRaceCalls.RequestWorldClock(ticks);
        c.CorrectionRun = 0;
        return;
    }
    const int sign = drift > 0.0f ? 1 : -1;
    // The first measurement of a new sign only stores it; the next five with that sign bring the
    // run to 5 and send the request, after which the count starts over with the sign kept. A
    // change of sign, or a drift of 1 ms or less, clears the run.
    if (sign == c.CorrectionSign && std::fabs(drift) > 0.001f)
    {
        c.CorrectionRun++;
        if (c.CorrectionRun < 5)
        {
            c.CorrectionSign = sign;
            return;
        }
        if (gPeerRaceCalls.RequestWorldClock != nullptr) gPeerRaceCalls.RequestWorldClock(ticks);
    }
    c.CorrectionRun = 0;
    c.CorrectionSign = sign;
}

static void ClientStart(const char *hostAddress)
{
    PeerClient &c = ThePeerClient;
    const int32_t now = Now();
    c.Reset();
    c.LastKeepAliveSent = now;
    gNetCarStateRates.Reset(now);
    c.ConnectDeadline = 0;
    c.State = 1;
    if (hostAddress != nullptr && gPeerConnectionLinks.Connect != nullptr)
        c.Connection = gPeerConnectionLinks.Connect(hostAddress, sGamePort);
}

static void ClientReceiveStep()
{
    PeerClient &c = ThePeerClient;
    Idle();
    const int32_t now = Now();
    if (c.Link == nullptr)
    {
        if (c.Connection == nullptr) return;
        if (!IsDeadlineSet(c.ConnectDeadline)) c.ConnectDeadline = now + PEER_CONNECT_TICKS;
        void *link = gPeerConnectionLinks.Poll != nullptr ? gPeerConnectionLinks.Poll(c.Connection) : nullptr;
        if (link != nullptr)
        {
            c.Link = link;
            PeerOnClientConnected();
        }
        else if (Past(now, c.ConnectDeadline))
        {
            ClientDisconnect();
        }
        return;
    }
    if (c.Connected && LinkUp(c.Link) && gPeerConnectionLinks.Take != nullptr)
    {
        uint8_t packet[NET_MESSAGE_BYTES];
        bool reliable = false;
        int length;
        // A handled message can end the connection, as OnHostQuit does, so the link is tested
        // before each Take and once more before the silence check.
        while (c.Link != nullptr && (length = gPeerConnectionLinks.Take(c.Link, packet, sizeof(packet), &reliable)) > 0)
        {
            // Dividing 4000ths of a second by 4 gives milliseconds: 8000 ticks become 2000.
            gNetClientReceiveMeter.Update((int32_t)((uint32_t)Now() / 4u), length);
            NetClientReceive(packet, length, reliable);
        }
    }
    if (c.Link != nullptr && SilentMs(c.Link) > PEER_SILENT_LINK_MS) HostLost();
}

static void ClientSendStep()
{
    PeerClient &c = ThePeerClient;
    if (!c.Connected) return;
    NetClientSendCarState();
    const int32_t now = Now();
    if (now - c.LastKeepAliveSent >= PEER_KEEPALIVE_TICKS)
    {
        NetSendBareToHost(NET_R_BI_KEEPALIVE);
        c.LastKeepAliveSent = now;
    }
    // This timer runs on LastHeard, apart from the link's own silence checked in
    // ClientReceiveStep; either one ends the connection as lost.
    if (now - c.LastHeard >= PEER_SILENT_TICKS) HostLost();
}

// ---------------------------------------------------------------- host

static void CloseSlot(HostSlot &slot)
{
    const bool wasConnected = slot.State == 3;
    Destroy(slot.Connection, slot.Link);
    slot = HostSlot{0, -1, nullptr, nullptr, 0};
    if (wasConnected) ThePeerHost.ConnectedCount--;
}

static HostSlot *SlotOfKey(int key)
{
    for (HostSlot &slot : ThePeerHost.Slots)
        if (slot.State != 0 && slot.Key == key) return &slot;
    return nullptr;
}

static bool RacerNumberTaken(int n)
{
    if (n == ThePeerHost.RacerNumber) return true;
    for (const HostClientEntry &e : ThePeerHost.Clients)
        if (e.InUse() && e.RacerNumber == n) return true;
    return false;
}

int PeerRandomRacerNumber()
{
    const int range = gPeerRaceCalls.IsGetawayRace != nullptr && gPeerRaceCalls.IsGetawayRace() ? 4 : 6;
    // At most five others hold a number, so a free one exists in 0 .. 5; in
    // 0 .. 3 only while fewer than four are taken.
    int taken = 0;
    for (int n = 0; n < range; n++)
        taken += RacerNumberTaken(n) ? 1 : 0;
    // The count has to come first: with every number taken, the draw below would never end. With
    // range 4, host 2 and clients 0 and 3, taken is 3 and the loop draws until it hits 1.
    if (taken >= range) return -1;
    int n;
    do
        n = (int)bRandom((unsigned)range);
    while (RacerNumberTaken(n));
    return n;
}

void PeerHostQuit()
{
    PeerHost &h = ThePeerHost;
    if (h.State < 1) return;
    // Goes out first, while the client entries and links still exist; the steps below clear both.
    PeerSendServerQuit();
    const int32_t now = Now();
    for (HostClientEntry &e : h.Clients)
        e.Reset(now);
    h.ClientCount = 0;
    h.RacerNumber = -1;
    h.AnimationSequence = 0;
    Linger();
    for (HostSlot &slot : h.Slots)
    {
        Destroy(slot.Connection, slot.Link);
        slot = HostSlot{0, -1, nullptr, nullptr, 0};
    }
    h.ConnectedCount = 0;
    h.NextKey = 0;
    h.ListenPort = 0;
    h.State = 0;
}

// Takes a client out of the host's records and tells the race and the other clients. A key with no
// entry returns at once, so a repeated call cannot lower the counts twice. With closed set it also
// shuts the slot; HostSlotStep has already shut it when it comes here through ClientLost, which
// passes false.
static void ClientLeft(int key, bool closed)
{
    PeerHost &h = ThePeerHost;
    HostClientEntry *e = h.FindClient(key);
    if (e == nullptr) return;
    h.ExpectedClients--;
    const int racer = e->RacerNumber;
    e->Reset(Now());
    h.ClientCount--;
    // Keys count up with each connection and are not reused while hosting, but fragment lists
    // exist for keys 0 to 5 only, so key 6 must skip this.
    if (key < PEER_FRAGMENT_KEYS)
    {
        NetFreeFragments(&h.Descriptions[key]);
        NetFreeFragments(&h.Finishes[key]);
    }
    if (closed)
    {
        HostSlot *slot = SlotOfKey(key);
        if (slot != nullptr) CloseSlot(*slot);
    }
    if (gPeerRaceCalls.RacerLeft != nullptr) gPeerRaceCalls.RacerLeft(racer, closed);
    PeerSendClientLeft(key, racer, closed);
}

// Unlike OnClientQuit, this also ends hosting once no expected client is left.
static void ClientLost(int key)
{
    ClientLeft(key, false);
    if (ThePeerHost.ExpectedClients == 0 && ThePeerHost.State >= 1) PeerHostQuit();
}

static void OnClientQuit(int key)
{
    ClientLeft(key, true);
}

static void ClientConnected(int key)
{
    PeerHost &h = ThePeerHost;
    HostClientEntry *entry = PeerAddClientEntry(key);
    if (entry == nullptr) return;
    entry->RacerNumber = PeerRandomRacerNumber();
    PeerSendWelcome(key, entry->RacerNumber);
    PeerSendCarDescription(key, h.RacerNumber);
    for (const HostClientEntry &e : h.Clients)
        if (e.InUse() && e.Key != key && e.ClientState >= 3) PeerSendCarDescription(key, e.RacerNumber);
}

static void ConnectionFailed()
{
    PeerHost &h = ThePeerHost;
    const int was = h.ExpectedClients;
    h.ExpectedClients--;
    if (was == 1) PeerHostQuit();
}

static void HostStart()
{
    PeerHost &h = ThePeerHost;
    const int32_t now = Now();
    // The lobby set up the players expected and their slots before the race began.
    const int32_t expected = h.ExpectedClients;
    // NetPeerMessagesInit resets the host record too, so the slots and the expected count are set
    // aside here and put back after it.
    HostSlot slots[PEER_HOST_CLIENTS];
    for (int i = 0; i < PEER_HOST_CLIENTS; i++) slots[i] = h.Slots[i];
    NetPeerMessagesInit(now);
    h.ExpectedClients = expected;
    for (int i = 0; i < PEER_HOST_CLIENTS; i++) h.Slots[i] = slots[i];
    h.LastKeepAliveSent = now;
    h.ListenPort = (uint16_t)sGamePort;
    h.State = 1;
    h.RacerNumber = PeerRandomRacerNumber();
}

static void HostSlotStep()
{
    PeerHost &h = ThePeerHost;
    Idle();
    for (HostSlot &slot : h.Slots)
    {
        const int32_t now = Now();
        switch (slot.State)
        {
        case 1:
            if (gPeerConnectionLinks.Listen != nullptr)
            {
                slot.Connection = gPeerConnectionLinks.Listen("$00000000", h.ListenPort);  // any local address
                if (slot.Connection != nullptr)
                {
                    slot.State = 2;
                    slot.Deadline = now + PEER_CONNECT_TICKS;
                }
            }
            break;
        case 2:
        {
            void *link = gPeerConnectionLinks.Poll != nullptr ? gPeerConnectionLinks.Poll(slot.Connection) : nullptr;
            if (link != nullptr)
            {
                // Link, key and state 3 must all be set before ClientConnected, because SendToKey
                // finds the slot by them and the welcome would otherwise go nowhere.
                slot.Link = link;
                slot.Key = h.NextKey++;
                h.ConnectedCount++;
                slot.State = 3;
                slot.Deadline = 0;
                ClientConnected(slot.Key);
            }
            else if (slot.Deadline != 0 && Past(now, slot.Deadline))
            {
                // Clearing the deadline makes the failure count once, although the slot stays in
                // state 2 and is still polled.
                slot.Deadline = 0;
                ConnectionFailed();
            }
            break;
        }
        case 3:
        {
            // Kept in a local because CloseSlot sets the slot's key to -1 before ClientLost needs
            // it.
            const int key = slot.Key;
            if (LinkUp(slot.Link) && gPeerConnectionLinks.Take != nullptr)
            {
                uint8_t packet[NET_MESSAGE_BYTES];
                bool reliable = false;
                int length;
                // Handling a packet may close this slot, as a quitting client does through
                // OnClientQuit, so the state is tested before each Take.
                while (slot.State == 3 &&
                       (length = gPeerConnectionLinks.Take(slot.Link, packet, sizeof(packet), &reliable)) > 0)
                {
                    gNetHostReceiveMeter.Update((int32_t)((uint32_t)Now() / 4u), length);
                    NetHostReceive(key, packet, length, reliable);
                }
            }
            if (slot.State == 3 && SilentMs(slot.Link) > PEER_SILENT_LINK_MS)
            {
                CloseSlot(slot);
                ClientLost(key);
            }
            break;
        }
        case 4:
            CloseSlot(slot);
            break;
        default:
            break;
        }
        if (h.State < 1) return;  // the host quit meanwhile
    }
}

static void SetHostState(int state, float startTime = 0.0f)
{
    ThePeerHost.State = state;
    PeerSendHostState(state, startTime);
}

// Moves the host on when its clients allow it: state 1 waits until as many clients as expected
// have reached ClientState 3, state 4 until all counted clients are at 6, state 5 for the
// measuring time. The steps to 3 and 4 come from PeerNotifyLoaded and PeerNotifyReady instead.
static void HostTick()
{
    PeerHost &h = ThePeerHost;
    const int32_t now = Now();
    if (h.State == 1)
    {
        int welcomed = 0;
        for (const HostClientEntry &e : h.Clients)
            welcomed += e.InUse() && e.ClientState >= 3 ? 1 : 0;
        if (welcomed == h.ExpectedClients && welcomed > 0)
        {
            if (gPeerRaceCalls.StartLoading != nullptr) gPeerRaceCalls.StartLoading();
            SetHostState(2);
            for (HostSlot &slot : h.Slots)
                if (slot.State == 2) CloseSlot(slot);
        }
    }
    else if (h.State == 4)
    {
        int ready = 0;
        for (const HostClientEntry &e : h.Clients)
            ready += e.InUse() && e.ClientState == 6 ? 1 : 0;
        if (ready == h.ClientCount && ready > 0)
        {
            h.MeasureStart = now;
            SetHostState(5);
        }
    }
    else if (h.State == 5 && now - h.MeasureStart >= PEER_MEASURE_TICKS)
    {
        int latency = 0;
        for (const HostClientEntry &e : h.Clients)
            if (e.InUse() && e.Latency > latency) latency = e.Latency;
        // The start lies half a second plus five times the largest latency ahead: 100 ms gives 0.5
        // + 0.5, so the race starts 1.0 s after the host's current world time.
        const float start = (float)gWorldTime.Ticks4000 * 0.00025f + (float)latency * 0.005f + 0.5f;
        if (gPeerRaceCalls.SetStartTime != nullptr) gPeerRaceCalls.SetStartTime(start);
        SetHostState(6, start);
    }
    for (HostClientEntry &e : h.Clients)
        if (h.State >= 1 && e.InUse() && now - e.LastHeard >= PEER_SILENT_TICKS) ClientLeft(e.Key, true);
}

static void HostKeepAliveStep()
{
    PeerHost &h = ThePeerHost;
    const int32_t now = Now();
    if (now - h.LastKeepAliveSent < PEER_KEEPALIVE_TICKS) return;
    NetSendBareToAllClients(NET_R_BI_KEEPALIVE);
    h.LastKeepAliveSent = now;
}

// ---------------------------------------------------------------- entry points

void PeerStart()
{
    const bool host = gLobbyGameHost != 0;
    if (!host) NetPeerMessagesInit(Now());
    gPeerSendLinks.ToHost = SendToHost;
    gPeerSendLinks.ToKey = SendToKey;
    gPeerSessionHooks.HostState = OnHostState;
    gPeerSessionHooks.HostQuit = OnHostQuit;
    gPeerSessionHooks.ClientQuit = OnClientQuit;
    gPeerSessionHooks.ClockSync = PeerClockSync;
    if (host)
        HostStart();
    else
        ClientStart(gPeerAddressTable[0][0] != 0 ? gPeerAddressTable[0] : nullptr);
}

void PeerUpdate()
{
    if (ThePeerClient.State > 0) ClientReceiveStep();
    if (ThePeerHost.State > 0)
    {
        HostSlotStep();
        // The slot step can end hosting, for instance when the last expected client is lost, so
        // the state is tested again.
        if (ThePeerHost.State > 0) HostTick();
    }
}

void PeerSendTick()
{
    if (ThePeerClient.State > 0) ClientSendStep();
    if (ThePeerHost.State > 0) HostKeepAliveStep();
}

bool PeerIsActive()
{
    return ThePeerClient.State > 0 || ThePeerHost.State > 0;
}

// While hosting, the host's phase is the one announced; otherwise a running client reports its
// own, and with neither side running nothing is sent.
static void NotifyPhase(int clientState, int hostState)
{
    if (ThePeerHost.State < 1)
    {
        if (ThePeerClient.State > 0) SetClientState(clientState);
    }
    else
    {
        SetHostState(hostState);
    }
}

void PeerNotifyLoaded()
{
    NotifyPhase(5, 3);
}

void PeerNotifyReady()
{
    NotifyPhase(6, 4);
}

// A client already at state 4 or beyond answers a repeated host state 2 in OnHostState by
// resetting its local racer instead of loading.
void PeerNotifyRestart()
{
    NotifyPhase(4, 2);
}

// Connected is left as it is here, unlike in HostLost, so a connected client still sends its quit
// message.
void PeerLeaveRace()
{
    PeerClient &c = ThePeerClient;
    if (c.State < 1) return;
    if (c.HostRacerNumber >= 0 && gPeerRaceCalls.RacerLeft != nullptr) gPeerRaceCalls.RacerLeft(c.HostRacerNumber, false);
    ClientDisconnect();
}

void PeerShutdown()
{
    if (ThePeerClient.State > 0) ClientDisconnect();
    if (ThePeerHost.State >= 1) PeerHostQuit();
}

void PeerDropUnready()
{
    for (HostClientEntry &e : ThePeerHost.Clients)
        if (e.InUse() && e.ClientState != 6) ClientLeft(e.Key, true);
}

void PeerSetExpectedClients(int count)
{
    ThePeerHost.ExpectedClients = count;
}

bool PeerOpenHostSlot(const char *playerAddress)
{
    PeerHost &h = ThePeerHost;
    if (playerAddress == nullptr || gPeerConnectionLinks.Listen == nullptr) return false;
    for (HostSlot &slot : h.Slots)
        if (slot.State == 0)
        {
            // HostStart is what sets ListenPort, so a slot opened by the lobby while it is still 0
            // listens on sGamePort.
            slot.Connection = gPeerConnectionLinks.Listen(playerAddress, h.ListenPort != 0 ? h.ListenPort : sGamePort);
            if (slot.Connection == nullptr) return false;
            slot.State = 2;
            slot.Key = -1;
            slot.Deadline = Now() + PEER_CONNECT_TICKS;
            return true;
        }
    return false;
}
