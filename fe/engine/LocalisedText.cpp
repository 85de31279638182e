#include "fe/engine/LocalisedText.h"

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
