/*
 * Carries typed records over one packet transport and measures the connection while doing so.
 * GameLinkSend walks the caller's records and puts a trailer behind each payload; incoming
 * datagrams have that trailer stripped and wait as records in the link's buffer until
 * GameLinkReceive takes them. The transport's notification runs GameLinkService, which reads,
 * updates the statistics and sends keep-alives. The link's lock guards this work, and a
 * notification that finds it taken leaves a count that the sender serves before letting go.
 * Results given to the game pass through the network record, and in playback the transport is left
 * alone.
 */
#include "net/lib/GameLink.h"

#include "base/core/BigEndian.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetRecordLinks.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

static const uint32_t kActivityMs = 100;
static const uint32_t kActiveAgainMs = 50;
// Compared with the answer to a zero-length Send, which is the queue length plus one, so 7 allows
// six waiting packets.
static const int kKeepAliveQueueMax = 7;

// Guards the transports' owner field against a link going while its
// transport's thread brings news: held only for a look and a try, never waited on.
static std::mutex gOwners;

static uint32_t LinkNow(GameLink *link)
{
    // Without a transport the clock stands at 0, and so do the times taken from it.
    return link->Transport != nullptr ? link->Transport->Ops.Time(link->Transport) : 0;
}

static uint8_t *RecordData(LinkPacketRecord *record)
{
    return (uint8_t *)record + LINK_RECORD_HEAD;
}

// The transport's traffic counters; only the IP kinds keep them.
static void TransportCounters(const CommTransport *t, uint32_t *bytes, uint32_t *packets)
{
    *bytes = 0;
    *packets = 0;
    if (t == nullptr) return;
    if (std::strcmp(t->KindName, "TCP") == 0 || std::strcmp(t->KindName, "SRP") == 0 ||
        std::strcmp(t->KindName, "UDP ") == 0)
    {
        // The name check is what makes this cast valid: other kinds have a different body behind
        // the common header.
        const CommIpTransport *ip = static_cast<const CommIpTransport *>(t);
        *bytes = ip->BytesSent;
        *packets = ip->PacketsSent;
    }
}

// Active and idle times: an active side with nothing done for 100 ms turns
// idle, an idle side that has been so for 100 ms turns active again when
// something happened within the last 50 ms. The newer of the two is the state.
static void UpdateActivity(uint32_t now, uint32_t last, uint32_t *activeSince, uint32_t *idleSince)
{
    // The signed difference keeps the order right when the tick count wraps: active since 5 and
    // idle since 0xFFFFFFF0 give 21, so active. Equal times count as idle, which is how a new link
    // starts.
    const bool active = (int32_t)(*activeSince - *idleSince) > 0;
    if (active)
    {
        // Both tests must pass, so a state lasts more than 100 ms before it can change. Active
        // since 1000 with the last traffic at 1050 turns idle at 1151, not at 1150.
        if (now - *activeSince > kActivityMs && now - last > kActivityMs) *idleSince = now;
    }
    else if (now - *idleSince > kActivityMs && now - last <= kActiveAgainMs)
        *activeSince = now;
}

