/*
 * Changes the language the game shows. SetLanguage does the work: it refuses a bad index or an
 * absent bundle, releases the old resources, moves the current index, loads the new ones, then
 * updates the number format, the profile and the texts. Stepping and the start-up choice only pick
 * an index and hand it on. The loader, the disc check and the locale read are reached through one
 * table of function pointers; the current index itself is kept by the localised text module.
 */
#include "feng/text/LanguageSwitch.h"

#include "base/bPrintf.h"
#include "base/core/PrintChannels.h"
#include "base/files/bFile.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngineCore.h"
#include "feng/ProfileName.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/text/LocalisedText.h"
#include "platform/Settings.h"

#include <cstdlib>
#include <cstring>

namespace
{
const int GAME_FLOW_RACING = 6;

// A release takes every part, so `race` matters only when loading: the race gets part 1 and drops
// part 2, the front end the reverse.
void LoadGameResources(int load, bool race)
{
    if (!load)
        LoadLanguageResources(0, 0, 0, 0);
    else if (race)
        LoadLanguageResources(1, 0, 1, 1);
    else
        LoadLanguageResources(1, 1, 0, 1);
}

bool BundleOnDisc(const char *bundle)
{
    return bFileExists(bundle) != 0;
}

bool ReadSystemLocale(char *out, int size)
{
    return PlatformSettingsRead(PLATFORM_SETTINGS_CURRENT_USER, "Control Panel\\International", "Locale", out, size);
}

const LanguageSwitchLinks kGameLinks = {LoadGameResources, BundleOnDisc, ReadSystemLocale};

// The game's language of a locale id's primary language (its low ten bits); -1 for the others.
int LanguageOfLocale(uint32_t locale)
{
    static const struct
    {
        uint32_t Primary;
        int Language;
    } kPrimaries[] = {{0x09, 0}, {0x0C, 1}, {0x07, 2}, {0x10, 3}, {0x0A, 4}, {0x13, 5},
                      {0x1D, 6}, {0x06, 7}, {0x12, 8}, {0x04, 9}, {0x11, 10}};
    // The low ten bits leave out the country: 0x40C and 0x80C both give 0x0C, language 1.
    for (const auto &row : kPrimaries)
        if (row.Primary == (locale & 0x3FFu))
            return row.Language;
    return -1;
}

bool MarkLabelledString(FEObject *object, void *)
{
    if (object->Type == FE_OBJECT_STRING && (object->Flags & FE_OBJ_OWN_TEXT) == 0)
        object->Flags |= FE_OBJ_DIRTY;
    return true;
}
} // namespace

LanguageSwitchLinks gLanguageSwitchLinks = kGameLinks;

void ResetLanguageSwitchLinks()
{
    gLanguageSwitchLinks = kGameLinks;
}

void GetLanguageNumberFormat(int index, char *point, char *separator)
{
    if (index == 1)
        *point = ',', *separator = ' ';
    else if (index >= 2 && index <= 7)
        *point = ',', *separator = '.';
    else
        *point = '.', *separator = ',';
}

void FEngRefreshLanguageTexts()
{
    if (gFEngine == nullptr)
        return;
    for (FEPackage *p = gFEngine->FirstActive; p != nullptr; p = p->Next)
        FEForEachObject(p, MarkLabelledString, nullptr);
}

const char *DescribeLanguageSwitch(LanguageSwitchResult result)
{
    switch (result)
    {
    case LANGUAGE_SWITCH_DONE:
        return "language switched";
    case LANGUAGE_SWITCH_ALREADY_CURRENT:
        return "language already current";
    case LANGUAGE_SWITCH_UNKNOWN_LANGUAGE:
        return "no such language";
    case LANGUAGE_SWITCH_MISSING_FILE:
        return "language bundle missing";
    }
    return "?";
}

