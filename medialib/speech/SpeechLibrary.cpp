// The speech library's start-up, bank registry, table registration and the
// named call entries of the tables.
#include "medialib/speech/SpeechInternal.h"

#include "base/core/Allocator.h"

#include <cstring>

// Starts and stops the speech library, keeps the program's banks sorted by id and sub-id, and
// attaches event tables with their named call entries. Everything works on the one static state.
// The allocator comes first, then SPCH_init, then bank memory, banks and tables, because start-up
// empties the registry and the table places. A named call arrives through the callback nodes,
// turns into an event word and goes on to SPCH_request, and lookups by event word lead back to a
// record in a registered table.
SpchState gSpch;

const char *SPCH_version() { return "V3.17.02"; }

// Time stands at 0 while the program has set no clock.
uint32_t SpchNow() { return gSpch.Interface.Time != nullptr ? gSpch.Interface.Time() : 0; }

static bool Ready() { return gSpch.Initialised == SPCH_INITIALISED; }

static void ClearChannels()
{
    for (SpchChannel &channel : gSpch.Channels)
    {
        // Zero is a valid row and event number, so after the wipe both "last" fields need -1 to
        // mean none.
        std::memset(&channel, 0, sizeof(channel));
        channel.LastRow = -1;
        channel.Context.LastEvent = -1;
    }
}

int SPCH_init(SpchPlayFunction play, int32_t seed, int32_t bytesPer100ms)
{
    // Fails until SPCH_setallocator has run, since request copies are taken through that object.
    if (gSpch.Memory == nullptr) return 0;
    // Must come before the rows are wiped below, as they hold the pointers to the request copies.
    SPCH_stopall();
    gSpch.Play = play;
    gSpch.Seed = seed;
    gSpch.BytesPer100ms = bytesPer100ms;
    SPCH_seed(seed);
    ClearChannels();
    std::memset(gSpch.Tables, 0, sizeof(gSpch.Tables));
    std::memset(gSpch.Rows, 0, sizeof(gSpch.Rows));
    gSpch.Banks = nullptr;
    gSpch.BankCapacity = gSpch.BankCount = gSpch.NextHandle = 0;
    gSpch.PostGuard = gSpch.ServiceGuard = false;
    gSpch.LastPostTime = 0;
    gSpch.SequenceCounter = 0;
    gSpch.Interface.Request = SPCH_request;
    gSpch.Initialised = SPCH_INITIALISED;
    return 1;
}

static void UninstallCalls()
{
    for (SpchCallTable &calls : gSpch.Calls)
    {
        // Unregister first: the wipe below loses the interface pointer. It also sets Count to 0,
        // which makes CallEntry ignore the entry.
        if (calls.Interface != nullptr) CsisUnregisterTable(calls.Interface);
        std::memset(&calls, 0, sizeof(calls));
    }
}

// The allocator and the interface record survive, so a later SPCH_init can run without installing
// them again. The query, set and may-play functions are dropped and have to be set anew after it.
void SPCH_shutdown()
{
    if (!Ready()) return;
    SPCH_stopall();
    UninstallCalls();
    gSpch.Initialised = 0;
    gSpch.Play = nullptr;
    gSpch.Query = nullptr;
    gSpch.Set = nullptr;
    gSpch.MayPlay = nullptr;
    gSpch.Banks = nullptr;
    gSpch.BankCapacity = gSpch.BankCount = gSpch.NextHandle = 0;
    std::memset(gSpch.Tables, 0, sizeof(gSpch.Tables));
}

void SPCH_setallocator(Allocator *allocator) { gSpch.Memory = allocator; }

void SPCH_setquery(SpchQueryFunction query, SpchSetFunction set)
{
    if (!Ready()) return;
    gSpch.Query = query;
    gSpch.Set = set;
}

void SPCH_setmayplay(SpchMayPlayFunction mayPlay)
{
    if (Ready()) gSpch.MayPlay = mayPlay;
}

SpchInterface *SPCH_interface()
{
    // Set here as well as in SPCH_init, so the record is complete even when fetched before
    // start-up.
    gSpch.Interface.Request = SPCH_request;
    return &gSpch.Interface;
}

// With 22050 Hz and 16 bits, kind 1 gives 4410, kind 2 gives 12600 and any other kind 44100.
// Division is integer, so fractions are dropped.
int32_t SPCH_datarate(int32_t sampleRate, int32_t bits, int32_t kind)
{
    if (kind == 1) return sampleRate * bits / 80;
    if (kind == 2) return (sampleRate * bits / 8 * 2) / 7;
    return sampleRate * bits / 8;
}

