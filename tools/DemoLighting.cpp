/*
 * Writes the demo circuit's lighting as chunks into a writer the caller owns. The region part
 * holds the light rig, one material and the track lighting, and the rig and the track lighting are
 * tied together by DEMO_LIGHTING_KEY, so both must carry the same key. The section part walks the
 * whole course for each call and keeps the lamps inside the given bounds.
 */
#include "tools/DemoLighting.h"

#include "tools/ChunkWriter.h"
#include "tools/DemoTrack.h"
#include "tools/LightDataWriter.h"

void WriteDemoRegionLighting(ChunkWriter &w)
{
    // Warm sunlight from the south-west, a cool fill and a dim back light.
    LightRigDesc rig = {DEMO_LIGHTING_KEY,
                        {{0, 225.0f, 40.0f, 1.0f, 0.93f, 0.8f, 0.6f},
                         {1, 120.0f, 20.0f, 0.6f, 0.7f, 1.0f, 0.25f},
                         {1, 20.0f, 10.0f, 1.0f, 1.0f, 1.0f, 0.1f}}};
    WriteLightRigChunk(w, {rig});
    eLightMaterial m = {};
    m.DiffuseMinScale = 0.55f;
    m.DiffuseMaxScale = 1.0f;
    for (int c = 0; c < 3; c++)
    {
        m.DiffuseColour[c] = m.DiffuseColour2[c] = 1.0f;
        m.SpecularColour[c] = m.SpecularColour2[c] = 1.0f;
        m.EnvColour[c] = m.EnvColour2[c] = 1.0f;
    }
    m.SpecularMinScale = 0.0f;
    m.SpecularMaxScale = 0.35f;
    m.EnvMinScale = 0.1f;
    m.EnvMaxScale = 0.6f;
    m.Shininess = 12.0f;
    m.EnvPower = 2.0f;
    m.AlphaMin = 0.5f;
    m.AlphaMax = 1.0f;
    WriteLightMaterialChunk(w, "DEFAULT", m);
    // The sun's vector has unit length: 0.25 + 0.25 + 0.5 = 1. Keep it so when the direction is
    // changed.
    WriteTrackLightingChunk(w, {{TRACK_LIGHTING_SUN_TYPE, DEMO_LIGHTING_KEY, bVector3(-0.5f, -0.5f, 0.7071f)}});
}

// Lamp posts every 50 m beside the course, 8 m up, those standing in the section.
void WriteDemoSectionLightPack(ChunkWriter &w, int section, float minX, float minY, float maxX, float maxY)
{
    std::vector<LightDesc> lights;
    for (float s = 25.0f; s < DEMO_TRACK_LENGTH; s += 50.0f)
    {
        const bVector2 p = GetDemoTrackPoint(s, 9.0f);
        // The lower bounds are inside and the upper ones outside, so a lamp exactly on an edge
        // shared by two sections goes into one pack, not both.
        if (p.x < minX || p.x >= maxX || p.y < minY || p.y >= maxY) continue;
        LightDesc d = {};
        d.Type = LIGHT_TYPE_POINT;
        d.Enabled = 1;
        d.Colour = 0x0060C0FF; // warm orange: red FF, green C0, blue 60
        d.Position = bVector3(p.x, p.y, 8.0f);
        d.OuterRadius = 30.0f;
        d.InnerRadius = 6.0f;
        lights.push_back(d);
    }
    LightPackLeaf leaf;
    // One leaf spans the section: x from 0 to 200 gives centre 100 and half 100. Its height runs
    // from -100 to 100, which takes in the lamps at 8.
    leaf.Centre = bVector3((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f);
    leaf.Half = bVector3((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 100.0f);
    // The leaf refers to lights by 16-bit index into the same list, so the order of lights must
    // not change after this. A section without lamps still gets its leaf, with no indices.
    for (size_t i = 0; i < lights.size(); i++) leaf.Lights.push_back((uint16_t)i);
    WriteLightPackChunk(w, (uint32_t)section, LIGHT_PACK_VERSION, lights, {leaf});
}