// Claims the transport, then allocates, and undoes the claim when that fails. Null means that no
// link was made; the transport is then still the caller's, even when ownsTransport was set.
GameLink *GameLinkCreate(CommTransport *transport, bool ownsTransport, int receiveSize)
{
    GameLink *link = CommNewTransport<GameLink>();
    if (link == nullptr) return nullptr;
    if (transport != nullptr)
    {
        // A transport carries one link: a second would take the first one's news.
        std::lock_guard<std::mutex> guard(gOwners);
        if (transport->Owner != nullptr)
        {
            CommDeleteTransport(link);
            return nullptr;
        }
        transport->Owner = link;
    }
    const int capacity = receiveSize > LINK_BUFFER_MIN ? receiveSize : LINK_BUFFER_MIN;
    link->Buffer = (uint8_t *)NetAlloc(capacity);
    if (link->Buffer == nullptr)
    {
        if (transport != nullptr)
        {
            std::lock_guard<std::mutex> guard(gOwners);
            transport->Owner = nullptr;
        }
        CommDeleteTransport(link);
        return nullptr;
    }
    link->Capacity = capacity;
    link->Transport = transport;
    link->OwnsTransport = ownsTransport;
    const uint32_t now = LinkNow(link);
    link->LastSend = link->LastBlockSent = link->LastBlockReceived = now;
    link->HistoryStart = now;
    GameLinkStatusBlock &s = link->Status;
    s.Now = s.CreationTime = s.LastSendTime = s.LastReceiveTime = now;
    s.SendActiveSince = s.ReceiveActiveSince = s.SendIdleSince = s.ReceiveIdleSince = now;
    s.StatisticsTime = s.LastTimingTime = now;
    // Seeded as one sample of 200 ms. A first real sample of 100 in the current record then
    // averages (100 + 200) / 2 = 150.
    for (GameLinkHistoryRecord &h : s.History) h = {200, 200, 200, 1};
    NetLockInit(&link->Lock);
    if (transport != nullptr)
    {
        // Traffic the transport carried before this link existed is left out of the first rate.
        TransportCounters(transport, &link->TransportBytesMark, &link->TransportPacketsMark);
        // Installed last, because from here on the transport may call GameLinkNotify, which needs
        // the lock and the buffer ready.
        transport->Ops.SetNotify(transport, GameLinkNotify);
    }
    return link;
}

// Order matters: the callback goes first, then the owner field, then the wait on the lock, and
// memory is freed last. GameLinkNotify tries the lock while it holds gOwners, so once the owner is
// null a service still running already holds the lock, and no new one can begin.
void GameLinkDestroy(GameLink *link)
{
    if (link == nullptr) return;
    CommTransport *t = link->Transport;
    if (t != nullptr)
    {
        NetUnrecorded unrecorded;
        t->Ops.SetNotify(t, nullptr);
        {
            std::lock_guard<std::mutex> guard(gOwners);
            t->Owner = nullptr;
        }
        // A service the transport's thread began before is waited for.
        NetLockAcquire(&link->Lock);
        NetLockRelease(&link->Lock);
        // A transport that is not owned stays open for the caller, with its callback and owner
        // cleared and ready for another link.
        if (link->OwnsTransport) t->Ops.Destroy(t);
    }
    FreeMemoryThunk(link->Buffer);
    NetLockDelete(&link->Lock);
    CommDeleteTransport(link);
}

// Sends payload, optional timing block and type byte as one datagram. The trailer is written in
// place behind the payload, so the record must have room for up to 13 bytes more than Length.
// Length and Type themselves are not changed, so a refused record can be offered again. The caller
// holds the link's lock.
int GameLinkSendPacket(GameLink *link, LinkPacketRecord *record)
{
    CommTransport *t = link->Transport;
    const uint32_t now = LinkNow(link);
    if (record->Length > LINK_DATA_MAX) return -1;
    if (t == nullptr) return 0;
    uint8_t *data = RecordData(record);
    int length = record->Length;
    const bool unreliable = (record->Type & ~LINK_TYPE_TIMING) == LINK_TYPE_UNRELIABLE;
    // A block goes along when the type asks for one, or when the last one sent is older than the
    // interval.
    const bool block = (record->Type & LINK_TYPE_TIMING) != 0 || now - link->LastBlockSent > LINK_TIMING_INTERVAL_MS;
    uint8_t type = (uint8_t)(record->Type & ~LINK_TYPE_TIMING);
    if (block)
    {
        uint8_t *b = data + length;
        // The peer's clock is sent back advanced by the time it was held here, so the wait does
        // not count as travel. A peer clock of 5000 taken at 200 and answered at 230 goes out as
        // 5030; arriving at the peer's 5080 it gives a sample of 50.
        WriteBigEndianNumber(b, link->PeerClock + (now - link->LastBlockReceived), 4);
        WriteBigEndianNumber(b + 4, now, 4);
        // Half of round trip plus deviation, rounded up: 60 and 15 give 38.
        WriteBigEndianNumber(b + 8, (uint32_t)((link->RoundTrip + link->Deviation + 1) / 2), 2);
        WriteBigEndianNumber(b + 10, 0, 2);
        length += LINK_TIMING_BYTES;
        type |= LINK_TYPE_TIMING;
    }
    // The type stands last, so the receiver can take the trailer off from the end without knowing
    // the payload's length.
    data[length] = type;
    const int result = t->Ops.Send(t, data, length + 1, unreliable ? COMM_SEND_UNRELIABLE : 0);
    // Counted only when the transport took the packet. After a refusal LastBlockSent keeps its old
    // time, so a block that was due is still due at the next try.
    if (result > 0)
    {
        link->LastSend = now;
        if (block) link->LastBlockSent = now;
        link->SecondBytes += (uint32_t)length + 1;
        link->Status.BytesSent += (uint32_t)length + 1;
        link->SecondPackets++;
        link->Status.LastSendTime = now;
        UpdateActivity(now, now, &link->Status.SendActiveSince, &link->Status.SendIdleSince);
    }
    return result;
}

