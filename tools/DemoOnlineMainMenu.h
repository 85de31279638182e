#pragma once
// The demo's online main menu "UI_OLMAIN.fng": an icon strip of three (lobby, car, options) under
// its header text "Header_text", its icons and its texts.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

bool IsDemoOnlineMainMenuPackage(const char *name);
FEngPackageDesc DemoOnlineMainMenuPackage();
void AppendDemoOnlineMainMenuTextures(std::vector<TextureDesc> &textures);
void AddDemoOnlineMainMenuStrings(LanguageDesc &language, bool german);
