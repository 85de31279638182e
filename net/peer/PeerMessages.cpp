// Building, sending and dispatching the in-race messages. Every message is
// built in a stack buffer and sent at once; a received packet is read from a
// copy in a stack buffer, its fields checked against what arrived.
#include "net/peer/PeerMessages.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "net/peer/NetCarStateRates.h"
#include "net/peer/NetStats.h"
#include "net/peer/PeerRaceCalls.h"
#include "runstate/FrameClock.h"

#include <cmath>
#include <cstring>

// Turns race events into bit-packed messages and received packets into calls on the race, for both
// the client and the host role. Outgoing messages pass through SendBytesToHost or
// SendBytesToClient, which meter and count them. Incoming packets are copied, identified and
// switched to a handler that feeds gPeerRaceCalls or gPeerSessionHooks, and the host passes
// accepted car states, scores, data CRCs and fragmented records on to its other clients.
// NetPeerMessagesInit must run first, since it prepares the quantizer, statistics, rates and
// session records that the rest shares.
PeerClient ThePeerClient;
PeerHost ThePeerHost;
Quantizer m_driverNumberQuantizer;
PeerSendLinks gPeerSendLinks;
PeerSessionHooks gPeerSessionHooks;

static int32_t Now()
{
    return TheFrameClock.RealTime4000;
}

static int32_t NowMs()
{
    // Four ticks make a millisecond. The unsigned division keeps the result positive even when the
    // tick count has passed the signed range.
    return (int32_t)((uint32_t)Now() / 4u);
}

static float NowSeconds()
{
    return (float)Now() * 0.00025f;
}

// World time, as opposed to the real time of NowSeconds; a car-state message carries both, the
// first for the car and the second as its stamp.
static float WorldSeconds()
{
    return (float)gWorldTime.Ticks4000 * 0.00025f;
}

// Copies the bit pattern, so a float arrives exactly as it was sent; BitsFloat is the reverse.
static uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

static float BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}

// A message that is too short shows only in r.Failed, which callers test before they use the
// value.
static float ReadFloat(BitReader &r)
{
    uint32_t u;
    r.ReadBits(&u, 32);
    return BitsFloat(u);
}

void HostClientEntry::Reset(int32_t now)
{
    RacerNumber = -1;
    // A key of -1 marks the entry as free.
    Key = -1;
    Latency = 0;
    ClientState = 0;
    // Below every real stamp, so the first clock answer is always newer.
    LastClockStamp = -1.0f;
    LastHeard = now;
}

void PeerClient::Reset()
{
    State = 0;
    Connected = 0;
    Key = RacerNumber = HostRacerNumber = -1;
    LastHostState = 0;
    LastEchoedStamp = -1.0f;
    LastHeard = 0;
    LastAnimationSequence = 0;
    // The nodes go back to the shared store; dropping the lists without this would use it up over
    // several sessions.
    NetFreeFragments(&Descriptions);
    NetFreeFragments(&Finishes);
    // Only forgotten here, not destroyed, so the connection and link must have been released
    // before the reset.
    Connection = Link = nullptr;
    ConnectDeadline = 0;
    CorrectionRun = CorrectionSign = 0;
    LastKeepAliveSent = 0;
}

void PeerHost::Reset(int32_t now)
{
    State = 0;
    RacerNumber = -1;
    AnimationSequence = 0;
    ClientCount = 0;
    for (HostClientEntry &e : Clients)
        e.Reset(now);
    for (int k = 0; k < PEER_FRAGMENT_KEYS; k++)
    {
        NetFreeFragments(&Descriptions[k]);
        NetFreeFragments(&Finishes[k]);
    }
    ExpectedClients = 0;
    ListenPort = 0;
    NextKey = 0;
    ConnectedCount = 0;
    LastKeepAliveSent = 0;
    MeasureStart = 0;
    // Clears the slots without calling Destroy, unlike PeerResetHostSlots, so no slot may still
    // own a connection at this point.
    for (HostSlot &slot : Slots)
        slot = HostSlot{0, -1, nullptr, nullptr, 0};
}

