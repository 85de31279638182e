#pragma once
// The instant replay's bundles (category 8): loaded for a replay, released when
// the front end unloads.

struct ResourceFile;

struct InstantReplay
{
    // Notes that the replay loaded a bundle; false for none or for a bundle
    // that is not of the replay's category (8), which the unload would miss.
    static bool AddBundle(ResourceFile *bundle);
    // When the loaded flag is set: every bundle of category 8 is waited for,
    // unloaded and returned to the pool; then the flag is cleared.
    static void UnloadBundles();
    static bool AreBundlesLoaded();
};
