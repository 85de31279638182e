#pragma once
// Localised text: the front end's current language and the language resources
// (the language memory pool, the language bundle and its textures).

#include <cstdint>

// The current language number (0 English, 2 German, 5 Dutch, 6 Swedish, 8 Korean among others).
int GetCurrentLanguage();
// Chooses the current language.
void SetCurrentLanguage(int language);

// "LanguageMemoryPool" and "LANGUAGES\LANGUAGETEXTURES.BIN".
void InitLanguageMemory();
// Loads or releases the language resources (four flags).
void LoadLanguageResources(int a, int b, int c, int d);
// Applies the install language id to the front end: it becomes the current
// language (the install ids and the front end's numbers are the same).
void SetFrontEndLanguage(int languageId);

// A text of the language tables by label hash.
struct LanguageString
{
    uint32_t Label;
    const char *Text;
};

// STAND-IN: the language chunk's string table replaces this; until then the table given here
// (none at start) answers the look-ups.
void SetLanguageStrings(const LanguageString *strings, int count);
// The text of a label, or null when the tables have none.
const char *FindLanguageString(uint32_t label);
// The text of a label, or that of 0xC01A6F63 when it is missing (null when that is missing too).
const char *GetLanguageString(uint32_t label);
