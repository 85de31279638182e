#pragma once
// The demo's LAN pages: the game list "UI_PC_LAN_ServerSelect.fng" (fifteen rows of a name and a
// player count, their highlights, the list's area and its scroll bar) and the name page
// "UI_PC_LAN.fng" (the name entry's group, its header and its text), with their texts in English
// and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

bool IsDemoLanPackage(const char *name);
FEngPackageDesc DemoLanPackage(const char *name);
void AddDemoLanStrings(LanguageDesc &language, bool german);
