/*
 * Turns a host name into an IPv4 address, at once for a numeric name and otherwise on a detached
 * thread. Caller and thread share one heap record: the thread stores Address, publishes it through
 * Status, and each side then gives up its share through ReleaseFlag. Status answers also pass
 * through the recording links, so a playback needs neither thread nor resolver.
 */
#include "net/lib/NameLookup.h"

#include "net/lib/NetMemory.h"
#include "net/lib/NetRecordLinks.h"
#include "platform/Socket.h"

#include <cstring>
#include <thread>

// Four decimal parts joined by '.', each at most 255 (an empty part is 0).
static bool ParseDottedQuad(const char *name, uint32_t *address)
{
    uint32_t value = 0;
    const char *p = name;
    for (int part = 0; part < 4; part++)
    {
        uint32_t n = 0;
        while (*p >= '0' && *p <= '9')
        {
            n = n * 10 + (uint32_t)(*p++ - '0');
            // Checked after each digit, so n cannot overflow however long the digits run.
            if (n > 255) return false;
        }
        value = value << 8 | n;
        if (part < 3)
        {
            if (*p != '.') return false;
            p++;
        }
        else if (*p != 0)
            return false;
    }
    *address = value;
    return true;
}

// An empty name passes too; ParseDottedQuad then misses its first '.', and the lookup ends as
// NAME_LOOKUP_BAD_NUMBER.
static bool IsNumeric(const char *name)
{
    for (const char *p = name; *p != 0; p++)
        if (!((*p >= '0' && *p <= '9') || *p == '.')) return false;
    return true;
}

static void LookupThread(NameLookup *lookup)
{
    uint32_t address = 0;
    const bool found = PlatformResolveHost(lookup->Name, &address);
    __atomic_store_n(&lookup->Address, found ? address : 0u, __ATOMIC_RELAXED);
    // Stored after Address with release order, so a caller that loads a non-zero Status also sees
    // the address.
    __atomic_store_n(&lookup->Status, found ? NAME_LOOKUP_RESOLVED : NAME_LOOKUP_NOT_FOUND, __ATOMIC_RELEASE);
    // The caller may have released already, in which case this frees the record; the thread must
    // not touch it afterwards.
    NameLookupRelease(lookup);
}

NameLookup *NameLookupStart(const char *name, int timeoutMs)
{
    if (timeoutMs < 0 || name == nullptr) return nullptr;
    NameLookup *lookup = (NameLookup *)NetAlloc(sizeof(NameLookup));
    if (lookup == nullptr) return nullptr;
    std::memset(lookup, 0, sizeof(*lookup));
    lookup->StatusFunction = NameLookupStatus;
    lookup->ReleaseFunction = NameLookupRelease;
    if (IsNumeric(name))
    {
        uint32_t address = 0;
        const bool valid = ParseDottedQuad(name, &address);
        lookup->Status = valid ? NAME_LOOKUP_RESOLVED : NAME_LOOKUP_BAD_NUMBER;
        lookup->Address = valid ? address : 0;
        lookup->ReleaseFlag = 1;  // no thread holds a share
        return lookup;
    }
    std::strncpy(lookup->Name, name, sizeof(lookup->Name) - 1);
    if (NetRecordPlayback())
    {
        lookup->ReleaseFlag = 1;  // the recording answers; no thread starts
        return lookup;
    }
    std::thread(LookupThread, lookup).detach();
    return lookup;
}

int NameLookupStatus(NameLookup *lookup)
{
    if (lookup == nullptr) return NAME_LOOKUP_NOT_FOUND;
    const bool playback = NetRecordPlayback();
    int32_t status = playback ? 0 : __atomic_load_n(&lookup->Status, __ATOMIC_ACQUIRE);
    status = (int32_t)NetRecordValue((uint32_t)status);
    if (status == NAME_LOOKUP_RESOLVED)
    {
        // Passed through the links only after a resolved status, in recording and playback alike,
        // so both make the same sequence of calls.
        const uint32_t address = NetRecordValue(playback ? 0u : __atomic_load_n(&lookup->Address, __ATOMIC_RELAXED));
        if (playback) lookup->Address = address;
    }
    if (playback) lookup->Status = status;
    return status;
}

void NameLookupRelease(NameLookup *lookup)
{
    if (lookup == nullptr) return;
    // The first release finds 0 and leaves the record; the second finds 1 and frees it. Where no
    // thread started, the flag was preset to 1, so the caller's single release frees.
    if (__atomic_exchange_n(&lookup->ReleaseFlag, 1, __ATOMIC_ACQ_REL) == 1) FreeMemoryThunk(lookup);
}
