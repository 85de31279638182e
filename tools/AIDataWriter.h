#pragma once
// The writers of the AI's data: the tuning table of chunk 0x34B00 (2784
// bytes, laid out by byte offset, several regions sharing bytes), the route
// table file "RoutesToTake.bin", and the AI's bytes of the road network's
// pair records (traffic intersections) and keyed records (cross-traffic
// emitters).
#include <cstdint>
#include <vector>

class ChunkWriter;

const uint32_t AI_TUNING_CHUNK_ID = 0x34B00u;
const int AI_TUNING_PAYLOAD_SIZE = 2784;

struct AIGraphPoint
{
    float X, Y;
};

// A skill record: 26 fields of 4 bytes; field 22 holds bytes (minimum nitrous
// gear - 1 in drag races, the nitrous reserve switch, two unread).
struct AISkillDesc
{
    float Fields[26];
    uint8_t NitrousGearMinusOne;
    uint8_t NitrousReserveSwitch;
};

struct AIClassDesc
{
    int32_t Threshold;
    uint8_t Switch;
};

struct AITuningDesc
{
    // Catch-up gap graphs for skill 0 and 9 ([skill][lap class][variant]),
    // and the short-track graphs for skill 0 and 9.
    AIGraphPoint CatchUpGap[2][2][2][11];
    AIGraphPoint ShortTrackGap[2][11];
    uint8_t ShortTrackSwitches[4];
    // The position term, 16 for skill 0 and 14 for skill 9 (its last two
    // share bytes with the stage-2 pairs).
    float PositionTerm0[16];
    float PositionTerm9[14];
    // Stage-2 (skill 0, skill 9) pairs by the reference racer's position,
    // for a reference rating of 1.0 or more and below it.
    float Stage2High[6][2];
    float Stage2Low[7][2];
    AIGraphPoint Stage3[4];
    AISkillDesc Skills[10];
    // By driver class; classes 0 and 1 share bytes with skill 9's fields 23 to 25.
    AIClassDesc Classes[3];
    float PlayerStrength[4][4];   // [catch-up level][performance class]
    float CarCode[4];
    float SpawnRanges[9][2];      // (minimum, maximum) traffic spawn distances
    // Per skill the three junction probabilities: skill 0's in the 12 bytes
    // before the skill records, the others' over fields 23 to 25 of the
    // record before.
    float JunctionProbabilities[10][3];
    float SpeedVariationThreshold;
    float CatchUpPeriod;
    float CatchUpGapLimit;
    // The cumulative probabilities of the computer racers' levels 0..9 at AI
    // skill 0..2 (floats 637 + 10 x skill + level).
    float LevelProbabilities[3][10];
    // The car types the race launch picks opponents' cars from, in the
    // table's order (0..4; 0 writes no list and the table stays 2784 bytes).
    int32_t OpponentCandidateCount;
    int32_t OpponentCandidates[4];
};

// The 2784-byte payload, followed by the opponent candidate list when the table has one
// (a count word and four car types).
std::vector<uint8_t> WriteAITuningPayload(const AITuningDesc &desc);
// The payload as chunk 0x34B00.
void WriteAITuningChunk(ChunkWriter &w, const AITuningDesc &desc);

// A traffic intersection (a 276-byte pair record): its kind (0 none, 1
// yield, 2 two-way stop, 3 four-way stop, 4 traffic light), the two crossing
// roads and on each the segment where the crossing lies; nobody holds it.
struct TrafficIntersectionDesc
{
    int Kind;
    int Roads[2];
    int CrossingSegments[2];
};

std::vector<uint8_t> WriteTrafficIntersectionRecord(const TrafficIntersectionDesc &desc);

// A cross-traffic emitter (a 264-byte keyed record): its road, per side the
// segment it starts from (-1 none) and a lateral offset; per traffic level
// (0..3) and direction the near and far window factors, the distance range
// and the speed in mph; per side, level and direction whether it is
// enabled; the 8 timer intervals with their jitters (seconds).
struct CrossTrafficEmitterDesc
{
    int RoadId;
    int SideSegments[2];
    float SideOffsets[2];
    float NearWindow[4][2];
    float FarWindow[4][2];
    float MinDistance[4][2];
    float MaxDistance[4][2];
    float SpeedMph[4][2];
    bool Enabled[2][4][2];
    float Intervals[8];
    float Jitters[8];
};

std::vector<uint8_t> WriteCrossTrafficEmitterRecord(const CrossTrafficEmitterDesc &desc);

// "RoutesToTake.bin": the count, then the road numbers.
std::vector<uint8_t> WriteRouteTableFile(const std::vector<int32_t> &roads);
