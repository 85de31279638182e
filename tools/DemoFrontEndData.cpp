#include "tools/DemoFrontEndData.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoCareerCoverScreens.h"
#include "tools/DemoCareerEngageScreens.h"
#include "tools/DemoFrontEndScript.h"

#include "base/StringHash.h"
#include "tools/DemoBootData.h"
#include "tools/DemoFonts.h"
#include "tools/DemoHelpBarKeys.h"
#include "tools/DemoHudData.h"
#include "tools/DemoIconTextures.h"
#include "tools/DemoOnlineCarLotPackages.h"
#include "tools/DemoOnlineLoginPackages.h"
#include "tools/DemoOnlineRankingsPackages.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"
#include "tools/DemoQRTrackPackage.h"
#include "tools/DemoQRModePackages.h"
#include "tools/DemoRaceMenuIcons.h"
#include "tools/DemoRaceScreenTexts.h"
#include "tools/DemoShopMenusData.h"
#include "tools/DemoCareerCribData.h"
#include "tools/DemoOnlineLobbyPackages.h"
#include "tools/DemoLanPackages.h"
#include "tools/DemoOnlineMainMenu.h"
#include "tools/DemoOnlineMessengerPackages.h"
#include "tools/DemoOnlineRoomPackages.h"
#include "tools/DemoOnlinePreRacePackages.h"
#include "tools/DemoAccessoryShopData.h"
#include "tools/DemoPerformanceShopData.h"
#include "tools/DemoShopScreensData.h"
#include "tools/DemoCareerSponsorData.h"
#include "tools/DemoControllerOptions.h"
#include "tools/DemoOptionScreenTexts.h"
#include "tools/DemoShellScreens.h"
#include "tools/DemoShellDialogs.h"
#include "tools/DemoShellPackages.h"
#include "tools/DemoTrailers.h"
#include "tools/FEngPackageWriter.h"
#include "tools/TexturePackWriter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdio>
#include <cstring>
#include <string>
#include <initializer_list>

namespace
{

const char kLibrary[] = "UI_Library.fng";
// A menu package's object that runs its exit animation, the message that ends it, and the main
// menu's exit length (front-end time units, 1200 a second: ten frames of 1/100 s).
const uint32_t kMenuObjectHash = 0x47FF4E7Cu;
const uint32_t kExitCompleteMessage = 0xE1FDE1D1u;
const uint32_t kMainMenuExitLength = 120;
} // namespace

const char *const kDemoMainMenuIconNames[DEMO_MAIN_MENU_CHOICES] = {
    "MAIN_ICON_FREE_ROAM", "MAIN_ICON_QUICK_RACE", "MAIN_ICON_CAREER", "MAIN_ICON_ONLINE", "MAIN_ICON_OPTIONS"};
const uint32_t kDemoMainMenuIconHashes[DEMO_MAIN_MENU_CHOICES] = {0x713D99C1u, 0x4E6FBB02u, 0x6F855DD2u, 0x771849A5u,
                                                                  0x3058FE37u};
const uint32_t kDemoMainMenuIconColours[DEMO_MAIN_MENU_CHOICES] = {0xFFE05030, 0xFF30A0E0, 0xFFB060E0, 0xFF60D060,
                                                                   0xFFE0C040};

