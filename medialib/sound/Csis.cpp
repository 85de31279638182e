// The registry of named audio interfaces: table records, lookups by name key,
// handle checks, function calls, class instances and watched variables.

#include "medialib/sound/Csis.h"

#include "base/StringHash.h"
#include "base/core/Allocator.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysCriticalSection.h"

#include <cstdlib>
#include <cstring>

// Decodes interface tables into heap records and resolves names to handles whose staleness can be
// tested. RegisterTable checks the caller's whole block, copies its names into a record and puts
// that record at the head of sTables; the find calls walk that list and store an entry pointer
// with its current key word in the handle. Calls made through a handle pass CheckHandle first,
// which compares the two words. Retired records move to sSpare instead of being freed, so old
// entry pointers stay readable. The lists and the generation counter are shared state: the Locked
// forms take the global lock, the plain forms leave locking to the caller.
enum
{
    // The kinds double as indexes into Counts, and KindEntries sums the counts of the lower kinds,
    // so their order must stay that of the entries in a table.
    KIND_FUNCTION = 0,
    KIND_CLASS = 1,
    KIND_VARIABLE = 2,
    // Negative when read as int32_t. A handle that passes the State test is non-negative, so it
    // can never equal this word.
    UNREGISTERED_KEY = 0xFFFFFFFFu,
};

// The registry's record of one table: its entries (functions, then classes,
// then variables) and its own copy of their names. Records of unregistered
// tables wait on the spare list for a table they can hold.
struct CsisTableRecord
{
    // The caller's address, kept as the table's identity. It is only compared after registration,
    // never read through.
    const void *Block;
    // Links the record in sTables or in sSpare, whichever it is on. Previous is maintained for
    // sTables only.
    CsisTableRecord *Next;
    CsisTableRecord *Previous;
    uint16_t TableId;
    uint16_t Counts[3];
    CsisEntry *Entries;
    char *Names;
    // What was allocated, not what is in use: a reused record may hold a smaller table than its
    // capacities allow.
    uint32_t EntryCapacity;
    uint32_t NameCapacity;
};

static CsisTableRecord *sTables;   // most recently registered first
static CsisTableRecord *sSpare;
static int16_t sGeneration;
// Serves class instances only; table records come from the C heap.
static Allocator *sAllocator;

static SysCriticalSection &GlobalLock()
{
    // A local static is built on first use, so the lock exists however early the first caller
    // comes.
    static SysReadyCriticalSection lock;
    return lock;
}

uint16_t CsisNameHash(const char *name) { return (uint16_t)(bStringHash(name) & 0x7FFF); }

int CsisSetAllocator(Allocator *allocator)
{
    sAllocator = allocator;
    return CSIS_OK;
}

int CsisGetAllocator(Allocator **out)
{
    *out = sAllocator;
    return sAllocator != nullptr ? CSIS_OK : CSIS_ERR_NO_ENTRY;
}

// Takes a record out of sTables and makes its handles stale. The entries and names stay allocated,
// because handles may still point at them and CheckHandle reads their key words.
static void RetireRecord(CsisTableRecord *record)
{
    const uint32_t total = (uint32_t)record->Counts[0] + record->Counts[1] + record->Counts[2];
    // Must cover every entry of all three kinds; one left out would keep answering to its old
    // handles.
    for (uint32_t i = 0; i < total; i++)
        record->Entries[i].KeyWord = UNREGISTERED_KEY;
    if (record->Previous != nullptr) record->Previous->Next = record->Next;
    else sTables = record->Next;
    if (record->Next != nullptr) record->Next->Previous = record->Previous;
    record->Block = nullptr;
    record->Previous = nullptr;
    // Next is overwritten here, so the neighbours have to be relinked before this point.
    record->Next = sSpare;
    sSpare = record;
}

int CsisInitLock()
{
    // Called for its side effect: it constructs the static lock.
    GlobalLock();
    // RetireRecord moves the head on each time, which is what ends this loop.
    while (sTables != nullptr)
        RetireRecord(sTables);
    return CSIS_OK;
}

