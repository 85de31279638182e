#pragma once
// The demo's date entry and memory-card packages: "UI_DateEntry.fng" (month, day and year with
// their raising and lowering arrows), "MC_Main.fng" and "MC_Bootup.fng" (a message with six
// buttons), "MC_List.fng" (eight save rows with a scroll bar) and "MC_Background.fng", with the
// memory-card screens' own texts in English and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

FEngPackageDesc DemoDateEntryPackage();
FEngPackageDesc DemoMemoryCardPackage(const char *name);
// True for the packages above.
bool IsDemoShellDialogPackage(const char *name);
void AddDemoShellDialogStrings(LanguageDesc &language, bool german);
