/*
 * Runs the shared side of an online race: it owns the racers, moves the match through its phases
 * and bends a client's world clock towards the host's. AdjustTimeStep comes before the world step
 * and Update after it, with messages received before the step and sent after it. Traffic goes
 * through the function pointers in gOnlineNetLinks, each tested for null before use. Problems
 * charged to racers along the way feed a rate-based score that IsCheating compares with a
 * threshold. The last part loads the LAN server library on demand and logs the outcome for
 * playback.
 */
#include "race/online/OnlineRaceManager.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/MemoryPool.h"
#include "base/WorldTime.h"
#include "cars/ride/DriverInfo.h"
#include "performance/TuningRecord.h"
#include "platform/Library.h"
#include "race/world/Car.h"
#include "race/online/OnlineNetLinks.h"
#include "race/replay/Joylog.h"
#include "race/rules/RaceParameters.h"
#include "race/style/StyleMoment.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"
#include "runstate/JoylogConfig.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Static storage starts zeroed, which Init and the phase logic build on: PoolMemory is null, so
// the pool gets created, and State is ONLINE_STATE_OFF.
OnlineRaceManager TheOnlineRaceManager;
OnlineNetLinks gOnlineNetLinks;

static const int kOnlineMemoryPool = 3;
static const int kOnlinePoolSize = 215040;
// Each weight is the number of problems per minute that alone scores 100. A weight of 0 means a
// single problem of that kind gives the full 100 at once.
static const float kDefaultWeights[ONLINE_PROBLEM_KINDS] = {0, 10.0f, 0, 5.0f, 0, 5.0f, 0, 0,
                                                            2.0f, 10.0f, 1.0f, 0, 2.0f, 0, 0, 0};
static const int kDefaultSendRates[4] = {20, 10, 5, 5};
static const int kDefaultCheatThreshold = 51;
static const float kHostWaitSeconds = 35.0f;
static const float kClientWaitSeconds = 55.0f;

// Both 0 and TIMER_INFINITE mean that no wait is running, so elapsed time must not be computed
// from either.
static bool IsStampSet(int32_t stamp) { return stamp != 0 && stamp != TIMER_INFINITE; }
// Real time in ticks of 1/4000 second, hence the factor 0.00025 wherever a difference is turned
// into seconds.
static int32_t RealNow() { return TheFrameClock.RealTime4000; }
static float NominalStep() { return TheFrameClock.Is60HzMode != 0 ? 1.0f / 60.0f : 0.02f; }

bool OnlineSendMessage(int messageId, const BitWriter &writer, bool reliable)
{
    // An overflowed writer holds a cut-off record, so nothing is sent rather than a message the
    // reader would misparse.
    if (writer.Overflow || gOnlineNetLinks.SendMessage == nullptr) return false;
    return gOnlineNetLinks.SendMessage(messageId, writer.Buffer, writer.GetBitCount(), reliable);
}

// Sender and receiver must use identical ranges and steps, since a quantized value has meaning
// only against them. Changing a number here changes the message format.
void OnlineQuantizers::Init()
{
    PositionX.InitFloat("PositionQuantizerX", -16384.0f, 16384.0f, 0.01f);
    PositionY.InitFloat("PositionQuantizerY", -16384.0f, 16384.0f, 0.01f);
    PositionZ.InitFloat("PositionQuantizerZ", -2048.0f, 2048.0f, 0.01f);
    Velocity.InitFloat("VelocityQuantizer", -200.0f, 200.0f, 0.01f);
    Matrix.InitFloat("MatrixQuantizer", -1.0f, 1.0f, 0.01f);
    Acceleration.InitFloat("AccelerationQuantizer", -100.0f, 100.0f, 0.01f);
    AVelocity.InitFloat("AVelocityQuantizer", -20.0f, 20.0f, 0.01f);
    Control.InitFloat("ControlQuantizer", 0.0f, 1.0f, 0.05f);
    RPM.InitFloat("RPMQuantizer", 500.0f, 10000.0f, 100.0f);
    Gear.InitInt("GearQuantizer", 0, 7);
    Hydraulic.InitFloat("HydraulicQuantizer", 0.0f, 1.0f, 0.125f);
    NOS.InitFloat("NOSQuantizer", 0.0f, 18.0f, 0.01f);
    CarSlotID.InitInt("QuantCarSlotID", 0, 170);
    PartIndex.InitInt("QuantPartIndex", 0, 16000);
    CarType.InitInt("QuantCarType", 0, 46);
    Int2Bit.InitInt("QuantInt2Bit", 0, 3);
    Int4Bit.InitInt("QuantInt4Bit", 0, 15);
    // Sized by bits instead of by step: 24 bits over 14400 seconds (four hours) give steps of
    // about 0.00086 seconds, finer than a millisecond.
    FloatTime.InitFloatBits("QuantFloatTime", 0.0f, 14400.0f, 24);
}

