/*
 * Keeps a table of the games announced by broadcast on the local network and broadcasts this
 * program's own announcements. LanDirectoryService does the periodic work: it feeds received
 * datagrams to LanDirectoryTake, frees withdrawn and expired entries, and sends own announcements
 * that are due. The list, lookup and count functions only read the table, under the same lock. A
 * record with an empty Transport means withdrawal, both on the wire and in the table. One
 * directory is shared by its openers and counted by reference, and the last close sends the
 * withdrawals before freeing it.
 */
#include "net/lib/LanDirectory.h"

#include "net/lib/NetAddress.h"
#include "platform/Thread.h"

#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <new>

static uint32_t LiveClock()
{
    return PlatformMilliseconds();
}

// Expiry times are computed from this replaceable clock, read through Now.
uint32_t (*gLanDirectoryClock)() = LiveClock;

static LanDirectory *gShared;

// Three characters without a terminator, so it is compared and copied by size, never as a string.
static const char kMagic[3] = {'g', 'Z', 'J'};
static const char kQueryId[] = "?";

static uint32_t Now()
{
    return gLanDirectoryClock();
}

// a is later than b (the tick wraps).
static bool After(uint32_t a, uint32_t b)
{
    // The signed difference is right while the two ticks are less than 2^31 ms (about 24 days)
    // apart. With a = 5 and b = 0xFFFFFFFB the difference is 10, so a is later although its number
    // is smaller.
    return (int32_t)(a - b) > 0;
}

