#include "tools/DemoRaceMenuIcons.h"

#include "base/StringHash.h"
#include "tools/DemoIconTextures.h"

const char *const kDemoReplayButtons[DEMO_REPLAY_BUTTONS] = {"REPLAY_PLAY",  "REPLAY_PAUSE",       "REPLAY_SLOW", "SKIP_BACK",
                                                           "SKIP_FORWARD", "REPLAY_MOVE_CAMERA", "REPLAY_EXIT", "REPLAY_HIDE"};
const char *const kDemoReplayButtonResources[DEMO_REPLAY_BUTTONS] = {
    "HUD\\REPLAY_ICON_PLAY.tga",         "HUD\\REPLAY_ICON_PAUSE.tga",  "HUD\\REPLAY_ICON_SLOW.tga",
    "HUD\\REPLAY_ICON_SKIP_BACK.tga",    "HUD\\REPLAY_ICON_SKIP_FORWARD.tga", "HUD\\REPLAY_ICON_CAMERA.tga",
    "HUD\\REPLAY_ICON_EXIT.tga",         "HUD\\REPLAY_ICON_HIDE.tga"};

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
    // The replay controls' glyphs, white for the buttons' colours, in the buttons' order.
    static const char *const kGlyphNames[DEMO_REPLAY_BUTTONS] = {
        "REPLAY_ICON_PLAY",         "REPLAY_ICON_PAUSE",  "REPLAY_ICON_SLOW", "REPLAY_ICON_SKIP_BACK",
        "REPLAY_ICON_SKIP_FORWARD", "REPLAY_ICON_CAMERA", "REPLAY_ICON_EXIT", "REPLAY_ICON_HIDE"};
    static const DemoGlyph kGlyphs[DEMO_REPLAY_BUTTONS] = {
        DEMO_GLYPH_PLAY,         DEMO_GLYPH_PAUSE,  DEMO_GLYPH_SLOW, DEMO_GLYPH_SKIP_BACK,
        DEMO_GLYPH_SKIP_FORWARD, DEMO_GLYPH_CAMERA, DEMO_GLYPH_EXIT, DEMO_GLYPH_HIDE};
    for (int i = 0; i < DEMO_REPLAY_BUTTONS; i++) textures.push_back(DemoGlyphTexture(kGlyphNames[i], kGlyphs[i]));
}
