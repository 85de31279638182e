#pragma once
// The career race launch: the race set-up record filled from a career event record (its first
// race's track and direction, laps, traffic and the race kind's flags), the player's career car
// as the human driver, the event's listed opponents, traffic and the grid. The crib's world map
// starts an event this way straight from the front end.
struct CareerEventRecord;

// Fills the race set-up record for the event (no game-flow call); a null event does nothing.
void LaunchCareerEventRace(const CareerEventRecord *event);
// The world map's start of an event: the intro over, the event's race set up with the entrants'
// started-from-map flag cleared, the players' ports copied, the race marked a career race, then
// the started-from-map flag set (such a race earns no reward or score and plays no end scene).
void SetUpCareerRace(const CareerEventRecord *event);
// The same set-up for the race of an event engaged in free roam (the track switch after the race
// dialog): the started-from-map flag stays clear, so a first win pays the event's reward.
void SetUpEngagedCareerRace(const CareerEventRecord *event);
