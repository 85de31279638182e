#pragma once
// The online race manager: the single object that runs the game side of an
// online race: who races (up to six racers), the phase of the match, the
// start, slow or silent peers, how the local world clock follows the host's,
// the periodic clock and digest messages, and the misconduct each racer is
// charged with. Offline it passes the world time step through unchanged.
#include "base/Quantizer.h"
#include "base/Timer.h"
#include "base/bList.h"

#include <cstdint>

struct BitReader;
struct BitWriter;
class Car;
class StyleMoment;

enum
{
    ONLINE_MAX_RACERS = 6,
    ONLINE_PROBLEM_KINDS = 16,
    ONLINE_RACER_NAME = 16,
    ONLINE_RESULT_RECORD = 548,
    ONLINE_PROBLEM_LIMIT = 0xFE00,   // a count above it no longer grows

    ONLINE_STATE_OFF = 0,
    ONLINE_STATE_ACTIVATED = 1,
    ONLINE_STATE_MATCH = 2,
    ONLINE_STATE_SETUP = 3,
    ONLINE_STATE_WAITING = 4,
    ONLINE_STATE_RACING = 5,
    ONLINE_STATE_OVER = 6,

    ONLINE_PROBLEM_EARLY_STATE = 0,
    ONLINE_PROBLEM_CLOCK = 1,
    ONLINE_PROBLEM_STUCK = 2,
    ONLINE_PROBLEM_NITROUS = 3,
    ONLINE_PROBLEM_TIME_LIMIT = 4,
    ONLINE_PROBLEM_DIGEST = 5,
    ONLINE_PROBLEM_SPEED = 7,
    ONLINE_PROBLEM_ACCELERATION = 9,
    ONLINE_PROBLEM_DRIFT_REPORT = 10,
    ONLINE_PROBLEM_LAPS = 11,
    ONLINE_PROBLEM_STYLE = 12,
    ONLINE_PROBLEM_COLLISION = 13,
    ONLINE_PROBLEM_PERFORMANCE = 14,
};

// The quantizers of the car-state and description payloads.
struct OnlineQuantizers
{
    Quantizer PositionX, PositionY, PositionZ;
    Quantizer Velocity, Matrix, Acceleration, AVelocity, Control, RPM;
    Quantizer Gear, Hydraulic, NOS, CarSlotID, PartIndex, CarType, Int2Bit, Int4Bit, FloatTime;

    void Init();
};

struct OnlineRacer
{
    int32_t State;          // 0 empty/left; 1, 2 taking part; 3..6 out
    uint8_t DriverIndex;
    uint8_t Skin;           // 255 until known
    int32_t Reserved;       // 100
    int32_t Score;
    uint8_t IsLocal;
    uint8_t Rematch;
    char Name[ONLINE_RACER_NAME];
    uint8_t StateBuffer[ONLINE_RESULT_RECORD];
    uint32_t Digest;        // 0 until computed
    uint16_t Problems[ONLINE_PROBLEM_KINDS];
    Timer StuckTimers[2];
    int32_t Stuck;
    float TimeLeft;
    int32_t StateChangeStamp;
    uint32_t StyleSequence;
    uint8_t RacingFlag;
    // The sender's real-time stamp (seconds) of the newest car state taken
    // from the network; -1 until one arrives. Older or equal stamps are stale.
    float LastStamp;

    // Counts one misconduct of a kind (lobby races and the test mode only, not while suspended).
    void CountProblem(int kind);
    // Entering state 2 arms the stuck timers (20 s and 6 s).
    void SetState(int state);
    bool IsTakingPart() const { return State == 1 || State == 2; }
    // The racer test of the manager's racer handling and of the host's get-away rule: a racer
    // still in the race (states 1, 2 and 3); empty or cleared (0), out of the race (5) and gone
    // (4 connection lost, 6 connection closed) are not.
    bool IsCompeting() const { return State == 1 || State == 2 || State == 3; }
    bool IsOut() const { return !IsTakingPart(); }
    // The racer's car in the current world, or null.
    Car *GetCar() const;
    // Misconduct score out of 100 from the problem counts per minute of racing and their weights.
    int GetMisconductScore() const;
    bool IsCheating() const;
    void SetScore(int score);
    bool IsStateActive() const;
    // Still in the race as the pre-race screen sees it: taking part while the race loads
    // (state below 2 before the manager races), any later state once it races.
    bool IsInRace() const { return IsStateActive(); }
    // A peer's finish record: its problem counts, its result and its end.
    void ReadDriverFinish(BitReader &reader);
    // Seconds left on the second stuck timer; out: the stuck value.
    float GetStuckTimeLeft(int *stuck) const;
    float GetTimeLeft() const { return TimeLeft; }
    // Sends this racer's end (place, fade, kind, problem counts, result record); state 3.
    void SendFinish(int place, bool fade, int kind);
    // Takes the racer out with a new state and ends its car's race with the kind.
    void Retire(int newState, int kind);
    // The result record from its car.
    void FillResult();
};