// ---- banks ----

bool SpchReadBank(uint8_t *bank, size_t size, SpchBank *out)
{
    if (bank == nullptr || size < SPCH_BANK_VARIANT_TABLE) return false;
    SpchBank b{};
    b.At = bank;
    b.Id = SpchU16(bank + SPCH_BANK_ID);
    b.SubId = SpchU16(bank + SPCH_BANK_SUB_ID);
    b.FeatureCount = bank[SPCH_BANK_FEATURES] & 0x7F;
    b.VariantCount = bank[SPCH_BANK_VARIANTS];
    b.HistorySize = bank[SPCH_BANK_HISTORY];
    b.UnitBytes = ((uint32_t)bank[SPCH_BANK_UNIT] + 1) * 256;
    b.End = SpchU16(bank + SPCH_BANK_END);
    b.ArgumentLimit = SpchU16(bank + SPCH_BANK_ARGUMENT_LIMIT);
    const size_t n = (size_t)b.FeatureCount, v = (size_t)b.VariantCount;
    // The 12 header bytes plus the variant table, rounded up to 4. With 3 features and 5 variants:
    // 12 + 25 = 37, so the masks start at 40.
    size_t at = ((n + 2) * v + 15) & ~(size_t)3;
    b.Masks = at;
    at += n * 4;
    if (bank[SPCH_BANK_FEATURES] & 0x80)
    {
        b.Availability = at;
        // The bound is tested before the byte is read. The count must not be 0 because
        // SPCH_registerbank divides by it.
        if (at >= size || bank[at] == 0) return false;  // groups need a count
        at += 1 + (v + 7) / 8;
    }
    if (b.HistorySize > 0)
    {
        b.History = at;
        // The byte ahead of the history ring has to be below the ring's size.
        if (at >= size || bank[at] >= b.HistorySize) return false;
        at += 1 + (size_t)b.HistorySize;
    }
    if (b.ArgumentLimit != SPCH_NO_ARGUMENT_LIMIT)
    {
        b.Presence = at;
        // One bit for each variant in each copy, rounded up to whole bytes.
        at += ((size_t)b.ArgumentLimit * v + 7) / 8;
    }
    if (at > size) return false;
    // Every copy's byte range fits the play record's 32-bit offsets.
    const uint64_t copies = b.ArgumentLimit != SPCH_NO_ARGUMENT_LIMIT ? b.ArgumentLimit : 1;
    // Computed in 64 bits, where the largest product still fits, so an oversized bank can't wrap
    // round and pass.
    if ((uint64_t)b.End * b.UnitBytes * copies > 0xFFFFFFFFu) return false;
    // Variants run forward and end by the end offset.
    for (int k = 0; k < b.VariantCount; k++)
        if (b.Start(k) > b.Next(k)) return false;
    *out = b;
    return true;
}

// Parses the header afresh on each call. An index holds only until the next registration, which
// may shift entries; keep the handle instead.
bool SpchBankAt(int index, SpchBank *out)
{
    if (index < 0 || index >= gSpch.BankCount) return false;
    return SpchReadBank(gSpch.Banks[index].Bank, gSpch.Banks[index].Size, out);
}

// Id in the high half, sub-id in the low half, so ordering by key groups the banks of one id
// together.
static uint32_t BankKey(const uint8_t *bank) { return (uint32_t)SpchU16(bank) << 16 | SpchU16(bank + 2); }