// ---------------------------------------------------------------- racers

void OnlineRacer::CountProblem(int kind)
{
    if (kind < 0 || kind >= ONLINE_PROBLEM_KINDS || !TheOnlineRaceManager.CountsProblems()) return;
    // The test comes before the increment, so a count stops at 0xFE01 and cannot wrap the 16-bit
    // field back to a small number.
    if (Problems[kind] <= ONLINE_PROBLEM_LIMIT) Problems[kind]++;
}

void OnlineRacer::SetState(int state)
{
    // Setting the current state again does nothing, so repeated calls with 2 do not keep re-arming
    // the stuck timers.
    if (state == State) return;
    State = state;
    if (state == 2)
    {
        StuckTimers[0].Ticks = 80000;
        StuckTimers[1].Ticks = 24000;
        Stuck = 0;
    }
}

Car *OnlineRacer::GetCar() const { return TheWorld != nullptr ? TheWorld->FindCar(DriverIndex) : nullptr; }

bool OnlineRacer::IsStateActive() const
{
    // Before the race runs, states 0 and 1 pass; from ONLINE_STATE_RACING on, each state above 1
    // passes, including those of racers already out.
    if (TheOnlineRaceManager.State < ONLINE_STATE_RACING) return State == 0 || State == 1;
    return State > 1;
}

// Adds up each kind's rate per minute as a percentage of its weight, capped at 100. For example,
// 20 problems of weight 10 in 4 minutes are 5 a minute, so they score 50, just below the default
// threshold of 51.
int OnlineRacer::GetMisconductScore() const
{
    const OnlineRaceManager &m = TheOnlineRaceManager;
    // Without a running race and a start time there is no duration to measure a rate over, so the
    // score is 0.
    if (m.State < ONLINE_STATE_RACING || m.StartTime <= 0.0f) return 0;
    const float minutes = (gWorldTime.Seconds - m.StartTime) / 60.0f;
    float score = 0.0f;
    for (int k = 0; k < ONLINE_PROBLEM_KINDS; k++)
    {
        const float w = m.Weights[k];
        if (Problems[k] == 0) continue;
        if (w <= 0.0f) return 100;
        // At zero elapsed minutes the weighted kinds are left out, which avoids dividing by zero;
        // kinds of weight 0 have already returned 100 above.
        if (minutes > 0.0f) score += (float)Problems[k] / minutes / w * 100.0f;
    }
    return score >= 100.0f ? 100 : (int)score;
}

bool OnlineRacer::IsCheating() const { return GetMisconductScore() >= TheOnlineRaceManager.CheatThreshold; }

// ---------------------------------------------------------------- the manager

void OnlineRaceManager::Init(int, char **)
{
    Online = false;
    // The pool is made once and kept, so a second Init resets the tuning values without replacing
    // memory that racers may still occupy.
    if (PoolMemory == nullptr)
    {
        PoolMemory = bMalloc(kOnlinePoolSize, 0);
        if (PoolMemory != nullptr) bInitMemoryPool(kOnlineMemoryPool, PoolMemory, kOnlinePoolSize, "Online");
    }
    if (TheJoylogConfig.BootToRace == 0) OfflineBoot = true;
    Quantizers.Init();
    std::memcpy(Weights, kDefaultWeights, sizeof(Weights));
    std::memcpy(SendRates, kDefaultSendRates, sizeof(SendRates));
    CheatThreshold = kDefaultCheatThreshold;
}

