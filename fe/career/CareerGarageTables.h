// STAND-IN: the front end's current car, until the front end keeps it. The career database's
// tables (sponsors, unlock categories, strings, extra cars) are in CareerDatabase.h; the unlock
// category of a slot and part and the price of a part are in CareerUnlocks.h.
#pragma once

#include "fe/career/CareerDatabase.h"

#include <cstddef>
#include <cstdint>

enum
{
    UNLOCK_CATEGORY_DECALS = 76,
};

// The career database hands its string pool over; null forgets it.
bool LoadCareerStrings(const void *strings, uint32_t size);

// The front end's current car key and whether it has been set.
struct FrontEndCurrentCarRecord
{
    uint32_t Key;
    uint8_t IsSet;
};
extern FrontEndCurrentCarRecord FrontEndCurrentCar;

// Points the garage's links at these tables (start-up).
void InstallCareerGarageLinks();