int CsisLock()
{
    GlobalLock().Enter();
    return CSIS_OK;
}

int CsisUnlock()
{
    GlobalLock().Leave();
    return CSIS_OK;
}

// ---------------------------------------------------------------------------
// Tables

static uint16_t ReadU16(const uint8_t *at) { return (uint16_t)(at[0] | at[1] << 8); }
// Built byte by byte, so the block needs no alignment and the host's byte order does not matter.
// The casts come before the shifts because a byte shifted by 24 may not fit a signed int.
static uint32_t ReadU32(const uint8_t *at) { return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24; }

// Where the table being registered came from, for the refusal's message (null: not said).
static const char *sRegisteringSource;

// Returns the error code, so a check in RegisterTable can report and leave in one statement.
static int Refuse(const char *why, uint32_t value)
{
    if (sRegisteringSource != nullptr)
        SysPrintAlert("interface table %s refused: %s (%u)\n", sRegisteringSource, why, value);
    else
        SysPrintAlert("interface table refused: %s (%u)\n", why, value);
    return CSIS_ERR_BAD_TABLE;
}

// The length of the name at offset (its zero included), or 0 when it does not
// end inside the block.
static size_t NameLength(const uint8_t *block, size_t size, uint32_t offset)
{
    // Without this test size - offset would wrap round for an offset past the end. An empty name
    // inside the block still answers 1, which keeps it apart from the failure value 0.
    if (offset >= size) return 0;
    const void *end = std::memchr(block + offset, 0, size - offset);
    return end != nullptr ? (size_t)((const uint8_t *)end - (block + offset)) + 1 : 0;
}

// Steps through 1 to 32767 and then starts again at 1. Staying positive keeps bit 31 of a key word
// clear, so a resolved handle's State cannot be mistaken for a negative error code.
static uint16_t NextGeneration()
{
    sGeneration = (int16_t)(sGeneration + 1);
    if (sGeneration <= 0) sGeneration = 1;
    return (uint16_t)sGeneration;
}

// Answers the first spare record with room for both the entries and the names, else a new one of
// exactly the asked size. A reused record still holds its old contents, so the caller must fill
// every field it relies on.
static CsisTableRecord *TakeRecord(uint32_t entries, uint32_t nameBytes)
{
    // Walks the links rather than the records, so the head and a middle record are taken out by
    // the same assignment.
    for (CsisTableRecord **link = &sSpare; *link != nullptr; link = &(*link)->Next)
    {
        CsisTableRecord *record = *link;
        if (record->EntryCapacity >= entries && record->NameCapacity >= nameBytes)
        {
            *link = record->Next;
            return record;
        }
    }
    CsisTableRecord *record = (CsisTableRecord *)std::calloc(1, sizeof(CsisTableRecord));
    if (record == nullptr) return nullptr;
    // At least one element is asked for, since an allocation of zero may answer null and would
    // look like a failure in an empty table.
    record->Entries = (CsisEntry *)std::calloc(entries > 0 ? entries : 1, sizeof(CsisEntry));
    record->Names = (char *)std::malloc(nameBytes > 0 ? nameBytes : 1);
    if (record->Entries == nullptr || record->Names == nullptr)
    {
        // free accepts null, so it does not matter which of the two allocations failed.
        std::free(record->Entries);
        std::free(record->Names);
        std::free(record);
        return nullptr;
    }
    record->EntryCapacity = entries;
    record->NameCapacity = nameBytes;
    return record;
}

static int RegisterTable(const void *table, size_t size);

// Keeps the source name in a static for Refuse while the table is read, then clears it so the
// caller's string is not referred to after the call.
int CsisRegisterTable(const void *table, size_t size, const char *source)
{
    sRegisteringSource = source;
    const int result = RegisterTable(table, size);
    sRegisteringSource = nullptr;
    return result;
}

