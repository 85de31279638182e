/*
 * Keeps one car's style moments and its total. The constructor takes from the pool a moment for
 * each table record that fits the race kind, so table and pool must exist by then. Triggers pass
 * through to the moments, and Update reports, sums, retires and advances them in that order. Live
 * accumulators form a linked list that FindForCar searches by car id.
 */
#include "race/style/StylePointAccumulator.h"

#include "base/SnapshotStream.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "race/style/StyleDisplayLinks.h"

StyleDisplayLinks gStyleDisplayLinks;

static StylePointAccumulator *sLive;

// The first match wins, so the order matters: a drift race that also runs point to point counts as
// drift.
int GetStyleRaceKindBit(const RaceParameters &p)
{
    if (p.IsDriftRace()) return STYLE_RACE_DRIFT;
    if (p.IsDragRace()) return STYLE_RACE_DRAG;
    if (p.IsPointToPoint()) return STYLE_RACE_SPRINT;
    if (p.RaceKindFlags[5] != 0) return STYLE_RACE_KIND_32;
    if (p.RaceKindFlags[3] != 0) return STYLE_RACE_SHORT_TRACK;
    if (p.RaceKindFlags[1] != 0) return STYLE_RACE_KIND_64;
    return STYLE_RACE_CIRCUIT;
}

StylePointAccumulator::StylePointAccumulator(int carId) : Total(0.0f), CarId(carId)
{
    const StyleMomentData *table = GetStyleMomentTable();
    const int kind = GetStyleRaceKindBit(TheRaceParameters);
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
    {
        Moments[i] = nullptr;
        // The slot stays null for a kind this race does not use, or when the pool gives nothing,
        // so code that walks Moments must test for null.
        if (table == nullptr || (table[i].RaceKinds & kind) == 0) continue;
        StyleMoment *m = StyleMoment::Take();
        if (m == nullptr) continue;
        m->Data = &table[i];
        m->Index = i;
        m->Enabled = 1;
        m->Counts = 1;
        m->LastTrigger = 0;
        m->PendingSince = 0;
        m->Reset();
        Moments[i] = m;
    }
    NextLive = sLive;
    sLive = this;
}

StylePointAccumulator::~StylePointAccumulator()
{
    Release();
    for (StylePointAccumulator **p = &sLive; *p != nullptr; p = &(*p)->NextLive)
        if (*p == this)
        {
            *p = NextLive;
            break;
        }
}

StylePointAccumulator *StylePointAccumulator::FindForCar(int carId)
{
    for (StylePointAccumulator *a = sLive; a != nullptr; a = a->NextLive)
        if (a->CarId == carId) return a;
    return nullptr;
}

void StylePointAccumulator::Release()
{
    // The report links the moments themselves, so it is emptied before their slots go back to the
    // pool.
    while (!Report.IsEmpty())
        Report.RemoveHead();
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
    {
        StyleMoment::Release(Moments[i]);
        Moments[i] = nullptr;
    }
}

void StylePointAccumulator::TriggerSlot(int index, float value, int value2)
{
    StyleMoment *m = GetMoment(index);
    if (m != nullptr) m->Trigger(value, value2);
}

void StylePointAccumulator::ResetMultiplier(int index)
{
    StyleMoment *m = GetMoment(index);
    if (m != nullptr) m->Multiplier = 1.0f;
}

void StylePointAccumulator::Update(Car *car, float dt)
{
    Total = 0.0f;
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
    {
        StyleMoment *m = Moments[i];
        if (m == nullptr) continue;
        const bool reported =
            m->State == STYLE_STATE_RUNNING || m->State == STYLE_STATE_COMPLETED || m->State == STYLE_STATE_CANCELLED;
        // A moment with Hold set is left out of this report. The loop further down clears the
        // Hold, so the moment is reported in the next pass and only then goes idle.
        if (reported && m->Hold == 0) Report.AddTail(m);
        if (m->Counts != 0) Total += (float)(int)m->Banked;
    }
    if (!Report.IsEmpty())
    {
        if (car != nullptr && car->PlayerOwner != nullptr && gStyleDisplayLinks.ShowMoments != nullptr)
            gStyleDisplayLinks.ShowMoments(car->PlayerOwner, &Report);
        if (TheOnlineRaceManager.IsOnline()) TheOnlineRaceManager.SendStyleReport(&Report, Total);
        while (!Report.IsEmpty())
            Report.RemoveHead();
    }
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
    {
        StyleMoment *m = Moments[i];
        if (m == nullptr || (m->State != STYLE_STATE_COMPLETED && m->State != STYLE_STATE_CANCELLED)) continue;
        if (m->Hold != 0)
        {
            m->Hold = 0;
            continue;
        }
        // Points go back to 0 for the next run, while Banked keeps what was earned. SetState
        // counts the completion and steps the multiplier here.
        m->Points = 0.0f;
        m->Amount = 0.0f;
        m->PendingSince = 0;
        m->SetState(STYLE_STATE_IDLE);
    }
    // Runs last, so a moment that completes here stays completed until the next pass has reported
    // it.
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
        if (Moments[i] != nullptr) Moments[i]->Update(dt);
}

float StylePointAccumulator::GetTotal(bool recompute)
{
    // Without a recompute, this is the sum from the last Update and lacks anything banked since.
    if (!recompute) return Total;
    float total = 0.0f;
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
        if (Moments[i] != nullptr && Moments[i]->Counts != 0) total += (float)(int)Moments[i]->Banked;
    Total = total;
    return Total;
}

void StylePointAccumulator::FinishAll()
{
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
    {
        StyleMoment *m = Moments[i];
        if (m == nullptr) continue;
        // Running moments bank their points with Hold set, so their report comes one pass later;
        // pending ones are dropped without points.
        if (m->State == STYLE_STATE_RUNNING)
            m->Complete(true);
        else if (m->State == STYLE_STATE_PENDING)
            m->Cancel(true);
    }
}

void StylePointAccumulator::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("StylePointsAccum");
    stream->Value32(&Total);
    // No slot numbers are written, so the reader must hold the same set of moments, from the same
    // table and race kind.
    for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
        if (Moments[i] != nullptr) Moments[i]->DoSnapshot(stream);
    stream->EndBlock();
}
