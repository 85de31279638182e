#pragma once
// The nodes of the time-sliced pathfinder: a partial route that advances
// along the roads from one real junction to the next, with the distance
// travelled, the straight-line estimate to the goal, the choices at the
// junction it stands at and the junction decisions made on the way.
#include "base/bVector.h"

#include <cstdint>
#include <type_traits>

struct RoadSegment;
struct RoadLink;

enum
{
    PATHFINDING_MAX_CHOICES = 3,
    PATHFINDING_MAX_DECISIONS = 63,
    PATHFINDING_DECISION_LINK_MASK = 0x1FFF,
    PATHFINDING_DECISION_TAKE = 0x2000,   // the route takes the link (else passes it by)
    PATHFINDING_NO_LINK = -1,             // a choice that goes on along the same road
};

// What a travel mode may use: mode 0 the AI's racers, 1 traffic, 2 a human's car.
enum PathfindingMode
{
    PATHFINDING_MODE_AI = 0,
    PATHFINDING_MODE_TRAFFIC = 1,
    PATHFINDING_MODE_HUMAN = 2,
    PATHFINDING_MODES = 3,
};

struct PathfindingChoice
{
    RoadSegment *Next;
    uint8_t Forward;
    uint8_t Spare;
    int16_t Link;       // PATHFINDING_NO_LINK along the road
};

struct PathfindingNode
{
    RoadSegment *Start;
    RoadSegment *Head;  // where the node has advanced to; null: a dead end
    float G;            // metres travelled
    float H;            // straight distance from the head to the goal; 0 at it, 99999 without a head
    bVector3 Goal;
    PathfindingChoice Choices[PATHFINDING_MAX_CHOICES];
    uint16_t Decisions[PATHFINDING_MAX_DECISIONS];
    uint8_t ChoiceCount;
    uint8_t DecisionCount;
    uint8_t GoalReached;
    uint8_t StartDirection;
    uint8_t Forward;    // 1: travelling in the head segment's own direction

    // A node at a segment: start and head there, nothing travelled, its
    // choices filled in.
    void Init(RoadSegment *segment, bool forward, const bVector3 &goal, int mode);
    // Moves the head on while no decision is needed: along the road and
    // through forced links, until a real junction, the goal, a segment the
    // mode may not enter, a road end or 10 km. Then the estimate and the
    // choices at the head.
    void Advance(int mode);
    // The choices at the head: the one forced link, else every link the mode
    // may choose, then the road's next segment.
    void FillChoices(int mode);
    // The child that takes choice i: the links of the earlier choices
    // recorded as passed by, this one as taken (the first 63 decisions kept).
    void Branch(int choice, PathfindingNode *child) const;
    void AddChoice(RoadSegment *segment, bool forward, int link, int mode);
    void CopyFrom(const PathfindingNode &node) { *this = node; }
};

// A closed-list entry: where a node stood and how far it had come.
struct PathfindingNodeLite
{
    RoadSegment *Head;
    int32_t Forward;
    float G;
};

// Both live in slot pools made per track load.
static_assert(std::is_trivially_copyable<PathfindingNode>::value, "nodes are copied as plain memory");
static_assert(std::is_trivially_copyable<PathfindingNodeLite>::value, "lite nodes are plain memory");

// A segment the mode may enter: flag bit 11 (mode 0), 25 (mode 1) or 27 (mode 2).
bool PathfindingAdmitsSegment(const RoadSegment *segment, int mode);
