#pragma once
// The textures of a player's tachometer: which dial, redline, fill and turbo
// gauge parts to draw for the custom HUD style, the race (a one-player drag
// race has its own dial) and the rev range of the car's engine. The gauges
// and the HUD-customisation screens find them by these name hashes in the
// loaded custom HUD texture packs.
#include <cstdint>

struct EngineTuning;

// Eight name hashes; an entry a case does not set is 0.
struct TachometerTextureSet
{
    uint32_t linesTexture;    // the dial's rpm scale lines
    uint32_t redlineTexture;  // the redline marking
    uint32_t fillTexture;
    uint32_t unusedTexture;   // left 0
    uint32_t rpmDialTexture;
    uint32_t turboLinesTexture;
    uint32_t turboFillTexture;
    uint32_t turboDialTexture;
};

// The tachometer class 0..7 of an engine's maximum rpm and redline: 0 for
// the highest-revving engines, 7 for a redline under 6000.
int GetTachometerClass(const EngineTuning &engine);

// Fills the set for the engine and the player's custom HUD style (two digits
// in the names), in the race of the race parameters.
void GetTachometerTextures(const EngineTuning &engineTuning, TachometerTextureSet *out, int customIndex);
