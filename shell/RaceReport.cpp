#include "shell/RaceReport.h"

#include "ai/controllers/AICarController.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "ai/traffic/TrafficController.h"
#include "base/Timer.h"
#include "cars/ride/DriverInfo.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "net/peer/NetStats.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/Race.h"
#include "race/rules/RacerInfo.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/roads/RoadNetwork.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// How far past a segment's ends a point still counts as beside it: on the
// outside of a bend the segments' rectangles leave wedges between them.
static const float kSegmentEndSlack = 2.0f;

void RaceReportRacer::Sample(float dt, float speed, bool wall, bool offRoad, float catchUp)
{
    if (wall) WallTime += dt;
    if (offRoad) OffRoadTime += dt;
    StopTime = speed < RACE_REPORT_STOP_SPEED ? StopTime + dt : 0.0f;
    if (StopTime > LongestStop) LongestStop = StopTime;
    if (speed > TopSpeed) TopSpeed = speed;
    if (catchUp > TopCatchUp) TopCatchUp = catchUp;
}

void RaceReportTraffic::Sample(float dt, int cars)
{
    CarSeconds += dt * (float)cars;
    Time += dt;
}

void FormatRaceReportLine(char *out, size_t size, int place, const char *name, int32_t finishTicks, int laps,
                          int32_t bestLapTicks, const RaceReportRacer &racer, const char *end)
{
    char total[16], best[16];
    Timer(finishTicks).Print(total, 0);
    Timer(bestLapTicks).Print(best, 0);
    // The clock's print pads the minutes to two places.
    const char *t = total, *b = best;
    while (*t == ' ') t++;
    while (*b == ' ') b++;
    std::snprintf(out, size,
                  "RACE REPORT: place %d %s time %s laps %d best %s wall %.2f s off-road %.2f s longest stop %.2f s "
                  "top %.1f m/s catch-up %.2f %s",
                  place, name, t, laps, b, racer.WallTime, racer.OffRoadTime, racer.LongestStop,
                  racer.TopSpeed, racer.TopCatchUp, end);
}

void FormatRaceReportTrafficLine(char *out, size_t size, const RaceReportTraffic &traffic)
{
    std::snprintf(out, size, "RACE REPORT: traffic on the road %.1f cars on average", traffic.GetAverage());
}

void FormatRaceReportPeerLine(char *out, size_t size, const NetStatRecord &record)
{
    std::snprintf(out, size, "RACE REPORT: peer traffic %.60s sent %u messages %u bytes received %u messages %u bytes",
                  record.Name, (unsigned)record.MessagesSent, (unsigned)record.BytesSent,
                  (unsigned)record.MessagesReceived, (unsigned)record.BytesReceived);
}

int FormatRaceReportPeerLines(char (*lines)[160], int capacity)
{
    int n = 0;
    for (int i = 0; i < NET_STAT_RECORDS && n < capacity; i++)
    {
        const NetStatRecord &r = gNetStats[i];
        if (r.MessagesSent == 0 && r.MessagesReceived == 0) continue;
        FormatRaceReportPeerLine(lines[n++], sizeof(lines[0]), r);
    }
    return n;
}