HostClientEntry *PeerHost::FindClient(int key)
{
    // Free entries hold key -1, so without this test a search for -1 would return one of them.
    if (key < 0) return nullptr;
    for (HostClientEntry &e : Clients)
        if (e.Key == key) return &e;
    return nullptr;
}

void NetPeerMessagesInit(int32_t now)
{
    NetStatsInit();
    // Racer numbers run from 0 to 5 on the wire, the same range that the receiving code checks
    // with 5u.
    m_driverNumberQuantizer.InitInt("m_driverNumberQuantizer", 0, 5);
    gNetCarStateRates.Reset(now);
    ThePeerClient.Reset();
    ThePeerHost.Reset(now);
}

// ---------------------------------------------------------------- sending

static bool SendBytesToHost(int id, const uint8_t *data, int bytes, bool reliable)
{
    // The meter takes the bytes before the send is tried, so it includes refused ones; the
    // statistics below count only messages the link accepted.
    gNetClientSendMeter.Update(NowMs(), bytes);
    if (gPeerSendLinks.ToHost == nullptr || !gPeerSendLinks.ToHost(data, bytes, reliable)) return false;
    NetStatsSent(id, bytes, reliable);
    return true;
}

static bool SendBytesToClient(int key, int id, const uint8_t *data, int bytes, bool reliable)
{
    // As on the client side, the meter counts attempts and the statistics count successes.
    gNetHostSendMeter.Update(NowMs(), bytes);
    if (gPeerSendLinks.ToKey == nullptr || !gPeerSendLinks.ToKey(key, data, bytes, reliable)) return false;
    NetStatsSent(id, bytes, reliable);
    return true;
}

// Every client in the table but the skipped key; with a minimum client state when given.
static void SendBytesToOthers(int skippedKey, int id, const uint8_t *data, int bytes, bool reliable,
                              int minClientState = 0)
{
    for (const HostClientEntry &e : ThePeerHost.Clients)
        if (e.InUse() && e.Key != skippedKey && e.ClientState >= minClientState)
            SendBytesToClient(e.Key, id, data, bytes, reliable);
}

bool NetSendPeerMessage(int id, const BitWriter &message, bool reliable)
{
    // A message that outgrew its buffer is incomplete, so it is dropped whole instead of being
    // sent cut short.
    if (message.Overflow) return false;
    return SendBytesToHost(id, message.Buffer, message.GetByteCount(), reliable);
}

bool NetSendToClient(int key, int id, const BitWriter &message, bool reliable)
{
    if (message.Overflow) return false;
    return SendBytesToClient(key, id, message.Buffer, message.GetByteCount(), reliable);
}

void NetSendToAllClients(int id, const BitWriter &message, bool reliable)
{
    // No entry in use has key -1, so nobody is skipped.
    NetSendToOtherClients(-1, id, message, reliable);
}

void NetSendToOtherClients(int skippedKey, int id, const BitWriter &message, bool reliable)
{
    if (message.Overflow) return;
    SendBytesToOthers(skippedKey, id, message.Buffer, message.GetByteCount(), reliable);
}

bool NetSendBareToHost(int id)
{
    // The whole message is its id, in one byte, and it always goes reliably.
    const uint8_t byte = (uint8_t)id;
    return SendBytesToHost(id, &byte, 1, true);
}

void NetSendBareToAllClients(int id)
{
    const uint8_t byte = (uint8_t)id;
    SendBytesToOthers(-1, id, &byte, 1, true);
}

// Fragments a record and sends every fragment reliably: to the host (key
// -2), to one key (0 or more) or to every client but a key (skip, -1 none).
enum
{
    FRAGMENTS_TO_HOST = -2,
};

