#include "tools/DemoCareerCoverScreens.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoCareerSponsorData.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageParts.h"

#include <cstdio>
#include <cstring>

using namespace DemoPackageParts;

namespace
{

// Labels by name take their own hash; the others are the labels the screens ask for.
const DemoLabel kCoverTexts[] = {
    {FEHashUpper("DEMO_SHOWCASE_VIEW"), "VIEW THE CAR", "AUTO ANSEHEN"},
    {FEHashUpper("DEMO_SHOWCASE_PARTS"), "HOOD, TRUNK AND DOORS", "HAUBE, KOFFERRAUM UND T\xdcREN"},
    {FEHashUpper("DEMO_SHOWCASE_SHOT"), "CHANGE THE SHOT", "MOTIV WECHSELN"},
    {FEHashUpper("DEMO_SHOWCASE_PAGE"), "MAGAZINE PAGE", "MAGAZINSEITE"},
    {FEHashUpper("DEMO_SHOWCASE_PARTS_HELP"), "UP: HOOD  DOWN: TRUNK  LEFT/RIGHT: DOORS",
     "HOCH: HAUBE  RUNTER: KOFFERRAUM  LINKS/RECHTS: T\xdcREN"},
    {FEHashUpper("DEMO_COVER_CONTINUE"), "CONTINUE", "WEITER"},
    {FEHashUpper("ACCEPT"), "ACCEPT", "ANNEHMEN"},
    {0x03312F33u, "PUT THIS SHOT ON THE MAGAZINE COVER?", "DIESES BILD AUFS MAGAZINCOVER?"},
    {0xE9641A65u, "PUT THIS SHOT ON THE SHOWCASE COVER?", "DIESES BILD AUFS SHOWCASE-COVER?"},
    {0xF7333312u, "MAGAZINE COVERS", "MAGAZINCOVER"},
    {0x653B26C4u, "SHOWCASE COVERS", "SHOWCASE-COVER"},
    {0x246536EFu, "THE MAGAZINES THAT PUT YOUR CAR ON THE COVER", "DIE MAGAZINE MIT DEINEM AUTO AUF DEM COVER"},
    {0xBB095CA1u, "THE SHOWCASES YOUR CAR STARRED IN", "DIE SHOWCASES MIT DEINEM AUTO"},
    {FEHashUpper("MAG_TUNER_01_TITLE"), "TUNER MONTHLY", "TUNER MONATLICH"},
    {FEHashUpper("MAG_TUNER_01_BODY"), "YOUR CAR ON THE FRONT OF THE CITY'S TUNING MONTHLY.",
     "DEIN AUTO VORN AUF DEM TUNING-MAGAZIN DER STADT."},
    {FEHashUpper("DEMO_SHOWCASE_1_TITLE"), "HARBOUR NIGHTS", "HAFENN\xc4" "CHTE"},
    {FEHashUpper("DEMO_SHOWCASE_1_BODY"), "THE HARBOUR SHOOT AT NIGHT.", "DAS HAFEN-SHOOTING BEI NACHT."},
};

// A button of the package: a String known by its hash.
FEngObjectDesc Button(uint32_t guid, const char *name, uint32_t hash, float x, float y, uint32_t label)
{
    FEngObjectDesc o = Label(guid, name, hash, x, y, label, "", kBodyFont, kCentreAcross);
    o.Flags |= 0x10000000; // a button
    RowLooks(o, 0xFFFFFFFFu);
    for (const char *script : {"Highlight", "UnHighlight", "FadeIn"}) o.Scripts.push_back(Script(script, 0));
    return o;
}

// A picture the screen fills, with the scripts it runs on it.
FEngObjectDesc Picture(uint32_t guid, const char *name, float x, float y, float w, float h, uint32_t argb)
{
    FEngObjectDesc o = Placed(1, guid, name, 0, x, y, w, h, argb, 0);
    for (const char *script : {"FadeIn", "Init_Pulse"}) o.Scripts.push_back(Script(script, 0));
    return o;
}

// The shoot: the menu of four entries on the left with their highlights, the page's two pictures
// and frame, the three on-screen buttons and their hot spots along the bottom.
FEngPackageDesc ShowcasePreview(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    uint32_t guid = 1;
    p.Objects.push_back(Placed(1, guid++, "MenuFrame", 0xF9F1F5D0u, -190, -60, 250, 150, 0xC0101828u, 1));
    static const char *const kEntries[4] = {"DEMO_SHOWCASE_VIEW", "DEMO_SHOWCASE_PARTS", "DEMO_SHOWCASE_SHOT",
                                            "DEMO_SHOWCASE_PAGE"};
    char n[40];
    for (uint32_t i = 0; i < 4; i++)
    {
        const float y = -110.0f + 32.0f * (float)i;
        std::snprintf(n, sizeof(n), "MenuHighlight%u", i + 1);
        p.Objects.push_back(Placed(1, guid++, n, 0xC2EA8DE7u + i, -190, y, 240, 26, 0x60FFFFFFu, 1));
        for (const char *script : {"Highlight", "UnHighlight"}) p.Objects.back().Scripts.push_back(Script(script, 0));
        std::snprintf(n, sizeof(n), "MenuButton%u", i + 1);
        p.Objects.push_back(Button(guid++, n, 0x95AD0949u + i, -190, y - 8, FEHashUpper(kEntries[i])));
    }
    // The page: a frame in the magazine's proportions with its mast and extra pictures.
    p.Objects.push_back(Placed(1, guid++, "PageFrame", 0x2253BD97u, 0, 0, 330, 442, 0x00FFFFFFu, 1));
    p.Objects.back().Scripts.push_back(Script("FadeIn", 0));
    p.Objects.push_back(Picture(guid++, "MagazineMast", 0, -180, 320, 70, 0xFFFFFFFFu));
    p.Objects.push_back(Picture(guid++, "MagazineExtra", 0, 170, 320, 80, 0xFFFFFFFFu));
    for (int i = 1; i <= 3; i++)
    {
        const float x = -200.0f + 200.0f * (float)(i - 1);
        std::snprintf(n, sizeof(n), "UI_PC_Generic_Button_sm_%d", i);
        p.Objects.push_back(Picture(guid++, n, x, 205, 150, 26, 0xC0203040u));
        std::snprintf(n, sizeof(n), "Button%d", i);
        p.Objects.push_back(Label(guid++, n, 0, x, 197, 0, "", kBodyFont, kCentreAcross));
    }
    AddDemoMenuVeil(p);
    PassToScreen(p, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK, FE_PAD_RTRIGGER});
    FEngCountButtons(p);
    return p;
}

