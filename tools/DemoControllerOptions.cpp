/*
 * Builds the front-end package of the controller options screen and supplies its texts in two
 * languages. DemoControllerOptionsPackage starts from the shared shell, adds the screen's objects
 * one after another, calls AddLine once per numbered line, and counts the buttons when the list is
 * complete. Objects carry hand-given ids: small fixed ones, a block of a hundred for each line,
 * and 2000 upward for what surrounds the grid. DoneLabel ties the done button's text to the entry
 * that AddDemoControllerOptionsStrings writes for it.
 */
#include "tools/DemoControllerOptions.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoPackageParts.h"

#include <cstdio>

namespace
{
const uint32_t kLeft = 0, kCentreAcross = 1, kCentred = 5;
const uint32_t kHidden = 0x1, kButton = 0x10000000u;
const uint32_t kExitComplete = 0xE1FDE1D1u;
const uint32_t kMenuObject = 0x47FF4E7Cu;

// The grid's columns (centres) and its first line; a line is one template height below the last.
const float kLabelX = -170.0f, kLabelWidth = 220.0f;
// Centres and width give the cells' edges: the primary column runs from -15 to 125 and the
// secondary from 135 to 275, which leaves a gap of 10. Changing one value means checking the
// others.
const float kPrimaryX = 55.0f, kSecondaryX = 205.0f, kDataWidth = 140.0f;
const float kFirstLineY = -80.0f, kLineHeight = 26.0f;

struct ControllerLabel
{
    // Zero stands for the done button's label, whose hash is computed by DoneLabel when the
    // strings are added.
    uint32_t Hash;
    const char *English;
    const char *German;
};

// Umlauts are single-byte hex escapes. A literal is split after the escape where the next letter
// is also a hex digit: without the split in "DR\xdc" "CKEN", the C would be read as part of the
// number.
const ControllerLabel kLabels[] = {
    {0x04DC6DB5u, "CONTROLS", "STEUERUNG"},
    {0x1B15F53Cu, "PRIMARY", "PRIM\xc4R"},
    {0x37E740E0u, "SECONDARY", "SEKUND\xc4R"},
    {0x5CF08EB7u, "KEYBOARD", "TASTATUR"},
    {0xF91FBA4Du, "GAME PAD", "GAMEPAD"},
    {0x14D4BD3Bu, "WHEEL", "LENKRAD"},
    {0x8BAB66EFu, "ENTER: CHANGE  P: DEFAULTS", "ENTER: \xc4NDERN  P: STANDARD"},
    {0x23CF49AAu, "PRESS THE NEW CONTROL  (ESC: KEEP)", "NEUE TASTE DR\xdc" "CKEN  (ESC: BEHALTEN)"},
    {0xFED0D3DFu, "CONTROL CHANGED", "TASTE GE\xc4NDERT"},
    {0x153E7337u, "STEER LEFT", "LINKS LENKEN"},
    {0xBD7BA1AAu, "STEER RIGHT", "RECHTS LENKEN"},
    {0x409607E2u, "ACCELERATE", "GAS GEBEN"},
    {0x82EBCC98u, "BRAKE / REVERSE", "BREMSE / R\xdc" "CKW\xc4RTS"},
    {0x3EB318CEu, "SHIFT UP", "HOCHSCHALTEN"},
    {0xB7D33921u, "SHIFT DOWN", "RUNTERSCHALTEN"},
    {0xB3D1EA35u, "E-BRAKE", "HANDBREMSE"},
    {0xDF5AEF26u, "NITROUS", "LACHGAS"},
    {0x419CA63Au, "CHANGE CAMERA", "KAMERA WECHSELN"},
    {0x35B9F571u, "LOOK BACK", "ZUR\xdc" "CKSCHAUEN"},
    {0x4A1341B3u, "ENGAGE EVENT", "EVENT STARTEN"},
    {0x1E7E3391u, "WORLD MAP", "STADTPLAN"},
    {0x58BAEBBAu, "READ MESSAGE", "NACHRICHT LESEN"},
    {0x735B2E6Cu, "CAREER STATS", "KARRIERE-STATISTIK"},
    {0x6FC04E6Fu, "RESET CAR", "AUTO ZUR\xdc" "CKSETZEN"},
    {0xA081F0CCu, "HYDRAULICS PRESSURE", "HYDRAULIK-DRUCK"},
    {0x64730AACu, "HYDRAULICS BOUNCE", "HYDRAULIK H\xdc" "PFEN"},
    {0x6F99F62Au, "PAUSE", "PAUSE"},
    {0, "DONE", "FERTIG"}, // CONTROLLER_DONE
};
// Used both for the button's label and for the language entry, so that the two cannot drift apart.
uint32_t DoneLabel()
{
    return FEHashUpper("CONTROLLER_DONE");
}

// A "Pulse" that flashes a cell while it waits for its new control.
FEngScriptDesc CapturePulse()
{
    FEngScriptDesc pulse = DemoPackageParts::Script("Pulse", 480);
    pulse.Flags = 1;
    // The first and last keys are equal, so a repeat shows no jump. Just the fourth component
    // moves, from 255 down to 64 at the half-way time 240 and back.
    pulse.Tracks.push_back(
        FEngColourTrack(480, {{0, {80, 220, 255, 255}}, {240, {80, 220, 255, 64}}, {480, {80, 220, 255, 255}}}));
    return pulse;
}

// A hidden, fully transparent object on the first line, as large as one grid cell of its column.
FEngObjectDesc Template(uint32_t guid, const char *name, float x, float width)
{
    FEngObjectDesc o = DemoPackageParts::Placed(1, guid, name, 0, x, kFirstLineY, width, kLineHeight, 0x00000000, 0);
    o.Flags = kHidden;
    return o;
}

void AddLine(FEngPackageDesc &p, uint32_t n)
{
    const float y = kFirstLineY + kLineHeight * (float)(n - 1);
    const uint32_t g = 100 * n;
    char name[40];
    std::snprintf(name, sizeof(name), "OPTION_NAME_%u", n);
    FEngObjectDesc label = DemoPackageParts::Label(g + 1, name, 0, kLabelX - kLabelWidth / 2, y, 0, "", DemoPackageParts::kBodyFont, kLeft);
    DemoPackageParts::RowLooks(label, 0xFFD0D8E8);
    p.Objects.push_back(label);
    // The label's backing (placed 276 right of and 8 below the label's top-left) lights a bar
    // across the line that has the focus.
    std::snprintf(name, sizeof(name), "Options_Backing_%u", n);
    const float lineTop = y - kLineHeight / 2, backingX = kLabelX - kLabelWidth / 2 + 276.0f;
    // The bar spans -290 to 283, so it is 573 wide with its centre at -3.5. The backing sits at
    // -4, hence the bar is offset from it by 0.5 across and by 5 down, which brings it back to the
    // line's centre.
    const float left = kLabelX - kLabelWidth / 2 - 10.0f, right = kSecondaryX + kDataWidth / 2 + 8.0f;
    DemoPackageParts::AddRowBar(p, g + 2, g + 20, name, backingX, lineTop + 8.0f, (left + right) / 2 - backingX,
                                kLineHeight / 2 - 8.0f, right - left, kLineHeight - 2, 0xFF26385A);
    const char *const cells[2] = {"OPTION_DATA_%u", "OPTION_DATA_2_%u"};
    const char *const backings[2] = {"OPTION_DATA_BACKING_%u", "OPTION_DATA_2_BACKING_%u"};
    const float xs[2] = {kPrimaryX, kSecondaryX};
    // The two columns differ just in name, id and x, so c picks all three: 0 is the primary cell,
    // 1 the secondary.
    for (uint32_t c = 0; c < 2; c++)
    {
        // The cell's backing, placed on the cell: it lights only under the focus, so that the
        // focused column shows.
        std::snprintf(name, sizeof(name), backings[c], n);
        FEngObjectDesc backing =
            DemoPackageParts::Placed(1, g + 6 + c, name, 0, xs[c], y, kDataWidth, kLineHeight - 2, 0x003A6CB8, 0);
        DemoPackageParts::FocusLooks(backing, 0x003A6CB8, DemoPackageParts::kFocusColour,
                                     DemoPackageParts::kFocusPeak);
        backing.Flags = kHidden;
        p.Objects.push_back(backing);
        std::snprintf(name, sizeof(name), cells[c], n);
        FEngObjectDesc cell = DemoPackageParts::Label(g + 3 + c, name, 0, xs[c], y, 0, "", DemoPackageParts::kBodyFont, kCentreAcross);
        DemoPackageParts::RowLooks(cell, 0xFFFFFFFF);
        // Each cell carries its own "Pulse", so one cell can flash without its neighbour.
        cell.Scripts.push_back(CapturePulse());
        p.Objects.push_back(cell);
    }
}
} // namespace