static void SendFragments(int id, const uint8_t *record, int bits, int toKey, int skippedKey)
{
    FragmentList list;
    // Nothing is sent when the record is too long or the node store runs dry; callers are not
    // told.
    if (!NetFragmentMessage(id, record, bits, &list)) return;
    for (FragmentNode *node = list.First(); node != list.End(); node = node->Next)
    {
        // Each node's Data is already a full message with id and fragment header, so it goes out
        // as it stands.
        if (toKey == FRAGMENTS_TO_HOST)
            SendBytesToHost(id, node->Data, node->Bytes, true);
        else if (toKey >= 0)
            SendBytesToClient(toKey, id, node->Data, node->Bytes, true);
        else
            SendBytesToOthers(skippedKey, id, node->Data, node->Bytes, true);
    }
    NetFreeFragments(&list);
}

static bool IsClientRole()
{
    // A client state above 0 decides the role; everything else is treated as the host's side.
    return ThePeerClient.State > 0;
}

// A record as the client's message to the host or the host's to every client.
static void SendRecordByRole(int id, const BitWriter &record, bool reliable)
{
    if (record.Overflow) return;
    const int bytes = record.GetByteCount();
    // A driver finish can be longer than one message, so it goes as fragments, with its exact bit
    // count and without an id of its own, since each fragment header carries the id.
    if (id == NET_R_BI_DRIVERFINISH)
    {
        SendFragments(id, record.Buffer, record.GetBitCount(), IsClientRole() ? FRAGMENTS_TO_HOST : -1, -1);
        return;
    }
    uint8_t buffer[NET_MESSAGE_BYTES];
    BitWriter w(buffer, sizeof(buffer));
    // The id fills exactly one byte, so the record's bytes follow it aligned.
    w.WriteBits((uint32_t)id, 8);
    w.WriteRaw(record.Buffer, bytes);
    if (IsClientRole())
        NetSendPeerMessage(id, w, reliable);
    else if (ThePeerHost.State > 0)
        NetSendToAllClients(id, w, reliable);
}

void PeerSendScore(const BitWriter &record)
{
    SendRecordByRole(NET_U_BI_SCORE, record, false);
}

void PeerSendDataCrc(const BitWriter &record)
{
    SendRecordByRole(NET_R_BI_DATACRC, record, true);
}

void PeerSendDriverFinish(const BitWriter &record)
{
    SendRecordByRole(NET_R_BI_DRIVERFINISH, record, true);
}

void PeerSendSyncAnimation(const BitWriter &record)
{
    if (ThePeerHost.State <= 0 || record.Overflow) return;
    uint8_t buffer[NET_MESSAGE_BYTES];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(NET_U_SC_SYNCANIMATION, 8);
    // Incremented before it is written, so the first number is 1; clients start at 0 and accept
    // only a larger one.
    w.WriteBits(++ThePeerHost.AnimationSequence, 32);
    w.WriteRaw(record.Buffer, record.GetByteCount());
    NetSendToAllClients(NET_U_SC_SYNCANIMATION, w, false);
}

static void SendGetaway(int id, int racer, int32_t value)
{
    uint8_t buffer[8];
    BitWriter w(buffer, sizeof(buffer));
    // 8 + 8 + 32 bits make 6 bytes, within the 8 of the buffer.
    w.WriteBits((uint32_t)id, 8);
    w.WriteBits((uint32_t)racer, 8);
    w.WriteBits((uint32_t)value, 32);
    NetSendToAllClients(id, w, true);
}

void PeerSendGetawayLeader(int racer, int32_t value)
{
    SendGetaway(NET_R_SC_GETAWAYLEADER, racer, value);
}

void PeerSendGetawayLost(int racer, int32_t value)
{
    SendGetaway(NET_R_SC_GETAWAYLOST, racer, value);
}

void PeerSendClientState(int state)
{
    uint8_t buffer[8];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(NET_R_CS_CSTATECHANGE, 8);
    w.WriteBits((uint32_t)state, 32);
    NetSendPeerMessage(NET_R_CS_CSTATECHANGE, w, true);
}

void PeerSendHostState(int state, float startTime)
{
    uint8_t buffer[12];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(NET_R_SC_SSTATECHANGE, 8);
    w.WriteBits((uint32_t)state, 32);
    // The start time exists only for state 6, and NetClientReceive uses the same test to decide
    // whether to read it. With it the message is 72 bits, or 9 bytes.
    if (state == 6) w.WriteBits(FloatBits(startTime), 32);
    NetSendToAllClients(NET_R_SC_SSTATECHANGE, w, true);
}

