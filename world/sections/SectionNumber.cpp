/*
 * Splits section numbers into a letter (hundreds) and a number within it, and classifies, prints
 * or indexes them. The current sections-per-letter value decides where drivable numbers end and
 * collision numbers begin, so results can change once SetSectionsPerLetter is called.
 */
#include "world/sections/SectionNumber.h"

#include "base/bPrintf.h"

static int sSectionsPerLetter = DEFAULT_SECTIONS_PER_LETTER;

int GetSectionsPerLetter()
{
    return sSectionsPerLetter;
}

void SetSectionsPerLetter(int n)
{
    // 2N - 1 must stay a number below 100 within a letter.
    sSectionsPerLetter = (n >= 2 && n <= 50) ? n : DEFAULT_SECTIONS_PER_LETTER;
}

const char *FormatSectionNumber(int number)
{
    static char sBuffers[4][16];
    static int sNext;
    char *text = sBuffers[sNext];
    sNext = (sNext + 1) & 3;
    // 305 prints as "C5": 305 / 100 + 64 is the code of 'C'.
    if (number > 0)
        bSNPrintf(text, 16, "%c%d", (char)(number / 100 + 64), number % 100);
    else
        bSNPrintf(text, 16, "--");
    return text;
}

static int Letter(int number)
{
    return number / 100;
}

bool IsDrivableSection(int number)
{
    const int letter = Letter(number), n = number % 100;
    return number > 0 && letter >= 1 && letter <= SECTION_LETTERS && n >= 1 && n < sSectionsPerLetter;
}

bool IsCollisionSection(int number)
{
    const int letter = Letter(number), n = number % 100;
    return number > 0 && letter >= 1 && letter <= SECTION_LETTERS && n >= sSectionsPerLetter &&
           n < 2 * sSectionsPerLetter;
}

int GetDrivableSectionNumber(int number)
{
    // With 10 per letter, 312 becomes 302, while 302 is returned as it is.
    return IsCollisionSection(number) ? number - sSectionsPerLetter : number;
}

int SectionNumberToIndex(int number)
{
    if (number == 0)
        return 0;
    if (number < 0)
        return -1;
    int n = number % 100;
    if (n >= sSectionsPerLetter && n < 2 * sSectionsPerLetter)
        n -= sSectionsPerLetter;
    // With 10 per letter, 302 and 312 both give 20 * 3 + 2 - 20 = 42. A number without a letter,
    // such as 5, gives -15 and is refused.
    const int index = 20 * Letter(number) + n - 20;
    return (index >= 0 && index < SECTION_TABLE_SIZE) ? index : -1;
}
