#pragma once
// Broken-down UTC time of the tag-field date encodings and the HTTP dates.
// Times are seconds since 1970-01-01 00:00:00 UTC in unsigned 32 bits; no
// time zone is applied anywhere.
#include <cstdint>

struct BrokenDownTime
{
    int32_t Second;   // 0..59 (61 accepted on input)
    int32_t Minute;   // 0..59
    int32_t Hour;     // 0..23
    int32_t Day;      // 1..31
    int32_t Month;    // 0..11
    int32_t Year;     // years since 1900
    int32_t Weekday;  // 0..6, filled only by HttpDateParse
    int32_t YearDay;  // 0..365
    int32_t SummerTime;  // always 0
};
static_assert(sizeof(BrokenDownTime) == 36, "nine 32-bit fields");

void TagFieldTimeBreakDown(uint32_t seconds, BrokenDownTime *out);
// The second whose breakdown equals the fields, or 0 when none does (a day
// past the month's end, second 60 or 61).
uint32_t TagFieldTimeSeconds(const BrokenDownTime *time);
