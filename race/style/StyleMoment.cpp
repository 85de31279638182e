/*
 * Holds the loaded moment table and the slot pool, and runs the life of each moment. Trigger takes
 * an idle timed moment to pending, Update takes it on to running once it has lasted and earned
 * enough, and a time-out completes or drops it; untimed moments do all this within one Trigger.
 * Completed and cancelled moments stay as they are until their owner sets them back to idle.
 */
#include "race/style/StyleMoment.h"

#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/files/bChunk.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"

#include <cstring>
#include <new>

static const StyleMomentData *sTable;
static SlotPool *sMomentPool;

int LoadStyleMomentChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_STYLE_MOMENTS) return 0;
    // The records start at the first 16-byte boundary of the payload; a
    // payload too short to hold them after that padding is refused.
    const uintptr_t data = (uintptr_t)chunk->GetData();
    // Rounds up to a multiple of 16: a payload at 0x1008 has its records at 0x1010 and must hold 8
    // + 1872 bytes.
    const uintptr_t first = ((uintptr_t)chunk + BCHUNK_HEADER_SIZE + 15) & ~(uintptr_t)15;
    if (first - data + STYLE_MOMENT_TABLE_BYTES > chunk->GetSize())
    {
        // A refused chunk still counts as taken, and it also drops any table loaded before.
        sTable = nullptr;
        return 1;
    }
    sTable = (const StyleMomentData *)first;
    return 1;
}

int UnloadStyleMomentChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_STYLE_MOMENTS) return 0;
    sTable = nullptr;
    return 1;
}

const StyleMomentData *GetStyleMomentTable() { return sTable; }

float GetStyleOnlineCap(int index) { return index == 0 || index == 26 ? 50.0f : 1.0f; }

int32_t StyleNow()
{
    return TheOnlineRaceManager.IsOnline() ? TheOnlineRaceManager.GetClockTicks() : gWorldTime.Ticks4000;
}

static float Seconds(int32_t ticks) { return (float)ticks * 0.00025f; }

void CreateStyleMomentPool(int raceKindBit, int racers)
{
    // Moments of the old pool must be released before this call, because Release hands a slot to
    // whichever pool is current.
    DeleteStyleMomentPool();
    int kinds = 0;
    if (sTable != nullptr)
        for (int i = 0; i < STYLE_MOMENT_COUNT; i++)
            if ((sTable[i].RaceKinds & raceKindBit) != 0) kinds++;
    const int slots = kinds * (racers > 0 ? racers : 0);
    // An empty pool still exists, so that it can grow when a racer needs moments.
    sMomentPool = bNewSlotPool((int)sizeof(StyleMoment), slots > 0 ? slots : 1, "StyleMomentSlotPool", 0);
}

bool HasStyleMomentPool() { return sMomentPool != nullptr; }

int GetStyleMomentPoolRacers(const RaceParameters &p)
{
    return p.NumPlayers + (p.IsDriftRace() ? p.OpponentCount : 0);
}

void DeleteStyleMomentPool()
{
    if (sMomentPool != nullptr) bDeleteSlotPool(sMomentPool);
    sMomentPool = nullptr;
}

StyleMoment *StyleMoment::Take()
{
    if (sMomentPool == nullptr) return nullptr;
    void *slot = sMomentPool->MallocSlot();
    if (slot == nullptr) return nullptr;
    StyleMoment *m = new (slot) StyleMoment;
    // This clears the list links and Data too, so the caller must set Data before using the
    // moment. The idle state is set afterwards because a zero State would mean running.
    std::memset((void *)m, 0, sizeof(*m));
    m->State = STYLE_STATE_IDLE;
    return m;
}

void StyleMoment::Release(StyleMoment *moment)
{
    if (moment == nullptr) return;
    if (sMomentPool != nullptr) sMomentPool->FreeSlot(moment);
}

float StyleMoment::ComputePoints(float dt)
{
    const float d = Data->Factor * Value;
    float r = d * Multiplier * dt + Points;
    if (Data->Cap > 0.0f && r > Data->Cap) r = Data->Cap;
    if (Data->Cap < 0.0f && r < Data->Cap) r = Data->Cap;
    const float plain = d * dt;
    // Amount grows without the multiplier, so a high multiplier does not help to pass the
    // threshold. With Factor 100, Value 0.5, Multiplier 2, dt 0.1 and Points 20, r is 30 while
    // Amount gains 5.
    Amount += r < plain ? r : plain;
    return r;
}

// One more completion steps the multiplier towards its maximum.
static void CountCompletion(StyleMoment *m)
{
    m->Completions++;
    if (m->Multiplier < m->Data->MaxMultiplier)
    {
        m->Multiplier += m->Data->MultiplierStep;
        if (m->Multiplier > m->Data->MaxMultiplier) m->Multiplier = m->Data->MaxMultiplier;
    }
}

void StyleMoment::SetState(int state)
{
    if (state == State) return;
    // The completion is counted on leaving the state, not on entering it, so a finished moment
    // keeps the multiplier it was scored with while it is reported.
    if (State == STYLE_STATE_COMPLETED) CountCompletion(this);
    if (state == STYLE_STATE_COMPLETED)
    {
        const float length = Seconds(StyleNow() - PendingSince);
        if (length > Longest) Longest = length;
        if (Points > BestPoints) BestPoints = Points;
        const float difference = (float)(EndValue - StartValue);
        if (difference > BestDifference) BestDifference = difference;
    }
    State = state;
}

