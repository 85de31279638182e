#pragma once
// The speech library: turns requests (an event and its arguments) into
// sentences of recorded phrases taken from speech banks, with weighted random
// choice, recent-use history, rotating groups of available variants,
// priorities over eight speech channels, lifetimes and follow-ups.
//
// It plays nothing itself: for every phrase of a chosen sentence it calls the
// program's play function with the phrase's bank and byte range. All state is
// in fixed tables; the only dynamic memory is the copy of each request, taken
// through the allocator object the program installs.
//
// Banks and event tables are blocks the program loads and keeps; the library
// writes into them (availability bits, history rings, table variables), so
// they must stay in place while registered. Each block is checked against its
// size when it is registered and refused whole when anything it describes lies
// outside it.

#include <cstddef>
#include <cstdint>

class Allocator;

enum
{
    SPCH_CHANNELS = 8,
    SPCH_TABLES = 8,
    SPCH_ROWS = 16,
    SPCH_MAX_SLOTS = 12,
    SPCH_MAX_ARGUMENTS = 16,
    SPCH_MAX_CANDIDATES = 200,
    SPCH_MAX_PASSES = 200,
    // Link combinations tried for one alternative before it fails.
    SPCH_MAX_COMBINATIONS = 10000,
    SPCH_INITIALISED = 0x1789A34,
};

// Event flags
enum
{
    SPCH_EVENT_KEPT = 0x04,       // not dropped when a newer request of the channel plays
    SPCH_EVENT_ARGUMENT_KEYS = 0x08,
    SPCH_EVENT_FOLLOW_UPS = 0x10,
    SPCH_EVENT_AT_ONCE = 0x20,
};

// The event word: bits 0..15 the event number, 16..23 the table's byte 9,
// 24..31 its byte 8.
inline uint32_t SpchEventWord(uint8_t tableByte8, uint8_t tableByte9, uint16_t eventNumber)
{
    return (uint32_t)tableByte8 << 24 | (uint32_t)tableByte9 << 16 | eventNumber;
}

// What the play function gets for each phrase.
struct SpchPlayRecord
{
    int32_t BankHandle;
    uint32_t Offset;
    uint32_t Length;
    uint32_t EventWord;
    int32_t Kind;       // the table's kind
    uint16_t BankSubId;
    uint8_t TableByte9;
    uint8_t Interrupt;  // 1 for the first phrase of an event played at once
};

typedef int32_t (*SpchPlayFunction)(const SpchPlayRecord *record);
// 1 true, 0 false, negative unknown.
typedef int32_t (*SpchQueryFunction)(uint32_t eventWord, int32_t variable, int32_t value, uint8_t tableByte);
typedef void (*SpchSetFunction)(uint32_t eventWord, int32_t variable, int32_t mask, uint8_t tableByte);
typedef int32_t (*SpchMayPlayFunction)(uint32_t eventWord);
typedef uint32_t (*SpchTimeFunction)();
typedef void (*SpchMessageFunction)(const char *text);
typedef int32_t (*SpchRequestFunction)(uint32_t eventWord, int32_t argumentCount, const int32_t *arguments);

// The record the program fills: a message function and the time in ms.
struct SpchInterface
{
    SpchMessageFunction Message;
    SpchTimeFunction Time;
    SpchRequestFunction Request;  // the library's own request entry
};

// One place of the bank registry (the caller gives the array).
struct SpchBankEntry
{
    int32_t Handle;
    uint32_t Size;
    uint8_t *Bank;
};

// The argument block the named call entries of an event table take: the
// argument count, then the arguments.
struct SpchCallArguments
{
    int32_t Count;
    int32_t Values[SPCH_MAX_ARGUMENTS];
};

int SPCH_init(SpchPlayFunction play, int32_t seed, int32_t bytesPer100ms);
void SPCH_shutdown();
void SPCH_setallocator(Allocator *allocator);
void SPCH_setquery(SpchQueryFunction query, SpchSetFunction set);
void SPCH_setmayplay(SpchMayPlayFunction mayPlay);
SpchInterface *SPCH_interface();
int32_t SPCH_datarate(int32_t sampleRate, int32_t bits, int32_t kind);

int32_t SPCH_banksize(int32_t count);
void SPCH_setbankmemory(int32_t count, SpchBankEntry *entries);
// -> handle, or -1 (no registry, no free place, the same id and sub-id
// registered, or a block that does not hold what it describes).
int32_t SPCH_registerbank(uint8_t *bank, size_t size);
// -> 1 when stored.
int SPCH_registertable(uint8_t *table, size_t size, int32_t kind);

int SPCH_request(uint32_t eventWord, int32_t argumentCount, const int32_t *arguments);
int SPCH_service(int32_t channel);
void SPCH_stopall();

void SPCH_seed(int32_t seed);
// The generator's words a seed gives before the warm-up steps.
void SpchSeedWords(int32_t seed, uint32_t words[6]);
uint32_t SPCH_next();
// 0 .. n - 1; key -1 draws plainly, another key avoids the values recently
// given out for it.
int32_t SPCH_random(int32_t n, int32_t key);

// For tests and the game's look at a channel.
int32_t SPCH_pending(int32_t channel);
// The library's build stamp.
const char *SPCH_version();
