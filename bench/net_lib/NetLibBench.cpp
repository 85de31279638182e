// The network library's per-frame work: a lobby-sized tag-field record of 40
// fields built, searched and merged; the stable sort of a 1023-entry list in
// reverse order (the worst case of runs of one); and 100-byte datagrams sent
// and received over the loopback socket (one item: one send and its receive);
// lobby messages framed by the lobby channel, sent to a loopback peer that
// returns them, and read back (one item: one framed message either way).
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/ListMergeSort.h"
#include "net/lib/NetSocket.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kFields = 40;

// Fills the record with alternating kinds of field: FIELD2 gets the number 2000, FIELD3 the text.
// The build, find and merge benchmarks all start from this content.
void BuildRecord(char *record, int capacity)
{
    // The record is a string, so a zero first byte empties it. Without this a reused buffer would
    // still hold the fields of the pass before.
    record[0] = 0;
    char name[16];
    for (int i = 0; i < kFields; i++)
    {
        std::snprintf(name, sizeof(name), "FIELD%d", i);
        if (i % 2 == 0)
            TagFieldSetInt(record, capacity, name, i * 1000);
        else
            TagFieldSetString(record, capacity, name, "racer name");
    }
}

void BM_TagFieldBuild(benchmark::State &state)
{
    static char record[4096];
    for (auto _ : state)
    {
        BuildRecord(record, sizeof(record));
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TagFieldBuild);

void BM_TagFieldFindEveryField(benchmark::State &state)
{
    static char record[4096];
    BuildRecord(record, sizeof(record));
    char names[kFields][16];
    // The names are formatted before timing starts, so only the lookups are measured. They are in
    // lower case while the record was built with upper case, so a field is found only by a search
    // that ignores case.
    for (int i = 0; i < kFields; i++) std::snprintf(names[i], sizeof(names[i]), "field%d", i);
    for (auto _ : state)
    {
        int sum = 0;
        // Adding up the values and handing the sum to DoNotOptimize keeps the compiler from
        // dropping the lookups.
        for (int i = 0; i < kFields; i++) sum += TagFieldGetInt(TagFieldFind(record, names[i]), 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_TagFieldFindEveryField);

void BM_TagFieldMerge(benchmark::State &state)
{
    static char source[4096];
    // Twice the size of the source, so there is room for the two starting fields as well as the
    // merged ones.
    static char record[8192];
    BuildRecord(source, sizeof(source));
    for (auto _ : state)
    {
        // The target is reset to two fields each time; otherwise every pass after the first would
        // merge into a record that already holds all of the source's fields.
        std::strcpy(record, "ROOM=3\nNAME=lobby\n");
        benchmark::DoNotOptimize(TagFieldMerge(record, sizeof(record), source));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TagFieldMerge);

// Orders by the sign of the difference. The values sorted here run from 1 to 1023, so the
// subtraction stays within -1022 to 1022 and cannot overflow.
int CompareInts(void *, const void *a, const void *b)
{
    return *(const int *)a - *(const int *)b;
}

void BM_ListMergeSortReversed1023(benchmark::State &state)
{
    std::vector<int> items(1023);
    for (auto _ : state)
    {
        // The sort works in place, so the reverse order, 1023 down to 1, has to be written again
        // before each pass. This refill is part of the measured time.
        for (int i = 0; i < 1023; i++) items[i] = 1023 - i;
        ListMergeSort(nullptr, items.data(), 1023, sizeof(int), CompareInts);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListMergeSortReversed1023);

void BM_LoopbackDatagram100(benchmark::State &state)
{
    NetSocket *sender = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
    NetSocket *receiver = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
    PlatformSocketAddress address = {};
    address.Family = NET_FAMILY_IPV4;
    address.Address[0] = 127;
    address.Address[3] = 1;
    if (sender == nullptr || receiver == nullptr || SocketBind(receiver, &address, sizeof(address)) != 0)
    {
        state.SkipWithError("no loopback datagram sockets");
        return;
    }
    // The port was left zero for the bind, so the system chose one. This query writes the bound
    // address back over the same structure, which then serves as the destination of every send.
    int n = sizeof(address);
    SocketInfo(receiver, NET_TAG('b', 'i', 'n', 'd'), &address, &n);
    char payload[100] = {};
    // Larger than the payload, so a datagram of the wrong length shows up in the returned count.
    char buffer[128];
    for (auto _ : state)
    {
        SocketSend(sender, payload, sizeof(payload), 0, &address, sizeof(address));
        // Zero is taken as nothing arrived yet and the receive is tried again; any other result
        // than 100, a negative one included, ends the run.
        int got = 0;
        while (got == 0) got = SocketReceive(receiver, buffer, sizeof(buffer), 0, nullptr, nullptr);
        if (got != (int)sizeof(payload))
        {
            state.SkipWithError("a datagram was lost or cut");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    SocketClose(sender);
    SocketClose(receiver);
    NetSocket *head = SocketLiveHead();
    SocketIdleSweep(&head);
}
BENCHMARK(BM_LoopbackDatagram100);

// Moves every byte that arrives on one raw socket back out of it.
bool EchoSome(PlatformSocket link)
{
    uint8_t buffer[16384];
    const int got = PlatformSocketReceive(link, buffer, sizeof(buffer), nullptr, nullptr);
    // Nothing waiting, a closed link and an error all end here alike; the caller tells them apart
    // by the channel's status.
    if (got <= 0) return false;
    // A send may take only part of the bytes, so the loop goes on from where the last one stopped
    // until all of them are out.
    for (int sent = 0; sent < got;)
    {
        const int n = PlatformSocketSend(link, buffer + sent, got - sent, nullptr, 0);
        if (n < 0) return false;
        sent += n;
    }
    return true;
}

void BM_LobbyFramedMessages64(benchmark::State &state)
{
    PlatformSocket listener = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
    PlatformSocketAddress address = {};
    address.Family = NET_FAMILY_IPV4;
    address.Address[0] = 127;
    address.Address[3] = 1;
    // Bound with port zero as well; PlatformSocketName puts the chosen port into the address for
    // the connect below.
    int n = sizeof(address);
    if (listener == PLATFORM_SOCKET_NONE || PlatformSocketBind(listener, &address, sizeof(address)) != 0 ||
        PlatformSocketListen(listener, 1) != 0 || PlatformSocketName(listener, &address, &n) != 0)
    {
        state.SkipWithError("no loopback listener");
        return;
    }
    LobbyChannel *channel = LobbyChannelCreate();
    // The address holds the port in network byte order, and the swap turns it round for the
    // channel. Port 5000 is 0x1388 and reads as 0x8813 on a little-endian machine; the shifts give
    // 0x881388 and the cast keeps 0x1388.
    LobbyChannelConnect(channel, nullptr, 0x7F000001u, (uint16_t)(address.Port >> 8 | address.Port << 8));
    PlatformSocket link = PLATFORM_SOCKET_NONE;
    // Both ends of the connection are driven from this one thread, so each round updates the
    // channel and then tries to accept. The loop ends once the link exists and the status is 3, or
    // after 100000 rounds.
    for (int i = 0; i < 100000 && (link == PLATFORM_SOCKET_NONE || LobbyChannelControl(channel, LobbyTag("stat")) != 3); i++)
    {
        LobbyChannelUpdate(channel);
        if (link == PLATFORM_SOCKET_NONE) link = PlatformSocketAccept(listener, nullptr, nullptr);
    }
    LobbyChannelRead(channel, nullptr, nullptr, nullptr, 0);   // the "connected" notice
    if (link == PLATFORM_SOCKET_NONE)
    {
        state.SkipWithError("the channel did not connect");
        return;
    }
    char body[100];
    // The body is a string of 99 letters and its terminator; the sends below pass -1 in place of a
    // length.
    std::memset(body, 'b', sizeof(body) - 1);
    body[sizeof(body) - 1] = 0;
    for (auto _ : state)
    {
        // All 64 messages are handed to the channel before the first is read back.
        for (int m = 0; m < 64; m++) LobbyChannelSend(channel, LobbyTag("user"), 0, body, -1);
        int read = 0;
        for (long spins = 0; read < 64; spins++)
        {
            // The status is checked on every turn and the turns are limited, so a broken link ends
            // the benchmark instead of hanging it.
            if (spins > 50000000L || LobbyChannelControl(channel, LobbyTag("stat")) != 3)
            {
                state.SkipWithError("the loopback link failed");
                break;
            }
            // The result is not needed: false often means only that no bytes have arrived yet.
            EchoSome(link);
            // Cleared on every turn so that a tag from an earlier read cannot be counted again.
            // Messages with other tags are read and passed over.
            uint32_t tag = 0;
            if (LobbyChannelRead(channel, &tag, nullptr, nullptr, 0) >= 0 && tag == LobbyTag("user")) read++;
        }
        // The break above leaves only the inner loop; this one ends the measurement.
        if (read < 64) break;
    }
    // 64 messages out and 64 back make 128 for each iteration.
    state.SetItemsProcessed(state.iterations() * 128);
    LobbyChannelDestroy(channel);
    PlatformSocketClose(link);
    PlatformSocketClose(listener);
}
BENCHMARK(BM_LobbyFramedMessages64);

}  // namespace
