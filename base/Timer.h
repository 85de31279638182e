// Race clocks, lap times, countdowns and time-outs: a signed count of 1/4000 s
// ticks, with 0 meaning not set (or expired) and 0x7FFFFFFF meaning infinite.
#pragma once

#include <cstdint>

static const int32_t TIMER_TICKS_PER_SECOND = 4000;
static const int32_t TIMER_INFINITE = 0x7FFFFFFF;

// Flag bits of FormatTime and Timer::Print.
enum
{
    TIME_TEXT_NEGATIVE = 1,    // a '-' sign
    TIME_TEXT_SIGNED = 2,      // always show a sign ('+' when not negative)
    TIME_TEXT_ZEROS = 4,       // "0" template rather than "-" template
    TIME_TEXT_GROW_SIGN = 8,   // grow the text for the sign instead of dropping its last character
};

struct Timer
{
    int32_t Ticks;

    Timer() : Ticks(0) {}
    explicit Timer(int32_t ticks) : Ticks(ticks) {}

    bool IsSet() const { return Ticks != 0 && Ticks != TIMER_INFINITE; }
    bool IsInfinite() const { return Ticks == TIMER_INFINITE; }
    float GetSeconds() const { return (float)Ticks * 0.00025f; }

    // Sets the timer from seconds, rounding to the nearest tick; returns the ticks.
    int32_t SetTime(float seconds);
    Timer SetSeconds(float seconds);

    // Counts down by dt seconds; true while the timer still holds a finite, non-zero time.
    bool CountDown(float dt);

    void Split(int *hours, int *minutes, int *seconds, int *milliseconds) const;

    // Prints the time as "m:ss.hh" style text; out must hold at least 11 characters.
    void Print(char *out, int flags) const;

    float RoundToMultiple(float step) const;
    void SnapToMultiple(float step);
};

// Writes a time as text from its parts with the current language's separators.
void FormatTime(char *out, int flags, int hours, int minutes, int seconds, int hundredths);

// The same with an explicit language number (0 English, 2 German, 5 Dutch, 6 Swedish, ...).
void FormatTimeInLanguage(char *out, int language, int flags, int hours, int minutes, int seconds,
                          int hundredths);

// The world time step is counted in units of 1/1800 s.
float StepUnitsToSeconds(int units);