struct OnlineGetAwayRecord
{
    int32_t LostTime[ONLINE_MAX_RACERS];    // 0 or 0x7FFFFFFF while still in
    int32_t LeaderTime[ONLINE_MAX_RACERS];
    int32_t LastAccounting;
    int32_t Deadline;                       // real time
    uint8_t Finished;
    uint8_t Leader;
    int32_t NextLeaderChange;               // ticks
};

// The front end's race options of the match, as the online screens set them
// and the race settings message carries them.
struct OnlineRaceOptions
{
    int32_t RaceKind;
    int32_t Track;
    uint8_t Reversed;
    uint8_t Knockout;    // the track settings' knockout flag
    uint8_t CatchUp;
    int32_t AiSkill;
    int32_t Laps;
};

// The front end's online flows: its online kind and flow mode.
enum
{
    ONLINE_KIND_GET_AWAY = 8,
    ONLINE_FLOW_MODE_LAN = 8,
    ONLINE_FLOW_MODE_LOBBY = 512,
};

struct OnlineRaceManager
{
    int32_t State;
    OnlineRacer *LocalRacer;
    OnlineRacer *Racers[ONLINE_MAX_RACERS];
    int8_t RacerCount;
    bool Online;             // a match has started (matchActive)
    bool OfflineBoot;        // set at start when the race was not started from boot
    float StartTime;         // world seconds; 0 unscheduled
    int32_t ClockSenderId;   // 0: no clock messages
    Timer ClockTimer;
    Timer DigestTimer;
    int32_t LastRealTime;
    int32_t RaceOverTime;
    int32_t WaitStamp;       // real time; 0 or 0x7FFFFFFF not waiting
    void *PoolMemory;        // the block behind memory pool 3 ("Online")
    uint8_t MatchSettings[96];
    int32_t RematchSeed;
    int32_t AllFinished;
    int32_t LastDriftCheck;
    int32_t LastDriftWorldTicks;
    uint32_t ExpectedDigest;
    uint8_t SlowFrames;
    int32_t SlowFrameCount;
    uint8_t HoldFlagA;
    uint8_t HoldFlagB;
    int32_t HoldDeadline;
    OnlineQuantizers Quantizers;

    // The network clock (ticks) that clients follow, and its resync request.
    int32_t NetworkClock;
    uint8_t ResyncRequest;
    // Misconduct weights per problem kind and the reporting threshold.
    float Weights[ONLINE_PROBLEM_KINDS];
    int32_t CheatThreshold;
    int32_t SendRates[4];
    // Set in the test mode that skips the front end; counting is suspended while set.
    uint8_t SkipFrontEnd;
    uint8_t CountingSuspended;
    uint32_t StyleSequence;
    OnlineGetAwayRecord GetAway;
    uint8_t ResultsSent;
    uint8_t RematchFlag;
    // The room's collision setting: cars collide with each other.
    uint8_t RoomCollisions;
    OnlineRaceOptions RaceOptions;
    // The front end's online kind and flow mode (the online screens set them).
    int32_t OnlineKind;
    int32_t FlowMode;
    // Racer names whose skin is the entry's index, applied once at set-up.
    char SkinNames[ONLINE_MAX_RACERS][ONLINE_RACER_NAME];
    // Remote racers whose pre-race message arrived (bit per slot).
    uint8_t ReadyMask;
    // The results state of the get-away match's screens (3: left).
    int32_t ResultsState;
    // The get-away match's results by car id: points and time (ticks).
    int32_t ResultPoints[ONLINE_MAX_RACERS];
    int32_t ResultTimes[ONLINE_MAX_RACERS];

    // Creates the "Online" memory pool and the quantizers (the arguments are not used).
    void Init(int argc, char **argv);
    bool IsOnline() const;
    bool IsHost() const;
    // The race link is gone: a match was set up and no peer connection is left (the client lost
    // its host, or the host every client).
    bool IsLinkLost() const;
    // After a race: the match runs another race (the host's rematch), this machine is a client
    // waiting for its host to start the next one, and the seconds until the next start the host
    // fixed (0 until it is fixed).
    bool HasMoreRaces() const;
    bool IsAwaitingHost() const;
    float NextStartSecondsLeft() const;
    // The clock of the style objects and the online checks, in ticks.
    int32_t GetClockTicks() const;
    bool IsLobbyRace() const;
    // Whether problems are counted now.
    bool CountsProblems() const;

    void Activate();
    void EnterMatch();
    void Stop(bool keepLobby = false);
    // Every frame after the world step.
    void Update(bool noWorldStep);
    // Before the world step: the step the world takes.
    float AdjustTimeStep(float dt);
    void PumpReceive();
    void PumpSend();
    void BeforeWorldUpdate() { PumpReceive(); }
    void AfterWorldUpdate() { PumpSend(); }

    OnlineRacer *GetRacer(int i) const { return i >= 0 && i < ONLINE_MAX_RACERS ? Racers[i] : nullptr; }
    OnlineRacer *FindRacerByName(const char *name) const;
    OnlineRacer *FindLocalRacer() const;
    OnlineRacer *FindRacerByDriverIndex(int index) const;
    // Adds a racer in a slot (state 1) or gives an existing local racer the name; null for a bad slot.
    OnlineRacer *AddOrUpdateRacer(int slot, bool isLocal, const char *name);
    void RemoveOutRacers();
    int CountActiveRemote() const;
    int CountRacers() const;

