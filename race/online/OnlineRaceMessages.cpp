// The race side of the online race manager: the start, the racers' ends,
// the results, the style reports and the get-away messages between machines.
#include "race/online/OnlineRaceManager.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/online/OnlineCarState.h"
#include "race/online/OnlineNetLinks.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/rules/RacerInfo.h"
#include "race/style/StyleMoment.h"
#include "race/style/StylePoints.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"

#include <cstring>

// OnPeerMessage hands each message to a handler that reads its fields in a fixed order and drops
// it when GetRacer finds no racer. Car states go into the car's OnlineState, style and finish
// reports update the racer's score, record and problem counters, and get-away messages move the
// shared GetAway accounts. Claims that fail a check are counted through CountProblem, while the
// message still takes effect. SendStyleReport and OnStyleReport must keep the same field order.
static int32_t RealNow() { return TheFrameClock.RealTime4000; }
// Zero and the largest 32-bit value both mean no stamp, so a racer lost at elapsed time 0 still
// reads as in.
static bool IsStampSet(int32_t s) { return s != 0 && s != 0x7FFFFFFF; }
static bool IsOutState(int s) { return s == 0 || s >= 4; }

// The nitrous allowance grows by the change in score, so the old score must stay until the
// difference is taken: going from 500 to 800 adds 300.
void OnlineRacer::SetScore(int score)
{
    if (score == Score) return;
    const bool earnsNitrous = !TheRaceParameters.IsDriftRace() && TheRaceParameters.RaceKindFlags[3] == 0 &&
                              TheRaceParameters.EarnedNitrous != 0;
    Car *car = GetCar();
    if (earnsNitrous && car != nullptr && car->OnlineState != nullptr)
        car->OnlineState->AddNitrousAllowance((float)(score - Score));
    Score = score;
}

// ---------------------------------------------------------------- messages

void OnlineRaceManager::OnPeerMessage(int messageId, int sender, BitReader &reader, float stampSeconds)
{
    switch (messageId)
    {
    case ONLINE_MSG_CAR_STATE:
    {
        uint32_t slot, groups;
        if (!reader.ReadBits(&slot, 8) || !reader.ReadBits(&groups, 4)) return;
        ReceiveCarState((int)slot, reader, stampSeconds, (int)groups);
        break;
    }
    case ONLINE_MSG_TUNING_DIGEST:
        OnDigest(reader);
        break;
    case ONLINE_MSG_STYLE_REPORT:
        OnStyleReport(reader);
        break;
    case R_BI_DRIVERFINISH:
        OnDriverFinish(reader);
        break;
    case R_SC_GETAWAYLEADER:
        OnGetAwayLeader(reader);
        break;
    case R_SC_GETAWAYLOST:
        OnGetAwayLost(reader);
        break;
    default:
        (void)sender;
        break;
    }
}

// A car held on the grid only rocks on its springs; one that rolls faster
// than this is being driven.
static const float kGridCreepSpeed = 3.0f;  // metres per second

static bool MovesOffTheGrid(const OnlineCarDecoded &d)
{
    return d.Velocity.x * d.Velocity.x + d.Velocity.y * d.Velocity.y > kGridCreepSpeed * kGridCreepSpeed;
}

void OnlineRaceManager::ReceiveCarState(int slot, BitReader &reader, float stampSeconds, int groups)
{
    OnlineRacer *racer = GetRacer(slot);  // a slot of 6 or more drops the message
    if (racer == nullptr || racer->IsLocal) return;
    // The manager and the racer must be on the same side of the start: before ONLINE_STATE_RACING
    // only racers below state 2 are heard, from then on only those at 2 or above.
    if ((State < ONLINE_STATE_RACING) != (racer->State < 2)) return;
    Car *car = racer->GetCar();
    if (car == nullptr || car->OnlineState == nullptr) return;
    if (!car->OnlineState->Read(reader, stampSeconds, groups)) return;
    // Every machine sends its car from the moment its race has loaded: the
    // host measures the latency and the clients keep their clocks by these
    // states before the start. What a state may not show before the race
    // may have started is its car driving away from the grid.
    if (IsBeforeStart() && (groups & ONLINE_GROUP_MOTION) != 0 && MovesOffTheGrid(car->OnlineState->Decoded))
        racer->CountProblem(ONLINE_PROBLEM_EARLY_STATE);
}

bool OnlineRaceManager::IsBeforeStart() const
{
    if (StartTime <= 0.0f) return true;
    // A rolling start is under way from the countdown; a standing start three
    // countdown steps later.
    const float countdown = TheRaceParameters.RollingStart > 0.0f ? 0.0f : 3.0f * RaceCountdownStep();
    // With a start at 20 and a countdown step of 1, a standing start counts as before up to and
    // including 23, a rolling one up to 20.
    return gWorldTime.Seconds <= StartTime + countdown;
}