// Takes the peer's clock and estimate, turns the echoed time into a round trip sample and blends
// it into the running values and the history.
static void TakeTimingBlock(GameLink *link, const uint8_t *b, uint32_t arrival)
{
    GameLinkStatusBlock &s = link->Status;
    link->PeerClock = ReadBigEndianNumber(b + 4, 4);
    link->PeerEstimate = (uint16_t)ReadBigEndianNumber(b + 8, 2);
    s.PeerRoundTrip = link->PeerEstimate;
    // Only the low 16 bits count, read as signed, which survives their wrap: arrival 0x10005 and
    // echo 0xFFF0 give 0x15, or 21 ms.
    const int sample = (int16_t)(uint16_t)((arrival & 0xffffu) - ReadBigEndianNumber(b, 4));
    int32_t m = (int32_t)(arrival - link->LastBlockReceived);
    // The gap since the last block is the sample's weight; the floor of 10 lets blocks that come
    // close together still count a little.
    if (m < 10) m = 10;
    // Set before the sample is judged, since it belongs with PeerClock: the next block sent needs
    // the pair even when this sample is thrown away.
    link->LastBlockReceived = arrival;
    if (sample < 0 || sample > LINK_SAMPLE_MAX_MS) return;
    if (m >= LINK_RESET_AFTER_MS)
    {
        link->RoundTrip = sample;
        link->Deviation = 0;
    }
    else
    {
        // The deviation comes first because it needs the old round trip. With m a quarter of the
        // reset time, round trip 100, deviation 20 and sample 140, the deviation becomes (40 + 60)
        // / 4 = 25 and the round trip (300 + 140) / 4 = 110. A gap of the full reset time or more
        // takes the sample as it is.
        link->Deviation = (m * std::abs(sample - link->RoundTrip) + link->Deviation * (LINK_RESET_AFTER_MS - m)) /
                          LINK_RESET_AFTER_MS;
        link->RoundTrip = (link->RoundTrip * (LINK_RESET_AFTER_MS - m) + sample * m) / LINK_RESET_AFTER_MS;
    }
    link->RoundTripSum = link->RoundTrip + link->Deviation;
    s.RoundTrip = (uint32_t)link->RoundTripSum;
    GameLinkHistoryRecord &h = s.History[s.HistoryIndex];
    if (arrival - link->HistoryStart < LINK_TIMING_INTERVAL_MS)
    {
        if (sample < h.Minimum) h.Minimum = (uint16_t)sample;
        if (sample > h.Maximum) h.Maximum = (uint16_t)sample;
        // Running mean: an average of 100 over 3 samples and a new 140 give 440 / 4 = 110.
        h.Average = (uint16_t)(((uint32_t)sample + (uint32_t)h.Average * h.Count) / (h.Count + 1u));
        h.Count++;
    }
    else
    {
        // The interval is over: this sample opens the next record, which replaces the oldest once
        // the history has gone round.
        s.HistoryIndex = (s.HistoryIndex + 1) % LINK_HISTORY;
        s.History[s.HistoryIndex] = {(uint16_t)sample, (uint16_t)sample, (uint16_t)sample, 1};
        link->HistoryStart = arrival;
    }
    s.LastTimingTime = arrival;
}

