#pragma once
// The records behind render/packs/StreamingPack.h, shared by the streaming
// loaders and the hibernation of solid packs (nothing else includes this).
#include "base/bList.h"
#include "render/packs/StreamingPack.h"

#include <cstdint>

struct ResourceFile;
struct eStreamingPackLoader;

enum
{
    STREAMING_OPEN_CALLBACKS = 8,
};

// A pack (from "eStreamingPackSlotPool", 64 slots; the hibernation pack is a static record).
struct eStreamingPack : bTNode<eStreamingPack>
{
    char FileName[128];
    int16_t Pool;                    // memory pool of the pack's buffers (0 = default)
    bool HeaderDone;
    bool Closing;                    // released while reads were out: goes when they end
    int32_t HeaderSize;
    uint8_t *HeaderBuffer;
    ResourceFile *HeaderResource;
    StreamingEntry *Members;
    int32_t MemberCount;
    int32_t ReadsInFlight;
    int32_t ResidentCount;
    int32_t ResidentBytes;
    int32_t RefCount;
    void *HeaderRecord;              // eSolidPack or TexturePack
    eStreamingPackLoader *Loader;
    int32_t FileSize;
    uint8_t *FirstRead;              // the first read while the header is looked for
    int32_t FirstReadSize;
    int32_t OpenCallbackCount;
    eStreamingCallback OpenCallbacks[STREAMING_OPEN_CALLBACKS];
    void *OpenArguments[STREAMING_OPEN_CALLBACKS];
};

// The two loaders of the run: their pack kind's callbacks, the packs (most
// recently used first) and the resident totals.
struct eStreamingPackLoader
{
    int Kind;                        // STREAMING_PACK_*
    const char *KindName;
    uint32_t HeaderChunk;            // the id the header chunk must have
    // The header is in: reads it and sets the member table; false when refused.
    bool (*HeaderDone)(eStreamingPack *pack);
    bool (*MemberLoaded)(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry);
    void (*MemberUnloaded)(eStreamingPack *pack, uint8_t *data, StreamingEntry *entry);
    void (*PackUnloaded)(eStreamingPack *pack);
    bTList<eStreamingPack> Packs;
    int32_t PackCount;
    int32_t ResidentCount;
    int32_t ResidentBytes;
};

eStreamingPackLoader *eGetSolidStreamingLoader();
eStreamingPackLoader *eGetTextureStreamingLoader();
// The open pack of the loader with that name (moved to the head), null when none.
eStreamingPack *eFindStreamingPack(eStreamingPackLoader *loader, const char *name);
// The first read byte of a member's buffer (its data, 128-byte aligned).
uint8_t *eStreamingMemberData(const StreamingEntry *entry);
// The hibernation pack and its list (made on first use).
eStreamingPack *eGetHibernationPack();
