#pragma once
// Localised text resources.

// "LanguageMemoryPool" and "LANGUAGES\LANGUAGETEXTURES.BIN".
void InitLanguageMemory();
// Loads or releases the language resources (four flags).
void LoadLanguageResources(int a, int b, int c, int d);
