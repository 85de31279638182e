#pragma once
// The demo's option screens beyond their rows: the option groups' icons (one colour each, known
// by the hashes the menus give them) and, in English and German, the groups' titles, the pages'
// headers, the player labels, the pause options' headers and the profile questions.
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

enum
{
    DEMO_OPTION_GROUP_ICONS = 7,
};
// The icons of audio, display, gameplay, player, controller, music player and online.
extern const uint32_t kDemoOptionGroupIconHashes[DEMO_OPTION_GROUP_ICONS];
extern const uint32_t kDemoOptionGroupIconColours[DEMO_OPTION_GROUP_ICONS];

void AppendDemoOptionGroupIcons(std::vector<TextureDesc> &textures);
void AddDemoOptionScreenTexts(LanguageDesc &language, bool german);
