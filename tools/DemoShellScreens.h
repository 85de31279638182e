#pragma once
// The demo's credits roll and jukebox: the packages "Credits.fng" and "ZJ_Trax_Jukebox.fng",
// the credits files in the three forms the roll reads (little-endian, big-endian behind a
// byte-order mark, German), and the two screens' labels in English and German.
#include "tools/DemoData.h"
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

#include <initializer_list>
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

// The pieces the shell screens' packages are made of (also for the option screens' writer): a
// package whose resources are the button and highlight images and the body, title and small
// fonts (resource indices 2, 3 and 4); a script; an object of a type at its centre and size with
// its "Init"; a String with a label (0: its own text); the rows' looks (Highlight, UnHighlight,
// Enable, Disable, Static, Blink); the backdrop that sends INIT_COMPLETE; package responses that
// pass messages on to the screen.
enum
{
    DEMO_SHELL_BODY_FONT = 2,
    DEMO_SHELL_TITLE_FONT = 3,
    DEMO_SHELL_SMALL_FONT = 4,
};
FEngPackageDesc DemoShellBase(const char *name);
FEngScriptDesc DemoShellScript(const char *name, uint32_t length);
FEngObjectDesc DemoShellPlaced(uint32_t type, uint32_t guid, const char *name, uint32_t nameHash, float x, float y,
                               float w, float h, uint32_t argb, uint32_t resource);
FEngObjectDesc DemoShellLabel(uint32_t guid, const char *name, uint32_t nameHash, float x, float y, uint32_t label,
                              const char *text, uint32_t font, uint32_t justification);
void DemoShellRowLooks(FEngObjectDesc &o, uint32_t argb);
FEngObjectDesc DemoShellBackdrop(uint32_t argb);
void DemoShellPassToScreen(FEngPackageDesc &p, std::initializer_list<uint32_t> messages);
// A vertical scroll bar of six objects named base + "_Backing", "_Handle", "_Arrow_1",
// "_Arrow_2", "_Backing_End_1" and "_Backing_End_2" (GUIDs from guid on) at x over a height.
void DemoShellScrollBar(FEngPackageDesc &p, uint32_t guid, const char *base, float x, float top, float height);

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