FEngPackageDesc DemoControllerOptionsPackage()
{
    FEngPackageDesc p = DemoPackageParts::ShellBase("UI_Options_PC_Controller.fng");
    p.Objects.push_back(DemoPackageParts::Backdrop(0xFF0C1420));
    p.Objects.push_back(DemoPackageParts::Label(2, "Header_text", 0, 0, -212, 0, "", DemoPackageParts::kTitleFont, kCentreAcross));
    // The device selector.
    FEngObjectDesc title = DemoPackageParts::Label(3, "DEVICE_TITLE", 0x4E11CF90u, 0, -160, 0, "", DemoPackageParts::kBodyFont, kCentred);
    DemoPackageParts::RowLooks(title, 0xFFFFFFFF);
    p.Objects.push_back(title);
    const uint32_t arrows[2] = {0xD1CDA594u, 0x9345E4A7u};
    for (uint32_t side = 0; side < 2; side++)
    {
        FEngObjectDesc arrow = DemoPackageParts::Placed(1, 4 + side, side == 0 ? "DEVICE_LEFT" : "DEVICE_RIGHT", arrows[side],
                                               side == 0 ? -110.0f : 110.0f, -160, 12, 16, 0xFFE0C040, 0);
        DemoPackageParts::RowLooks(arrow, 0xFFE0C040);
        p.Objects.push_back(arrow);
    }
    // The column headings over the two binding columns.
    p.Objects.push_back(DemoPackageParts::Label(6, "PRIMARY_HEADING", 0x666593C4u, kPrimaryX, -112, 0, "", DemoPackageParts::kSmallFont,
                                       kCentred));
    p.Objects.push_back(DemoPackageParts::Label(7, "SECONDARY_HEADING", 0x59ABA1E8u, kSecondaryX, -112, 0, "",
                                       DemoPackageParts::kSmallFont, kCentred));
    p.Objects.push_back(Template(8, "TITLE_MASTER", kLabelX, kLabelWidth));
    p.Objects.push_back(Template(9, "DATA_MASTER", kPrimaryX, kDataWidth));
    p.Objects.push_back(Template(10, "DATA_MASTER2", kSecondaryX, kDataWidth));
    // Bands behind the window's seven lines in alternate shades, so that the grid reads across.
    for (uint32_t i = 0; i < 7; i++)
    {
        const float y = kFirstLineY + kLineHeight * (float)i;
        const uint32_t colour = i % 2 ? 0xFF141E30 : 0xFF18243A;
        FEngObjectDesc band = DemoPackageParts::Placed(1, 20 + i, "", 0, 10, y, 600, kLineHeight - 2, colour, 0);
        // The start state is rebuilt with 40 as its third coordinate; size, place and colour
        // repeat what Placed was given.
        band.Start = FEngObjectStart(1, 10, y, 40.0f, 600, kLineHeight - 2, colour);
        p.Objects.push_back(band);
    }
    for (uint32_t n = 1; n <= DEMO_CONTROLLER_LINES; n++)
        AddLine(p, n);
    DemoPackageParts::ScrollBar(p, 2000, "scrollbar", 292, kFirstLineY - kLineHeight / 2, 7 * kLineHeight);
    FEngObjectDesc done =
        DemoPackageParts::Placed(1, 2010, "DONE_BUTTON", 0, 0, 124, 120, 24, DemoPackageParts::kButtonColour, 0);
    done.Flags = kButton;
    DemoPackageParts::FocusButton(done, DemoPackageParts::kButtonColour, DemoPackageParts::kFocusColour,
                                  DemoPackageParts::kFocusPeak);
    // Accept on the done button leaves the screen as back does.
    done.Responses.push_back({FE_BUTTON_PRESSED, {{2, FE_PAD_BACK, "", 0}}});
    p.Objects.push_back(done);
    p.Objects.push_back(DemoPackageParts::Label(2011, "DONE_TEXT", 0, 0, 124, DoneLabel(), nullptr, DemoPackageParts::kBodyFont, kCentred));
    p.Objects.push_back(DemoPackageParts::Label(2012, "Instructions_Label", 0, 0, 164, 0, "", DemoPackageParts::kSmallFont, kCentreAcross));
    // The menu object: "FORWARD" fades the screen out and tells the screen its exit is complete.
    FEngObjectDesc veil = DemoPackageParts::Placed(1, 2020, "MENU_ROOT", kMenuObject, 0, 0, 640, 480, 0x00000000, 0);
    // The veil covers the whole 640 by 480 screen and starts with zero alpha, so it does not show
    // until "FORWARD" runs.
    veil.Start = FEngObjectStart(1, 0, 0, 1.0f, 640, 480, 0x00000000);
    FEngScriptDesc forward = DemoPackageParts::Script("FORWARD", DEMO_CONTROLLER_EXIT_LENGTH);
    forward.Tracks.push_back(FEngColourTrack(DEMO_CONTROLLER_EXIT_LENGTH,
                                             {{0, {0, 0, 0, 0}}, {DEMO_CONTROLLER_EXIT_LENGTH, {0, 0, 0, 255}}}));
    // The event's time equals the script's length: the exit message goes out when the fade has
    // reached full black, not earlier. Keep both on DEMO_CONTROLLER_EXIT_LENGTH.
    forward.Events.push_back({kExitComplete, -1, DEMO_CONTROLLER_EXIT_LENGTH});
    veil.Scripts.push_back(forward);
    p.Objects.push_back(veil);
    DemoPackageParts::PassToScreen(
        p, {FE_PAD_UP, FE_PAD_DOWN, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_ACCEPT, FE_PAD_BACK, FE_PAD_BUTTON0});
    // Has to follow the last added object, since it works on the package's finished object list.
    FEngCountButtons(p);
    return p;
}

// Appends one string per label in the chosen language. Nothing checks for strings already there,
// so calling it twice on the same language would add each twice.
void AddDemoControllerOptionsStrings(LanguageDesc &language, bool german)
{
    for (const ControllerLabel &l : kLabels)
        language.Strings.push_back({l.Hash != 0 ? l.Hash : DoneLabel(), german ? l.German : l.English});
}
