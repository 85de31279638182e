/*
 * Answers yes-or-no and lookup questions about the rides in TheShopSession without changing them.
 * Most read the committed ride through Committed(), and the vinyl questions share AnyFullVinyl,
 * which can also look at the preview ride. Performance questions compare the ride's installed
 * upgrades with the package table of gPerformanceLinks. Paint and decal questions turn a part into
 * a category and level and leave the verdict to the career unlock rules, while the trunk-audio
 * questions work from the layout's level and the car type.
 */
#include "customization/shops/ShopPartQuestions.h"

#include "base/StringHash.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarSlots.h"
#include "cars/garage/GarageCar.h"
#include "cars/garage/GarageLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/FEDatabase.h"
#include "performance/PerformanceLinks.h"

static const uint32_t ATTRIB_CARBON = 0x721AFF7Cu;
static const uint32_t ATTRIB_NO_PAINT = 0x6509EC92u;

static const RideInfo &Committed()
{
    return TheShopSession.ownedRide;
}

static bool IsLayer(int slot)
{
    return slot >= CARSLOT_VINYL_LAYER0 && slot <= CARSLOT_VINYL_LAYER3;
}

bool HasPartInSlot(int slot)
{
    return Committed().GetPart(slot) != nullptr;
}

bool IsSlotEmptyOrStock(int slot)
{
    const CarPart *part = Committed().GetPart(slot);
    return part == nullptr || part->GetUpgradeLevel() == 0;
}

// A null part asks whether the slot is empty; the range check makes a slot outside the car's slots
// false even then.
bool IsPartInSlot(int slot, const CarPart *part)
{
    return slot >= 0 && slot < CAR_SLOT_COUNT && Committed().GetPart(slot) == part;
}

bool HasVinylInLayer(int slot)
{
    return IsLayer(slot) && Committed().GetPart(slot) != nullptr;
}

static bool AnyFullVinyl(const RideInfo &ride)
{
    for (int layer = CARSLOT_VINYL_LAYER0; layer <= CARSLOT_VINYL_LAYER3; layer++)
    {
        if (IsFullVinyl(ride.GetPart(layer)))
            return true;
    }
    return false;
}

bool LayerHasFullVinyl(int slot)
{
    if (IsLayer(slot))
        return IsFullVinyl(Committed().GetPart(slot));
    return slot == CARSLOT_MISC && AnyFullVinyl(Committed());
}

bool PreviewHasFullVinyl()
{
    return AnyFullVinyl(TheShopSession.previewRide);
}

const CarPart *GetLayerPartForDisplay(int slot)
{
    if (!IsLayer(slot))
        return nullptr;
    if (AnyFullVinyl(Committed()))
    {
        // The first part found is returned even if the full vinyl itself sits in another layer.
        // The loop stops before the last layer, so with a full vinyl only in 67, asking for 65
        // falls through to 65's own part, which is null.
        for (int layer = CARSLOT_VINYL_LAYER0; layer < CARSLOT_VINYL_LAYER3; layer++)
        {
            if (Committed().GetPart(layer) != nullptr)
                return Committed().GetPart(layer);
        }
    }
    return Committed().GetPart(slot);
}

bool IsEngineLevelThreeOrMore()
{
    const CarPart *engine = Committed().GetPart(CARSLOT_ENGINE);
    return engine != nullptr && engine->GetUpgradeLevel() >= 3;
}

static bool AnyInstalled(const int *parts, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (Committed().GetUpgrades().IsPartInstalled(parts[i]))
            return true;
    }
    return false;
}

bool HasBrakePaintUpgrade()
{
    static const int parts[3] = {40, 41, 43};
    return AnyInstalled(parts, 3);
}

bool HasAnyOfUpgrades12To14()
{
    static const int parts[3] = {12, 13, 14};
    return AnyInstalled(parts, 3);
}

