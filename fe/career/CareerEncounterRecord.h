#pragma once
// The career's random-encounter record as the AI's encounters see it: an offered encounter
// (opponent count and rides), whether a challenge is taken now, and each player's challenger.
// STAND-IN: the career's encounter record and its offers replace this; it offers what a test
// or the caller puts in it and keeps what it is told.
#include "cars/ride/RideInfo.h"

#include <cstdint>

class Car;

struct CareerEncounterRecord
{
    uint8_t Ready;
    int32_t OpponentCount;
    RideInfo Rides[3];
    uint8_t AcceptsChallenge;
    Car *Challengers[2];
    int32_t Resets;
};

extern CareerEncounterRecord TheCareerEncounterRecord;

// Installs the record behind the AI's encounter links.
void InstallCareerEncounterLinks();