namespace
{
const uint32_t kLibraryButtonGUID = 900;
// The packages' resources: the button and highlight textures, then the fonts.
const uint32_t kBodyFont = 2, kTitleFont = 3, kSmallFont = 4;
// Text justification: centred across (the line's top at the position), or centred both ways
// (the line's middle at the position: captions on buttons and icons).
const uint32_t kCentreAcross = 1, kCentred = 5, kLeftCentredDown = 4;

FEngObjectDesc Image(uint32_t guid, const char *name, float x, float y, float w, float h, uint32_t argb,
                     uint32_t resource)
{
    FEngObjectDesc o;
    o.Type = 1;
    o.GUID = guid;
    o.Name = name;
    o.ResourceIndex = resource;
    o.Start = FEngObjectStart(1, x, y, 10.0f, w, h, argb);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

// The centre of the option rows' name column, and its left edge, where every row's name starts.
const float kDemoOptionNameX = -140.0f;
const float kDemoOptionNameLeft = kDemoOptionNameX - 175.0f / 2.0f;

// A row's backing: the list places it (offsetX, offsetY) from the row's top-left corner (the row's
// name column's; the option rows' (276, 10)), and it lights a bar across the whole row, names to right arrows,
// while the row has the focus.
void AddOptionRowBar(FEngPackageDesc &p, uint32_t guid, const char *name, float y, float offsetX = 276.0f,
                     float offsetY = 10.0f)
{
    const float top = y - 12.0f, x = kDemoOptionNameLeft + offsetX;
    const float left = kDemoOptionNameLeft - 8.0f, right = 284.0f;
    DemoPackageParts::AddRowBar(p, guid, guid + 20, name, x, top + offsetY, (left + right) / 2.0f - x,
                                10.0f - offsetY, right - left, 24.0f, DemoPackageParts::kFocusBar);
}

// An image that shows its texture mirrored left to right (its texture corners swapped across):
// the option rows' right arrows, whose texture is the left arrow's.
void MirrorAcross(FEngObjectDesc &o)
{
    const float corners[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(&o.Start[17], corners, sizeof(corners));
}

// A full-screen backdrop, behind everything else of its package.
FEngObjectDesc Backdrop(uint32_t guid, float w, float h, uint32_t argb)
{
    FEngObjectDesc o = Image(guid, "BACKGROUND", 0, 0, w, h, argb, 0);
    o.Start = FEngObjectStart(1, 0, 0, 100.0f, w, h, argb);
    return o;
}

FEngObjectDesc Text(uint32_t guid, const char *name, float x, float y, const char *text, uint32_t resource,
                    uint32_t justification = kCentreAcross)
{
    FEngObjectDesc o;
    o.Type = 2;
    o.GUID = guid;
    o.Name = name;
    o.Flags = 0x2;
    o.ResourceIndex = resource;
    o.Start = FEngObjectStart(2, x, y, 5.0f, 1, 1, 0xFFFFFFFF);
    o.Extra.U32(0x6A53, justification).Wide(0x7453, text);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

FEngObjectDesc Group(uint32_t guid, const char *name, float x, float y, float angle)
{
    FEngObjectDesc o;
    o.Type = 5;
    o.GUID = guid;
    o.Name = name;
    o.Start = FEngObjectStart(5, x, y, 0, 1, 1, 0xFFFFFFFF);
    // The rotation about z.
    const float half = angle * 0.5f;
    float q[4] = {0, 0, __builtin_sinf(half), __builtin_cosf(half)};
    std::memcpy(&o.Start[10], q, 16);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

// A highlight that pulses: a looping colour script.
FEngScriptDesc Pulse()
{
    FEngScriptDesc s;
    s.Name = "Highlight";
    s.Length = 1200;
    s.Flags = 1;
    FEngTrackDesc t;
    t.ValueType = 6;
    t.ValueSize = 16;
    t.Length = 1200;
    t.Keys = {{0, {0, 0, 0, 0}}, {0, {255, 255, 255, 255}}, {600, {128, 128, 255, 255}}, {1200, {255, 255, 255, 255}}};
    s.Tracks.push_back(t);
    return s;
}

void UseLibrary(FEngPackageDesc &p, uint32_t guid, float y)
{
    p.Libraries = {kLibrary};
    p.LibraryRefs.insert(p.LibraryRefs.end(), {guid, FEHashUpper(kLibrary), kLibraryButtonGUID});
    FEngObjectDesc ref;
    ref.Type = 1;
    ref.GUID = guid;
    ref.Name = "LIB_BUTTON";
    ref.Flags = 0x100000;
    // Clear: the library's button stands behind the help line, where a grey box would only cover
    // the bar (drawn blended, the button's grey showed through).
    ref.Start = FEngObjectStart(1, 0, y, 10.0f, 120, 24, 0x00FFFFFF);
    p.Objects.push_back(ref);
}

FEngPackageDesc Library()
{
    FEngPackageDesc p = DemoPackageParts::ShellBase(kLibrary);
    FEngObjectDesc button = Image(kLibraryButtonGUID, "BUTTON", 0, 0, 120, 24, 0xFFC0C0C0, 0);
    button.Scripts.push_back(Pulse());
    p.Objects.push_back(button);
    return p;
}

FEngScriptDesc Named(const char *name, uint32_t length);
void DemoOptionListObjects(FEngPackageDesc &p);
void DemoQRCarSelectObjects(FEngPackageDesc &p);
void DemoScrollListObjects(FEngPackageDesc &p);
void OptionPageObjects(FEngPackageDesc &p, const char *name, float backingX = 276.0f, float backingY = 10.0f);
// A script of a name that holds nothing but a length.
FEngScriptDesc Named(const char *name, uint32_t length)
{
    FEngScriptDesc s = FEngInitScript(length);
    s.Name = name;
    return s;
}


// A menu's object (known by hash), in front of the menu: a black veil that the exit animation
// "FORWARD" fades in before it tells the screen its exit is complete, and that "CALL" clears when
// the menu comes back.
FEngObjectDesc ExitVeil(uint32_t guid)
{
    FEngObjectDesc veil = Image(guid, "MENU_ROOT", 0, 0, 640, 480, 0x00000000, 0);
    veil.NameHash = kMenuObjectHash;
    veil.Start = FEngObjectStart(1, 0, 0, 1.0f, 640, 480, 0x00000000);
    FEngScriptDesc forward = Named("FORWARD", kMainMenuExitLength);
    forward.Tracks.push_back(FEngColourTrack((int32_t)kMainMenuExitLength, {{0, {0, 0, 0, 0}},
                                                                        {(int32_t)kMainMenuExitLength, {0, 0, 0, 255}}}));
    forward.Events.push_back({kExitCompleteMessage, -1 /* the screens */, kMainMenuExitLength});
    veil.Scripts.push_back(forward);
    FEngScriptDesc call = Named("CALL", 0);
    call.Tracks.push_back(FEngColourTrack(0, {{0, {0, 0, 0, 0}}}));
    veil.Scripts.push_back(call);
    return veil;
}

// The main menu's icon strip: the hidden template "OPTION_MASTER" whose centre is the strip's,
// five icons "option_1" to "option_5", the lock and button indicators, the scroll arrows and the
// two header texts (the title "ICON_TITLE" and the unnamed description).
// The options main menu's strip is the same with its own title and six white templates (its
// icons' textures give their colours).
void AddIconMenuStrip(FEngPackageDesc &p, const char *heading, int icons, const uint32_t *colours)
{
    p.Objects.push_back(Backdrop(1, 640, 480, 0x00203040));
    p.Objects.push_back(Text(2, "TITLE", 0, -200, heading, kTitleFont));
    p.Objects.push_back(Image(3, "OPTION_MASTER", 0, -40, 96, 96, 0xFFFFFFFF, 0));
    char icon[16];
    for (int i = 0; i < icons; i++)
    {
        std::snprintf(icon, sizeof(icon), "option_%d", i + 1);
        p.Objects.push_back(
            Image(4 + (uint32_t)i, icon, 0, -40, 96, 96, colours != nullptr ? colours[i] : 0xFFFFFFFFu, 0));
    }
    FEngObjectDesc lock = Image(20, "LOCK_MASTER", 0, 30, 24, 24, 0xFFC02020, 0);
    FEngObjectDesc button = Image(21, "BUTTON_MASTER", 0, 30, 80, 20, 0xFFFFFFFF, 1);
    for (FEngObjectDesc *o : {&lock, &button})
    {
        for (const char *script : {"SHOW", "HIDE", "FadeIn"})
            o->Scripts.push_back(Named(script, 0));
        // The scroller hides both under an option that is neither locked nor shows its button.
        DemoFillHideAndShow(*o, {"FadeIn"});
    }
    p.Objects.push_back(lock);
    p.Objects.push_back(button);
    FEngObjectDesc arrows[2] = {Image(10, "ScrollBar_Arrow_1", -260, -40, 16, 32, 0xFFFFFFFF, 0),
                                Image(11, "ScrollBar_Arrow_2", 260, -40, 16, 32, 0xFFFFFFFF, 0)};
    for (FEngObjectDesc &a : arrows)
    {
        a.Scripts.push_back(Named("Static", 0));
        a.Scripts.push_back(Pulse());
        a.Scripts.back().Name = "Blink";
        p.Objects.push_back(a);
    }
    FEngObjectDesc title = Text(12, "ICON_TITLE", 0, 70, "", 2);
    p.Objects.push_back(title);
    p.Objects.push_back(Text(13, "", 0, 100, "", 2));
    // The strip has no buttons: the package passes the pad's messages on to its screen.
    const uint32_t padMessages[] = {FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_UP, FE_PAD_DOWN, FE_PAD_ACCEPT, FE_PAD_BACK};
    for (uint32_t m : padMessages)
        p.PackageResponses.push_back({m, {{2, m}}});
    p.Objects.push_back(ExitVeil(14));
}

void AddMainMenuStrip(FEngPackageDesc &p)
{
    AddIconMenuStrip(p, "Vexorun", DEMO_MAIN_MENU_CHOICES, kDemoMainMenuIconColours);
}

// The loading tip over the loading screen: the tip's title, its picture in a frame (the package's
// object known by hash, whose "Show" lights the frame with the picture) and its text wrapped
// below. The screen finds the title, text and picture by their hashes; they start hidden, so that
// the package shows nothing until a tip is chosen.
void AddLoadingTipObjects(FEngPackageDesc &p)
{
    const uint32_t kHidden = 0x1;
    FEngObjectDesc title = Text(2, "TIP_TITLE", 0, -150, "", kTitleFont);
    title.NameHash = 0x03C44A2Cu;
    title.Flags |= kHidden;
    p.Objects.push_back(title);
    FEngObjectDesc frame = Image(3, "TIP_FRAME", 0, -40, 268, 140, 0x00E0C040, 0);
    frame.NameHash = kMenuObjectHash;
    frame.Start = FEngObjectStart(1, 0, -40, 7.0f, 268, 140, 0x00E0C040); // over the loading screen's backdrop
    FEngScriptDesc show = Named("Show", 0);
    show.Tracks.push_back(FEngColourTrack(0, {{0, {0x40, 0xC0, 0xE0, 255}}}));
    frame.Scripts.push_back(show);
    p.Objects.push_back(frame);
    FEngObjectDesc picture = Image(4, "TIP_PICTURE", 0, -40, 256, 128, 0xFFFFFFFF, 0);
    picture.NameHash = 0xB08E7468u;
    picture.Start = FEngObjectStart(1, 0, -40, 5.0f, 256, 128, 0xFFFFFFFF); // over the frame
    picture.Flags |= kHidden;
    p.Objects.push_back(picture);
    FEngObjectDesc text = Text(5, "TIP_TEXT", 0, 50, "", kBodyFont);
    text.NameHash = 0x3B35A98Eu;
    text.Extra.U32(0x7753, 480);
    text.Flags |= kHidden;
    p.Objects.push_back(text);
}

// The on-screen keyboard: the header and the text display, 13 symbol keys, 34 letter keys in
// three rows and five control keys, each a button Image with its String.
void AddVirtualKeyboard(FEngPackageDesc &p)
{
    p.Objects.push_back(Image(1, "BACKGROUND", 0, 0, 600, 320, 0xE0101830, 0));
    p.Objects.push_back(Text(2, "Header_text", 0, -140, "", 2));
    p.Objects.push_back(Text(3, "KB_TEXT", 0, -110, "", 2));
    p.Objects.push_back(Text(4, "DELETE_TITLE", 200, -110, "", 2));
    uint32_t guid = 10;
    char name[32];
    auto key = [&](const char *kind, int n, float x, float y, float w) {
        std::snprintf(name, sizeof(name), "KB_%s_BUTTON_%.2d", kind, n);
        FEngObjectDesc b = Image(guid++, name, x, y, w, 26, 0xFF606880, 0);
        b.Flags |= 0x10000000;
        b.Scripts.push_back(Pulse());
        b.Scripts.push_back(Named("UnHighlight", 0));
        p.Objects.push_back(b);
        std::snprintf(name, sizeof(name), "KB_%s_%.2d", kind, n);
        FEngObjectDesc t = Text(guid++, name, x, y, "", kBodyFont, kCentred);
        t.Scripts.push_back(Named("Highlight", 0));
        t.Scripts.push_back(Named("UnHighlight", 0));
        p.Objects.push_back(t);
    };
    for (int i = 0; i < 13; i++)
        key("SYMBOL", i + 1, -240.0f + 40.0f * (float)i, -70, 36);
    const int rows[3] = {13, 11, 10};
    int n = 1;
    for (int r = 0; r < 3; r++)
        for (int i = 0; i < rows[r]; i++)
            key("LETTER", n++, -240.0f + 20.0f * (float)r + 40.0f * (float)i, -30.0f + 40.0f * (float)r, 36);
    for (int i = 0; i < 5; i++)
        key("CONTROL", i + 1, -200.0f + 100.0f * (float)i, 100, 90);
    p.Buttons = (uint32_t)(13 + 34 + 5);
}
// The race-end and in-race packages: the result tables, the statistics page, the icon strips of the
// post-race and pause menus and the replay controls. Their screens find every object by name; the
// pad's messages pass from the package to the screen.
const uint32_t kRaceMenuPadMessages[] = {FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_UP, FE_PAD_DOWN, FE_PAD_ACCEPT, FE_PAD_BACK,
                                         FE_PAD_START, FE_PAD_BUTTON0, FE_PAD_BUTTON0 + 1, FE_PAD_LTRIGGER,
                                         FE_PAD_RTRIGGER};

void PassPadMessages(FEngPackageDesc &p)
{
    for (uint32_t m : kRaceMenuPadMessages) p.PackageResponses.push_back({m, {{2, m}}});
}

// Numbered Strings "<base>1" to "<base>n" down a column.
void TextColumn(FEngPackageDesc &p, uint32_t guid, const char *base, int count, float x, float top, float step)
{
    char name[32];
    for (int i = 0; i < count; i++)
    {
        std::snprintf(name, sizeof(name), "%s%d", base, i + 1);
        p.Objects.push_back(Text(guid + (uint32_t)i, name, x, top + step * (float)i, "", 2));
    }
}

// A strip of icon options: the template, n icons, the lock and button indicators, the title and
// the description headers, and the menu object the selection and dim scripts run on.
void RaceMenuStrip(FEngPackageDesc &p, int options)
{
    p.Objects.push_back(Image(3, "OPTION_MASTER", 0, 0, 80, 80, 0xFFFFFFFF, 0));
    char icon[16];
    for (int i = 0; i < options; i++)
    {
        // Clear until the scroller gives an option's icon its colour: the icons no option uses
        // (a race offers fewer options than there are icons) stay unseen.
        std::snprintf(icon, sizeof(icon), "option_%d", i + 1);
        p.Objects.push_back(Image(10 + (uint32_t)i, icon, 0, 0, 80, 80, 0x00C08040, 0));
    }
    const char *const indicators[2] = {"LOCK_MASTER", "BUTTON_MASTER"};
    for (uint32_t i = 0; i < 2; i++)
    {
        FEngObjectDesc o = Image(4 + i, indicators[i], 0, 60, 24, 24, 0xFFFFFFFF, 0);
        for (const char *script : {"SHOW", "HIDE", "FadeIn"}) o.Scripts.push_back(Named(script, 0));
        DemoFillHideAndShow(o, {"FadeIn"});
        p.Objects.push_back(o);
    }
    p.Objects.push_back(Text(6, "ICON_TITLE", 0, 90, "", 2));
    p.Objects.push_back(Text(7, "", 0, 120, "", 2));
    FEngObjectDesc menu = Group(8, "MENU", 0, 0, 0.0f);
    for (const char *script : {"DIM", "UNDIM", "SHOW", "HIDE"}) menu.Scripts.push_back(Named(script, 0));
    DemoFillHideAndShow(menu);
    p.Objects.push_back(menu);
    PassPadMessages(p);
}

void AddRacePackageObjects(FEngPackageDesc &p, const char *name)
{
    // The race menus stand on a dark panel, behind everything else of the package (at the icons'
    // depth it hid them); the replay's controls leave the replay in full view.
    // The pause options' page brings its own, over the whole screen.
    const bool replay = std::strcmp(name, "UI_ReplayControl.fng") == 0;
    if (std::strcmp(name, "UI_PauseOptions.fng") != 0)
        p.Objects.push_back(Backdrop(1, 560, 360, replay ? 0x00101820u : 0xC0101820u));
    const bool tournament = std::strncmp(name, "UI_PostRace_Tourn", 17) == 0;
    if (std::strcmp(name, "UI_PostRaceResults.fng") == 0 || tournament)
    {
        if (tournament)
            for (uint32_t i = 0; i < 3; i++)
            {
                char header[16];
                std::snprintf(header, sizeof(header), "HEADER_TEXT_%u", i + 1);
                p.Objects.push_back(Text(2 + i, header, -200.0f + 200.0f * (float)i, -150, "", 2));
            }
        else
        {
            // The results' column captions over the racers' names and cars; the third, which the
            // screen fills in online and drift races, stands over the times where the time
            // header of the other races does.
            const uint32_t captions[3] = {DemoResultsRacerCaption(), DemoResultsCarCaption(), 0};
            const float xs[3] = {-150, 20, 180};
            for (uint32_t i = 0; i < 3; i++)
            {
                char header[16];
                std::snprintf(header, sizeof(header), "HEADER_TEXT_%u", i + 1);
                FEngObjectDesc o = Text(2 + i, header, xs[i], -130, "", 2);
                if (captions[i] != 0)
                {
                    o.Flags = 0;
                    o.Extra = FEngFields();
                    o.Extra.U32(0x6A53, kCentreAcross).U32(0x4853, captions[i]);
                }
                p.Objects.push_back(o);
            }
        }
        TextColumn(p, 10, "RANKING_DATA_", 6, -250, -100, 30);
        TextColumn(p, 20, "PLAYER_DATA_", 6, -150, -100, 30);
        TextColumn(p, 30, "CAR_DATA_", 6, 20, -100, 30);
        TextColumn(p, 40, "TIME_DATA_", 6, 180, -100, 30);
        p.Objects.push_back(Text(50, "TIME_HEADER", 180, -130, "", 2));
        p.Objects.push_back(Text(51, "RESTART", 0, 140, "", 2));
        if (tournament)
        {
            TextColumn(p, 60, "PLAYER_POINT_DATA_", 6, 260, -100, 30);
            p.Objects.push_back(Text(70, "NEXT", 120, 140, "", 2));
        }
        PassPadMessages(p);
    }
    else if (std::strcmp(name, "UI_PostRaceStats.fng") == 0)
    {
        p.Objects.push_back(Text(2, "RACER_DATA", 0, -150, "", 2));
        // The headings, by label: the statistics over their rows, the lap times and the lap
        // positions over the lap list.
        const char *const headings[3] = {"PR_STAT_HEADER", "PR_STAT_LAP_TIMES", "PR_STAT_LAP_POSITIONS"};
        const float headingXs[3] = {160, -200, -40};
        for (uint32_t i = 0; i < 3; i++)
        {
            FEngObjectDesc o = Text(3 + i, ("HEAD_TEXT_" + std::to_string(i + 1)).c_str(), headingXs[i], -120, "", 2);
            o.Flags = 0;
            o.Extra = FEngFields();
            o.Extra.U32(0x6A53, kCentreAcross).U32(0x4853, FEHashUpper(headings[i]));
            p.Objects.push_back(o);
        }
        TextColumn(p, 10, "TIME_DATA_", 10, -200, -90, 22);
        TextColumn(p, 30, "POSITION_DATA_", 10, -40, -90, 22);
        // Each statistic's caption at the left of its row, its value ending at the right.
        for (uint32_t i = 0; i < 6; i++)
        {
            const float y = -90.0f + 30.0f * (float)i;
            p.Objects.push_back(Text(70 + i, ("STAT_NAME_" + std::to_string(i + 1)).c_str(), 20, y, "", 2, 0));
            p.Objects.push_back(Text(50 + i, ("STAT_DATA_" + std::to_string(i + 1)).c_str(), 300, y, "", 2, 2));
        }
        const char *const arrows[2] = {"ARROW_LEFT", "ARROW_RIGHT"};
        for (uint32_t i = 0; i < 2; i++)
        {
            FEngObjectDesc o = Image(60 + i, arrows[i], i == 0 ? -260.0f : 260.0f, -150, 16, 32, 0xFFFFFFFF, 0);
            for (const char *script : {"BLINK", "STATIC"}) o.Scripts.push_back(Named(script, 0));
            p.Objects.push_back(o);
        }
        PassPadMessages(p);
    }
    else if (std::strcmp(name, "UI_PostRaceReward.fng") == 0)
    {
        // The career race's rewards: the driver's name over the two values the race earned.
        p.Objects.push_back(Text(2, "PLAYER_NAME", 0, -120, "", 3));
        p.Objects.push_back(Text(3, "REWARD_VALUE_1", 0, -30, "", 2));
        p.Objects.push_back(Text(4, "REWARD_VALUE_2", 0, 30, "", 2));
        PassPadMessages(p);
    }
    else if (std::strcmp(name, "UI_PostRace.fng") == 0)
    {
        RaceMenuStrip(p, 5);
        p.Objects.push_back(Text(60, "OL_Countdown_Timer", 0, -150, "", 2));
    }
    else if (std::strcmp(name, "UI_Pause.fng") == 0)
    {
        RaceMenuStrip(p, 6);
        const char *const texts[3] = {"Header_text", "Back_button", "Select_button"};
        for (uint32_t i = 0; i < 3; i++)
            p.Objects.push_back(Text(60 + i, texts[i], -120.0f + 120.0f * (float)i, i == 0 ? -150.0f : 150.0f, "", 2));
    }
    else if (std::strcmp(name, "UI_PauseOptionsMain.fng") == 0)
    {
        // The four option groups under the pause options' headers; the exit veil darkens the
        // game before the page or the pause menu comes.
        RaceMenuStrip(p, 4);
        const char *const texts[3] = {"Header_text", "Back_button", "Select_button"};
        for (uint32_t i = 0; i < 3; i++)
            p.Objects.push_back(Text(60 + i, texts[i], -120.0f + 120.0f * (float)i, i == 0 ? -150.0f : 150.0f, "", 2));
        p.Objects.push_back(ExitVeil(70));
    }
    else if (std::strcmp(name, "UI_PauseOptions.fng") == 0)
        OptionPageObjects(p, name);
    else if (std::strcmp(name, "UI_ReplayControl.fng") == 0)
    {
        // The replay runs in the race, where the front end's textures are not loaded: the bar draws
        // the race display's white panel texture in its colours, the buttons their glyphs from the
        // global pack.
        const uint32_t panel = (uint32_t)p.Resources.size();
        p.Resources.push_back({kDemoHudPanelResource});
        p.Objects.push_back(Image(2, "ScrollBar_Backing", 0, 160, 400, 12, 0xFF404040, panel));
        p.Objects.push_back(Image(3, "ScrollBar_fill", 0, 160, 400, 12, 0xFFE0A020, panel));
        p.Objects.push_back(Image(4, "REPLAY_CURRENT", 0, 160, 6, 20, 0xFFFFFFFF, panel));
        char marker[20];
        for (uint32_t i = 0; i < 8; i++)
        {
            std::snprintf(marker, sizeof(marker), "REPLAY_TIME_%u", i + 1);
            p.Objects.push_back(Image(10 + i, marker, 0, 160, 4, 16, 0xFF60C0FF, panel));
        }
        const char *const laps[3] = {"LapNumber", "NumberLaps", "CurrentLapTime"};
        for (uint32_t i = 0; i < 3; i++)
            p.Objects.push_back(Text(20 + i, laps[i], -200.0f + 60.0f * (float)i + (i == 2 ? 300.0f : 0.0f), 130, "", 2));
        // The controls' group is the menu object the screen hides and shows them by; its buttons
        // are its children. A button's "HIDE" (and "BLINK_TO_HIDE") takes it away, its other
        // scripts bring it back, the highlight in a warmer colour.
        FEngObjectDesc controls = Group(30, "CONTROLS", 0, 0, 0.0f);
        controls.NameHash = kMenuObjectHash;
        for (const char *script : {"HIDE", "SHOW"}) controls.Scripts.push_back(Named(script, 0));
        DemoFillHideAndShow(controls);
        p.Objects.push_back(controls);
        const uint32_t kHighlight = 0xFFFFD060u;
        for (uint32_t i = 0; i < DEMO_REPLAY_BUTTONS; i++)
        {
            // Each button shows its glyph. Play and pause are one toggle: they share the first
            // place, one shown at a time.
            const uint32_t glyph = (uint32_t)p.Resources.size();
            p.Resources.push_back({kDemoReplayButtonResources[i]});
            const float place = i == 0 ? 0.0f : (float)(i - 1);
            FEngObjectDesc o =
                Image(40 + i, kDemoReplayButtons[i], -180.0f + 60.0f * place, 190, 28, 28, 0xFFFFFFFF, glyph);
            o.Parent = controls.GUID;
            for (const char *script : {"HIDE", "SHOW", "BLINK", "RESET_BUTTONS"})
                o.Scripts.push_back(Named(script, 0));
            DemoFillHideAndShow(o, {"BLINK", "RESET_BUTTONS"});
            o.Scripts.push_back(DemoColourScript("HIGHLIGHT", kHighlight));
            o.Scripts.push_back(DemoColourScript("BLINK_TO_HIDE", 0x00FFFFFFu));
            p.Objects.push_back(o);
        }
        PassPadMessages(p);
    }
}


// The two-player press start over the car select: the car select dimmed behind a framed panel
// whose header, set by the screen, asks the player being set up to press start; start and back
// reach the screen.
void AddPressStartObjects(FEngPackageDesc &p)
{
    p.Objects.push_back(Backdrop(1, 640, 480, 0xA0000000));
    p.Objects.push_back(Image(2, "FRAME", 0, 0, 372, 132, 0xFFE0A020, 0));
    FEngObjectDesc panel = Image(3, "PANEL", 0, 0, 364, 124, 0xF0182848, 0);
    panel.Start = FEngObjectStart(1, 0, 0, 8.0f, 364, 124, 0xF0182848); // over the frame
    p.Objects.push_back(panel);
    p.Objects.push_back(Text(4, "Player_header_data", 0, -34, "", kTitleFont));
    for (uint32_t m : {FE_PAD_START, FE_PAD_BACK}) p.PackageResponses.push_back({m, {{2, m}}});
}

FEngPackageDesc Package(const char *name)
{
    FEngPackageDesc p = DemoPackageParts::ShellBase(name);
    if (std::strcmp(name, "PC_Loading.fng") == 0)
    {
        p.Objects.push_back(Image(1, "BACKGROUND", 0, 0, 640, 480, 0xFF182848, 0));
        p.Objects.push_back(Text(2, "LOADING", 0, 180, "Loading", 2));
    }
    else if (std::strcmp(name, "Loading_Tips.fng") == 0)
        AddLoadingTipObjects(p);
    else if (std::strcmp(name, "loading_boot.fng") == 0)
    {
        FEngObjectDesc cbv = Image(1, "FADE", 0, 0, 640, 480, 0xFF000000, 0);
        cbv.Type = 9;
        cbv.Start = FEngObjectStart(9, 0, 0, 10.0f, 640, 480, 0xFF000000);
        p.Objects.push_back(cbv);
        p.Objects.push_back(Group(2, "SPINNER", 280, 200, 0.5f));
        FEngObjectDesc blade = Image(3, "BLADE", 0, 0, 32, 8, 0xFFFFC000, 1);
        blade.Parent = 2;
        p.Objects.push_back(blade);
    }
    else if (std::strcmp(name, "UI_Main.fng") == 0)
        AddMainMenuStrip(p);
    else if (std::strcmp(name, "UI_VirtualKeyboard.fng") == 0)
        AddVirtualKeyboard(p);
    else if (std::strcmp(name, "UI_PC_Help_Bar.fng") == 0)
    {
        // The bar along the bottom: the help line on its upper row, the six button slots on its
        // lower row (an icon, its caption left-aligned after it in the small font, both centred on
        // the row), each slot as wide as the longest caption the languages give.
        p.Objects.push_back(Image(1, "BAR", 0, kDemoHelpBarTop + kDemoHelpBarHeight * 0.5f, 640, kDemoHelpBarHeight,
                                  0xC0000000, 0));
        p.Objects.push_back(Text(2, "HELP", 0, kDemoHelpBarTop + 12.0f, "Enter: select  Esc: back", kBodyFont, kCentred));
        UseLibrary(p, 3, kDemoHelpBarTop + 12.0f);
        // Six button slots: an icon and its caption each, styled by "Init" and pulsed on hover.
        const float row = kDemoHelpButtonRow;
        for (uint32_t i = 0; i < 6; i++)
        {
            char icon[16], caption[16];
            std::snprintf(icon, sizeof(icon), "icon_%u", i + 1);
            std::snprintf(caption, sizeof(caption), "button%u", i + 1);
            const float x = kDemoHelpSlotFirstX + kDemoHelpSlotStep * (float)i;
            // The package's picture is the plain button; the bar gives each icon its button's key cap.
            FEngObjectDesc image = Image(10 + i, icon, x, row, kDemoHelpIconWidth, kDemoHelpIconHeight, 0xFFFFFFFF, 0);
            image.Start = FEngObjectStart(1, x, row, 8.0f, kDemoHelpIconWidth, kDemoHelpIconHeight, 0xFFFFFFFF); // over the bar
            float corners[4];
            DemoHelpKeyTextureCorners(corners);
            std::memcpy(&image.Start[17], corners, sizeof(corners));
            image.Scripts.push_back(Named("Init_Pulse", 600));
            FEngObjectDesc text =
                Text(20 + i, caption, x + kDemoHelpIconWidth * 0.5f + kDemoHelpCaptionGap, row, "", kSmallFont, kLeftCentredDown);
            // The looks of the pause modes: in a race, on its results, the pause menu, its options.
            for (const char *mode : {"Pause_Options", "In_Game", "Event_Results", "Pause_Menu_Main"})
            {
                image.Scripts.push_back(Named(mode, 0));
                text.Scripts.push_back(Named(mode, 0));
            }
            p.Objects.push_back(image);
            p.Objects.push_back(text);
        }
        // The four messenger status icons at the left of the upper row (mail, challenge, voice,
        // friend), hidden until the online code sets their bits.
        for (uint32_t k = 0; k < 4; k++)
        {
            char status[24];
            std::snprintf(status, sizeof(status), "PC_ZJM_Status_%u", k + 1);
            const float x = -300.0f + 18.0f * (float)k, y = kDemoHelpBarTop + 12.0f;
            FEngObjectDesc icon = Image(40 + k, "", x, y, 14, 14, 0xFFFFFFFF, 0);
            icon.Name = status;
            icon.Flags = 0x1; // hidden
            icon.Start = FEngObjectStart(1, x, y, 8.0f, 14, 14, 0xFFFFFFFF);
            icon.Scripts.push_back(Named("active", 0));
            icon.Scripts.push_back(Named("hide", 0));
            p.Objects.push_back(icon);
        }
        // The online icon group after them: a click opens the messenger overlay (the bar shows
        // and hides it as the online screens want it).
        {
            const float x = -300.0f + 18.0f * 4.0f + 6.0f, y = kDemoHelpBarTop + 12.0f;
            FEngObjectDesc online = Image(44, "", x, y, 16, 16, 0xFF60D060, 0);
            online.Name = "OL_ICON_GROUP";
            online.Flags = 0x1; // hidden
            online.Start = FEngObjectStart(1, x, y, 8.0f, 16, 16, 0xFF60D060);
            p.Objects.push_back(online);
        }
        p.Objects.push_back(Group(30, "RealGroup", 0, 0, 0.0f));
        FEngObjectDesc player = Text(31, "Player_Name", 250, kDemoHelpBarTop + 12.0f, "", kBodyFont, kCentred);
        player.Scripts.push_back(Named("Fade_In", 600));
        player.Scripts.push_back(Named("Fade_Out", 600));
        p.Objects.push_back(player);
    }
    else if (std::strncmp(name, "UI_PostRace", 11) == 0 || std::strncmp(name, "UI_Pause", 8) == 0 ||
             std::strcmp(name, "UI_ReplayControl.fng") == 0)
        AddRacePackageObjects(p, name);
    else if (std::strcmp(name, "UI_OptionsMain.fng") == 0)
        AddIconMenuStrip(p, "Options", DEMO_OPTIONS_MAIN_ITEMS, nullptr);
    else if (std::strcmp(name, "UI_Options.fng") == 0 || std::strcmp(name, "UI_PC_Customize_Options.fng") == 0 ||
             std::strcmp(name, "UI_Wheel_Options.fng") == 0)
        OptionPageObjects(p, name);
    else if (std::strcmp(name, "UI_QRCarSelect.fng") == 0 || std::strcmp(name, "UI_OLCarSelect.fng") == 0)
        DemoQRCarSelectObjects(p);
    else if (IsDemoOnlineCarLotPackage(name))
    {
        DemoQRCarSelectObjects(p);
        AddDemoOnlineCarLotObjects(p);
    }
    else if (std::strcmp(name, "UI_DemoScrollList.fng") == 0)
        DemoScrollListObjects(p);
    else if (std::strcmp(name, "2P_PressStart.fng") == 0)
        AddPressStartObjects(p);
    else if (std::strcmp(name, "LS_Demo_Marketing.fng") == 0)
    {
        // The movie object names the package's last resource, the movie itself.
        p.Resources.push_back({"MOVIES\\attract.vp6", 4});
        FEngObjectDesc movie;
        movie.Type = 7;
        movie.GUID = 1;
        movie.Name = "MOVIE";
        movie.ResourceIndex = (uint32_t)p.Resources.size() - 1;
        movie.Start = FEngObjectStart(7, 0, 0, 20.0f, 640, 480, 0xFFFFFFFF);
        movie.Scripts.push_back(FEngInitScript());
        p.Objects.push_back(movie);
        p.Objects.push_back(Text(2, "PRESS", 0, 200, "Press Enter", 2));
        // The closing panel (known by hash) over the movie: "ANIMATE_1" fades it in over a
        // second while the screen holds; it sends no message, so the hold is the screen's own.
        FEngObjectDesc panel = Image(3, "MARKETING_PANEL", 0, 150, 420, 56, 0x00000000, 0);
        panel.NameHash = kMenuObjectHash;
        panel.Start = FEngObjectStart(1, 0, 150, 15.0f, 420, 56, 0x00000000);
        FEngScriptDesc animate = Named("ANIMATE_1", 1200);
        animate.Tracks.push_back(FEngColourTrack(1200, {{0, {60, 30, 20, 0}}, {1200, {60, 30, 20, 200}}}));
        panel.Scripts.push_back(animate);
        p.Objects.push_back(panel);
        p.Objects.push_back(Text(4, "MARKETING_TEXT", 0, 140, "Thanks for playing the demo", kTitleFont));
    }
    return p;
}


// The scripts a row's objects answer to; leaving the row ("UnHighlight") puts the object back in
// its own colour, wherever the highlight's pulse stood. A steady object keeps its colour under the
// highlight (the row's texts and arrows over the bar that lights behind a focused option row).
void RowScripts(FEngObjectDesc &o, uint32_t argb = 0xFFFFFFFF, bool keepColour = false)
{
    if (keepColour)
    {
        FEngScriptDesc highlight = Named("Highlight", 0);
        highlight.Tracks.push_back(
            FEngColourTrack(0, {{0, {argb & 0xFF, argb >> 8 & 0xFF, argb >> 16 & 0xFF, argb >> 24}}}));
        o.Scripts.push_back(highlight);
    }
    else
        o.Scripts.push_back(Pulse());
    FEngScriptDesc steady = Named("UnHighlight", 0);
    FEngTrackDesc colour;
    colour.ValueType = 6;
    colour.ValueSize = 16;
    const uint32_t a = argb >> 24, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    colour.Keys = {{0, {0, 0, 0, 0}}, {0, {b, g, r, a}}};
    steady.Tracks.push_back(colour);
    o.Scripts.push_back(steady);
    for (const char *script : {"Disable", "Enable"})
        o.Scripts.push_back(Named(script, 0));
    o.Scripts.push_back(Named("Blink", 300));
}

// A vertical scroll bar of six objects named from a base name, at x along the window.
void ScrollBarObjects(FEngPackageDesc &p, uint32_t guid, const char *base, float x, float top, float height)
{
    static const char *const kParts[6] = {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2", "_Backing_End_1",
                                          "_Backing_End_2"};
    const float ys[6] = {top + height / 2, top + 12, top - 12, top + height + 12, top, top + height};
    const float hs[6] = {height, 24, 16, 16, 4, 4};
    for (int i = 0; i < 6; i++)
    {
        char name[48];
        std::snprintf(name, sizeof(name), "%s%s", base, kParts[i]);
        FEngObjectDesc o = Image(guid + (uint32_t)i, name, x, ys[i], 12, hs[i], i == 1 ? 0xFFE0E0E0 : 0xFF606060, 0);
        o.Scripts.push_back(Named("Blink", 300));
        o.Scripts.push_back(Named("Static", 0));
        p.Objects.push_back(o);
    }
}

// Seven option rows: two sliders and five choices, the masters that lay them out, a scroll bar
// and a done button. A row's backing is the bar that lights across the focused row; every row's
// name starts at the name column's left edge.
void DemoOptionListObjects(FEngPackageDesc &p)
{
    p.Buttons = 1;
    p.Objects.push_back(Backdrop(1, 640, 480, 0xFF102030));
    p.Objects.push_back(Text(2, "TITLE", 0, -200, "Options", kTitleFont));
    p.Objects.push_back(Image(3, "TITLE_MASTER", kDemoOptionNameX, -150, 175, 24, 0x00FFFFFF, 0));
    p.Objects.push_back(Image(4, "DATA_MASTER", 165, -150, 175, 24, 0x00FFFFFF, 0));
    for (uint32_t n = 1; n <= 7; n++)
    {
        const float y = -150.0f + 30.0f * (float)(n - 1);
        char name[32];
        const uint32_t g = 100 * n;
        std::snprintf(name, sizeof(name), "OPTION_BACKING_%u", n);
        AddOptionRowBar(p, g, name, y);
        std::snprintf(name, sizeof(name), "OPTION_NAME_%u", n);
        FEngObjectDesc title = Text(g + 1, name, kDemoOptionNameLeft, y, "", kBodyFont, kLeftCentredDown);
        RowScripts(title, 0xFFFFFFFF, true);
        p.Objects.push_back(title);
        std::snprintf(name, sizeof(name), "OPTION_DATA_%u", n);
        FEngObjectDesc data = Text(g + 2, name, 165, y, "", kBodyFont, kCentred);
        RowScripts(data, 0xFFFFFFFF, true);
        p.Objects.push_back(data);
        for (int side = 0; side < 2; side++)
        {
            std::snprintf(name, sizeof(name), side == 0 ? "LEFT_ARROW_%u" : "RIGHT_ARROW_%u", n);
            FEngObjectDesc arrow = Image(g + 3 + (uint32_t)side, name, side == 0 ? 65.0f : 265.0f, y, 16, 16,
                                         0xFFFFFFFF, 0);
            if (side == 1)
                MirrorAcross(arrow);
            RowScripts(arrow, 0xFFFFFFFF, true);
            p.Objects.push_back(arrow);
        }
        if (n > 2)
            continue;
        // The two volume rows' sliders.
        static const char *const kSlider[3] = {"SLIDER_BASE_%u", "SLIDER_HANDLE_%u", "SLIDER_KNOB_%u"};
        const float ws[3] = {192, 10, 1}, hs[3] = {12, 16, 6};
        const uint32_t colours[3] = {0xFF404040, 0xFFFFFFFF, 0xFF40A0FF};
        for (int k = 0; k < 3; k++)
        {
            std::snprintf(name, sizeof(name), kSlider[k], n);
            FEngObjectDesc part = Image(g + 10 + (uint32_t)k, name, 165, y, ws[k], hs[k], colours[k], 0);
            RowScripts(part, colours[k], true);
            p.Objects.push_back(part);
        }
    }
    ScrollBarObjects(p, 900, "scrollbar", 295, -150, 200);
    FEngObjectDesc done = Image(950, "DONE_BUTTON", 0, 110, 120, 24, DemoPackageParts::kButtonColour, 0);
    done.Flags = 0x10000000;
    DemoPackageParts::FocusButton(done, DemoPackageParts::kButtonColour, DemoPackageParts::kFocusColour,
                                  DemoPackageParts::kFocusPeak);
    p.Objects.push_back(done);
    p.Objects.push_back(Text(951, "DONE_TEXT", 0, 110, "Done", kBodyFont, kCentred));
    // The list has no buttons for its rows: the package passes the pad's messages on to its screen.
    for (uint32_t m : {FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_UP, FE_PAD_DOWN, FE_PAD_BACK})
        p.PackageResponses.push_back({m, {{2, m}}});
    FEngObjectDesc dim = Image(960, "FORWARD", 0, 0, 640, 480, 0x00000000, 0);
    dim.Scripts.push_back(Named("DIM", 300));
    dim.Scripts.push_back(Named("UNDIM", 300));
    p.Objects.push_back(dim);
}

// An option page: the page's headers, the player's name, eight rows (a backing, a name, a value,
// two arrows and the parts of a slider, all shown only by a row that takes them), the masters
// that lay them out, a scroll bar and the exit veil. The pad's messages pass to the screen,
// accept as the row's press.
void OptionPageObjects(FEngPackageDesc &p, const char *name, float backingX, float backingY)
{
    const uint32_t hidden = 0x1;
    const bool pause = std::strcmp(name, "UI_PauseOptions.fng") == 0;
    p.Objects.push_back(Backdrop(1, 640, 480, pause ? 0xC0101820 : 0xFF102030));
    p.Objects.push_back(Text(2, "Header_text", 0, -215, "", kTitleFont));
    p.Objects.push_back(Text(5, pause ? "Header_text2" : "PLAYER", 0, -182, "", kBodyFont));
    if (pause)
        for (uint32_t i = 0; i < 2; i++)
            p.Objects.push_back(Text(6 + i, i == 0 ? "Back_button" : "Select_button", i == 0 ? -200.0f : 200.0f, 120,
                                     "", kSmallFont));
    p.Objects.push_back(Image(3, "TITLE_MASTER", kDemoOptionNameX, -150, 175, 24, 0x00FFFFFF, 0));
    p.Objects.push_back(Image(4, "DATA_MASTER", 165, -150, 175, 24, 0x00FFFFFF, 0));
    char object[32];
    // Objects for every row a page may build: its list places them in its window.
    for (uint32_t n = 1; n <= DEMO_OPTION_PAGE_ROW_OBJECTS; n++)
    {
        const float y = -150.0f + 30.0f * (float)(n - 1);
        const uint32_t g = n <= DEMO_OPTION_PAGE_ROWS ? 100 * n : 20000 + 100 * n;
        // A disabled row is greyed ("Disable" of the plain rows, "Disabled" of the wheel and
        // vibration rows).
        auto add = [&](FEngObjectDesc o, uint32_t argb) {
            RowScripts(o, argb, true);
            for (FEngScriptDesc &script : o.Scripts)
                if (script.Name == "Disable")
                    script.Tracks.push_back(FEngColourTrack(0, {{0, {0x80, 0x80, 0x80, 0xFF}}}));
            FEngScriptDesc disabled = Named("Disabled", 0);
            disabled.Tracks.push_back(FEngColourTrack(0, {{0, {0x80, 0x80, 0x80, 0xFF}}}));
            o.Scripts.push_back(disabled);
            o.Flags |= hidden;
            p.Objects.push_back(o);
        };
        std::snprintf(object, sizeof(object), "OPTION_BACKING_%u", n);
        AddOptionRowBar(p, g, object, y, backingX, backingY);
        p.Objects[p.Objects.size() - 2].Flags |= hidden;
        p.Objects.back().Flags |= hidden;
        std::snprintf(object, sizeof(object), "OPTION_NAME_%u", n);
        add(Text(g + 1, object, kDemoOptionNameLeft, y, "", kBodyFont, kLeftCentredDown), 0xFFFFFFFF);
        std::snprintf(object, sizeof(object), "OPTION_DATA_%u", n);
        add(Text(g + 2, object, 165, y, "", kBodyFont, kCentred), 0xFFFFFFFF);
        for (int side = 0; side < 2; side++)
        {
            std::snprintf(object, sizeof(object), side == 0 ? "LEFT_ARROW_%u" : "RIGHT_ARROW_%u", n);
            FEngObjectDesc arrow = Image(g + 3 + (uint32_t)side, object, side == 0 ? 65.0f : 265.0f, y, 16, 16,
                                         0xFFFFFFFF, 0);
            if (side == 1)
                MirrorAcross(arrow);
            add(arrow, 0xFFFFFFFF);
        }
        static const char *const kSlider[3] = {"SLIDER_BASE_%u", "SLIDER_HANDLE_%u", "SLIDER_KNOB_%u"};
        const float ws[3] = {192, 10, 1}, hs[3] = {12, 16, 6};
        const uint32_t colours[3] = {0xFF404040, 0xFFFFFFFF, 0xFF40A0FF};
        for (int k = 0; k < 3; k++)
        {
            std::snprintf(object, sizeof(object), kSlider[k], n);
            add(Image(g + 10 + (uint32_t)k, object, 165, y, ws[k], hs[k], colours[k], 0), colours[k]);
        }
    }
    ScrollBarObjects(p, 900, "scrollbar", 295, -150, 234);
    for (uint32_t m : {FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_UP, FE_PAD_DOWN, FE_PAD_BACK, FE_PAD_START})
        p.PackageResponses.push_back({m, {{2, m}}});
    p.PackageResponses.push_back({FE_PAD_ACCEPT, {{2, FE_BUTTON_PRESSED /* the row's press */}}});
    p.Objects.push_back(ExitVeil(960));
}

// An object the game knows only by its name hash.
FEngObjectDesc Hashed(FEngObjectDesc o, uint32_t hash)
{
    o.NameHash = hash;
    return o;
}

// The quick-race and online car select over the garage: a header, the player's name, the maker's
// logo and the car's badge, three rating bars, a scroll bar with its two arrows, the customise and
// car-class hints, the trigger icons and a dimming veil; the pad's messages go to the screen.
void DemoQRCarSelectObjects(FEngPackageDesc &p)
{
    p.Objects.push_back(Hashed(Text(1, "Header", 0, -200, "Choose Your Car", kTitleFont), 0x42ADB44Cu));
    p.Objects.push_back(Text(2, "Player_Name", 230, -200, "", kBodyFont));
    p.Objects.push_back(Image(3, "ManufacturerLogo", -240, -140, 96, 48, 0xFFFFFFFF, 0));
    p.Objects.push_back(Image(4, "CarBadge", 240, -140, 96, 48, 0xFFFFFFFF, 0));
    const char *const bars[3] = {"accel", "top_speed", "handling"};
    const char *const captions[3] = {"Acceleration", "Top Speed", "Handling"};
    for (uint32_t i = 0; i < 3; i++)
    {
        const float y = 120.0f + 22.0f * (float)i;
        const std::string base = bars[i];
        p.Objects.push_back(Text(10 + 4 * i, "", -200, y - 8, captions[i], kSmallFont, kLeftCentredDown));
        // The slider lays its fill and handle over the backing: the backing lies behind them (it
        // hid the fill when it stood at their depth).
        FEngObjectDesc backing = Image(11 + 4 * i, "", 40, y, 240, 10, 0xFF303840, 0);
        backing.Start = FEngObjectStart(1, 40, y, 12.0f, 240, 10, 0xFF303840);
        backing.Name = base + "_backing";
        p.Objects.push_back(backing);
        FEngObjectDesc fill = Image(12 + 4 * i, "", 40, y, 240, 10, 0xFF30A0E0, 0);
        fill.Name = base + "_cur";
        p.Objects.push_back(fill);
        FEngObjectDesc handle = Image(13 + 4 * i, "", 40, y, 6, 14, 0xFFF0F0F0, 0);
        handle.Name = base + "_handle";
        p.Objects.push_back(handle);
    }
    FEngObjectDesc arrows[2] = {Hashed(Image(30, "ArrowLeft", -280, 0, 16, 32, 0xFFFFC000, 0), 0x444969FDu),
                                Hashed(Image(31, "ArrowRight", 280, 0, 16, 32, 0xFFFFC000, 0), 0x444969FEu)};
    for (FEngObjectDesc &a : arrows)
    {
        a.Scripts.push_back(Named("Static", 0));
        a.Scripts.push_back(Pulse());
        a.Scripts.back().Name = "Blink";
        p.Objects.push_back(a);
    }
    // The strip's arrows are the scroll bar's arrows (their hashes are its arrows' names): the bar
    // keeps its other parts.
    ScrollBarObjects(p, 900, "ScrollBar", 300, -60, 120);
    p.Objects.erase(std::remove_if(p.Objects.begin(), p.Objects.end(),
                                   [](const FEngObjectDesc &o) {
                                       return o.Name == "ScrollBar_Arrow_1" || o.Name == "ScrollBar_Arrow_2";
                                   }),
                    p.Objects.end());
    // The hints' row and the trigger icons sit between the rating bars and the help bar's top.
    const float hintTop = kDemoHelpBarTop - 18.0f, hintCentre = hintTop + 7.0f;
    p.Objects.push_back(Hashed(Text(40, "CustomiseHint", -150, hintTop, "Customise", kSmallFont), 0xA936C3A2u));
    p.Objects.push_back(Hashed(Image(41, "CustomiseIcon", -220, hintCentre, 14, 14, 0xFFE0C040, 0), 0x89782734u));
    p.Objects.push_back(Hashed(Text(42, "CarClass", 150, hintTop, "Class", kSmallFont), 0x39B2B1C6u));
    p.Objects.push_back(Hashed(Image(43, "CarClassIcon", 90, hintCentre, 14, 14, 0xFF60D060, 0), 0xE8CA2E25u));
    p.Objects.push_back(Hashed(Image(44, "TriggerLeft", -300, hintCentre, 20, 14, 0xFFC0C0C0, 0), 0xCF6F0439u));
    p.Objects.push_back(Hashed(Image(45, "TriggerRight", 300, hintCentre, 20, 14, 0xFFC0C0C0, 0), 0xABA93D3Fu));
    p.Objects.push_back(Hashed(Text(46, "ListMode", 0, -170, "", kSmallFont), 0x3E81DE59u));
    p.Objects.push_back(Hashed(Group(47, "Shown", 0, 0, 0.0f), 0xF5A9D520u));
    p.Objects.push_back(Group(48, "OL_CarMode_Group", 0, 0, 0.0f));
    p.Objects.push_back(Text(49, "RaceMode_data", 0, -165, "", kSmallFont));
    FEngObjectDesc veil = Hashed(Image(50, "Veil", 0, 0, 640, 480, 0x00000000, 0), 0x47FF4E7Cu);
    // Its "Init" tells the screen that the package is up (INIT_COMPLETE): only then does it take
    // accept, customise and the steps.
    veil.Scripts[0] = FEngInitScript(12);
    veil.Scripts[0].Events.push_back({0x35F8620Bu, -1, 12});
    veil.Scripts.push_back(Named("DIM", 0));
    veil.Scripts.push_back(Named("UNDIM", 0));
    p.Objects.push_back(veil);
    const uint32_t padMessages[] = {FE_PAD_ACCEPT, FE_PAD_BACK, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_BUTTON0 + 1 /* customise */};
    for (uint32_t m : padMessages)
        p.PackageResponses.push_back({m, {{2, m}}});
}

// A list of five rows (a caption and a backing each) over a clip area, with a scroll bar.
void DemoScrollListObjects(FEngPackageDesc &p)
{
    p.Objects.push_back(Image(1, "BACKGROUND", 0, 0, 640, 480, 0xFF102030, 0));
    p.Objects.push_back(Image(2, "LIST_AREA", 0, -40, 400, 160, 0x20FFFFFF, 0));
    for (uint32_t n = 1; n <= 5; n++)
    {
        const float y = -100.0f + 30.0f * (float)(n - 1);
        char name[32];
        std::snprintf(name, sizeof(name), "ROW_BACKING_%u", n);
        FEngObjectDesc backing = Image(10 * n, name, 0, y, 380, 26, 0x60304060, 0);
        RowScripts(backing, 0x60304060);
        p.Objects.push_back(backing);
        std::snprintf(name, sizeof(name), "ROW_TEXT_%u", n);
        FEngObjectDesc text = Text(10 * n + 1, name, 0, y, "", kBodyFont, kCentred);
        RowScripts(text);
        p.Objects.push_back(text);
    }
    ScrollBarObjects(p, 900, "scroll", 220, -110, 150);
}

} // namespace

void AddDemoOptionPageObjects(FEngPackageDesc &p, const char *name, float backingX, float backingY)
{
    OptionPageObjects(p, name, backingX, backingY);
}

FEngPackageDesc DemoButtonGridPackage()
{
    FEngPackageDesc p = DemoPackageParts::ShellBase("UI_ButtonGrid.fng");
    p.Buttons = 9;
    const uint32_t pressed = FE_BUTTON_PRESSED, released = FE_BUTTON_RELEASED, highlight = FE_BUTTON_HIGHLIGHT;
    for (int i = 0; i < 9; i++)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "BUTTON_%d", i + 1);
        FEngObjectDesc b = Image((uint32_t)(i + 1), name, (float)(i % 3 - 1) * 120.0f, (float)(i / 3 - 1) * 80.0f, 100,
                                 40, 0xFFFFFFFF, 0);
        b.Flags = 0x10000000u | (i == 5 ? 0x4000000u : 0u);
        b.Scripts.push_back(Pulse());
        b.Responses = {{highlight, {{0, FEHashUpper("Highlight")}}}, {pressed, {{0, FEHashUpper("Init")}}},
                       {released, {{0, FEHashUpper("Init")}}}};
        p.Objects.push_back(b);
    }
    p.Objects.push_back(Text(10, "CAPTION", 0, -160, "Nine buttons^one disabled", 2));
    const uint32_t packageMessages[] = {FE_PAD_ACCEPT, FE_PAD_ACCEPT_RELEASED, FE_PAD_BACK, released};
    for (uint32_t m : packageMessages)
        p.PackageResponses.push_back({m, {{0, FEHashUpper("Init")}}});
    return p;
}

const char *const kDemoDialogPackages[DEMO_DIALOG_PACKAGES] = {
    "GenericDialog_SMALL.fng",         "GenericDialog_MED.fng",         "GenericDialog_LARGE.fng",
    "GenericDialog_Animate_SMALL.fng", "GenericDialog_Animate_MED.fng", "GenericDialog_Animate_LARGE.fng",
    "GenericDialog_ThreeButton.fng",   "HelpDialog_SMALL.fng",          "HelpDialog_MED.fng",
};

FEngPackageDesc DemoDialogPackage(const char *name)
{
    FEngPackageDesc p = DemoPackageParts::ShellBase(name);
    const bool large = std::strstr(name, "LARGE") != nullptr, med = std::strstr(name, "MED") != nullptr;
    const float height = large ? 300.0f : med ? 220.0f : 150.0f;
    FEngObjectDesc background = Image(1, "BACKGROUND", 0, 0, 420, height, 0xE0101830, 0);
    // Behind the buttons (at their depth it covered them).
    background.Start = FEngObjectStart(1, 0, 0, 20.0f, 420, height, 0xE0101830);
    // Its "Init" tells the screen that the package is up (INIT_COMPLETE): the screen then lights
    // the current button.
    background.Scripts[0] = FEngInitScript(12);
    background.Scripts[0].Events.push_back({0x35F8620Bu, -1, 12});
    p.Objects.push_back(background);
    // The message wraps inside the dialog's background.
    FEngObjectDesc message = Text(2, "message_blurb", 0, -height * 0.25f, "", 2);
    message.Extra.U32(0x7753, kDemoDialogMessageWidth);
    p.Objects.push_back(message);
    // Back reaches the dialog's screen from the package.
    p.PackageResponses.push_back({FE_PAD_BACK, {{2, FE_PAD_BACK}}});
    p.Buttons = 3;
    static const char *const kButtons[3] = {"Button1", "Button2", "Button3"};
    static const char *const kCaptions[3] = {"BUTTON_TEXT_1", "BUTTON_TEXT_2", "BUTTON_TEXT_3"};
    for (int i = 0; i < 3; i++)
    {
        const float x = -130.0f + 130.0f * (float)i, y = height * 0.5f - 30.0f;
        FEngObjectDesc button = Image(10 + (uint32_t)i, kButtons[i], x, y, 110, 24, DemoPackageParts::kButtonColour, 0);
        button.Flags |= 0x10000000;
        // The focus moving along the buttons lights the one it reaches.
        DemoPackageParts::FocusButton(button, DemoPackageParts::kButtonColour, DemoPackageParts::kFocusColour,
                                      DemoPackageParts::kFocusPeak);
        button.Scripts.push_back(Named("FadeIn", 600));
        // Accept on the current button tells the dialog's screen which button was pressed.
        button.Responses.push_back({FE_BUTTON_PRESSED, {{2, FE_BUTTON_PRESSED, "", 0}}});
        p.Objects.push_back(button);
        FEngObjectDesc caption = Text(20 + (uint32_t)i, kCaptions[i], x, y, "", kBodyFont, kCentred);
        caption.Flags = 0;
        caption.Scripts.push_back(Named("FadeIn", 600));
        p.Objects.push_back(caption);
    }
    return p;
}

// The profile screens' packages: the main menu's strip of icons, two templates for the
// delete-profile screen's two items, the title (known by hash) showing the screen's label, the
// profile's name over the strip and the dim scripts on the menu object.
static FEngPackageDesc DemoProfilePackage(const char *name, int items)
{
    FEngPackageDesc p = DemoIconMenuPackage(name, items);
    p.Objects.push_back(Text(40, "Player_Name", 0, -150, "", kBodyFont));
    return p;
}

FEngPackageDesc DemoIconMenuPackage(const char *name, int items)
{
    FEngPackageDesc p = DemoPackageParts::ShellBase(name);
    AddMainMenuStrip(p);
    // A longer strip gets more templates like its first.
    for (int i = DEMO_MAIN_MENU_CHOICES + 1; i <= items; i++)
    {
        FEngObjectDesc o = Image(1900 + (uint32_t)i, "", 0, -40, 96, 96, kDemoMainMenuIconColours[0], 0);
        o.Name = "option_" + std::to_string(i);
        p.Objects.push_back(o);
    }
    for (size_t i = 0; i < p.Objects.size();)
    {
        FEngObjectDesc &o = p.Objects[i];
        int template_ = 0;
        if (std::sscanf(o.Name.c_str(), "option_%d", &template_) == 1 && template_ > items)
        {
            p.Objects.erase(p.Objects.begin() + (long)i);
            continue;
        }
        if (o.Name == "TITLE")
        {
            o.NameHash = 0x42ADB44Cu;
            o.Flags = 0;
        }
        if (o.NameHash == kMenuObjectHash)
            for (const char *script : {"DIM", "UNDIM"})
            {
                o.Scripts.push_back(Named(script, 0));
                // The menu taking the pad again clears the veil its exit drew, as its return does.
                if (o.Name == "MENU_ROOT" && std::strcmp(script, "UNDIM") == 0)
                    o.Scripts.back().Tracks.push_back(FEngColourTrack(0, {{0, {0, 0, 0, 0}}}));
            }
        i++;
    }
    return p;
}

void AddDemoOptionList(FEngPackageDesc &p)
{
    DemoOptionListObjects(p);
}

// The shop screens that take the pad only once their package is up (the paint screen ignores
// accept and back until then): their packages tell them so (INIT_COMPLETE) at the end of their
// backdrop's "Init". The tuning screens' packages are left as they are.
static const char *const kShopScreensWaitingForTheirPackage[] = {
    "UI_Paint.fng",           "UI_ChoosePaintCategory.fng",  "UI_ChoosePerformanceCategory.fng",
    "UI_ChoosePerformancePackage.fng", "UI_BuyPerformanceParts.fng", "UI_PerformanceBrandSelect.fng",
    "UI_DecalMain.fng",       "UI_DecalsOverlay.fng",        "UI_ChooseVinylLayer.fng",
    "UI_ICEMAIN.fng",         "UI_GenericParts_Browser.fng",
};

static FEngPackageDesc TellingItIsUp(FEngPackageDesc p)
{
    bool waits = false;
    for (const char *name : kShopScreensWaitingForTheirPackage) waits = waits || p.Name == name;
    if (!waits) return p;
    for (FEngObjectDesc &o : p.Objects)
        if (o.Name == "BACKGROUND" && !o.Scripts.empty() && o.Scripts[0].Name == "Init")
        {
            // Told a little after the package comes up, when its screen is there to hear it.
            FEngScriptDesc &init = o.Scripts[0];
            init.Length = std::max<uint32_t>(init.Length, 12);
            init.Events.push_back({0x35F8620Bu, -1, init.Length});
            break;
        }
    return p;
}

FEngPackageDesc DemoFrontEndPackageDesc(const char *package)
{
    // The in-game dialogs (the pause menu's, the post-race sponsor's question).
    if (std::strcmp(package, "UI_InGameDialog.fng") == 0 || std::strcmp(package, "IG_GenericDialog_SMALL.fng") == 0)
        return DemoDialogPackage(package);
    if (IsDemoBootPackage(package)) return DemoBootPackage(package);
    if (std::strcmp(package, "UI_ProfileManager.fng") == 0) return DemoProfilePackage(package, 4);
    if (std::strcmp(package, "UI_Deleteprofile.fng") == 0) return DemoProfilePackage(package, 2);
    if (std::strncmp(package, "Chyron_", 7) == 0) return DemoChyronPackage(package);
    if (std::strcmp(package, "UI_InGame_WorldMap.fng") == 0) return DemoInGameWorldMapPackage(package);
    if (std::strncmp(package, "HUD_", 4) == 0) return DemoHudPackage(package);
    if (std::strcmp(package, "Credits.fng") == 0) return DemoCreditsPackage();
    if (std::strcmp(package, "ZJ_Trax_Jukebox.fng") == 0) return DemoJukeboxPackage();
    if (std::strcmp(package, "UI_Options_PC_Controller.fng") == 0) return DemoControllerOptionsPackage();
    if (std::strcmp(package, "UI_Trailers.fng") == 0) return DemoTrailersPackage();
    if (std::strcmp(package, "IG_PlayMovie.fng") == 0) return DemoPlayMoviePackage();
    if (std::strcmp(package, "DiscError.fng") == 0) return DemoDiscErrorPackage();
    if (std::strcmp(package, "UI_DateEntry.fng") == 0) return DemoDateEntryPackage();
    if (IsDemoShellDialogPackage(package)) return DemoMemoryCardPackage(package);
    if (std::strcmp(package, "GarageMain.fng") == 0) return DemoGarageMainPackage(package);
    if (std::strcmp(package, "UI_QRTrackSelect.fng") == 0) return DemoQRTrackSelectPackage();
    if (IsDemoQRModePackage(package)) return DemoQRModePackage(package);
    if (IsDemoShopMenuPackage(package)) return TellingItIsUp(DemoShopMenuPackage(package));
    if (IsDemoShopScreenPackage(package)) return TellingItIsUp(DemoShopScreenPackage(package));
    if (IsDemoCareerCribPackage(package)) return DemoCareerCribPackage(package);
    if (IsDemoAccessoryShopPackage(package)) return TellingItIsUp(DemoAccessoryShopPackage(package));
    if (IsDemoCareerSponsorPackage(package)) return DemoCareerSponsorPackage(package);
    if (IsDemoCareerEngagePackage(package)) return DemoCareerEngagePackage(package);
    if (IsDemoCareerCoverPackage(package)) return DemoCareerCoverPackage(package);
    if (IsDemoPerformanceShopPackage(package)) return TellingItIsUp(DemoPerformanceShopPackage(package));
    if (IsDemoOnlineLoginPackage(package)) return DemoOnlineLoginPackage(package);
    if (std::strcmp(package, "UI_OL_ViewTrack.fng") == 0) return DemoOnlineViewTrackPackage();
    if (IsDemoOnlineMainMenuPackage(package)) return DemoOnlineMainMenuPackage();
    if (IsDemoOnlineLobbyPackage(package)) return DemoOnlineLobbyPackage(package);
    if (IsDemoOnlineRankingsPackage(package)) return DemoOnlineRankingsPackage(package);
    if (IsDemoOnlineMessengerPackage(package)) return DemoOnlineMessengerPackage(package);
    if (IsDemoOnlineRoomPackage(package)) return DemoOnlineRoomPackage(package);
    if (IsDemoLanPackage(package)) return DemoLanPackage(package);
    if (IsDemoOnlinePreRacePackage(package)) return DemoOnlinePreRacePackage(package);
    return Package(package);
}

void AddDemoFrontEndPackage(ChunkWriter &w, const char *package)
{
    // loading_boot is stored compressed, expanded when it is built.
    AddFEngPackageChunk(w, DemoFrontEndPackageDesc(package), std::strcmp(package, "loading_boot.fng") == 0);
}

void AddDemoFrontEndLibrary(ChunkWriter &w)
{
    AddFEngPackageChunk(w, Library(), false);
}

std::vector<TextureDesc> DemoGlobalFrontEndTextures()
{
    std::vector<TextureDesc> textures = DemoHudTextures();
    // The plain button, highlight and white textures every package's plain images name: the
    // in-game screens (the world map, the career status, the help bar) are drawn while the front
    // end's bundle is gone, and an image whose texture is not resident draws black.
    AppendDemoFrontEndPlainTextures(textures);
    AppendDemoCareerMarkTextures(textures);
    // The option groups' icons, shown by the options and, during a race, by the pause options.
    AppendDemoOptionGroupIcons(textures);
    // The option rows' arrows, in the front end's option pages and the pause options.
    AppendDemoOptionArrowTextures(textures);
    // The pause and post-race menus' icons and the HUD pop-up's badge and key images, shown over a
    // race.
    AppendDemoRaceMenuIcons(textures);
    // The help bar's key caps and pad buttons, with the bar in this bundle.
    AppendDemoHelpBarKeyTextures(textures);
    AppendDemoHelpBarPadTextures(textures);
    return textures;
}

void AddDemoGlobalFontsAndHudTextures(ChunkWriter &w)
{
    // The demo fonts' glyph textures and the textures resident from start-up, then the fonts.
    std::vector<TextureDesc> textures = DemoGlobalFrontEndTextures();
    std::vector<FEngFontDesc> fonts;
    CollectDemoFonts(&textures, &fonts);
    w.AlignNextChunk(16);
    WriteTexturePackChunk(w, "GLOBALFE", textures, 0x424F4C47);
    for (const FEngFontDesc &font : fonts) AddFEngFontChunk(w, font);
}

// A car's blueprint: a light side view of a car over a grid on blueprint blue, 64 x 32.
static TextureDesc DemoBlueprintTexture(const char *name)
{
    const int w = 64, h = 32;
    TextureDesc t = SolidColourTexture(name, w, 0xFF1A3A6Au);
    t.Height = h;
    t.Texels.assign((size_t)w * h, 0xFF1A3A6Au);
    auto set = [&](int x, int y, uint32_t c) {
        if (x >= 0 && x < w && y >= 0 && y < h) t.Texels[(size_t)y * w + x] = c;
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (x % 8 == 0 || y % 8 == 0) set(x, y, 0xFF2A5A9Au);
    const uint32_t line = 0xFFC8E0FFu;
    auto hline = [&](int x0, int x1, int y) { for (int x = x0; x <= x1; x++) set(x, y, line); };
    auto vline = [&](int x, int y0, int y1) { for (int y = y0; y <= y1; y++) set(x, y, line); };
    hline(6, 58, 23);   // the sills
    hline(6, 20, 15);   // the bonnet
    hline(44, 58, 15);  // the boot
    hline(22, 42, 8);   // the roof
    vline(6, 15, 23);
    vline(58, 15, 23);
    for (int k = 0; k < 7; k++)
    {
        set(20 + k / 3, 15 - k, line);  // the windscreen
        set(44 - k / 3, 15 - k, line);  // the rear screen
    }
    for (int a = 0; a < 24; a++)
    {
        const float r = 4.0f, angle = 6.2831853f * (float)a / 24.0f;
        for (int cx : {16, 48}) set(cx + (int)std::lround(r * std::cos(angle)), 23 + (int)std::lround(r * std::sin(angle)), line);
    }
    return t;
}

// A car select's logo: a plate of the colour with a light rim and a bar across, 32 x 16.
static TextureDesc DemoLogoTexture(const std::string &name, uint32_t colour)
{
    const int w = 32, h = 16;
    TextureDesc t = SolidColourTexture(name.c_str(), w, colour);
    t.Height = h;
    t.Texels.assign((size_t)w * h, colour);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || (y >= 6 && y <= 9 && x >= 6 && x < w - 6))
                t.Texels[(size_t)y * w + x] = 0xFFF0F0F0u;
    t.Hash = FEHashUpper(name.c_str());
    return t;
}

// The car selects' manufacturer logos and badges of the demo car types, and the placeholder they
// fall back to.
// The names live in `names` (a deque keeps them in place) until the pack is written.
static void AddDemoCarSelectLogos(std::vector<TextureDesc> &textures, std::deque<std::string> &names)
{
    static const uint32_t kColours[4] = {0xFFB03030u, 0xFF3060B0u, 0xFF30A050u, 0xFFC08020u};
    const std::vector<std::string> cars = GetDemoCarTypeNames();
    const std::vector<std::string> makers = GetDemoCarManufacturerNames();
    for (size_t i = 0; i < cars.size(); i++)
    {
        names.push_back("SECONDARY_LOGO_" + cars[i]);
        textures.push_back(DemoLogoTexture(names.back(), kColours[i % 4]));
        const std::string maker = "CARSELECT_MANUFACTURER_" + makers[i];
        if (std::find(names.begin(), names.end(), maker) != names.end()) continue;
        names.push_back(maker);
        textures.push_back(DemoLogoTexture(names.back(), kColours[(i + 2) % 4]));
    }
    names.push_back("GENERICPLACEHOLDER");
    textures.push_back(DemoLogoTexture(names.back(), 0xFF606060u));
}

// A white disc filling the texture, clear outside it, its rim's texels as opaque as the disc
// covers them (each texel sampled 4 x 4), so that a small round light keeps a smooth edge.
TextureDesc DemoDiscTexture()
{
    const int size = 32, samples = 4;
    TextureDesc t = SolidColourTexture("FE_DISC", size, 0x00FFFFFFu);
    t.BlendMode = 1;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
        {
            int covered = 0;
            for (int sy = 0; sy < samples; sy++)
                for (int sx = 0; sx < samples; sx++)
                {
                    const float dx = (x + (sx + 0.5f) / samples) / size - 0.5f;
                    const float dy = (y + (sy + 0.5f) / samples) / size - 0.5f;
                    covered += dx * dx + dy * dy <= 0.25f ? 1 : 0;
                }
            t.Texels[(size_t)y * size + x] = (uint32_t)(255 * covered / (samples * samples)) << 24 | 0x00FFFFFFu;
        }
    return t;
}

void AppendDemoFrontEndPlainTextures(std::vector<TextureDesc> &textures)
{
    // A plain image shows its own colour and alpha: a panel below full alpha lets what is under it
    // through, with the button's grey as with the white.
    textures.push_back(SolidColourTexture("FE_BUTTON", 16, 0xFFC0C0C0));
    textures.back().BlendMode = 1;
    textures.push_back(SolidColourTexture("FE_HIGHLIGHT", 16, 0xFFFFC000));
    textures.push_back(SolidColourTexture("FE_WHITE", 16, 0xFFFFFFFF));
    textures.back().BlendMode = 1;
    textures.push_back(DemoDiscTexture());
}

void UseDemoFrontEndTextures(const std::function<void(const std::vector<TextureDesc> &)> &use)
{
    // The front end's textures, resident while its bundle is: the main menu's icons and the
    // profile screens' items, one colour each.
    std::vector<TextureDesc> textures;
    for (int i = 0; i < DEMO_MAIN_MENU_CHOICES; i++)
    {
        // In shades of the choice's colour alone, the colour that tells the choices apart.
        const DemoIconShape shapes[DEMO_MAIN_MENU_CHOICES] = {DEMO_ICON_ROAD, DEMO_ICON_CHECKERED_FLAG, DEMO_ICON_TROPHY,
                                                              DEMO_ICON_GLOBE, DEMO_ICON_WRENCH};
        textures.push_back(DemoIconTexture(kDemoMainMenuIconNames[i], kDemoMainMenuIconHashes[i],
                                           kDemoMainMenuIconColours[i], shapes[i], DEMO_ICON_ONE_HUE));
    }
    // The profile screens' item icons, known by the hashes the screens give them.
    const struct
    {
        const char *Name;
        uint32_t Hash;
        uint32_t Colour;
    } profileIcons[4] = {{"PROFILE_ICON_CREATE", 0x56026748u, 0xFF60D060}, {"PROFILE_ICON_LOAD", 0x2287E063u, 0xFF30A0E0},
                         {"PROFILE_ICON_SAVE", 0x228B7E32u, 0xFFE0C040}, {"PROFILE_ICON_DELETE", 0xB9929709u, 0xFFE05030}};
    for (const auto &icon : profileIcons)
    {
        textures.push_back(SolidColourTexture(icon.Name, 16, icon.Colour));
        textures.back().Hash = icon.Hash;
    }
    // (The quick race's mode icons are the HUD pop-up's too: they are in the global pack.)
    AppendDemoShopMenuTextures(textures);
    AppendDemoPerformanceShopTextures(textures);
    AppendDemoCareerCribTextures(textures);
    AppendDemoOnlineMainMenuTextures(textures);
    AppendDemoOnlineRankingsTextures(textures);
    AppendDemoOnlineMessengerTextures(textures);
    AppendDemoAccessoryShopTextures(textures);
    AppendDemoCareerSponsorTextures(textures);
    // The garage's blueprint of each car type ("BLUEPRINT_<car type>").
    std::vector<std::string> blueprintNames;
    for (const std::string &car : GetDemoCarTypeNames()) blueprintNames.push_back("BLUEPRINT_" + car);
    for (const std::string &name : blueprintNames)
    {
        textures.push_back(DemoBlueprintTexture(name.c_str()));
        textures.back().Hash = FEHashUpper(name.c_str());
    }
    std::deque<std::string> logoNames;
    AddDemoCarSelectLogos(textures, logoNames);
    AppendDemoQRTrackIcons(textures);
    use(textures);
}

void AddDemoDialogPackages(ChunkWriter &w)
{
    for (const char *dialog : kDemoDialogPackages)
        AddFEngPackageChunk(w, DemoDialogPackage(dialog), false);
}

void AddDemoFrontEndExtras(ChunkWriter &w)
{
    UseDemoFrontEndTextures([&w](const std::vector<TextureDesc> &textures) {
        w.AlignNextChunk(16);
        WriteTexturePackChunk(w, "FRONTEND", textures, 0x544E5246);
    });
    AddDemoDialogPackages(w);
    AddFEngPackageChunk(w, DemoButtonGridPackage(), false);
    AddFEngMovieRecordChunk(w, "attract", 100);
    for (const char *movie : {"blank", "zjlogo", "FMVOpening"})
        AddFEngMovieRecordChunk(w, movie, 100);
}

// The boot screens pass by themselves (the intro movie too); once the splash has faded in,
// Enter leaves it for the main menu a second later.
static const char kDemoPastTheSplash[] = "# the boot screens pass; Enter on the splash\n"
                                         "wait splash\n"
                                         "100 0 key 0x1C 1\n102 0 key 0x1C 0\n";

std::string BuildDemoOptionsMenuInputScript()
{
    // Frames count from the menu's wait; each key is down for two frames.
    struct Press
    {
        int Frame;
        int Key;
        const char *Step;
    };
    static const Press kPresses[] = {
        {60, 0xCD, "right"}, {120, 0xCD, "right"}, {180, 0xCD, "right"}, {240, 0xCD, "right"},
        {300, 0x1C, "accept"}, {420, 0xCD, "right"}, {480, 0xCD, "right"}, {540, 0xCB, "left"},
        {600, 0xCD, "right"},  {660, 0x01, "back"},
    };
    std::string text = "# The demo front end on the keyboard: the main menu's strip steps right four times\n"
                       "# to the options and accepts; the options' strip steps right twice, left once and\n"
                       "# right again, and backs out.\n"
                       "# Lines: <frame> <device> key <scan code> <1 down, 0 up>.\n"
                       "device keyboard\n";
    text += kDemoPastTheSplash;
    text += "wait menu\n";
    char line[64];
    for (const Press &p : kPresses)
    {
        std::snprintf(line, sizeof(line), "# %s\n%d 0 key 0x%02X 1\n%d 0 key 0x%02X 0\n", p.Step, p.Frame, p.Key,
                      p.Frame + 2, p.Key);
        text += line;
    }
    return text;
}

std::string BuildDemoIntroRaceInputScript()
{
    // The menu's strip steps right to the quick race and accepts; the set-up takes the circuit on
    // the mode select, the first track on the track select and the options as they are; a second
    // after the car select is up, accept takes its first car and asks for the transmission, whose
    // dialog offers automatic first: accept starts the race. Nothing drives the car: the run
    // watches the intro and the countdown from the grid.
    return "# The demo event started from the front end on the keyboard: quick race, the circuit,\n"
           "# its first track and options, then the car select's start.\n"
           "# Lines: <frame> <device> key <scan code> <1 down, 0 up>.\n"
           "device keyboard\n" +
           std::string(kDemoPastTheSplash) +
           "wait menu\n"
           "# right\n60 0 key 0xCD 1\n62 0 key 0xCD 0\n"
           "# accept\n120 0 key 0x1C 1\n122 0 key 0x1C 0\n"
           "wait modeselect\n"
           "# the circuit\n60 0 key 0x1C 1\n62 0 key 0x1C 0\n"
           "# the track select's first track\n200 0 key 0x1C 1\n202 0 key 0x1C 0\n"
           "wait modeoptions\n"
           "# the options as they are\n60 0 key 0x1C 1\n62 0 key 0x1C 0\n"
           "wait carselect\n"
           "# the first car\n100 0 key 0x1C 1\n102 0 key 0x1C 0\n"
           "# automatic: the race starts\n160 0 key 0x1C 1\n162 0 key 0x1C 0\n";
}

void AppendDemoFrontEndScript(std::vector<DemoFile> &files)
{
    const std::string text = BuildDemoOptionsMenuInputScript();
    files.push_back({"DemoOptionsMenu.inputscript", std::vector<uint8_t>(text.begin(), text.end())});
    AppendDemoFrontEndRaceScript(files);
    const std::string intro = BuildDemoIntroRaceInputScript();
    files.push_back({"DemoIntroRace.inputscript", std::vector<uint8_t>(intro.begin(), intro.end())});
}
