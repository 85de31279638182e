#pragma once
// What the race asks of the online race side: the match state that lets the
// countdown begin, the synchronised pre-race, and the results it may refuse.
// STAND-IN: the online race's start, results and retirement replace these; until then the match is always ready and every result accepted.
struct RacingCar;

// The online race manager's match state (5: the countdown may run, 4: wait).
int GetOnlineRaceState();
// Asks the manager to begin its synchronised pre-race.
void BeginOnlinePreRace();
// Reports a racer's result; false when the online race refuses it.
bool ReportOnlineResult(RacingCar *racer);