// One datagram into the receive buffer; 1 when one was read.
static int ReadDatagram(GameLink *link)
{
    CommTransport *t = link->Transport;
    // The datagram is read straight to its final place behind the waiting records, so without
    // enough room it stays in the transport's queue.
    if (t == nullptr || link->Capacity - link->Fill < LINK_READ_ROOM) return 0;
    LinkPacketRecord *record = (LinkPacketRecord *)(link->Buffer + link->Fill);
    uint8_t *data = RecordData(record);
    uint32_t arrival = 0;
    int length = t->Ops.Receive(t, data, LINK_DATAGRAM_MAX + 1, &arrival);
    if (length <= 0 || length > LINK_DATAGRAM_MAX) return 0;
    GameLinkStatusBlock &s = link->Status;
    const uint32_t now = LinkNow(link);
    s.ReceiveGeneration++;
    s.LastReceiveTime = now;
    s.BytesReceived += (uint32_t)length;
    UpdateActivity(now, now, &s.ReceiveActiveSince, &s.ReceiveIdleSince);
    length--;
    // The last byte is the type. The timing block, if flagged, lies just before it and is used
    // whatever the type is.
    uint8_t type = data[length];
    if ((type & LINK_TYPE_TIMING) != 0)
    {
        // A block longer than what came is noise: the datagram is dropped.
        if (length < LINK_TIMING_BYTES) return 1;
        length -= LINK_TIMING_BYTES;
        type &= (uint8_t)~LINK_TYPE_TIMING;
        TakeTimingBlock(link, data + length, arrival);
    }
    record->Length = (uint16_t)length;
    record->Type = type;
    record->Unused = 0;
    switch (type)
    {
    case LINK_TYPE_ECHO:
        if (length >= 2)
        {
            // A count of the answers still to come, low byte first. A 3 is answered with 2, the
            // peer answers 1, this side 0, and there it ends. The reply reuses the record's room,
            // since Fill has not moved.
            const uint16_t word = (uint16_t)(data[0] | data[1] << 8);
            if (word > 0)
            {
                data[0] = (uint8_t)(word - 1);
                data[1] = (uint8_t)((word - 1) >> 8);
                GameLinkSendPacket(link, record);
            }
        }
        break;
    case LINK_TYPE_DISCONNECT: t->Ops.Disconnect(t); break;
    case LINK_TYPE_NOTHING: break;
    default:
        // Eight bytes of head plus the payload, rounded up to four: 5 bytes of payload give 16.
        // Moving Fill is what keeps the record; the types handled above leave it, so the next
        // datagram overwrites them.
        record->Size = (uint32_t)(length + 11) & ~3u;
        link->Fill += (int32_t)record->Size;
        break;
    }
    return 1;
}

// Reads datagrams until none is left or the buffer is full, unless a read
// is already in progress.
static void ReadDatagrams(GameLink *link)
{
    // InReceive keeps a nested call out, which would otherwise write at the same Fill as the read
    // under way.
    while (link->InReceive == 0)
    {
        link->InReceive = 1;
        const int read = ReadDatagram(link);
        link->InReceive = 0;
        if (read == 0) break;
    }
}

