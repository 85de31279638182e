#pragma once
// The demo's customisation screens of the parts, paint, vinyl and decal shops: the parts browser
// "UI_GenericParts_Browser.fng" (a row of preset choices over an empty part list), the paint
// screen "UI_Paint.fng" (its paint items, three rows of twenty colour swatches in row groups, the
// swatch marker, the shoulder-button icons and the group texts), the vinyl layer screen
// "UI_ChooseVinylLayer.fng", the decal tree "UI_DecalMain.fng" and the decal overlays
// "UI_DecalsOverlay.fng" and "UI_DecalsOverlayInvis.fng"; with the texts their labels show.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

// True for the six packages.
bool IsDemoShopScreenPackage(const char *name);
FEngPackageDesc DemoShopScreenPackage(const char *name);
// The titles and item texts of the screens.
void AddDemoShopScreenStrings(LanguageDesc &language, bool german);
