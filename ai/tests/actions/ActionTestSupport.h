// What the tests of the AI's actions share: the AI's pools and its race
// links (a car's avoidance radius and reach), a straight road
// along +x on the flat test track, computer racers placed on it, and their
// driving information with the route laid ahead and the nearby cars scanned.
#pragma once

#include "ai/AIPools.h"
#include "ai/AIRaceLinks.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/RoadSegmentQueries.h"
#include "ai/route/NearestRoadSegment.h"
#include "ai/tests/AITestSupport.h"
#include "race/RaceLinks.h"
#include "tools/FlatTestTrack.h"

#include <memory>
#include <vector>

namespace aitest
{

class ActionTest : public AITest
{
  protected:
    std::vector<std::unique_ptr<DrivingInformation>> Infos;

    void SetUp() override
    {
        AITest::SetUp();
        InstallAIWorldLinks();
        InstallAIRaceLinks();
        CreateAIPools();
    }

    void TearDown() override
    {
        Infos.clear();
        AITest::TearDown();
        DeleteAIPools();
        ResetRaceLinks();
    }

    // A straight road 1 along +x from x = -100: segments of the length, the
    // half-widths to each side, lanes 2 and 3 both ways (1.5 and 4.5 m right
    // of the centre in the direction of travel), at 30 m/s.
    void LoadRoad(float length = 10.0f, int segments = 120, float halfWidth = 8.0f)
    {
        RoadDesc road = StraightRoad(1, bVector2(-100.0f, 0.0f), bVector2(1.0f, 0.0f), segments, length);
        road.Lanes[0][0] = road.Lanes[0][1] = road.Lanes[1][0] = road.Lanes[1][1] = 1;
        for (RoadSegmentDesc &s : road.Segments)
        {
            s.LeftHalfWidth = s.RightHalfWidth = halfWidth;
            s.LaneOffsets = {0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f, 1.5f, 4.5f, 0.0f, 0.0f};
            s.LaneSpeeds = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
        }
        FlatTrackDesc desc;
        desc.Roads.Roads = {road};
        LoadTrack(desc);
    }

    // A computer racer at (x, y) facing +x moving at the speed.
    Car *Racer(int id, float x, float y, float speed, int kind = DRIVER_KIND_RACER)
    {
        Car *car = AddCar(id, kind, x, y, CONTROLLER_KIND_RACE_CAR);
        GetWorld()->RebuildCarArray();
        MoveBody(car, bVector3(x, y, 0.0f), bVector3(speed, 0.0f, 0.0f));
        return car;
    }

    // The car's driving information: the route laid along the road from the
    // segment under the car, the nearby cars scanned on the line.
    DrivingInformation *Look(Car *car, int line = DRIVING_LINE_RACING)
    {
        Infos.emplace_back(new DrivingInformation(car));
        DrivingInformation *info = Infos.back().get();
        Refresh(info, line);
        return info;
    }

    static void Refresh(DrivingInformation *info, int line = DRIVING_LINE_RACING)
    {
        Car *car = info->Owner;
        RoadSegment *segment = FindNearestRoadSegment(car, 1024, 0.0f);
        info->Points.UpdateRoute(car, -1, segment, false, 200.0f);
        info->Choice.Line = line;
        info->ScanNearbyCars(info->Points, line);
    }

    static float HalfWidth(const Car *car)
    {
        bVector3 min, max;
        car->GetLocalBounds(&min, &max);
        return (max.y - min.y) * 0.5f;
    }
    static float HalfLength(const Car *car)
    {
        bVector3 min, max;
        car->GetLocalBounds(&min, &max);
        return (max.x - min.x) * 0.5f;
    }
};

} // namespace aitest