void PeerSendClientLeft(int skippedKey, int racer, bool closed)
{
    uint8_t buffer[8];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(NET_R_SC_CLIENTLEFT, 8);
    // The racer takes 32 bits here but 8 in the getaway messages; each width must match its
    // reader.
    w.WriteBits((uint32_t)racer, 32);
    w.WriteBits(closed ? 1u : 0u, 1);
    NetSendToOtherClients(skippedKey, NET_R_SC_CLIENTLEFT, w, true);
}

void PeerSendRestartLoad(int skippedKey, int racer)
{
    uint8_t buffer[8];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(NET_R_SC_RESTARTLOAD, 8);
    w.WriteBits((uint32_t)racer, 32);
    NetSendToOtherClients(skippedKey, NET_R_SC_RESTARTLOAD, w, true);
}

void PeerSendServerQuit()
{
    uint8_t buffer[4];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(NET_R_SC_SERVERQUIT, 8);
    w.WriteBits(0, 1);  // read by no one
    NetSendToAllClients(NET_R_SC_SERVERQUIT, w, true);
}

bool PeerSendWelcome(int key, int clientRacer)
{
    uint8_t buffer[NET_MESSAGE_BYTES];
    BitWriter w(buffer, sizeof(buffer));
    // The field order is the one ClientWelcome reads: key, the client's racer, the host's racer,
    // then the race setup. A setup that overflows the buffer makes the send fail.
    w.WriteBits(NET_R_SC_WELCOME, 8);
    w.WriteBits((uint32_t)key, 32);
    w.WriteBits((uint32_t)clientRacer, 32);
    w.WriteBits((uint32_t)ThePeerHost.RacerNumber, 32);
    if (gPeerRaceCalls.WriteRaceSetup != nullptr) gPeerRaceCalls.WriteRaceSetup(ThePeerHost.RacerNumber, w);
    return NetSendToClient(key, NET_R_SC_WELCOME, w, true);
}

// The car description of a racer to one key (0 or more) or, from a client, to the host (-2).
static bool SendCarDescriptionTo(int toKey, int racer)
{
    uint8_t record[NET_MESSAGE_BYTES];
    BitWriter w(record, sizeof(record));
    // The racer leads the record because ReadFragmentedRecord checks it before it passes on the
    // rest. The id is left out, as the fragment headers hold it.
    w.WriteBits((uint32_t)racer, 32);
    if (gPeerRaceCalls.WriteCarDescription == nullptr || !gPeerRaceCalls.WriteCarDescription(racer, w) ||
        w.Overflow)
        return false;
    SendFragments(NET_R_BI_CARDESCRIPTION, record, w.GetBitCount(), toKey, -1);
    // True means the description was built, not that its fragments were sent.
    return true;
}

bool PeerSendCarDescription(int key, int racer)
{
    return SendCarDescriptionTo(key, racer);
}

// ---------------------------------------------------------------- car states

// The car-state header and state: world time, racer, stamp, mask, state.
static bool WriteCarStateMessage(BitWriter &w, int racer, int mask)
{
    // World time comes first because both receivers read it before the racer, stamp and mask;
    // changing the order here means changing ClientCarState, HostCarState and NetClientReceive
    // too.
    w.WriteBits(FloatBits(WorldSeconds()), 32);
    w.WriteQuantizedInt(racer, m_driverNumberQuantizer);
    w.WriteBits(FloatBits(NowSeconds()), 32);
    w.WriteBits((uint32_t)mask, 8);
    // False covers a missing writer, a racer it cannot write and an overflow; the caller then
    // discards the half-built buffer.
    return gPeerRaceCalls.WriteCarState != nullptr && gPeerRaceCalls.WriteCarState(racer, w, mask) && !w.Overflow;
}

