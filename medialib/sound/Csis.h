#pragma once
// The registry of named audio interfaces: the game and the loaded audio code
// find each other's functions, classes and variables through it by name.
//
// Interface tables (".csi" files and the tables the bank lists carry) declare
// the names; registering a table makes its entries findable, and a handle
// resolved from a static name key stays valid while the entry it names is
// registered. A function runs every callback attached to it; creating an
// object of a class runs its constructors on a fresh instance, which then
// receives posted parameter blocks; a variable tells its watchers of every
// change. Every call answers 0 or a negative code (CSIS_ERR_*).
//
// Tables are decoded, not patched: the counts, name offsets and names are read
// from the caller's block into records of the registry, so the block may go as
// soon as the table is unregistered. The records of an unregistered table stay
// with the registry (they serve later tables), so a stale handle never reads
// freed memory: it answers CSIS_ERR_STALE.

#include <cstddef>
#include <cstdint>

class Allocator;

enum CsisCode
{
    CSIS_OK = 0,
    CSIS_ERR_NO_MEMORY = -1,   // the allocator gave no memory for an object
    CSIS_ERR_BAD_TABLE = -2,   // a table's block is malformed (nothing was registered)
    CSIS_ERR_STALE = -3,       // the handle is not resolved, or its entry went since
    CSIS_ERR_NO_CALLBACK = -4, // a function with nothing attached was called
    CSIS_ERR_NOT_FOUND = -5,   // no registered entry matches the key
    CSIS_ERR_NO_ENTRY = -6,    // a resolved handle without entry; or no allocator
};

// The layout of an interface table's block (all fields little-endian).
enum
{
    CSIS_TABLE_FUNCTION_COUNT = 0x0A,
    CSIS_TABLE_CLASS_COUNT = 0x0C,
    CSIS_TABLE_VARIABLE_COUNT = 0x0E,
    CSIS_TABLE_ID = 0x10,
    CSIS_TABLE_HEADER_SIZE = 0x28,   // function entries follow, then class entries, then variables
    CSIS_FUNCTION_ENTRY_SIZE = 12,   // list head 0, name offset 4, hash 8, generation 10
    CSIS_CLASS_ENTRY_SIZE = 12,      // the same layout
    CSIS_VARIABLE_ENTRY_SIZE = 16,   // list head 0, value 4, name offset 8, hash 12, generation 14
    CSIS_GENERATION_MAX = 32767,
};

struct CsisEntry;
struct CsisInstance;

typedef void (*CsisFunctionCallback)(void *argument, uintptr_t context);
typedef void (*CsisConstructor)(CsisInstance *instance, void *parameters, uintptr_t context);
typedef void (*CsisWatcher)(int32_t *value, uintptr_t context);
typedef void (*CsisMessageCallback)(void *argument, uintptr_t context);
typedef void (*CsisReleaseCallback)(CsisInstance *instance, uintptr_t context);

// A callback node: the caller owns it and links it into one list at a time.
// Function holds one of the callback types above, as the list it is in
// expects; the context comes back as the callback's last argument.
struct CsisCallback
{
    CsisCallback *Next;
    CsisCallback *Previous;
    void (*Function)();
    uintptr_t Context;
};

// A handle of a named entry. State: negative, the code every use answers;
// else the entry's key word as it was when the handle was resolved.
struct CsisHandle
{
    CsisEntry *Entry;
    int32_t State;
};

// The static key a handle is resolved by.
struct CsisNameKey
{
    const char *Name;
    uint16_t TableId;
    uint16_t Hash;
};

// An entry of a registered table: a function, a class or a variable.
struct CsisEntry
{
    CsisCallback *Callbacks;  // implementations, constructors or watchers
    const char *Name;         // in the registry's own copy of the names
    uint32_t KeyWord;         // hash | generation << 16; 0xFFFFFFFF once unregistered
    int32_t Value;            // variables only
};

struct CsisInstance
{
    CsisEntry *Class;
    int32_t RefCount;
    CsisCallback *MessageCallbacks;
    CsisCallback *ReleaseCallbacks;
};

// The 16-bit hash of an entry name that tables and keys carry: the base
// name hash cut to 15 bits. The table writer uses the same.
uint16_t CsisNameHash(const char *name);

// Set-up
int CsisSetAllocator(Allocator *allocator);
int CsisGetAllocator(Allocator **out);
// Makes the global lock usable and empties the table list (every entry still
// registered goes stale).
int CsisInitLock();
int CsisLock();
int CsisUnlock();

// Tables. Registration reads a table of size bytes; a block whose counts,
// name offsets or names lie outside it is refused (CSIS_ERR_BAD_TABLE, with a
// message naming source when given), as is a block registered already. The
// block identifies the table for CsisUnregisterTable.
int CsisRegisterTable(const void *table, size_t size, const char *source = nullptr);
int CsisUnregisterTable(const void *table);

// Handles
void CsisInitHandle(CsisHandle *handle);
int CsisFindFunction(CsisHandle *handle, const CsisNameKey *key);
int CsisFindClass(CsisHandle *handle, const CsisNameKey *key);
int CsisFindVariable(CsisHandle *handle, const CsisNameKey *key);
int CsisCall(CsisHandle *handle, void *argument);
int CsisAttach(CsisHandle *handle, CsisCallback *node);
int CsisDetach(CsisHandle *handle, CsisCallback *node);
int CsisCreate(CsisHandle *classHandle, void *parameters, CsisInstance **out);
int CsisSetVariable(CsisHandle *variableHandle, const int32_t *value);
int CsisWatchVariable(CsisHandle *variableHandle, CsisCallback *node);
int CsisUnwatchVariable(CsisHandle *variableHandle, CsisCallback *node);

// Instances (the caller holds a reference)
int CsisPost(CsisInstance *instance, void *argument);
int CsisRelease(CsisInstance *instance);
int CsisGetRefCount(CsisInstance *instance, int32_t *out);
int CsisAddMessageCallback(CsisInstance *instance, CsisCallback *node);
int CsisAddReleaseCallback(CsisInstance *instance, CsisCallback *node);
int CsisRemoveMessageCallback(CsisInstance *instance, CsisCallback *node);
int CsisRemoveReleaseCallback(CsisInstance *instance, CsisCallback *node);

// The same under the global lock.
int CsisFindFunctionLocked(CsisHandle *handle, const CsisNameKey *key);
int CsisFindClassLocked(CsisHandle *handle, const CsisNameKey *key);
int CsisCallLocked(CsisHandle *handle, void *argument);
int CsisAttachLocked(CsisHandle *handle, CsisCallback *node);
int CsisDetachLocked(CsisHandle *handle, CsisCallback *node);
int CsisCreateLocked(CsisHandle *classHandle, void *parameters, CsisInstance **out);
int CsisReleaseLocked(CsisInstance *instance);
int CsisPostLocked(CsisInstance *instance, void *argument);
int CsisAddMessageCallbackLocked(CsisInstance *instance, CsisCallback *node);
