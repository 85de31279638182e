#pragma once
// The shared, reference-counted table of probed addresses behind the ping
// figures of the lobby and game lists. Queries are answered at once from the
// table; PingTableUpdate, called every frame, sends the wanted probes (one per
// 100 ms), times out the unanswered ones after about 5 s and takes the replies.
// Without ICMP the table still exists and every query answers -2.
#include "net/lib/IcmpChannel.h"

#include <cstdint>

typedef void (*PingCallback)(void *addressRecord, int value, void *argument);

enum
{
    PING_WANTED = 0x8000,
    PING_SENT = 0x4000,
    PING_NO_ANSWER = 0x2000,
    PING_TIME_MASK = 0x0FFF,
};

struct PingEntry
{
    char Address[20];   // "$" address text, the key
    uint16_t Result;
    uint8_t SentStamp;
    uint8_t UseStamp;
    PingCallback Callback;
    void *Argument;
};

struct PingTable
{
    int32_t Capacity;
    int32_t Count;
    uint32_t Clock;          // seconds; its low byte stamps the entries
    uint32_t LastSecondTick;
    uint32_t LastProbeTick;
    PingCallback DirectCallback;
    void *DirectArgument;
    IcmpChannel *Channel;    // null without ICMP
    int32_t References;
    PingEntry Entries[1];    // Capacity entries
};

PingTable *PingTableGet(int capacity);
void PingTableRelease(PingTable *table);
void PingTableUpdate(PingTable *table);
// Round trip in ms (1..4095), -1 not measured yet, -2 no answer (or no ICMP).
int PingTableQuery(PingTable *table, const char *addressText, PingCallback callback, void *argument);
int PingSendDirect(PingTable *table, uint32_t address, PingCallback callback, void *argument);
// 1 found, 0 not found.
int PingTableForget(PingTable *table, const char *addressText);
void PingTableReset(PingTable *table);