void NetClientSendCarState()
{
    // Asked before the checks below, so the due times move on even while the client may not send
    // yet.
    const uint8_t mask = NetCarStateRateMask(Now());
    const PeerClient &c = ThePeerClient;
    // Needs a racer number, an own state of at least 5 and a host that has reported at least state
    // 3.
    if (c.RacerNumber < 0 || c.State < 5 || c.LastHostState < 3 || mask == 0) return;
    if (gPeerRaceCalls.RacerHasCar == nullptr || !gPeerRaceCalls.RacerHasCar(c.RacerNumber)) return;
    uint8_t buffer[NET_MESSAGE_BYTES];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(NET_U_BI_CARSPAM, 8);
    if (!WriteCarStateMessage(w, c.RacerNumber, mask)) return;
    NetSendPeerMessage(NET_U_BI_CARSPAM, w, false);
}

// True when the stamp is newer than the racer's last one, which it then becomes.
static bool TakeStamp(int racer, float stamp)
{
    float *last = gPeerRaceCalls.RacerLastStamp != nullptr ? gPeerRaceCalls.RacerLastStamp(racer) : nullptr;
    // Written as a negated comparison so that NaN is refused along with equal and older stamps;
    // stored as the last stamp, NaN would block every later one.
    if (last == nullptr || !(stamp > *last)) return false;
    *last = stamp;
    return true;
}

// The client's reading of a car-state payload after its world time.
static void ClientCarState(BitReader &r, float worldTime)
{
    if (gPeerRaceCalls.RaceLoaded == nullptr || !gPeerRaceCalls.RaceLoaded()) return;
    int racer;
    uint32_t mask;
    r.ReadQuantizedInt(&racer, m_driverNumberQuantizer);
    const float stamp = ReadFloat(r);
    r.ReadBits(&mask, 8);
    // TakeStamp stands last because it stores the stamp: a cut-off message, or one about the
    // client's own car, must not use it up.
    if (r.Failed || racer == ThePeerClient.RacerNumber || !TakeStamp(racer, stamp)) return;
    gPeerRaceCalls.ApplyCarState(racer, r, worldTime, (int)mask);
    // Only the host's car is answered. Its stamp was read from the host's clock, so the host can
    // subtract it from its own time; a stamp relayed from another client comes from a different
    // clock.
    if (racer == ThePeerClient.HostRacerNumber)
    {
        uint8_t buffer[8];
        BitWriter w(buffer, sizeof(buffer));
        w.WriteBits(NET_U_CS_CLOCKSYNC, 8);
        w.WriteBits(FloatBits(stamp), 32);
        NetSendPeerMessage(NET_U_CS_CLOCKSYNC, w, false);
    }
}

// The host takes a client's car state as the racer it gave that client,
// relays it to the clients that race, and answers with its own car.
static void HostCarState(HostClientEntry &e, const uint8_t *bytes, int length, BitReader &r)
{
    if (ThePeerHost.State < 3) return;
    int named;
    uint32_t mask;
    const float worldTime = ReadFloat(r);
    r.ReadQuantizedInt(&named, m_driverNumberQuantizer);
    const float stamp = ReadFloat(r);
    r.ReadBits(&mask, 8);
    // The stamp is kept under the racer of the connection, not the one named in the message.
    if (r.Failed || !TakeStamp(e.RacerNumber, stamp)) return;
    // Applied to the racer assigned to this client, so a message naming another racer cannot move
    // that racer's car.
    gPeerRaceCalls.ApplyCarState(e.RacerNumber, r, worldTime, (int)mask);
    // The others read the racer from the message: relay only what names its sender.
    if (named == e.RacerNumber) SendBytesToOthers(e.Key, NET_U_BI_CARSPAM, bytes, length, false, 5);
    const int host = ThePeerHost.RacerNumber;
    // The client's state has been applied and relayed by now; only the answer needs the host's own
    // race and car.
    if (!gPeerRaceCalls.RaceLoaded() || !gPeerRaceCalls.RacerHasCar(host)) return;
    uint8_t buffer[NET_MESSAGE_BYTES];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(NET_U_SC_CARSPAMCLOCKSYNC, 8);
    // The client's own stamp leads the answer, so that the client can tell from its clock how long
    // the exchange took.
    w.WriteBits(FloatBits(stamp), 32);
    // Uses the mask the client sent, so the host's car reaches each client at the rate that client
    // sends.
    if (WriteCarStateMessage(w, host, (int)mask)) NetSendToClient(e.Key, NET_U_SC_CARSPAMCLOCKSYNC, w, false);
}

