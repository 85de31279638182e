#pragma once
// The demo's career home screens: the start-career menu "UI_StartCareer.fng", the crib's eight
// item menu "UI_CareerCrib.fng" and the crib's world map "UI_CareerWorldMap.fng" (region row,
// five label and value rows, the event icon row over "MINI_MASTER", the map image), the crib's
// item icons and the map's event icon, their texts and the region maps
// "TRACKS\\TRACKMAP4500.bin" to "TRACKMAP4504.bin".
#include "tools/DemoData.h"
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

bool IsDemoCareerCribPackage(const char *name);
FEngPackageDesc DemoCareerCribPackage(const char *name);
void AppendDemoCareerCribTextures(std::vector<TextureDesc> &textures);
void AddDemoCareerCribStrings(LanguageDesc &language, bool german);
void AppendDemoRegionMapFiles(std::vector<DemoFile> &files);
