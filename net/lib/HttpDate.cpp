#include "net/lib/HttpDate.h"

#include "net/lib/TagFieldTime.h"

#include <cstring>

static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

static bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

static bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HttpDateParse(const char *text, BrokenDownTime *time)
{
    if (time == nullptr) return 0;
    time->Second = time->Minute = time->Hour = time->Day = time->Month = time->Year = -1;
    time->Weekday = time->YearDay = time->SummerTime = -1;
    if (text == nullptr) return 0;
    const char *p = text;
    while (*p == ' ' || *p == '\t') p++;
    // Words and numbers in any of the three orders: a word names a weekday or
    // a month; a number followed by ':' starts the time; a number of four
    // digits, or one after the day and month, is the year; the first other
    // number is the day.
    while (*p != 0)
    {
        if (IsLetter(*p))
        {
            const char *word = p;
            while (IsLetter(*p)) p++;
            if (p - word >= 3)
            {
                for (int i = 0; i < 7; i++)
                    if (std::strncmp(word, kDays[i], 3) == 0 && time->Weekday < 0) time->Weekday = i;
                for (int i = 0; i < 12; i++)
                    if (std::strncmp(word, kMonths[i], 3) == 0 && time->Month < 0) time->Month = i;
            }
            continue;
        }
        if (IsDigit(*p))
        {
            int n = 0;
            int digits = 0;
            while (IsDigit(*p))
            {
                if (digits < 9) n = n * 10 + (*p - '0');
                digits++;
                p++;
            }
            if (*p == ':' && time->Hour < 0)
            {
                time->Hour = n;
                p++;
                int m = 0;
                while (IsDigit(*p))
                {
                    if (m < 1000) m = m * 10 + (*p - '0');
                    p++;
                }
                time->Minute = m;
                if (*p == ':')
                {
                    p++;
                    int s = 0;
                    while (IsDigit(*p))
                    {
                        if (s < 1000) s = s * 10 + (*p - '0');
                        p++;
                    }
                    time->Second = s;
                }
                continue;
            }
            if (time->Day < 0 && digits <= 2)
            {
                time->Day = n;
                continue;
            }
            if (time->Year < 0)
            {
                int year = n;
                if (digits <= 3) year = year < 50 ? 2000 + year : 1900 + year;
                time->Year = year > 1900 ? year - 1900 : year;
            }
            continue;
        }
        p++;
    }
    return 0;
}
