#pragma once
// Switching the game's language while it runs: the old language's bundle and textures go, the
// new one's are loaded (for the front end or for the race, by where the game flow is), the
// number format and the profile's language byte follow, the player's name takes the language's
// default when none is set, and every String of the active packages shows its label anew.
#include <cstdint>

enum LanguageSwitchResult
{
    LANGUAGE_SWITCH_DONE = 0,
    LANGUAGE_SWITCH_ALREADY_CURRENT = 1,
    // Refusals: the current language and its texts stay.
    LANGUAGE_SWITCH_UNKNOWN_LANGUAGE = 2,
    LANGUAGE_SWITCH_MISSING_FILE = 3,
};

// Makes a language current (see above). -1 releases the current language's resources and
// loads none. A language whose bundle is not on disc is refused with a message naming the file;
// nothing changes then.
LanguageSwitchResult SetLanguage(int index);
// The language the platform's settings choose (the user's locale): its language when the game
// has it, English otherwise.
int GetSystemLanguage();
// Makes the system's language current (see above), at start-up; a language whose bundle is not
// on disc gives English.
LanguageSwitchResult SetLanguageFromSystem();
// Makes the next language current (the first after -1, wrapping after the last), passing over
// languages the switch refuses; answers the switch that ended the walk (the current language
// again when every other one was refused).
LanguageSwitchResult StepLanguage();
// The refusal's or the switch's words ("language switched", "language bundle missing" ...).
const char *DescribeLanguageSwitch(LanguageSwitchResult result);

// The number format of a language: 1 writes "1 234,5", 2..7 "1.234,5", all others "1,234.5".
void GetLanguageNumberFormat(int index, char *point, char *separator);

// Marks every String of the active packages that shows a label (not its own text) to be laid
// out again, so that the label's text of the current language is shown.
void FEngRefreshLanguageTexts();

// What the switch asks of the resources; the game's loader by default. Tests replace it.
struct LanguageSwitchLinks
{
    // Releases (load 0) or loads (load 1) the current language's resources; `race` picks the
    // race's texture part over the front end's.
    void (*Resources)(int load, bool race);
    // Whether a language bundle is on disc.
    bool (*BundleExists)(const char *bundle);
    // The user's locale as the platform's settings give it (a Windows locale id in hex, such as
    // "00000407"); false when there is none.
    bool (*SystemLocale)(char *out, int size);
};
extern LanguageSwitchLinks gLanguageSwitchLinks;
void ResetLanguageSwitchLinks();
