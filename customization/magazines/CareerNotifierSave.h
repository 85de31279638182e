#pragma once
// The career notifier's saved part: the 400 bytes the profile's career block carries for it. What
// outlives a session is kept (the once-per-career cue flags, the schedule, the announced subjects
// and the showcase state); the clocks, the per-kind post gates, the neighbourhood announcement and
// a pending notification belong to the run and start afresh when the bytes are read.
#include <cstdint>

struct CareerNotifier;

enum
{
    CAREER_NOTIFIER_SAVED_BYTES = 400,
    CAREER_NOTIFIER_SAVED_USED = 390, // the rest is written as zeros and not read
};

// Writes the notifier's saved part (CAREER_NOTIFIER_SAVED_BYTES bytes).
void WriteCareerNotifierSaved(const CareerNotifier &notifier, uint8_t *out);
// A notifier from saved bytes: its run-time fields fresh, the saved ones read and held to their
// ranges (flags 0 or 1, the subject count at most 64, the stage announcement 0..3, a scheduled
// slot of a kind outside 1..15 free, a slot's delay within an hour either way, a negative
// announced stage 0).
void ReadCareerNotifierSaved(CareerNotifier *notifier, const uint8_t *in);
