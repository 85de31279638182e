#include "ai/goals/PathfindingNode.h"

#include "ai/goals/RouteSearch.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "base/bMath.h"
#include "world/roads/RoadNetwork.h"

static const float kMaxAdvance = 10000.0f;
// Segments of no length joined by forced links would never add up to the
// distance limit: the walk also stops after this many steps.
static const int kMaxAdvanceSteps = 100000;
static const float kNoEstimate = 99999.0f;
static const float kGoalHeight = 4.0f;

bool PathfindingAdmitsSegment(const RoadSegment *segment, int mode)
{
    static const uint32_t kAdmission[PATHFINDING_MODES] = {SEGMENT_CLASS0_FORWARD, SEGMENT_CLASS1_FORWARD,
                                                           SEGMENT_CLASS2_FORWARD};
    return mode >= 0 && mode < PATHFINDING_MODES && (segment->Flags & kAdmission[mode]) != 0;
}

// The link's kind for the mode: the low nibble, the next one in mode 1.
static int PathfindingLinkKind(const RoadLink *link, int mode)
{
    return mode == PATHFINDING_MODE_TRAFFIC ? (int)((link->Flags >> LINK_TYPE_SHIFT_CLASS1) & 0xF)
                                            : (int)(link->Flags & LINK_TYPE_MASK_CLASS02);
}

// A link the mode must take: kind 2 (mode 2 also kind 8).
static bool PathfindingIsForced(const RoadLink *link, int mode)
{
    const int kind = PathfindingLinkKind(link, mode);
    return kind == LINK_CONNECTION || (mode == PATHFINDING_MODE_HUMAN && kind == LINK_CONNECTION_CLASS2);
}

// A link the mode never offers as a choice: 5 and 10, and 7 and 8 (mode 1
// only 7; mode 2 only 7, its 8 being forced).
static bool PathfindingIsIgnored(const RoadLink *link, int mode)
{
    const int kind = PathfindingLinkKind(link, mode);
    if (kind == LINK_JUNCTION_A || kind == LINK_JUNCTION_B || kind == LINK_BLOCKED) return true;
    return mode == PATHFINDING_MODE_AI && kind == LINK_CONNECTION_CLASS2;
}

// The goal lies on the segment: within its length and edges and 4 m of its height.
static bool PathfindingGoalOnSegment(const RoadSegment *segment, const bVector3 &goal)
{
    return IsPointOnRoadSegment(segment, goal, 0.0f, kGoalHeight);
}

// A link belongs to the travel in one direction: bit 18 clear for travel
// along the segment.
static bool IsEligible(const RoadLink *link, bool forward)
{
    return ((link->Flags & LINK_DIRECTION) != 0) != forward;
}

static float EstimateFrom(const RoadSegment *segment, const bVector3 &goal)
{
    if (segment == nullptr) return kNoEstimate;
    return bDistBetween2D(bVector2(segment->X, segment->Y), bVector2(goal.x, goal.y));
}

// What a step through a link adds: never less than nothing, so that links
// pointing back along the road cannot make a route shorter by going round.
static float StepThrough(const RoadSegment *from, bool forward, const RoadSegment *to)
{
    return bMax(0.0f, GetRoadSegmentStepDistance(from, forward, to));
}

void PathfindingNode::Init(RoadSegment *segment, bool forward, const bVector3 &goal, int mode)
{
    Start = Head = segment;
    StartDirection = Forward = forward ? 1 : 0;
    G = 0.0f;
    DecisionCount = 0;
    GoalReached = 0;
    ChoiceCount = 0;
    Goal = goal;
    H = EstimateFrom(segment, goal);
    FillChoices(mode);
}

