#include "customization/tuning/TuningLinks.h"

static void KeepPause(bool) {}
static void NoLaunch(int) {}
static void NoLobby(int) {}

static const TuningLinks sDefaultTuningLinks = {KeepPause, NoLaunch, NoLobby};

TuningLinks gTuningLinks = sDefaultTuningLinks;

void ResetTuningLinks()
{
    gTuningLinks = sDefaultTuningLinks;
}
