#pragma once
// Small services of the shop screens: the sounds of parts and menus, the garage camera and car
// panels, the HUD colour cache, the shop's language-text aliases and a few accessors.
#include <cstdint>

struct CarPart;

// Front-end sounds (event 13 of a scheme; a table entry of -1 plays nothing).
void PlayPartSound(const CarPart *part);
// By an entry's first word: 1, 2, 4, 8 play schemes 21, 19, 18, 20; others scheme 0.
void PlayKindSound(int kind);
void PlayShopSound();

// Points the garage camera at a slot's view; `target` is the key of the part looked at (0 for none).
void ShowPartCamera(uint32_t view, uint32_t target);
// For a neon option of the engine (155) or trunk (157), opens or closes the hood or trunk when
// the current car's model is loaded.
void OpenPanelForNeon(int optionSlot, bool open);
// Opens or closes body part 0..3 when the car model is loaded; part 2 takes part 3 with it.
void AnimateBodyPart(int part, bool open);

// The HUD colours of the committed ride.
struct HudColourRecord
{
    const CarPart *Part;
    uint32_t Red, Green, Blue;
};

struct HudColourCache
{
    uint32_t HudIndex;                  // the HUDINDEX of the custom HUD part
    HudColourRecord Backing, Character, Needle;
};
extern HudColourCache gHudColours;

void CacheHudColours();
// {red, green, blue, alpha 255} of a part's colour attributes, packed 0xAARRGGBB.
uint32_t GetPartColour(const CarPart *part);

// The text of a label, or of its alias when the label has no text of its own; null otherwise.
const char *GetShopText(uint32_t label);

// Set by the shop screens when a car leaves the shop changed; read by the car-select screens.
bool WasCarCustomised();
void ClearCarCustomised();
void SetCarCustomised();
// The sixth trailing flag of the context: set while the paint screen is up.
bool GetPaintScreenFlag();

// What a screen holds: none while its flag is set.
struct ShopHeldObject
{
    uint8_t Flag;
    const int32_t *Value; // the value word of the object held, null when none
};
const int32_t *GetHeldObjectValue(const ShopHeldObject &screen);

// A countdown: the done flag is set when the counter passes from 1 to 0.
struct CountdownRecord
{
    int32_t Counter;
    uint8_t Done;
};
void CountdownCallback(CountdownRecord *record);
