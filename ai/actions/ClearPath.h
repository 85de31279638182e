#pragma once
// How an action keeps its car from steering into another: a planned path is
// tested for a predicted contact with the cars around it, and a clear one is
// searched for, first at other lateral offsets on the same line (at gentle,
// then sharper rates, then as a last resort a jump to one side of the
// obstacle), or lane by lane. The line tests that limit lane changes live
// here too, with the drag-race windows in which a lane change is forbidden.
#include "ai/actions/DrivingChoice.h"

class Avoidable;
class Car;
class DrivingInformation;
class FuturePoint;
class FuturePoints;
struct DriveTarget;
struct NearbyCar;

enum ClearPathMethod
{
    CLEAR_PATH_NONE = 0,
    CLEAR_PATH_OFFSETS = 1,   // free routes: other offsets on the line
    CLEAR_PATH_LANES = 2,     // traffic lanes: the lanes beside
};

// A car the search must mind: not this car, and not entirely behind it.
bool IsRelevantCar(const NearbyCar *entry, const DrivingInformation &info);
// The nearby car the target first runs into within the horizon, with the
// time (99999.0 when none); none for a target of no points or more than 20.
Avoidable *FindFirstContact(DrivingInformation *info, const DriveTarget &target, float horizon, float *time);
// Builds the target from the choice and tells whether it runs into no car
// within the horizon; the car it would meet and when (null and 99999.0 when none).
bool IsPathClear(const DrivingChoice &choice, DriveTarget *target, DrivingInformation *info, float horizon,
                 Avoidable **obstacle, float *time);
// Onto another line, one line at a time where each change is allowed, when
// the path there is clear: the choice and the target take it.
bool TryLine(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info, int toLine, float horizon);
// The nearest clear lane beside the choice's, up to three away either side.
bool SearchLine(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info, float horizon,
                bool lowerFirst);
// A clear offset on the choice's line, else a jump beside the obstacle (then false).
bool SearchOffset(DrivingChoice *choice, DriveTarget *target, DrivingInformation *info, float horizon,
                  bool leftFirst, bool checkRoom);
// The goal's route mode picks the search; another mode finds nothing.
bool SearchClearPath(int method, DrivingChoice *choice, DriveTarget *target, DrivingInformation *info,
                     float horizon, bool flagA, bool flagB);
// Moves the choice's offset beside a car ahead that lies in its way and
// tells whether that path is clear.
bool SetPassOffset(DrivingChoice *choice, DriveTarget *target, const NearbyCar &entry, DrivingInformation *info,
                   float horizon);

// The line exists at the route point: the racing line by its road's flags,
// a lane by its lane byte.
bool IsLinePresent(const FuturePoint *point, int line);
// The line goes on past the end of the route (racing line and lanes 2..5).
bool IsLineAvailable(const FuturePoints &points, int line);
// Unless both are traffic lanes, true; else line a ends at least d later than line b.
bool LineOutlasts(const FuturePoints &points, int a, int b, float d);
// Whether the car may change from one line to another at the route point.
bool CanChangeLine(const FuturePoint *point, int from, int to, const DrivingInformation &info);
// The drag strips' lane-change windows: false inside a window of the track for
// the direction and the two lines (opened 80 m earlier for an AI racer).
bool DragLaneChangeAllowed(int from, int to, float routeDistance, int direction, int trackNumber, bool aiRacer);
