#pragma once
// Counts the scripts started on front-end objects while it is alive, through the engine's script
// start hook (sets may nest; each sees every start).
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"

#include <utility>
#include <vector>

class FEngScriptStarts
{
public:
    FEngScriptStarts()
    {
        mOuter = sCurrent;
        sCurrent = this;
        mHook = gFEngScriptStartHook;
        gFEngScriptStartHook = CountStart;
    }
    ~FEngScriptStarts()
    {
        gFEngScriptStartHook = mHook;
        sCurrent = mOuter;
    }
    FEngScriptStarts(const FEngScriptStarts &) = delete;
    FEngScriptStarts &operator=(const FEngScriptStarts &) = delete;

    // The number of times the script was started on the object since this counter was made.
    int Count(const FEObject *o, const char *script) const
    {
        const uint32_t hash = FEHashUpper(script);
        int n = 0;
        for (const auto &start : mStarts)
            n += start.first == o && start.second == hash ? 1 : 0;
        return n;
    }

private:
    static void CountStart(FEObject *o, uint32_t script)
    {
        for (FEngScriptStarts *set = sCurrent; set != nullptr; set = set->mOuter)
            set->mStarts.emplace_back(o, script);
    }

    static inline FEngScriptStarts *sCurrent = nullptr;
    FEngScriptStarts *mOuter = nullptr;
    void (*mHook)(FEObject *, uint32_t) = nullptr;
    std::vector<std::pair<const FEObject *, uint32_t>> mStarts;
};
