#include "base/Timer.h"

#include "base/TimerLinks.h"

#include <cmath>
#include <cstdint>
#include <cstring>


// Ticks beyond the 32-bit range (or from a NaN) do not exist: the value is
// held at the largest finite time of its sign, and a NaN gives 0.
static int32_t TicksFromDouble(double ticks)
{
    if (!(ticks == ticks))
        return 0;
    if (ticks >= (double)(TIMER_INFINITE - 1))
        return TIMER_INFINITE - 1;
    if (ticks <= (double)INT32_MIN)
        return INT32_MIN;
    return (int32_t)ticks;
}

int32_t Timer::SetTime(float seconds)
{
    Ticks = TicksFromDouble((double)seconds * TIMER_TICKS_PER_SECOND + 0.5);
    return Ticks;
}

Timer Timer::SetSeconds(float seconds)
{
    SetTime(seconds);
    return *this;
}

// The subtraction is done in floating point and then truncated, so a
// one-tick timer expires under any positive step.
bool Timer::CountDown(float dt)
{
    if (Ticks == 0 || Ticks == TIMER_INFINITE)
        return false;
    Ticks = TicksFromDouble((double)Ticks - (double)dt * TIMER_TICKS_PER_SECOND);
    if (Ticks < 0)
    {
        Ticks = 0;
        return false;
    }
    return IsSet();
}

void Timer::Split(int *hours, int *minutes, int *seconds, int *milliseconds) const
{
    int32_t t = Ticks;
    int h = t / 14400000;
    int s = t / TIMER_TICKS_PER_SECOND - h * 3600;
    *hours = h;
    *minutes = s / 60;
    *seconds = s % 60;
    *milliseconds = (t % TIMER_TICKS_PER_SECOND) / 4;
}

void Timer::Print(char *out, int flags) const
{
    if (Ticks == 0 || Ticks == TIMER_INFINITE)
    {
        FormatTime(out, flags, 0, 0, 0, 0);
        return;
    }
    Timer t = *this;
    if (t.Ticks < 0)
    {
        // -INT32_MIN does not exist; the most negative value prints as one tick less.
        t.Ticks = t.Ticks == INT32_MIN ? INT32_MAX - 1 : -t.Ticks;
        flags |= TIME_TEXT_NEGATIVE;
    }
    int h, m, s, ms;
    t.Split(&h, &m, &s, &ms);
    FormatTime(out, flags, h, m, s, ms / 10);
}

// Rounds the time to the nearest whole multiple of step (halves up) and
// returns it in seconds after rounding the tick count up to a whole tick.
float Timer::RoundToMultiple(float step) const
{
    // No multiple of a step of 0 (or of a negative or NaN step) exists: the time stays.
    if (!(step > 0.0f))
        return GetSeconds();
    float q = GetSeconds() / step;
    float whole = floorf(q);
    if (q - whole >= 0.5f)
        whole += 1.0f;
    float ticks = ceilf(step * whole * (float)TIMER_TICKS_PER_SECOND);
    return ticks * 0.00025f;
}

void Timer::SnapToMultiple(float step)
{
    SetTime(RoundToMultiple(step));
}

void FormatTime(char *out, int flags, int hours, int minutes, int seconds, int hundredths)
{
    int language = gTimerLinks.GetCurrentLanguage();
    FormatTimeInLanguage(out, language, flags, hours, minutes, seconds, hundredths);
}

// Writes a field as two digits; the leading field blanks its units when 0
// and its tens when below 10.
static void PutField(char *at, int value, bool leading)
{
    if (value < 0)
        value = 0;
    value %= 100;
    at[0] = (char)('0' + value / 10);
    at[1] = (char)('0' + value % 10);
    if (leading)
    {
        if (value == 0)
            at[1] = ' ';
        if (value < 10)
            at[0] = ' ';
    }
}

void FormatTimeInLanguage(char *out, int language, int flags, int hours, int minutes, int seconds,
                          int hundredths)
{
    bool zeros = (flags & TIME_TEXT_ZEROS) != 0;
    const char *tmpl;
    int leading;
    bool always_shift = false;

    if (hours != 0)
    {
        int at_m = 3, at_s = 6;
        if (language == 2 || language == 3)
            tmpl = zeros ? "00:00:00" : "--:--:--";
        else if (language == 5)
            tmpl = zeros ? "00.00:00" : "--.--:--";
        else if (language == 6 || language == 7)
            tmpl = zeros ? "00.00.00" : "--.--.--";
        else
        {
            tmpl = zeros ? "00h:00:00" : "--h:--:--";
            at_m = 4;
            at_s = 7;
        }
        strcpy(out, tmpl);
        PutField(out, hours, true);
        PutField(out + at_m, minutes, false);
        PutField(out + at_s, seconds, false);
        leading = hours;
    }
    else if (minutes != 0)
    {
        if (language == 4 || language == 5)
            tmpl = zeros ? "00:00,00" : "--:--,--";
        else if (language == 6 || language == 7)
            tmpl = zeros ? "00.00,00" : "--.--,--";
        else
            tmpl = zeros ? "00:00.00" : "--:--.--";
        strcpy(out, tmpl);
        PutField(out, minutes, true);
        PutField(out + 3, seconds, false);
        PutField(out + 6, hundredths, false);
        leading = minutes;
    }
    else if (seconds != 0)
    {
        if (language >= 4 && language <= 7)
            tmpl = zeros ? "00,00" : "--,--";
        else
            tmpl = zeros ? "00.00" : "--.--";
        strcpy(out, tmpl);
        PutField(out, seconds, true);
        PutField(out + 3, hundredths, false);
        leading = seconds;
    }
    else
    {
        if (language >= 4 && language <= 7)
            tmpl = zeros ? "0,00" : "0,--";
        else
            tmpl = zeros ? "0.00" : "0.--";
        strcpy(out, tmpl);
        PutField(out + 2, hundredths, false);
        leading = 0;
        always_shift = true;
    }

    if (!(flags & (TIME_TEXT_NEGATIVE | TIME_TEXT_SIGNED)))
        return;
    if (leading >= 10 || always_shift)
    {
        size_t len = strlen(out);
        memmove(out + 1, out, len + 1);
        if (!(flags & TIME_TEXT_GROW_SIGN))
            out[len] = '\0';
    }
    out[0] = (flags & TIME_TEXT_NEGATIVE) ? '-' : '+';
}

float StepUnitsToSeconds(int units)
{
    return (float)units / 1800.0f;
}
