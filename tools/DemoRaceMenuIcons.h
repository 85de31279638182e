#pragma once
// The icons of the screens shown over a race: the pause menu's and the post-race menu's options and
// the HUD pop-up's badge, known by the hashes those screens give their images, and the replay
// controls' glyphs, named by the replay package. They live in the global pack, the one pack
// resident in a race (the front end's pack is gone then).
#include "tools/TexturePackWriter.h"

#include <vector>

void AppendDemoRaceMenuIcons(std::vector<TextureDesc> &textures);

enum
{
    DEMO_REPLAY_BUTTONS = 8,
};
// The replay controls' buttons in their order, and the texture resource each names.
extern const char *const kDemoReplayButtons[DEMO_REPLAY_BUTTONS];
extern const char *const kDemoReplayButtonResources[DEMO_REPLAY_BUTTONS];
