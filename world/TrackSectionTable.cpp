/*
 * Maps section numbers to entries of one global table and returns null for an index outside it.
 */
#include "world/TrackSectionTable.h"

int32_t SectionBankSize = 10;
TrackSectionTable TheTrackSectionTable = {nullptr, 0};

int GetSectionIndex(int sectionNumber)
{
    if (sectionNumber == 0) return 0;
    int n = sectionNumber;
    const int r = n % 100;
    // With a bank of 10, 215 is lowered to 205 and the index becomes (2 - 1) * 20 + 5 = 25.
    if (r >= SectionBankSize && r < 2 * SectionBankSize) n -= SectionBankSize;
    return (n / 100 - 1) * TRACK_SECTIONS_PER_LETTER + n % 100;
}

TrackSection *TrackSectionTable::GetSection(int sectionNumber)
{
    const TrackSectionTable &t = TheTrackSectionTable;
    const int index = GetSectionIndex(sectionNumber);
    if (t.Sections == nullptr || index < 0 || index >= t.NumSections) return nullptr;
    return t.Sections[index];
}
