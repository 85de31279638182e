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
