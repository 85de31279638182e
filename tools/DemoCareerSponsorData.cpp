/*
 * Builds the career's sponsor, reward, status and car pages as package descriptions, along with
 * the textures and label strings they show. A package name goes through DemoCareerSponsorPackage
 * to one builder, which starts from a shell or an icon menu and appends objects with Add and
 * Label. Several helpers then edit the object at the back of the package's list, so the order of
 * calls inside a builder matters. Pages leave many texts empty under a fixed name or hash, which
 * therefore have to stay as they are for the text to be found. Textures and strings are appended
 * to lists the caller owns.
 */
#include "tools/DemoCareerSponsorData.h"

#include "base/FEHashFormat.h"
#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoGarageData.h"
#include "tools/DemoHudData.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoLabels.h"
#include "tools/DemoPackageParts.h"
#include "tools/DemoShopScreensData.h"

#include <cstdio>
#include <cstring>
#include <string>

// The size comes from the header's enum: a name too many does not compile, while one too few
// leaves a null entry that the strcmp in IsDemoCareerSponsorPackage would read. A name added here
// also needs its own branch in DemoCareerSponsorPackage, or it gets the car select page.
const char *const kDemoCareerSponsorPackages[DEMO_CAREER_SPONSOR_PACKAGES] = {
    "UI_CribRewardOptionsMain.fng", "UI_RewardsSponsor.fng", "UI_SponsorPopup.fng", "UI_Sponsorship_new.fng",
    "UI_Status_Master.fng",         "UI_Status_Career.fng",  "UI_Status_Region.fng", "UI_Status_DVD.fng",
    "UI_CareerCarLot.fng",          "UI_CareerCarSelect.fng",
};

namespace
{

const uint32_t kMenuObject = 0x47FF4E7Cu;
const uint32_t kInitComplete = 0x35F8620Bu, kExitComplete = 0xE1FDE1D1u;
const uint32_t kExitLength = 120; // 0.1 s
// Resource indices of the shell's fonts; Add stores one of them in a text object's ResourceIndex.
const uint32_t kBodyFont = 2, kTitleFont = 3, kSmallFont = 4;
const int kSponsorTemplates = 8;

// An object at its top-left, known by hash when one is given, with the scripts the screens run.
void Add(FEngPackageDesc &p, uint32_t type, const char *name, uint32_t hash, float x, float y, float w, float h,
         uint32_t argb, const std::vector<std::string> &scripts = {}, uint32_t font = kBodyFont)
{
    // The id grows with the package's object count, so objects added one after another get
    // different ids: with 5 objects present the next is 2005. Removing an object between two
    // additions would let an id come up twice.
    FEngObjectDesc o = FEngPlacedObject(type, 2000 + (uint32_t)p.Objects.size(), name, x, y, w, h, scripts);
    o.NameHash = hash;
    // A plain image draws the white texture in its colour (without a texture it draws black).
    if (type == 1)
        o.ResourceIndex = DemoWhiteTextureResourceIndex(p);
    // Callers give the top-left corner, but an image starts from its centre, so half the size is
    // added; texts (2) and groups (5) keep the point as given. An image at x 40, y -150 of 270 by
    // 300 is placed at 175, 0, while a text at 40, -150 stays there. Depth is 8 for everything
    // until Behind changes it.
    o.Start = FEngObjectStart(type, x + (type == 2 || type == 5 ? 0.0f : w * 0.5f),
                              y + (type == 2 || type == 5 ? 0.0f : h * 0.5f), 8.0f, w, h, argb);
    if (type == 2)
    {
        // For a text the resource is its font, and the text field starts out empty; Label puts the
        // real text in.
        o.ResourceIndex = font;
        o.Flags = 0x2;
        o.Extra.U32(0x6A53, 0).Wide(0x7453, "");
    }
    // Callers reach the new object through p.Objects.back() to set its parent, start or text, so
    // such edits must come before the next addition.
    p.Objects.push_back(o);
}

void Label(FEngPackageDesc &p, const char *name, uint32_t hash, float x, float y, const char *text,
           uint32_t font = kBodyFont)
{
    // A text is placed by its point alone, so a size of 1 by 1 is enough here; a label that needs
    // a box gets a new Start afterwards, as the sponsor's terms do.
    Add(p, 2, name, hash, x, y, 1, 1, 0xFFFFFFFF, {}, font);
    // The fields are started afresh because Add has already written an empty text; adding to them
    // would leave that one in front of the real text.
    p.Objects.back().Extra = FEngFields();
    p.Objects.back().Extra.U32(0x6A53, 0).Wide(0x7453, text);
}

// The last object added drawn behind the others (further back than their depth 8): a backing the
// texts over it must not be covered by.
void Behind(FEngPackageDesc &p)
{
    // The float's bits are copied straight over the start data, which relies on FEngObjectStart
    // keeping the depth at index 9. A larger depth is further back. It changes whatever object was
    // added last, so it has to follow the backing's Add directly, before any label.
    const float depth = 9.0f;
    std::memcpy(&p.Objects.back().Start[9], &depth, sizeof(depth));
}

void PassPad(FEngPackageDesc &p, std::initializer_list<uint32_t> messages)
{
    // Each message listed gets a package response that sends the same message on, which is how the
    // pad reaches the screen. A page lists just the messages it needs, and an empty list adds
    // nothing.
    for (uint32_t m : messages)
        p.PackageResponses.push_back({m, {{2, m}}});
}

} // namespace

