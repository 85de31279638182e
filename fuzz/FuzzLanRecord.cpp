// Fuzz target: datagrams of any length and content as the LAN directory's
// service takes them (from senders on the loopback network, this machine's
// own address among them), each followed by a list of its game at a capacity
// the input chooses, a look-up and the expiry pass; the clock moves with the
// input. No socket is opened.
#include "FuzzNetMemory.h"
#include "net/lib/LanDirectory.h"
#include "net/lib/NetAddress.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static uint32_t sNow;
static uint32_t FuzzClock()
{
    return sNow;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384) return 0;
    // Held to loopback: this machine's address is 127.0.0.1 without asking the system.
    setenv("VX_NET_LOOPBACK_ONLY", "1", 1);
    gLanDirectoryClock = FuzzClock;
    sNow = 1000;
    LanDirectory *d = new LanDirectory();
    NetLockInit(&d->Lock);
    d->Entries = 6;
    d->Table = new LanEntry[(size_t)d->Entries]();
    // One own announcement, so its id can be heard back.
    LanAnnouncement *own = new LanAnnouncement();
    std::memcpy(own->Entry.Record.Magic, "gZJ", 3);
    own->Entry.Record.Lifetime = 10;
    std::memcpy(own->Entry.Record.AnnouncementId, "\0\0\0\1", 4);
    std::strcpy(own->Entry.Record.GameId, "QRVH2");
    std::strcpy(own->Entry.Record.Name, "OWN");
    d->Own = own;
    std::vector<char> list;
    size_t at = 0;
    // Each datagram: sender and port (1 byte), length (2 bytes), capacity (1 byte), clock step (1 byte), then its bytes.
    while (at + 5 <= size)
    {
        const uint32_t sender = 0x7F000000u | (data[at] & 3u);
        const uint16_t port = (data[at] & 4) != 0 ? 9999 : 4000;
        const int length = (int)(data[at + 1] | data[at + 2] << 8) % 512;
        const int capacity = data[at + 3] * 4;
        sNow += (uint32_t)data[at + 4] * 250u;
        at += 5;
        const int take = (int)(size - at) < length ? (int)(size - at) : length;
        std::vector<uint8_t> datagram(data + at, data + at + take);
        at += (size_t)take;
        const PlatformSocketAddress from = SocketAddressMake(sender, port);
        LanDirectoryTake(d, datagram.data(), take, from, sNow);
        LanDirectoryService(d);
        list.assign((size_t)capacity + 1, '\x7f');
        const int lines = LanDirectoryList(d, take >= 40 ? (const char *)nullptr : "QRVH2", "", list.data(), capacity,
                                           (sender & 1) != 0);
        if (capacity < LAN_MIN_LIST_CAPACITY ? lines != -1 : (lines < 0 || list[(size_t)capacity] != '\x7f' ||
                                                                 std::memchr(list.data(), 0, (size_t)capacity) == nullptr))
            std::abort();
        LanDirectoryLookup(d, "QRVH2", nullptr, nullptr, 0);
    }
    while (d->Own != nullptr)
    {
        LanAnnouncement *next = d->Own->Next;
        delete d->Own;
        d->Own = next;
    }
    NetLockDelete(&d->Lock);
    delete[] d->Table;
    delete d;
    return 0;
}
