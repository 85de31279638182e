#pragma once
// The career's free-roam one-on-one encounters: the opponents' rides and the invitation that
// arms an encounter and shows or hides its pop-up.
#include "cars/ride/RideInfo.h"

#include <cstdint>

enum
{
    CAREER_ENCOUNTER_RIDES = 3,
    // Invitation states.
    CAREER_INVITATION_IDLE = 0,
    CAREER_INVITATION_ARMED = 1,
    CAREER_INVITATION_SHOWN = 2,
    CAREER_INVITATION_HIDDEN = 3,
    // The result code of an armed invitation.
    CAREER_INVITATION_RESULT_ARMED = 7,
};

struct RandomEncounterCars
{
    RideInfo Rides[CAREER_ENCOUNTER_RIDES];
    int32_t ResultCode;      // CAREER_INVITATION_RESULT_ARMED once armed
    float InvitationTime;    // seconds left; 30.0 after reset
    int32_t InvitationState; // CAREER_INVITATION_*

    // The ride of opponent 0..2; null outside.
    RideInfo *GetEncounterRide(int index);
    void ClearInvitation();
    int GetInvitationResult() const { return ResultCode; }
    bool IsInvitationShown() const { return InvitationState == CAREER_INVITATION_SHOWN; }
    // Shows or hides the HUD's invitation pop-up.
    void SetInvitationPopup(bool show);
    // Once a frame: in free roam while racing, the time left runs down by the frame's time step
    // and an idle invitation is armed.
    void UpdateInvitation();
    // Whether an encounter is armed; never in the career's first stage while its third career flag
    // holds encounters back.
    bool IsEncounterArmed() const;
    // Whether the player is free for an encounter: no engaged task, and not held back as above.
    bool IsEngagedTaskFree() const;
};

// What the encounters ask of the HUD above this library: the invitation pop-up shown or hidden.
// The program installs it at start-up; until then nothing is shown.
struct CareerHudLinks
{
    void (*ShowInvitationPopup)(bool show);
};
extern CareerHudLinks gCareerHudLinks;

// Puts the links back to showing nothing.
void ResetCareerHudLinks();

// Installs the encounter record of the career's save data behind the AI's encounter links: an
// armed invitation offers the rides that carry a car, the challenge is taken while no task is
// engaged, a challenger shows the invitation pop-up (none hides it), and the reset clears the
// invitation.
void InstallCareerEncounterLinks();
