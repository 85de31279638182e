/*
 * Holds the table of calls through which tuning reaches the rest of the program, filled with
 * harmless defaults until others are installed.
 */
#include "customization/tuning/TuningLinks.h"

static void KeepPause(bool) {}
static void NoLaunch(int) {}
static void NoLobby(int) {}
static void NoDynoRun() {}
static float DynoRunOver()
{
    return 1.0f;
}

static const TuningLinks sDefaultTuningLinks = {KeepPause, NoLaunch, NoLobby, NoDynoRun, DynoRunOver, NoDynoRun};

TuningLinks gTuningLinks = sDefaultTuningLinks;

void ResetTuningLinks()
{
    gTuningLinks = sDefaultTuningLinks;
}