// Orders like strcmp but folds the ASCII letters A to Z; bytes above 127 are compared unchanged,
// as unsigned values.
int LanNameCompare(const char *a, const char *b)
{
    for (;; a++, b++)
    {
        int ca = (unsigned char)*a;
        int cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// True when the field holds a terminator.
static bool Terminated(const char *field, int size)
{
    return std::memchr(field, 0, (size_t)size) != nullptr;
}

// An empty name marks a free slot, which is why LanDirectoryTake refuses announcements without
// one.
static bool InUse(const LanEntry &e)
{
    return e.Record.Name[0] != 0;
}

static void FreeEntry(LanDirectory *d, LanEntry &e)
{
    e.Record.Name[0] = 0;
    e.Record.GameId[0] = 0;
    d->Changes++;
}

static uint32_t IdOf(const LanRecord &r)
{
    return (uint32_t)r.AnnouncementId[0] << 24 | (uint32_t)r.AnnouncementId[1] << 16 |
           (uint32_t)r.AnnouncementId[2] << 8 | (uint32_t)r.AnnouncementId[3];
}

// A fresh announcement id from the system's random source; the clock and the
// record's address only when the source gives nothing.
static void DrawAnnouncementId(uint8_t out[4], const void *salt)
{
    // Anything but the full 4 bytes counts as failure and leads to the mixed value below.
    if (getrandom(out, 4, 0) == 4) return;
    const uint32_t mixed = PlatformMilliseconds() * 2654435761u ^ (uint32_t)(uintptr_t)salt;
    for (int i = 0; i < 4; i++) out[i] = (uint8_t)(mixed >> (24 - 8 * i));
}

static void Send(LanDirectory *d, const LanRecord &record)
{
    if (d->Socket == nullptr) return;
    // The whole struct goes out as it lies in memory. Receivers accept exactly LAN_RECORD_BYTES,
    // so the struct's size must stay equal to that constant.
    SocketSend(d->Socket, &record, (int)sizeof(record), 0, &d->Broadcast, (int)sizeof(d->Broadcast));
}

// A query has an empty name; receivers know it by its game id, which they test before the name.
static void SendQuery(LanDirectory *d)
{
    LanRecord query;
    std::memset(&query, 0, sizeof(query));
    std::memcpy(query.Magic, kMagic, sizeof(kMagic));
    std::memcpy(query.GameId, kQueryId, sizeof(kQueryId));
    Send(d, query);
}

static int ServiceCallback(NetSocket *, int, void *data)
{
    LanDirectoryService((LanDirectory *)data);
    return 0;
}

// Adds no reference; the result is null while no directory is open.
LanDirectory *LanDirectoryShared()
{
    return gShared;
}

LanDirectory *LanDirectoryOpen(int entries)
{
    if (gShared != nullptr)
    {
        // Later openers get the existing directory, and their entry count is ignored. Each open
        // needs its own LanDirectoryClose.
        gShared->References++;
        return gShared;
    }
    LanDirectory *d = new (std::nothrow) LanDirectory();
    if (d == nullptr) return nullptr;
    d->Entries = entries > LAN_MIN_ENTRIES ? entries : LAN_MIN_ENTRIES;
    // Value-initialised, so each name is empty and each slot starts out free.
    d->Table = new (std::nothrow) LanEntry[(size_t)d->Entries]();
    // The socket is opened only when the table was allocated, so a null socket stands for both
    // failures in the test below.
    d->Socket = d->Table != nullptr ? SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0) : nullptr;
    if (d->Socket == nullptr || SocketBindShared(d->Socket, LAN_PORT) < 0)
    {
        SocketClose(d->Socket);
        delete[] d->Table;
        delete d;
        return nullptr;
    }
    NetLockInit(&d->Lock);
    d->References = 1;
    d->Broadcast = SocketAddressMake(0xFFFFFFFFu, LAN_PORT);
    gShared = d;
    // The callback may run from here on, so the lock, the broadcast address and the table are
    // ready beforehand, and the query below is sent under the lock.
    SocketSetCallback(d->Socket, 1, LAN_SERVICE_PERIOD_MS, d, ServiceCallback);
    NetLockAcquire(&d->Lock);
    // Asks the other directories to repeat their announcements soon, so the table fills without
    // waiting for their regular repeats.
    SendQuery(d);
    NetLockRelease(&d->Lock);
    return d;
}

void LanDirectoryClose(LanDirectory *d)
{
    if (d == nullptr) return;
    if (d->References > 1)
    {
        d->References--;
        return;
    }
    if (gShared == d) gShared = nullptr;
    // Every own announcement goes out once more as a withdrawal.
    NetLockAcquire(&d->Lock);
    // LanDirectoryService sends and deletes the flagged announcements. It gives up at once when
    // the lock is busy, so the loop below calls it until the list is empty.
    for (LanAnnouncement *a = d->Own; a != nullptr; a = a->Next) a->Withdraw = true;
    NetLockRelease(&d->Lock);
    while (d->Own != nullptr) LanDirectoryService(d);
    NetLockAcquire(&d->Lock);
    // Closing waits for a running callback while the lock is held here. That cannot deadlock only
    // because LanDirectoryService tries the lock instead of waiting for it.
    SocketClose(d->Socket);
    d->Socket = nullptr;
    NetLockRelease(&d->Lock);
    NetLockDelete(&d->Lock);
    delete[] d->Table;
    delete d;
}

// The sender is this machine: the address this machine uses toward it is the
// sender's own, and the port is the directory's.
static bool FromThisAddress(const PlatformSocketAddress &from, uint32_t *local)
{
    PlatformSocketAddress mine;
    *local = 0;
    // The local address is reported for remote senders too, where the function returns false; it
    // stays 0 when it cannot be found.
    if (LocalAddressFor(&mine, (int)sizeof(mine), &from, (int)sizeof(from)) != 0) return false;
    *local = SocketAddressHost(mine);
    return from.Family == NET_FAMILY_IPV4 && mine.Family == NET_FAMILY_IPV4 && *local == SocketAddressHost(from) &&
           SocketAddressPort(from) == LAN_PORT;
}

static bool IsOwnId(const LanDirectory *d, uint32_t id)
{
    for (const LanAnnouncement *a = d->Own; a != nullptr; a = a->Next)
        if (IdOf(a->Entry.Record) == id) return true;
    return false;
}

// Takes no lock itself although it reads the own list and changes the table; LanDirectoryService
// calls it with the lock held.
LanDatagramKind LanDirectoryTake(LanDirectory *d, const void *bytes, int length, const PlatformSocketAddress &from,
                                 uint32_t now)
{
    if (d == nullptr || bytes == nullptr || length != LAN_RECORD_BYTES) return LAN_DATAGRAM_DROPPED;
    LanRecord r;
    std::memcpy(&r, bytes, sizeof(r));
    if (std::memcmp(r.Magic, kMagic, sizeof(kMagic)) != 0) return LAN_DATAGRAM_DROPPED;
    // The string functions below rely on terminators, which a received record need not contain, so
    // each text field is checked first.
    if (!Terminated(r.GameId, sizeof(r.GameId)) || !Terminated(r.Name, sizeof(r.Name)) ||
        !Terminated(r.Text, sizeof(r.Text)) || !Terminated(r.Transport, sizeof(r.Transport)))
        return LAN_DATAGRAM_DROPPED;
    if (r.GameId[0] == 0) return LAN_DATAGRAM_DROPPED;
    // A query only pulls sending times forward: an announcement due in 20 s becomes due in 1 s,
    // one due in 300 ms keeps its time. Repeated queries therefore cannot postpone an answer.
    if (std::strcmp(r.GameId, kQueryId) == 0)
    {
        // Every own announcement goes out within a second.
        for (LanAnnouncement *a = d->Own; a != nullptr; a = a->Next)
            if (!a->Withdraw && After(a->Entry.Expiry, now + 1000)) a->Entry.Expiry = now + 1000;
        return LAN_DATAGRAM_QUERY;
    }
    if (r.Name[0] == 0) return LAN_DATAGRAM_DROPPED;
    const uint32_t id = IdOf(r);
    LanEntry *found = nullptr;
    for (int i = 0; i < d->Entries && found == nullptr; i++)
    {
        LanEntry &e = d->Table[i];
        // Transport is left out of the identity on purpose: a withdrawal arrives with an empty one
        // and must still find its entry. A changed text, on the other hand, makes a new entry.
        if (InUse(e) && IdOf(e.Record) == id && LanNameCompare(e.Record.GameId, r.GameId) == 0 &&
            LanNameCompare(e.Record.Name, r.Name) == 0 && LanNameCompare(e.Record.Text, r.Text) == 0)
            found = &e;
    }
    if (found == nullptr)
    {
        for (int i = 0; i < d->Entries && found == nullptr; i++)
            if (!InUse(d->Table[i])) found = &d->Table[i];
        // A full table drops new announcements, while entries already in it are still refreshed.
        if (found == nullptr) return LAN_DATAGRAM_DROPPED;
        std::memset(found, 0, sizeof(*found));
        std::memcpy(found->Record.Magic, kMagic, sizeof(kMagic));
        std::memcpy(found->Record.AnnouncementId, r.AnnouncementId, sizeof(r.AnnouncementId));
        std::memcpy(found->Record.GameId, r.GameId, sizeof(r.GameId));
        std::memcpy(found->Record.Name, r.Name, sizeof(r.Name));
        std::memcpy(found->Record.Text, r.Text, sizeof(r.Text));
        d->Changes++;
    }
    // An empty transport stored here is a withdrawal; the entry stays in its slot until the sweep
    // in LanDirectoryService frees it.
    std::memcpy(found->Record.Transport, r.Transport, sizeof(r.Transport));
    found->Record.Lifetime = r.Lifetime;
    uint32_t local = 0;
    const bool thisAddress = FromThisAddress(from, &local);
    // Both tests are needed: another program on this machine passes the address test, but its
    // announcement id is not in the own list.
    found->FromThisMachine = thisAddress && IsOwnId(d, id) ? 1 : 0;
    // Twice the lifetime in seconds plus one second: a lifetime of 30 gives 61000 ms. The sender
    // repeats about every 30 s, so the entry survives one lost repeat.
    found->Expiry = now + (uint32_t)r.Lifetime * 2000u + 1000u;
    found->Sender = SocketAddressHost(from);
    found->Local = local;
    FormatHostAddress(found->Sender, found->SenderText, (int)sizeof(found->SenderText));
    d->Changes++;
    return LAN_DATAGRAM_ANNOUNCEMENT;
}

void LanDirectoryService(LanDirectory *d)
{
    // Returns without doing anything when the lock is held; the work is left to a later call.
    if (d == nullptr || NetLockTry(&d->Lock) == 0) return;
    uint8_t buffer[LAN_RECORD_BYTES + 1];
    while (d->Socket != nullptr)
    {
        if (d->QueryWanted != 0)
        {
            d->QueryWanted = 0;
            SendQuery(d);
        }
        PlatformSocketAddress from;
        int fromLength = (int)sizeof(from);
        std::memset(&from, 0, sizeof(from));
        // One byte more than a record, so a longer datagram shows.
        const int n = SocketReceive(d->Socket, buffer, (int)sizeof(buffer), NET_RECEIVE_UNRECORDED, &from, &fromLength);
        if (n <= 0) break;
        LanDirectoryTake(d, buffer, n, from, Now());
    }
    // Read after the receive loop, so entries refreshed just now are judged against a current
    // time.
    const uint32_t now = Now();
    for (int i = 0; i < d->Entries; i++)
    {
        LanEntry &e = d->Table[i];
        if (InUse(e) && (e.Record.Transport[0] == 0 || After(now, e.Expiry))) FreeEntry(d, e);
    }
    // p points at the link that leads to the current announcement, so removal needs no previous
    // node. After a removal p stays put, because that link already leads to the next one.
    for (LanAnnouncement **p = &d->Own; *p != nullptr;)
    {
        LanAnnouncement *a = *p;
        if (a->Withdraw)
        {
            *p = a->Next;
            // Emptying the transport turns the record into a withdrawal; its id and names stay, so
            // receivers can match it to their entry.
            a->Entry.Record.Transport[0] = 0;
            Send(d, a->Entry.Record);
            delete a;
            continue;
        }
        // In an own announcement Expiry is the time of the next sending, not the end of its life
        // as in the table.
        if (!After(a->Entry.Expiry, now))
        {
            Send(d, a->Entry.Record);
            // Counted from now rather than from the missed time, so a late service call does not
            // cause a burst of repeats.
            a->Entry.Expiry = now + (uint32_t)a->Entry.Record.Lifetime * 1000u;
        }
        p = &a->Next;
    }
    NetLockRelease(&d->Lock);
}

// Only sends the question; answers reach the table through later service calls.
void LanDirectoryQuery(LanDirectory *d)
{
    if (d == nullptr) return;
    NetLockAcquire(&d->Lock);
    SendQuery(d);
    NetLockRelease(&d->Lock);
}

static bool Fits(const char *text, int size)
{
    // Strictly less leaves room for the terminator. Text that is too long is refused, so the
    // copies in LanDirectoryAnnounce never cut it.
    return text != nullptr && std::strlen(text) < (size_t)size;
}

// The result names the argument refused: -1 game id, -2 name, -3 text, -4 transport. -1 also
// stands for a null directory or lack of memory.
int LanDirectoryAnnounce(LanDirectory *d, const char *gameId, const char *name, const char *text,
                         const char *transport, int lifetime)
{
    if (gameId == nullptr || gameId[0] == 0 || !Fits(gameId, LAN_GAME_ID_BYTES)) return -1;
    if (name == nullptr || name[0] == 0 || !Fits(name, LAN_NAME_BYTES)) return -2;
    if (!Fits(text, LAN_TEXT_BYTES)) return -3;
    if (!Fits(transport, LAN_TRANSPORT_BYTES)) return -4;
    if (d == nullptr) return -1;
    // Zero or less selects 30 seconds; other values are brought into 2 to 250, which fits the
    // record's single byte.
    if (lifetime <= 0) lifetime = 30;
    else if (lifetime == 1) lifetime = 2;
    else if (lifetime > 250) lifetime = 250;
    LanAnnouncement *a = new (std::nothrow) LanAnnouncement();
    if (a == nullptr) return -1;
    LanRecord &r = a->Entry.Record;
    std::memcpy(r.Magic, kMagic, sizeof(kMagic));
    r.Lifetime = (uint8_t)lifetime;
    DrawAnnouncementId(r.AnnouncementId, a);
    std::snprintf(r.GameId, sizeof(r.GameId), "%s", gameId);
    std::snprintf(r.Name, sizeof(r.Name), "%s", name);
    std::snprintf(r.Text, sizeof(r.Text), "%s", text);
    std::snprintf(r.Transport, sizeof(r.Transport), "%s", transport);
    NetLockAcquire(&d->Lock);
    Send(d, r);
    // Sent a second time by the first service call at least 250 ms later, in case the first
    // broadcast was lost; after that it repeats at the lifetime's interval.
    a->Entry.Expiry = Now() + 250;
    a->Next = d->Own;
    d->Own = a;
    NetLockRelease(&d->Lock);
    return 0;
}

int LanDirectoryWithdraw(LanDirectory *d, const char *gameId, const char *name)
{
    if (d == nullptr || gameId == nullptr || name == nullptr) return -1;
    int result = -1;
    NetLockAcquire(&d->Lock);
    for (LanAnnouncement *a = d->Own; a != nullptr; a = a->Next)
        if (!a->Withdraw && LanNameCompare(a->Entry.Record.GameId, gameId) == 0 &&
            LanNameCompare(a->Entry.Record.Name, name) == 0)
        {
            // Only flagged here; the next service pass that gets the lock sends the withdrawal and
            // deletes it. The loop goes on because several announcements may share these names,
            // and a flagged one is not matched again.
            a->Withdraw = true;
            result = 0;
        }
    NetLockRelease(&d->Lock);
    return result;
}

// Appends text to the line being built; false when the line outgrows it.
static bool Append(char *line, int size, int *used, const char *text, int length)
{
    // The >= keeps one byte for the terminator. On failure the line is left unchanged.
    if (*used + length >= size) return false;
    std::memcpy(line + *used, text, (size_t)length);
    *used += length;
    line[*used] = 0;
    return true;
}

// The line of one transport item, or false when the item makes none.
static bool ItemLine(const LanEntry &e, const char *item, int itemLength, char *line, int size, int *used)
{
    *used = 0;
    line[0] = 0;
    if (e.SenderText[0] == 0) return false;
    if (!Append(line, size, used, e.Record.Name, (int)std::strlen(e.Record.Name)) || !Append(line, size, used, "\t", 1) ||
        !Append(line, size, used, e.Record.Text, (int)std::strlen(e.Record.Text)) || !Append(line, size, used, "\t", 1))
        return false;
    for (int i = 0; i < itemLength; i++)
    {
        if (item[i] == '~' && i + 1 < itemLength)
        {
            if (item[i + 1] == '2') return false;
            if (item[i + 1] == '1')
            {
                if (!Append(line, size, used, e.SenderText, (int)std::strlen(e.SenderText))) return false;
                i++;
                continue;
            }
        }
        if (!Append(line, size, used, item + i, 1)) return false;
    }
    return Append(line, size, used, "\n", 1);
}

int LanDirectoryList(LanDirectory *d, const char *gameId, const char *kindFilter, char *destination, int capacity,
                     bool includeOwn)
{
    if (destination == nullptr || capacity < LAN_MIN_LIST_CAPACITY) return -1;
    destination[0] = 0;
    if (d == nullptr) return 0;
    int lines = 0;
    int used = 0;
    // Name, text, an item with every ~1 made a dotted address, two tabs and a line feed.
    char line[LAN_NAME_BYTES + LAN_TEXT_BYTES + LAN_TRANSPORT_BYTES * 8 + 4];
    NetLockAcquire(&d->Lock);
    for (int i = 0; i < d->Entries; i++)
    {
        const LanEntry &e = d->Table[i];
        if (!InUse(e) || (gameId != nullptr && LanNameCompare(e.Record.GameId, gameId) != 0)) continue;
        if (e.FromThisMachine != 0 && !includeOwn) continue;
        const char *item = e.Record.Transport;
        // Transport holds items separated by tabs, and each accepted item gives a line of its own,
        // so one entry can yield several lines.
        while (*item != 0)
        {
            const char *tab = std::strchr(item, '\t');
            const int length = tab != nullptr ? (int)(tab - item) : (int)std::strlen(item);
            const char *next = tab != nullptr ? tab + 1 : item + length;
            char kind[4] = {0, 0, 0, 0};
            // An item needs a three-character kind, a colon and at least one character after it;
            // others are skipped.
            if (length > 4 && item[3] == ':')
            {
                std::memcpy(kind, item, 3);
                int lineLength = 0;
                // The kind is searched for anywhere in the filter, so "tcp,udp" accepts items of
                // either kind. A null or empty filter accepts all kinds.
                const bool wanted = kindFilter == nullptr || kindFilter[0] == 0 || std::strstr(kindFilter, kind) != nullptr;
                if (wanted && ItemLine(e, item, length, line, (int)sizeof(line), &lineLength))
                {
                    // Five bytes, "...\n" and its terminator, stay free after each line, so the
                    // cut-off mark always fits. With capacity 100 and 60 used, a line of 35 is
                    // taken and one of 36 ends the list. The mark is not counted in the result.
                    if (lineLength + 5 > capacity - used)
                    {
                        std::memcpy(destination + used, "...\n", 5);
                        NetLockRelease(&d->Lock);
                        return lines;
                    }
                    std::memcpy(destination + used, line, (size_t)lineLength + 1);
                    used += lineLength;
                    lines++;
                }
            }
            item = next;
        }
    }
    NetLockRelease(&d->Lock);
    return lines;
}

// Gives the address of the first entry that matches, where a null or empty game id or name matches
// anything. Without a match the default is returned and *local is left untouched.
uint32_t LanDirectoryLookup(LanDirectory *d, const char *gameId, const char *name, uint32_t *local,
                            uint32_t defaultAddress)
{
    if (d == nullptr) return defaultAddress;
    uint32_t result = defaultAddress;
    NetLockAcquire(&d->Lock);
    for (int i = 0; i < d->Entries; i++)
    {
        const LanEntry &e = d->Table[i];
        if (!InUse(e) || e.FromThisMachine != 0 || e.Sender == 0) continue;
        if (gameId != nullptr && gameId[0] != 0 && LanNameCompare(e.Record.GameId, gameId) != 0) continue;
        if (name != nullptr && name[0] != 0 && LanNameCompare(e.Record.Name, name) != 0) continue;
        if (local != nullptr) *local = e.Local;
        result = e.Sender;
        break;
    }
    NetLockRelease(&d->Lock);
    return result;
}

// Counts own announcements heard back as well, and expired entries until the next sweep frees
// them.
int LanDirectoryCount(LanDirectory *d)
{
    if (d == nullptr) return 0;
    int n = 0;
    NetLockAcquire(&d->Lock);
    for (int i = 0; i < d->Entries; i++)
        if (InUse(d->Table[i])) n++;
    NetLockRelease(&d->Lock);
    return n;
}
