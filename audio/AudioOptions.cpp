#include "audio/AudioOptions.h"

#include <cstdlib>

SndAudioOptions gSndAudioOptions = {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 0, 0, 0};

bool SetAudioOptionLevels(const char *list)
{
    if (list == nullptr || list[0] == 0) return false;
    float levels[AUDIO_OPTION_LEVELS];
    int count = 0;
    const char *at = list;
    for (;;)
    {
        if (count == AUDIO_OPTION_LEVELS) return false;
        char *end = nullptr;
        const float v = std::strtof(at, &end);
        if (end == at || !(v >= 0.0f && v <= 1.0f)) return false;
        levels[count++] = v;
        if (*end == 0) break;
        if (*end != ',') return false;
        at = end + 1;
    }
    for (int i = 0; i < count; i++)
        gSndAudioOptions.Levels[i] = levels[i];
    return true;
}