// The caller holds the link's lock. One pass reads what has arrived, refreshes the rates about
// once a second and sends a keep-alive after a silence.
void GameLinkService(GameLink *link)
{
    ReadDatagrams(link);
    link->PendingService = 0;
    CommTransport *t = link->Transport;
    if (t == nullptr) return;
    GameLinkStatusBlock &s = link->Status;
    const uint32_t now = LinkNow(link);
    s.ReceiveGeneration++;
    const uint32_t elapsed = now - s.StatisticsTime;
    if (elapsed >= 1000)
    {
        uint32_t bytes = 0;
        uint32_t packets = 0;
        TransportCounters(t, &bytes, &packets);
        // Scaled by the real time passed: 3000 bytes in 1500 ms are 2000 per second. The product
        // is 64 bits wide so that it cannot overflow.
        s.BytesPerSecond = (uint32_t)((uint64_t)link->SecondBytes * 1000 / elapsed);
        s.PacketsPerSecond = (uint32_t)((uint64_t)link->SecondPackets * 1000 / elapsed);
        // Each packet adds 41 bytes to the transport's own count: 10 packets with 500 bytes in
        // 1000 ms give 910. Kinds without counters give 0.
        const uint64_t traffic =
            (uint64_t)(packets - link->TransportPacketsMark) * 41 + (uint64_t)(bytes - link->TransportBytesMark);
        s.TransportPerSecond = (uint32_t)(traffic * 1000 / elapsed);
        link->TransportBytesMark = bytes;
        link->TransportPacketsMark = packets;
        link->SecondBytes = 0;
        link->SecondPackets = 0;
        s.StatisticsTime = now;
    }
    // Called with the last traffic times and not with now, so this is where a quiet side turns
    // idle.
    UpdateActivity(now, s.LastSendTime, &s.SendActiveSince, &s.SendIdleSince);
    UpdateActivity(now, s.LastReceiveTime, &s.ReceiveActiveSince, &s.ReceiveIdleSince);
    if (now - link->LastSend > LINK_KEEPALIVE_MS)
    {
        // A zero-length Send queues nothing and tells how full the queue is. An answer below 1
        // means the transport cannot send, and one above the limit means enough is waiting
        // already.
        const int waiting = t->Ops.Send(t, nullptr, 0, 0);
        if (waiting >= 1 && waiting <= kKeepAliveQueueMax)
        {
            LinkMessageRecord keepAlive = {};
            // No payload, but the timing bit forces a block, so a quiet link still measures its
            // round trip. A successful send also renews LastSend, which spaces the keep-alives.
            keepAlive.Head.Type = LINK_TYPE_TIMING;
            GameLinkSendPacket(link, &keepAlive.Head);
        }
    }
}

void GameLinkNotify(CommTransport *transport, int)
{
    if (transport == nullptr) return;
    GameLink *link = nullptr;
    {
        // The link is taken, or its count raised, only while it is still the owner.
        std::lock_guard<std::mutex> guard(gOwners);
        link = (GameLink *)transport->Owner;
        if (link == nullptr) return;
        // Tried and not waited for, because gOwners is shared by the links and a wait here would
        // hold up the others. The count raised instead is seen by SendLive before it releases the
        // lock.
        if (NetLockTry(&link->Lock) == 0)
        {
            __atomic_add_fetch(&link->PendingService, 1, __ATOMIC_ACQ_REL);
            return;
        }
    }
    // gOwners is free again by now; the link's lock alone keeps GameLinkDestroy from freeing the
    // link during the service.
    GameLinkService(link);
    NetLockRelease(&link->Lock);
}

// Sends records in order and returns the bytes of those taken, so the caller can go on from that
// offset. A total of 1 means a single record, whose own Length is used.
static int SendLive(GameLink *link, uint8_t *records, int totalLength)
{
    CommTransport *t = link->Transport;
    NetLockAcquire(&link->Lock);
    int at = 0;
    while (at + LINK_RECORD_HEAD <= totalLength || (totalLength == 1 && at == 0))
    {
        LinkPacketRecord *record = (LinkPacketRecord *)(records + at);
        // Leaves room behind the payload for the trailer and rounds to four: a Length of 10 gives
        // 36. The caller must lay out its records with the same step.
        const uint32_t size = ((uint32_t)record->Length + 27) & ~3u;
        // A record whose room runs past the bytes given is not touched.
        if (totalLength != 1 && at + (int)size > totalLength) break;
        record->Size = size;
        // A disconnect record is not sent as a packet; it closes the transport and counts as
        // taken.
        if ((record->Type & ~LINK_TYPE_TIMING) == LINK_TYPE_DISCONNECT)
        {
            if (t != nullptr) t->Ops.Disconnect(t);
        }
        else if (GameLinkSendPacket(link, record) < 1)
            break;
        at += (int)record->Size;
        if (totalLength == 1) break;
    }
    // Does the service that a notification had to leave while the lock was held here.
    if (__atomic_load_n(&link->PendingService, __ATOMIC_ACQUIRE) != 0) GameLinkService(link);
    NetLockRelease(&link->Lock);
    return at;
}

