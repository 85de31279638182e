/*
 * Keeps the road bookkeeping that controllers share: the travel direction on the current segment
 * and the remembered junction choices. ChooseLink joins the two sides, asking the derived
 * controller's virtual methods for a decision and storing the answer in Decisions. Calls that
 * touch the car go through the hooks in TheCarControllerLinks, which start out null and are
 * therefore tested before use.
 */
#include "control/CarController.h"

#include "control/CarDriver.h"
#include "base/SnapshotStream.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

CarControllerLinks TheCarControllerLinks = {nullptr, nullptr, nullptr, nullptr};

static const uint32_t kReversingLink = 1u << 23;
static const uint32_t kLinkDirection = 1u << 18;
static const int kRouteEndLink = 3;
// A remembered choice: bits 4..16 hold the link's number; bits 17..31 are left as they were.
static const int kDecisionLinkShift = 4;
// Thirteen bits hold link numbers 0 to 8191.
static const uint32_t kDecisionLinkMask = 0x1FFF;
// Covers bits 0 to 16, the flags and the link number, so a reused word keeps nothing of its former
// choice.
static const uint32_t kDecisionStored = 0x1FFFF;

CarController::CarController(Car *owner)
    : Owner(owner), Driver(nullptr), CurrentSegment(nullptr), TravelDirection(1)
{
    for (uint32_t &d : Decisions)
        d = 0;
}

void CarController::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("CarController");
    // The driver's block is nested only when there is a driver, so the reading controller must
    // have one exactly when the writing controller had.
    if (Driver != nullptr) Driver->DoSnapshot(stream);
    SnapshotRoadSegmentPointer(stream, &CurrentSegment);
    stream->Bytes(Decisions, sizeof(Decisions));
    stream->Value8(&TravelDirection);
    stream->EndBlock();
}

void CarController::ChooseMover(Car *, bool force)
{
    const CarControllerLinks &l = TheCarControllerLinks;
    if (l.GetMoverKind == nullptr || l.SetMover == nullptr) return;
    const int kind = l.GetMoverKind(Owner);
    if (kind == 1 || kind == 3) return;
    // Without a HasPlayer hook the car counts as having no player, and force alone decides.
    const bool player = l.HasPlayer != nullptr && l.HasPlayer(Owner);
    l.SetMover(Owner, player || force ? 1 : 3);
}

void CarController::SetPowerScale(float value)
{
    if (TheCarControllerLinks.SetCatchUpScale != nullptr) TheCarControllerLinks.SetCatchUpScale(Owner, value);
}

void CarController::ResetPowerScale()
{
    SetPowerScale(1.0f);
}

void CarController::OnConnectionPassed(RoadLink *connection)
{
    if (connection != nullptr && (connection->Flags & kReversingLink) != 0) TravelDirection = TravelDirection ? 0 : 1;
}

bool CarController::ChooseLink(RoadLink *link, bool reversed, bool routeFixed)
{
    if (link == nullptr) return false;
    // The link's direction bit must agree with the direction of travel: set when reversed, clear
    // when not.
    const bool eligible = ((link->Flags & kLinkDirection) != 0) == reversed;
    if (!eligible || (int)(link->Flags & 0xF) == kRouteEndLink) return false;
    // The sense is inverted because the imposed decision is asked for by forward travel.
    if (routeFixed) return GetForcedDecision(link, !reversed);
    // Cut to the width stored in a decision word, so the comparison below works on equal terms.
    const uint32_t number = (uint32_t)TheRoadNetwork.GetLinkIndex(link) & kDecisionLinkMask;
    const bool remembered = RemembersDecisions(link);
    if (remembered)
    {
        // A remembered choice returns at once, so the controller is not asked again and
        // OnConnectionChosen does not run a second time.
        for (uint32_t d : Decisions)
            if ((d & DECISION_IN_USE) && ((d >> kDecisionLinkShift) & kDecisionLinkMask) == number)
                return (d & DECISION_TAKE) != 0;
    }
    const bool choice = WantsConnection(link);
    if (choice) OnConnectionChosen(link);
    if (remembered)
    {
        int slot = 0;
        for (int i = 0; i < CONTROLLER_DECISIONS; i++)
            if ((Decisions[i] & DECISION_IN_USE) == 0)
            {
                slot = i;
                break;
            }
        // Link 5, when taken, is stored as 80 + 1 + 2 + 8 = 91; when refused, as 83.
        Decisions[slot] = (Decisions[slot] & ~kDecisionStored) | DECISION_IN_USE | DECISION_WRITTEN |
                          (choice ? (uint32_t)DECISION_TAKE : 0u) | number << kDecisionLinkShift;
    }
    return choice;
}

void CarController::ForgetLinkChoices()
{
    // The link number and the take bit may stay, because a word without the in-use bit is skipped
    // in the search.
    for (uint32_t &d : Decisions)
        d &= ~(uint32_t)(DECISION_IN_USE | DECISION_WRITTEN);
}

void CarController::AlignWithRaceRoute()
{
    if (!TheTrackPathManager.RaceRouteActive || CurrentSegment == nullptr) return;
    const Road *road = CurrentSegment->GetRoad();
    // The direction is set outright, not flipped, so repeated calls do no harm. A segment without
    // a road counts as running along the route.
    TravelDirection = road != nullptr && (road->Flags & ROAD_AGAINST_TRACK) != 0 ? 0 : 1;
}
