/*
 * Keeps one table of addresses with their round trips, shared by its callers through a reference
 * count. A query reads the stored result or enters the address as wanted; PingTableUpdate turns
 * wanted entries into probes, gives up on silent ones and stores the replies. Progress depends on
 * that call being made steadily, since it alone advances the clock whose low byte stamps the
 * entries.
 */
#include "net/lib/PingTable.h"

#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <cstddef>
#include <cstring>

static PingTable *gTable;

PingTable *PingTableGet(int capacity)
{
    if (gTable != nullptr)
    {
        // A later caller shares the table at its first capacity; its own argument is ignored.
        gTable->References++;
        return gTable;
    }
    if (capacity < 1 || capacity > 4096) return nullptr;
    const int size = (int)offsetof(PingTable, Entries) + capacity * (int)sizeof(PingEntry);
    PingTable *table = (PingTable *)NetAllocClient(size);
    if (table == nullptr) return nullptr;
    std::memset(table, 0, (size_t)size);
    table->Capacity = capacity;
    const uint32_t now = NetTickCount();
    table->LastSecondTick = now;
    table->LastProbeTick = now;
    table->Channel = IcmpOpen();
    table->References = 1;
    gTable = table;
    return table;
}

void PingTableRelease(PingTable *table)
{
    // The order of the tests matters: the count drops just for the shared table, and a stray
    // pointer leaves it alone.
    if (table == nullptr || table != gTable || --table->References > 0) return;
    IcmpClose(table->Channel);
    FreeMemoryThunk(table);
    gTable = nullptr;
}

static uint8_t ClockStamp(const PingTable *table)
{
    // One behind the clock, as PingTableUpdate takes a stamp equal to the clock for one that has
    // come round. An entry stamped 9 at Clock 10 is next met at 265, whose low byte is 9.
    return (uint8_t)(table->Clock - 1);
}

static void MarkWanted(PingTable *table, PingEntry *entry)
{
    // Overwrites any measured time, so a query no longer gives the old figure.
    entry->Result = PING_WANTED;
    entry->SentStamp = entry->UseStamp = ClockStamp(table);
}

static PingEntry *FindEntry(PingTable *table, const char *addressText)
{
    for (int i = 0; i < table->Count; i++)
        if (std::strncmp(table->Entries[i].Address, addressText, sizeof(table->Entries[i].Address)) == 0)
            return &table->Entries[i];
    return nullptr;
}

int PingTableQuery(PingTable *table, const char *addressText, PingCallback callback, void *argument)
{
    if (table == nullptr || addressText == nullptr) return -2;
    PingEntry *entry = FindEntry(table, addressText);
    if (entry != nullptr)
        entry->UseStamp = ClockStamp(table);
    else
    {
        if (table->Count < table->Capacity)
            entry = &table->Entries[table->Count++];
        else
        {
            // The entry used longest ago, the first on ties.
            const uint8_t clock = (uint8_t)table->Clock;
            // Ages are byte differences, so they survive the wrap of the clock: at clock 5, stamps
            // 3 and 250 give ages 2 and 11, and the second entry goes.
            int oldest = 0;
            for (int i = 1; i < table->Count; i++)
                if ((uint8_t)(clock - table->Entries[i].UseStamp) > (uint8_t)(clock - table->Entries[oldest].UseStamp))
                    oldest = i;
            entry = &table->Entries[oldest];
        }
        std::memset(entry, 0, sizeof(*entry));
        std::strncpy(entry->Address, addressText, sizeof(entry->Address) - 1);
        // Set at creation alone: later queries for the same address do not replace the callback,
        // so the argument must stay valid as long as the entry.
        entry->Callback = callback;
        entry->Argument = argument;
        MarkWanted(table, entry);
    }
    int answer;
    if (table->Channel == nullptr || (entry->Result & PING_NO_ANSWER) != 0)
        answer = -2;
    else if ((entry->Result & PING_TIME_MASK) != 0)
        answer = entry->Result & PING_TIME_MASK;
    else
        answer = -1;
    return (int)NetRecordValue((uint32_t)answer);
}

// Sends the probe of one entry: ID and ADDR in a tag-field record.
static void SendProbe(PingTable *table, int index)
{
    PingEntry *entry = &table->Entries[index];
    char data[128] = "";
    TagFieldSetInt(data, sizeof(data), "ID", index);
    TagFieldSetString(data, sizeof(data), "ADDR", entry->Address);
    IcmpSendEchoText(table->Channel, entry->Address, data, (int)std::strlen(data) + 1);
    entry->Result = (uint16_t)((entry->Result & PING_TIME_MASK) | PING_SENT);
    entry->SentStamp = entry->UseStamp = ClockStamp(table);
}

