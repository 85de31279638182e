#pragma once
// The demo's engine sample files: for each of the three demo engine sets a
// rising sweep ("GIN_*.gin") and a falling, off-throttle deceleration layer
// ("*_DCL.gin"), in the engine folder.

#include "tools/DemoData.h"

#include <vector>

struct DemoEngineSet
{
    const char *Name;      // "V8": files "GIN_V8.gin" and "V8_DCL.gin"
    int32_t EngineId;      // the demo car's engine id that reaches the set
    int32_t Cylinders;
    float Resonance;
};

const int DEMO_ENGINE_SETS = 3;
extern const DemoEngineSet kDemoEngineSets[DEMO_ENGINE_SETS];

// The two files of a set: layer 0 (the sweep) or 1 (the deceleration layer).
std::vector<uint8_t> BuildDemoEngineFile(int set, int layer);
// The engine bank of a set (".abk" of the engine module): the racing bank
// (the "CAR" loop and spark chatter) or the alternate bank (the loop alone).
std::vector<uint8_t> BuildDemoEngineBank(int set, bool racing);
// The engine files, the engine, clutch ("SWTN_CAR_*") and gear ("GEAR_*") banks.
void AppendDemoEngineFiles(std::vector<DemoFile> &files);