// ---------------------------------------------------------------- fragments

// A complete car description (racer, description) or driver finish from the
// record; `fromRacer` the racer the sender speaks for (-1 from the host).
static bool ReadFragmentedRecord(int id, const uint8_t *record, int bits, int fromRacer)
{
    BitReader r(record, (bits + 7) / 8);
    // The reader is built over whole bytes; the exact bit count keeps the padding of the last byte
    // from being read as data.
    r.SizeBits = bits;
    if (id == NET_R_BI_CARDESCRIPTION)
    {
        uint32_t racer;
        // From a client the description must be of its own racer; from the host (-1) it may be of
        // any racer from 0 to 5.
        if (!r.ReadBits(&racer, 32) || racer > 5u || (fromRacer >= 0 && (int)racer != fromRacer)) return false;
        return gPeerRaceCalls.ReadCarDescription((int)racer, r);
    }
    return gPeerRaceCalls.ReadDriverFinish(r, fromRacer);
}

static void ClientFragment(int id, BitReader &r)
{
    // Each kind of record has its own list, because fragments of the two may arrive mixed and one
    // out of order drops the list.
    FragmentList *list = id == NET_R_BI_CARDESCRIPTION ? &ThePeerClient.Descriptions : &ThePeerClient.Finishes;
    if (NetReceiveFragment(r, list) != NET_FRAGMENT_COMPLETE) return;
    uint8_t record[NET_MESSAGE_BYTES];
    const int bits = NetReassembleMessage(record, list);
    ReadFragmentedRecord(id, record, bits, -1);
}

static void HostFragment(const HostClientEntry &e, int id, BitReader &r)
{
    // The key indexes the fragment lists directly. It is not negative, since FindClient found the
    // entry, but a key past the arrays has no list and its fragments are ignored.
    if (e.Key >= PEER_FRAGMENT_KEYS) return;
    FragmentList *list = id == NET_R_BI_CARDESCRIPTION ? &ThePeerHost.Descriptions[e.Key] : &ThePeerHost.Finishes[e.Key];
    if (NetReceiveFragment(r, list) != NET_FRAGMENT_COMPLETE) return;
    uint8_t record[NET_MESSAGE_BYTES];
    const int bits = NetReassembleMessage(record, list);
    // Passed on only after the race accepted the whole record, then cut into new fragments for
    // every client but the sender.
    if (ReadFragmentedRecord(id, record, bits, e.RacerNumber)) SendFragments(id, record, bits, -1, e.Key);
}

// ---------------------------------------------------------------- receiving

// Copies a packet into a message buffer and returns its id; -1 for a packet
// that is empty or longer than a buffer, or of an id past the catalogue.
static int CopyMessage(const uint8_t *bytes, int length, uint8_t *buffer)
{
    // The length is tested before the copy, since the caller's buffer holds NET_MESSAGE_BYTES.
    if (bytes == nullptr || length <= 0 || length > NET_MESSAGE_BYTES) return -1;
    std::memcpy(buffer, bytes, (size_t)length);
    return buffer[0] < NET_MESSAGE_TYPES ? buffer[0] : -1;
}

