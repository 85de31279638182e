#pragma once
// The demo's magazine covers: the bundle "FRONTEND\MAGAZINES_FRONTEND.BIN" with the magazine
// and showcase scene chunks (car poses, environment maps and backdrops; cameras, poses and
// sets), the two magazine texture packs the backdrops name, and the texts of the career's
// messages.
#include "tools/DemoData.h"

#include <vector>

struct LanguageDesc;

void AppendDemoMagazineFiles(std::vector<DemoFile> &files);
// The subjects and bodies of the demo's messages and the shared message texts.
void AddDemoMessageStrings(LanguageDesc &language, bool german);
