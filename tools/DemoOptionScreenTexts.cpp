/*
 * Supplies two separate things: a texture for each option group, and the English and German
 * wording of the option screens. The textures come from four tables read side by side, so an icon
 * is whatever stands at the same index in all of them. The texts go to the shared text adder,
 * which skips labels the language already names, so a text added earlier wins.
 */
#include "tools/DemoOptionScreenTexts.h"

#include "tools/DemoIconTextures.h"
#include "tools/DemoOptionTexts.h"

// The four icon tables share one order. A new group needs the enum raised and an entry in each; a
// table left short still compiles, with 0 or null in its last place.
const uint32_t kDemoOptionGroupIconHashes[DEMO_OPTION_GROUP_ICONS] = {
    0xF37AF144u, 0x8A006328u, 0x4DF98FB2u, 0xD708EFEFu, 0xA04A7B26u, 0xC52CCBF6u, 0x83070A37u};
const uint32_t kDemoOptionGroupIconColours[DEMO_OPTION_GROUP_ICONS] = {
    0xFFE05030u, 0xFF30A0E0u, 0xFF60D060u, 0xFFE0C040u, 0xFFB060E0u, 0xFF40D0C0u, 0xFFE08040u};

namespace
{
const char *const kIconNames[DEMO_OPTION_GROUP_ICONS] = {
    "OPTIONS_ICON_AUDIO",      "OPTIONS_ICON_DISPLAY",      "OPTIONS_ICON_GAMEPLAY", "OPTIONS_ICON_PLAYER",
    "OPTIONS_ICON_CONTROLLER", "OPTIONS_ICON_MUSIC_PLAYER", "OPTIONS_ICON_ONLINE"};
const DemoIconShape kShapes[DEMO_OPTION_GROUP_ICONS] = {DEMO_ICON_SPEAKER, DEMO_ICON_MONITOR, DEMO_ICON_STEERING_WHEEL,
                                                        DEMO_ICON_PLAYER,  DEMO_ICON_GAMEPAD, DEMO_ICON_MUSIC_NOTE,
                                                        DEMO_ICON_GLOBE};

// Accented letters are single-byte escapes. A hex escape takes in every hex digit after it, so
// \xdc is closed before CK, where the C would join it; \xc4 can run on into H.
const DemoScreenText kTexts[] = {
    // The groups' titles, also the headers of their pages.
    {0xE76CD783u, "AUDIO", "AUDIO"},
    {0x4204D527u, "DISPLAY", "ANZEIGE"},
    {0xD0CF6EE1u, "GAMEPLAY", "SPIELABLAUF"},
    {0xF760EABEu, "PLAYER", "SPIELER"},
    {0x04DC6DB5u, "CONTROLLER", "STEUERUNG"},
    {0xDCFB6B36u, "MUSIC PLAYER", "MUSIKSPIELER"},
    {0x7D347E05u, "ONLINE", "ONLINE"},
    {0x19889765u, "LAN", "LAN"},
    {0x22B1C2E6u, "ONLINE OPTIONS", "ONLINE-OPTIONEN"},
    {0xB0FCF98Eu, "ONLINE LOBBY", "ONLINE-LOBBY"},
    // The options player.
    {0xD87133BCu, "PLAYER 1", "SPIELER 1"},
    {0xD87133BDu, "PLAYER 2", "SPIELER 2"},
    // The profile questions of the gameplay page.
    {0x22BC94AFu, "THE PROFILE IS NO LONGER IN USE: YOUR PROGRESS WILL NOT BE SAVED. LEAVE THE OPTIONS?",
     "DAS PROFIL WIRD NICHT MEHR VERWENDET: DEIN FORTSCHRITT WIRD NICHT GESPEICHERT. OPTIONEN VERLASSEN?"},
    {0xF3568B86u, "AUTO SAVE IS ON: THE PROFILE WILL BE SAVED AFTER EVERY EVENT. LEAVE THE OPTIONS?",
     "AUTOMATISCHES SPEICHERN IST AN: DAS PROFIL WIRD NACH JEDEM EVENT GESPEICHERT. OPTIONEN VERLASSEN?"},
    // The pause options.
    {0x1D7BB6C9u, "PAUSE OPTIONS", "PAUSE-OPTIONEN"},
    {0x933DD695u, "BACK", "ZUR\xdc" "CK"},
    {0x8202C364u, "SELECT", "AUSW\xc4HLEN"},
    {0x737D1B97u, "AUDIO", "AUDIO"},
    {0xEF1BB23Bu, "DISPLAY", "ANZEIGE"},
    {0xE8647E75u, "GAMEPLAY", "SPIELABLAUF"},
    {0xD9DC2F12u, "PLAYER", "SPIELER"},
};
} // namespace

// Appends without looking for earlier copies: a second call on the same list adds the icons again.
void AppendDemoOptionGroupIcons(std::vector<TextureDesc> &textures)
{
    for (int i = 0; i < DEMO_OPTION_GROUP_ICONS; i++)
    {
        textures.push_back(DemoIconTexture(kIconNames[i], kDemoOptionGroupIconHashes[i], kDemoOptionGroupIconColours[i],
                                           kShapes[i], DEMO_ICON_DARK_TILE));
    }
}

void AddDemoOptionScreenTexts(LanguageDesc &language, bool german)
{
    AddDemoScreenTexts(language, german, kTexts, (int)(sizeof(kTexts) / sizeof(kTexts[0])));
}
