// The stored view mode: which player, mirror and split views the movers ask
// for. The frame render takes it at the start of each frame.
#include "render/passes/RenderFrame.h"
#include "render/views/eView.h"

static int sViewMode;

int eGetViewMode() { return sViewMode; }
void eSetViewMode(int mode) { sViewMode = mode; }

void eComputeViewMode()
{
    const bool v1 = eGetView(1)->HasMover(), v2 = eGetView(2)->HasMover(), v3 = eGetView(3)->HasMover();
    if (v1 && v2)
        sViewMode = VIEW_MODE_SPLIT;
    else if (v1 && v3)
        sViewMode = VIEW_MODE_PLAYER_MIRROR;
    else if (v1)
        sViewMode = VIEW_MODE_PLAYER;
    else
        sViewMode = VIEW_MODE_NONE;
}
