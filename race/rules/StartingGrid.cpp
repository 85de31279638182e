#include "race/rules/StartingGrid.h"

#include "base/core/SysTrace.h"
#include "control/CarController.h"
#include "base/bAngle.h"
#include "cars/ride/DriverInfo.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "world/paths/TrackMarkers.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/surfaces/WorldCollider.h"


// The path grid: rows of two from 100 units along the path, 17 apart, 3 to either side.
static const float kPathGridStart = 100.0f;
static const float kPathGridWalkStep = 10.0f;
static const float kPathGridRowSpacing = 17.0f;
static const float kPathGridSide = 3.0f;

static uint16_t HeadingOf(const bVector2 &d)
{
    return (uint16_t)bATan(d.x, d.y);
}

// The marker of a slot: among the markers of the name, the one whose key is the slot.
static const TrackMarker *SlotMarker(const char *name, int slot)
{
    for (int n = 0;; n++)
    {
        const TrackMarker *m = GetTrackMarkerByName(name, n);
        if (m == nullptr)
            return nullptr;
        if ((int)m->Ordinal == slot)
            return m;
    }
}

void GetStartingPositions(CarStartPosition positions[GRID_SLOTS])
{
    const char *name = TheRaceParameters.Direction == 1 ? "BackwardStartingPosition" : "ForwardStartingPosition";
    bool fromMarkers = CountTrackMarkersByName(name) >= GRID_SLOTS;
    for (int i = 0; fromMarkers && i < GRID_SLOTS; i++)
    {
        const TrackMarker *m = SlotMarker(name, i);
        if (m == nullptr)
        {
            fromMarkers = false;
            break;
        }
        positions[i].Position = bVector3(m->X, m->Y, m->Z);
        positions[i].Heading = m->Heading;
    }
    if (!fromMarkers)
    {
        // The walker goes along the path from its beginning to where the grid starts.
        float along = 0.0f;
        while (along < kPathGridStart)
            along += kPathGridWalkStep;
        for (int i = 0; i < GRID_SLOTS; i++)
        {
            TrackPathCoordinate c;
            const float lateral = i % 2 == 0 ? kPathGridSide : -kPathGridSide;
            c.SetAtDistance(along + kPathGridRowSpacing * (float)(i / 2), lateral, -1);
            positions[i].Position = bVector3(c.LastPosition.x, c.LastPosition.y, 0.0f);
            positions[i].Heading = HeadingOf(c.Direction);
        }
    }
    WorldCollider collider;
    for (int i = 0; i < GRID_SLOTS; i++)
    {
        int surface = 0, found = 0;
        bVector3 normal;
        const float height = collider.GetWorldHeight(positions[i].Position, &surface, &normal, &found);
        if (found)
            positions[i].Position.z = height;
    }
}

// A human whose driver record keeps a place of its own (where the career left the player) starts
// there, on the ground under it when that is in (else at the kept height: a kept place is where a
// car stood); a place on none of the track's drivable sections (not on this track) is not taken,
// and the driver keeps its grid slot.
// Whether a point lies on one of the track's drivable sections (the lookup leaves their order be).
static bool OnDrivableSection(const bVector2 &point)
{
    for (const VisibleSection *s = TheVisibleSectionManager.DrivableSections.Head; s != nullptr; s = s->Next.Get())
        if (s->Contains(point))
            return true;
    return false;
}

bool GetHumanOwnPlace(bVector2 *out)
{
    for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
    {
        const DriverInfo *driver = TheRaceParameters.GetDriverInfo(i);
        if (driver->GetKind() != RACE_DRIVER_HUMAN || !driver->HasStartPlacement())
            continue;
        const float *p = driver->GetStartPosition();
        if (!OnDrivableSection(bVector2(p[0], p[1])))
            continue;
        *out = bVector2(p[0], p[1]);
        return true;
    }
    return false;
}

static CarStartPosition HumanStartPosition(const DriverInfo &driver, const CarStartPosition &slot)
{
    if (driver.GetKind() != RACE_DRIVER_HUMAN || !driver.HasStartPlacement())
        return slot;
    const float *p = driver.GetStartPosition();
    CarStartPosition own = {bVector3(p[0], p[1], p[2]), (uint16_t)driver.GetStartHeading()};
    if (!OnDrivableSection(bVector2(p[0], p[1])))
    {
        SysTracePrint(SYS_TRACE_FLOW, "RACE: the human's own place (%.1f, %.1f) is off the track: its grid slot\n",
                      p[0], p[1]);
        return slot;
    }
    WorldCollider collider;
    int surface = 0, found = 0;
    bVector3 normal;
    const float height = collider.GetWorldHeight(own.Position, &surface, &normal, &found);
    if (found)
        own.Position.z = height;
    SysTracePrint(SYS_TRACE_FLOW, "RACE: the human starts at its own place (%.1f, %.1f)\n", p[0], p[1]);
    return own;
}

// Every grid driver takes its slot (a human its own place when it keeps one); the world then
// orders its cars (humans, racers, the rest) and the traffic drivers get their cars after it.
void RaceCoordinator::SpawnRacers()
{
    if (TheWorld == nullptr)
        return;
    CarStartPosition grid[GRID_SLOTS];
    GetStartingPositions(grid);
    const RaceParameters &p = TheRaceParameters;
    for (int slot = 1; slot <= GRID_SLOTS; slot++)
    {
        for (int i = 0; i < p.NumDrivers; i++)
        {
            DriverInfo *driver = p.GetDriverInfo(i);
            if (driver->GetGridSlot() != slot || driver->GetFirstByte() > 0)
                continue;
            int controller = CONTROLLER_KIND_RACE_CAR;
            if (driver->IsRemote())
                controller = CONTROLLER_KIND_ONLINE;
            else if (driver->GetKind() == RACE_DRIVER_HUMAN)
                controller = CONTROLLER_KIND_REAL;
            CarStartPosition start = HumanStartPosition(*driver, grid[slot - 1]);
            TheWorld->AddCar(&start, driver, controller, nullptr);
            break;
        }
    }
    TheWorld->RebuildCarArray();
    bool traffic = false;
    for (int i = 0; i < p.NumDrivers; i++)
    {
        DriverInfo *driver = p.GetDriverInfo(i);
        if (driver->GetKind() != RACE_DRIVER_TRAFFIC)
            continue;
        TheWorld->AddCar(nullptr, driver, CONTROLLER_KIND_TRAFFIC, nullptr);
        traffic = true;
    }
    if (!traffic) return;
    TheWorld->RebuildCarArray();
    for (int i = TheWorld->RacerCount; i < TheWorld->CarCount; i++)
        gRaceAILinks.PlaceRaceTrafficCar(TheWorld->Cars[i]);
}
