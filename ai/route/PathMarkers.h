#pragma once
// The AI's path markers for tuning: the drive target and the road points of one car (the car
// whose id is -1) shown in the world as small marker models. The road set shows three markers
// per road point (left room, right room, the line); the target set is switched off and only
// lets its markers go.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

class FuturePoints;
struct DriveTarget;
struct WorldMarker;

enum
{
    MARKER_SET_ROWS = 3,
    MARKER_SET_POINTS = 40,
    MARKER_SET_MODELS = 4,
    // The car whose path the markers show.
    MARKER_CAR_ID = -1,
};

struct MarkerModel
{
    uint32_t NameHash;
    void *Instance;  // cached model, reset when the hash changes
    uint32_t Unused[2];
};

struct MarkerSet
{
    uint8_t Created;
    WorldMarker *Markers[MARKER_SET_ROWS][MARKER_SET_POINTS];
    MarkerModel Models[MARKER_SET_MODELS];  // the default model, then the three colours

    // Takes 120 hidden markers from the pool.
    void Create();
    // Gives every marker back.
    void Release();
    void HideAll();
    // The marker at (row, index) at the position with its rotation scaled; hidden without one.
    void Place(int row, int index, const bVector3 *position, float scale);
    // The target set is off: releases its markers.
    void ShowTarget(const DriveTarget *target);
    // Three markers per road point of the line; those beyond the points hidden.
    void ShowRoadPoints(const FuturePoints *points, int line);
    // Markers the last road-point display showed.
    int CountShown() const;
    int32_t Shown;

  private:
    void RefreshModels();
};

extern MarkerSet TheTargetMarkers;
extern MarkerSet TheRoadMarkers;

// The controllers' call for a car: only the car with id MARKER_CAR_ID touches the markers.
void ShowPathMarkers(int carId, const FuturePoints *points, const DriveTarget *target, int line);
