#pragma once
// The writers of the AI's data: the tuning table of chunk 0x34B00 (2784
// bytes, laid out by byte offset, several regions sharing bytes) and the
// route table file "RoutesToTake.bin".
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
    float SpeedVariationThreshold;
    float CatchUpPeriod;
    float CatchUpGapLimit;
};

// The 2784-byte payload.
std::vector<uint8_t> WriteAITuningPayload(const AITuningDesc &desc);
// The payload as chunk 0x34B00.
void WriteAITuningChunk(ChunkWriter &w, const AITuningDesc &desc);

// "RoutesToTake.bin": the count, then the road numbers.
std::vector<uint8_t> WriteRouteTableFile(const std::vector<int32_t> &roads);
