/*
 * Assembles shell packages from reusable parts. A caller starts with the base package, whose
 * resource order fixes the font indices, then adds placed objects and labels and gives them sets
 * of named scripts that change their colour. Some helpers only alter an object the caller still
 * has to add, while the row bar and the scroll bar push their objects into the package themselves.
 * Larger depths lie further back: Strings at 5, images at 10, row bars at 30, the backdrop at 100.
 */
#include "tools/DemoPackageParts.h"

#include <cstdio>
#include <cstring>

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/DemoFonts.h"

namespace DemoPackageParts
{

FEngPackageDesc ShellBase(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    // Objects refer to these by position, so the order must agree with the header's font
    // constants: body 2, title 3, small 4.
    p.Resources = {{"FRONTEND\\FE_BUTTON.tga"},
                   {"FRONTEND\\FE_HIGHLIGHT.tga"},
                   {kDemoFonts[DEMO_FONT_BODY].Resource},
                   {kDemoFonts[DEMO_FONT_TITLE].Resource},
                   {kDemoFonts[DEMO_FONT_SMALL].Resource}};
    return p;
}

FEngScriptDesc Script(const char *name, uint32_t length)
{
    FEngScriptDesc s = FEngInitScript(length);
    s.Name = name;
    return s;
}

// An object of a type at its centre (x, y) and size, with its "Init" script.
FEngObjectDesc Placed(uint32_t type, uint32_t guid, const char *name, uint32_t nameHash, float x, float y, float w,
                      float h, uint32_t argb, uint32_t resource)
{
    FEngObjectDesc o;
    o.Type = type;
    o.GUID = guid;
    o.Name = name;
    o.NameHash = nameHash;
    o.ResourceIndex = resource;
    o.Start = FEngObjectStart(type, x, y, type == 2 ? 5.0f : 10.0f, w, h, argb);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

void SetDepth(FEngObjectDesc &o, float depth)
{
    // Word 9 of Start holds the depth as raw float bits. A plain assignment would store 60.0f as
    // the integer 60. Start must already have at least ten words.
    std::memcpy(&o.Start[9], &depth, sizeof(depth));
}

// A String with a language label (0: its own text) in a font and justification.
FEngObjectDesc Label(uint32_t guid, const char *name, uint32_t nameHash, float x, float y, uint32_t label,
                     const char *text, uint32_t font, uint32_t justification)
{
    FEngObjectDesc o = Placed(2, guid, name, nameHash, x, y, 1, 1, 0xFFFFFFFF, font);
    o.Extra.U32(0x6A53, justification);
    // A label other than 0 wins and the text argument is then ignored; flag 0x2 goes only with a
    // String that carries its own text.
    if (label != 0)
        o.Extra.U32(0x4853, label);
    else
    {
        o.Flags = 0x2;
        o.Extra.Wide(0x7453, text);
    }
    return o;
}

// The row scripts the jukebox's objects answer: a pulsing highlight, the steady look, the
// enabled looks and a blink.
void RowLooks(FEngObjectDesc &o, uint32_t argb)
{
    const uint32_t a = argb >> 24, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    FEngScriptDesc highlight = Script("Highlight", 1200);
    highlight.Flags = 1;
    // Keys are blue, green, red, alpha. The first and last are equal, so the pulse joins up when
    // it repeats. The middle key has full alpha even if the object's own colour is translucent.
    highlight.Tracks.push_back(FEngColourTrack(1200, {{0, {b, g, r, a}}, {600, {128, 200, 255, 255}}, {1200, {b, g, r, a}}}));
    o.Scripts.push_back(highlight);
    // Leaving the highlight, and being enabled (which the list runs right after), both put the
    // object back in its own colour wherever the pulse stood; disabled rows are dimmed.
    for (const char *name : {"UnHighlight", "Enable"})
    {
        FEngScriptDesc steady = Script(name, 0);
        steady.Tracks.push_back(FEngColourTrack(0, {{0, {b, g, r, a}}}));
        o.Scripts.push_back(steady);
    }
    FEngScriptDesc disabled = Script("Disable", 0);
    // Halves the colour but keeps the alpha: 0xFFE0E0E0 becomes 0xFF707070.
    disabled.Tracks.push_back(FEngColourTrack(0, {{0, {b / 2, g / 2, r / 2, a}}}));
    o.Scripts.push_back(disabled);
    for (const char *name : {"Static", "static"})
        o.Scripts.push_back(Script(name, 0));
    FEngScriptDesc blink = Script("Blink", 300);
    // Starts at the flash colour and ends in the object's own, so nothing has to restore it
    // afterwards.
    blink.Tracks.push_back(FEngColourTrack(300, {{0, {64, 200, 255, 255}}, {300, {b, g, r, a}}}));
    o.Scripts.push_back(blink);
}

namespace
{
FEngKeyDesc ColourKey(int32_t time, uint32_t argb)
{
    return {time, {argb & 0xFF, argb >> 8 & 0xFF, argb >> 16 & 0xFF, argb >> 24}};
}
} // namespace

// Same script names as the row looks, so either set suits an object, but not both, which would add
// each name twice. Here the caller picks the focus colours.
void FocusLooks(FEngObjectDesc &o, uint32_t argb, uint32_t focus, uint32_t focusPeak)
{
    FEngScriptDesc highlight = Script("Highlight", 1200);
    highlight.Flags = 1;
    highlight.Tracks.push_back(
        FEngColourTrack(1200, {ColourKey(0, focus), ColourKey(600, focusPeak), ColourKey(1200, focus)}));
    o.Scripts.push_back(highlight);
    for (const char *name : {"UnHighlight", "Enable"})
    {
        FEngScriptDesc steady = Script(name, 0);
        steady.Tracks.push_back(FEngColourTrack(0, {ColourKey(0, argb)}));
        o.Scripts.push_back(steady);
    }
    FEngScriptDesc disabled = Script("Disable", 0);
    // Halves all three channels in one shift; the mask drops the bit each channel would pass to
    // its neighbour. 0xFF2A3246 becomes 0xFF151923.
    disabled.Tracks.push_back(FEngColourTrack(0, {ColourKey(0, (argb >> 1 & 0x7F7F7F) | (argb & 0xFF000000))}));
    o.Scripts.push_back(disabled);
    for (const char *name : {"Static", "static"})
        o.Scripts.push_back(Script(name, 0));
    FEngScriptDesc blink = Script("Blink", 300);
    blink.Tracks.push_back(FEngColourTrack(300, {ColourKey(0, focusPeak), ColourKey(300, argb)}));
    o.Scripts.push_back(blink);
}

void FocusButton(FEngObjectDesc &o, uint32_t argb, uint32_t focus, uint32_t focusPeak)
{
    FocusLooks(o, argb, focus, focusPeak);
    // The script is found by the hash of its name, so renaming it in the focus looks means
    // changing it here too.
    o.Responses.push_back({FE_BUTTON_HIGHLIGHT, {{0, FEHashUpper("Highlight"), "", 0}}});
    o.Responses.push_back({FE_BUTTON_UNHIGHLIGHT, {{0, FEHashUpper("UnHighlight"), "", 0}}});
}

void AddRowBar(FEngPackageDesc &p, uint32_t guid, uint32_t barGuid, const char *name, float x, float y, float dx,
               float dy, float w, float h, uint32_t argb)
{
    FEngObjectDesc group;
    group.Type = 5;
    group.GUID = guid;
    group.Name = name;
    // The group starts with alpha 0, which keeps the bar hidden until "Highlight" runs. The bar's
    // own colour never changes; the group's white only lets it through, down to 230 of 255 at
    // mid-pulse.
    group.Start = FEngObjectStart(5, x, y, 0.0f, 1, 1, 0x00FFFFFF);
    group.Scripts.push_back(FEngInitScript());
    FEngScriptDesc highlight = Script("Highlight", 1200);
    highlight.Flags = 1;
    highlight.Tracks.push_back(FEngColourTrack(
        1200, {ColourKey(0, 0xFFFFFFFF), ColourKey(600, 0xFFE6E6E6), ColourKey(1200, 0xFFFFFFFF)}));
    group.Scripts.push_back(highlight);
    for (const char *clear : {"UnHighlight", "Enable", "Disable", "Disabled"})
    {
        FEngScriptDesc s = Script(clear, 0);
        s.Tracks.push_back(FEngColourTrack(0, {ColourKey(0, 0x00FFFFFF)}));
        group.Scripts.push_back(s);
    }
    for (const char *name : {"Static", "static", "Blink"})
        group.Scripts.push_back(Script(name, 0));
    p.Objects.push_back(group);
    // Behind the row's texts and images, over the package's bands and backdrop.
    FEngObjectDesc bar = Placed(1, barGuid, "", 0, dx, dy, w, h, argb, 0);
    // Start is built again because the placing helper would put the bar at depth 10, level with
    // the row's images.
    bar.Start = FEngObjectStart(1, dx, dy, 30.0f, w, h, argb);
    bar.Parent = guid;
    p.Objects.push_back(bar);
}

// The backdrop whose "Init" tells the screen that the package is up (INIT_COMPLETE).
FEngObjectDesc Backdrop(uint32_t argb)
{
    FEngObjectDesc o = Placed(1, 1, "BACKGROUND", 0, 0, 0, 640, 480, argb, 0);
    o.Start = FEngObjectStart(1, 0, 0, 100.0f, 640, 480, argb);
    // The longer script replaces the default one so that the event at time 12 falls within it;
    // keep the length no shorter than the event's time. The target -1 has the same bits as the
    // host target constant.
    o.Scripts[0] = FEngInitScript(12);
    o.Scripts[0].Events.push_back({0x35F8620Bu, -1, 12});
    return o;
}

void PassToScreen(FEngPackageDesc &p, std::initializer_list<uint32_t> messages)
{
    // The message serves both as the trigger and as what is sent on, so the screen receives it
    // unchanged.
    for (uint32_t m : messages)
        p.PackageResponses.push_back({m, {{2, m}}});
}


void ScrollBar(FEngPackageDesc &p, uint32_t guid, const char *base, float x, float top, float height, bool withArrows)
{
    static const char *const kParts[6] = {"_Backing", "_Handle", "_Arrow_1", "_Arrow_2", "_Backing_End_1",
                                          "_Backing_End_2"};
    // Centres, not top edges. With top -100 and height 200 the backing is centred at 0, the handle
    // at -88 (touching the top), the arrows at -112 and 112, just outside the bar, and the ends at
    // -100 and 100.
    const float ys[6] = {top + height / 2, top + 12, top - 12, top + height + 12, top, top + height};
    const float hs[6] = {height, 24, 16, 16, 4, 4};
    for (uint32_t i = 0; i < 6; i++)
    {
        // Skipped arrows leave a gap in the GUIDs: the ends keep guid + 4 and guid + 5 either way.
        if (!withArrows && (i == 2 || i == 3))
            continue;
        // The longest suffix has 14 characters, so a base of up to 49 fits; a longer one is cut,
        // and the parts' names could then coincide.
        char name[64];
        std::snprintf(name, sizeof(name), "%s%s", base, kParts[i]);
        const uint32_t colour = i == 1 ? 0xFFE0E0E0 : 0xFF606060;
        FEngObjectDesc o = Placed(1, guid + i, name, 0, x, ys[i], 12, hs[i], colour, 0);
        RowLooks(o, colour);
        p.Objects.push_back(o);
    }
}
} // namespace DemoPackageParts
