#include "tools/DemoRaceMenuIcons.h"

#include "base/StringHash.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoQRModePackages.h"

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
    // The pop-up's key images, one for each kind of free-roam item, known by the hashes the pop-up
    // gives them: the event kinds (keys 1 and 3 are the quick race's circuit and drift icons, the
    // same in both places), the invitation, the shops by kind, a showcase photo, a task and unread
    // messages.
    AppendDemoQRModeTextures(textures);
    static const DemoIconRow kPopupKeys[] = {
        {"POPUP_KEY_DRAG", 0xAAAB31E9u, 0xFFE0A020u, DEMO_ICON_DRAG},                     // key 2
        {"POPUP_KEY_SPRINT", 0x2521E5EBu, 0xFF60D060u, DEMO_ICON_SPRINT},                 // 4
        {"POPUP_KEY_RACE", 0x91703AEFu, 0xFF8090B0u, DEMO_ICON_CHECKERED_FLAG},           // 5, 6
        {"POPUP_KEY_KNOCKOUT", 0x3F6495C5u, 0xFFE04060u, DEMO_ICON_KNOCKOUT},             // 7
        {"POPUP_KEY_SPECIAL", 0xBF5AC5A9u, 0xFFC0A030u, DEMO_ICON_TROPHY},                // 8
        {"POPUP_KEY_INVITATION", 0x33B5791Au, 0xFF30B0B0u, DEMO_ICON_PLAYER},             // 9, 10
        {"POPUP_KEY_CAR_LOT", 0x8244F164u, 0xFFB070E0u, DEMO_ICON_CAR},                   // 11
        {"POPUP_KEY_GENERIC_PARTS", 0xB8038AC0u, 0xFF708098u, DEMO_ICON_WRENCH},          // 12
        {"POPUP_KEY_PARTS", 0xB802F10Eu, 0xFFD08020u, DEMO_ICON_WRENCH},                  // 13
        {"POPUP_KEY_PERFORMANCE", 0xC56D3032u, 0xFFE04030u, DEMO_ICON_STEERING_WHEEL},    // 14
        {"POPUP_KEY_PAINT", 0xDC99AAFEu, 0xFF40A0E0u, DEMO_ICON_SPRAY_CAN},               // 15
        {"POPUP_KEY_AUDIO", 0x3F40E75Fu, 0xFF40B060u, DEMO_ICON_SPEAKER},                 // 16
        {"POPUP_KEY_SHOWCASE", 0xD1D9D8A4u, 0xFFB0A040u, DEMO_ICON_CAMERA},               // 17
        {"POPUP_KEY_TASK", 0xB0C0DCB5u, 0xFF9060D0u, DEMO_ICON_STATS},                    // 18
        {"POPUP_KEY_MESSAGES", 0xF95DD41Eu, 0xFFE07020u, DEMO_ICON_ENVELOPE},             // 19
    };
    AppendDemoIconTextures(textures, kPopupKeys, DEMO_ICON_ACCENT_TILE);
    // The replay controls' glyphs, white for the buttons' colours, in the buttons' order.
    static const char *const kGlyphNames[DEMO_REPLAY_BUTTONS] = {
        "REPLAY_ICON_PLAY",         "REPLAY_ICON_PAUSE",  "REPLAY_ICON_SLOW", "REPLAY_ICON_SKIP_BACK",
        "REPLAY_ICON_SKIP_FORWARD", "REPLAY_ICON_CAMERA", "REPLAY_ICON_EXIT", "REPLAY_ICON_HIDE"};
    static const DemoGlyph kGlyphs[DEMO_REPLAY_BUTTONS] = {
        DEMO_GLYPH_PLAY,         DEMO_GLYPH_PAUSE,  DEMO_GLYPH_SLOW, DEMO_GLYPH_SKIP_BACK,
        DEMO_GLYPH_SKIP_FORWARD, DEMO_GLYPH_CAMERA, DEMO_GLYPH_EXIT, DEMO_GLYPH_HIDE};
    for (int i = 0; i < DEMO_REPLAY_BUTTONS; i++) textures.push_back(DemoGlyphTexture(kGlyphNames[i], kGlyphs[i]));
}
