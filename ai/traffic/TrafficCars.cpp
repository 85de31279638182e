// STAND-IN: see the header.
#include "ai/traffic/TrafficCars.h"

static bool sRunning = true;
static int sResumes;

void SuspendTrafficCars()
{
    sRunning = false;
}

void ResumeTrafficCars()
{
    sRunning = true;
    sResumes++;
}

bool AreTrafficCarsRunning()
{
    return sRunning;
}

int CountTrafficResumes()
{
    return sResumes;
}

void ResetTrafficCarsRecord()
{
    sRunning = true;
    sResumes = 0;
}