static void ClientWelcome(BitReader &r)
{
    PeerClient &c = ThePeerClient;
    uint32_t key, racer, host;
    r.ReadBits(&key, 32);
    r.ReadBits(&racer, 32);
    r.ReadBits(&host, 32);
    // Taken only in state 2, so a second welcome is ignored once the first has moved the client to
    // state 3. Client and host must be different racers.
    if (r.Failed || c.State != 2 || racer > 5u || host > 5u || racer == host) return;
    if (gPeerRaceCalls.ReadRaceSetup == nullptr || !gPeerRaceCalls.ReadRaceSetup((int)racer, (int)host, r)) return;
    // Stored only after the race setup was read, so a refused welcome leaves the client in state 2
    // with its numbers unchanged.
    c.Key = (int32_t)key;
    c.RacerNumber = (int32_t)racer;
    c.HostRacerNumber = (int32_t)host;
    SendCarDescriptionTo(FRAGMENTS_TO_HOST, c.RacerNumber);
    c.State = 3;
    PeerSendClientState(3);
}

void NetClientReceive(const uint8_t *bytes, int length, bool reliable)
{
    uint8_t buffer[NET_MESSAGE_BYTES];
    const int id = CopyMessage(bytes, length, buffer);
    if (id < 0) return;
    BitReader r(buffer, length);
    r.BitPosition = 8;  // after the id
    // Counted once the id is known to be valid, even if a handler then refuses the contents.
    NetStatsReceived(id, length, reliable);
    PeerClient &c = ThePeerClient;
    const PeerRaceCalls &race = gPeerRaceCalls;
    switch (id)
    {
    case NET_R_SC_WELCOME:
        ClientWelcome(r);
        break;
    case NET_R_BI_CARDESCRIPTION:
    case NET_R_BI_DRIVERFINISH:
        ClientFragment(id, r);
        break;
    case NET_U_BI_CARSPAM:
    {
        // World time is read here because the combined message below has an echoed stamp in front
        // of it; ClientCarState takes over after it in both cases.
        const float worldTime = ReadFloat(r);
        if (!r.Failed) ClientCarState(r, worldTime);
        break;
    }
    case NET_U_SC_CARSPAMCLOCKSYNC:
    {
        const float echoed = ReadFloat(r);
        const float worldTime = ReadFloat(r);
        // The echoed stamp is a time this client sent earlier. An equal or older one, as from a
        // duplicate or late packet, is dropped with the car state behind it.
        if (r.Failed || !(echoed > c.LastEchoedStamp)) break;
        c.LastEchoedStamp = echoed;
        ClientCarState(r, worldTime);
        // Runs even when ClientCarState ignored the car, since the echo is newer either way.
        if (gPeerSessionHooks.ClockSync != nullptr) gPeerSessionHooks.ClockSync(echoed, worldTime);
        break;
    }
    case NET_U_BI_SCORE:
        // The -1 says that the record comes from the host and is not tied to one client's racer.
        race.ReadScore(r, -1);
        break;
    case NET_U_SC_SYNCANIMATION:
    {
        uint32_t sequence;
        // The message is unreliable and may come late: after number 7, a 6 or a second 7 is
        // dropped.
        if (!r.ReadBits(&sequence, 32) || sequence <= c.LastAnimationSequence) break;
        c.LastAnimationSequence = sequence;
        race.SyncAnimation(r);
        break;
    }
    case NET_R_BI_KEEPALIVE:
        // In this function only a keep-alive renews the time; other messages from the host leave
        // it alone.
        c.LastHeard = Now();
        break;
    case NET_R_SC_SERVERQUIT:
        if (gPeerSessionHooks.HostQuit != nullptr) gPeerSessionHooks.HostQuit();
        break;
    case NET_R_SC_CLIENTLEFT:
    {
        uint32_t racer, closed;
        r.ReadBits(&racer, 32);
        r.ReadBits(&closed, 1);
        if (!r.Failed && racer <= 5u) race.RacerLeft((int)racer, closed != 0);
        break;
    }
    case NET_R_SC_SSTATECHANGE:
    {
        // The start stays 0 for every state but 6, so the hook gets 0.0 then.
        uint32_t state, start = 0;
        r.ReadBits(&state, 32);
        if (state == 6) r.ReadBits(&start, 32);
        // Also drops a state 6 whose start time is missing, before LastHostState changes.
        if (r.Failed || state < 1 || state > 6) break;
        c.LastHostState = (int32_t)state;
        if (gPeerSessionHooks.HostState != nullptr) gPeerSessionHooks.HostState((int)state, BitsFloat(start));
        break;
    }
    case NET_R_BI_DATACRC:
        race.ReadDataCrc(r, -1);
        break;
    case NET_R_SC_GETAWAYLEADER:
        race.OnGetawayLeader(r);
        break;
    case NET_R_SC_GETAWAYLOST:
        race.OnGetawayLost(r);
        break;
    case NET_R_SC_RESTARTLOAD:
    {
        uint32_t racer;
        if (r.ReadBits(&racer, 32) && racer <= 5u) race.RestartRacer((int)racer);
        break;
    }
    default:  // 3, 9 and 12 go to the host only
        break;
    }
}

