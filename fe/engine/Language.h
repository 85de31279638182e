#pragma once
// Localised text resources. The current language number itself is kept by
// FELanguage (GetCurrentLanguage, SetCurrentLanguage); this header is the
// front end's one include for both.

#include "fe/engine/FELanguage.h"

// "LanguageMemoryPool" and "LANGUAGES\LANGUAGETEXTURES.BIN".
void InitLanguageMemory();
// Loads or releases the language resources (four flags).
void LoadLanguageResources(int a, int b, int c, int d);
// Applies the install language id to the front end: it becomes the current
// language (the install ids and the front end's numbers are the same).
void SetFrontEndLanguage(int languageId);