// Broader than the Online flag: an open connection counts too, so messages can be pumped before
// EnterMatch sets the flag.
bool OnlineRaceManager::IsOnline() const
{
    if (Online) return true;
    const int host = gOnlineNetLinks.HostConnectionCount != nullptr ? gOnlineNetLinks.HostConnectionCount() : 0;
    const int client = gOnlineNetLinks.ClientConnectionCount != nullptr ? gOnlineNetLinks.ClientConnectionCount() : 0;
    return host > 0 || client > 0;
}

bool OnlineRaceManager::IsHost() const { return gOnlineNetLinks.IsHost != nullptr && gOnlineNetLinks.IsHost(); }

bool OnlineIsHost() { return TheOnlineRaceManager.IsHost(); }

bool OnlineRaceManager::IsLinkLost() const
{
    if (!Online || State < ONLINE_STATE_SETUP) return false;
    const int host = gOnlineNetLinks.HostConnectionCount != nullptr ? gOnlineNetLinks.HostConnectionCount() : 0;
    const int client = gOnlineNetLinks.ClientConnectionCount != nullptr ? gOnlineNetLinks.ClientConnectionCount() : 0;
    return host == 0 && client == 0;
}

bool OnlineRaceManager::HasMoreRaces() const { return Online && RematchFlag != 0; }

bool OnlineRaceManager::IsAwaitingHost() const
{
    // A client whose link is gone is not waiting any more, otherwise it could wait for a host that
    // will never answer.
    return Online && !IsHost() && (State == ONLINE_STATE_MATCH || State == ONLINE_STATE_SETUP) && !IsLinkLost();
}

float OnlineRaceManager::NextStartSecondsLeft() const
{
    if (StartTime <= 0.0f) return 0.0f;
    const float left = StartTime - gWorldTime.Seconds;
    return left > 0.0f ? left : 0.0f;
}

int32_t OnlineRaceManager::GetClockTicks() const
{
    // The host's world clock is the reference. A client uses its own world ticks as well until
    // NetworkClock has a value, 0 meaning none yet.
    return IsHost() || NetworkClock == 0 ? gWorldTime.Ticks4000 : NetworkClock;
}

bool OnlineRaceManager::IsLobbyRace() const
{
    return gOnlineNetLinks.IsLobbyRace != nullptr && gOnlineNetLinks.IsLobbyRace();
}

bool OnlineRaceManager::CountsProblems() const { return (IsLobbyRace() || SkipFrontEnd != 0) && CountingSuspended == 0; }

// The slot must be in range and empty: the pointer is overwritten without a look at the old one.
// AddOrUpdateRacer checks both before calling.
OnlineRacer *OnlineRaceManager::NewRacer(int slot)
{
    void *memory = bMalloc((int)sizeof(OnlineRacer), PoolMemory != nullptr ? kOnlineMemoryPool : 0);
    if (memory == nullptr) return nullptr;
    OnlineRacer *r = new (memory) OnlineRacer;
    // The clearing wipes whatever construction set, so the non-zero starting values have to be
    // assigned after it.
    std::memset((void *)r, 0, sizeof(*r));
    r->DriverIndex = (uint8_t)slot;
    r->Skin = 255;
    r->Reserved = 100;
    r->TimeLeft = -1.0f;
    r->LastStamp = -1.0f;
    Racers[slot] = r;
    RacerCount++;
    return r;
}

void OnlineRaceManager::FreeRacer(int slot)
{
    OnlineRacer *r = Racers[slot];
    if (r == nullptr) return;
    // LocalRacer points at the same object as the slot, so it is cleared before the memory is
    // freed and does not dangle.
    if (LocalRacer == r) LocalRacer = nullptr;
    Racers[slot] = nullptr;
    RacerCount--;
    bFree(r);
}

