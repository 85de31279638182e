// The demo data set's languages: "LANGUAGES\ENGLISH.BIN" and "LANGUAGES\GERMAN.BIN" (one
// language-strings chunk each) and the language texture pack "LANGUAGES\LANGUAGETEXTURES.BIN".
#pragma once

#include "tools/DemoData.h"

#include <vector>

void AppendDemoLanguageFiles(std::vector<DemoFile> &files);
