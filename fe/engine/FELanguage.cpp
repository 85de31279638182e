/*
 * Holds the current language number, 0 until one is set.
 */
#include "fe/engine/FELanguage.h"

static int sCurrentLanguage = 0;

int GetCurrentLanguage()
{
    return sCurrentLanguage;
}

void SetCurrentLanguage(int language)
{
    sCurrentLanguage = language;
}