// The comparison stops at ONLINE_RACER_NAME characters, so it works on a full, unterminated field,
// and names that differ only after the 16th character match.
OnlineRacer *OnlineRaceManager::FindRacerByName(const char *name) const
{
    for (OnlineRacer *r : Racers)
        if (r != nullptr && name != nullptr && std::strncmp(r->Name, name, ONLINE_RACER_NAME) == 0) return r;
    return nullptr;
}

OnlineRacer *OnlineRaceManager::FindLocalRacer() const
{
    for (OnlineRacer *r : Racers)
        if (r != nullptr && r->IsLocal) return r;
    return nullptr;
}

OnlineRacer *OnlineRaceManager::FindRacerByDriverIndex(int index) const
{
    for (OnlineRacer *r : Racers)
        if (r != nullptr && r->DriverIndex == index) return r;
    return nullptr;
}

// The racer's name is a fixed field of ONLINE_RACER_NAME bytes: a name that long fills it with no
// terminator (readers copy it out with one), a longer one is cut there, a shorter one is zero-padded.
static void SetRacerName(OnlineRacer *r, const char *name)
{
    const size_t length = strnlen(name, sizeof(r->Name));
    std::memset(r->Name, 0, sizeof(r->Name));
    std::memcpy(r->Name, name, length);
}

// For an occupied slot isLocal is ignored and only a local racer is renamed; a remote racer keeps
// the name it was created with. A null name leaves a new racer's field zeroed.
OnlineRacer *OnlineRaceManager::AddOrUpdateRacer(int slot, bool isLocal, const char *name)
{
    if (slot < 0 || slot >= ONLINE_MAX_RACERS) return nullptr;
    OnlineRacer *r = Racers[slot];
    if (r == nullptr)
    {
        r = NewRacer(slot);
        if (r == nullptr) return nullptr;
        r->State = 1;
        r->IsLocal = isLocal ? 1 : 0;
        if (isLocal) LocalRacer = r;
        if (name != nullptr) SetRacerName(r, name);
    }
    else if (r->IsLocal && name != nullptr)
    {
        SetRacerName(r, name);
    }
    return r;
}

void OnlineRaceManager::RemoveOutRacers()
{
    for (int i = 0; i < ONLINE_MAX_RACERS; i++)
    {
        const OnlineRacer *r = Racers[i];
        // States 1 and 2 are the ones kept among the states in use; finished, lost and closed
        // racers all give up their slots here.
        if (r != nullptr && (r->State == 0 || r->State >= 3)) FreeRacer(i);
    }
}

int OnlineRaceManager::CountActiveRemote() const
{
    int n = 0;
    for (const OnlineRacer *r : Racers)
        if (r != nullptr && r != LocalRacer && !r->IsLocal && r->IsTakingPart()) n++;
    return n;
}

int OnlineRaceManager::CountRacers() const
{
    int n = 0;
    for (const OnlineRacer *r : Racers)
        if (r != nullptr) n++;
    return n;
}

void OnlineRaceManager::Activate()
{
    if (State == ONLINE_STATE_OFF) State = ONLINE_STATE_ACTIVATED;
}

void OnlineRaceManager::EnterMatch()
{
    State = ONLINE_STATE_ACTIVATED;
    const DriverInfo *player = TheRaceParameters.GetPlayerDriverInfo(0);
    AddOrUpdateRacer(0, true, SkipFrontEnd != 0 ? "SkipFE" : (player != nullptr ? player->GetName() : ""));
    if (gOnlineNetLinks.OpenNetwork != nullptr) gOnlineNetLinks.OpenNetwork();
    // Collisions are on when the link offers no room setting.
    RoomCollisions = gOnlineNetLinks.RoomCollisions == nullptr || gOnlineNetLinks.RoomCollisions() ? 1 : 0;
    Online = true;
    State = ONLINE_STATE_MATCH;
}