void PathfindingNode::Advance(int mode)
{
    float travelled = 0.0f;
    for (int steps = 0; Head != nullptr; steps++)
    {
        if (travelled > kMaxAdvance || steps >= kMaxAdvanceSteps)
        {
            Head = nullptr;
            break;
        }
        if (PathfindingGoalOnSegment(Head, Goal))
        {
            GoalReached = 1;
            break;
        }
        if (!PathfindingAdmitsSegment(Head, mode))
        {
            Head = nullptr;
            break;
        }
        const RoadLink *forced = nullptr;
        bool dead = false, junction = false;
        for (int i = 0; i < Head->GetLinkCount() && !dead && !junction; i++)
        {
            const RoadLink *link = Head->GetLink(i);
            if (!IsEligible(link, Forward != 0)) continue;
            if (PathfindingLinkKind(link, mode) == LINK_REVERSED)
                dead = true;
            else if (PathfindingIsForced(link, mode))
                forced = forced != nullptr ? forced : link;
            else if (!PathfindingIsIgnored(link, mode))
                junction = true;
        }
        if (dead) Head = nullptr;
        if (dead || junction) break;
        RoadSegment *target = forced != nullptr ? forced->GetOwnSegment() : nullptr;
        float step = 0.0f;
        if (target != nullptr)
        {
            step = StepThrough(Head, Forward != 0, target);
            if (forced->Flags & LINK_REVERSES) Forward = Forward ? 0 : 1;
        }
        else
        {
            step = Forward ? Head->GetLengthUnits() : GetSegmentPreviousLength(Head);
            target = Head->GetAdjacentSegment(Forward != 0);
        }
        G += step;
        travelled += step;
        Head = target;
    }
    H = GoalReached ? 0.0f : EstimateFrom(Head, Goal);
    FillChoices(mode);
}

void PathfindingNode::FillChoices(int mode)
{
    ChoiceCount = 0;
    if (Head == nullptr || GoalReached) return;
    for (int i = 0; i < Head->GetLinkCount(); i++)
    {
        const RoadLink *link = Head->GetLink(i);
        if (!IsEligible(link, Forward != 0))
        {
            // A road end the other way leaves this head without choices.
            if (PathfindingLinkKind(link, mode) == LINK_REVERSED)
            {
                ChoiceCount = 0;
                return;
            }
            continue;
        }
        const bool reverses = (link->Flags & LINK_REVERSES) != 0;
        const bool forward = (Forward != 0) != reverses;
        const int index = TheRoadNetwork.GetLinkIndex(link);
        if (PathfindingIsForced(link, mode))
        {
            ChoiceCount = 0;
            AddChoice(link->GetOwnSegment(), forward, index, mode);
            return;
        }
        if (!PathfindingIsIgnored(link, mode) && PathfindingLinkKind(link, mode) != LINK_REVERSED)
            AddChoice(link->GetOwnSegment(), forward, index, mode);
    }
    AddChoice(Head->GetAdjacentSegment(Forward != 0), Forward != 0, PATHFINDING_NO_LINK, mode);
}

void PathfindingNode::AddChoice(RoadSegment *segment, bool forward, int link, int mode)
{
    if (segment == nullptr || ChoiceCount >= PATHFINDING_MAX_CHOICES || !PathfindingAdmitsSegment(segment, mode))
        return;
    PathfindingChoice &c = Choices[ChoiceCount++];
    c.Next = segment;
    c.Forward = forward ? 1 : 0;
    c.Spare = 0;
    c.Link = (int16_t)link;
}

void PathfindingNode::Branch(int choice, PathfindingNode *child) const
{
    child->CopyFrom(*this);
    const PathfindingChoice &c = Choices[choice];
    child->Head = c.Next;
    child->Forward = c.Forward;
    child->G += StepThrough(Head, Forward != 0, c.Next);
    for (int i = 0; i <= choice; i++)
    {
        if (Choices[i].Link == PATHFINDING_NO_LINK || child->DecisionCount >= PATHFINDING_MAX_DECISIONS) continue;
        const uint16_t take = i == choice ? PATHFINDING_DECISION_TAKE : 0;
        child->Decisions[child->DecisionCount++] = (uint16_t)((Choices[i].Link & PATHFINDING_DECISION_LINK_MASK) | take);
    }
}
