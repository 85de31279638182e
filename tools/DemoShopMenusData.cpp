/*
 * Builds four shop packages, two category menus, the debug customiser and the reputation meter,
 * along with the icon textures and the English and German strings for the shop menus.
 * DemoShopMenuPackage is the way in and picks a builder by name; IsDemoShopMenuPackage tells
 * beforehand whether a name belongs here. The category menus extend the shared icon menu, while
 * the other two borrow only its resource list and lay out their own objects. Texts that change at
 * run time are left empty and can be found by their name hashes.
 */
#include "tools/DemoShopMenusData.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoShopScreensData.h"

#include <cstring>

namespace
{

// These names serve both as the keys callers ask for and as the names written into the packages.
const char kCustomize[] = "UI_ChooseCustomizeCategory.fng";
const char kPaintCategory[] = "UI_ChoosePaintCategory.fng";
const char kDebug[] = "UI_DebugCarCustomize.fng";
const char kReputation[] = "UI_Menu_Asset_Reputation.fng";
// Name hashes given as fixed values, where the player's cash text below has its hash computed from
// its name.
const uint32_t kCashGroup = 0x9FF84A88u;
const uint32_t kCartTotal = 0x2F5E7DA3u;
// Positions in a package's resource list, not font identifiers. They hold only while
// DemoIconMenuPackage keeps its fonts in those places, as every package here takes its resources
// from there.
const uint32_t kBodyFont = 2, kSmallFont = 4;

// The cash panel of the category screens: its group (shown in free roam with "SHOW", hidden with
// "HIDE"), the cart total and the player's cash.
void AddCashPanel(FEngPackageDesc &p)
{
    // Starts with alpha 0, so the panel is invisible until "SHOW" raises it to E0; "HIDE" returns
    // to the starting colour. The panel covers x 130 to 310 and y -180 to -120, and the captions
    // below are placed to fall inside it. GUIDs 300 to 304 must stay free in the menus this is
    // added to.
    FEngObjectDesc group = DemoPackageObject(1, 300, "CASH_GROUP", kCashGroup, 220, -150, 180, 60, 0x00182430, 0, 40.0f);
    group.Scripts.push_back(DemoColourScript("SHOW", 0xE0182430));
    group.Scripts.push_back(DemoColourScript("HIDE", 0x00182430));
    p.Objects.push_back(group);
    p.Objects.push_back(DemoPackageCaption(301, "CART_LABEL", 0, 180, -168, "CART", kSmallFont));
    // Left empty, like the cash value below: the amounts are not known when the package is built.
    p.Objects.push_back(DemoPackageCaption(302, "CART_TOTAL", kCartTotal, 260, -168, "", kSmallFont));
    p.Objects.push_back(DemoPackageCaption(303, "CASH_LABEL", 0, 180, -136, "CASH", kSmallFont));
    p.Objects.push_back(DemoPackageCaption(304, "Player_cash", FEHashUpper("Player_cash"), 260, -136, "", kSmallFont));
}

// An icon menu of `items` templates (the demo icon menu makes those beyond the main menu's five)
// with the strip's frame and hint and the cash panel.
FEngPackageDesc CategoryMenu(const char *name, int items, const char *hint)
{
    // The base menu comes first because the frame and the cash panel are added to the package it
    // returns.
    FEngPackageDesc p = DemoIconMenuPackage(name, items);
    AddDemoMenuStripFrame(p, 560, 0xFF0C1424, 0xFFE0A020, hint);
    AddCashPanel(p);
    return p;
}

// The debug customiser: three rows (car type, slot, part) that take left and right, and the
// chosen part's details.
FEngPackageDesc DebugCustomizer()
{
    FEngPackageDesc p;
    p.Name = kDebug;
    // Builds an icon menu with no items just to copy its resources; the rest of it is dropped.
    // This keeps the font positions above valid here.
    p.Resources = DemoIconMenuPackage(kDebug, 0).Resources;
    p.Objects.push_back(DemoPackageObject(1, 1, "BACKGROUND", 0, 0, 0, 640, 480, kDemoShowroomBackdrop, 0, 100.0f));
    p.Objects.push_back(DemoPackageCaption(2, "TITLE", 0x42ADB44Cu, 0, -200, "DEBUG CAR CUSTOMIZE", kBodyFont));
    // The rows are 30 apart and 26 high. The first three label and value heights in the texts
    // table repeat these Y values, so moving a row means moving its captions as well.
    const struct
    {
        const char *Name;
        uint32_t Hash;
        float Y;
    } rows[3] = {{"ROW_CARTYPE", 0x036DB742u, -120}, {"ROW_SLOT", 0x036DB743u, -90}, {"ROW_PART", 0x036DB746u, -60}};
    // Numbering runs on across both loops: rows get 10 to 12 and texts 13 to 21. Adding a row
    // shifts the GUID of every text.
    uint32_t guid = 10;
    for (const auto &row : rows)
        p.Objects.push_back(DemoPackageObject(1, guid++, row.Name, row.Hash, 0, row.Y, 520, 26, 0xFF1C2A3C, 0, 50.0f));
    // Labels stand at x = -180 and values at 80. From DEBUG_PART_CARNAME on, the entries are the
    // chosen part's details, listed below the rows from y = -20 in steps of 30.
    const struct
    {
        const char *Name;
        float X, Y;
    } texts[] = {{"DEBUG_CARNAME_LABEL", -180, -120}, {"DEBUG_CARTYPE", 80, -120},
                 {"DEBUG_SLOT_LABEL", -180, -90},    {"DEBUG_SLOT", 80, -90},
                 {"DEBUG_PART_INFO", -180, -60},     {"DEBUG_PART_CARNAME", 80, -20},
                 {"DEBUG_PART_TYPE", 80, 10},        {"DEBUG_PART_NAME", 80, 40},
                 {"DEBUG_PART_KEY", 80, 70}};
    for (const auto &t : texts)
        p.Objects.push_back(DemoPackageCaption(guid++, t.Name, FEHashUpper(t.Name), t.X, t.Y, "", kSmallFont));
    const uint32_t padMessages[] = {FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK};
    // Each message is answered with the same message, so it is passed on unchanged. These four are
    // the only ones this package responds to.
    for (uint32_t m : padMessages)
        p.PackageResponses.push_back({m, {{2, m}}});
    return p;
}

// The reputation meter: a small panel at the top right with the bar's base, its fill and the
// value's text.
FEngPackageDesc ReputationMeter()
{
    FEngPackageDesc p;
    p.Name = kReputation;
    p.Resources = DemoIconMenuPackage(kReputation, 0).Resources;
    p.Objects.push_back(DemoPackageObject(1, 1, "REP_PANEL", 0, 230, 180, 160, 40, 0xD0101820, 0, 20.0f));
    p.Objects.push_back(DemoPackageCaption(2, "REP_LABEL", 0, 190, 172, "REPUTATION", kSmallFont));
    // Base and fill share one rectangle, x 214 to 286, and the handle starts at its left end, 250
    // - 72 / 2 = 214. Larger depths lie further back, so the fill at 14 covers the base at 15 and
    // the handle at 13 is in front of both. Keep the three aligned when resizing the bar.
    p.Objects.push_back(DemoPackageObject(1, 3, "vr_base", FEHashUpper("vr_base"), 250, 190, 72, 8, 0xFF303848, 0, 15.0f));
    p.Objects.push_back(DemoPackageObject(1, 4, "vr_slider", FEHashUpper("vr_slider"), 250, 190, 72, 8, 0xFF80FF00, 0, 14.0f));
    p.Objects.push_back(DemoPackageObject(1, 5, "vr_handle", FEHashUpper("vr_handle"), 214, 190, 4, 12, 0xFFFFFFFF, 0, 13.0f));
    p.Objects.push_back(DemoPackageCaption(6, "vr_value", FEHashUpper("vr_value"), 300, 172, "", kSmallFont));
    return p;
}

} // namespace

