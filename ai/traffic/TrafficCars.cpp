/*
 * Passes suspend, resume and hide orders on to the world's teleporter, and keeps the running flag
 * and resume count itself, so both change even when there is no world or teleporter.
 */
#include "ai/traffic/TrafficCars.h"

#include "ai/traffic/TrafficTeleporter.h"
#include "race/world/World.h"

// True from the start, so traffic needs no first resume.
static bool sRunning = true;
static int sResumes;

void SuspendTrafficCars()
{
    sRunning = false;
    if (TheWorld != nullptr && TheWorld->Teleporter != nullptr) TheWorld->Teleporter->ParkAll();
}

void ResumeTrafficCars()
{
    sRunning = true;
    sResumes++;
    if (TheWorld != nullptr && TheWorld->Teleporter != nullptr) TheWorld->Teleporter->WakeAll();
}

void HideTrafficCars()
{
    if (TheWorld != nullptr && TheWorld->Teleporter != nullptr) TheWorld->Teleporter->HideAll();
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
