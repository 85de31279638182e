/*
 * Holds the current language number and one borrowed table of label and text pairs, which each
 * look-up scans from the start.
 */
#include "feng/LocalisedText.h"

static int sCurrentLanguage = 0;

int GetCurrentLanguage()
{
    return sCurrentLanguage;
}

void SetCurrentLanguage(int language)
{
    sCurrentLanguage = language;
}

// STAND-IN: do nothing; the language pool and tables of localised text replace them.
void InitLanguageMemory() {}
void LoadLanguageResources(int, int, int, int) {}

void SetFrontEndLanguage(int languageId)
{
    SetCurrentLanguage(languageId < 0 ? 0 : languageId);
}

// STAND-IN: see the header.
static const LanguageString *sStrings = nullptr;
static int sNumStrings = 0;

void SetLanguageStrings(const LanguageString *strings, int count)
{
    // Only the pointer is kept, so the array must outlive later look-ups.
    sStrings = strings;
    // A null table counts as empty, which keeps the search from reading through it.
    sNumStrings = strings != nullptr ? count : 0;
}

const char *FindLanguageString(uint32_t label)
{
    for (int i = 0; i < sNumStrings; i++)
    {
        if (sStrings[i].Label == label)
            return sStrings[i].Text;
    }
    return nullptr;
}

const char *GetLanguageString(uint32_t label)
{
    const char *text = FindLanguageString(label);
    return text != nullptr ? text : FindLanguageString(0xC01A6F63u);
}
