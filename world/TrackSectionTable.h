#pragma once
// The track's section table: one record whose body is an array of section
// records, indexed by the section number folded by GetSectionIndex. The world
// collider's section switch and the streamer's registration of loaded
// sections look sections up through it.
#include <cstdint>

struct TrackSection;

enum
{
    // Entries of the table per section letter.
    TRACK_SECTIONS_PER_LETTER = 20,
};

// Sections per letter of the loaded track; numbers from this count up to
// twice it name the collision data of the same sections (10 at start).
extern int32_t SectionBankSize;

// 0 for section 0; otherwise a number whose last two digits r satisfy
// k <= r < 2k (k the bank size) is first lowered by k, then the index is
// (n / 100 - 1) * 20 + n % 100.
int GetSectionIndex(int sectionNumber);

struct TrackSectionTable
{
    TrackSection **Sections;  // the table's body
    int32_t NumSections;      // entries in the body

    // The section record of a section number; null when the number falls
    // outside the table or no table is loaded.
    static TrackSection *GetSection(int sectionNumber);
};

extern TrackSectionTable TheTrackSectionTable;
