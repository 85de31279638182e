#include "fe/engine/Language.h"

// pending: the language pool and tables once localised text is in
void InitLanguageMemory() {}
void LoadLanguageResources(int, int, int, int) {}

void SetFrontEndLanguage(int languageId) { SetCurrentLanguage(languageId < 0 ? 0 : languageId); }
