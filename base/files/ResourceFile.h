// Resource files (bundles): a file, or a byte range of a file, holding one
// chunk tree, optionally as one compressed block. Loading is asynchronous:
// the read is queued, and ServiceResourceFiles finishes at most one bundle per
// call, strictly in creation order (decompressing it, loading its chunks and
// calling its owner back). Bundles stay loaded until UnloadResourceFile.
#pragma once

#include "base/bList.h"

#include <cstdint>

static const int RESOURCEFILE_POOL_COUNT = 80;
static const int RESOURCEFILE_NAME_LENGTH = 60;
static const int RESOURCEFILE_ALLOCATION_NAME_LENGTH = 48;
static const int RESOURCEFILE_DEFAULT_ALLOCATION_FLAGS = 0x2000;   // 128-byte alignment, pool 0
static const int RESOURCEFILE_READ_PRIORITY = 5;
static const int RESOURCEFILE_READ_PIECE = 0x2000000;              // a bundle is read in one piece

// Bundle categories (kept for the owners).
enum
{
    RESOURCE_CATEGORY_GLOBAL = 1,
    RESOURCE_CATEGORY_FRONTEND = 2,
    RESOURCE_CATEGORY_INGAME = 3,
    RESOURCE_CATEGORY_TRACK = 4,
    RESOURCE_CATEGORY_CAR = 6,
    RESOURCE_CATEGORY_INSTANT_REPLAY = 8,
    RESOURCE_CATEGORY_ANY = -1,   // for the walks below: every category
};

// Flag bits.
enum
{
    RESOURCE_FLAG_OPTION = 1,           // set by some callers, not interpreted here
    RESOURCE_FLAG_LOW_END = 2,          // allocate the data with allocation flag 8
    RESOURCE_FLAG_DROP_AFTER_LOAD = 4,  // free the data right after its chunks are loaded
    RESOURCE_FLAG_COMPRESSED = 8,       // the file is one compressed block
};

typedef void (*ResourceFileCallback)(void *argument);

struct ResourceFile : public bTNode<ResourceFile>
{
    uint8_t OwnsData;
    int32_t Category;
    int32_t Flags;
    int32_t FileOffset;
    int32_t SizeOverride;
    char FileName[RESOURCEFILE_NAME_LENGTH];
    char AllocationName[RESOURCEFILE_ALLOCATION_NAME_LENGTH];
    int32_t AllocationFlags;
    int32_t ReadsPending;
    int32_t Finished;
    ResourceFileCallback Callback;
    void *CallbackArgument;
    void *Data;
    int32_t Size;
    int32_t Loading;      // BeginLoad has run: the service finishes it in its turn
    int32_t ReadFailed;   // the queued read reported a failure
    int32_t Refused;      // the bundle was refused (read failed, bad header, bad block or tree)
    int32_t Abandoned;    // its read stalled during an unload: the record and its buffer stay

    void BeginLoad(ResourceFileCallback callback, void *argument);
    void SetAllocationInfo(int allocation_flags, const char *name);
    void SetOwnsData(uint8_t owns) { OwnsData = owns; }
    void AllocateData(bool low_end);
    void FreeData();
    void UnloadChunks();

    static void OnReadDone(void *record, int failed);
};

// Creates "ResourceFileSlotPool" (once).
void InitResourceFiles();

ResourceFile *CreateResourceFile(const char *name, int category, int flags, int file_offset, int size_override);
ResourceFile *LoadResourceFile(const char *name, int category, int flags, ResourceFileCallback callback,
                               void *argument, int file_offset = 0, int size_override = 0);
ResourceFile *LoadResourceFileWithOptions(const char *name, int category, bool option, bool keep_data,
                                          ResourceFileCallback callback, void *argument);

// Decompresses (when flagged) and loads the chunks of a bundle whose read is done.
void FinishResourceFile(ResourceFile *file);

// Waits (base/files/ReadWait.h) until the bundle has finished, then releases its
// chunks and the record. When its read stalls, the bundle is marked Abandoned
// and stays as it is (false); a later unload of it tries again.
bool UnloadResourceFile(ResourceFile *file);

// Unloads every bundle of the category, oldest first, each as UnloadResourceFile
// does (waiting for it to finish), passing over abandoned ones; returns how
// many were unloaded.
int UnloadResourceFilesOfCategory(int category);

// The newest bundle with exactly this file name, or null.
ResourceFile *FindResourceFile(const char *name);
// The loaded bundle whose data holds the address (a record used in place), or null.
const ResourceFile *FindResourceFileHolding(const void *address);

// The per-frame service: finishes at most one bundle; returns the number still loading.
int ServiceResourceFiles();
bool IsResourceLoadingIdle();

// Runs function(argument) at the start of the next service call (a later call replaces it).
void SetAfterLoadCallback(void (*function)(void *), void *argument);

// Exit-time housekeeping: unloads every bundle's chunks and returns the records
// to the pool, newest first, stopping at an abandoned one. Run it before ClearQueuedFiles: a bundle whose read
// that call dropped is unloaded as a failed read.
void ClearResourceFiles();
// Returns one record to the pool (it must already be unlinked).
void FreeResourceFileSlot(ResourceFile *file);
// The memory-file registration used as a load callback.
bool RegisterMemoryFileCallback(void *image, int size);

// The number of bundle records alive, of one category or of all.
int CountResourceFiles(int category = RESOURCE_CATEGORY_ANY);
