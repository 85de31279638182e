#include "tools/DemoShopScreensData.h"

#include "base/StringHash.h"

#include "tools/DemoPackageObjects.h"

#include "tools/DemoFrontEndData.h"
#include "tools/DemoLabels.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char kPartsBrowser[] = "UI_GenericParts_Browser.fng";
const char kPaint[] = "UI_Paint.fng";
const char kVinylLayer[] = "UI_ChooseVinylLayer.fng";
const char kDecalMain[] = "UI_DecalMain.fng";
const char kDecalsOverlay[] = "UI_DecalsOverlay.fng";
const char kDecalsOverlayInvis[] = "UI_DecalsOverlayInvis.fng";

const uint32_t kMenuObject = 0x47FF4E7Cu;
const uint32_t kExitComplete = 0xE1FDE1D1u;
const uint32_t kExitScript = 0xDE6EFF34u; // the parts browser's exit animation
const uint32_t kExitLength = 120;         // front-end time units: 0.1 s
const uint32_t kBodyFont = 2;
const uint32_t kShowroomBackdrop = kDemoShowroomBackdrop;
const float kMarkerOffsetX = 152.0f, kMarkerOffsetY = 165.0f; // the paint screen's marker offset

// Objects the screens know by hash only.
const uint32_t kCartBox = 0x9FF84A88u, kCartTotal = 0x2F5E7DA3u, kEntryLabel = 0x6C9E933Eu;
const uint32_t kLeftArrow = 0x26F1F64Bu, kRightArrow = 0x26F1F64Cu, kArrowAnimation = 0xDF422345u;
const uint32_t kHeaderText = 0x42ADB44Cu;
// The headings of the screens that do not set their header themselves.
const uint32_t kPaintShopHeading = 0xB6AAECF7u, kDecalShopHeading = 0xD3C42620u;

// An object at its top-left with the scripts the screens start on it, known by hash when given.
FEngObjectDesc Placed(FEngPackageDesc &p, uint32_t type, const char *name, uint32_t hash, float x, float y, float w,
                      float h, uint32_t argb, const std::vector<std::string> &scripts)
{
    FEngObjectDesc o = FEngPlacedObject(type, 1000 + (uint32_t)p.Objects.size(), name, x, y, w, h, scripts);
    o.NameHash = hash;
    // An image draws its texture in its colour: a plain one takes the white texture, so that it
    // shows its own colour (an image without a texture draws black).
    if (type == 1)
        o.ResourceIndex = DemoWhiteTextureResourceIndex(p);
    o.Start = FEngObjectStart(type, x + (type == 2 || type == 5 ? 0.0f : w * 0.5f),
                              y + (type == 2 || type == 5 ? 0.0f : h * 0.5f), 8.0f, w, h, argb);
    if (type == 2)
    {
        o.ResourceIndex = kBodyFont;
        o.Flags = 0x2;
        o.Extra.U32(0x6A53, 1).Wide(0x7453, "");
    }
    DemoFillHideAndShow(o);
    return o;
}

void Add(FEngPackageDesc &p, uint32_t type, const char *name, uint32_t hash, float x, float y, float w, float h,
         uint32_t argb, const std::vector<std::string> &scripts = {})
{
    p.Objects.push_back(Placed(p, type, name, hash, x, y, w, h, argb, scripts));
}

// A script that runs `length` units and then tells the screens the exit is over.
FEngScriptDesc ExitScript(const char *name, uint32_t hash)
{
    FEngScriptDesc s = FEngInitScript(kExitLength);
    s.Name = name;
    s.NameHash = hash;
    s.Tracks.push_back(FEngColourTrack((int32_t)kExitLength, {{0, {0, 0, 0, 0}}, {(int32_t)kExitLength, {0, 0, 0, 200}}}));
    s.Events.push_back({kExitComplete, -1 /* the screens */, kExitLength});
    return s;
}

// The menu object's further scripts: fades and the screens' own animations (instant).
void AddMenuScripts(FEngPackageDesc &p, const std::vector<const char *> &names)
{
    for (FEngObjectDesc &o : p.Objects)
        if (o.NameHash == kMenuObject)
            for (const char *name : names)
            {
                bool present = false;
                for (const FEngScriptDesc &s : o.Scripts)
                    present = present || s.Name == name;
                if (present)
                    continue;
                FEngScriptDesc s = FEngInitScript(0);
                s.Name = name;
                o.Scripts.push_back(s);
            }
}

