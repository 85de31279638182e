// What the shops read of the career: the magazine records of the career database (the project's
// sub-chunk 0x34A21 of 64-byte records, the last of which is the default record), whether a
// magazine is unlocked, the rating points of a part (the points of its unlock category's level)
// and the player's car in the race options.
// STAND-IN: the magazine unlock list and the rating points, until the career save data and the
// unlock categories are built.
#pragma once

#include "fe/career/CareerDatabase.h"

#include <cstdint>

struct CarPart;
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

// The rating points of a part: those of its unlock category at its level (0 at level 0).
int GetPartRatingValue(int carType, int slot, const CarPart *part);

// Points the customisation model's career links at these tables and the profile's race options
// (start-up).
void InstallCareerCustomizationLinks();
