/*
 * Keeps two replaceable callbacks that start as, and reset to, a no-op rather than null.
 */
#include "shell/services/GameFlowLinks.h"

static void DoNothing() {}

GameFlowLinks gGameFlowLinks = {DoNothing, DoNothing};

void ResetGameFlowLinks()
{
    gGameFlowLinks.BeginLoadingRegion = DoNothing;
    gGameFlowLinks.RequestExitDemoMarketing = DoNothing;
}
