// The results of an online race: the racers ranked by how their race ended,
// and the results message the lobby records.
#include "race/online/OnlineRaceManager.h"

#include "base/BitWriter.h"
#include "cars/ride/DriverInfo.h"
#include "race/world/Car.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineResultsLayout.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacerInfo.h"
#include "race/style/StyleMoment.h"
#include "race/style/StylePointAccumulator.h"

#include <cstring>

// Ranks the racers by the result records held in their byte buffers and packs those records into
// one message for the lobby. SortResults orders the racers with RanksAhead and stores each place
// in the record and, where there is one, in the car's Racing data. SendResults calls FillResult on
// the racers other than the local one, fills one entry per racer and hands the packed bytes to the
// lobby link. Records are handled as copies, so a change counts only once it is copied back.
enum
{
    RESULTS_MESSAGE_MAX = ONLINE_RESULTS_MAX_BYTES,
    STYLE_SLOT_DRIFT = 0,
    STYLE_SLOT_POWERSLIDE = 34,
};

// The racer's result record, copied out of (and back into) its byte buffer,
// which has no alignment of its own.
static RacerInfo InfoOf(const OnlineRacer *r)
{
    RacerInfo info;
    std::memcpy(&info, r->StateBuffer, sizeof(info));
    return info;
}

static void SetPlace(OnlineRacer *r, int place)
{
    RacerInfo info = InfoOf(r);
    info.Place = place;
    std::memcpy(r->StateBuffer, &info, sizeof(info));
}

// InfoOf and SetPlace copy sizeof(RacerInfo) bytes, so a record that outgrew its buffer would be
// read and written past the end.
static_assert(sizeof(RacerInfo) == ONLINE_RESULT_RECORD, "an online racer keeps one result record");
static_assert(ONLINE_MAX_RACERS <= ONLINE_RESULTS_RACERS && ONLINE_PROBLEM_KINDS == ONLINE_RESULTS_PROBLEMS,
              "the results message holds every racer and every problem counter");

// Normal completions first, disconnections last, every other end between.
static int ResultClass(int status)
{
    if (status == RACING_CAR_NORMAL_COMPLETION) return 0;
    if (status == RACING_CAR_ONLINE_DISCONNECT) return 2;
    return 1;
}

// The table index is held to 0 through 20, so a race of 25 laps is judged by entry 20.
static float LastLapStyle(const RacerInfo &info)
{
    int lap = TheRaceParameters.LapCount;
    if (lap < 0) lap = 0;
    if (lap > 20) lap = 20;
    return (float)info.LapStyle[lap];
}

// True when b must be ranked ahead of a.
static bool RanksAhead(const RacerInfo &a, const RacerInfo &b)
{
    const int ca = ResultClass(a.Status);
    const int cb = ResultClass(b.Status);
    // The class decides before style, time or progress, so in a drift race a disconnected racer
    // with the best style still ranks behind one who finished.
    if (ca != cb) return cb < ca;
    if (TheRaceParameters.IsDriftRace()) return LastLapStyle(b) > LastLapStyle(a);
    if (ca == 0) return b.FinishTime < a.FinishTime;
    return b.Progress > a.Progress;
}

void OnlineRaceManager::SortResults()
{
    if (IsGetAwayMatchFlow()) return;
    OnlineRacer *order[ONLINE_MAX_RACERS];
    int n = 0;
    for (OnlineRacer *r : Racers)
        if (r != nullptr) order[n++] = r;
    // Only neighbours are swapped, and only when RanksAhead is strictly true, so tied racers keep
    // their slot order. Each pass settles the last open place, which is why the inner loop
    // shortens.
    for (int pass = 0; pass < n - 1; pass++)
        for (int i = 0; i < n - 1 - pass; i++)
            if (RanksAhead(InfoOf(order[i]), InfoOf(order[i + 1])))
            {
                OnlineRacer *t = order[i];
                order[i] = order[i + 1];
                order[i + 1] = t;
            }
    for (int i = 0; i < n; i++)
    {
        SetPlace(order[i], i + 1);
        Car *car = order[i]->GetCar();
        if (car != nullptr && car->Racing != nullptr) car->Racing->Place = (int8_t)(i + 1);
    }
}