// The first place whose key is not below key.
static int LowerBound(uint32_t key, uint32_t mask)
{
    // Binary search, valid because SPCH_registerbank inserts in key order. A mask covering only
    // the id finds the lowest sub-id of that id. The result equals BankCount when every key is
    // lower, so callers test it before reading.
    int low = 0, high = gSpch.BankCount;
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if ((BankKey(gSpch.Banks[middle].Bank) & mask) < (key & mask))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int SpchFindBank(uint16_t id)
{
    const int at = LowerBound((uint32_t)id << 16, 0xFFFF0000u);
    return at < gSpch.BankCount && SpchU16(gSpch.Banks[at].Bank) == id ? at : -1;
}

int SpchFindBankSub(uint16_t id, uint16_t subId)
{
    const uint32_t key = (uint32_t)id << 16 | subId;
    const int at = LowerBound(key, 0xFFFFFFFFu);
    return at < gSpch.BankCount && BankKey(gSpch.Banks[at].Bank) == key ? at : -1;
}

int SpchFindHandle(int32_t handle)
{
    // A linear scan, since the array is ordered by key and not by handle.
    for (int i = 0; i < gSpch.BankCount; i++)
        if (gSpch.Banks[i].Handle == handle) return i;
    return -1;
}

int32_t SPCH_banksize(int32_t count) { return count * (int32_t)sizeof(SpchBankEntry); }

// Empties the registry but leaves NextHandle running, so handles given out earlier aren't repeated
// before the next start-up or shutdown.
void SPCH_setbankmemory(int32_t count, SpchBankEntry *entries)
{
    gSpch.Banks = entries;
    gSpch.BankCapacity = entries != nullptr && count > 0 ? count : 0;
    gSpch.BankCount = 0;
    if (entries != nullptr)
        for (int i = 0; i < gSpch.BankCapacity; i++) entries[i] = SpchBankEntry{0, 0, nullptr};
}

int32_t SPCH_registerbank(uint8_t *bank, size_t size)
{
    SpchBank b;
    if (gSpch.Banks == nullptr || gSpch.BankCount >= gSpch.BankCapacity || !SpchReadBank(bank, size, &b)) return -1;
    const uint32_t key = BankKey(bank);
    const int at = LowerBound(key, 0xFFFFFFFFu);
    // Duplicates are refused before the availability bits are touched, so a refused bank stays
    // unmodified.
    if (at < gSpch.BankCount && BankKey(gSpch.Banks[at].Bank) == key) return -1;
    if (b.HasGroups())
    {
        // The current group of variants: the first r groups hold one more.
        const int v = b.VariantCount, g = bank[b.Availability];
        // Ten variants in three groups give q = 3, r = 1 and the ranges 0..3, 4..6 and 7..9. Seed
        // 7 picks c = 1, so variants 4, 5 and 6 become available. Bits already set in the block
        // are kept.
        const int q = v / g, r = v % g, c = (int)((uint32_t)gSpch.Seed % (uint32_t)g);
        const int from = c <= r ? c * (q + 1) : r + c * q;
        const int to = c + 1 <= r ? (c + 1) * (q + 1) : r + (c + 1) * q;
        for (int k = from; k < to && k < v; k++) bank[b.Availability + 1 + k / 8] |= (uint8_t)(1 << (k % 8));
    }
    // Moves the tail up from the end, so no entry is overwritten before it is copied.
    for (int i = gSpch.BankCount; i > at; i--) gSpch.Banks[i] = gSpch.Banks[i - 1];
    gSpch.Banks[at] = SpchBankEntry{gSpch.NextHandle++, (uint32_t)size, bank};
    gSpch.BankCount++;
    return gSpch.Banks[at].Handle;
}

// ---- tables ----

const uint8_t *SpchFindEvent(uint32_t eventWord, int *table)
{
    for (int t = 0; t < SPCH_TABLES; t++)
    {
        const SpchTableSlot &slot = gSpch.Tables[t];
        if (slot.Table == nullptr || slot.Table[SPCH_TABLE_BYTE8] != (uint8_t)(eventWord >> 24) ||
            slot.Table[SPCH_TABLE_BYTE9] != (uint8_t)(eventWord >> 16))
            continue;
        SpchEvent event;
        // No further table is tried after a failed read, because registration keeps bytes 8 and 9
        // unique among the stored tables. *table is written only on success.
        if (!SpchReadEvent(slot.Table, slot.Size, eventWord & 0xFFFF, &event)) return nullptr;
        *table = t;
        return event.At;
    }
    return nullptr;
}

// Affects every registered table of this kind, including those already in use, not just the
// newest.
static void ResetVariables(int32_t kind)
{
    for (const SpchTableSlot &slot : gSpch.Tables)
    {
        if (slot.Table == nullptr || slot.Kind != kind) continue;
        const size_t count = SpchU16(slot.Table + SPCH_TABLE_VARIABLE_COUNT);
        const size_t events = SpchU16(slot.Table + SPCH_TABLE_EVENT_COUNT);
        // The variables follow the event offsets, 4-aligned: 5 events end at 24 + 10 = 34, so the
        // variables start at 36.
        std::memset(slot.Table + ((SPCH_TABLE_EVENTS + 2 * events + 3) & ~(size_t)3), SPCH_UNSET, count);
    }
}

static void CallEntry(void *argument, uintptr_t context)
{
    // The context packs the place in Calls above the low 8 bits and the entry number in them;
    // SPCH_MAX_CALLS keeps the entry within those bits.
    const SpchCallTable &calls = gSpch.Calls[context >> 8];
    const int entry = (int)(context & 0xFF);
    const SpchCallArguments *arguments = (const SpchCallArguments *)argument;
    if (entry >= calls.Count) return;
    if (arguments == nullptr)
        SPCH_request(calls.EventWords[entry], 0, nullptr);
    else
        SPCH_request(calls.EventWords[entry], arguments->Count, arguments->Values);
}

// The named call entries: a count, that many event numbers, then (4-aligned)
// an interface table whose first functions post those events.
static void InstallCalls(uint8_t *table, size_t size)
{
    const uint32_t at = SpchU32(table + SPCH_TABLE_CALLS);
    // at > size is tested first so that size - at can't wrap.
    if (at == 0 || at > size || size - at < 4) return;
    // A table already attached is left alone, so registering it again doesn't attach its entries
    // twice.
    for (const SpchCallTable &calls : gSpch.Calls)
        if (calls.Table == table) return;
    int free = -1;
    for (int i = 0; i < SPCH_TABLES && free < 0; i++)
        if (gSpch.Calls[i].Table == nullptr) free = i;
    if (free < 0) return;
    const int count = SpchU16(table + at);
    // With at = 100 and 3 events, the numbers end at 110 and the interface starts at 112.
    const size_t interfaceAt = ((size_t)at + 4 + 2 * (size_t)count + 3) & ~(size_t)3;
    if (count > SPCH_MAX_CALLS || interfaceAt + CSIS_TABLE_HEADER_SIZE > size) return;
    const uint8_t *interface = table + interfaceAt;
    if (SpchU16(interface + CSIS_TABLE_FUNCTION_COUNT) < count) return;
    if (CsisRegisterTable(interface, size - interfaceAt) != CSIS_OK) return;
    SpchCallTable &calls = gSpch.Calls[free];
    calls.Table = table;
    calls.Interface = interface;
    calls.Count = count;
    const uint16_t tableId = SpchU16(interface + CSIS_TABLE_ID);
    for (int i = 0; i < count; i++)
    {
        calls.EventWords[i] = SpchEventWord(table[SPCH_TABLE_BYTE8], table[SPCH_TABLE_BYTE9], SpchU16(table + at + 4 + 2 * i));
        const uint8_t *entry = interface + CSIS_TABLE_HEADER_SIZE + (size_t)i * CSIS_FUNCTION_ENTRY_SIZE;
        const CsisNameKey key{(const char *)interface + SpchU32(entry + 4), tableId, SpchU16(entry + 8)};
        CsisHandle handle;
        CsisInitHandle(&handle);
        // An entry whose function isn't found is skipped and its node stays empty; the others are
        // still attached.
        if (CsisFindFunction(&handle, &key) != CSIS_OK) continue;
        calls.Nodes[i].Function = (void (*)())CallEntry;
        calls.Nodes[i].Context = (uintptr_t)free << 8 | (uintptr_t)i;
        CsisAttach(&handle, &calls.Nodes[i]);
    }
}

int SPCH_registertable(uint8_t *table, size_t size, int32_t kind)
{
    if (!Ready() || table == nullptr || kind < 0 || kind > 7 || !SpchCheckTable(table, size)) return 0;
    int stored = 0;
    int free = -1;
    bool clash = false;
    for (int t = 0; t < SPCH_TABLES; t++)
    {
        // The scan continues past a free place, because a table with the same two bytes may lie
        // further on.
        const SpchTableSlot &slot = gSpch.Tables[t];
        if (slot.Table == nullptr)
        {
            if (free < 0) free = t;
        }
        else if (slot.Table[SPCH_TABLE_BYTE8] == table[SPCH_TABLE_BYTE8] && slot.Table[SPCH_TABLE_BYTE9] == table[SPCH_TABLE_BYTE9])
            clash = true;
    }
    if (!clash)
    {
        if (free >= 0)
        {
            gSpch.Tables[free] = SpchTableSlot{table, size, kind};
            stored = 1;
        }
        // Runs even when no place was free; a clash leaves the variables as they are.
        ResetVariables(kind);
    }
    InstallCalls(table, size);
    // Tells only whether the table got a place, not whether its call entries were attached.
    return stored;
}