bool IsDemoShopMenuPackage(const char *name)
{
    // A package added to DemoShopMenuPackage must be added to this list too.
    for (const char *package : {kCustomize, kPaintCategory, kDebug, kReputation})
        if (std::strcmp(name, package) == 0)
            return true;
    return false;
}

// Expects a name that IsDemoShopMenuPackage accepts. There is no failure result: a name that
// matches none of the three tests yields the reputation meter.
FEngPackageDesc DemoShopMenuPackage(const char *name)
{
    if (std::strcmp(name, kCustomize) == 0)
        return CategoryMenu(kCustomize, 6, "CHOOSE WHAT TO CHANGE");
    if (std::strcmp(name, kPaintCategory) == 0)
        return CategoryMenu(kPaintCategory, 2, "CHOOSE A PAINT JOB");
    if (std::strcmp(name, kDebug) == 0)
        return DebugCustomizer();
    return ReputationMeter();
}

void AppendDemoShopMenuTextures(std::vector<TextureDesc> &textures)
{
    // Each row gives a texture name, its fixed hash, an accent colour and the shape to draw; the
    // tile style passed below applies to all of them.
    const DemoIconRow icons[] = {
        {"SHOP_ICON_PARTS", 0xA92B4AE8u, 0xFFE0A020, DEMO_ICON_WRENCH},
        {"SHOP_ICON_PERFORMANCE", 0xECA6B0CCu, 0xFFE04030, DEMO_ICON_STEERING_WHEEL},
        {"SHOP_ICON_PAINT", 0xC6089CA7u, 0xFF40A0E0, DEMO_ICON_DRIFT},
        {"SHOP_ICON_AUDIO", 0xC10D7979u, 0xFF60D060, DEMO_ICON_SPEAKER},
        {"SHOP_ICON_CAR_LOT", 0x7EDC9715u, 0xFFB070E0, DEMO_ICON_GLOBE},
        {"SHOP_ICON_TUNE", 0x8513F2C0u, 0xFFE0E0E0, DEMO_ICON_GAMEPAD},
        {"SHOP_ICON_BODY_PAINT", 0x6A4C46A6u, 0xFFE05080, DEMO_ICON_CIRCUIT},
    };
    AppendDemoIconTextures(textures, icons, DEMO_ICON_ACCENT_TILE);
}