    void SendTuningDigest();
    void SendClock();
    void CheckClockDrift();
    void MarkLocalReady();
    bool IsRaceHoldA();
    bool IsRaceHoldB();
    void SetHoldA();
    // Reads the server tuning of a network race from the lobby's configuration record.
    void LoadServerTuning(int index);

    // The network layer's delivery of one peer message from a sender slot.
    void OnPeerMessage(int messageId, int sender, BitReader &reader, float stampSeconds);
    void OnDigest(BitReader &reader);
    void OnStyleReport(BitReader &reader);
    void OnDriverFinish(BitReader &reader);
    void OnGetAwayLeader(BitReader &reader);
    void OnGetAwayLost(BitReader &reader);
    void SendStyleReport(bTList<StyleMoment> *moments, float total);
    void ReceiveCarState(int slot, BitReader &reader, float stampSeconds, int groups);
    // The world time is not yet past the time the race may have started: no
    // start time yet, or within a standing start's countdown.
    bool IsBeforeStart() const;
    bool WriteCarState(int slot, BitWriter &writer, int groups);

    // The get-away rules the host runs each frame of an online get-away race.
    void UpdateGetAway();
    void EndLeaderTime(int32_t time);

    // The race side of the local racer's update.
    void UpdateLocalRacer(float dt);

    // The get-away match of an online flow (online kind 8 in flow mode 8 or 512).
    bool IsGetAwayMatch() const { return OnlineKind == ONLINE_KIND_GET_AWAY; }
    bool IsGetAwayMatchFlow() const;

    // Set-up: the local slot, skins, presence and the grid.
    void SetLocalSlot(int slot);
    void ApplySkinsByName();
    // The racers' names in game order (up to six, 16 bytes each, copied terminated); the rest cleared.
    void SetRacerNames(const char (*names)[ONLINE_RACER_NAME], int count);
    void MarkPresent(int slot);
    void FinishSetup();
    void AssignGrid();
    // The race settings the host deals to a slot, and their reading on the other side.
    void WriteRaceSettings(int slot, BitWriter &writer);
    bool ReadRaceSettings(BitReader &reader, int slot, OnlineRaceOptions *settings);
    void PrepareRematch();
    void Leave();

    // What the peer session asks of the race: loading the race it set up,
    // whether a race runs, a reload of the local racer for the rematch, and
    // the start time the host fixed.
    void StartLoading();
    bool IsRaceRunning() const;
    void ResetLocalRacer();
    void SetStartTime(float seconds);

    // The records the in-race peer messages carry, over the calls above.
    // The readers given a sender's racer number (0 or more) take a record only
    // when it is that racer's, so a peer cannot speak for another racer; -1
    // takes the record of any racer. They return whether the record was taken.
    void WriteRaceSetup(int hostRacer, BitWriter &writer);
    bool ReadRaceSetup(int ownRacer, int hostRacer, BitReader &reader);
    bool WriteCarDescription(int racer, BitWriter &writer);
    bool ReadCarDescription(int racer, BitReader &reader);
    // The car state of a racer, wider for more rate-mask bits.
    bool ApplyCarState(int racer, BitReader &reader, float worldTime, int mask);
    bool ReadScore(BitReader &reader, int fromRacer);
    bool ReadDataCrc(BitReader &reader, int fromRacer);
    bool ReadDriverFinish(BitReader &reader, int fromRacer);
    // A racer left: closed when its connection was closed (quit, time-out, drop), else lost.
    void RacerLeft(int racer, bool closed);
    // Puts a racer back to its first state for a reload.
    void RestartRacer(int racer);

    // The race side: the start, the finish of a racer, leaving and the results.
    void BeginRace();
    void StartPreRace();
    void StartRace();
    bool ReportFinish(int slot, int place, bool fade, int kind);
    void OnRacerLeft(int slot, bool quit);
    void EndRace(bool finished);
    // The results message to the lobby; returns its length in bytes (0 when nothing was sent).
    int SendResults();
    void SortResults();
    bool AllRacersDone() const;

  private:
    void UpdateRacing();
    void RunPeriodicTasks();
    bool IsRaceSeenOver() const;
    void ClearRaceFields();
    OnlineRacer *NewRacer(int slot);
    void FreeRacer(int slot);
};

extern OnlineRaceManager TheOnlineRaceManager;

// This machine hosts the online race.
bool OnlineIsHost();

// The LAN server library ("server"), loaded once on first start.
bool StartLanServer(const char *name);
void StopLanServer();

// The room's get-away time limit in seconds ("BRKTIME" 1..4: 2, 5, 8 or 10 minutes; 0 none).
int OnlineTimeLimitSeconds();

// Sends a finished message through the network links (nothing when none is installed).
bool OnlineSendMessage(int messageId, const BitWriter &writer, bool reliable);
