#pragma once
// The layout of the results message of an online race, in one place: the
// race writes it (OnlineRaceManager::SendResults) and the lobby server reads
// the copy each player reports. Bit-packed, most significant bit first: a
// header of seven fields, then one entry per racer. Depends on base only, so
// that the lobby server can read reports without the rest of the race.
#include <cstdint>

struct BitWriter;

enum
{
    ONLINE_RESULTS_KIND = 3,       // the message's first byte
    ONLINE_RESULTS_RACERS = 6,     // entries at most
    ONLINE_RESULTS_PROBLEMS = 16,  // problem counters per racer
    ONLINE_RESULTS_MAX_BYTES = 1024,
};

struct OnlineResultsRacer
{
    uint8_t Skin;        // the racer's index in the game's player order
    uint8_t Place;       // 1 = first
    uint8_t Status;      // how the racer's race ended
    uint8_t CarType;
    float Progress;
    float FinishSeconds;
    float BestLapSeconds;
    float AverageSpeed;  // metres per second
    float TopSpeed;      // metres per second
    float TimeTo60Seconds;
    float DragMarkSeconds;
    float DragMarkSpeed;
    float StyleRecord;
    float PowerslideDifference;
    uint32_t CumulativeStyle;
    int32_t DriftPoints;
    uint8_t LobbyState;  // 0 racing or finished, 1 quit, 2 disconnected, 3 out
    uint16_t Problems[ONLINE_RESULTS_PROBLEMS];
};

struct OnlineResultsMessage
{
    uint8_t Count;       // entries in Racers
    uint8_t FlowKind;    // the lobby's code of the online kind
    uint8_t LocalSkin;   // the reporting machine's racer, 255 when none
    uint16_t Track;
    uint8_t Reversed;
    uint8_t Laps;
    OnlineResultsRacer Racers[ONLINE_RESULTS_RACERS];
};

// Writes the message; false (the writer's overflow flag set) when it does not fit.
bool WriteOnlineResults(BitWriter *writer, const OnlineResultsMessage &message);
// Reads a message of bytes: false (out cleared) for a wrong kind, more than
// six racers, a message cut short, or bytes left over beyond the padding of
// the last byte.
bool ReadOnlineResults(const void *bytes, int count, OnlineResultsMessage *out);