void OnlineRaceManager::Stop(bool keepLobby)
{
    if (gOnlineNetLinks.DisconnectAll != nullptr) gOnlineNetLinks.DisconnectAll();
    Online = false;
    // State 0 marks each racer for RemoveOutRacers below, which then frees them all, the local one
    // included.
    for (int i = 0; i < ONLINE_MAX_RACERS; i++)
        if (Racers[i] != nullptr) Racers[i]->State = 0;
    // A match still in its lobby phase stays there with keepLobby and otherwise falls back to
    // ONLINE_STATE_ACTIVATED; from any other phase the manager switches off.
    if (State == ONLINE_STATE_MATCH && keepLobby)
        State = ONLINE_STATE_MATCH;
    else if (State == ONLINE_STATE_MATCH)
        State = ONLINE_STATE_ACTIVATED;
    else if (State != ONLINE_STATE_OFF)
        State = ONLINE_STATE_OFF;
    RemoveOutRacers();
}

void OnlineRaceManager::PumpReceive()
{
    if (IsOnline() && gOnlineNetLinks.ReceivePass != nullptr) gOnlineNetLinks.ReceivePass();
}

void OnlineRaceManager::PumpSend()
{
    if (IsOnline() && gOnlineNetLinks.SendPass != nullptr) gOnlineNetLinks.SendPass();
}

// The world clock jumps to the network clock.
static void JumpWorldClock(int32_t ticks)
{
    gWorldTime.Ticks4000 = ticks;
    gWorldTime.Seconds = (float)ticks * 0.00025f;
}

float OnlineRaceManager::AdjustTimeStep(float dt)
{
    if (!IsOnline()) return dt;
    if (IsLobbyRace())
    {
        // Only consecutive frames longer than about 77 ms add up, as one faster frame resets the
        // count. OnDigest does not charge mismatches while SlowFrames is set.
        if (dt > 1.0f / 13.0f)
        {
            SlowFrames = 1;
            SlowFrameCount++;
        }
        else
        {
            SlowFrames = 0;
            SlowFrameCount = 0;
        }
    }
    float result = dt;
    const int32_t now = RealNow();
    if (IsHost())
    {
        NetworkClock = gWorldTime.Ticks4000;
    }
    else
    {
        // Real time carries the network clock forward on a client, so it keeps running between
        // updates from the host even when the world step is irregular.
        NetworkClock += now - LastRealTime;
        LastRealTime = now;
        // While a hold is on, the step passes unchanged: no clock correction and no charge for a
        // long step.
        if ((HoldFlagA != 0 || HoldFlagB != 0) && State > ONLINE_STATE_WAITING) return dt;
        // With no race in motion a sudden jump disturbs nothing, so the world takes the network
        // clock directly instead of easing towards it.
        if (dt <= 0.0f || State != ONLINE_STATE_RACING)
        {
            JumpWorldClock(NetworkClock);
            ResyncRequest = 0;
        }
        else if (ResyncRequest != 0)
        {
            // Only the distance matters: a client ahead of the host slows down the same way.
            const float difference = (float)(NetworkClock - gWorldTime.Ticks4000) * 0.00025f;
            const float size = std::fabs(difference);
            // Beyond a quarter of a second easing would take too long, so the clock jumps in one
            // go.
            if (size > 0.25f)
            {
                JumpWorldClock(NetworkClock);
                ResyncRequest = 0;
            }
            else if (size > 0.001f)
            {
                // Smaller gaps are spread over several frames. With dt 0.02 and the client 0.1
                // seconds behind, 0.12 is cut to 0.024, gaining 4 ms this frame; 0.1 ahead gives
                // 0.017. ResyncRequest stays set until the gap is within a millisecond.
                result = dt + difference;
                if (result < 0.85f * dt) result = 0.85f * dt;
                if (result > 1.2f * dt) result = 1.2f * dt;
            }
            else
            {
                ResyncRequest = 0;
            }
        }
    }
    // The 1.2 limit above keeps a client that catches up from a nominal step below this 1.3 mark,
    // so the correction alone is not charged. At 60 Hz the mark is about 21.7 ms.
    if (result > 1.3f * NominalStep() && LocalRacer != nullptr) LocalRacer->CountProblem(ONLINE_PROBLEM_CLOCK);
    return result;
}

