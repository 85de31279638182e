#include "runstate/GameFlowLinks.h"

static void DoNothing() {}

GameFlowLinks gGameFlowLinks = {DoNothing, DoNothing};

void ResetGameFlowLinks()
{
    gGameFlowLinks.BeginLoadingRegion = DoNothing;
    gGameFlowLinks.RequestExitDemoMarketing = DoNothing;
}
