// The race's timing lines, the ranking of its racers and the events and time
// gaps that come from the ranking.
#include "race/rules/Race.h"

#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayManager.h"
#include "race/rules/TimeAroundTrackTable.h"
#include "world/paths/TrackMarkers.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"

#include <cmath>

// Stores a line's place as a percentage of the track path and returns its index, or -1 when the
// table is full or there is neither a marker nor a usable fallback. The position written to out
// stays zero unless a marker is found, so a line placed by its fallback has a percentage but no
// position.
int Race::AddLine(const char *name, bVector3 *out, float fallbackPercent, int key)
{
    *out = bVector3(0.0f, 0.0f, 0.0f);
    // One subtraction is enough for the sums SetupLines passes: a start at 40 plus 66 gives 106,
    // which becomes 6. Exactly 100 is left as it is.
    if (fallbackPercent > 100.0f)
        fallbackPercent -= 100.0f;
    if (Lines.Count >= RACE_MAX_LINES)
        return -1;
    const TrackMarker *marker = GetTrackMarkerByName(name, 0);
    if (key != 0)
    {
        // Walks all markers of this name until the lookup returns null. The last one whose Ordinal
        // equals the key wins; with no match, the first marker of the name stays chosen.
        for (int n = 0;; n++)
        {
            const TrackMarker *m = GetTrackMarkerByName(name, n);
            if (m == nullptr)
                break;
            if ((int)m->Ordinal == key)
                marker = m;
        }
    }
    if (marker == nullptr)
    {
        // A negative fallback marks an optional line: without its marker it takes no slot, so the
        // lines added after it get lower indices.
        if (fallbackPercent < 0.0f)
            return -1;
        Lines.Percent[Lines.Count] = fallbackPercent;
        return Lines.Count++;
    }
    TrackPathCoordinate coordinate(bVector2(marker->X, marker->Y));
    *out = bVector3(marker->X, marker->Y, marker->Z);
    Lines.Percent[Lines.Count] = coordinate.Fraction * 100.0f;
    return Lines.Count++;
}

// A split added with its fallback on a point-to-point track sits a share of
// the way from start to finish instead of a share of the whole track.
static void SpreadSplit(RaceLines *lines, int split, float s, float offset, float share)
{
    if (split < 0)
        return;
    // Rebuilds the fallback with the same sum and wrap that SetupLines and AddLine used, so the
    // exact float comparison below can recognise it. Changing an offset in one place only would
    // leave the split unspread.
    float fallback = s + offset;
    if (fallback > 100.0f)
        fallback -= 100.0f;
    const float f = lines->Percent[lines->FinishLine];
    // With the start at 5 and the finish at 100, the first split's fallback of 38 becomes 5 + 95 *
    // 0.33 = 36.35.
    if (lines->Percent[split] == fallback)
        lines->Percent[split] = s + (f - s) * share;
}

