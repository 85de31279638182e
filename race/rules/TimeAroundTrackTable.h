#pragma once
// The expected time around the track: the road's speeds, walked from the start
// line along the race route, spread over 256 bins of the lap. The race uses it
// to estimate finish times and the time gaps the HUD shows.
class Race;

enum
{
    TIME_TABLE_BINS = 256,
};

struct TimeAroundTrackBin
{
    float Rate;        // laps per second
    float StartTime;   // seconds from the start line to the bin's start
};

struct TimeAroundTrackTable
{
    float LapTime;     // seconds of one lap
    TimeAroundTrackBin Bins[TIME_TABLE_BINS];

    // Walks the road network from the segment nearest the race's start line;
    // without one every bin runs at 40 m/s.
    void Build(const Race &race, int performanceClass);
    // Seconds from the start to a progress (laps + fraction); below 0 counts as 0.
    float TimeAt(float progress) const;
};
