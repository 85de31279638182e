/*
 * Supplies the pass-through links a thread starts with: no playback, and values or byte counts
 * handed back as they came.
 */
#include "net/lib/NetRecordLinks.h"

static bool NeutralPlayback()
{
    return false;
}

static uint32_t NeutralValue(uint32_t live)
{
    return live;
}

static int NeutralBytes(int result, void *, int)
{
    return result;
}

thread_local NetRecordLinks gNetRecordLinks = {NeutralPlayback, NeutralValue, NeutralBytes};

void NetResetRecordLinks()
{
    gNetRecordLinks = {NeutralPlayback, NeutralValue, NeutralBytes};
}