// The start line goes in first because its percentage feeds the other fallbacks, and the splits
// are spread last because that needs the finish line. The start's own fallback of 5 means it gets
// a slot even on a track without the marker.
void Race::SetupLines()
{
    const RaceParameters &p = TheRaceParameters;
    const bool pointToPoint = p.IsPointToPoint();
    Lines.Count = 0;
    bVector3 unused;
    int split33 = -1, split66 = -1;
    if (p.Direction != 1)
    {
        Lines.StartLine = (int8_t)AddLine("ForwardStartLine", &Lines.StartPosition, 5.0f, 0);
        const float s = Lines.Percent[Lines.StartLine];
        split33 = AddLine("SplitTimeBoundary1", &unused, s + 33.0f, 0);
        split66 = AddLine("SplitTimeBoundary2", &unused, s + 66.0f, 0);
        // Optional, and its index is not kept. The backward branch adds it before the other two
        // splits, so their indices depend on whether this marker exists; that is why both are
        // remembered in split33 and split66.
        AddLine("SplitTimeBoundary3", &unused, -1.0f, 0);
        Lines.FinishLine = pointToPoint ? (int8_t)AddLine("ForwardFinishLine", &Lines.FinishPosition, s + 95.0f,
                                                          p.FinishLineKey)
                                        : Lines.StartLine;
    }
    else
    {
        Lines.StartLine = (int8_t)AddLine("BackwardStartLine", &Lines.StartPosition, 5.0f, p.FinishLineKey);
        const float s = Lines.Percent[Lines.StartLine];
        AddLine("SplitTimeBoundary3", &unused, -1.0f, 0);
        // Running backwards, the boundaries swap roles: the second marker is the one-third split
        // and the first marker the two-thirds split.
        split33 = AddLine("SplitTimeBoundary2", &unused, s + 33.0f, 0);
        split66 = AddLine("SplitTimeBoundary1", &unused, s + 66.0f, 0);
        Lines.FinishLine = pointToPoint ? (int8_t)AddLine("BackwardFinishLine", &Lines.FinishPosition, s + 95.0f, 0)
                                        : Lines.StartLine;
    }
    if (Lines.FinishLine < 0)
        Lines.FinishLine = Lines.StartLine;
    // On a looping track no finish line was added, so FinishPosition has not been filled in yet
    // and takes the start's position.
    if (Lines.FinishLine == Lines.StartLine)
        Lines.FinishPosition = Lines.StartPosition;
    if (pointToPoint)
    {
        const float s = Lines.Percent[Lines.StartLine];
        SpreadSplit(&Lines, split33, s, 33.0f, 0.33f);
        SpreadSplit(&Lines, split66, s, 66.0f, 0.66f);
    }
}

float Race::GetLapFraction(float percent) const
{
    const float start = Lines.Percent[Lines.StartLine];
    const float finish = Lines.Percent[Lines.FinishLine];
    // A looping track uses one line for both ends, so the two values are identical and the
    // division further down would be by zero.
    if (finish == start)
    {
        // The signed distance from the line is turned into a forward one: a delta of -2 becomes 98
        // and gives a fraction of 0.98.
        const float d = TheTrackPathManager.LoopPercentDelta(percent, start);
        return (d < 0.0f ? d + 100.0f : d) * 0.01f;
    }
    // With the start at 5 and the finish at 100, 52.5 gives 47.5 / 95 = 0.5. It also works when
    // the finish has the lower percentage, as both differences then change sign. A place just
    // before the start gives a negative fraction.
    float fraction = (percent - start) / (finish - start);
    if (fraction > 1.0f)
        fraction -= 1.0f;
    return fraction;
}

// Answers whether a has to move behind b. Ties must answer false, because SortRacers swaps on true
// and would otherwise exchange two equal racers forever.
bool Race::CompareRacers(const RacingCar *a, const RacingCar *b) const
{
    if (TheRaceParameters.GameMode == RACE_MODE_GET_AWAY)
    {
        // In a get-away the smaller Gap ranks ahead.
        if (a->Place == 0 && b->Place == 0)
            return b->Gap < a->Gap;
        return a->Place > b->Place;  // an unplaced racer (0) stays ahead of a placed one
    }
    // Places decide only when both racers have one; a placed and an unplaced racer are still
    // compared by RankProgress.
    if (a->Place != 0 && b->Place != 0)
        return a->Place > b->Place;
    return b->RankProgress > a->RankProgress;
}

// Bubble sort over the order left by the previous call, so an almost unchanged ranking needs few
// passes and tied racers keep their order.
void Race::SortRacers()
{
    if (RacerCount >= 2)
    {
        bool swapped = true;
        while (swapped)
        {
            swapped = false;
            for (int k = 1; k < RacerCount; k++)
            {
                if (CompareRacers(Order[k - 1], Order[k]))
                {
                    RacingCar *t = Order[k - 1];
                    Order[k - 1] = Order[k];
                    Order[k] = t;
                    swapped = true;
                }
            }
        }
    }
    for (int k = 0; k < RacerCount; k++)
    {
        // The old position is saved on every call, so a change shows for one sort only.
        // RaisePositionEvents has to run after this and before the next sort to see it.
        Order[k]->PreviousPosition = Order[k]->Position;
        Order[k]->Position = (int8_t)(k + 1);
    }
}

