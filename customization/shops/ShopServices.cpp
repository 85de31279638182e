/*
 * Small services shared by the shop screens: sounds, garage camera and part animation, HUD
 * colours, text lookup and a flag for a customised car. Animation requests go to
 * gCustomizationLinks only once the model of the committed ride's car type is ready. HUD colours
 * are read from part attributes into the global gHudColours, which stays as it is until
 * CacheHudColours runs again. The customised flag is private to this code and changes only through
 * its set and clear functions.
 */
#include "customization/shops/ShopServices.h"
#include "feng/screens/FESounds.h"

#include "audio/AudioNotification.h"
#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/CustomizationLinks.h"
#include "feng/text/LocalisedText.h"

enum
{
    SHOP_SOUND_EVENT = 13,
    NEON_SOUND = 84,
    CARPART_TYPE_NEON = 54,
};

HudColourCache gHudColours = {};
static bool sCarCustomised = false;

static void PlayEvent(int scheme)
{
    FEngPlaySoundEvent(SHOP_SOUND_EVENT, scheme);
}

void PlayPartSound(const CarPart *part)
{
    if (part == nullptr)
        return;
    if (part->GetPartType() == CARPART_TYPE_EXHAUST)
    {
        PlayEvent(17);
        return;
    }
    // A neon part plays its own sound and then the general event as well, whereas an exhaust
    // returns after its single event.
    if (part->GetPartType() == CARPART_TYPE_NEON)
        PlayFrontEndSound(NEON_SOUND);
    PlayEvent(0);
}

void PlayKindSound(int kind)
{
    switch (kind)
    {
    case 1:
        PlayEvent(21);
        break;
    case 2:
        PlayEvent(19);
        break;
    case 4:
        PlayEvent(18);
        break;
    case 8:
        PlayEvent(20);
        break;
    default:
        PlayEvent(0);
        break;
    }
}

void PlayShopSound()
{
    PlayEvent(0);
}

void ShowPartCamera(uint32_t view, uint32_t target)
{
    gCustomizationLinks.SetGarageCameraView(view, target, 0, 1);
}

static bool IsCarModelReady()
{
    return gCustomizationLinks.IsPlayerCarModelReady(TheShopSession.ownedRide.GetCarType());
}

// Slots other than engine and trunk neon are ignored. A request made before the model is ready is
// dropped, not kept for later, so the caller has to repeat it.
void OpenPanelForNeon(int optionSlot, bool open)
{
    if (optionSlot != CARSLOT_NEON_ENGINE && optionSlot != CARSLOT_NEON_TRUNK)
        return;
    if (IsCarModelReady())
        gCustomizationLinks.GarageAnimateCarPart(optionSlot == CARSLOT_NEON_ENGINE ? 0 : 1, open, 1.0f);
}

void AnimateBodyPart(int part, bool open)
{
    if (part < 0 || part > 3 || !IsCarModelReady())
        return;
    gCustomizationLinks.GarageAnimateCarPart(part, open, 1.0f);
    // Part 2 takes part 3 along with it, while a request for part 3 moves that part alone.
    if (part == 2)
        gCustomizationLinks.GarageAnimateCarPart(3, open, 1.0f);
}

static HudColourRecord ReadColour(const CarPart *part)
{
    // A null part gives a record with zero colours, and an attribute the part lacks also reads as
    // 0.
    HudColourRecord r = {part, 0, 0, 0};
    if (part != nullptr)
    {
        r.Red = part->GetAttribute(bStringHash("RED"), 0);
        r.Green = part->GetAttribute(bStringHash("GREEN"), 0);
        r.Blue = part->GetAttribute(bStringHash("BLUE"), 0);
    }
    return r;
}

// Must be called again after a HUD part of the committed ride changes, since the cache does not
// follow the ride. Without a custom HUD part the index is 0.
void CacheHudColours()
{
    const RideInfo &ride = TheShopSession.ownedRide;
    const CarPart *hud = ride.GetPart(CARSLOT_CUSTOM_HUD);
    gHudColours.HudIndex = hud != nullptr ? hud->GetAttribute(bStringHash("HUDINDEX"), 0) : 0;
    gHudColours.Backing = ReadColour(ride.GetPart(CARSLOT_HUD_BACKING_COLOUR));
    gHudColours.Character = ReadColour(ride.GetPart(CARSLOT_HUD_CHARACTER_COLOUR));
    gHudColours.Needle = ReadColour(ride.GetPart(CARSLOT_HUD_NEEDLE_COLOUR));
}

uint32_t GetPartColour(const CarPart *part)
{
    const HudColourRecord c = ReadColour(part);
    // Packs the colour as alpha, red, green, blue with full alpha: red 255, green 128, blue 0 give
    // 0xFFFF8000, and a null part gives opaque black. The masks keep a value above 255 from
    // spilling into the neighbouring channel.
    return 0xFF000000u | ((c.Red & 0xFF) << 16) | ((c.Green & 0xFF) << 8) | (c.Blue & 0xFF);
}

struct ShopTextAlias
{
    uint32_t Label;
    uint32_t Alias;
};

// The size equals the number of rows; a larger one would add zero rows, and those would match
// label 0.
static const ShopTextAlias sShopTextAliases[23] = {
    {0x648, 0xFB7DFC68},        {0x9536, 0x6B3D4F56},       {0x13053E, 0xD2E7035E},     {0x148BBA, 0xD2E889DA},
    {0x15A5C4, 0xD2E9A3E4},     {0x197AF7, 0xD2ED7917},     {0x19E1DB, 0xD2EDDFFB},     {0x1C39B5, 0xD2F037D5},
    {0x1E6A3B, 0xD2F2685B},     {0x1EF762, 0xD2F2F582},     {0x29E75D1, 0x6322F230},    {0x2B77FEB, 0x300B420B},
    {0x324AC97, 0x30786EB7},    {0x365769E, 0x30B938BE},    {0x3B83203, 0x310BF423},    {0x352D08D1, 0xCF90EF1},
    {0x48E25793, 0xA08A29B3},   {0x66BA72E5, 0x3E867905},   {0x695FCE00, 0x412BD420},   {0xA26AD820, 0x9D50E640},
    {0xBF3608C0, 0xC49C11FE},   {0xC3A1AC32, 0xBE87BA52},   {0xDD544A02, 0x29F66022},
};

const char *GetShopText(uint32_t label)
{
    const char *text = FindLanguageString(label);
    if (text != nullptr)
        return text;
    // Aliases are tried only when the label has no string of its own, so a direct translation
    // takes precedence. A label found in neither place gives null.
    for (const ShopTextAlias &alias : sShopTextAliases)
    {
        if (alias.Label == label)
            return GetLanguageString(alias.Alias);
    }
    return nullptr;
}

bool WasCarCustomised()
{
    return sCarCustomised;
}

void ClearCarCustomised()
{
    sCarCustomised = false;
}

void SetCarCustomised()
{
    sCarCustomised = true;
}

bool GetPaintScreenFlag()
{
    return TheShopSession.brakePaint != 0;
}

const int32_t *GetHeldObjectValue(const ShopHeldObject &screen)
{
    return screen.Flag != 0 ? nullptr : screen.Value;
}

// Done is set on the call that takes the counter from 1 to 0: starting at 3, that is the third
// call. A counter already at 0 goes negative without setting it.
void CountdownCallback(CountdownRecord *record)
{
    const int32_t before = record->Counter--;
    if (before == 1)
        record->Done = 1;
}