int GameLinkSend(GameLink *link, void *records, int totalLength)
{
    if (link == nullptr || records == nullptr || totalLength <= 0) return 0;
    const bool playback = NetRecordPlayback();
    int live = 0;
    // In playback nothing is sent, and the caller gets what NetRecordValue returns.
    if (!playback)
    {
        NetUnrecorded unrecorded;
        live = SendLive(link, (uint8_t *)records, totalLength);
    }
    return (int)NetRecordValue((uint32_t)live);
}

// The first whole records that fit in length bytes (one with length 1).
static int TakeRecords(GameLink *link, uint8_t *destination, int length)
{
    if (link->Fill == 0) return 0;
    int count = 0;
    if (length == 1)
        count = (int)((LinkPacketRecord *)link->Buffer)->Size;
    else if (length < link->Fill)
    {
        while (count < link->Fill)
        {
            const int size = (int)((LinkPacketRecord *)(link->Buffer + count))->Size;
            // Records are never split: with 20 and 16 bytes waiting, a length of 30 takes 20. If
            // even the first does not fit, nothing is taken and it stays.
            if (count + size > length) break;
            count += size;
        }
    }
    else
        count = link->Fill;
    if (count == 0) return 0;
    std::memcpy(destination, link->Buffer, (size_t)count);
    // The rest moves to the front, so the oldest record is at the buffer's start and the room at
    // the end is free for reading. The ranges may overlap, hence memmove.
    std::memmove(link->Buffer, link->Buffer + count, (size_t)(link->Fill - count));
    link->Fill -= count;
    return count;
}

int GameLinkReceive(GameLink *link, void *destination, int length)
{
    if (link == nullptr || destination == nullptr || length <= 0) return 0;
    const bool playback = NetRecordPlayback();
    int live = 0;
    if (!playback)
    {
        NetUnrecorded unrecorded;
        NetLockAcquire(&link->Lock);
        // The transport is read only when no record waits; otherwise the caller first gets what
        // the buffer holds.
        if (link->Fill == 0) ReadDatagrams(link);
        live = TakeRecords(link, (uint8_t *)destination, length);
        NetLockRelease(&link->Lock);
    }
    // A record asked for alone may be longer than the caller's length of 1:
    // the caller's room is the largest record.
    const int room = length == 1 ? (int)sizeof(LinkMessageRecord) : length;
    return NetRecordBytes(live, destination, room);
}

const GameLinkStatusBlock *GameLinkStatus(GameLink *link)
{
    if (link == nullptr) return nullptr;
    GameLinkStatusBlock block;
    if (!NetRecordPlayback())
    {
        NetUnrecorded unrecorded;
        CommTransport *t = link->Transport;
        uint32_t generation = 0;
        // Repeats when a datagram or a service changed the generation meanwhile, so Now is not a
        // time read before that news.
        do
        {
            generation = __atomic_load_n(&link->Status.ReceiveGeneration, __ATOMIC_ACQUIRE);
            link->Status.Now = LinkNow(link);
        } while (generation != __atomic_load_n(&link->Status.ReceiveGeneration, __ATOMIC_ACQUIRE));
        const int status = t != nullptr ? t->Ops.Status(t) : COMM_STATUS_IDLE;
        link->Status.Connecting = status == COMM_STATUS_PENDING ? 1 : 0;
        // A transport still connecting counts as usable too; without a transport both flags are 0.
        link->Status.Usable = status == COMM_STATUS_PENDING || status == COMM_STATUS_ONLINE ? 1 : 0;
        NetLockAcquire(&link->Lock);
        // Copied under the lock, so a service cannot change the block halfway through.
        block = link->Status;
        NetLockRelease(&link->Lock);
    }
    else
        std::memset(&block, 0, sizeof(block));
    NetRecordBytes((int)sizeof(block), &block, (int)sizeof(block));
    // The caller gets a pointer to this copy and not to the live block. It holds until the next
    // call for this link overwrites it or the link is destroyed.
    link->Reported = block;
    return &link->Reported;
}
