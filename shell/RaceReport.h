#pragma once
// The race report, a diagnostic print of the program (VX_RACE_REPORT=1):
// while a race runs it measures every racer (the time it spends against a
// wall and with its centre beyond the road's edge, its longest stop, its top
// speed, the highest catch-up scale a computer racer drove by) and the
// traffic cars on the road; once every racer's race has ended it prints one
// line per racer in the order of the places and a line on the traffic, and
// after an online race the peer traffic of each message id. It only reads the
// world and the statistics.
#include <cstddef>
#include <cstdint>

// Below this speed (m/s) a racer counts as stopped.
static const float RACE_REPORT_STOP_SPEED = 1.0f;

// What the report measures of one racer while it races.
struct RaceReportRacer
{
    float WallTime = 0.0f;      // s in contact with a wall
    float OffRoadTime = 0.0f;   // s with the car's centre beyond the road's edge
    float StopTime = 0.0f;      // s of the stop going on, 0 while moving
    float LongestStop = 0.0f;   // s
    float TopSpeed = 0.0f;      // m/s
    float TopCatchUp = 1.0f;    // the highest catch-up scale (1 for cars without)

    // One step of dt seconds.
    void Sample(float dt, float speed, bool wall, bool offRoad, float catchUp);
};

// The traffic cars on the road, averaged over the race's time.
struct RaceReportTraffic
{
    float CarSeconds = 0.0f;
    float Time = 0.0f;

    void Sample(float dt, int cars);
    float GetAverage() const { return Time > 0.0f ? CarSeconds / Time : 0.0f; }
};

// A racer's line: "RACE REPORT: place 1 WREN time 1:08.16 laps 2 best 30.42
// wall 1.20 s off-road 0.00 s longest stop 0.00 s top 31.4 m/s catch-up 1.08
// finished", the last word how the racer's race ended, as the printed result
// table says it. Times are in ticks (1/4000 s).
void FormatRaceReportLine(char *out, size_t size, int place, const char *name, int32_t finishTicks, int laps,
                          int32_t bestLapTicks, const RaceReportRacer &racer, const char *end);
// The traffic line: "RACE REPORT: traffic on the road 8.4 cars on average".
void FormatRaceReportTrafficLine(char *out, size_t size, const RaceReportTraffic &traffic);

// A line of the peer traffic of an online race, one record of the statistics
// (a message id, or "Combined", "reliable", "unreliable"): "RACE REPORT: peer
// traffic U_BI_CARSPAM sent 812 messages 40600 bytes received 790 messages
// 39500 bytes".
struct NetStatRecord;
void FormatRaceReportPeerLine(char *out, size_t size, const NetStatRecord &record);
// The peer traffic lines of the records that carried anything, in record
// order (message ids first, then the totals); the count written.
int FormatRaceReportPeerLines(char (*lines)[160], int capacity);

// A traffic car the report counts: placed in the world (in play, not parked)
// and on a road.
class Car;
bool IsTrafficOnRoad(const Car *car);

// Whether VX_RACE_REPORT=1 asked for the report (read once).
bool IsRaceReportOn();
// After each world step of dt seconds: measures the race, and prints the
// report once every racer of it has ended its race.
void UpdateRaceReport(float dt);
// When the run ends: prints the report of a race that has not printed it yet
// (a run cut short by its frame limit), the racers still racing ranked by
// their positions and ended "running".
void FinishRaceReport();
