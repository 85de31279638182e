/*
 * Applies a reset zone to a car, either by requesting a reset or by teleporting the car to the
 * zone's x, y and heading while it keeps its own z.
 */
#include "race/world/ResetZones.h"

#include "base/bMath.h"
#include "race/world/Car.h"
#include "world/paths/TrackPathRecords.h"

bool ApplyResetZone(Car *car, const TrackPathZone *zone)
{
    if (car == nullptr || zone == nullptr) return false;
    const float height = zone->Placement[2];
    // The negated comparison also turns away a position that is not a number.
    if (height != 0.0f && !(car->Body.position.z < height)) return false;
    if (zone->Type == ZONE_RESET)
    {
        car->RequestReset();
        return true;
    }
    if (zone->Type != ZONE_RESET_TO_POINT) return false;
    const bVector3 point(zone->Placement[0], zone->Placement[1], car->Body.position.z);
    car->Teleport(point, 0.0f, (int)zone->Placement[3] & 0xFFFF, true);
    return true;
}
