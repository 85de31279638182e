/*
 * Builds the descriptions of the wheel, neon, accessory and custom HUD shop screens, along with
 * their texts and icon textures. A caller asks IsDemoAccessoryShopPackage whether a package name
 * belongs here, then DemoAccessoryShopPackage picks a builder by that name. The builders start
 * from DemoShopIconMenu and layer arrows, part lists, panels and captions onto the description it
 * returns. Strings and textures are appended separately to lists the caller owns. Apart from one
 * static list of texture names, nothing is kept between calls.
 */
#include "tools/DemoAccessoryShopData.h"

#include "base/StringHash.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoLabels.h"
#include "tools/TexturePackWriter.h"
#include "tools/DemoShopScreensData.h"

#include <cstdio>
#include <cstring>

namespace
{

// Names must match exactly, since both lookups compare with strcmp. A name added here without a
// branch of its own in DemoAccessoryShopPackage gets the overlay layout.
const char *const kPackages[] = {
    "UI_ChooseRimBrand.fng",   "UI_Rims_Browser.fng",        "UI_ChooseSpinner.fng",   "UI_ChooseUniquePart.fng",
    "UI_CustomNeonMain.fng",   "UI_NeonPartsOverlay.fng",    "UI_ICEMAIN.fng",         "UI_IcePartsOverlay.fng",
    "UI_CustomHUDOverlay.fng", "UI_ChooseCustomHUD.fng",
};

const uint32_t kLeftArrow = 0x26F1F64Bu, kRightArrow = 0x26F1F64Cu, kArrowAnimation = 0xDF422345u;

bool Is(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

void AddArrows(FEngPackageDesc &p)
{
    AddDemoShopObject(p, 1, "LEFT_ARROW", kLeftArrow, -200, -90, 20, 36, 0xFFFFFFFF, {"Static", "Blink"});
    AddDemoShopObject(p, 1, "RIGHT_ARROW", kRightArrow, 180, -90, 20, 36, 0xFFFFFFFF, {"Static", "Blink"});
    AddDemoShopObject(p, 1, "ARROW_PULSE", kArrowAnimation, -10, -30, 20, 10, 0xFFE0A020, {"Animate"});
}

// A vertical part list at (x, y) with its side scroll bar, the part's name and its price.
void AddPartList(FEngPackageDesc &p, float x, float y, int icons)
{
    // The master and the icons all take the same rectangle at (x, y); nothing in the loop spaces
    // them out into a column.
    AddDemoShopObject(p, 1, "MINI_MASTER", 0, x, y, 80, 60, 0xFFFFFFFF);
    for (int i = 0; i < icons; i++)
    {
        // Numbering starts at 1, so six icons give PARTS_ICON_1 to PARTS_ICON_6. The prefix is 11
        // characters, which leaves room for any positive int and the terminator.
        char icon[24];
        std::snprintf(icon, sizeof(icon), "PARTS_ICON_%d", i + 1);
        AddDemoShopObject(p, 1, icon, 0, x, y, 80, 60, 0xFFD0D0D0, {"Highlight", "UnHighlight"});
    }
    // The four pieces share one rectangle placed relative to the list: for a list at (180, -60) it
    // starts at (280, -100).
    for (const char *part : {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2"})
    {
        const std::string bar = std::string("SideScrollBar") + part;
        AddDemoShopObject(p, 1, bar.c_str(), 0, x + 100, y - 40, 8, 200, 0xFF506070, {"Static", "Blink"});
    }
    AddDemoShopObject(p, 2, "PART_NAME", 0xD28B9316u, x + 40, y + 180, 1, 1, 0xFFFFFFFF);
    AddDemoShopObject(p, 2, "PART_PRICE", 0x0380B632u, x + 40, y + 200, 1, 1, 0xFF80E080);
}

// The base of the brand, rim, unique part, neon and accessory screens. DemoShopIconMenu creates
// the package, so it has to come first; callers then add their own objects to the description
// returned.
FEngPackageDesc IconRow(const char *name, int items, uint32_t backdrop)
{
    FEngPackageDesc p = DemoShopIconMenu(name, items, backdrop);   // with its "ICON_TITLE"
    AddArrows(p);
    AddDemoShopExitAnimation(p);
    AddDemoShopMenuScripts(p, {"MENUFADE", "ASS", "ASSLESS"});
    AddDemoShopCashBox(p);
    return p;
}

// The rim browsers: the model row over the size list, the size panel and the buy button.
FEngPackageDesc RimBrowser(const char *name, uint32_t backdrop)
{
    FEngPackageDesc p = IconRow(name, 8, backdrop);
    AddPartList(p, 180, -60, 6);
    // The frame is the panel grown by 2 units on each side: 160 - 2 = 158, -90 - 2 = -92, 140 + 4
    // = 144 and 260 + 4 = 264, so move or resize both together. IceMain gives the same two keys to
    // its preview caption and button, so a key has to be read together with its package.
    AddDemoShopObject(p, 1, "SIZE_PANEL", 0xA936C3A2u, 160, -90, 140, 260, 0x80101820);
    AddDemoShopObject(p, 1, "SIZE_FRAME", 0x89782734u, 158, -92, 144, 264, 0x40FFFFFF);
    AddDemoShopObject(p, 1, "SHOULDER_HINT", 0x55C171E2u, -300, 200, 120, 20, 0xFFFFFFFF, {"Hide", "Show"});
    // The buy hot spot the screen knows (0x38E39AD7) is the size list's "MINI_MASTER"; this is the
    // button's picture.
    AddDemoShopObject(p, 1, "BUY_BUTTON", 0, 180, 180, 80, 24, 0xFF30A050);
    return p;
}

// An overlay's part list over its menu, with its dims and exit animation.
FEngPackageDesc Overlay(const char *name)
{
    // No row items, and a backdrop of zero with its alpha included, so the overlay brings no
    // backdrop colour of its own over the menu beneath.
    FEngPackageDesc p = DemoShopIconMenu(name, 0, 0x00000000u);
    AddPartList(p, 180, -60, 6);
    AddDemoShopExitAnimation(p);
    AddDemoShopMenuScripts(p, {"DIM", "UNDIM"});
    return p;
}

// The accessory menu: its row, the overlay captions and the hood and door preview captions.
FEngPackageDesc IceMain()
{
    FEngPackageDesc p = IconRow("UI_ICEMAIN.fng", 12, kDemoShowroomBackdrop);
    AddDemoShopObject(p, 1, "OVERLAY_BOX", 0xA2285688u, 150, -120, 180, 300, 0x80101820);
    AddDemoShopObject(p, 2, "OVERLAY_CAPTION", 0xC318FF76u, 240, -110, 1, 1, 0xFFE0C040);
    AddDemoShopObject(p, 2, "PREVIEW_CAPTION", 0xA936C3A2u, 0, 160, 1, 1, 0xFFFFFFFF);
    AddDemoShopObject(p, 1, "PREVIEW_BUTTON", 0x89782734u, -20, 170, 40, 20, 0xFFFFFFFF);
    AddDemoShopObject(p, 1, "SHOULDER_HINT", 0x55C171E2u, -300, 200, 120, 20, 0xFFFFFFFF, {"Hide", "Show"});
    AddDemoShopObject(p, 1, "TRIGGER_HINT", 0xF1E6850Bu, 180, 200, 120, 20, 0xFFFFFFFF, {"Hide", "Show"});
    return p;
}

// The HUD customiser: the race tachometer's preview objects in their group, thirteen swatches,
// the marker, the colour panel, its arrows and the stage title.
FEngPackageDesc HudCustomizer()
{
    FEngPackageDesc p = DemoShopIconMenu("UI_ChooseCustomHUD.fng", 0, 0x00000000u);
    AddDemoShopObject(p, 5, "Non_Interactive_Group", 0, -260, -150, 1, 1, 0xFFFFFFFF, {"Show", "Hide"});
    // Pieces are stacked in place: the three turbo pieces share one 60 by 60 rectangle, and the
    // tachometer fill and numbers share one of 140 by 140.
    const struct
    {
        const char *Name;
        float X, Y, W, H;
    } preview[] = {
        {"3rdperson_Turbofill", -250, -140, 60, 60}, {"3rdperson_TurboDial", -250, -140, 60, 60},
        {"3rdperson_Turbolines", -250, -140, 60, 60}, {"tach_fill", -200, -160, 140, 140},
        {"3rdPersonNeedle", -135, -95, 6, 70},        {"3rdPersonTachRPMNumbers", -200, -160, 140, 140},
        {"Redline", -160, -150, 30, 30},
    };
    for (const auto &o : preview)
        AddDemoShopObject(p, 1, o.Name, 0, o.X, o.Y, o.W, o.H, 0xFFFFFFFF);
    AddDemoShopObject(p, 2, "3rdPersonSpeedUnits", 0, -130, -40, 1, 1, 0xFFFFFFFF);
    AddDemoShopObject(p, 1, "COLOUR_PANEL", 0xDB285767u, -290, 60, 580, 60, 0x80101820, {"Show", "Hide"});
    // Swatch i starts at x = -270 + (i - 1) * 40, so the first is at -270 and the thirteenth at
    // 210, ending at 242, inside the panel that spans -290 to 290. The count has to follow the
    // number of HUD colour parts a car gets.
    for (int i = 1; i <= 13; i++)
    {
        char swatch[24];
        std::snprintf(swatch, sizeof(swatch), "PAINT_SWATCH_%d", i);
        AddDemoShopObject(p, 1, swatch, 0, -270.0f + (float)(i - 1) * 40.0f, 70, 32, 32, 0xFF808080,
                          {"Highlight", "UnHighlight"});
    }
    // Placed around the first swatch, 2 units out on each side, hence -272, 68 and 36 instead of
    // -270, 70 and 32.
    AddDemoShopObject(p, 1, "H2_Paint_HighLight", 0, -272, 68, 36, 36, 0xFFFFE040, {"Blink"});
    AddDemoShopObject(p, 1, "SWATCH_LEFT", 0xD1CDA594u, -300, 76, 16, 20, 0xFFFFFFFF, {"Blink"});
    AddDemoShopObject(p, 1, "SWATCH_RIGHT", 0x9345E4A7u, 284, 76, 16, 20, 0xFFFFFFFF, {"Blink"});
    AddDemoShopObject(p, 2, "STAGE_TITLE", 0xDC0EBA9Cu, 0, 40, 1, 1, 0xFFE0C040);
    return p;
}

} // namespace

bool IsDemoAccessoryShopPackage(const char *name)
{
    for (const char *package : kPackages)
        if (Is(name, package))
            return true;
    return false;
}

// Expects a name that IsDemoAccessoryShopPackage accepted. Three table names have no branch and
// reach the last line: the neon parts, accessory parts and custom HUD overlays. An unknown name is
// not refused either and comes back as an overlay.
FEngPackageDesc DemoAccessoryShopPackage(const char *name)
{
    if (Is(name, "UI_ChooseRimBrand.fng"))
        return IconRow(name, 16, kDemoShowroomBackdrop);
    if (Is(name, "UI_Rims_Browser.fng") || Is(name, "UI_ChooseSpinner.fng"))
        return RimBrowser(name, kDemoShowroomBackdrop);
    if (Is(name, "UI_ChooseUniquePart.fng"))
        return IconRow(name, 8, kDemoShowroomBackdrop);
    if (Is(name, "UI_CustomNeonMain.fng"))
    {
        FEngPackageDesc p = IconRow(name, 3, kDemoShowroomBackdrop);
        AddDemoShopObject(p, 1, "NEON_HINT", 0x5978FC5Fu, -100, 160, 200, 20, 0xFF3060FF);
        return p;
    }
    if (Is(name, "UI_ICEMAIN.fng"))
        return IceMain();
    if (Is(name, "UI_ChooseCustomHUD.fng"))
        return HudCustomizer();
    return Overlay(name);
}

// Adds two kinds of entry: brand names, the same in both languages and keyed by a hash of their
// label, and translated labels that come with a ready key.
void AddDemoAccessoryShopStrings(LanguageDesc &language, bool german)
{
    static const char *const kBrands[][2] = {
        {"ENKORA", "ENKORA"}, {"VELOCE", "VELOCE"}, {"HOSHIRO", "HOSHIRO"}, {"AXIS_FORGE", "AXIS FORGE"},
        {"BONZAI", "BONZAI"}, {"CENTRA", "CENTRA"}, {"DUBLINE", "DUBLINE"}, {"FORTUNO", "FORTUNO"},
        {"GIOVANI", "GIOVANI"}, {"IKON", "IKON"}, {"KRONOS", "KRONOS"}, {"LUMINA", "LUMINA"},
        {"MONARCH", "MONARCH"}, {"NARDELLI", "NARDELLI"}, {"OZMO", "OZMO"}, {"PRIMA", "PRIMA"},
        {"RAYZEN", "RAYZEN"}, {"TENZO", "TENZO"}, {"WELDTEC", "WELDTEC"}, {"ZENITH", "ZENITH"},
        {"SAKURA", "SAKURA"}, {"SPINNER", "SPINNER"}, {"STOCK", "STOCK"},
    };
    for (const auto &b : kBrands)
    {
        // AXIS_FORGE gives BRAND_AXIS_FORGE, 16 characters. A label over 39 characters would be
        // cut without an error, and the hash would then be that of the shortened text.
        char label[40];
        std::snprintf(label, sizeof(label), "BRAND_%s", b[0]);
        language.Strings.push_back({FEHashUpper(label), b[1]});
    }
    // Umlauts are single bytes written as hex escapes. Such an escape runs on through any hex
    // digit that follows, so it ends correctly here because the next letters are H, N and R;
    // before A to F the literal would have to be split. Both texts of the speaker bay entry keep
    // the one %d for the bay number.
    const DemoLabel labels[] = {
        {0x310BF423u, "STOCK RIMS", "SERIENFELGEN"},
        {0x5D336F96u, "PUT THE STOCK RIMS BACK ON?", "DIE SERIENFELGEN WIEDER MONTIEREN?"},
        {0x9986A6E3u, "CHOOSE YOUR REWARD", "W\xc4HLE DEINE BELOHNUNG"},
        {0x20D0D219u, "LEAVE WITHOUT A REWARD?", "OHNE BELOHNUNG GEHEN?"},
        {0xD8EA6D2Fu, "UNDERBODY NEON", "UNTERBODEN-NEON"},
        {0x437E4111u, "ENGINE BAY NEON", "MOTORRAUM-NEON"},
        {0x2225348Fu, "TRUNK NEON", "KOFFERRAUM-NEON"},
        {0xA420BE7Cu, "NEON", "NEON"},
        {0xA42419ABu, "WINDOW TINT", "SCHEIBENT\xd6NUNG"},
        {0xEF6679C9u, "HEADLIGHT BULBS", "SCHEINWERFERLAMPEN"},
        {0x2981CD3Eu, "NITROUS PURGE", "LACHGAS-SPR\xdcHER"},
        {0xEAC74624u, "HYDRAULICS", "HYDRAULIK"},
        {0x8B543F71u, "TRUNK AUDIO", "KOFFERRAUM-AUDIO"},
        {0x094A635Eu, "SPINNERS", "SPINNER"},
        {0xA41D9EB6u, "HOOD", "MOTORHAUBE"},
        {0x27891593u, "DOORS", "T\xdcREN"},
        {0x02AADAC5u, "IN-CAR AUDIO", "CAR-HIFI"},
        {0xC8D23393u, "TRUNK LAYOUT", "KOFFERRAUM-AUFBAU"},
        {0x28BF66F6u, "COMPONENTS", "KOMPONENTEN"},
        {0x3F4B9E43u, "SPEAKER BAY %d", "LAUTSPRECHERPLATZ %d"},
        {0x3A9CCF4Eu, "CHOOSE A BACKING COLOUR", "W\xc4HLE EINE HINTERGRUNDFARBE"},
        {0xDED7CA79u, "CHOOSE A CHARACTER COLOUR", "W\xc4HLE EINE ZIFFERNFARBE"},
        {0x6A0B254Cu, "CHOOSE A NEEDLE COLOUR", "W\xc4HLE EINE ZEIGERFARBE"},
        {0x8569A25Fu, "KM/H", "KM/H"},
        {0x8569AB44u, "MPH", "MPH"},
    };
    AddDemoLabels(language, german, labels);
}

void AppendDemoAccessoryShopTextures(std::vector<TextureDesc> &textures)
{
    // The brands' logos: a wheel-like circuit on the brand's own hue, walking round the colour wheel.
    static const char *const kBrands[] = {"ENKORA", "VELOCE",  "HOSHIRO", "AXIS_FORGE", "BONZAI", "CENTRA",
                                          "DUBLINE", "FORTUNO", "GIOVANI", "IKON",       "KRONOS", "LUMINA",
                                          "MONARCH", "NARDELLI", "OZMO",   "PRIMA",      "RAYZEN", "TENZO",
                                          "WELDTEC", "ZENITH",  "SAKURA",  "SPINNER"};
    static const uint32_t kHues[6] = {0xFFE04030u, 0xFFE0A020u, 0xFF60D060u, 0xFF40A0E0u, 0xFFB070E0u, 0xFFE05080u};
    // Static so that the characters behind c_str() still exist after the function has returned the
    // descriptions.
    static std::vector<std::string> names;
    names.clear();
    // The list is completed before the loop below takes pointers, because a growing vector can
    // move its strings and leave earlier c_str() results dangling.
    for (const char *brand : kBrands)
        names.push_back(std::string("DECAL_ICON_") + brand);
    // Six hues serve 22 logos, so the colour repeats after six brands: DUBLINE has index 6, 6 % 6
    // = 0, and gets ENKORA's red.
    for (size_t i = 0; i < names.size(); i++)
        textures.push_back(DemoIconTexture(names[i].c_str(), 0, kHues[i % 6], DEMO_ICON_CIRCUIT, DEMO_ICON_DARK_TILE));
    const DemoIconRow icons[] = {
        {"RIM_ICON_STOCK", 0x0F3990B6u, 0xFFB0B0B0u, DEMO_ICON_CIRCUIT},
        {"RIM_ICON_MODEL", 0x0294D2A3u, 0xFFE0E0E0u, DEMO_ICON_CIRCUIT},
        {"RIM_ICON_SIZE", 0x73C4EC2Du, 0xFFE0A020u, DEMO_ICON_CIRCUIT},
        {"NEON_ICON_UNDERBODY", 0x745EE753u, 0xFF3060FFu, DEMO_ICON_DRIFT},
        {"NEON_ICON_ENGINE", 0x05D41FACu, 0xFF30E0A0u, DEMO_ICON_WRENCH},
        {"NEON_ICON_TRUNK", 0x759C2BCAu, 0xFFE030E0u, DEMO_ICON_SPEAKER},
        {"ICE_ICON_NEON", 0x02929058u, 0xFF3060FFu, DEMO_ICON_DRIFT},
        {"ICE_ICON_TINT", 0x3F23165Cu, 0xFF404850u, DEMO_ICON_MONITOR},
        {"ICE_ICON_BULBS", 0x599C870Fu, 0xFFE0E0FFu, DEMO_ICON_ROAD},
        {"ICE_ICON_PURGE", 0xBDED289Au, 0xFF80C0FFu, DEMO_ICON_DRIFT},
        {"ICE_ICON_HYDRAULICS", 0x0C9E0D00u, 0xFFE0A020u, DEMO_ICON_WRENCH},
        {"ICE_ICON_TRUNK_AUDIO", 0xE803E1CDu, 0xFF60D060u, DEMO_ICON_SPEAKER},
        {"ICE_ICON_SPINNERS", 0x0DC9C33Au, 0xFFE0E0E0u, DEMO_ICON_CIRCUIT},
        {"ICE_ICON_HOOD", 0x5A309B10u, 0xFFE04030u, DEMO_ICON_WRENCH},
        {"ICE_ICON_DOORS", 0xB2798BB4u, 0xFFB070E0u, DEMO_ICON_STEERING_WHEEL},
        {"ICE_ICON_LAYOUT", 0xF7E5B04Au, 0xFF60D060u, DEMO_ICON_MUSIC_NOTE},
        {"ICE_ICON_COMPONENTS", 0x76167B7Eu, 0xFF40A0E0u, DEMO_ICON_SPEAKER},
    };
    AppendDemoIconTextures(textures, icons, DEMO_ICON_ACCENT_TILE);
}
