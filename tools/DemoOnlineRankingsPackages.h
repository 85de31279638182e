#pragma once
// The demo's online rankings pages: the rankings menu of three icons, the player's own statistics,
// the ladder of a race type with its nine rows and the player's own row, the two leader boards of
// every race type, and the career view of one player; their icons and the language texts their
// screens show.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

bool IsDemoOnlineRankingsPackage(const char *name);
FEngPackageDesc DemoOnlineRankingsPackage(const char *name);
void AppendDemoOnlineRankingsTextures(std::vector<TextureDesc> &textures);
void AddDemoOnlineRankingsStrings(LanguageDesc &language, bool german);
