/*
 * Runs the invitation to a free-roam encounter and offers it to the AI through gAIEncounterLinks.
 * UpdateInvitation arms an idle invitation, the AI can then fetch the rides, and naming a
 * challenger moves the state on to shown or hidden. A reset makes it idle, so the next update in
 * free roam arms it again. The installed links all work on TheCareerSaveData, and the pop-up is
 * reached through gCareerHudLinks.
 */
#include "fe/career/CareerEncounters.h"

#include "ai/AIEncounterLinks.h"
#include "fe/career/CareerRaceResults.h"
#include "fe/career/CareerSaveData.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

static void NoPopup(bool) {}

// A function that does nothing, rather than null, lets SetInvitationPopup call the link without a
// test.
CareerHudLinks gCareerHudLinks = {NoPopup};

void ResetCareerHudLinks()
{
    gCareerHudLinks.ShowInvitationPopup = NoPopup;
}

RideInfo *RandomEncounterCars::GetEncounterRide(int index)
{
    return index >= 0 && index < CAREER_ENCOUNTER_RIDES ? &Rides[index] : nullptr;
}

void RandomEncounterCars::ClearInvitation()
{
    InvitationTime = 0.0f;
    InvitationState = CAREER_INVITATION_IDLE;
}

void RandomEncounterCars::SetInvitationPopup(bool show)
{
    gCareerHudLinks.ShowInvitationPopup(show);
    // Either value ends the armed state, so GetReadyEncounter offers nothing more until
    // ClearInvitation and a new arming.
    InvitationState = show ? CAREER_INVITATION_SHOWN : CAREER_INVITATION_HIDDEN;
}

void RandomEncounterCars::UpdateInvitation()
{
    if (gGameFlowLinks.GetState() != GAME_FLOW_STATE_RACING || !IsRaceType0())
        return;
    InvitationTime -= TheFrameClock.TimeStep;
    if (InvitationState == CAREER_INVITATION_IDLE)
    {
        InvitationState = CAREER_INVITATION_ARMED;
        ResultCode = CAREER_INVITATION_RESULT_ARMED;
    }
}

// The career's first stage with its third flag set holds encounters back.
static bool HeldBack()
{
    const CareerSaveData &s = TheCareerSaveData;
    return TheFEDatabase.IsCareerMode() && s.CurrentStage == 0 && s.CareerFlags[2] != 0;
}

bool RandomEncounterCars::IsEncounterArmed() const
{
    return !HeldBack() && InvitationState == CAREER_INVITATION_ARMED;
}

bool RandomEncounterCars::IsEngagedTaskFree() const
{
    return !HeldBack() && TheCareerSaveData.Engage.Task == nullptr;
}

void InstallCareerEncounterLinks()
{
    AIEncounterLinks &l = gAIEncounterLinks;
    l.GetReadyEncounter = [](int *count, RideInfo *rides) {
        RandomEncounterCars &e = TheCareerSaveData.Encounters;
        if (!e.IsEncounterArmed()) return false;
        *count = 0;
        for (int i = 0; i < AI_ENCOUNTER_RIDES && i < CAREER_ENCOUNTER_RIDES; i++)
        {
            rides[i] = e.Rides[i];
            // Every ride is copied to its own slot, but only those with a car type of 0 or more
            // count: types 12, -1 and -1 give 1.
            if (e.Rides[i].GetCarType() >= 0) (*count)++;
        }
        return true;
    };
    l.AcceptsChallenge = [] { return TheCareerSaveData.Encounters.IsEngagedTaskFree(); };
    l.SetChallenger = [](int player, Car *car) {
        if (player >= 0 && player < 2) TheCareerSaveData.Encounters.SetInvitationPopup(car != nullptr);
    };
    l.ResetEncounter = [] { TheCareerSaveData.Encounters.ClearInvitation(); };
}
