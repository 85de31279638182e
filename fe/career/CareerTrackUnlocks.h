#pragma once
// Which tracks the career has opened for the quick race: a track is open once some career event
// that races on it is won, or when the event's race entry opens the track without the win. The
// quick-race track select and race option rows ask with a race-mode mask (bit 0 offline, bits
// 1-2 free roam, bits 3-8 online); the unlock-all switch opens every track.

struct CareerEventRecord;

// Whether an event lets its race on the track into the quick race: a null event does; else the
// event's race entry for the track with flag bit 1, or the event completed.
bool IsTrackEntryOpen(const CareerEventRecord *event, int trackNumber);
// Whether some career event with a race entry on the track passes IsTrackEntryOpen.
bool IsTrackOpenedByCareer(int trackNumber);
// The quick race's test of a track under a race-mode mask; the answers of the groups present
// are or-ed (the free-roam group always answers yes).
bool IsTrackUnlockedByEvents(int flags, int trackNumber);

// Points the race option rows' track test at IsTrackUnlockedByEvents (start-up).
void InstallCareerRaceOptionRowLinks();
