#pragma once
// The demo's in-game career screens: the texts of the in-game world map (views, legend
// categories and the destination questions), the engage dialogs and the phone.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

bool IsDemoCareerEngagePackage(const char *name);
FEngPackageDesc DemoCareerEngagePackage(const char *name);
void AddDemoCareerEngageStrings(LanguageDesc &language, bool german);
