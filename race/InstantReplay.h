#pragma once
// The instant replay's bundles (category 8): loaded for a replay, released when
// the front end unloads.

struct ResourceFile;

enum
{
    INSTANT_REPLAY_MAX_BUNDLES = 4,
};

struct InstantReplay
{
    // Remembers a bundle the replay loaded (category 8); false when the list is full.
    static bool AddBundle(ResourceFile *bundle);
    // When the loaded flag is set: every bundle of the replay is waited for,
    // unloaded and returned to the pool; then the flag is cleared.
    static void UnloadBundles();
    static bool AreBundlesLoaded();
};
