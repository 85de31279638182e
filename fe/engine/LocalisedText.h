#pragma once
// Localised text: the front end's current language and the language resources
// (the language memory pool, the language bundle and its textures).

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
