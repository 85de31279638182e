#pragma once
// The demo's performance shop: its four packages (the category menu, the package screen with its
// part list, prices and three rating bars, the single-parts overlay with its torque and power bars,
// and the brand selection), and the texts of the shop.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"


bool IsDemoPerformanceShopPackage(const char *name);
FEngPackageDesc DemoPerformanceShopPackage(const char *name);
void AddDemoPerformanceShopStrings(LanguageDesc &language, bool german);

