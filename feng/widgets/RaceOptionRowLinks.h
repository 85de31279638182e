#pragma once
// What the race option rows ask of the career above the front-end engine: its event-based unlock
// test of a track under a race-mode mask (1 offline), which decides whether the direction row is
// offered. The career installs it at start-up; until then every track counts as unlocked.
struct RaceOptionRowLinks
{
    bool (*IsTrackUnlockedByEvents)(int flags, int trackNumber);
};
extern RaceOptionRowLinks gRaceOptionRowLinks;

// Puts every entry back to its neutral answer.
void ResetRaceOptionRowLinks();
