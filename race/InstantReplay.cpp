/*
 * Keeps the replay's bundles in a fixed array, filled from the front, until one call unloads them
 * in the order they were added and empties the list for reuse.
 */
#include "race/InstantReplay.h"

#include "base/files/ResourceFile.h"

static ResourceFile *sBundles[INSTANT_REPLAY_MAX_BUNDLES];
static int sNumBundles;
static bool sBundlesLoaded;

bool InstantReplay::AddBundle(ResourceFile *bundle)
{
    // A refused bundle is not stored, so UnloadBundles never reaches it.
    if (bundle == nullptr || sNumBundles >= INSTANT_REPLAY_MAX_BUNDLES) return false;
    sBundles[sNumBundles++] = bundle;
    sBundlesLoaded = true;
    return true;
}

void InstantReplay::UnloadBundles()
{
    if (!sBundlesLoaded) return;
    for (int i = 0; i < sNumBundles; i++)
    {
        UnloadResourceFile(sBundles[i]);
        sBundles[i] = nullptr;
    }
    sNumBundles = 0;
    sBundlesLoaded = false;
}

bool InstantReplay::AreBundlesLoaded() { return sBundlesLoaded; }
