// What the shops read of the career: the magazine records of the career database (the project's
// sub-chunk 0x34A21 of 64-byte records, the last of which is the default record), whether a
// magazine is unlocked and the player's car in the race options. A part's rating points are the
// unlock categories' (GetCarPartRatingPoints, CareerUnlocks.h).
// STAND-IN: the magazine unlock list, until the career save data keeps the magazines' unlocks.
#pragma once

#include "fe/career/CareerDatabase.h"

#include <cstdint>

struct MagazinePageRecord;

enum
{
    CAREER_MAGAZINE_UNLOCKS = 32,
};

// The career database's loader hands the sub-chunk over; null forgets it. A table that is not
// 4-byte aligned or not a whole number of records is refused (false).
bool LoadCareerMagazines(const void *records, uint32_t size);
// The records (without the default one) and their count; null when none are loaded.
const MagazinePageRecord *GetCareerMagazines(int *count, const MagazinePageRecord **defaultRecord);

// The unlock list: the state of a magazine id (0 when not listed); setting a state lists the id
// (false when the list is full).
int GetMagazineUnlockState(int id);
bool SetMagazineUnlockState(int id, int state);
void ClearMagazineUnlocks();

// Points the customisation model's career links at these tables and the profile's race options
// (start-up).
void InstallCareerCustomizationLinks();
