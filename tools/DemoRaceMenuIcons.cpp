#include "tools/DemoRaceMenuIcons.h"

#include "base/StringHash.h"
#include "tools/DemoIconTextures.h"

void AppendDemoRaceMenuIcons(std::vector<TextureDesc> &textures)
{
    // The pause menu: resume, restart (the dyno's restart option shows it too), back to free
    // roam, the options and quitting.
    static const DemoIconRow kPause[] = {
        {"PAUSE_ICON_RESUME", 0x12BB5EA2u, 0xFF60D060u, DEMO_ICON_PLAY},
        {"PAUSE_ICON_RESTART", 0xB295A6B6u, 0xFFE0A020u, DEMO_ICON_RESTART},
        {"PAUSE_ICON_FREE_ROAM", 0x62AA0DF6u, 0xFF30A0E0u, DEMO_ICON_ROAD},
        {"PAUSE_ICON_OPTIONS", 0x520DE4E3u, 0xFFE0C040u, DEMO_ICON_WRENCH},
        {"PAUSE_ICON_QUIT", 0x4C9E34E6u, 0xFFE05030u, DEMO_ICON_EXIT},
    };
    AppendDemoIconTextures(textures, kPause, DEMO_ICON_DARK_TILE);
    // The post-race menu, its icons known by their names' hashes.
    static const char *const kPostRaceNames[] = {"PR_ICON_EXPLORE", "PR_ICON_RESTART", "PR_ICON_STATS", "PR_ICON_REPLAY",
                                                 "PR_ICON_QUIT"};
    const DemoIconRow postRace[] = {
        {kPostRaceNames[0], FEHashUpper(kPostRaceNames[0]), 0xFF30A0E0u, DEMO_ICON_ROAD},
        {kPostRaceNames[1], FEHashUpper(kPostRaceNames[1]), 0xFFE0A020u, DEMO_ICON_RESTART},
        {kPostRaceNames[2], FEHashUpper(kPostRaceNames[2]), 0xFFB060E0u, DEMO_ICON_STATS},
        {kPostRaceNames[3], FEHashUpper(kPostRaceNames[3]), 0xFF60D060u, DEMO_ICON_REPLAY},
        {kPostRaceNames[4], FEHashUpper(kPostRaceNames[4]), 0xFFE05030u, DEMO_ICON_EXIT},
    };
    AppendDemoIconTextures(textures, postRace, DEMO_ICON_DARK_TILE);
    // The HUD pop-up's badge: lit in amber while a pop-up opens or holds, dim grey-blue otherwise.
    static const DemoIconRow kPopup[] = {
        {"POPUP_ICON_LIT", 0x6FFF0767u, 0xFFFFB020u, DEMO_ICON_ALERT},
        {"POPUP_ICON_IDLE", 0xEA570722u, 0xFF607088u, DEMO_ICON_ALERT},
    };
    AppendDemoIconTextures(textures, kPopup, DEMO_ICON_ONE_HUE);
}
