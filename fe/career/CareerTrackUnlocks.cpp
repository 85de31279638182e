/*
 * Decides whether career progress opens a track for a race mode. The mode test asks for a search
 * over the events on the track, and that search stops at the first event that passes the per-event
 * test. Completion is read from the global career save, and the mode test reaches the option rows
 * through a function pointer.
 */
#include "fe/career/CareerTrackUnlocks.h"

#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/PartUnlockTests.h"
#include "feng/widgets/RaceOptionRowLinks.h"

// Flag of a race entry that lets its track into the quick race before the event is won.
static const uint8_t RACE_ENTRY_OPENS_TRACK = 0x2;

bool IsTrackEntryOpen(const CareerEventRecord *event, int trackNumber)
{
    if (event == nullptr)
        return true;
    // The cap keeps a stored count above the array size from reading past Races.
    const int races = event->RaceCount < (int)CAREER_EVENT_MAX_RACES ? (int)event->RaceCount : (int)CAREER_EVENT_MAX_RACES;
    for (int r = 0; r < races; r++)
    {
        const CareerRaceEntry &race = event->Races[r];
        if (race.TrackNumber == trackNumber && (race.Flags & RACE_ENTRY_OPENS_TRACK) != 0)
            return true;
    }
    return TheCareerSaveData.TestEventEntry(event->Key);
}

bool IsTrackOpenedByCareer(int trackNumber)
{
    // Null starts the search and each found event continues it; a track without events stays
    // closed.
    for (const CareerEventRecord *event = FindNextCareerEventOnTrack(nullptr, trackNumber); event != nullptr;
         event = FindNextCareerEventOnTrack(event, trackNumber))
    {
        if (IsTrackEntryOpen(event, trackNumber))
            return true;
    }
    return false;
}

bool IsTrackUnlockedByEvents(int flags, int trackNumber)
{
    if (gUnlockAllSwitch != 0)
        return true;
    bool unlocked = false;
    // This group assigns the answer and the later ones can only add to it, so a mask with none of
    // the groups gives false.
    if ((flags & RACE_MODE_OFFLINE) != 0)
        unlocked = IsTrackOpenedByCareer(trackNumber);
    if ((flags & RACE_MODE_CAREER) != 0)
        unlocked = true;
    if ((flags & RACE_MODE_ONLINE) != 0)
        unlocked = unlocked || IsTrackOpenedByCareer(trackNumber);
    return unlocked;
}

void InstallCareerRaceOptionRowLinks()
{
    gRaceOptionRowLinks.IsTrackUnlockedByEvents = IsTrackUnlockedByEvents;
}
