#pragma once
// The help bar's button pictures: a keyboard key cap for each kind of button, with the key that
// does what the button does (Enter accepts, Esc goes back, Q quits, P and C are the pad's buttons 0
// and 1), or a sign where no key does it (a house for the main menu, help's question mark, the
// audio preview's play triangle). Each is drawn at the size the bar shows it, texel for pixel, in the
// left of a texture of a power-of-two width (the rest clear).
#include "tools/TexturePackWriter.h"

#include <vector>

// The key caps' size in texels, the size of the bar's icons, and their textures' width.
constexpr int kDemoHelpKeyWidth = 20, kDemoHelpKeyHeight = 16, kDemoHelpKeyTextureWidth = 32;
// The texture corners an icon gives its key cap (u0, v0, u1, v1). The device puts pixel centres on
// whole coordinates and moves every polygon's texture corners half a texel inward, so an icon of W
// pixels whose corners reach one texel past the cap samples each pixel at one texel's centre.
void DemoHelpKeyTextureCorners(float corners[4]);

// One key cap per kind of button, known by the name the bar gives the kind; a cap whose sign the
// font cannot draw is left blank (with a message on standard error).
void AppendDemoHelpBarKeyTextures(std::vector<TextureDesc> &textures);
// The pad's buttons for the same kinds, under the bar's pad names: coloured discs for the face
// buttons (A, B, X, Y) and dark pills for the others, each with its sign in white.
void AppendDemoHelpBarPadTextures(std::vector<TextureDesc> &textures);
