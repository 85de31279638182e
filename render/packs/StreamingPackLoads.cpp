/*
 * Lets loading code wait for the streaming packs' queued reads, and keeps a table of the solid
 * packs whose models are in use. Activation waits first and only then asks whether the pack is
 * open, because a header still being read may yet be refused. The table stores copies of names, so
 * callers need not keep their strings.
 */
#include "render/packs/StreamingPackLoads.h"

#include <cstring>

#include "base/files/ReadWait.h"
#include "render/packs/StreamingPack.h"

enum
{
    kMaxActivePacks = STREAMING_MAX_PACKS,
    kActiveNameLength = 128,
};

// Names of the solid packs whose models are in use.
static char sActivePacks[kMaxActivePacks][kActiveNameLength];

static bool IsTexturePackSettled(void *name) { return !eIsStreamingTexturePackBusy((const char *)name); }
static bool IsSolidPackSettled(void *name) { return !eIsStreamingSolidPackBusy((const char *)name); }

bool eWaitForStreamingTexturePack(const char *name)
{
    // A null name goes through to the busy test, where it means any pack; only the label is
    // replaced.
    return bWaitForReads(IsTexturePackSettled, (void *)name, READ_WAIT_BUNDLES,
                         name != nullptr ? name : "the texture packs");
}

bool eWaitForStreamingSolidPack(const char *name)
{
    return bWaitForReads(IsSolidPackSettled, (void *)name, READ_WAIT_BUNDLES,
                         name != nullptr ? name : "the solid packs");
}

bool eLoadStreamingTexture(uint32_t hash, void (*callback)(void *), void *argument)
{
    if (eFindTexturePackOfTexture(hash) == nullptr) return false;
    return eLoadStreamingTextures(&hash, 1, callback, argument, 0);
}

static int FindActive(const char *name)
{
    for (int i = 0; i < kMaxActivePacks; i++)
        if (sActivePacks[i][0] != 0 && std::strcmp(sActivePacks[i], name) == 0) return i;
    return -1;
}

bool eActivateSolidPackModels(const char *name)
{
    // A name of at most 127 characters fits its row with the terminator; the strcpy below relies
    // on this.
    if (name == nullptr || std::strlen(name) >= kActiveNameLength) return false;
    eWaitForStreamingSolidPack(name);
    if (!eIsStreamingSolidPackOpen(name)) return false;
    // Activating a pack twice keeps one row, so a single deactivation ends it.
    if (FindActive(name) >= 0) return true;
    for (int i = 0; i < kMaxActivePacks; i++)
    {
        if (sActivePacks[i][0] == 0)
        {
            std::strcpy(sActivePacks[i], name);
            return true;
        }
    }
    return false;
}

void eDeactivateSolidPackModels(const char *name)
{
    if (name == nullptr) return;
    int i = FindActive(name);
    // An empty first character marks the row as free for the next activation.
    if (i >= 0) sActivePacks[i][0] = 0;
}

bool eAreSolidPackModelsActive(const char *name) { return name != nullptr && FindActive(name) >= 0; }
