// STAND-IN: see the header.
#include "anim/NISDirector.h"

static bool sPending = false;
static bool sPlaying = false;

bool NISDirector::IsEventScenePending()
{
    return sPending;
}

bool NISDirector::IsEventScenePlaying()
{
    return sPlaying;
}

void NISDirector::SetEventSceneState(bool pending, bool playing)
{
    sPending = pending;
    sPlaying = playing;
}