bool ArePackagePartsInstalled(const PerformancePackage &package)
{
    // PartCount is capped by the size of the Parts array so that a larger count cannot read past
    // it. A package with no parts counts as installed.
    for (uint32_t i = 0; i < package.PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
    {
        if (!Committed().GetUpgrades().IsPartInstalled(package.Parts[i].Id))
            return false;
    }
    return true;
}

// The package of the career's table that holds a part id; null when none.
static const PerformancePackage *FindPackageOfPart(int id)
{
    const int count = gPerformanceLinks.GetPackageCount();
    for (int n = 0; n < count; n++)
    {
        const PerformancePackage *package = gPerformanceLinks.GetPackage(n);
        // A null package ends the inner loop at once and the search goes on with the next one. If
        // several packages hold the id, the first in table order wins.
        for (uint32_t i = 0; package != nullptr && i < package->PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
        {
            if (package->Parts[i].Id == id)
                return package;
        }
    }
    return nullptr;
}

bool IsEntrySuperseded(const PerformancePart &entry)
{
    for (int alternative : entry.Removes)
    {
        // A negative id ends the removal list early.
        if (alternative < 0)
            break;
        if (!Committed().GetUpgrades().IsPartInstalled(alternative))
            continue;
        const PerformancePackage *theirs = FindPackageOfPart(alternative);
        const PerformancePackage *own = FindPackageOfPart(entry.Id);
        // The first installed alternative settles the answer and later ones are not looked at.
        // With the entry in a level 1 package and the alternative in a level 2 package the entry
        // is superseded; equal levels, or a part found in no package, give false.
        return theirs != nullptr && own != nullptr && theirs->Level > own->Level;
    }
    return false;
}

int CountSupersededEntries(const PerformancePackage &package)
{
    int count = 0;
    for (uint32_t i = 0; i < package.PartCount && i < PERFORMANCE_PACKAGE_MAX_PARTS; i++)
        count += IsEntrySuperseded(package.Parts[i]) ? 1 : 0;
    return count;
}

bool IsPartOwned(int slot, const CarPart *part)
{
    const GarageCarRecord *car = TheFEDatabase.Profiles[0].Garage.FindCareerSlot(gGarageLinks.GetCurrentCarKey());
    return car != nullptr && car->IsPartOwned(slot, part);
}

// The part whose level decides whether a paint slot may be painted, and its slot.
static int GetPaintedPartSlot(int optionSlot)
{
    switch (optionSlot)
    {
    case CARSLOT_PAINT_SPOILER:
        return CARSLOT_SPOILER;
    case CARSLOT_PAINT_EXHAUST:
        return CARSLOT_EXHAUST;
    case CARSLOT_PAINT_RIM:
    // Rim and spinner paint both depend on the front wheel; the spinner's extra condition is
    // tested in IsCurrentOptionPaintable.
    case CARSLOT_PAINT_SPINNER:
        return CARSLOT_FRONT_WHEEL;
    case CARSLOT_PAINT_ROOF:
        return CARSLOT_ROOF;
    case CARSLOT_PAINT_MIRROR:
        return CARSLOT_WING_MIRROR;
    default:
        return -1;
    }
}

// The tests run from general to specific: vinyl layer mode accepts any slot, then base paint,
// engine and brakes have rules of their own, and the remaining slots depend on the part they
// colour.
bool IsCurrentOptionPaintable(int optionSlot)
{
    if (TheShopSession.paintMode == PAINT_MODE_VINYL_LAYERS)
        return true;
    switch (optionSlot)
    {
    case CARSLOT_BASE_PAINT:
        return true;
    case CARSLOT_PAINT_ENGINE:
        return IsEngineLevelThreeOrMore();
    case CARSLOT_PAINT_BRAKE:
        return HasBrakePaintUpgrade();
    default:
        break;
    }
    const int slot = GetPaintedPartSlot(optionSlot);
    // Slots with no matching part, such as 169 for no option, end here, before -1 could be used as
    // a slot.
    if (slot < 0)
        return false;
    const CarPart *part = Committed().GetPart(slot);
    if (part == nullptr || part->GetUpgradeLevel() < 1)
        return false;
    // Only roof, spoiler and mirror parts are refused for these two attributes; exhausts and
    // wheels are not tested for them.
    if ((slot == CARSLOT_ROOF || slot == CARSLOT_SPOILER || slot == CARSLOT_WING_MIRROR) &&
        (part->GetAttribute(ATTRIB_CARBON, 0) != 0 || part->GetAttribute(ATTRIB_NO_PAINT, 0) != 0))
        return false;
    if (optionSlot == CARSLOT_PAINT_SPINNER && !part->HasAttribute(bStringHash("SPINNER_TEXTURE")))
        return false;
    return true;
}

// The race-mode mask of the paint tests: as GetRaceModeMask, with 2 or 4 in career.
static int GetPaintModeMask()
{
    if (TheFEDatabase.IsCareerMode())
        return TheShopSession.entryKind == CUSTOMIZE_ORIGIN_CAREER_HOME ? 2 : 4;
    return GetRaceModeMask();
}

bool IsPaintUnlocked(const CarPart *part)
{
    if (part == nullptr)
        return false;
    const uint32_t kind = part->GetBaseNameKey();
    if (kind == bStringHash("VINYL"))
        return true;
    // 37 stays the category for any kind not matched below. A "PEARL" paint of level 2, for
    // example, is looked up as category 39, level 2.
    int category = 37;
    if (kind == bStringHash("RIM"))
        category = 77;
    else if (kind == bStringHash("HOSE"))
        category = 40;
    else if (kind == bStringHash("METAL"))
        category = 38;
    else if (kind == bStringHash("PEARL"))
        category = 39;
    else if (kind == bStringHash("MUFFLER"))
        category = 78;
    else if (kind == 0xD6640DFFu)
        category = 79;
    return gCustomizationLinks.IsUnlockedByCareer(GetPaintModeMask(), category, part->GetUpgradeLevel());
}

// An invalid slot or car type counts as all locked, and so does a slot with no paint of its kind.
// The search stops at the first unlocked paint.
bool AreAllPaintsLocked(int slot)
{
    if (slot < 0 || slot >= CAR_SLOT_COUNT)
        return true;
    const int carType = Committed().GetCarType();
    if (carType < 0)
        return true;
    const uint32_t kind = GetPaintKindForSlot(slot);
    for (const CarPart *part = TheCarPartDatabase.FindPart(carType, slot, 0, nullptr, -1); part != nullptr;
         part = TheCarPartDatabase.FindNextPart(part, carType, slot, 0, -1))
    {
        if (part->GetBaseNameKey() == kind && IsPaintUnlocked(part))
            return false;
    }
    return true;
}

bool IsDecalUnlocked(const CarPart *part)
{
    if (part == nullptr)
        return false;
    // In career the mask 6 combines the bits 2 and 4, whereas GetPaintModeMask picks one of them
    // by where the shop was entered.
    const int mask = TheFEDatabase.IsCareerMode() ? 6 : GetRaceModeMask();
    return gCustomizationLinks.IsUnlockedByCareer(mask, 23, part->GetUpgradeLevel());
}

// Component slots start at 35, so the result also gives the number of slots: level 2 ends at 40 on
// car type 9 (six slots) but at 38 on type 0 (four). At level 3, type 9 gets 46, type 13 gets 40
// and type 0 gets 39. Levels 4 to 7 provide slot 35 alone, and 34 means no slot at all.
int GetTrunkAudioLastSlot(int level, int carType)
{
    const bool big = carType >= 8 && carType <= 10;
    switch (level)
    {
    case 1:
        return big ? 38 : 36;
    case 2:
        return big ? 40 : 38;
    case 3: {
        if (big)
            return 46;
        static const int kRoomy[] = {5, 13, 15, 18, 22, 25, 26, 28, 30};
        for (int type : kRoomy)
            if (type == carType)
                return 40;
        return 39;
    }
    default:
        return level >= 4 && level <= 7 ? 35 : 34;
    }
}

bool IsTrunkAudioSlotAllowed(const RideInfo &ride, int slot)
{
    // 46 is the highest slot GetTrunkAudioLastSlot can return. Within the range, a level 1 layout
    // on car type 0 ends at 36, so 35 and 36 are allowed and 37 is not.
    if (slot < 35 || slot > 46)
        return false;
    const CarPart *layout = ride.GetPart(CARSLOT_TRUNK_AUDIO);
    if (layout == nullptr || layout->GetUpgradeLevel() == 0)
        return false;
    return slot <= GetTrunkAudioLastSlot(layout->GetUpgradeLevel(), ride.GetCarType());
}
