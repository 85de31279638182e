#pragma once
// The demo's credits roll and jukebox: the packages "Credits.fng" and "ZJ_Trax_Jukebox.fng",
// the credits files in the three forms the roll reads (little-endian, big-endian behind a
// byte-order mark, German), and the two screens' labels in English and German.
#include "tools/DemoData.h"
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

#include <string>
#include <vector>

enum
{
    // The jukebox package's rows and the credits roll's pacing (front-end time units, 1200 a
    // second): a line every 0.6 s, each crossing the screen in 9 s.
    DEMO_JUKEBOX_ROWS = 4,
    DEMO_CREDITS_LINE_INTERVAL = 720,
    DEMO_CREDITS_ROLL_LENGTH = 10800,
};

FEngPackageDesc DemoCreditsPackage();
FEngPackageDesc DemoJukeboxPackage();
// True for the packages above.
bool IsDemoShellScreenPackage(const char *name);

// The credits' lines as the demo's files hold them (blank lines included), per file.
std::vector<std::string> DemoCreditsLines(const char *file);
// A credits file's bytes: 16-bit characters, a byte-order mark first, little- or big-endian.
std::vector<uint8_t> EncodeCreditsText(const std::vector<std::string> &lines, bool bigEndian, const char *lineEnd);
// "CREDITS\NA_ENGLISH.TXT" (little-endian, CR LF), "CREDITS\UK_ENGLISH.TXT" (big-endian, LF) and
// "CREDITS\GERMAN.TXT" (little-endian, CR LF, with a line of 60 characters).
void AppendDemoCreditsFiles(std::vector<DemoFile> &files);

// The credits title, the jukebox's title, play modes and jukebox modes.
void AddDemoShellScreenStrings(LanguageDesc &language, bool german);
