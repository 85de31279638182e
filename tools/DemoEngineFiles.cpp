#include "tools/DemoEngineFiles.h"

#include "tools/GinWriter.h"

#include <string>

const DemoEngineSet kDemoEngineSets[DEMO_ENGINE_SETS] = {
    {"Muscle_V8", 22, 8, 140.0f},
    {"Tuner_I4", 10, 4, 260.0f},
    {"Sport_V6", 6, 6, 200.0f},
};

std::vector<uint8_t> BuildDemoEngineFile(int set, int layer)
{
    const DemoEngineSet &s = kDemoEngineSets[set];
    EngineSweepParams p;
    p.Cylinders = s.Cylinders;
    p.Resonance = s.Resonance;
    p.Seed = (uint32_t)(set * 2 + layer + 1);
    if (layer == 1)
    {
        // Off throttle: the engine falls through its range, the firings
        // ring a duller body and more of the sound is noise.
        p.StartSpeed = 9000.0f;
        p.EndSpeed = 1000.0f;
        p.Resonance = s.Resonance * 0.6f;
        p.Damping = 0.99f;
        p.Noise = 0.3f;
    }
    return BuildGinFile(SynthesizeEngineSweep(p));
}

void AppendDemoEngineFiles(std::vector<DemoFile> &files)
{
    for (int i = 0; i < DEMO_ENGINE_SETS; i++)
    {
        const std::string name = kDemoEngineSets[i].Name;
        files.push_back({"sound\\Engine\\GIN_" + name + ".gin", BuildDemoEngineFile(i, 0)});
        files.push_back({"sound\\Engine\\" + name + "_DCL.gin", BuildDemoEngineFile(i, 1)});
    }
}
