#pragma once
// The demo's performance shop: its four packages (the category menu, the package screen with its
// part list, prices and three rating bars, the single-parts overlay with its torque and power bars,
// and the brand selection), the names of the 68 performance parts, the brands some parts come in,
// and the texts of the shop.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

#include <cstdint>
#include <vector>

bool IsDemoPerformanceShopPackage(const char *name);
FEngPackageDesc DemoPerformanceShopPackage(const char *name);
void AddDemoPerformanceShopStrings(LanguageDesc &language, bool german);

// The language label of a demo performance part's name.
uint32_t GetDemoPerformancePartLabel(int partId);
// The brand keys a demo part comes in: three for the second part of the level-1 turbo package,
// one for the second part of the level-1 ECU package, none for the others.
std::vector<uint32_t> GetDemoPerformancePartBrands(int partId);
