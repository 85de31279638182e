/*
 * Parses comma-separated level lists and writes them over the first entries of an options record,
 * either at once or from an override kept for later records.
 */
#include "audio/AudioOptions.h"

#include <cstdlib>

SndAudioOptions gSndAudioOptions = {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 0, 0, 0};

namespace
{
struct LevelList
{
    float Levels[AUDIO_OPTION_LEVELS];
    int Count;
};

LevelList sOverride = {{}, 0};

bool ParseLevels(const char *list, LevelList *out)
{
    if (list == nullptr || list[0] == 0) return false;
    // Parsed into a local list, so a rejected list leaves the caller's untouched.
    LevelList parsed = {{}, 0};
    const char *at = list;
    for (;;)
    {
        if (parsed.Count == AUDIO_OPTION_LEVELS) return false;
        char *end = nullptr;
        const float v = std::strtof(at, &end);
        // Written as a negated range so that NaN fails too; "1," fails because no number follows
        // the comma.
        if (end == at || !(v >= 0.0f && v <= 1.0f)) return false;
        parsed.Levels[parsed.Count++] = v;
        if (*end == 0) break;
        if (*end != ',') return false;
        at = end + 1;
    }
    *out = parsed;
    return true;
}

void LayLevels(const LevelList &list, SndAudioOptions *options)
{
    for (int i = 0; i < list.Count; i++)
        options->Levels[i] = list.Levels[i];
}
} // namespace

bool SetAudioOptionLevels(const char *list)
{
    LevelList parsed;
    if (!ParseLevels(list, &parsed)) return false;
    LayLevels(parsed, &gSndAudioOptions);
    return true;
}

bool SetAudioOptionOverride(const char *list)
{
    // Cleared first, so a rejected list leaves no override and LayLevels then copies nothing.
    sOverride.Count = 0;
    return list == nullptr || ParseLevels(list, &sOverride);
}

void ApplyAudioOptionOverride(SndAudioOptions *options)
{
    if (options != nullptr) LayLevels(sOverride, options);
}