void OnlineRaceManager::Update(bool noWorldStep)
{
    switch (State)
    {
    case ONLINE_STATE_ACTIVATED:
        if (SkipFrontEnd != 0)
        {
            if (gOnlineNetLinks.OpenNetwork != nullptr) gOnlineNetLinks.OpenNetwork();
            // EnterMatch moves State on to ONLINE_STATE_MATCH, so this branch is not taken again
            // on the next frame.
            EnterMatch();
        }
        else if (gOnlineNetLinks.LobbyUpdate != nullptr)
            // The front end's online play: the lobby is worked once a frame.
            gOnlineNetLinks.LobbyUpdate();
        break;
    case ONLINE_STATE_WAITING:
        // The time-outs apply only while no start time is fixed and a remote racer is still taking
        // part.
        if (IsStampSet(WaitStamp) && StartTime <= 0.0f && CountActiveRemote() > 0)
        {
            const float waited = (float)(RealNow() - WaitStamp) * 0.00025f;
            if (IsHost() && waited > kHostWaitSeconds)
            {
                // Clearing the stamp makes the time-out act once instead of every frame.
                WaitStamp = 0;
                if (gOnlineNetLinks.DropUnreadyPeers != nullptr) gOnlineNetLinks.DropUnreadyPeers();
            }
            else if (!IsHost() && waited > kClientWaitSeconds)
            {
                WaitStamp = 0;
                if (gOnlineNetLinks.LeaveMatch != nullptr) gOnlineNetLinks.LeaveMatch();
                if (gOnlineNetLinks.DisconnectAll != nullptr) gOnlineNetLinks.DisconnectAll();
            }
        }
        if (StartTime > 0.0f && gWorldTime.Seconds >= StartTime && CountActiveRemote() > 0) StartRace();
        break;
    case ONLINE_STATE_RACING:
        UpdateRacing();
        break;
    case ONLINE_STATE_OVER:
        // 0 means not recorded yet, so the first moment the race is seen over is kept.
        if (RaceOverTime == 0 && IsRaceSeenOver()) RaceOverTime = gWorldTime.Ticks4000;
        break;
    default:
        break;
    }
    // Without a world step the pumps around it do not run, so messages are moved here and the
    // peers keep hearing from this machine.
    if (noWorldStep && IsOnline())
    {
        PumpReceive();
        PumpSend();
    }
}

void OnlineRaceManager::RunPeriodicTasks()
{
    const float dt = TheFrameClock.TimeStep;
    // A false return from CountDown triggers the send and re-arms the timer: one second for the
    // clock, five for the digest.
    if (IsHost() && !ClockTimer.CountDown(dt))
    {
        SendClock();
        ClockTimer.SetTime(1.0f);
    }
    if (!DigestTimer.CountDown(dt))
    {
        SendTuningDigest();
        DigestTimer.SetTime(5.0f);
    }
    if ((float)(RealNow() - LastDriftCheck) * 0.00025f > 2.0f) CheckClockDrift();
    if (IsHost() && TheRaceParameters.GameMode == 7) UpdateGetAway();
}

// The clock reaches the clients in the host's car states (the peer
// session's clock sync), so ClockSenderId stays 0 and this sends nothing. The
// network's catalogue has no clock message: with a sender id set, the links
// refuse the message under this id, past the catalogue's.
static const int kClockMessage = 18;

void OnlineRaceManager::SendClock()
{
    if (ClockSenderId == 0) return;
    uint8_t buffer[8];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits((uint32_t)ClockSenderId & 0xFF, 8);
    w.WriteQuantizedFloat(gWorldTime.Seconds, Quantizers.FloatTime);
    OnlineSendMessage(kClockMessage, w, false);
}

// The tuning digest of a racer's car, 0 while it has none.
static uint32_t CarDigest(const OnlineRacer *r)
{
    const Car *car = r->GetCar();
    return car != nullptr && car->Tuning != nullptr ? TuningChecksum(*car->Tuning) : 0;
}

void OnlineRaceManager::SendTuningDigest()
{
    if (LocalRacer == nullptr) return;
    // 0 stands for not computed, so the checksum is retried on each send until the car and its
    // tuning exist, then reused.
    if (LocalRacer->Digest == 0) LocalRacer->Digest = CarDigest(LocalRacer);
    uint8_t buffer[8];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(LocalRacer->DriverIndex, 8);
    w.WriteBits(LocalRacer->Digest, 32);
    OnlineSendMessage(ONLINE_MSG_TUNING_DIGEST, w, true);
    if (LocalRacer->Digest != ExpectedDigest) LocalRacer->CountProblem(ONLINE_PROBLEM_DIGEST);
}