// The title over an icon menu, and the cart total box at the top right.
void AddCartTotal(FEngPackageDesc &p)
{
    Add(p, 1, "CART_BOX", kCartBox, 180, -214, 140, 26, 0xC0101828, {"SHOW", "HIDE"});
    Add(p, 2, "CART_TOTAL", kCartTotal, 250, -208, 1, 1, 0xFFE0C040);
    Add(p, 2, "Player_cash", 0, 250, -180, 1, 1, 0xFF80E080);
}

// The header text (the main menu's title in its copies) shows a language label, or nothing.
void SetHeading(FEngPackageDesc &p, uint32_t label)
{
    const uint32_t kCentreAcross = 1;
    for (FEngObjectDesc &o : p.Objects)
        if (o.Type == 2 && o.NameHash == kHeaderText)
        {
            o.Flags = label != 0 ? 0 : 0x2;
            o.Extra = FEngFields();
            o.Extra.U32(0x6A53, kCentreAcross);
            if (label != 0)
                o.Extra.U32(0x4853, label);
            else
                o.Extra.Wide(0x7453, "");
        }
}

// An icon menu of `items` templates with the title, the menu object and its dims.
FEngPackageDesc IconMenu(const char *name, int items, uint32_t backdrop)
{
    FEngPackageDesc p = DemoIconMenuPackage(name, items);
    // The icon menu has the main menu's templates; a longer strip gets more like its first.
    const FEngObjectDesc *first = nullptr;
    int templates = 0;
    for (const FEngObjectDesc &o : p.Objects)
        if (o.Name.compare(0, 7, "option_") == 0)
        {
            templates++;
            if (o.Name == "option_1")
                first = &o;
        }
    if (first != nullptr)
    {
        const FEngObjectDesc model = *first;
        for (int i = templates + 1; i <= items; i++)
        {
            FEngObjectDesc o = model;
            o.GUID = 900 + (uint32_t)i;
            o.Name = "option_" + std::to_string(i);
            p.Objects.push_back(o);
        }
    }
    for (FEngObjectDesc &o : p.Objects)
        if (o.Name == "BACKGROUND")
            o.Start = FEngObjectStart(1, 0, 0, 100.0f, 640, 480, backdrop);
    AddMenuScripts(p, {"DIM", "UNDIM", "FORWARD", "CALL"});
    // The header keeps the main menu's place but not its title: it shows the heading given
    // (0: none, for the screens that set it themselves and for the overlays).
    SetHeading(p, 0);
    return p;
}

