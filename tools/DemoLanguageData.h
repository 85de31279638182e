// The demo data set's languages: "LANGUAGES\ENGLISH.BIN" and "LANGUAGES\GERMAN.BIN" (one
// language-strings chunk each) and the language texture pack "LANGUAGES\LANGUAGETEXTURES.BIN".
#pragma once

#include "tools/DemoData.h"

#include <vector>

#include "tools/LanguageWriter.h"

#include <string>

// A language's bundle. A table the writer refuses leaves the bundle without a table and adds what is
// wrong with it, naming the language, to problems.
std::vector<uint8_t> BuildDemoLanguageBundle(const LanguageDesc &language, const char *name,
                                             std::vector<std::string> *problems);

void AppendDemoLanguageFiles(std::vector<DemoFile> &files, std::vector<std::string> *problems = nullptr);
