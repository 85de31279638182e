/*
 * Provides the builder that the online panels are put together with. The constructor lays down a
 * shell package, its backdrop, a 640 by 480 veil with three fade scripts and the passing on of pad
 * messages; the Add functions then append to P. White and Guid are shared state: White must be set
 * before the first image is made, and Guid gives each new object its number. Smaller depths lie
 * nearer the front: edge 60, panel 50, row light 30, text 10, veil 1.
 */
#include "tools/DemoOnlinePanel.h"

#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"
#include "tools/DemoShopScreensData.h"

#include <cstdio>

using namespace DemoPackageParts;
using namespace DemoOnlinePanelLooks;

namespace
{
// The pad messages the panels pass to their screens.
const uint32_t kPadMessages[] = {0x72619778u, 0x911C0A4Bu, 0x9120409Eu, 0xB5971BF1u, 0x406415E3u,
                                 0x911AB364u, 0x5073EF13u, 0xD9FEEC59u, 0xC519BFC0u};
} // namespace

DemoOnlinePanel::DemoOnlinePanel(const char *name) : P(ShellBase(name))
{
    White = DemoWhiteTextureResourceIndex(P);
    P.Objects.push_back(Backdrop(0x00000000));
    // The veil over the whole package: "DIM" shades it, "UNDIM" clears it and tells the screen,
    // "FORWARD" fades it out and ends with EXIT_COMPLETE.
    FEngObjectDesc veil = Image("VEIL", kRoot, 0, 0, 640, 480, 0x00000000, 1.0f);
    auto fade = [&](const char *script, uint32_t from, uint32_t to, uint32_t event) {
        FEngScriptDesc s = Script(script, kVeilLength);
        s.Tracks.push_back(FEngColourTrack((int32_t)kVeilLength, {{0, {0, 0, 0, from}}, {(int32_t)kVeilLength, {0, 0, 0, to}}}));
        if (event != 0)
            s.Events.push_back({event, -1, kVeilLength});
        veil.Scripts.push_back(s);
    };
    // DIM ends at alpha 150, where UNDIM begins, so the two join without a jump; FORWARD starts
    // from 0. An event goes out at 240, the end of its fade, and a 0 means that none is added.
    fade("DIM", 0, 150, 0);
    fade("UNDIM", 150, 0, kUndimComplete);
    fade("FORWARD", 0, 255, kExitComplete);
    // Only now is the veil copied into P; fade works on the local object, so a script added after
    // this line would be lost.
    P.Objects.push_back(veil);
    for (uint32_t m : kPadMessages)
        P.PackageResponses.push_back({m, {{2, m}}});
}

FEngObjectDesc DemoOnlinePanel::Image(const char *name, uint32_t hash, float x, float y, float w, float h,
                                      uint32_t argb, float z)
{
    return DemoPackageObject(1, Guid++, name, hash, x, y, w, h, argb, White, z);
}

void DemoOnlinePanel::AddImage(const char *name, uint32_t hash, float x, float y, float w, float h, uint32_t argb,
                               float z, bool showHide, bool hidden)
{
    FEngObjectDesc o = Image(name, hash, x, y, w, h, argb, z);
    if (showHide)
    {
        // An image that starts hidden (alpha 0) shows at full alpha.
        o.Scripts.push_back(DemoColourScript("Show", (argb >> 24) != 0 ? argb : argb | 0xFF000000u));
        o.Scripts.push_back(DemoColourScript("Hide", argb & 0x00FFFFFFu));
    }
    o.Scripts.push_back(Script("Blink", 0));
    if (hidden)
        o.Flags |= 0x1;
    P.Objects.push_back(o);
}

void DemoOnlinePanel::AddText(const char *name, uint32_t hash, float x, float y, uint32_t label, const char *text,
                              uint32_t font, uint32_t justification)
{
    FEngObjectDesc o = Label(Guid++, name, hash, x, y, label, text, font, justification);
    o.Start = FEngObjectStart(2, x, y, 10.0f, 1, 1, kText);
    RowLooks(o, kText);
    P.Objects.push_back(o);
}

void DemoOnlinePanel::AddRowLight(const char *name, float x, float y, float w)
{
    FEngObjectDesc o = Image(name, 0, x, y, w, 18, 0x00000000, 30.0f);
    FEngScriptDesc on = Script("Highlight", 0);
    // The low byte comes first: 0xFF2E5A8C gives 0x8C, 0x5A, 0x2E. Shifts bind tighter than &, so
    // no brackets are needed.
    on.Tracks.push_back(FEngColourTrack(0, {{0, {kRowLight & 0xFF, kRowLight >> 8 & 0xFF, kRowLight >> 16 & 0xFF, 255}}}));
    o.Scripts.push_back(on);
    for (const char *off : {"UnHighlight", "Enable", "Disable"})
        o.Scripts.push_back(DemoColourScript(off, 0x00000000));
    P.Objects.push_back(o);
}

void DemoOnlinePanel::AddPanel(float w, float h)
{
    AddImage("PANEL_EDGE", 0, 0, 0, w + 4, h + 4, kEdge, 60.0f);
    AddImage("PANEL", 0, 0, 0, w, h, kPanel, 50.0f);
}

void DemoOnlinePanel::AddGroup(const char *name)
{
    FEngObjectDesc g = DemoPackageObject(5, Guid++, name, 0, 0, 0, 1, 1, 0xFFFFFFFF, 0);
    g.Scripts.push_back(DemoColourScript("Show", 0xFFFFFFFF));
    g.Scripts.push_back(DemoColourScript("Hide", 0x00FFFFFF));
    P.Objects.push_back(g);
}

void DemoOnlinePanel::AddScrollBar(const char *name, float x, float top, float height, bool withArrows)
{
    ScrollBar(P, Guid, name, x, top, height, withArrows);
    // Guid moves on by six with or without arrows; should the bar's part count grow, this number
    // has to grow with it.
    Guid += 6;
}

std::string DemoNumbered(const char *format, int n)
{
    // snprintf cuts the result to 31 characters and a terminator, so a longer name would lose its
    // number. The format must take exactly one int.
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}
