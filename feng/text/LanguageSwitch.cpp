#include "feng/text/LanguageSwitch.h"

#include "base/bPrintf.h"
#include "base/core/PrintChannels.h"
#include "base/files/bFile.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/text/LocalisedText.h"

#include <cstring>

namespace
{
const int GAME_FLOW_RACING = 6;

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

const LanguageSwitchLinks kGameLinks = {LoadGameResources, BundleOnDisc};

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
    const bool race = gFEScreenLinks.GameFlowState != nullptr && gFEScreenLinks.GameFlowState() == GAME_FLOW_RACING;
    if (GetCurrentLanguage() != -1)
        gLanguageSwitchLinks.Resources(0, race);
    SetCurrentLanguage(index);
    if (index == -1)
        return LANGUAGE_SWITCH_DONE;
    gLanguageSwitchLinks.Resources(1, race);
    TheFEDatabase.NonDefaultLanguage = index != 0 ? 1 : 0;
    TheFEDatabase.LanguageId = (uint8_t)index;
    char point, separator;
    GetLanguageNumberFormat(index, &point, &separator);
    bPrintfSetNumberFormat(point, separator, 3);
    FEPlayerSettings &player = TheFEDatabase.PlayerSettings[0];
    if (!player.NameSet)
    {
        CopyLanguageString(player.Name, (int)sizeof(player.Name), LANGUAGE_DEFAULT_PLAYER_NAME);
        player.NameSet = 1;
    }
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
        result = SetLanguage((current + step) % LANGUAGE_COUNT);
        if (result == LANGUAGE_SWITCH_DONE || result == LANGUAGE_SWITCH_ALREADY_CURRENT)
            break;
    }
    return result;
}
