/*
 * Notes in one flag that an instant-replay bundle was accepted, so the unload goes to the resource
 * files only when one was, and then clears the flag.
 */
#include "race/replay/InstantReplay.h"

#include "base/files/ResourceFile.h"

static bool sBundlesLoaded;

bool InstantReplay::AddBundle(ResourceFile *bundle)
{
    if (bundle == nullptr || bundle->Category != RESOURCE_CATEGORY_INSTANT_REPLAY) return false;
    sBundlesLoaded = true;
    return true;
}

void InstantReplay::UnloadBundles()
{
    if (!sBundlesLoaded) return;
    UnloadResourceFilesOfCategory(RESOURCE_CATEGORY_INSTANT_REPLAY);
    sBundlesLoaded = false;
}

bool InstantReplay::AreBundlesLoaded() { return sBundlesLoaded; }
