#pragma once
// The help bar's button pictures: a keyboard key cap for each kind of button, with the key that
// does what the button does (Enter accepts, Esc goes back, Q quits, P and C are the pad's buttons 0
// and 1), or a sign where no key does it (the main menu's house, help's question mark, the audio
// preview's play triangle). Each is drawn at the size the bar shows it, texel for pixel.
#include "tools/TexturePackWriter.h"

#include <vector>

// The key caps' size in texels, the size of the bar's icons.
constexpr int kDemoHelpKeyWidth = 20, kDemoHelpKeyHeight = 16;

// One key cap per kind of button, known by the name the bar gives the kind; a cap whose sign the
// font cannot draw is left blank (with a message on standard error).
void AppendDemoHelpBarKeyTextures(std::vector<TextureDesc> &textures);