// The menu object: its start tells the screen the package is up, "FORWARD" is the exit that tells
// it the exit is over, "DIM" and "UNDIM" fade the menu while a dialog is up.
void AddDemoMenuVeil(FEngPackageDesc &p)
{
    // Covers the screen, whose origin is its centre: from -320, -240 a size of 640 by 480 reaches
    // 320, 240. Its alpha starts at 0, so the page shows through until "FORWARD" darkens it.
    Add(p, 1, "MENU_VEIL", kMenuObject, -320, -240, 640, 480, 0x00000000, {"DIM", "UNDIM", "CALL"});
    // The reference points into the object vector, so nothing may be added to the package while it
    // is in use: growth could move the objects and leave it dangling.
    FEngObjectDesc &veil = p.Objects.back();
    // Replaces the object's first script, the one it starts in, by one of length 12 whose event at
    // time 12 reports the package as up. The named scripts given to Add stay behind it.
    veil.Scripts[0] = FEngInitScript(12);
    veil.Scripts[0].Events.push_back({kInitComplete, -1, 12});
    FEngScriptDesc forward = FEngInitScript(kExitLength);
    forward.Name = "FORWARD";
    // Alpha runs from 0 to 255 over the whole script and the event sits at its last tick, so the
    // screen hears that the exit is over when the page is fully black. Both take kExitLength and
    // must change together, or the screen would leave early or wait on a black page.
    forward.Tracks.push_back(FEngColourTrack((int32_t)kExitLength, {{0, {0, 0, 0, 0}}, {(int32_t)kExitLength, {0, 0, 0, 255}}}));
    forward.Events.push_back({kExitComplete, -1, kExitLength});
    veil.Scripts.push_back(forward);
}