// Works in two passes: the first validates everything and adds up the name bytes, the second fills
// the record. Nothing shared changes until all checks have passed, so a refused block leaves the
// lists as they were.
static int RegisterTable(const void *table, size_t size)
{
    if (table == nullptr) return Refuse("no block", 0);
    const uint8_t *block = (const uint8_t *)table;
    if (size < CSIS_TABLE_HEADER_SIZE) return Refuse("block shorter than the header", (uint32_t)size);
    // The address is the key CsisUnregisterTable searches by, so it may stand in the list only
    // once.
    for (CsisTableRecord *r = sTables; r != nullptr; r = r->Next)
        if (r->Block == table) return Refuse("block registered already", 0);

    const uint16_t counts[3] = {ReadU16(block + CSIS_TABLE_FUNCTION_COUNT), ReadU16(block + CSIS_TABLE_CLASS_COUNT),
                                ReadU16(block + CSIS_TABLE_VARIABLE_COUNT)};
    // For 2 functions, 1 class and 1 variable this gives 40 + 24 + 12 + 16 = 92 bytes. The test
    // that follows lets both passes read entries without further bounds checks.
    const size_t entriesEnd = CSIS_TABLE_HEADER_SIZE + (size_t)counts[0] * CSIS_FUNCTION_ENTRY_SIZE +
                              (size_t)counts[1] * CSIS_CLASS_ENTRY_SIZE + (size_t)counts[2] * CSIS_VARIABLE_ENTRY_SIZE;
    if (entriesEnd > size) return Refuse("entries run past the block", (uint32_t)entriesEnd);

    // Every name must end inside the block before anything is taken.
    const uint32_t total = (uint32_t)counts[0] + counts[1] + counts[2];
    size_t nameBytes = 0;
    const uint8_t *at = block + CSIS_TABLE_HEADER_SIZE;
    for (uint32_t i = 0; i < total; i++)
    {
        const bool variable = i >= (uint32_t)counts[0] + counts[1];
        // A variable has its value at offset 4, which pushes its name offset to 8.
        const uint32_t offset = ReadU32(at + (variable ? 8 : 4));
        const size_t length = NameLength(block, size, offset);
        if (length == 0) return Refuse("a name lies outside the block", offset);
        // Counted per entry: two entries sharing one name string each get their own copy, so its
        // length is added twice.
        nameBytes += length;
        // Classes step by the function size too, which works because both entry sizes are 12.
        at += variable ? CSIS_VARIABLE_ENTRY_SIZE : CSIS_FUNCTION_ENTRY_SIZE;
    }
    if (nameBytes > 0xFFFFFFFFu) return Refuse("names too long", 0);

    CsisTableRecord *record = TakeRecord(total, (uint32_t)nameBytes);
    if (record == nullptr) return Refuse("no memory for the table's record", total);
    record->Block = table;
    record->TableId = ReadU16(block + CSIS_TABLE_ID);
    for (int k = 0; k < 3; k++)
        record->Counts[k] = counts[k];
    at = block + CSIS_TABLE_HEADER_SIZE;
    char *names = record->Names;
    for (uint32_t i = 0; i < total; i++)
    {
        const bool variable = i >= (uint32_t)counts[0] + counts[1];
        CsisEntry &entry = record->Entries[i];
        const uint32_t offset = ReadU32(at + (variable ? 8 : 4));
        const size_t length = NameLength(block, size, offset);
        std::memcpy(names, block + offset, length);
        // A reused record may still carry the list of its former table.
        entry.Callbacks = nullptr;
        entry.Name = names;
        entry.Value = variable ? (int32_t)ReadU32(at + 4) : 0;
        const uint16_t hash = ReadU16(at + (variable ? 12 : 8));
        // Hash 0x1234 with generation 5 makes 0x00051234. The generation is drawn from the
        // registry's counter for each entry; the one stored in the block is not read.
        entry.KeyWord = (uint32_t)hash | (uint32_t)NextGeneration() << 16;
        names += length;
        at += variable ? CSIS_VARIABLE_ENTRY_SIZE : CSIS_FUNCTION_ENTRY_SIZE;
    }
    // The record is linked in only now that it is complete, so a search never meets a half-filled
    // one.
    record->Previous = nullptr;
    record->Next = sTables;
    if (sTables != nullptr) sTables->Previous = record;
    sTables = record;
    return CSIS_OK;
}