bool OnlineRaceManager::WriteCarState(int slot, BitWriter &writer, int groups)
{
    OnlineRacer *racer = GetRacer(slot);
    Car *car = racer != nullptr ? racer->GetCar() : nullptr;
    if (car == nullptr || car->OnlineState == nullptr) return false;
    // The message around the state names the racer and the rate mask.
    car->OnlineState->Write(writer, groups);
    return !writer.Overflow;
}

void OnlineRaceManager::SendStyleReport(bTList<StyleMoment> *moments, float)
{
    if (LocalRacer == nullptr) return;
    // The list is walked twice, because the count and the new total stand ahead of the records in
    // the message and must be known before the first record is written.
    int count = 0;
    int sum = 0;
    for (StyleMoment *m = moments->GetHead(); m != moments->EndOfList(); m = m->GetNext())
        if (m->State == STYLE_STATE_COMPLETED)
        {
            count++;
            // Any fraction is dropped per moment, as in the records below, because the receiver
            // adds up whole points: 10.6 twice makes 20 on both sides, not 21.
            sum += (int)m->Points;
        }
    if (count == 0) return;
    // The score sent is the sum of every moment reported, so that the peers
    // can check each report against the growth of the total.
    LocalRacer->SetScore(LocalRacer->Score + sum);
    uint8_t buffer[8 + 255 * 12];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(LocalRacer->DriverIndex, 8);
    // Raised before each report, because OnStyleReport drops a number that is not above the last
    // one it took from that racer.
    w.WriteBits(++StyleSequence, 32);
    w.WriteBits((uint32_t)LocalRacer->Score, 32);
    w.WriteBits((uint32_t)(count > 255 ? 255 : count), 8);
    const int problem = TheRaceParameters.IsDriftRace() ? ONLINE_PROBLEM_LAPS : ONLINE_PROBLEM_STYLE;
    int written = 0;
    for (StyleMoment *m = moments->GetHead(); m != moments->EndOfList() && written < 255; m = m->GetNext())
    {
        if (m->State != STYLE_STATE_COMPLETED) continue;
        MomentReport report = {};
        report.Index = (uint8_t)m->Index;
        report.Points = (int32_t)m->Points;
        report.Value = m->Value;
        if (!IsStyleMomentPlausible(report)) LocalRacer->CountProblem(problem);
        w.WriteRaw(&report, sizeof(report));
        written++;
    }
    OnlineSendMessage(ONLINE_MSG_STYLE_REPORT, w, true);
}

void OnlineRaceManager::OnStyleReport(BitReader &reader)
{
    uint32_t slot, sequence, total, count;
    if (!reader.ReadBits(&slot, 8) || !reader.ReadBits(&sequence, 32) || !reader.ReadBits(&total, 32) ||
        !reader.ReadBits(&count, 8))
        return;
    OnlineRacer *r = GetRacer((int)slot);
    if (r == nullptr || r->IsLocal || sequence <= r->StyleSequence) return;
    const int problem = TheRaceParameters.IsDriftRace() ? ONLINE_PROBLEM_DRIFT_REPORT : ONLINE_PROBLEM_STYLE;
    int64_t sum = 0;
    // Set at the first implausible moment, so one report raises the counter at most once; the
    // remaining records are still read and summed.
    bool failed = false;
    for (uint32_t i = 0; i < count; i++)
    {
        MomentReport report;
        if (!reader.ReadRaw(&report, sizeof(report))) return;
        sum += report.Points;
        if (!failed && !IsStyleMomentPlausible(report))
        {
            r->CountProblem(problem);
            failed = true;
        }
    }
    // With a score of 1000 and records of 200 and 300, the total must be 1500. The sum is 64 bits
    // wide so that 255 large records cannot overflow it.
    if (!failed && (int64_t)r->Score + sum != (int64_t)(int32_t)total) r->CountProblem(problem);
    r->SetScore((int32_t)total);
    r->StyleSequence = sequence;
}

void OnlineRaceManager::OnDriverFinish(BitReader &reader)
{
    uint32_t index;
    if (!reader.ReadBits(&index, 8)) return;
    OnlineRacer *r = GetRacer((int)index);  // a racer index of 6 or more drops the message
    if (r != nullptr) r->ReadDriverFinish(reader);
}