static void TakeReplies(PingTable *table)
{
    for (int guard = 0; guard < ICMP_QUEUE_ALLOWANCE * 4 && IcmpPending(table->Channel); guard++)
    {
        char data[128];
        int length = sizeof(data) - 1;
        IcmpReplyInfo info;
        const int roundTrip = IcmpReceive(table->Channel, data, &length, &info);
        data[length >= 0 && length < (int)sizeof(data) ? length : 0] = 0;
        if (info.Type != ICMP_ECHO_REPLY) continue;
        if (info.Identifier == 1 && table->DirectCallback != nullptr)
        {
            table->DirectCallback(&info, roundTrip, table->DirectArgument);
            continue;
        }
        PingEntry *entry = nullptr;
        const int id = TagFieldGetInt(TagFieldFind(data, "ID"), -1);
        // The ID is a hint. Dropping an entry moves the last one into its place while probes are
        // under way, so the address must agree too; otherwise the entry is searched for by
        // address.
        if (id >= 0 && id < table->Count && std::strcmp(table->Entries[id].Address, info.SourceText) == 0)
            entry = &table->Entries[id];
        if (entry == nullptr) entry = FindEntry(table, info.SourceText);
        if (entry == nullptr) continue;
        // 0 in the time bits means not measured, so a reply under 1 ms is stored as 1, and one
        // past 4095 as 4095.
        const int value = roundTrip > PING_TIME_MASK ? PING_TIME_MASK : roundTrip < 1 ? 1 : roundTrip;
        entry->Result = (uint16_t)value;
        if (entry->Callback != nullptr) entry->Callback(&info, value, entry->Argument);
    }
}

void PingTableUpdate(PingTable *table)
{
    if (table == nullptr) return;
    const uint32_t now = NetTickCount();
    const uint32_t seconds = (now - table->LastSecondTick) / 1000u;
    table->Clock += seconds;
    // The remainder is kept: 2500 ms add 2 to Clock and leave 500 ms for the next call.
    table->LastSecondTick += seconds * 1000u;
    // With 350 ms since the last probe, 3 may go out in this call.
    uint32_t budget = (now - table->LastProbeTick) / 100u;
    const uint8_t clock = (uint8_t)table->Clock;

    int i = 0;
    while (i < table->Count)
    {
        PingEntry *entry = &table->Entries[i];
        if (entry->SentStamp == clock)
        {
            if ((uint8_t)(clock - entry->UseStamp) <= 60)
                MarkWanted(table, entry);
            else
            {
                // Not asked for in a minute: dropped, the last entry takes its place.
                *entry = table->Entries[--table->Count];
                // i stays put so that the entry moved here is looked at too.
                continue;
            }
        }
        // An entry whose address was forgotten is not probed; it is dropped when unused.
        if ((entry->Result & PING_WANTED) != 0 && budget > 0 && table->Channel != nullptr && entry->Address[0] != 0)
        {
            SendProbe(table, i);
            table->LastProbeTick = now;
            budget--;
        }
        else if ((entry->Result & PING_SENT) != 0 && clock == (uint8_t)(entry->SentStamp + 5))
        {
            // A probe sent at Clock 10 is stamped 9, so it is given up at Clock 14.
            entry->Result = PING_NO_ANSWER;
            // The first argument is the entry here but the IcmpReplyInfo for a reply. The callback
            // must tell them apart by value: PING_NO_ANSWER lies above the largest time.
            if (entry->Callback != nullptr) entry->Callback(entry, PING_NO_ANSWER, entry->Argument);
        }
        i++;
    }
    if (table->Channel != nullptr) TakeReplies(table);
}

int PingSendDirect(PingTable *table, uint32_t address, PingCallback callback, void *argument)
{
    if (table == nullptr) return -1;
    // One callback serves all direct probes, so a second call also takes over replies still under
    // way.
    table->DirectCallback = callback;
    table->DirectArgument = argument;
    return IcmpSendEcho(address, table->Channel, nullptr, 0, 1);
}

int PingTableForget(PingTable *table, const char *addressText)
{
    if (table == nullptr || addressText == nullptr) return 0;
    PingEntry *entry = FindEntry(table, addressText);
    if (entry == nullptr) return 0;
    MarkWanted(table, entry);
    // The entry stays in its place, so the indexes of the others do not shift.
    entry->Address[0] = 0;
    return 1;
}

void PingTableReset(PingTable *table)
{
    if (table == nullptr) return;
    for (int i = 0; i < table->Count; i++) MarkWanted(table, &table->Entries[i]);
}
