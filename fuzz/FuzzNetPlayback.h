// The network recording links in playback, serving a fuzz input as what the
// network "received": every recorded value reads 1 (connected, sockets made),
// every recorded read takes the next piece of the input, its length from one
// input byte. No socket is opened and no thread started. Included by one
// source of each lobby fuzz target.
#pragma once
#include "net/lib/NetRecordLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzFeed
{
    const uint8_t *Data;
    size_t Size;
    size_t At;
    // A length above the read's room is returned as it stands (its bytes
    // still cut to the room), as a damaged recording could claim; for the
    // targets whose readers must refuse such a claim themselves.
    bool Overclaim;
};

static FuzzFeed gFuzzFeed;

static bool FuzzPlayback()
{
    return true;
}

static uint32_t FuzzValue(uint32_t)
{
    return 1;
}

// The next piece: one byte gives its length (0 means "nothing now"), the bytes follow.
static int FuzzBytes(int, void *data, int capacity)
{
    if (gFuzzFeed.At >= gFuzzFeed.Size) return -1;
    const int claim = gFuzzFeed.Data[gFuzzFeed.At++];
    int want = claim;
    if (want > capacity) want = capacity;
    const size_t left = gFuzzFeed.Size - gFuzzFeed.At;
    if ((size_t)want > left) want = (int)left;
    if (want > 0 && data != nullptr) std::memcpy(data, gFuzzFeed.Data + gFuzzFeed.At, (size_t)want);
    gFuzzFeed.At += (size_t)want;
    return gFuzzFeed.Overclaim && claim > capacity ? claim : want;
}

static void FuzzFeedStart(const uint8_t *data, size_t size, bool overclaim = false)
{
    gFuzzFeed = {data, size, 0, overclaim};
    gNetRecordLinks = {FuzzPlayback, FuzzValue, FuzzBytes};
}