void OnlineRacer::ReadDriverFinish(BitReader &reader)
{
    uint32_t place, flag, kind;
    uint8_t problems[ONLINE_PROBLEM_KINDS * 2];
    RacerInfo record;
    reader.ReadBits(&place, 8);
    reader.ReadBits(&flag, 8);
    reader.ReadBits(&kind, 8);
    reader.ReadRaw(problems, sizeof(problems));
    reader.ReadRaw(&record, sizeof(record));
    // The reads above go unchecked because Failed covers them all. Nothing of the racer has
    // changed yet, so a short message leaves no half-written record.
    if (reader.Failed) return;
    for (int k = 0; k < ONLINE_PROBLEM_KINDS; k++)
    {
        const uint16_t v = (uint16_t)(problems[2 * k] | problems[2 * k + 1] << 8);
        // The larger of the local and the reported count stays, so a report can never lower what
        // this machine has counted.
        if (v > Problems[k]) Problems[k] = v;
    }
    std::memcpy(StateBuffer, &record, sizeof(StateBuffer));
    State = 3;
    // A kind outside the racers' end kinds cannot end a racer; the record is kept.
    Car *car = GetCar();
    Race *race = TheRace;
    RacingCar *rc = race != nullptr && car != nullptr ? race->FindRacer(car) : nullptr;
    if (rc != nullptr && kind >= RACING_CAR_NORMAL_COMPLETION && kind <= RACING_CAR_ONLINE_DISCONNECT)
    {
        const int index = race->FindOrderIndex(rc);
        // Only a racer without an end is finished, so a repeated message cannot end the same car
        // twice.
        if (rc->Status == RACING_CAR_NOT_FINISHED) race->FinishRacer(index, 0, flag != 0, (int)kind);
    }
    const RaceParameters &p = TheRaceParameters;
    if (TheOnlineRaceManager.CountsProblems())
    {
        if (Digest == 0) CountProblem(ONLINE_PROBLEM_COLLISION);
        // Only a normal completion outside drift, drag and point-to-point races must show the full
        // laps: 2 laps out of 3 count as a problem.
        if (kind == RACING_CAR_NORMAL_COMPLETION && !p.IsDriftRace() && !p.IsDragRace() && !p.IsPointToPoint() &&
            record.LapsCompleted < p.LapCount)
            CountProblem(ONLINE_PROBLEM_LAPS);
    }
    if (p.IsDriftRace())
    {
        const float score = record.DriftValue3;
        // Converting a float outside the int range is undefined, so 3.0e9 becomes 0; a NaN fails
        // both comparisons and becomes 0 too.
        SetScore(score > -2.0e9f && score < 2.0e9f ? (int)score : 0);
        StyleRankingEntry *entry = car != nullptr ? StylePoints::FindRankingEntry(car->CarId) : nullptr;
        if (entry != nullptr) entry->Score = (float)Score;
    }
}

// ---------------------------------------------------------------- get-away

void OnlineRaceManager::EndLeaderTime(int32_t time)
{
    const int leader = GetAway.Leader < ONLINE_MAX_RACERS ? GetAway.Leader : 0;
    GetAway.LostTime[leader] = time;
    // Adds the span since the last accounting: with 4000 accounted and a time of 10000, the leader
    // gains 6000.
    GetAway.LeaderTime[leader] += time - GetAway.LastAccounting;
    GetAway.Deadline = RealNow() + 60000;
}

void OnlineRaceManager::OnGetAwayLeader(BitReader &reader)
{
    uint32_t index, elapsed;
    if (!reader.ReadBits(&index, 8) || !reader.ReadBits(&elapsed, 32)) return;
    if (GetRacer((int)index) == nullptr) return;
    const int leader = GetAway.Leader < ONLINE_MAX_RACERS ? GetAway.Leader : 0;
    // The outgoing leader is credited first, while LastAccounting and Leader still describe the
    // old span: from 8000 to 20000 adds 12000, and the new leader's span starts at 20000.
    GetAway.LeaderTime[leader] += (int32_t)elapsed - GetAway.LastAccounting;
    GetAway.LastAccounting = (int32_t)elapsed;
    GetAway.Leader = (uint8_t)index;
}

void OnlineRaceManager::OnGetAwayLost(BitReader &reader)
{
    uint32_t index, elapsedBits;
    if (!reader.ReadBits(&index, 8) || !reader.ReadBits(&elapsedBits, 32)) return;
    if (GetRacer((int)index) == nullptr) return;
    const int32_t elapsed = (int32_t)elapsedBits;
    if ((int)index == GetAway.Leader)
    {
        // A message naming the leader closes the match: every other racer without a stamp gets
        // this time, and stamps set earlier stay.
        for (int i = 0; i < ONLINE_MAX_RACERS; i++)
            if (i != (int)index && Racers[i] != nullptr && !IsStampSet(GetAway.LostTime[i])) GetAway.LostTime[i] = elapsed;
        GetAway.Deadline = RealNow() + 60000;
        GetAway.Finished = 1;
        return;
    }
    GetAway.LostTime[index] = elapsed;
    // Counted after the new stamp is in, so the racer just lost is left out. With leader 0 and
    // racers 1 and 2, losing 1 leaves two in; losing 2 then leaves one, which ends the leader's
    // span as in EndLeaderTime.
    int stillIn = 0;
    for (int i = 0; i < ONLINE_MAX_RACERS; i++)
        if (Racers[i] != nullptr && !IsOutState(Racers[i]->State) && !IsStampSet(GetAway.LostTime[i])) stillIn++;
    if (stillIn == 1)
    {
        const int leader = GetAway.Leader < ONLINE_MAX_RACERS ? GetAway.Leader : 0;
        GetAway.LostTime[leader] = elapsed;
        GetAway.LeaderTime[leader] += elapsed - GetAway.LastAccounting;
        GetAway.Deadline = RealNow() + 60000;
    }
}
