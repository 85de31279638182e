// The race side of an online race: the start, the racers' ends and the results.
#include "race/OnlineRaceManager.h"

#include "base/WorldTime.h"

// STAND-IN: the race rules' race replaces these; until then the start only changes the match state.
void OnlineRaceManager::UpdateRacing() { RunPeriodicTasks(); }
bool OnlineRaceManager::IsRaceSeenOver() const { return true; }
void OnlineRaceManager::BeginRace() {}
void OnlineRaceManager::StartPreRace() { State = ONLINE_STATE_WAITING; }
void OnlineRaceManager::StartRace() { State = ONLINE_STATE_RACING; }
bool OnlineRaceManager::ReportFinish(int, int, bool, int) { return true; }
void OnlineRaceManager::OnRacerLeft(int, bool) {}
void OnlineRaceManager::EndRace(bool) { State = ONLINE_STATE_OVER; }
int OnlineRaceManager::SendResults() { return 0; }
bool OnlineRaceManager::AllRacersDone() const { return State == ONLINE_STATE_OFF; }
void OnlineRaceManager::UpdateLocalRacer(float) {}
void OnlineRaceManager::UpdateGetAway() {}
