#include "race/rules/TimeAroundTrackTable.h"

#include "race/rules/Race.h"
#include "world/roads/RoadNetwork.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"

#include <cmath>

enum
{
    TIME_TABLE_MAX_SEGMENTS = 10001,
};

// The rate (laps per second) a segment contributes, or 0 when its ends do not
// map onto the path sensibly; *fractionStart receives its start's lap fraction.
static float SegmentRate(const Race &race, const RoadSegment *segment, bool forward, float *fractionStart)
{
    const TrackPathManager &path = TheTrackPathManager;
    const bVector2 start = segment->GetPointAtOffset2D(0.0f, 0.0f);
    const bVector2 end = segment->GetPointAtOffset2D(segment->GetLengthUnits(), 0.0f);
    const bVector2 a = forward ? start : end;
    const bVector2 b = forward ? end : start;
    TrackPathCoordinate ca(a);
    TrackPathCoordinate cb(b);
    float fa = race.GetLapFraction(ca.Fraction * 100.0f);
    float fb = race.GetLapFraction(cb.Fraction * 100.0f);
    if (std::fabs(fa - fb) > 0.5f)
    {
        if (fa < fb)
            fa += 1.0f;
        else
            fb += 1.0f;
    }
    *fractionStart = fa;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float speed = (float)segment->LaneSpeeds[forward ? 0 : 1];
    if (!(speed > 0.0f) || !(length > 0.0f))
        return 0.0f;
    if (ca.Point == nullptr || cb.Point == nullptr || path.GetNodeOfPoint(ca.Point) != path.GetNodeOfPoint(cb.Point))
        return 0.0f;
    const float ratio = std::fabs(path.LoopDistanceDelta(cb.Distance, ca.Distance)) / length;
    if (ratio < 0.25f || ratio > 4.0f)
        return 0.0f;
    return (fb - fa) / (length / speed);
}

// The bin a lap fraction falls in, for any value: a fraction past the lap's
// end wraps round to the start (a segment's start may lie up to a lap ahead),
// or stays in the last bin when not wrapping; below 0, or not a finite number,
// it is the first bin.
static int BinOf(float fraction, bool wrap)
{
    if (!std::isfinite(fraction) || fraction <= 0.0f)
        return 0;
    double bin = std::floor((double)fraction * (double)TIME_TABLE_BINS);
    if (wrap)
        bin = std::fmod(bin, (double)TIME_TABLE_BINS);
    else if (bin > (double)(TIME_TABLE_BINS - 1))
        bin = (double)(TIME_TABLE_BINS - 1);
    return (int)bin;
}

void TimeAroundTrackTable::Build(const Race &race, int)
{
    for (TimeAroundTrackBin &bin : Bins)
        bin.Rate = bin.StartTime = 0.0f;
    LapTime = 0.0f;
    const TrackPathManager &path = TheTrackPathManager;
    const float trackLength = path.TrackLength;
    RoadSegment *segment = TheRoadNetwork.FindNearestSegment(race.Lines.StartPosition, 40.0f, 0);
    bool forward = true;
    if (segment != nullptr && trackLength > 0.0f)
    {
        const float finishDistance = race.Lines.Percent[race.Lines.FinishLine] * 0.01f * trackLength;
        float walked = 0.0f;
        for (int n = 0; segment != nullptr && n < TIME_TABLE_MAX_SEGMENTS; n++)
        {
            float fractionStart = 0.0f;
            const float rate = SegmentRate(race, segment, forward, &fractionStart);
            if (rate > 0.0f)
            {
                const int k = BinOf(fractionStart, true);
                if (Bins[k].Rate == 0.0f)
                    Bins[k].Rate = rate;
            }
            walked += segment->GetLengthUnits();
            const bVector2 end = forward ? segment->GetPointAtOffset2D(segment->GetLengthUnits(), 0.0f)
                                        : segment->GetPointAtOffset2D(0.0f, 0.0f);
            if (walked > 0.75f * trackLength)
            {
                TrackPathCoordinate c(end);
                const float toFinish = path.LoopDistanceDelta(finishDistance, c.Distance);
                if (toFinish >= 0.0f && toFinish < 200.0f)
                    break;
            }
            segment = segment->NextAlongClass(&forward, 0, true, true);
        }
    }
    float sum = 0.0f;
    float previous = trackLength > 0.0f ? 40.0f / trackLength : 1.0f;
    for (TimeAroundTrackBin &bin : Bins)
    {
        if (bin.Rate == 0.0f)
            bin.Rate = previous;
        previous = bin.Rate;
        bin.StartTime = sum;
        sum += (1.0f / (float)TIME_TABLE_BINS) / bin.Rate;
    }
    LapTime = sum;
}

float TimeAroundTrackTable::TimeAt(float progress) const
{
    // No progress (or none that is a number) counts as the start.
    if (!(progress >= 0.0f) || !std::isfinite(progress))
        progress = 0.0f;
    const float laps = std::floor(progress);
    const float fraction = progress - laps;
    const int k = BinOf(fraction, false);
    const TimeAroundTrackBin &bin = Bins[k];
    return (fraction - (float)k / (float)TIME_TABLE_BINS) / bin.Rate + laps * LapTime + bin.StartTime;
}
