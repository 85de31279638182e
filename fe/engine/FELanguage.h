#pragma once
// The front end's current language (0: none chosen, English).

// The current language number (0 English, 2 German, 5 Dutch, 6 Swedish, 8 Korean among others).
int GetCurrentLanguage();

// Chooses the current language.
void SetCurrentLanguage(int language);
