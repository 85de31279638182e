#pragma once
// The demo's lobby room ("PC_OL_Lobby.fng" and "UI_OLLobbyRoom.fng": the games list's 15 rows of
// five columns with their highlights, lock and mini icons, the column headers and their sort
// arrows, the four action tabs and their buttons, the search fields and the server statistics)
// and the lobby filters page "UI_OLFilters.fng"; with their labels in English and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

bool IsDemoOnlineLobbyPackage(const char *name);
FEngPackageDesc DemoOnlineLobbyPackage(const char *name);
void AddDemoOnlineLobbyStrings(LanguageDesc &language, bool german);
