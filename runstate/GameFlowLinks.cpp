/*
 * Starts every link on a stub, so callers can go through the table without a null check before
 * anything is installed.
 */
#include "runstate/GameFlowLinks.h"

static void DoNothing() {}
static int NoState() { return -1; }

GameFlowLinks gGameFlowLinks = {DoNothing, DoNothing, DoNothing, NoState, DoNothing};

void ResetGameFlowLinks()
{
    gGameFlowLinks.BeginLoadingRegion = DoNothing;
    gGameFlowLinks.RequestExitDemoMarketing = DoNothing;
    gGameFlowLinks.BeginUnloadingFrontEnd = DoNothing;
    gGameFlowLinks.GetState = NoState;
    gGameFlowLinks.RequestExit = DoNothing;
}