LanguageSwitchResult SetLanguage(int index)
{
    // This also covers -1 while no language is current.
    if (index == GetCurrentLanguage())
        return LANGUAGE_SWITCH_ALREADY_CURRENT;
    if (index != -1)
    {
        const char *bundle = GetLanguageBundleName(index);
        if (bundle == nullptr)
        {
            SysPrint(PRINT_CH_ALERT, "SetLanguage: language %d refused: %s\n", index, DescribeLanguageSwitch(LANGUAGE_SWITCH_UNKNOWN_LANGUAGE));
            return LANGUAGE_SWITCH_UNKNOWN_LANGUAGE;
        }
        // Checked before anything is released: a refused switch keeps the language shown.
        if (!gLanguageSwitchLinks.BundleExists(bundle))
        {
            SysPrint(PRINT_CH_ALERT, "SetLanguage: %s refused: %s (%s)\n", GetLanguageName(index),
                    DescribeLanguageSwitch(LANGUAGE_SWITCH_MISSING_FILE), bundle);
            return LANGUAGE_SWITCH_MISSING_FILE;
        }
    }
    // Read once, so that the release and the load get the same answer; with no game flow linked it
    // counts as the front end.
    const bool race = gFEScreenLinks.GameFlowState != nullptr && gFEScreenLinks.GameFlowState() == GAME_FLOW_RACING;
    // The loader works on whatever language is current, so the release must come before the index
    // changes and the load after it. The other way round, the old language's bundle would stay
    // loaded.
    if (GetCurrentLanguage() != -1)
        gLanguageSwitchLinks.Resources(0, race);
    SetCurrentLanguage(index);
    // For -1 the number format, the profile fields and the texts stay as they were.
    if (index == -1)
        return LANGUAGE_SWITCH_DONE;
    gLanguageSwitchLinks.Resources(1, race);
    TheFEDatabase.NonDefaultLanguage = index != 0 ? 1 : 0;
    TheFEDatabase.LanguageId = (uint8_t)index;
    char point, separator;
    GetLanguageNumberFormat(index, &point, &separator);
    bPrintfSetNumberFormat(point, separator, 3);
    ProfileName name(TheFEDatabase.PlayerSettings[0]);
    if (!name.IsSet())
        name.Set(nullptr, 1);
    FEngRefreshLanguageTexts();
    return LANGUAGE_SWITCH_DONE;
}

LanguageSwitchResult StepLanguage()
{
    const int current = GetCurrentLanguage();
    LanguageSwitchResult result = LANGUAGE_SWITCH_UNKNOWN_LANGUAGE;
    // At most once round the list: coming back to the current language ends the walk.
    for (int step = 1; step <= LANGUAGE_COUNT; step++)
    {
        // From 10 the first step gives 11 % 11 = 0, and from -1 it gives 0 too. From a valid
        // language the eleventh step is back at the start, which answers already current; from -1
        // it tries language 10, whose refusal is returned if none worked.
        result = SetLanguage((current + step) % LANGUAGE_COUNT);
        if (result == LANGUAGE_SWITCH_DONE || result == LANGUAGE_SWITCH_ALREADY_CURRENT)
            break;
    }
    return result;
}

int GetSystemLanguage()
{
    char text[32];
    if (gLanguageSwitchLinks.SystemLocale == nullptr || !gLanguageSwitchLinks.SystemLocale(text, (int)sizeof(text)))
        return 0;
    char *end = nullptr;
    const unsigned long locale = std::strtoul(text, &end, 16);
    // The whole text must read as one hex number. "00000407" gives 0x407, whose low ten bits are
    // 0x07, so language 2 is tried.
    if (end == text || *end != 0)
        return 0;
    const int language = LanguageOfLocale((uint32_t)locale);
    if (language < 0)
        return 0;
    const char *bundle = GetLanguageBundleName(language);
    return bundle != nullptr && gLanguageSwitchLinks.BundleExists(bundle) ? language : 0;
}

LanguageSwitchResult SetLanguageFromSystem()
{
    return SetLanguage(GetSystemLanguage());
}
