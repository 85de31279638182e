#pragma once
// What the goals decide for their car: the speed handed to the driver (the
// racers', the pursuers' and the traffic's rules), the junction rules the
// goal kinds share, and the tests that make a goal propose an interrupting
// action. The goal kinds (AIGoals.h) pick among them.
#include <cstdint>

class AICarController;
class AIGoal;
class Avoidable;
class Car;
class DrivingInformation;
struct RoadLink;
struct TrafficIntersection;

// The priorities of the candidate tests; -1 is none.
enum
{
    AI_CANDIDATE_NONE = -1,
    AI_STUCK_PRIORITY = 500,
    AI_HIT_PRIORITY = 400,
    AI_INTERSECTION_PRIORITY = 600,
    AI_TRAFFIC_OBSTACLE_PRIORITY = 300,
};

// The speed rules of CommandSpeed.
enum GoalSpeedRule
{
    GOAL_SPEED_RACE = 0,     // win road or drag race, rolling start, chase, get away, steer in a drag race
    GOAL_SPEED_PURSUIT = 1,  // offset pursuit, rolling roadblock, park
};

// Link types the goals tell apart beyond the road network's own.
enum
{
    LINK_BRANCH = 1,
    LINK_SHORTCUT = 4,
    LINK_ANIMATION_CROSSING = 9,
};

// A random float below n from the world's numbers; 0 without a world.
float AIRandomFloat(float n);

// The type of a link for travel along its segment (the low four bits) and
// for the other direction (the next four).
int GetLinkType(const RoadLink *link);
int GetLinkOtherType(const RoadLink *link);
// The road a link leads onto: its second end's for a road-end link, else its first end's.
int GetLinkRoad(const RoadLink *link);
// Whether the AI may not use a link: its road is closed to the AI or the
// link carries the mark that keeps AI cars off.
bool IsLinkClosedToAI(const RoadLink *link);
// The kinds AI cars never choose: the two junction marks and blocked links.
bool IsAvoidedLinkType(int type);
// A type-2 link: every goal but the traffic's must take it.
bool IsMustTakeLink(const RoadLink *link);
// Whether a goal remembers its choice at a link: not at a type-2 link nor
// one of the avoided kinds, nor, when asked, at a shortcut or a type-9 link.
bool RemembersLinkChoice(const RoadLink *link, bool forgetShortcuts, bool forgetType9);
// Whether the scripted route list decides the racers' junctions.
bool IsRouteListInForce();
// The drag races' rule for a link: the lane slot of the car's line (2..9,
// else 2), taken from the other direction's half when the link reverses
// its direction, is present on the link's road.
bool DragLaneRule(const RoadLink *link, Car *car);
// The shortcut rule: a shortcut link with the lesser-shortcut bit is taken
// with chance 0.333, any other with 0.5.
bool ShortcutChance(const RoadLink *link);

// Where the car lies along its route: its own nearby entry's route
// distance, else measured on its future points (0 without them).
float GetCarRouteDistance(const DrivingInformation *info);
// Hands the driver the speed by the racers' or pursuers' rules, then the
// goal's cap and the current action's own command.
void CommandRaceSpeed(AIGoal *goal, DrivingInformation *info, int rule);
// The traffic's speed: the controller's limit, slowed before crests, and the
// route's caps at the car and ahead of it.
void CommandTrafficSpeed(AIGoal *goal, DrivingInformation *info);

// The candidate tests: a priority, or AI_CANDIDATE_NONE.
// The car is stuck: not while the race holds it at its start nor within 2 s
// of its placement, nor without a road under it; far off the road, or slow
// while leaving it (a racer up to 25 m/s, traffic up to 20 m/s) outside drift
// and special races; or slow against something at its nose, tail or right
// side touched for 0.4 s and still touching.
int StuckTest(DrivingInformation *info);
// The most relevant racer touching the car at any impact speed: 400 with its
// car; none while the race holds the car at its start (unless the track lets
// it go).
int HitTest(DrivingInformation *info, Car **other);
// The first car ahead on the car's line within 5 m that threatens it: 300
// with its gap and the time to reach it. A racer faster than 20 m/s is let
// by while the car keeps to the alternate roads.
int TrafficObstacleTest(DrivingInformation *info, Avoidable **obstacle, float *gap, float *time);
// The horn at a human's car (a local one): from a traffic car, or from a racer
// when that car is the one in contact that matters most; a cue still sounding
// is kept.
void ReactToCar(const Car *other, DrivingInformation *info);
// An intersection on the route ahead: 600, with the intersection and the
// value drawn for the car's approach.
int IntersectionTest(DrivingInformation *info, TrafficIntersection **intersection, int *value);
// The car has fewer than 2 wheels down and leans past 45 degrees.
bool OverturnedTest(const Car *car);