void AddDemoShopMenuStrings(LanguageDesc &language, bool german)
{
    // The texts are keyed by fixed hashes, so rewording one is harmless, but changing a hash cuts
    // it off from whatever looks it up. Umlauts are Latin-1 escapes; a letter from A to F or a
    // digit straight after one would be swallowed by the escape and needs a split literal.
    const DemoLabel labels[] = {
        {0xB802F10Eu, "PARTS", "TEILE"},
        {0xC56D3032u, "PERFORMANCE", "LEISTUNG"},
        {0xDC99AAFEu, "PAINT", "LACK"},
        {0x3F40E75Fu, "IN-CAR AUDIO", "AUTO-AUDIO"},
        {0x8244F164u, "CAR DEALERSHIP", "AUTOH\xc4NDLER"},
        {0x7A9B397Au, "TUNE THE CAR", "AUTO ABSTIMMEN"},
        {0xE1497A54u, "CUSTOMIZE YOUR RIDE", "FAHRZEUG ANPASSEN"},
        {0x54B649F1u, "LEAVE THE SHOP AND TUNE THE CAR?", "WERKSTATT VERLASSEN UND ABSTIMMEN?"},
        {0x550681A4u, "BODY PAINT", "KAROSSERIELACK"},
        {0x55778E5Au, "CUSTOM PAINT", "SONDERLACKIERUNG"},
        {0xE99BC583u, "CUSTOM PAINT JOBS ARE DONE IN THE BODY PAINT SHOP.", "SONDERLACKIERUNGEN GIBT ES BEI DER KAROSSERIE."},
        {0xD76E0B5Au, "LEAVE THE PAINT SHOP?", "LACKIEREREI VERLASSEN?"},
        {0xE1807CC8u, "STEP THROUGH THE SWATCHES AND ACCEPT ONE TO PAINT THE CAR.",
         "W\xc4HLE EINEN FARBTON UND BEST\xc4TIGE IHN, UM DAS AUTO ZU LACKIEREN."},
        {0xD1AC60BEu, "NOT ENOUGH CASH.", "NICHT GENUG GELD."},
    };
    AddDemoLabels(language, german, labels);
}