int CsisUnregisterTable(const void *table)
{
    for (CsisTableRecord *r = sTables; r != nullptr; r = r->Next)
    {
        if (r->Block == table)
        {
            RetireRecord(r);
            return CSIS_OK;
        }
    }
    return CSIS_ERR_NOT_FOUND;
}

// ---------------------------------------------------------------------------
// Lookups

static CsisEntry *KindEntries(CsisTableRecord *record, int kind, uint32_t *count)
{
    // With counts 3, 2 and 4, the variables begin at entry 3 + 2 = 5.
    uint32_t first = 0;
    for (int k = 0; k < kind; k++)
        first += record->Counts[k];
    *count = record->Counts[kind];
    return record->Entries + first;
}

// Compares the low half of the key word first, so strcmp runs only when the hashes agree. The most
// recently registered table comes first and hides equal names in older ones.
static CsisEntry *SearchTables(int kind, const CsisNameKey *key, bool matchId)
{
    for (CsisTableRecord *r = sTables; r != nullptr; r = r->Next)
    {
        if (matchId && r->TableId != key->TableId) continue;
        uint32_t count;
        CsisEntry *entries = KindEntries(r, kind, &count);
        for (uint32_t i = 0; i < count; i++)
            if ((entries[i].KeyWord & 0xFFFF) == key->Hash && std::strcmp(entries[i].Name, key->Name) == 0)
                return &entries[i];
    }
    return nullptr;
}

// Prefers the table the key names, then accepts the same name from any table. When nothing
// matches, the handle is left as it was.
static int FindEntry(int kind, CsisHandle *handle, const CsisNameKey *key)
{
    if (key == nullptr || key->Name == nullptr) return CSIS_ERR_NOT_FOUND;
    CsisEntry *entry = SearchTables(kind, key, true);
    if (entry == nullptr) entry = SearchTables(kind, key, false);
    if (entry == nullptr) return CSIS_ERR_NOT_FOUND;
    handle->Entry = entry;
    // This snapshot is what CheckHandle later compares; retiring or refilling the entry changes
    // the word in the entry but not here.
    handle->State = (int32_t)entry->KeyWord;
    return CSIS_OK;
}

// Entry may stay unset, because CheckHandle returns on the negative State before looking at it.
void CsisInitHandle(CsisHandle *handle) { handle->State = CSIS_ERR_STALE; }

int CsisFindFunction(CsisHandle *handle, const CsisNameKey *key) { return FindEntry(KIND_FUNCTION, handle, key); }
int CsisFindClass(CsisHandle *handle, const CsisNameKey *key) { return FindEntry(KIND_CLASS, handle, key); }
int CsisFindVariable(CsisHandle *handle, const CsisNameKey *key) { return FindEntry(KIND_VARIABLE, handle, key); }

// The check every use of a handle starts with: its error, a missing entry, or
// an entry that was unregistered or registered anew since (the handle is then
// reset and must be resolved again).
static int CheckHandle(CsisHandle *handle)
{
    if (handle->State < 0) return handle->State;
    if (handle->Entry == nullptr) return CSIS_ERR_NO_ENTRY;
    // The entry may belong to a retired record or to one reused for another table; its memory is
    // still there in both cases.
    if ((uint32_t)handle->State != handle->Entry->KeyWord)
    {
        handle->Entry = nullptr;
        handle->State = CSIS_ERR_STALE;
        return CSIS_ERR_STALE;
    }
    return CSIS_OK;
}

// ---------------------------------------------------------------------------
// Callback lists: new nodes go first; a node is unlinked in place.