bool IsRaceReportOn()
{
    static const bool on = [] {
        const char *value = std::getenv("VX_RACE_REPORT");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return on;
}

// Whether a point lies on a road: beside one of its segments and within its edges.
static bool IsOnRoad(const bVector3 &point)
{
    for (int id = 0; id < ROAD_TABLE_SIZE; id++)
    {
        const Road *road = TheRoadNetwork.RoadTable[id];
        for (int i = 0; road != nullptr && i < road->GetSegmentCount(); i++)
        {
            const RoadSegment *s = road->GetSegment(i);
            const float along = GetSegmentAlongDistance(s, point, false);
            if (along >= -kSegmentEndSlack && along <= s->GetLengthUnits() + kSegmentEndSlack &&
                GetSegmentOutsideDistance(s, point, true) <= 0.0f)
                return true;
        }
    }
    return false;
}

bool IsTrafficOnRoad(const Car *car)
{
    const TrafficController *c = GetTrafficController(car);
    return c != nullptr && car->IsInPlay() && !c->NeedsPlacement && !c->Parked && IsOnRoad(car->Body.position);
}

// The report of the race in progress; a new race starts a new one.
static const Race *sRace = nullptr;
static bool sPrinted = false;
static RaceReportRacer sRacers[RACE_MAX_RACERS];
static RaceReportTraffic sTraffic;
// Whether the race was online at any step: a peer lost on the way leaves it online all the same.
static bool sOnline = false;

// A racer's rank in the report: its place once its race has ended, else its
// position in the race still under way.
static int ReportRank(const RacingCar &r)
{
    return r.Place != 0 ? r.Place : r.Position;
}

static void PrintReport(const Race &race)
{
    // The racers in the order of their places (of their positions, for a race
    // cut short while some still race).
    for (int place = 1; place <= race.RacerCount; place++)
        for (int i = 0; i < race.RacerCount; i++)
        {
            const RacingCar &r = race.Racers[i];
            if (ReportRank(r) != place) continue;
            const Car *car = r.TheCar;
            // By the name the leader board and the results give it.
            const char *name = HudRacerName(car);
            // The racer's result record: a remote car that has ended is printed as its own machine
            // reported it (this machine does not count the laps of a car it only sees).
            RacerInfo result;
            std::memset(&result, 0, sizeof(result));
            result.SetFromCar(&r, false);
            char line[256];
            FormatRaceReportLine(line, sizeof(line), place, name, result.FinishTime, result.LapsCompleted,
                                 result.BestLapTime, sRacers[i], PostRaceStatusWord(result.Status));
            std::printf("%s\n", line);
        }
    // Which place is this machine's own car's (several machines' racers may share a name).
    for (int i = 0; i < race.RacerCount; i++)
        if (race.Racers[i].TheCar != nullptr && race.Racers[i].TheCar->IsLocalHuman())
            std::printf("RACE REPORT: own car place %d\n", race.Racers[i].Place);
    char line[128];
    FormatRaceReportTrafficLine(line, sizeof(line), sTraffic);
    std::printf("%s\n", line);
    if (sOnline)
    {
        char peer[NET_STAT_RECORDS][160];
        const int n = FormatRaceReportPeerLines(peer, NET_STAT_RECORDS);
        for (int i = 0; i < n; i++) std::printf("%s\n", peer[i]);
    }
    std::fflush(stdout);
}

void UpdateRaceReport(float dt)
{
    if (!IsRaceReportOn()) return;
    const Race *race = TheRace;
    if (race != sRace)
    {
        sRace = race;
        sPrinted = false;
        for (RaceReportRacer &r : sRacers)
            r = RaceReportRacer();
        sTraffic = RaceReportTraffic();
        sOnline = false;
    }
    if (race != nullptr && TheOnlineRaceManager.IsOnline()) sOnline = true;
    if (race == nullptr || sPrinted || TheWorld == nullptr) return;
    bool allEnded = race->RacerCount > 0;
    for (int i = 0; i < race->RacerCount; i++)
        allEnded = allEnded && race->Racers[i].Place != 0;
    if (allEnded)
    {
        PrintReport(*race);
        sPrinted = true;
        return;
    }
    if (race->Stage != RACE_STAGE_RACING) return;
    for (int i = 0; i < race->RacerCount; i++)
    {
        const RacingCar &r = race->Racers[i];
        const Car *car = r.TheCar;
        if (r.Place != 0 || car == nullptr) continue;
        const bool wall = car->CarBody != nullptr && car->CarBody->WallContacts > 0;
        const AICarController *ai = GetAIController(car);
        const float catchUp = ai != nullptr && car->ControllerKind != CONTROLLER_KIND_TRAFFIC ? ai->LastCatchUpScale : 1.0f;
        sRacers[i].Sample(dt, car->Body.speed, wall, !IsOnRoad(car->Body.position), catchUp);
    }
    int traffic = 0;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *car = TheWorld->Cars[i];
        if (car != nullptr && car->GetDriverKind() == DRIVER_KIND_TRAFFIC && IsTrafficOnRoad(car)) traffic++;
    }
    sTraffic.Sample(dt, traffic);
}

void FinishRaceReport()
{
    if (!IsRaceReportOn() || sPrinted || TheRace == nullptr || TheRace != sRace || TheWorld == nullptr) return;
    if (TheRace->Stage != RACE_STAGE_RACING) return;
    PrintReport(*TheRace);
    sPrinted = true;
}
