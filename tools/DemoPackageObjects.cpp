/*
 * Builds object and script descriptions in memory for a package. A caption is a plain object that
 * gains its text, and the strip frame is put together from both. Colours arrive as one ARGB word
 * but are stored as separate blue, green, red and alpha values, which the hide and show filler
 * reads back from an object's start data.
 */
#include "tools/DemoPackageObjects.h"

static const uint32_t CENTRE_ACROSS = 1;

FEngObjectDesc DemoPackageObject(uint32_t type, uint32_t guid, const char *name, uint32_t nameHash, float x, float y,
                                 float w, float h, uint32_t argb, uint32_t resource, float z)
{
    FEngObjectDesc o;
    o.Type = type;
    o.GUID = guid;
    o.Name = name;
    o.NameHash = nameHash;
    o.ResourceIndex = resource;
    o.Start = FEngObjectStart(type, x, y, z, w, h, argb);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

FEngObjectDesc DemoPackageCaption(uint32_t guid, const char *name, uint32_t nameHash, float x, float y,
                                  const char *text, uint32_t font, float z)
{
    FEngObjectDesc o = DemoPackageObject(2, guid, name, nameHash, x, y, 1, 1, 0xFFFFFFFF, font, z);
    o.Flags = 0x2;
    o.Extra.U32(0x6A53, CENTRE_ACROSS).Wide(0x7453, text);
    return o;
}

FEngScriptDesc DemoColourScript(const char *name, uint32_t argb)
{
    FEngScriptDesc s = FEngInitScript(0);
    s.Name = name;
    const uint32_t a = argb >> 24, r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    s.Tracks.push_back(FEngColourTrack(0, {{0, {b, g, r, a}}}));
    return s;
}

void DemoFillHideAndShow(FEngObjectDesc &o, std::initializer_list<const char *> showing)
{
    if (o.Start.size() < 4)
        return;
    // Start opens with blue, green, red, alpha: {216, 120, 60, 255} gives 0xFF3C78D8.
    const uint32_t argb = o.Start[3] << 24 | (o.Start[2] & 0xFF) << 16 | (o.Start[1] & 0xFF) << 8 | (o.Start[0] & 0xFF);
    for (FEngScriptDesc &s : o.Scripts)
    {
        // A script that already has tracks keeps them, so a second call leaves the filled ones
        // alone.
        if (!s.Tracks.empty())
            continue;
        const bool hide = s.Name == "Hide" || s.Name == "HIDE";
        bool show = s.Name == "Show" || s.Name == "SHOW";
        for (const char *name : showing)
            show = show || s.Name == name;
        if (hide || show)
        {
            // The whole script is replaced, flags and events included. The hash is carried over by
            // hand because the colour script sets only the name.
            const uint32_t hash = s.NameHash;
            s = DemoColourScript(s.Name.c_str(), hide ? argb & 0x00FFFFFFu : argb);
            s.NameHash = hash;
        }
    }
}

void AddDemoMenuStripFrame(FEngPackageDesc &p, float width, uint32_t fill, uint32_t edge, const char *hint)
{
    const uint32_t smallFont = 4;
    // The panel spans -100 to 80 and the edge 80 to 82, so they meet without overlapping.
    p.Objects.push_back(DemoPackageObject(1, 310, "STRIP_FRAME", 0, 0, -10, width, 180, fill, 0, 60.0f));
    p.Objects.push_back(DemoPackageObject(1, 311, "STRIP_EDGE", 0, 0, 81, width, 2, edge, 0, 55.0f));
    p.Objects.push_back(DemoPackageCaption(312, "HINT", 0, 0, 150, hint, smallFont));
}