void Race::RaisePositionEvents()
{
    for (int i = 0; i < RacerCount; i++)
    {
        const RacingCar *r = Order[i];
        const Car *car = r->TheCar;
        if (r->GetPlayer() == nullptr || car == nullptr || r->Position == r->PreviousPosition)
            continue;
        const int now = r->Position, before = r->PreviousPosition;
        // Guards the index into Order below: a previous position of 0 would read the entry before
        // the array.
        if (now < 1 || now > RacerCount || before < 1 || before > RacerCount)
            continue;
        // The racer now standing where this one was. After a move from 3rd to 2nd it is the one
        // just overtaken; after a longer jump it is only one of those involved.
        const RacingCar *other = Order[before - 1];
        if (other->TheCar == nullptr || TheReplayManager == nullptr)
            continue;
        const float speed = car->Body.speed;
        const bVector3 d = *car->GetPosition() - *other->TheCar->GetPosition();
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (!(speed > 40.0f) || !(distance < 25.0f))
            continue;
        // Gains are worth more near the front: taking 1st scores 5, taking 2nd scores 3. Losses
        // depend on the place given up: 2 for 1st, 0.5 for 4th.
        if (now < before)
            TheReplayManager->AddHighlightScore(4.0f / (float)now + 1.0f, "GainPosition");
        else
            TheReplayManager->AddHighlightScore(2.0f / (float)before, "LosePosition");
        // Comes on top of the score above, so taking 1st at nearly equal speed adds 7.5 in total.
        if (std::fabs(speed - other->TheCar->Body.speed) < 7.0f)
            TheReplayManager->AddHighlightScore(2.5f, "ClosePass");
    }
}

static int32_t SecondsToTicks(float seconds)
{
    // Rounds to the nearest tick, halves away from zero, so exchanging the two racers changes only
    // the sign of the result.
    return (int32_t)std::lround(seconds * (float)TIMER_TICKS_PER_SECOND);
}

// A racer still on the track is timed by the time around the track to where the other stands or
// finished; two finished racers by their finish times.
int Race::GetTimeGap(int *out, const RacingCar *a, const RacingCar *b) const
{
    const int32_t now = gWorldTime.Ticks4000;
    const TimeAroundTrackTable *t = TimeTable;
    int gap = 0;
    const bool aDone = a->Status == RACING_CAR_NORMAL_COMPLETION;
    const bool bDone = b->Status == RACING_CAR_NORMAL_COMPLETION;
    // In each branch a positive gap means a is behind b. Finish times count from StartTime, so it
    // is added before they are compared with now. Say b finished at 40000 after a start at 8000,
    // now is 52000 and a has 8000 ticks of track left: 8000 + 52000 - 40000 - 8000 = 12000. Only
    // the branches after the null check need the time table.
    if (TheRaceParameters.GameMode == RACE_MODE_GET_AWAY)
        gap = (int)std::lround((a->Gap - b->Gap) * 4000.0f);
    else if (aDone && bDone)
        gap = a->FinishTime - b->FinishTime;
    else if (t == nullptr)
        gap = 0;
    else if (bDone)
        gap = SecondsToTicks(t->TimeAt((float)b->LapsCompleted) - t->TimeAt(a->RankProgress)) + now - b->FinishTime -
              StartTime.Ticks;
    else if (aDone)
        gap = a->FinishTime + SecondsToTicks(t->TimeAt(b->RankProgress) - t->TimeAt((float)a->LapsCompleted)) +
              StartTime.Ticks - now;
    else
        gap = SecondsToTicks(t->TimeAt(b->RankProgress) - t->TimeAt(a->RankProgress));
    *out = gap;
    return gap;
}
