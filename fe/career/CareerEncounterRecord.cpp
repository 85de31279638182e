// STAND-IN: see the header.
#include "fe/career/CareerEncounterRecord.h"

#include "ai/AIEncounterLinks.h"

CareerEncounterRecord TheCareerEncounterRecord;

void InstallCareerEncounterLinks()
{
    AIEncounterLinks &l = gAIEncounterLinks;
    l.GetReadyEncounter = [](int *count, RideInfo *rides) {
        CareerEncounterRecord &r = TheCareerEncounterRecord;
        // The caller's count and rides stay untouched when nothing is ready.
        if (!r.Ready) return false;
        *count = r.OpponentCount;
        // Copies every slot, not just the first OpponentCount, so AI_ENCOUNTER_RIDES must not
        // exceed the record's three rides.
        for (int i = 0; i < AI_ENCOUNTER_RIDES; i++) rides[i] = r.Rides[i];
        return true;
    };
    l.AcceptsChallenge = [] { return TheCareerEncounterRecord.AcceptsChallenge != 0; };
    l.SetChallenger = [](int player, Car *car) {
        if (player >= 0 && player < 2) TheCareerEncounterRecord.Challengers[player] = car;
    };
    l.ResetEncounter = [] {
        CareerEncounterRecord &r = TheCareerEncounterRecord;
        // A reset withdraws the offer but keeps the rides, AcceptsChallenge and the challengers.
        r.Ready = 0;
        r.OpponentCount = 0;
        r.Resets++;
    };
}
