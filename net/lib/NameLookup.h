#pragma once
// Host-name lookups on a short-lived thread of their own. Numeric names are
// parsed at once without a thread. The caller polls the status function
// until it answers non-zero, reads the address, then calls the release
// function; the record lives until both the caller and the thread released it.
#include <cstdint>

struct NameLookup;
typedef int (*NameLookupStatusFunction)(NameLookup *lookup);
typedef void (*NameLookupReleaseFunction)(NameLookup *lookup);

enum
{
    NAME_LOOKUP_PENDING = 0,
    NAME_LOOKUP_RESOLVED = 1,
    NAME_LOOKUP_NOT_FOUND = -1,
    NAME_LOOKUP_BAD_NUMBER = -2,  // a numeric name that is not a dotted quad
};

struct NameLookup
{
    int32_t Status;
    uint32_t Address;   // host order, first address of the host
    NameLookupStatusFunction StatusFunction;
    NameLookupReleaseFunction ReleaseFunction;
    char Name[64];
    int32_t ReleaseFlag;
};

// The lookup of name, or null for a negative time-out or no memory. The
// time-out is not otherwise used: a caller that gives up waits on its own clock.
NameLookup *NameLookupStart(const char *name, int timeoutMs);
int NameLookupStatus(NameLookup *lookup);
void NameLookupRelease(NameLookup *lookup);
