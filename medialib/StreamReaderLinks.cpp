/*
 * Keeps the global hook table callable from startup, since its neutral default answers false for
 * any reader.
 */
#include "medialib/StreamReaderLinks.h"

static bool NeverHeldBack(const void *) { return false; }

static const StreamReaderLinks kNeutralStreamReaderLinks = {
    .ReadHeldBack = NeverHeldBack,
};

StreamReaderLinks gStreamReaderLinks = kNeutralStreamReaderLinks;

void ResetStreamReaderLinks()
{
    gStreamReaderLinks = kNeutralStreamReaderLinks;
}