static void LinkFirst(CsisCallback **head, CsisCallback *node)
{
    node->Previous = nullptr;
    node->Next = *head;
    if (*head != nullptr) (*head)->Previous = node;
    *head = node;
}

// A node without a predecessor moves the head only if it is the head, so unlinking a node that is
// in no list, with both links null, changes nothing.
static void Unlink(CsisCallback **head, CsisCallback *node)
{
    if (node->Previous != nullptr) node->Previous->Next = node->Next;
    else if (*head == node) *head = node->Next;
    if (node->Next != nullptr) node->Next->Previous = node->Previous;
    node->Next = nullptr;
    node->Previous = nullptr;
}

// Calls every node of a list, newest first, with the arguments and the node's
// context; the next node is read first, so a callback may unlink its own.
template <typename Callback, typename... Arguments>
static void CallEach(CsisCallback *node, Arguments... arguments)
{
    while (node != nullptr)
    {
        // Only the node being called may go: if a callback unlinks the next one, this saved
        // pointer still leads to it.
        CsisCallback *next = node->Next;
        ((Callback)node->Function)(arguments..., node->Context);
        node = next;
    }
}

int CsisCall(CsisHandle *handle, void *argument)
{
    int result = CheckHandle(handle);
    if (result != CSIS_OK) return result;
    if (handle->Entry->Callbacks == nullptr) return CSIS_ERR_NO_CALLBACK;
    CallEach<CsisFunctionCallback>(handle->Entry->Callbacks, argument);
    return CSIS_OK;
}

int CsisAttach(CsisHandle *handle, CsisCallback *node)
{
    int result = CheckHandle(handle);
    if (result != CSIS_OK) return result;
    LinkFirst(&handle->Entry->Callbacks, node);
    return CSIS_OK;
}

int CsisDetach(CsisHandle *handle, CsisCallback *node)
{
    int result = CheckHandle(handle);
    if (result != CSIS_OK) return result;
    Unlink(&handle->Entry->Callbacks, node);
    return CSIS_OK;
}

int CsisPost(CsisInstance *instance, void *argument)
{
    CallEach<CsisMessageCallback>(instance->MessageCallbacks, argument);
    return CSIS_OK;
}

// Runs the class's constructors on a new instance, then posts the same parameters to the message
// callbacks those constructors added. The caller owns the first reference and gives it back
// through CsisRelease.
int CsisCreate(CsisHandle *classHandle, void *parameters, CsisInstance **out)
{
    *out = nullptr;
    int result = CheckHandle(classHandle);
    if (result != CSIS_OK) return result;
    if (sAllocator == nullptr) return CSIS_ERR_NO_ENTRY;
    CsisInstance *instance = (CsisInstance *)sAllocator->Alloc((int)sizeof(CsisInstance), nullptr);
    if (instance == nullptr) return CSIS_ERR_NO_MEMORY;
    instance->Class = classHandle->Entry;
    // Set before the constructors run, since adding callbacks from within them raises this count.
    instance->RefCount = 1;
    instance->MessageCallbacks = nullptr;
    instance->ReleaseCallbacks = nullptr;
    CallEach<CsisConstructor>(classHandle->Entry->Callbacks, instance, parameters);
    CsisPost(instance, parameters);
    *out = instance;
    return CSIS_OK;
}

// Each linked callback node holds a reference of its own, so the instance is freed only when the
// last holder lets go.
static void DropReference(CsisInstance *instance)
{
    if (--instance->RefCount <= 0 && sAllocator != nullptr) sAllocator->Free(instance, 0);
}

// Tells the release callbacks first, while the caller's reference still counts. A callback that
// removes its own node therefore cannot bring the count to zero during the walk.
int CsisRelease(CsisInstance *instance)
{
    CallEach<CsisReleaseCallback>(instance->ReleaseCallbacks, instance);
    DropReference(instance);
    return CSIS_OK;
}