void NetHostReceive(int key, const uint8_t *bytes, int length, bool reliable)
{
    HostClientEntry *e = ThePeerHost.FindClient(key);
    uint8_t buffer[NET_MESSAGE_BYTES];
    // A key without an entry is treated like a bad packet: it is dropped and not counted.
    const int id = e != nullptr ? CopyMessage(bytes, length, buffer) : -1;
    if (id < 0) return;
    BitReader r(buffer, length);
    r.BitPosition = 8;  // after the id
    NetStatsReceived(id, length, reliable);
    const PeerRaceCalls &race = gPeerRaceCalls;
    switch (id)
    {
    case NET_R_BI_CARDESCRIPTION:
    case NET_R_BI_DRIVERFINISH:
        HostFragment(*e, id, r);
        break;
    case NET_U_BI_CARSPAM:
        // The original bytes go along because the host relays the message unchanged.
        HostCarState(*e, bytes, length, r);
        break;
    case NET_U_CS_CLOCKSYNC:
    {
        const float stamp = ReadFloat(r);
        if (r.Failed) break;
        // The stamp is the host's own time come back, so half the difference is the one-way delay,
        // rounded to milliseconds: a stamp of 10.0 at time 10.1 gives 50.
        const double latency = std::floor(((double)NowSeconds() - stamp) * 0.5 * 1000.0 + 0.5);
        // An answer that arrives out of order does not replace a newer measurement.
        if (stamp > e->LastClockStamp)
        {
            e->LastClockStamp = stamp;
            // Limited to the 16 bits of the field before the cast; a negative result becomes 0.
            e->Latency = (uint16_t)(latency < 0.0 ? 0 : latency > 65535.0 ? 65535 : latency);
        }
        break;
    }
    case NET_U_BI_SCORE:
        // The race checks the score against the sender's racer first; only an accepted one is
        // relayed, in its original bytes.
        if (race.ReadScore(r, e->RacerNumber)) SendBytesToOthers(e->Key, id, bytes, length, false);
        break;
    case NET_R_BI_DATACRC:
        if (race.ReadDataCrc(r, e->RacerNumber)) SendBytesToOthers(e->Key, id, bytes, length, true);
        break;
    case NET_R_BI_KEEPALIVE:
        // As on the client side, only keep-alives renew this time here.
        e->LastHeard = Now();
        break;
    case NET_R_CS_CLIENTQUIT:
        if (gPeerSessionHooks.ClientQuit != nullptr) gPeerSessionHooks.ClientQuit(e->Key);
        break;
    case NET_R_CS_CSTATECHANGE:
    {
        uint32_t state;
        // A client may report only states 3 to 7; anything else leaves its entry as it was.
        if (!r.ReadBits(&state, 32) || state < 3 || state > 7) break;
        // Kept before the overwrite, because the restart test needs the previous state: 3 to 4 is
        // ordinary loading, while 6 to 4 is a restart.
        const int old = e->ClientState;
        e->ClientState = (int32_t)state;
        // A client loading again after a restart: the others reload its racer too.
        if (state == 4 && old != 3)
        {
            race.RestartRacer(e->RacerNumber);
            // The sender is skipped, as it is already loading again.
            PeerSendRestartLoad(e->Key, e->RacerNumber);
        }
        break;
    }
    default:  // the host's own messages come back from no client
        break;
    }
}
