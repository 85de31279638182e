// STAND-IN: see the header.
#include "world/scenery/ViewTreatment.h"

static ViewTreatment sTreatments[11];

ViewTreatment *GetViewTreatment(int view)
{
    // Views 1 to 7, 9 and 10 index the table directly; entries 0 and 8 are never returned.
    if (view < 1 || view > 10 || view == 8) return nullptr;
    return &sTreatments[view];
}

void PrepareHorizonFog(int) {}

uint32_t GetHorizonFogColour(int, int) { return 0x8C9BAA; }