// The lobby's code for the front end's online kind.
static int FlowKindCode(int kind)
{
    if (kind == 0) return 0;
    if (kind >= 1 && kind <= 3) return kind;
    if (kind == 4) return 5;
    if (kind == 5 || kind == 10) return 4;
    if (kind == 8) return 6;
    // Kinds without a code, such as 6, 7 and 9, come out as 255.
    return 255;
}

// The racer's state as the lobby records it.
static int LobbyStateCode(int state)
{
    // States 5 and 6 change order on the way to 3 and 2; anything outside 4 to 6 becomes 0.
    if (state == 4) return 1;
    if (state == 5) return 3;
    if (state == 6) return 2;
    return 0;
}

static float MomentValue(const Car *car, int slot, bool best)
{
    const StylePointAccumulator *style = car != nullptr && car->Racing != nullptr ? car->Racing->StyleAccumulator : nullptr;
    const StyleMoment *m = style != nullptr ? style->GetMoment(slot) : nullptr;
    if (m == nullptr) return 0.0f;
    return best ? m->BestPoints : m->BestDifference;
}

int OnlineRaceManager::SendResults()
{
    const RaceParameters &p = TheRaceParameters;
    OnlineResultsMessage m = {};
    m.FlowKind = (uint8_t)FlowKindCode(OnlineKind);
    m.LocalSkin = LocalRacer != nullptr ? LocalRacer->Skin : 255;
    m.Track = (uint16_t)p.TrackNumber;
    m.Reversed = p.Direction != 0 ? 1 : 0;
    m.Laps = (uint8_t)(p.LapCount & 0xFF);
    // Same bound as in LastLapStyle: with 23 laps the message says 23, while the cumulative style
    // is taken from entry 20.
    int lap = p.LapCount < 0 ? 0 : p.LapCount > 20 ? 20 : p.LapCount;
    for (OnlineRacer *r : Racers)
    {
        if (r == nullptr || m.Count >= ONLINE_RESULTS_RACERS) continue;
        if (r != LocalRacer) r->FillResult();
        const RacerInfo info = InfoOf(r);
        const DriverInfo *driver = p.FindDriver(r->DriverIndex);
        const Car *car = r->GetCar();
        OnlineResultsRacer &e = m.Racers[m.Count++];
        e.Skin = r->Skin;
        e.Place = (uint8_t)(info.Place & 0xFF);
        e.Status = (uint8_t)(info.Status & 0xFF);
        e.CarType = driver != nullptr ? (uint8_t)(driver->GetCarType() & 0xFF) : 0;
        e.Progress = info.Progress;
        // Times count 4000 to the second, so 250000 becomes 62.5.
        e.FinishSeconds = (float)info.FinishTime * 0.00025f;
        // Without a completed lap the best lap is sent as 0, whatever the record holds.
        e.BestLapSeconds = info.LapsCompleted > 0 ? (float)info.BestLapTime * 0.00025f : 0.0f;
        e.AverageSpeed = info.Stats.AverageSpeed;
        e.TopSpeed = info.Stats.TopSpeed;
        e.TimeTo60Seconds = (float)info.Stats.TimeTo60 * 0.00025f;
        e.DragMarkSeconds = (float)info.Stats.DragMarkTime * 0.00025f;
        e.DragMarkSpeed = info.Stats.DragMarkSpeed;
        e.StyleRecord = info.StyleRecord1;
        e.PowerslideDifference = MomentValue(car, STYLE_SLOT_POWERSLIDE, false);
        e.CumulativeStyle = (uint32_t)info.CumulativeStyle[lap];
        e.DriftPoints = (int32_t)MomentValue(car, STYLE_SLOT_DRIFT, true);
        e.LobbyState = (uint8_t)LobbyStateCode(r->State);
        for (int k = 0; k < ONLINE_PROBLEM_KINDS; k++) e.Problems[k] = r->Problems[k];
    }
    uint8_t buffer[RESULTS_MESSAGE_MAX];
    BitWriter w(buffer, sizeof(buffer));
    if (!WriteOnlineResults(&w, m)) return 0;
    const int bytes = w.GetByteCount();
    // ResultsSent is set only after the lobby link has taken the bytes; a failed write, a null
    // link or a refusal returns 0 and leaves it unchanged.
    if (gOnlineNetLinks.SendLobbyResults == nullptr || !gOnlineNetLinks.SendLobbyResults(buffer, bytes)) return 0;
    ResultsSent = 1;
    return bytes;
}