// The reward: the three cover pictures over the showroom, the prompt and the continue button.
FEngPackageDesc MagazineReward(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    uint32_t guid = 1;
    p.Objects.push_back(Picture(guid++, "MagazineMast", 0, -180, 320, 70, 0xFFFFFFFFu));
    p.Objects.push_back(Picture(guid++, "MagazineChick", 110, 40, 100, 200, 0xFFFFFFFFu));
    p.Objects.push_back(Picture(guid++, "MagazineExtra", 0, 170, 320, 80, 0xFFFFFFFFu));
    p.Objects.push_back(Label(guid++, "Prompt", 0xB8A7C6CFu, 0, 205, 0, "", kBodyFont, kCentreAcross));
    p.Objects.push_back(Picture(guid++, "UI_PC_Generic_Button_sm_4", 200, 212, 120, 24, 0xC0203040u));
    p.Objects.back().NameHash = 0x69BA0838u;
    p.Objects.push_back(Label(guid++, "ContinueText", 0, 200, 204, FEHashUpper("DEMO_COVER_CONTINUE"), "", kSmallFont,
                              kCentreAcross));
    p.Objects.push_back(Backdrop(0x00000000u));
    p.Objects.back().GUID = guid++;
    PassToScreen(p, {FE_PAD_ACCEPT, FE_PAD_DOWN});
    return p;
}

// The cover's background under the reward's pictures.
FEngPackageDesc MagazineBack(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    p.Objects.push_back(Picture(1, "MagazineBack", 0, 0, 330, 442, 0xFFFFFFFFu));
    return p;
}

// The earned covers: an icon strip with its header, the chosen cover's title, text and thumbnail.
FEngPackageDesc MagazineSelect(const char *name)
{
    FEngPackageDesc p = DemoIconMenuOver(name, 6, 0xF0181828u);
    // The strip's title is the header (its hash is "HEADER_TEXT").
    uint32_t guid = 5001;
    p.Objects.push_back(Label(guid++, "SubHeader", 0x010CBA23u, 0, -165, 0, "", kSmallFont, kCentreAcross));
    // The chosen cover's title and text under the strip's own name of it.
    p.Objects.push_back(Label(guid++, "CoverTitle", 0x9E302291u, 0, 110, 0, "", kTitleFont, kCentreAcross));
    p.Objects.push_back(Label(guid++, "CoverBody", 0x3554DEB1u, 0, 145, 0, "", kSmallFont, kCentreAcross));
    p.Objects.push_back(Picture(guid++, "MagThumb", -150, -60, 120, 162, 0xFFFFFFFFu));
    return p;
}

// One cover: the picture, clickable to go back.
FEngPackageDesc MagazineView(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    uint32_t guid = 1;
    p.Objects.push_back(Placed(1, guid++, "ViewFrame", 0x1C7FCF8Bu, 0, 0, 330, 442, 0xC0101010u, 1));
    p.Objects.push_back(Picture(guid++, "MagImage", 0, 0, 320, 432, 0xFFFFFFFFu));
    p.Objects.push_back(Backdrop(0xF0000000u));
    p.Objects.back().GUID = guid++;
    PassToScreen(p, {FE_PAD_BACK});
    return p;
}

FEngPackageDesc ShowcaseDPad(const char *name)
{
    FEngPackageDesc p = ShellBase(name);
    p.Objects.push_back(Label(1, "PartsHelp", 0, 0, 160, FEHashUpper("DEMO_SHOWCASE_PARTS_HELP"), "", kSmallFont,
                              kCentreAcross));
    return p;
}

} // namespace

const char *const kDemoCoverPackages[DEMO_COVER_PACKAGES] = {
    "UI_ShowCase_Preview.fng", "UI_Showcase_DPAD.fng",  "UI_MagazineReward.fng",
    "UI_MagazineBack.fng",     "UI_MagazineSelect.fng", "UI_MagazineView.fng",
};

bool IsDemoCareerCoverPackage(const char *name)
{
    for (const char *p : kDemoCoverPackages)
        if (std::strcmp(name, p) == 0) return true;
    return false;
}

FEngPackageDesc DemoCareerCoverPackage(const char *name)
{
    if (std::strcmp(name, "UI_ShowCase_Preview.fng") == 0) return ShowcasePreview(name);
    if (std::strcmp(name, "UI_Showcase_DPAD.fng") == 0) return ShowcaseDPad(name);
    if (std::strcmp(name, "UI_MagazineReward.fng") == 0) return MagazineReward(name);
    if (std::strcmp(name, "UI_MagazineBack.fng") == 0) return MagazineBack(name);
    if (std::strcmp(name, "UI_MagazineSelect.fng") == 0) return MagazineSelect(name);
    return MagazineView(name);
}

void AddDemoCareerCoverStrings(LanguageDesc &language, bool german)
{
    AddDemoLabels(language, german, kCoverTexts);
}
