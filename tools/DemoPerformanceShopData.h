#pragma once
// The demo's performance shop: its four packages (the category menu, the package screen with its
// part list, prices and three rating bars, the single-parts overlay with its torque and power bars,
// and the brand selection), and the texts of the shop.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

bool IsDemoPerformanceShopPackage(const char *name);
FEngPackageDesc DemoPerformanceShopPackage(const char *name);
// The item icons of the performance, tuning, dyno and paint screens, by the hashes the screens give
// their items (an item icon without its texture draws black).
void AppendDemoPerformanceShopTextures(std::vector<TextureDesc> &textures);
void AddDemoPerformanceShopStrings(LanguageDesc &language, bool german);

