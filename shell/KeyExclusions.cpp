/*
 * Answers whether a key may be used by comparing it with the hashes of two names picked by
 * territory, unless the override is set.
 */
#include "shell/KeyExclusions.h"

#include "base/StringHash.h"
#include "shell/InstallSettings.h"

static bool sOverride = false;

void SetKeyExclusionOverride(bool on)
{
    sOverride = on;
}

bool IsKeyAllowed(uint32_t key)
{
    if (sOverride)
        return true;
    // The exclusion lists name the keys by their texts.
    static const char *const excluded[2][2] = {{"TERRITORY_0_EXCLUDED_CAR", "TERRITORY_0_EXCLUDED_EVENT"},
                                               {"TERRITORY_EXCLUDED_CAR", "TERRITORY_EXCLUDED_EVENT"}};
    // Territory 0 uses the first row, every other value the second.
    const char *const *list = excluded[GetTerritory() == 0 ? 0 : 1];
    return key != bStringHash(list[0]) && key != bStringHash(list[1]);
}
