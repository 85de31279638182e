#pragma once
// The demo's shop menus: the top category screen "UI_ChooseCustomizeCategory.fng" and the paint
// shop's "UI_ChoosePaintCategory.fng" (icon menus with the cash read-outs), the debug customiser
// "UI_DebugCarCustomize.fng" (its three rows and the part's details) and the reputation meter
// "UI_Menu_Asset_Reputation.fng"; the category icons and the screens' labels.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

bool IsDemoShopMenuPackage(const char *name);
FEngPackageDesc DemoShopMenuPackage(const char *name);
void AppendDemoShopMenuTextures(std::vector<TextureDesc> &textures);
void AddDemoShopMenuStrings(LanguageDesc &language, bool german);
