#pragma once
// The parts the demo's shell packages are built from: a package with the shell's resources
// (button, highlight and the three demo fonts), placed objects and labels, the row looks the
// list screens run, the backdrop that tells the screen the package is up, and the package
// responses that pass pad messages on to the screen.
#include "tools/FEngPackageWriter.h"

#include <cstdint>
#include <initializer_list>

namespace DemoPackageParts
{
// Resource indices of the fonts and the String justifications.
const uint32_t kBodyFont = 2, kTitleFont = 3, kSmallFont = 4;
const uint32_t kCentreAcross = 1, kLeftCentredDown = 4, kCentred = 5;
const uint32_t kHostTarget = 0xFFFFFFFFu; // script events and responses to the package's screen

FEngPackageDesc ShellBase(const char *name);
FEngScriptDesc Script(const char *name, uint32_t length);
// An object of a type at its centre (x, y) and size, with its "Init" script.
FEngObjectDesc Placed(uint32_t type, uint32_t guid, const char *name, uint32_t nameHash, float x, float y, float w,
                      float h, uint32_t argb, uint32_t resource);
// A String with a language label (0: its own text) in a font and justification.
FEngObjectDesc Label(uint32_t guid, const char *name, uint32_t nameHash, float x, float y, uint32_t label,
                     const char *text, uint32_t font, uint32_t justification);
// The row scripts list objects answer: a pulsing highlight, the steady look, the enabled looks
// and a blink.
void RowLooks(FEngObjectDesc &o, uint32_t argb);
// The backdrop whose "Init" tells the screen that the package is up (INIT_COMPLETE).
FEngObjectDesc Backdrop(uint32_t argb);
void PassToScreen(FEngPackageDesc &p, std::initializer_list<uint32_t> messages);
} // namespace DemoPackageParts