// The parts browser: the category row (three preset choices), the part list under it, their
// scroll bars, the arrows and the header texts; the row's exit animation tells the screen it is
// over.
FEngPackageDesc PartsBrowser()
{
    FEngPackageDesc p = IconMenu(kPartsBrowser, 0, kShowroomBackdrop); // its header is the row's title
    Add(p, 2, "ENTRY_LABEL", kEntryLabel, 0, 40, 1, 1, 0xFFE0C040);
    Add(p, 1, "CATEGORY_MASTER", 0, -48, -120, 96, 96, 0xFFFFFFFF);
    static const uint32_t kPresetColours[3] = {0xFFB0B0B0u, 0xFFE05030u, 0xFF30A0E0u};
    for (int i = 0; i < 3; i++)
    {
        char icon[24];
        std::snprintf(icon, sizeof(icon), "CATEGORY_ICON_%d", i + 1);
        Add(p, 1, icon, 0, -48, -120, 96, 96, kPresetColours[i], {"Highlight", "UnHighlight"});
    }
    Add(p, 1, "MINI_MASTER", 0, -40, 80, 80, 60, 0xFFFFFFFF);
    for (int i = 0; i < 4; i++)
    {
        char icon[24];
        std::snprintf(icon, sizeof(icon), "PARTS_ICON_%d", i + 1);
        Add(p, 1, icon, 0, -40, 80, 80, 60, 0xFFD0D0D0, {"Highlight", "UnHighlight"});
    }
    Add(p, 1, "LEFT_ARROW", kLeftArrow, -200, -90, 20, 36, 0xFFFFFFFF, {"Static", "Blink"});
    Add(p, 1, "RIGHT_ARROW", kRightArrow, 180, -90, 20, 36, 0xFFFFFFFF, {"Static", "Blink"});
    Add(p, 1, "ARROW_PULSE", kArrowAnimation, -10, -30, 20, 10, 0xFFE0A020, {"Animate"});
    // The icon strip's arrows are the category bar's ("ScrollBar_Arrow_1" and "_2").
    for (const char *bar : {"ScrollBar", "SideScrollBar"})
        for (const char *part : {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2"})
        {
            const std::string name = std::string(bar) + part;
            if (std::strcmp(bar, "ScrollBar") == 0 && std::strncmp(part, "_Arrow", 6) == 0)
                continue;
            const bool side = std::strcmp(bar, "SideScrollBar") == 0;
            Add(p, 1, name.c_str(), 0, side ? 120.0f : -150.0f, side ? 60.0f : -20.0f, side ? 8.0f : 300.0f,
                side ? 140.0f : 8.0f, 0xFF506070, {"Static", "Blink"});
        }
    AddCartTotal(p);
    for (FEngObjectDesc &o : p.Objects)
        if (o.NameHash == kMenuObject)
            o.Scripts.push_back(ExitScript("", kExitScript));
    AddMenuScripts(p, {"MENUFADE", "MENUFADEOUT", "ASS"});
    return p;
}

// The paint screen: the paint items, three row groups of twenty swatches (the screen hides a
// group with its swatches), the marker, the shoulder icons, the group's name and the price.
FEngPackageDesc Paint()
{
    FEngPackageDesc p = IconMenu(kPaint, 4, kShowroomBackdrop);
    SetHeading(p, kPaintShopHeading);
    for (int row = 0; row < 3; row++)
    {
        char group[24];
        std::snprintf(group, sizeof(group), "SWATCH_ROW_%d", row + 1);
        const float top = 60.0f + (float)row * 28.0f;
        // The rows stand at the marker's offset from the screen's centre, so that a swatch's
        // centre in its row plus that offset is where the marker goes.
        p.Objects.push_back(Placed(p, 5, group, 0, kMarkerOffsetX, kMarkerOffsetY, 1, 1, 0xFFFFFFFF, {"Init"}));
        const uint32_t parent = p.Objects.back().GUID;
        for (int column = 0; column < 20; column++)
        {
            char name[24];
            std::snprintf(name, sizeof(name), "PAINT_SWATCH_%d", row * 20 + column + 1);
            FEngObjectDesc swatch = Placed(p, 1, name, 0, -280.0f + (float)column * 28.0f - kMarkerOffsetX,
                                           top - kMarkerOffsetY, 24, 24, 0xFF808080, {"Highlight", "UnHighlight"});
            swatch.Parent = parent;
            p.Objects.push_back(swatch);
        }
    }
    // The marker frames the swatch under the cursor: it lies between the swatches and the panel.
    FEngObjectDesc marker = Placed(p, 1, "H2_Paint_HighLight", 0, -282, 58, 28, 28, 0xFFFFE040, {"Blink"});
    marker.Start = FEngObjectStart(1, -282.0f + 14.0f, 58.0f + 14.0f, 20.0f, 28, 28, 0xFFFFE040);
    p.Objects.push_back(marker);
    Add(p, 1, "PC_LTrigger_Icon", 0, -300, -150, 32, 20, 0xFFFFFFFF, {"FadeIn", "Blink"});
    Add(p, 1, "PC_RTrigger_Icon", 0, 268, -150, 32, 20, 0xFFFFFFFF, {"FadeIn", "Blink"});
    Add(p, 2, "Paint_text", 0, 0, -150, 1, 1, 0xFFFFFFFF);
    Add(p, 2, "CASH", 0, 250, -180, 1, 1, 0xFF80E080);
    Add(p, 2, "NO_PAINTS", 0x23A43844u, 0, 80, 1, 1, 0xFFE04040, {"SHOW", "HIDE"});
    Add(p, 1, "GROUP_FRAME", 0x9DE5BA07u, -120, -160, 240, 30, 0x80102040);
    Add(p, 1, "GROUP_RULE", 0x7A1FF30Du, -120, -131, 240, 2, 0xFFE0A020);
    Add(p, 1, "GROUP_BLINK", 0x9BA6D658u, -120, -160, 240, 30, 0x40FFFFFF, {"BLINK"});
    // The panel stands behind the swatches: a row's swatches lie at the row's depth and their own
    // (16), and the panel further back.
    FEngObjectDesc panel = Placed(p, 1, "SWATCH_PANEL", 0xDB285767u, -290, 50, 580, 96, 0x80101820, {"FadeIn", "UnDim"});
    panel.Start = FEngObjectStart(1, -290.0f + 290.0f, 50.0f + 48.0f, 24.0f, 580, 96, 0x80101820);
    p.Objects.push_back(panel);
    // The price panel the screen shows and hides is "CASH" (0x0013C45E); this is the plate under it.
    Add(p, 1, "CASH_PLATE", 0, 180, -190, 140, 26, 0x80101820);
    Add(p, 1, "ITEM_ARROWS", kArrowAnimation, -10, 20, 20, 10, 0xFFE0A020, {"Animate"});
    Add(p, 1, "HEADER_BAR", 0x3FBB7A4Eu, -320, -240, 640, 30, 0xC0101828);
    Add(p, 1, "LAYER_BADGE", 0x031A9C0Au, 200, -120, 60, 20, 0xFF4060A0);
    AddCartTotal(p);
    return p;
}

// The vinyl layer screen: four layer icons, the filter hint and the shoulder icons that move a
// layer's vinyl.
FEngPackageDesc VinylLayer()
{
    FEngPackageDesc p = IconMenu(kVinylLayer, 4, kShowroomBackdrop);
    Add(p, 2, "FilterType", 0xD999B6E7u, 0, 120, 1, 1, 0xFFE0C040);
    Add(p, 1, "PC_LTrigger_Icon", 0, -300, -40, 32, 20, 0xFFFFFFFF, {"FadeIn", "Blink"});
    Add(p, 1, "PC_RTrigger_Icon", 0, 268, -40, 32, 20, 0xFFFFFFFF, {"FadeIn", "Blink"});
    AddCartTotal(p);
    return p;
}

// The decal tree: up to eight items a level, the cart total and the up and down arrows.
FEngPackageDesc DecalMain()
{
    FEngPackageDesc p = IconMenu(kDecalMain, 8, kShowroomBackdrop);
    SetHeading(p, kDecalShopHeading);
    Add(p, 1, "ITEM_ARROWS", kArrowAnimation, -10, 20, 20, 10, 0xFFE0A020, {"Animate"});
    Add(p, 1, "UP_ARROW", 0x640F0F22u, -10, -100, 20, 12, 0xFFFFFFFF);
    Add(p, 1, "DOWN_ARROW", 0x640F0F23u, -10, 90, 20, 12, 0xFFFFFFFF);
    AddCartTotal(p);
    return p;
}

// A decal overlay: the vertical list of decals with its scroll bar, the decal's name and price,
// over the showroom.
FEngPackageDesc DecalsOverlay(const char *name)
{
    FEngPackageDesc p = IconMenu(name, 0, kShowroomBackdrop);
    Add(p, 1, "MINI_MASTER", 0, 180, -60, 80, 60, 0xFFFFFFFF);
    for (int i = 0; i < 6; i++)
    {
        char icon[24];
        std::snprintf(icon, sizeof(icon), "PARTS_ICON_%d", i + 1);
        Add(p, 1, icon, 0, 180, -60, 80, 60, 0xFFD0D0D0, {"Highlight", "UnHighlight"});
    }
    for (const char *part : {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2"})
    {
        const std::string bar = std::string("SideScrollBar") + part;
        Add(p, 1, bar.c_str(), 0, 280, -100, 8, 200, 0xFF506070, {"Static", "Blink"});
    }
    Add(p, 2, "DECAL_NAME", 0xD28B9316u, 220, 120, 1, 1, 0xFFFFFFFF);
    Add(p, 2, "DECAL_PRICE", 0x0380B632u, 220, 140, 1, 1, 0xFF80E080);
    AddMenuScripts(p, {"DIM", "UNDIM"});
    return p;
}

} // namespace

bool IsDemoShopScreenPackage(const char *name)
{
    for (const char *package : {kPartsBrowser, kPaint, kVinylLayer, kDecalMain, kDecalsOverlay, kDecalsOverlayInvis})
        if (std::strcmp(name, package) == 0)
            return true;
    return false;
}

FEngPackageDesc DemoShopScreenPackage(const char *name)
{
    if (std::strcmp(name, kPartsBrowser) == 0)
        return PartsBrowser();
    if (std::strcmp(name, kPaint) == 0)
        return Paint();
    if (std::strcmp(name, kVinylLayer) == 0)
        return VinylLayer();
    if (std::strcmp(name, kDecalMain) == 0)
        return DecalMain();
    return DecalsOverlay(name);
}

void AddDemoShopScreenStrings(LanguageDesc &language, bool german)
{
    const DemoLabel labels[] = {
        // The parts browser.
        {0x5E7309D1u, "AS OWNED", "WIE IM BESITZ"},
        {0x2E01A0BAu, "STREET KIT", "STRASSEN-KIT"},
        {0x2E01A0BBu, "TRACK KIT", "RENNSTRECKEN-KIT"},
        {0xB6AAECF7u, "PAINT SHOP", "LACKIEREREI"},
        {0xDF86227Au, "AUDIO SHOP", "AUDIO-LADEN"},
        {0x25F0C994u, "MY GARAGE", "MEINE GARAGE"},
        {0x796DC449u, "PARTS SHOP", "TEILE-LADEN"},
        {0x600DE6FAu, "TRY A BODY KIT ON YOUR CAR.", "PROBIERE EIN KAROSSERIE-KIT AN DEINEM WAGEN."},
        {0xC6141CA1u, "PRESET KITS CAN ONLY BE PREVIEWED.", "VORGABE-KITS KANNST DU NUR ANSEHEN."},
        {0x7A84021Eu, "KEEP THIS LOOK?", "DIESEN LOOK BEHALTEN?"},
        // The paint screen.
        {0xA3B76154u, "BODY PAINT", "LACK"},
        {0x43CE0A53u, "DECAL COLOUR", "AUFKLEBERFARBE"},
        {0x2101DCC5u, "PICK A COLOUR AND TRY IT ON.", "W\xc4HLE EINE FARBE UND PROBIERE SIE AUS."},
        {0xEF433CADu, "BUY THIS PAINT?", "DIESEN LACK KAUFEN?"},
        {0x73BC702Eu, "THIS PART CANNOT BE PAINTED.", "DIESES TEIL KANN NICHT LACKIERT WERDEN."},
        {0xD286BE3Au, "THE ENGINE NEEDS AN UPGRADE FIRST.", "DER MOTOR BRAUCHT ERST EIN UPGRADE."},
        {0xE7337E9Du, "A CARBON SPOILER CANNOT BE PAINTED.", "EIN CARBON-SPOILER KANN NICHT LACKIERT WERDEN."},
        {0x6BCBCEEAu, "THESE RIMS HAVE NO SPINNERS.", "DIESE FELGEN HABEN KEINE SPINNER."},
        {0xAD460262u, "A CARBON ROOF CANNOT BE PAINTED.", "EIN CARBON-DACH KANN NICHT LACKIERT WERDEN."},
        {0xF152BEFAu, "CARBON MIRRORS CANNOT BE PAINTED.", "CARBON-SPIEGEL K\xd6NNEN NICHT LACKIERT WERDEN."},
        // The vinyl layer screen.
        {0x2AC7D02Du, "VINYL LAYERS", "VINYL-EBENEN"},
        {0x1B3A8DD3u, "WHOLE-CAR VINYL", "GANZ-VINYL"},
        {0x27B8F0DDu, "LAYER 1", "EBENE 1"},
        {0x27B8F0DEu, "LAYER 2", "EBENE 2"},
        {0x27B8F0DFu, "LAYER 3", "EBENE 3"},
        {0x27B8F0E0u, "LAYER 4", "EBENE 4"},
        {0x80C151D5u, "A WHOLE-CAR VINYL COVERS EVERY LAYER. REMOVE IT?",
         "EIN GANZ-VINYL BEDECKT ALLE EBENEN. ENTFERNEN?"},
        {0x06D7902Cu, "THIS LAYER HAS A VINYL. REPLACE OR REMOVE IT?", "DIESE EBENE HAT EIN VINYL. ERSETZEN ODER ENTFERNEN?"},
        {0x548B4385u, "REPLACE", "ERSETZEN"},
        {0x7758F62Du, "REMOVE", "ENTFERNEN"},
        // The decal screens.
        {kDecalShopHeading, "DECALS", "AUFKLEBER"},
        {0x52DED91Du, "FRONT WINDOW", "FRONTSCHEIBE"},
        {0xAC7937B4u, "REAR WINDOW", "HECKSCHEIBE"},
        {0xDA88B711u, "LEFT DOOR", "LINKE T\xdcR"},
        {0xC9A967C4u, "RIGHT DOOR", "RECHTE T\xdcR"},
        {0x2C710C4Du, "LEFT QUARTER", "LINKE SEITE HINTEN"},
        {0xFFA7D360u, "RIGHT QUARTER", "RECHTE SEITE HINTEN"},
        {0x13AE389Cu, "ONE DECAL", "EIN AUFKLEBER"},
        {0x13AE389Bu, "TWO DECALS", "ZWEI AUFKLEBER"},
        {0x5CED1BE2u, "ONE DECAL", "EIN AUFKLEBER"},
        {0x5CED1BE1u, "TWO DECALS", "ZWEI AUFKLEBER"},
        {0x2B5ABCF4u, "NO DECAL", "KEIN AUFKLEBER"},
        {0xDA15D7E5u, "THIS DECAL IS ALREADY ON YOUR CAR.", "DIESER AUFKLEBER IST SCHON AN DEINEM WAGEN."},
        {0x44B7167Fu, "ADD THIS DECAL TO YOUR CART?", "DIESEN AUFKLEBER IN DEN WARENKORB?"},
        {0xF5AC2B2Au, "PUT THIS DECAL ON?", "DIESEN AUFKLEBER ANBRINGEN?"},
        {0x10B83327u, "CHANGING THE LAYOUT REMOVES DECALS. GO ON?", "DAS LAYOUT \xc4NDERN ENTFERNT AUFKLEBER. WEITER?"},
        {0x74E34714u, "REMOVE THE DECAL?", "AUFKLEBER ENTFERNEN?"},
        {0x30F7037Fu, "REMOVE EVERY DECAL HERE?", "ALLE AUFKLEBER HIER ENTFERNEN?"},
    };
    AddDemoLabels(language, german, labels);
    // The paint screen names the swatches' group over them: its label is the group's name with
    // "_PAINT" after it.
    const struct
    {
        const char *Group;
        const char *English;
        const char *German;
    } groups[] = {
        {"GLOSS", "GLOSS", "GLANZ"},     {"METAL", "METALLIC", "METALLIC"}, {"PEARL", "PEARL", "PERLMUTT"},
        {"VINYL", "VINYL", "VINYL"},     {"RIM", "RIMS", "FELGEN"},         {"CALIPER", "CALIPERS", "BREMSS\xc4TTEL"},
        {"HOSE", "HOSES", "SCHL\xc4UCHE"}, {"MUFFLER", "EXHAUST", "AUSPUFF"},
    };
    for (const auto &g : groups)
        language.Strings.push_back({bStringHashAppend("_PAINT", bStringHash(g.Group)), german ? g.German : g.English});
}

FEngPackageDesc DemoShopIconMenu(const char *name, int items, uint32_t backdrop)
{
    return IconMenu(name, items, backdrop);
}

void AddDemoShopObject(FEngPackageDesc &p, uint32_t type, const char *name, uint32_t hash, float x, float y, float w,
                       float h, uint32_t argb, const std::vector<std::string> &scripts)
{
    Add(p, type, name, hash, x, y, w, h, argb, scripts);
}

void AddDemoShopMenuScripts(FEngPackageDesc &p, const std::vector<const char *> &names)
{
    AddMenuScripts(p, names);
}

void AddDemoShopExitAnimation(FEngPackageDesc &p)
{
    for (FEngObjectDesc &o : p.Objects)
        if (o.NameHash == kMenuObject)
            o.Scripts.push_back(ExitScript("", kExitScript));
}

void AddDemoShopCashBox(FEngPackageDesc &p)
{
    AddCartTotal(p);
}

static uint32_t ResourceIndex(FEngPackageDesc &p, const char *resource)
{
    for (size_t i = 0; i < p.Resources.size(); i++)
        if (p.Resources[i].Name == resource)
            return (uint32_t)i;
    p.Resources.push_back({resource});
    return (uint32_t)p.Resources.size() - 1;
}

uint32_t DemoWhiteTextureResourceIndex(FEngPackageDesc &p)
{
    return ResourceIndex(p, kDemoWhiteTextureResource);
}

uint32_t DemoDiscTextureResourceIndex(FEngPackageDesc &p)
{
    return ResourceIndex(p, kDemoDiscTextureResource);
}
