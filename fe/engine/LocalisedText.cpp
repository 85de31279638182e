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

// pending: the language pool and tables once localised text is in
void InitLanguageMemory() {}
void LoadLanguageResources(int, int, int, int) {}

void SetFrontEndLanguage(int languageId)
{
    SetCurrentLanguage(languageId < 0 ? 0 : languageId);
}