// Compares the digest a peer reports with the one worked out from this machine's own copy of that
// racer's car; a difference means the two machines hold different tuning.
void OnlineRaceManager::OnDigest(BitReader &reader)
{
    uint32_t slot, digest;
    if (!reader.ReadBits(&slot, 8) || !reader.ReadBits(&digest, 32)) return;
    OnlineRacer *r = GetRacer((int)slot);  // a slot of 6 or more drops the message
    if (r == nullptr) return;
    if (r->Digest == 0) r->Digest = CarDigest(r);
    if ((IsLobbyRace() || SkipFrontEnd != 0) && SlowFrames == 0 && digest != r->Digest)
        r->CountProblem(ONLINE_PROBLEM_DIGEST);
}

void OnlineRaceManager::CheckClockDrift()
{
    const int32_t real = RealNow();
    const float realElapsed = (float)(real - LastDriftCheck) * 0.00025f;
    const float worldElapsed = (float)(gWorldTime.Ticks4000 - LastDriftWorldTicks) * 0.00025f;
    // The first call has no earlier reading and only sets the baselines. Later, 8000 real ticks (2
    // s) against 5600 world ticks (1.4 s) differ by 0.6 and charge one problem.
    if (LastDriftCheck != 0 && std::fabs(realElapsed - worldElapsed) > 0.5f && LocalRacer != nullptr)
        LocalRacer->CountProblem(ONLINE_PROBLEM_CLOCK);
    // Both baselines move together, so each check measures its own interval and an old gap is not
    // charged again.
    LastDriftCheck = real;
    LastDriftWorldTicks = gWorldTime.Ticks4000;
}

void OnlineRaceManager::MarkLocalReady()
{
    OnlineRacer *local = FindLocalRacer();
    if (local != nullptr) local->State = 1;
    if (CountActiveRemote() > 0)
    {
        HoldFlagB = 1;
        // 60000 ticks are 15 seconds of real time.
        HoldDeadline = RealNow() + 60000;
    }
}

// More than a query: when the conditions for holding no longer apply, it also clears the flag, so
// the hold does not come back if they apply again later.
bool OnlineRaceManager::IsRaceHoldA()
{
    if (State != ONLINE_STATE_SETUP && CountActiveRemote() > 0 && LocalRacer != nullptr && LocalRacer->IsTakingPart())
        return HoldFlagA != 0;
    HoldFlagA = 0;
    return false;
}

// Works like IsRaceHoldA but never holds the host, whose flag is cleared on the first call.
bool OnlineRaceManager::IsRaceHoldB()
{
    if (!IsHost() && State != ONLINE_STATE_SETUP && CountActiveRemote() > 0 && LocalRacer != nullptr &&
        LocalRacer->IsTakingPart())
        return HoldFlagB != 0;
    HoldFlagB = 0;
    return false;
}

void OnlineRaceManager::SetHoldA() { HoldFlagA = CountActiveRemote() > 0 ? 1 : 0; }

// Up to max numbers of a "NAME: v v v" text; returns how many were read.
static int ParseNumbers(const char *text, float *out, int max)
{
    int n = 0;
    const char *p = text != nullptr ? std::strchr(text, ':') : nullptr;
    // Reading starts after the first colon, so digits in the name are not taken as values; text
    // without a colon is read from its beginning.
    p = p != nullptr ? p + 1 : text;
    while (p != nullptr && *p != 0 && n < max)
    {
        char *end;
        const float v = std::strtof(p, &end);
        // No number starts here, so one character is skipped. Any separator works this way:
        // "REMAP: 20,10;5" gives 20, 10 and 5.
        if (end == p)
        {
            p++;
            continue;
        }
        out[n++] = v;
        p = end;
    }
    return n;
}

