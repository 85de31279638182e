#pragma once
// The player view's fog as the demo's "Normal Fog" record sets it, read from the demo data's own
// tables: the device strength is 1 - the record's strength (at most 0.6), its colour the record's
// times 0.75 (truncated), and it grows from the record's start to full strength at 250.
#include <cmath>
#include <cstring>
#include <vector>

#include "tools/AttributeTableWriter.h"
#include "tools/DemoWeatherData.h"

struct ExpectedFog
{
    float Strength = 0.0f;
    float Colour[3] = {};
    float Start = 0.0f;
    float RecordColour[3] = {};  // the record's own colour, before the 0.75
};

inline float FogRecordFloat(const AttributeTableDesc &t, int record, int field)
{
    float f = 0.0f;
    std::memcpy(&f, t.Records[record].data() + t.Offsets[field], 4);
    return f;
}

inline ExpectedFog NormalFog()
{
    std::vector<AttributeTableDesc> tables;
    AppendDemoWeatherTables(&tables, 0.0f, 0.0f, 1000.0f, 1000.0f);
    ExpectedFog fog;
    for (const AttributeTableDesc &t : tables)
    {
        if (t.Name != "Normal Fog") continue;
        fog.Strength = std::fmin(1.0f - FogRecordFloat(t, 0, 0), 0.6f);
        fog.Start = FogRecordFloat(t, 0, 1);
        for (int i = 0; i < 3; i++)
        {
            fog.RecordColour[i] = FogRecordFloat(t, 0, 2 + i);
            fog.Colour[i] = (float)(int)(fog.RecordColour[i] * 0.75f);
        }
    }
    return fog;
}
