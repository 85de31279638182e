#pragma once
// The demo's quick-race set-up screens: the mode select "UI_QRModeSelect.fng" (an icon menu of
// the race types over the showroom) and the mode options "UI_QRModeOptions.fng" (the option list
// of the chosen type), with the objects the screens show and hide by game mode, the race types'
// icons and the screens' labels.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

// True for the two packages.
bool IsDemoQRModePackage(const char *name);
FEngPackageDesc DemoQRModePackage(const char *name);
// The icons of the mode select's items, known by the hashes the screen gives them.
void AppendDemoQRModeTextures(std::vector<TextureDesc> &textures);
// The titles, the race types and the option rows' names and values.
void AddDemoQRModeStrings(LanguageDesc &language, bool german);