void OnlineRaceManager::LoadServerTuning(int index)
{
    // Defaults go in first because a setting may be absent or list fewer numbers than there are
    // entries; those not listed keep their default.
    std::memcpy(Weights, kDefaultWeights, sizeof(Weights));
    std::memcpy(SendRates, kDefaultSendRates, sizeof(SendRates));
    CheatThreshold = kDefaultCheatThreshold;
    if (gOnlineNetLinks.GetLobbySetting == nullptr) return;
    char text[512];
    const char *graph = gOnlineNetLinks.GetLobbySetting("RESPONSE_GRAPH", nullptr);
    if (graph != nullptr)
    {
        std::snprintf(text, sizeof(text), "%s: %s", "GRAPH", graph);
        ParseNumbers(text, Weights, ONLINE_PROBLEM_KINDS);
    }
    CheatThreshold = std::atoi(gOnlineNetLinks.GetLobbySetting("MIN_CHEAT_THRESHOLD", "51"));
    char field[32];
    std::snprintf(field, sizeof(field), "RESPONSE_REMAP%d", index);
    const char *remap = gOnlineNetLinks.GetLobbySetting(field, nullptr);
    if (remap != nullptr)
    {
        std::snprintf(text, sizeof(text), "%s: %s", "REMAP", remap);
        float rates[4];
        const int n = ParseNumbers(text, rates, 4);
        // Only the numbers actually read are copied, as the rest of rates is uninitialized.
        // Fractions are cut off, so 7.9 becomes 7.
        for (int i = 0; i < n; i++)
            SendRates[i] = (int)rates[i];
    }
}

// ---------------------------------------------------------------- the LAN server library

typedef bool (*StartServerFn)(const char *name, void *window, int, int);
typedef void (*StopServerFn)();
typedef bool (*IsServerRunningFn)();

// The handle and the three function pointers are set together and cleared together; a non-null
// handle means that all three can be called.
static PlatformLibrary *sServerLibrary;
static StartServerFn sStartServer;
static StopServerFn sStopServer;
static IsServerRunningFn sIsServerRunning;

static bool StartLanServerLive(const char *name);

static void ForgetServerLibrary()
{
    // Pointers into an unloaded library must not be called, so they are cleared along with the
    // handle.
    PlatformFreeLibrary(sServerLibrary);
    sServerLibrary = nullptr;
    sStartServer = nullptr;
    sStopServer = nullptr;
    sIsServerRunning = nullptr;
}

// The outcome of hosting is outside data: recorded, and on playback taken from
// the log without loading the library or opening a socket.
bool StartLanServer(const char *name)
{
    if (JoylogIsPlaying()) return JoylogValue(0, 1, JOYLOG_CHANNEL_NETWORK) != 0;
    return JoylogValue(StartLanServerLive(name) ? 1u : 0u, 1, JOYLOG_CHANNEL_NETWORK) != 0;
}

static bool StartLanServerLive(const char *name)
{
    if (sServerLibrary == nullptr)
    {
        sServerLibrary = PlatformLoadLibrary("server");
        sStartServer = (StartServerFn)PlatformGetLibrarySymbol(sServerLibrary, "StartServer");
        sStopServer = (StopServerFn)PlatformGetLibrarySymbol(sServerLibrary, "StopServer");
        sIsServerRunning = (IsServerRunningFn)PlatformGetLibrarySymbol(sServerLibrary, "IsServerRunning");
        // A library lacking any one of the functions is given up entirely, so the next start tries
        // loading again from scratch.
        if (sServerLibrary == nullptr || sStartServer == nullptr || sStopServer == nullptr || sIsServerRunning == nullptr)
        {
            ForgetServerLibrary();
            return false;
        }
    }
    // A server that is already running counts as success and keeps the name it was started with.
    if (sIsServerRunning()) return true;
    return sStartServer(name, nullptr, 0, 0);
}

void StopLanServer()
{
    // The server is stopped before its code is unloaded. With no library loaded, as after a
    // played-back start, the pointer is null and nothing is stopped.
    if (sStopServer != nullptr) sStopServer();
    ForgetServerLibrary();
}
