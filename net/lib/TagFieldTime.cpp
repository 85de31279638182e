/*
 * Converts between a count of seconds since 1970 and UTC calendar fields with integer arithmetic
 * alone, keeping no state. The forward direction takes off whole years, then whole months; the
 * reverse has no formula of its own and searches for the second whose breakdown matches, so both
 * follow the same leap-year rule.
 */
#include "net/lib/TagFieldTime.h"

static bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void TagFieldTimeBreakDown(uint32_t seconds, BrokenDownTime *out)
{
    const uint32_t daySeconds = seconds % 86400u;
    uint32_t days = seconds / 86400u;
    out->Second = (int32_t)(daySeconds % 60);
    out->Minute = (int32_t)(daySeconds / 60 % 60);
    out->Hour = (int32_t)(daySeconds / 3600);
    int year = 1970;
    for (;;)
    {
        const uint32_t yearDays = IsLeap(year) ? 366 : 365;
        if (days < yearDays) break;
        days -= yearDays;
        year++;
    }
    out->Year = year - 1900;
    out->YearDay = (int32_t)days;
    int month = 0;
    for (;;)
    {
        // Index 1 is February, which gains the leap day: day 59 of 1972 leaves 28 after January,
        // and 28 < 29 makes it February 29.
        const uint32_t monthDays = (uint32_t)kMonthDays[month] + (month == 1 && IsLeap(year) ? 1 : 0);
        if (days < monthDays || month == 11) break;
        days -= monthDays;
        month++;
    }
    out->Month = month;
    out->Day = (int32_t)days + 1;
    out->Weekday = 0;
    out->SummerTime = 0;
}

// -1, 0 or 1 as a is before, equal to or after b, field by field.
static int CompareTimes(const BrokenDownTime &a, const BrokenDownTime &b)
{
    const int32_t av[6] = {a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second};
    const int32_t bv[6] = {b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second};
    for (int i = 0; i < 6; i++)
        if (av[i] != bv[i]) return av[i] < bv[i] ? -1 : 1;
    return 0;
}

uint32_t TagFieldTimeSeconds(const BrokenDownTime *time)
{
    // A bisection over the whole unsigned range: the breakdown is monotonic.
    uint32_t low = 0;
    uint32_t high = 0xFFFFFFFFu;
    while (low <= high)
    {
        // Halving before adding avoids overflow; the last term restores the unit lost when both
        // are odd: 3 and 5 give 1 + 2 + 1 = 4.
        const uint32_t mid = low / 2 + high / 2 + (low & high & 1u);
        BrokenDownTime t;
        TagFieldTimeBreakDown(mid, &t);
        const int order = CompareTimes(t, *time);
        if (order == 0) return mid;
        if (order < 0)
        {
            // Without this stop low would wrap to 0 and restart the search.
            if (mid == 0xFFFFFFFFu) break;
            low = mid + 1;
        }
        else
        {
            if (mid == 0) break;
            high = mid - 1;
        }
    }
    return 0;
}
