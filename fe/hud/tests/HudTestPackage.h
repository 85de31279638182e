#pragma once
// The demo HUD package loaded and pushed on a fresh front-end engine, and a race set-up reset.
#include <string>

#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/FEngine.h"
#include "feng/tests/FEngTestData.h"
#include "race/rules/RaceParameters.h"
#include "tools/DemoHudData.h"
#include "base/StringHash.h"
#include "feng/FEScript.h"

struct HudTestPackage
{
    static constexpr const char *kName = "HUD_SingleRace.fng";
    FEngTestFiles Files;

    HudTestPackage()
    {
        InitFrontEndEngine();
        Files.Add(DemoHudPackage(kName));
        TheRaceParameters = RaceParameters{};
        TheRaceParameters.NumPlayers = 1;
    }
    ~HudTestPackage()
    {
        ShutdownFrontEndEngine();
        TheRaceParameters = RaceParameters{};
    }
    static FEObject *Object(const char *name) { return FEngFindObject(kName, FEHashUpper(name)); }
    // The String's shown text, narrowed.
    static std::string Text(const FEObject *o)
    {
        std::string s;
        if (o != nullptr && o->WideText != nullptr)
            for (const uint16_t *c = o->WideText; *c != 0; c++) s += (char)*c;
        return s;
    }
};

// Whether a step starts a script on an object: the running script's clock is aged before the step
// (HudAgeScript), so a start, or a restart of the running script, shows as the named script's clock
// back at 0 after it.
inline void HudAgeScript(FEObject *o)
{
    if (o != nullptr && o->CurrentScript != nullptr) o->CurrentScript->Time = 1;
}
inline bool HudScriptStarted(const FEObject *o, const char *name)
{
    return o != nullptr && o->CurrentScript != nullptr && o->CurrentScript->Time == 0 &&
           o->CurrentScript->NameHash == FEHashUpper(name);
}