int CsisGetRefCount(CsisInstance *instance, int32_t *out)
{
    *out = instance->RefCount;
    return CSIS_OK;
}

int CsisAddMessageCallback(CsisInstance *instance, CsisCallback *node)
{
    LinkFirst(&instance->MessageCallbacks, node);
    instance->RefCount++;
    return CSIS_OK;
}

int CsisAddReleaseCallback(CsisInstance *instance, CsisCallback *node)
{
    LinkFirst(&instance->ReleaseCallbacks, node);
    instance->RefCount++;
    return CSIS_OK;
}

int CsisRemoveMessageCallback(CsisInstance *instance, CsisCallback *node)
{
    // Unlinking comes first because dropping the reference may free the instance that holds the
    // list head.
    Unlink(&instance->MessageCallbacks, node);
    DropReference(instance);
    return CSIS_OK;
}

int CsisRemoveReleaseCallback(CsisInstance *instance, CsisCallback *node)
{
    Unlink(&instance->ReleaseCallbacks, node);
    DropReference(instance);
    return CSIS_OK;
}

// ---------------------------------------------------------------------------
// Variables

int CsisSetVariable(CsisHandle *variableHandle, const int32_t *value)
{
    int result = CheckHandle(variableHandle);
    if (result != CSIS_OK) return result;
    CsisEntry *entry = variableHandle->Entry;
    // Setting an equal value wakes no watcher.
    if (entry->Value == *value) return CSIS_OK;
    entry->Value = *value;
    // Watchers receive the address of the stored value itself, so one that writes through it
    // changes what later watchers see.
    CallEach<CsisWatcher>(entry->Callbacks, &entry->Value);
    return CSIS_OK;
}

int CsisWatchVariable(CsisHandle *variableHandle, CsisCallback *node)
{
    int result = CheckHandle(variableHandle);
    if (result != CSIS_OK) return result;
    // The watcher is then called at once with the current value, so it need not wait for the first
    // change.
    LinkFirst(&variableHandle->Entry->Callbacks, node);
    ((CsisWatcher)node->Function)(&variableHandle->Entry->Value, node->Context);
    return CSIS_OK;
}

int CsisUnwatchVariable(CsisHandle *variableHandle, CsisCallback *node) { return CsisDetach(variableHandle, node); }

// ---------------------------------------------------------------------------
// Locked forms

struct CsisHold
{
    // The result is computed before the destructor leaves the lock, so callbacks started by a
    // Locked form run with it held.
    CsisHold() { GlobalLock().Enter(); }
    ~CsisHold() { GlobalLock().Leave(); }
};

int CsisFindFunctionLocked(CsisHandle *handle, const CsisNameKey *key)
{
    CsisHold hold;
    return CsisFindFunction(handle, key);
}

int CsisFindClassLocked(CsisHandle *handle, const CsisNameKey *key)
{
    CsisHold hold;
    return CsisFindClass(handle, key);
}

int CsisCallLocked(CsisHandle *handle, void *argument)
{
    CsisHold hold;
    return CsisCall(handle, argument);
}

int CsisAttachLocked(CsisHandle *handle, CsisCallback *node)
{
    CsisHold hold;
    return CsisAttach(handle, node);
}

int CsisDetachLocked(CsisHandle *handle, CsisCallback *node)
{
    CsisHold hold;
    return CsisDetach(handle, node);
}

int CsisCreateLocked(CsisHandle *classHandle, void *parameters, CsisInstance **out)
{
    CsisHold hold;
    return CsisCreate(classHandle, parameters, out);
}

int CsisReleaseLocked(CsisInstance *instance)
{
    CsisHold hold;
    return CsisRelease(instance);
}

int CsisPostLocked(CsisInstance *instance, void *argument)
{
    CsisHold hold;
    return CsisPost(instance, argument);
}

int CsisAddMessageCallbackLocked(CsisInstance *instance, CsisCallback *node)
{
    CsisHold hold;
    return CsisAddMessageCallback(instance, node);
}