namespace
{

// The six parts of a scroll bar; without arrows where the page's own arrows are the bar's (the
// screen and the bar find them under one name, so the package holds one object of each).
void ScrollBar(FEngPackageDesc &p, const char *base, float x, float y, float length, bool vertical, bool arrows = true)
{
    // The order counts: the offsets, sizes and colours below are chosen by index into this list.
    const char *const parts[6] = {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2", "_Backing_End_1", "_Backing_End_2"};
    for (int i = 0; i < 6; i++)
    {
        // Indices 2 and 3 are the arrows. StatusFrame and StatisticsPage add theirs under these
        // same names with hashes of their own, so a second pair must not be made here.
        if (!arrows && (i == 2 || i == 3))
            continue;
        const std::string name = std::string(base) + parts[i];
        // Offset along the bar from its start. For the sponsor's bar at y -115 with length 160,
        // the first arrow spans -129 to -117 and the second 47 to 59, each 2 clear of the bar, and
        // the second end cap spans 41 to 45, flush with the bar's end.
        const float along = i == 1 ? 0.0f : i == 2 ? -14.0f : i == 3 ? length + 2.0f : i == 5 ? length - 4.0f : 0.0f;
        const float size = i == 0 ? length : i == 1 ? 20.0f : i >= 4 ? 4.0f : 12.0f;
        // The length runs down or across according to the direction, and the other side is 10
        // either way. The hash is 0, so these parts are known by their names.
        Add(p, 1, name.c_str(), 0, vertical ? x : x + along, vertical ? y + along : y, vertical ? 10.0f : size,
            vertical ? size : 10.0f, i == 1 ? 0xFFE0E0E0u : 0xFF506070u, {"Static", "Blink"});
    }
}

} // namespace

FEngPackageDesc DemoIconMenuOver(const char *name, int items, uint32_t backdrop)
{
    // Takes the finished icon menu and changes two of its objects, found by name; if a name is not
    // there, that change is silently left out.
    FEngPackageDesc p = DemoIconMenuPackage(name, items);
    for (FEngObjectDesc &o : p.Objects)
    {
        // Placed by its centre, so 0, 0 with 640 by 480 fills the screen, and depth 100 keeps it
        // behind the objects at depth 8 and 9.
        if (o.Name == "BACKGROUND")
            o.Start = FEngObjectStart(1, 0, 0, 100.0f, 640, 480, backdrop);
        // The comma keeps both steps under the one condition: the script is pushed first, then
        // named through back(). Split into two statements without braces, the naming would run for
        // every object.
        if (o.Name == "OPTION_MASTER")
            o.Scripts.push_back(FEngInitScript(0)), o.Scripts.back().Name = "SHOW";
    }
    return p;
}

namespace
{

// The sponsor panel beside the strip: the logo, the name, the terms in ten lines with their
// scroll bar, the three figures and the information line.
FEngPackageDesc SponsorGallery(const char *name, const char *title)
{
    FEngPackageDesc p = DemoIconMenuOver(name, kSponsorTemplates, 0xF0182030);
    // The strip's title names the page (the screen sets no title of its own).
    for (FEngObjectDesc &o : p.Objects)
        if (o.Name == "TITLE") o.Extra = FEngFields().U32(0x6A53, 1).Wide(0x7453, title);
    Add(p, 1, "PANEL", 0, 40, -150, 270, 300, 0xC0101828);
    Label(p, "SPONSOR_NAME", 0xF13F76B4u, 50, -145, "", kTitleFont);
    // The lines are numbered from 1 and stand 16 apart: TERMS_1 at y -115, TERMS_10 at 29. The
    // names are what tells them apart, as their hash is 0.
    for (int i = 1; i <= 10; i++)
    {
        char line[16];
        std::snprintf(line, sizeof(line), "TERMS_%d", i);
        Label(p, line, 0, 50, -115.0f + 16.0f * (float)(i - 1), "", kSmallFont);
        // Gives the line a box of 230 by 14 and a greyer colour in place of Label's 1 by 1 in
        // white. The position is repeated because the whole start is replaced, and it needs no
        // half size for a text.
        p.Objects.back().Start = FEngObjectStart(2, 50, -115.0f + 16.0f * (float)(i - 1), 8.0f, 230, 14, 0xFFD0D8E0);
    }
    // Its 160 matches ten lines of 16, and at x 292 with a width of 10 it stays inside the panel,
    // which ends at 310.
    ScrollBar(p, "SideScroll", 292, -115, 160, true);
    // Three rows follow, 20 apart, each with a fixed caption at x 50 and an empty figure at x 230
    // known by its hash.
    Label(p, "BONUS_CAPTION", 0, 50, 60, "SIGNING BONUS", kSmallFont);
    Label(p, "BONUS", 0xF25B6BBAu, 230, 60, "");
    Label(p, "ZEZ_CAPTION", 0, 50, 80, "ZEZ PURSE", kSmallFont);
    Label(p, "ZEZ", 0x7D8E1791u, 230, 80, "");
    Label(p, "PAY_CAPTION", 0, 50, 100, "PER SPONSOR RACE", kSmallFont);
    Label(p, "PAY", 0x195D8D22u, 230, 100, "");
    Label(p, "SPONSOR_INFO", 0xF13CEF3Fu, 50, 125, "", kSmallFont);
    Label(p, "JOY_EVENT", 0, -280, 180, "L/R: BROWSE", kSmallFont);
    Label(p, "HELP", 0, 120, 180, "", kSmallFont);
    return p;
}

// The one page here with a real button, which is why it counts its buttons before it is returned.
FEngPackageDesc SponsorPopup()
{
    FEngPackageDesc p = DemoPackageParts::ShellBase("UI_SponsorPopup.fng");
    Add(p, 1, "BACKING", 0, -200, -90, 400, 180, 0xE0101830);
    Label(p, "TITLE", 0, -180, -80, "SPONSORS ARE CALLING", kTitleFont);
    Label(p, "BLURB", 0, -180, -40, "Your wins got noticed. Sponsors want your name on their deals.");
    // Built without Add, which has no way to ask for a button and would give an image the white
    // texture. The fixed id 2100 stays clear of Add's ids as long as the package holds fewer than
    // 100 objects.
    FEngObjectDesc button = FEngPlacedObject(1, 2100, "CONTINUE", -60, 40, 120, 28, {"Highlight", "UnHighlight"}, true);
    button.NameHash = 0xB26B6D43u;
    // The start is the centre of the corner and size above: -60 + 60 = 0 and 40 + 14 = 54.
    button.Start = FEngObjectStart(1, 0, 54, 8.0f, 120, 28, 0xFFC0C0C0);
    button.ResourceIndex = 0; // the shell's button texture
    p.Objects.push_back(button);
    Label(p, "CONTINUE_TEXT", 0, -40, 46, "SEE OFFERS");
    // Must come after the button has been pushed, or it would not be counted.
    FEngCountButtons(p);
    PassPad(p, {FE_PAD_ACCEPT, FE_PAD_BACK});
    return p;
}

FEngPackageDesc StatusFrame()
{
    FEngPackageDesc p = DemoPackageParts::ShellBase("UI_Status_Master.fng");
    // The frame ends above the help bar.
    Add(p, 1, "FRAME", 0, -300, -220, 600, 410, 0xD0101820);
    Behind(p);
    Label(p, "FRAME_TITLE", 0, -280, -212, "CAREER STATUS", kTitleFont);
    // The tab row sits left of the top right corner, where the now-playing banner slides in over
    // the page (its right arrow ends short of the banner's left edge).
    constexpr float tabs = -210.0f;
    // The sum is the right arrow's far edge: -210 + 300 + 24 + 16 = 130. It repeats the numbers of
    // the arrow added below, so a change to that arrow's place or width has to be made here too.
    static_assert(tabs + 300.0f + 24.0f + 16.0f < kDemoChyronX - kDemoChyronWidth * 0.5f,
                  "the right tab arrow clears the banner");
    Add(p, 1, "Scroll_Area", 0, tabs, -180, 300, 28, 0x60304060);
    Behind(p);
    Label(p, "TAB_TEXT", 0x3223A234u, tabs + 110.0f, -176, "", kTitleFont);
    // Runs under the tab row, which ends at y -152, and leaves out its arrows because the two
    // below carry those names.
    ScrollBar(p, "ScrollBar", tabs, -150, 300, false, false);
    // The arrows stand 24 clear of the tab row on both sides: this one ends at -234 with the row
    // starting at -210, the other starts at 114 with the row ending at 90.
    Add(p, 1, "ScrollBar_Arrow_1", 0x444969FDu, tabs - 40.0f, -180, 16, 28, 0xFFFFC000, {"Static", "Blink"});
    Add(p, 1, "ScrollBar_Arrow_2", 0x444969FEu, tabs + 300.0f + 24.0f, -180, 16, 28, 0xFFFFC000, {"Static", "Blink"});
    PassPad(p, {FE_PAD_ACCEPT, FE_PAD_BACK, FE_PAD_LEFT, FE_PAD_RIGHT});
    return p;
}

// The common start of the three status pages and the two car pages: a shell under the page's name
// with nothing added.
FEngPackageDesc StatusPage(const char *name)
{
    FEngPackageDesc p = DemoPackageParts::ShellBase(name);
    return p;
}

// Seven rows of a caption, a value and a highlight bar, a slider per row and the scroll arrows,
// the rows clear of the frame's tab row and its scroll bar, the up arrow between them.
FEngPackageDesc StatisticsPage()
{
    FEngPackageDesc p = StatusPage("UI_Status_Career.fng");
    // The rows hang from this one value. The tab row's scroll bar ends at -140, the up arrow takes
    // -129 to -117 and the first row starts at -112, so moving it up soon runs the arrow into the
    // bar.
    const float top = -112.0f;
    Add(p, 1, "H2_Menu_Box", 0, -270, top - 2.0f, 540, 7 * 34, 0x30203040);
    Behind(p);
    // Rows are 34 apart and 30 high: the last starts at 92 and ends at 122, inside the box that
    // ends at 124. Each row's hash is the base plus k, so the seven rows take seven hashes in a
    // row and must keep this order.
    for (uint32_t k = 0; k < 7; k++)
    {
        const float y = top + 34.0f * (float)k;
        Add(p, 1, "ROW_HIGHLIGHT", 0x28887216u + k, -270, y, 540, 30, 0x7D304870);
        Behind(p);
        Label(p, "ROW_LABEL", 0x566BF789u + k, -260, y + 6, "");
        Label(p, "ROW_VALUE", 0xA148528Au + k, 150, y + 6, "");
        // The format takes the row's number from 1, so row k = 0 holds Slider_base_1 and its
        // fellows; the hashes above count from 0.
        const char *const parts[5] = {"Slider_base_%d", "Slider_beg_%d", "Slider_end_%d", "Slider_handle_%d",
                                      "Slider_slider_%d"};
        // The slider spans x 20 to 120 with its end marks at 18 and 118, which leaves it clear of
        // the value at 150. The handle begins at the left end.
        const float xs[5] = {20, 18, 118, 20, 20}, ws[5] = {100, 2, 2, 6, 100};
        const uint32_t colours[5] = {0xFF303840, 0xFF808890, 0xFF808890, 0xFFF0F0F0, 0xFF30A0E0};
        for (int i = 0; i < 5; i++)
        {
            char slider[32];
            std::snprintf(slider, sizeof(slider), parts[i], (int)k + 1);
            Add(p, 1, slider, 0, xs[i], y + 10, ws[i], 10, colours[i]);
        }
    }
    // The up and down arrows are the side scroll bar's own.
    Add(p, 1, "SideScrollBar_Arrow_1", 0x640F0F22u, -8, top - 17.0f, 16, 12, 0xFFFFC000, {"Static"});
    Add(p, 1, "SideScrollBar_Arrow_2", 0x640F0F23u, -8, top + 7 * 34 + 1.0f, 16, 12, 0xFFFFC000, {"Static"});
    // Stands at x 276, just right of the rows that end at 270, without arrows since the two above
    // already hold those names.
    ScrollBar(p, "SideScrollBar", 276, top, 230, true, false);
    // Only up and down are added here; StatusFrame passes accept, back, left and right, so the
    // frame and the page do not both send one message.
    PassPad(p, {FE_PAD_UP, FE_PAD_DOWN});
    return p;
}

FEngPackageDesc RegionPage()
{
    FEngPackageDesc p = StatusPage("UI_Status_Region.fng");
    const char *const captions[5] = {"STAGE COMPLETE", "RACES WON", "SPONSOR RACES", "ZEZ RACES", "SHOWCASE"};
    // Five rows 40 apart, from y -120 to 40, with caption and value hashes counting up from their
    // bases in row order.
    for (uint32_t i = 0; i < 5; i++)
    {
        const float y = -120.0f + 40.0f * (float)i;
        // The first two rows have no icon, so the icon hashes count from the third: row 2 takes
        // the base itself and row 4 the base plus 2.
        if (i >= 2)
            Add(p, 1, "REGION_ICON", 0x949F4949u + (i - 2), -270, y, 24, 24, 0xFFE0A020);
        Label(p, "REGION_CAPTION", 0x4D2F5C61u + i, -240, y + 4, captions[i]);
        Label(p, "REGION_VALUE", 0x317AD6F2u + i, 150, y + 4, "");
    }
    // A single slider, set in the first row at y -112. It spans x -20 to 130, ending short of that
    // row's value at 150.
    const char *const parts[5] = {"Slider_base", "Slider_beg", "Slider_end", "Slider_handle", "Slider_slider"};
    const float xs[5] = {-20, -22, 130, -20, -20}, ws[5] = {150, 2, 2, 6, 150};
    for (int i = 0; i < 5; i++)
        Add(p, 1, parts[i], 0, xs[i], -112, ws[i], 12, i == 4 ? 0xFF30A0E0u : 0xFF606870u);
    return p;
}

FEngPackageDesc ShowcasePage()
{
    FEngPackageDesc p = StatusPage("UI_Status_DVD.fng");
    Label(p, "NO_SHOWCASE", 0x42E73D71u, -200, -20, "NO SHOWCASE ITEMS IN THIS STAGE");
    // The cells are 140 apart with images 120 wide, which leaves gaps of 20: the first starts at
    // -270 and the last, at 150, ends at 270.
    for (uint32_t j = 0; j < 4; j++)
    {
        const float x = -270.0f + 140.0f * (float)j;
        Add(p, 5, "SHOWCASE_CELL", 0x02A9AFEDu + j, x, -120, 1, 1, 0xFFFFFFFF);
        // Copied now, because back() means another object as soon as the image is added. The
        // image, number and rating take it as parent, so their positions count from the cell's
        // corner.
        const uint32_t group = p.Objects.back().GUID;
        Add(p, 1, "SHOWCASE_IMAGE", 0x449A7D70u + j, 0, 0, 120, 90, 0xFFFFFFFF);
        p.Objects.back().Parent = group;
        Label(p, "SHOWCASE_NUMBER", 0x2734FB0Eu + j, 0, 100, "");
        p.Objects.back().Parent = group;
        Label(p, "SHOWCASE_RATING", 0xB62767F2u + j, 0, 124, "", kSmallFont);
        p.Objects.back().Parent = group;
    }
    return p;
}

// The dealership and the crib's car select over the garage: the slot title, the maker's logo
// and badge, the locked text, three rating bars, the list's scroll bar and arrows and the menu
// object; the pad's messages go to the screen.
FEngPackageDesc CarPicker(const char *name, const char *title)
{
    // Both car pages share this layout and differ in package name and header alone.
    FEngPackageDesc p = StatusPage(name);
    Label(p, "HEADER", 0x42ADB44Cu, -280, -212, title, kTitleFont);
    Label(p, "SLOT_TITLE", 0, -280, -180, "");
    Add(p, 1, "ManufacturerLogo", 0, -290, -150, 96, 48, 0xFFFFFFFF);
    Add(p, 1, "CarBadge", 0, 194, -150, 96, 48, 0xFFFFFFFF);
    Add(p, 5, "BOTTOM_GROUP", 0, 0, 0, 1, 1, 0xFFFFFFFF);
    Label(p, "SPONSOR_LOCKED_TEXT", 0, -150, 150, "");
    // These stems are part of the object names: each gets "_caption", "_backing", "_cur" and
    // "_handle" added, as in "top_speed_cur".
    const char *const bars[3] = {"accel", "top_speed", "handling"};
    const char *const captions[3] = {"ACCELERATION", "TOP SPEED", "HANDLING"};
    // Rows stand 22 apart, at y 120, 142 and 164. The bar reaches 5 and the handle 7 to either
    // side of y, so both are centred on it.
    for (int i = 0; i < 3; i++)
    {
        const float y = 120.0f + 22.0f * (float)i;
        Label(p, (std::string(bars[i]) + "_caption").c_str(), 0, -280, y - 6, captions[i], kSmallFont);
        Add(p, 1, (std::string(bars[i]) + "_backing").c_str(), 0, -80, y - 5, 240, 10, 0xFF303840);
        Add(p, 1, (std::string(bars[i]) + "_cur").c_str(), 0, -80, y - 5, 240, 10, 0xFF30A0E0);
        Add(p, 1, (std::string(bars[i]) + "_handle").c_str(), 0, -80, y - 7, 6, 14, 0xFFF0F0F0);
    }
    ScrollBar(p, "Scroll_Bar", -100, 196, 200, false);
    Add(p, 1, "ARROW_LEFT", 0x26F1F64Bu, -300, -10, 16, 32, 0xFFFFC000, {"Static", "Blink"});
    Add(p, 1, "ARROW_RIGHT", 0x26F1F64Cu, 284, -10, 16, 32, 0xFFFFC000, {"Static", "Blink"});
    Add(p, 1, "ARROW_PULSE", 0xDF422345u, -8, 30, 16, 8, 0xFFE0A020, {"Animate"});
    for (const char *hidden : {"FILTERTYPE", "CUSTOMIZE", "JOY_EVENT(141)", "JOY_EVENT(142)", "Trade_Group"})
        Add(p, 1, hidden, 0, 250, 190, 12, 12, 0xFFC0C0C0);
    // Without the menu object the screen would hear neither that the package is up nor that its
    // exit is over.
    AddDemoMenuVeil(p);
    PassPad(p, {FE_PAD_ACCEPT, FE_PAD_BACK, FE_PAD_LEFT, FE_PAD_RIGHT});
    return p;
}

// A sponsor's long description: a few paragraphs that read like a contract's summary; the first
// sponsor's runs to the longest text the labels carry.
std::string SponsorDetails(int sponsor)
{
    static const char *const kOpenings[4] = {
        "Apex Lubricants keeps the city's fastest engines cool under pressure.",
        "Redline Audio puts a stage in every trunk and a crowd at every light.",
        "Nightjar Wheels forges rims that bite through every corner of the port.",
        "Sable Nitrous sells the last second of every drag strip in town.",
    };
    // The mask keeps the index within 0 to 3, so 5 gives the second opening. A "^" begins each
    // further paragraph.
    std::string text = kOpenings[sponsor & 3];
    text += "^Sign and your car carries our colours in every race you enter. Win our sponsor races and we "
            "pay you on the spot; stay clean, stay fast and the bonus keeps coming.";
    // Compares the number as given, unmasked: 4 would get the first opening but not the long text.
    // DemoSponsorDetailsText masks before it calls.
    if (sponsor == 0)
    {
        const char *clause = "^Terms: the driver keeps our decals on the car for the whole stage, brings the car "
                             "to every sponsor race on time and never races for a rival brand.";
        // Repeats the clause until the text is at least the longest length, then cuts it to
        // exactly 1540 characters, which may fall in the middle of a word. The loop has to come
        // first: resize on a shorter text would fill it up with null characters.
        while (text.size() < DEMO_SPONSOR_DETAILS_LONGEST)
            text += clause;
        text.resize(DEMO_SPONSOR_DETAILS_LONGEST);
    }
    return text;
}

} // namespace

const char *DemoSponsorDetailsText(int sponsor)
{
    // Static, so the pointer returned stays good after the call. The text is built again on each
    // call, so a pointer from an earlier call for the same sponsor should not be kept past the
    // next one; the other sponsors' texts are untouched.
    static std::string texts[4];
    texts[sponsor & 3] = SponsorDetails(sponsor & 3);
    return texts[sponsor & 3].c_str();
}

// The match is exact, including case and the ".fng" ending, and the name must not be null.
bool IsDemoCareerSponsorPackage(const char *name)
{
    for (int i = 0; i < DEMO_CAREER_SPONSOR_PACKAGES; i++)
        if (std::strcmp(name, kDemoCareerSponsorPackages[i]) == 0)
            return true;
    return false;
}

// Expects a name that IsDemoCareerSponsorPackage accepts. It reports no failure for any other.
FEngPackageDesc DemoCareerSponsorPackage(const char *name)
{
    if (std::strcmp(name, "UI_CribRewardOptionsMain.fng") == 0)
        return DemoIconMenuOver(name, 3, 0xF0201828);
    if (std::strcmp(name, "UI_RewardsSponsor.fng") == 0)
        return SponsorGallery(name, "YOUR SPONSORS");
    if (std::strcmp(name, "UI_Sponsorship_new.fng") == 0)
        return SponsorGallery(name, "SPONSOR OFFERS");
    if (std::strcmp(name, "UI_SponsorPopup.fng") == 0)
        return SponsorPopup();
    if (std::strcmp(name, "UI_Status_Master.fng") == 0)
        return StatusFrame();
    if (std::strcmp(name, "UI_Status_Career.fng") == 0)
        return StatisticsPage();
    if (std::strcmp(name, "UI_Status_Region.fng") == 0)
        return RegionPage();
    if (std::strcmp(name, "UI_Status_DVD.fng") == 0)
        return ShowcasePage();
    if (std::strcmp(name, "UI_CareerCarLot.fng") == 0)
        return CarPicker(name, "CAR LOT");
    // Reached by "UI_CareerCarSelect.fng", and by any name not compared above, so ask
    // IsDemoCareerSponsorPackage first.
    return CarPicker(name, "YOUR CARS");
}

void AppendDemoCareerSponsorTextures(std::vector<TextureDesc> &textures)
{
    // Logos, colours and shapes are matched by index, so the three lists must keep one order and
    // one length.
    static const char *const kLogos[4] = {"DECAL_ICON_DEMO_SPONSOR_1", "DECAL_ICON_DEMO_SPONSOR_2",
                                          "DECAL_ICON_DEMO_SPONSOR_3", "DECAL_ICON_DEMO_SPONSOR_4"};
    static const uint32_t kColours[4] = {0xFFE0A020u, 0xFF3080E0u, 0xFF40C060u, 0xFFC03040u};
    static const DemoIconShape kShapes[4] = {DEMO_ICON_WRENCH, DEMO_ICON_SPEAKER, DEMO_ICON_CIRCUIT, DEMO_ICON_DRIFT};
    for (int i = 0; i < 4; i++)
        textures.push_back(DemoIconTexture(kLogos[i], FEHashUpper(kLogos[i]), kColours[i], kShapes[i], DEMO_ICON_ACCENT_TILE));
    // These icons carry their hashes written out, while the logos above have theirs computed from
    // the upper-case name.
    const DemoIconRow icons[] = {
        {"REWARD_ICON_MAGAZINES", 0xFF293517u, 0xFFE05080u, DEMO_ICON_MONITOR},
        {"REWARD_ICON_DVDS", 0x597DF2A7u, 0xFF60A0E0u, DEMO_ICON_MUSIC_NOTE},
        {"REWARD_ICON_SPONSORS", 0x0878FFDFu, 0xFFE0C040u, DEMO_ICON_TROPHY},
    };
    AppendDemoIconTextures(textures, icons, DEMO_ICON_DARK_TILE);
}

// The done and open marks: shown by the career status's showcase page and by the in-game world
// map's legend, so resident from start-up.
void AppendDemoCareerMarkTextures(std::vector<TextureDesc> &textures)
{
    textures.push_back(SolidColourTexture("SHOWCASE_DONE", 16, 0xFF40C060u));
    // Replaces the hash of the texture just pushed by the one the mark is looked up under. back()
    // ties each of these lines to the push before it, so the pairs must stay together.
    textures.back().Hash = 0x62BC0DFCu;
    textures.push_back(SolidColourTexture("SHOWCASE_OPEN", 16, 0xFF505860u));
    textures.back().Hash = 0xB90F50BBu;
}

void AddDemoCareerSponsorStrings(LanguageDesc &language, bool german)
{
    // Appends without looking for the label first, so adding the strings twice would leave two
    // entries for each label.
    auto add = [&language](uint32_t label, const std::string &text) { language.Strings.push_back({label, text}); };
    // The first column is English and the second German; the row is the sponsor's index, shared
    // with kInfo and kDemoSponsorNames.
    static const char *const kNames[4][2] = {{"APEX LUBRICANTS", "APEX SCHMIERSTOFFE"},
                                             {"REDLINE AUDIO", "REDLINE AUDIO"},
                                             {"NIGHTJAR WHEELS", "NIGHTJAR FELGEN"},
                                             {"SABLE NITROUS", "SABLE LACHGAS"}};
    static const char *const kInfo[4][2] = {{"Pays for every win, not just the podium.", "Zahlt f\xfcr jeden Sieg."},
                                            {"Bonus doubles on night races.", "Bonus doppelt bei Nachtrennen."},
                                            {"Free rims every stage.", "Neue Felgen jede Stufe."},
                                            {"Pays big on drag races.", "Zahlt gut bei Dragrennen."}};
    for (int i = 0; i < 4; i++)
    {
        const char *name = kDemoSponsorNames[i];
        // The label is hashed from the sponsor's name, so the three texts of a sponsor are found
        // only while kDemoSponsorNames keeps the same names. The details are the same English text
        // in both languages.
        add(FEHashFormat("SPONSOR_%s", name), kNames[i][german ? 1 : 0]);
        add(FEHashFormat("SPONSOR_INFO_%s", name), kInfo[i][german ? 1 : 0]);
        add(FEHashFormat("SPONSOR_DETAILS_%s", name), DemoSponsorDetailsText(i));
    }
    // German letters are single escaped bytes. A string is split where a hex digit follows, as in
    // "L\xc4" "DEN", since the D and E would otherwise be read as part of the escape. Placeholders
    // such as %s and %d must match in kind and order between the two columns, because one set of
    // arguments serves both.
    const DemoLabel labels[] = {
        {0xC7993F9Au, "MAGAZINES", "MAGAZINE"},
        {0x7647B08Cu, "DVDS", "DVDS"},
        {0xE0004602u, "SPONSORS", "SPONSOREN"},
        {0x39DF9562u, "SIGN WITH %s? YOU CAN SIGN ONE SPONSOR A STAGE.", "BEI %s UNTERSCHREIBEN?"},
        {0xA3532050u, "CAREER", "KARRIERE"},
        {0xD56AFE23u, "PROLOGUE", "PROLOG"},
        {0x94D3715Bu, "STAGE %d: %s", "STUFE %d: %s"},
        {0xC08AF0B2u + 1, "DOWNTOWN", "INNENSTADT"},
        {0xC08AF0B2u + 2, "THE PORT", "DER HAFEN"},
        {0xC08AF0B2u + 3, "HILLSIDE", "H\xdcGEL"},
        {0xC08AF0B2u + 4, "AIRPORT", "FLUGHAFEN"},
        {0xC08AF0B2u + 5, "BEACON CITY", "BEACON CITY"},
        {0x74E499B0u, "SHOWCASE", "SHOWCASE"},
        {0x92260F04u, "GENERAL", "ALLGEMEIN"},
        {0xABBA6482u, "CAREER COMPLETE", "KARRIERE ABGESCHLOSSEN"},
        {0x13B49408u, "CASH", "BARGELD"},
        {0x3B10CB47u, "SPENT ON THIS CAR", "F\xdcR DIESES AUTO AUSGEGEBEN"},
        {0xC967AEE0u, "RACES ENTERED", "RENNEN GEFAHREN"},
        {0x241BE921u, "RACES WON", "RENNEN GEWONNEN"},
        {0x0D817A4Au, "WIN RATIO %", "SIEGQUOTE %"},
        {0xC3755F6Du, "WINS", "SIEGE"},
        {0x151C443Fu, "CIRCUIT", "RUNDKURS"},
        {0x22A144ECu, "SPRINT", "SPRINT"},
        {0x8EAB27C5u, "DRIFT", "DRIFT"},
        {0x8090B36Au, "DRAG", "DRAG"},
        {0xEF317ADAu, "STREET X", "STREET X"},
        {0xE6E0BC3Fu, "ZEZ", "ZEZ"},
        {0x11F7AC44u, "REWARDS", "BELOHNUNGEN"},
        {0xC35DD09Eu, "MAGAZINE COVERS", "TITELSEITEN"},
        {0x678144AEu, "SHOWCASE SHOOTS", "SHOWCASE-FOTOS"},
        {0x5F77BB60u, "SPONSORED STAGES", "GESPONSERTE STUFEN"},
        {0xA49003BAu, "REWARD SCORE", "BELOHNUNGSPUNKTE"},
        {0xA63A4AF1u, "AVERAGE SCORE", "DURCHSCHNITT"},
        {0x8B84E940u, "STAGE %d", "STUFE %d"},
        {0x2E8D7E4Bu, "SHOPS OPENED", "L\xc4" "DEN GE\xd6" "FFNET"},
        {0xEA33E5B6u, "UNLOCKS", "FREISCHALTUNGEN"},
        {0xE0AF0D6Au, "PARTS UNLOCKED", "TEILE FREIGESCHALTET"},
        {0x2EEEAA14u, "WIN THE PROLOGUE RACES", "GEWINNE DIE PROLOG-RENNEN"},
        {0xFD123B59u, "TO REACH THE CITY", "UM DIE STADT ZU ERREICHEN"},
        {0x35CCC129u, "SHOOT %d", "FOTO %d"},
        {0x030353CDu, "RATING %.1f", "WERTUNG %.1f"},
        {0xDE02CF84u, "CONTINUE", "WEITER"},
        {0x4477BAF9u, "STEP LEFT AND RIGHT THROUGH THE CARS; ACCEPT TO CHOOSE ONE.",
         "MIT LINKS UND RECHTS BL\xc4TTERN; BEST\xc4TIGEN ZUM W\xc4HLEN."},
        {0x12EBB406u, "BUY THIS CAR FOR YOUR CAREER?", "DIESES AUTO F\xdcR DIE KARRIERE KAUFEN?"},
        {0x272EBEBAu, "CHOOSE A CAR FIRST: THE %s IS WAITING.", "W\xc4HLE ZUERST EIN AUTO: DER %s WARTET."},
        {0x93475966u, "SLOT", "PLATZ"},
        {0xC9F7F7E5u, "SIGN A SPONSOR TO OPEN THIS SLOT", "UNTERSCHREIBE BEI EINEM SPONSOR"},
        {0xCA89507Eu, "EMPTY SLOT", "LEERER PLATZ"},
        {0x2415BE66u, "THIS SLOT IS LOCKED.", "DIESER PLATZ IST GESPERRT."},
        {0xCF3B2D70u, "THIS SLOT IS EMPTY.", "DIESER PLATZ IST LEER."},
        {0x7EE84E4Eu, "THE %s IS ALREADY YOUR CAR.", "DER %s IST SCHON DEIN AUTO."},
        {0x1231C38Fu, "DRIVE THE %s INSTEAD OF THE %s?", "DEN %s STATT DEM %s FAHREN?"},
    };
    AddDemoLabels(language, german, labels);
    // The labels count from 1 and the table from 0, so CSTATISTICS_REGION_NAME_1 is "DOWNTOWN" and
    // 7 is "INDUSTRIAL". These names are not translated: both languages get the same text.
    for (int k = 1; k <= 7; k++)
    {
        static const char *const kRegions[7] = {"DOWNTOWN", "THE PORT", "HILLSIDE", "AIRPORT",
                                                "BEACON CITY", "COAST ROAD", "INDUSTRIAL"};
        add(FEHashFormat("CSTATISTICS_REGION_NAME_%d", k), kRegions[k - 1]);
    }
}