void StyleMoment::Complete(bool hold)
{
    Hold = hold ? 1 : 0;
    // Only whole points are banked: 149.8 adds 149.
    Banked += (float)(int)Points;
    SetState(STYLE_STATE_COMPLETED);
}

void StyleMoment::Cancel(bool hold)
{
    // A pending moment has not been reported yet, so it returns to idle directly, without passing
    // through the cancelled state.
    if (State == STYLE_STATE_PENDING)
    {
        Points = 0.0f;
        Amount = 0.0f;
        Hold = 0;
        State = STYLE_STATE_IDLE;
        return;
    }
    Hold = hold ? 1 : 0;
    if (State == STYLE_STATE_CANCELLED) return;
    if (State == STYLE_STATE_COMPLETED) CountCompletion(this);
    State = STYLE_STATE_CANCELLED;
}

void StyleMoment::Reset()
{
    Completions = 0;
    Points = Amount = Banked = Longest = BestPoints = 0.0f;
    Hold = 0;
    StartValue = EndValue = 0;
    BestDifference = LargestValue = 0.0f;
    PendingSince = LastTrigger = 0;
    Multiplier = 1.0f;
    Value = 1.0f;
    if (State == STYLE_STATE_IDLE) return;
    // A moment reset while completed keeps that one completion, so its multiplier starts one step
    // up: a step of 0.5 gives 1.5.
    if (State == STYLE_STATE_COMPLETED)
    {
        Completions = 1;
        if (Data->MaxMultiplier > 1.0f) Multiplier = Data->MultiplierStep + 1.0f;
    }
    State = STYLE_STATE_IDLE;
}

void StyleMoment::Trigger(float value, int value2)
{
    if (Data->MaxCompletions >= 0 && Completions >= Data->MaxCompletions) return;
    // A finished moment takes no triggers until the accumulator has reported it and set it back to
    // idle.
    if (State == STYLE_STATE_COMPLETED || State == STYLE_STATE_CANCELLED) return;
    if (TheOnlineRaceManager.IsOnline())
    {
        const float cap = GetStyleOnlineCap(Data->OnlineCapIndex < STYLE_MOMENT_COUNT ? Data->OnlineCapIndex : 1);
        if (value > cap) value = cap;
    }
    const int32_t now = StyleNow();
    Value = value;
    LastTrigger = now;
    EndValue = value2;
    if (value > LargestValue) LargestValue = value;
    if (Data->Timed == 0)
    {
        // An untimed moment is worth one second's points at once. It must pass the threshold,
        // downwards for a negative Factor, and otherwise stays idle.
        const float p = ComputePoints(1.0f);
        if ((Data->Factor < 0.0f && p < Data->Threshold) || (Data->Factor > 0.0f && p > Data->Threshold))
        {
            Points = p;
            SetState(STYLE_STATE_RUNNING);
            Complete(false);
        }
        return;
    }
    if (State == STYLE_STATE_IDLE)
    {
        StartValue = value2;
        PendingSince = now;
        SetState(STYLE_STATE_PENDING);
    }
}

void StyleMoment::Update(float dt)
{
    const float e = Seconds(StyleNow() - LastTrigger);
    if (e > Data->TimeOut)
    {
        if (State == STYLE_STATE_RUNNING)
        {
            Complete(false);
        }
        else if (State == STYLE_STATE_PENDING)
        {
            Cancel(false);
            PendingSince = 0;
        }
    }
    // Points grow only while the last trigger is less than two frames old, so they stop well
    // before a longer TimeOut ends the moment.
    if ((State == STYLE_STATE_RUNNING || State == STYLE_STATE_PENDING) && 2.0f * dt > e) Points = ComputePoints(dt);
    if (State == STYLE_STATE_PENDING && Seconds(StyleNow() - PendingSince) > Data->MinHoldTime)
    {
        // A negative Factor collects negative amounts, so the threshold is passed downwards. Both
        // the hold time and the amount must be reached before the moment runs.
        const bool past = Data->Factor > 0.0f ? Amount > Data->Threshold : Amount < Data->Threshold;
        if (past)
        {
            SetState(STYLE_STATE_RUNNING);
            Completions++;
        }
    }
}

// Data and Index are not stored, so a snapshot must be read into a moment already set up from the
// same record.
void StyleMoment::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("StyleMoment");
    stream->Bytes(&State, 1, 4, false);
    stream->Bytes(&Counts, 1, 4, false);
    stream->Value32(&Multiplier);
    stream->Value32(&Completions);
    stream->Value32(&Points);
    stream->Value32(&Value);
    stream->Value32(&Banked);
    stream->Value8(&Hold);
    stream->Value32(&LastTrigger);
    stream->Value32(&PendingSince);
    stream->Value32(&Amount);
    stream->EndBlock();
}

bool IsStyleMomentPlausible(const MomentReport &report)
{
    if (report.Index >= STYLE_MOMENT_COUNT || sTable == nullptr) return false;
    const StyleMomentData &d = sTable[report.Index];
    float limit = d.Cap;
    if (limit == 0.0f)
    {
        const float value = d.Timed != 0 ? report.Value : 1.0f;
        // With a largest multiplier of 3, an online cap of 1, a value of 0.5 and a factor of 200,
        // up to 400 points pass.
        limit = d.MaxMultiplier * GetStyleOnlineCap(report.Index) * value * d.Factor + 100.0f;
    }
    return limit >= (float)report.Points;
}
