#pragma once
// Section numbers: a track section is named by a letter and a number and stored
// as the 16-bit value letter index x 100 + number (A = 1), shown "%c%d". With N
// the drivable sections per letter plus one (from the visible-section header, 10
// until it is loaded), the letters A..T hold the drivable sections 1..N-1 and
// their collision data under the same number + N; the letters X, Y and Z (24xx,
// 25xx, 26xx) hold geometry, texture and everywhere-drawn sections.

const int SECTION_LETTERS = 20;           // A..T
const int SECTION_TABLE_SIZE = 520;       // the section tables of collision and streaming
const int SECTION_NUMBER_LIMIT = 2800;    // the section slot table
const int DEFAULT_SECTIONS_PER_LETTER = 10;

// N: the number of drivable sections per letter plus one.
int GetSectionsPerLetter();
// Set from the visible-section header; values outside 2..50 are refused and
// leave the default.
void SetSectionsPerLetter(int n);

// "%c%d" for a number greater than 0, "--" otherwise. The text lives in one of
// four 16-byte buffers used in rotation, so it stays valid for four more calls.
const char *FormatSectionNumber(int number);

// A..T with a number in 1..N-1.
bool IsDrivableSection(int number);
// A..T with a number in N..2N-1.
bool IsCollisionSection(int number);
// The drivable section of a collision number (number - N), or the number itself.
int GetDrivableSectionNumber(int number);

// The index in the 520-slot section tables: 20 x letter + number - 20 with a
// number in [N, 2N) folded down by N; 0 for number 0; -1 when the number falls
// outside the tables.
int SectionNumberToIndex(int number);
