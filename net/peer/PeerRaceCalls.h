#pragma once
// The race state's side of the in-race messages: the records it writes and
// reads, the racers' last car-state stamps and whether a race is loaded.
// Every entry points at the online race manager from the start; tests put
// their own in and PeerInstallRaceCalls puts the manager's back.
#include <cstdint>

struct BitReader;
struct BitWriter;

struct PeerRaceCalls
{
    void (*WriteRaceSetup)(int hostRacer, BitWriter &writer);
    bool (*ReadRaceSetup)(int ownRacer, int hostRacer, BitReader &reader);
    bool (*WriteCarDescription)(int racer, BitWriter &writer);
    bool (*ReadCarDescription)(int racer, BitReader &reader);
    bool (*WriteCarState)(int racer, BitWriter &writer, int mask);
    bool (*ApplyCarState)(int racer, BitReader &reader, float worldTime, int mask);
    // The record readers take it only as the racer's given (-1: any racer's).
    bool (*ReadScore)(BitReader &reader, int fromRacer);
    bool (*ReadDataCrc)(BitReader &reader, int fromRacer);
    bool (*ReadDriverFinish)(BitReader &reader, int fromRacer);
    void (*RacerLeft)(int racer, bool closed);
    void (*RestartRacer)(int racer);
    void (*OnGetawayLeader)(BitReader &reader);
    void (*OnGetawayLost)(BitReader &reader);
    // The animation-sync handler (does nothing).
    void (*SyncAnimation)(BitReader &reader);
    // The racer's last car-state stamp, null when the race has no such racer.
    float *(*RacerLastStamp)(int racer);
    // A race is loaded while its world exists; whether the racer has a car in it.
    bool (*RaceLoaded)();
    bool (*RacerHasCar)(int racer);

    // What the session asks of the race: loading, a reload of the local
    // racer, the start time, the world-clock correction request, and whether
    // the race is the get-away kind (four racer numbers only).
    void (*StartLoading)();
    bool (*IsRaceRunning)();
    void (*ResetLocalRacer)();
    void (*SetStartTime)(float seconds);
    void (*RequestWorldClock)(int32_t ticks);
    bool (*IsGetawayRace)();
};

extern PeerRaceCalls gPeerRaceCalls;

void PeerInstallRaceCalls();
