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
const uint32_t kLeftTop = 0, kCentreAcross = 1, kLeftCentredDown = 4, kCentred = 5;
const uint32_t kHostTarget = 0xFFFFFFFFu; // script events and responses to the package's screen

FEngPackageDesc ShellBase(const char *name);
FEngScriptDesc Script(const char *name, uint32_t length);
// An object of a type at its centre (x, y) and size, with its "Init" script.
FEngObjectDesc Placed(uint32_t type, uint32_t guid, const char *name, uint32_t nameHash, float x, float y, float w,
                      float h, uint32_t argb, uint32_t resource);
// Puts an object at a depth further back than the parts' own (images 10, Strings 5): a panel
// that the images and texts laid over it must not cover.
void SetDepth(FEngObjectDesc &o, float depth);
// A String with a language label (0: its own text) in a font and justification.
FEngObjectDesc Label(uint32_t guid, const char *name, uint32_t nameHash, float x, float y, uint32_t label,
                     const char *text, uint32_t font, uint32_t justification);
// The row scripts list objects answer: a pulsing highlight, the steady look, the enabled looks
// and a blink.
void RowLooks(FEngObjectDesc &o, uint32_t argb);
// The looks of a focus that shows in every frame: "Highlight" pulses between two colours that both
// stand well clear of the object's own, "UnHighlight" and "Enable" put the object back in its own
// colour wherever the pulse stood, "Disable" dims it; "Static" and "Blink" as the row looks'.
void FocusLooks(FEngObjectDesc &o, uint32_t argb, uint32_t focus, uint32_t focusPeak);
// A button of the package's button list with the focus looks: the list's highlight and unhighlight
// messages run its "Highlight" and "UnHighlight".
void FocusButton(FEngObjectDesc &o, uint32_t argb, uint32_t focus, uint32_t focusPeak);
// A row's backing that shows only while its row has the focus: a group (the object the row places,
// at its (x, y)) holding a bar (barGuid) of w x h whose centre lies (dx, dy) from the group's place. The
// group's "Highlight" lights the bar (pulsing between its full colour and a little darker), every
// other row script ("UnHighlight", "Enable", "Disable", "Disabled") makes it clear again.
void AddRowBar(FEngPackageDesc &p, uint32_t guid, uint32_t barGuid, const char *name, float x, float y, float dx,
               float dy, float w, float h, uint32_t argb);
// The colours a focused row's bar and a focused button show (their pulse's two ends), and a
// button's own colour: white texts read on all three.
const uint32_t kFocusBar = 0xFF4C88E8u, kFocusColour = 0xFF3C78D8u, kFocusPeak = 0xFF5A96F0u,
               kButtonColour = 0xFF2A3246u;
// The backdrop whose "Init" tells the screen that the package is up (INIT_COMPLETE).
FEngObjectDesc Backdrop(uint32_t argb);
void PassToScreen(FEngPackageDesc &p, std::initializer_list<uint32_t> messages);
// A vertical scroll bar of six objects named base + "_Backing", "_Handle", "_Arrow_1",
// "_Arrow_2", "_Backing_End_1" and "_Backing_End_2" (GUIDs from guid on) at x over a height.
// Without arrows when the package's own arrows answer to the arrows' names.
void ScrollBar(FEngPackageDesc &p, uint32_t guid, const char *base, float x, float top, float height,
               bool withArrows = true);
} // namespace DemoPackageParts
