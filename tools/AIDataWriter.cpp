/*
 * Turns the AI's settings into the byte images the game loads. The records are vectors of a fixed
 * size filled with zeros, into which small helpers copy values at byte offsets, so a byte that
 * nothing writes stays zero. In the tuning payload some regions overlap, so the order of the
 * writes decides which value remains. The route table is written front to back instead.
 */
#include "tools/AIDataWriter.h"

#include "tools/ByteWriter.h"
#include "tools/ChunkWriter.h"

#include <cstring>

// Copies the float's four bytes as the host holds them. Nothing checks the bounds, so the caller
// must have sized the vector to at least offset + 4.
static void PutFloat(std::vector<uint8_t> *out, size_t offset, float value)
{
    std::memcpy(out->data() + offset, &value, 4);
}

// A point takes 8 bytes, X then Y, so a graph of 11 points fills 88 bytes, which is the stride
// between variants in the payload.
static void PutGraph(std::vector<uint8_t> *out, size_t offset, const AIGraphPoint *points, int count)
{
    for (int i = 0; i < count; i++)
    {
        PutFloat(out, offset + 8 * i, points[i].X);
        PutFloat(out, offset + 8 * i + 4, points[i].Y);
    }
}

// The regions in increasing offset, each shared region last written by its
// later owner (the stage-2 pairs over skill 9's last position terms, the
// junction probabilities over fields 23 to 25 of skills 0 to 8, the classes
// over skill 9's last fields).
std::vector<uint8_t> WriteAITuningPayload(const AITuningDesc &d)
{
    std::vector<uint8_t> out(AI_TUNING_PAYLOAD_SIZE, 0);
    // Two variants make 176 bytes and two lap classes 352. The last graph starts at 352 + 176 + 88
    // = 616 and ends at 704, where the short-track graphs begin.
    for (int skill = 0; skill < 2; skill++)
        for (int lap = 0; lap < 2; lap++)
            for (int variant = 0; variant < 2; variant++)
                PutGraph(&out, 352 * skill + 176 * lap + 88 * variant, d.CatchUpGap[skill][lap][variant], 11);
    PutGraph(&out, 704, d.ShortTrackGap[0], 11);
    PutGraph(&out, 792, d.ShortTrackGap[1], 11);
    std::memcpy(out.data() + 1056, d.ShortTrackSwitches, 4);
    for (int i = 0; i < 16; i++)
        PutFloat(&out, 1060 + 4 * i, d.PositionTerm0[i]);
    for (int i = 0; i < 14; i++)
        PutFloat(&out, 1124 + 4 * i, d.PositionTerm9[i]);
    for (int p = 0; p < 6; p++)
        for (int k = 0; k < 2; k++)
            PutFloat(&out, 1180 + 8 * p + 4 * k, d.Stage2High[p][k]);
    for (int p = 0; p < 7; p++)
        for (int k = 0; k < 2; k++)
            PutFloat(&out, 1228 + 8 * p + 4 * k, d.Stage2Low[p][k]);
    PutGraph(&out, 1284, d.Stage3, 4);
    for (int s = 0; s < 10; s++)
    {
        // A record is 26 fields x 4 = 104 bytes. Skill 9's starts at 1328 + 936 = 2264 and ends at
        // 2368, past the start of the class table at 2356.
        const size_t record = 1328 + 104 * s;
        for (int f = 0; f < 26; f++)
            PutFloat(&out, record + 4 * f, d.Skills[s].Fields[f]);
        // Offset 88 is field 22, which the loop has just filled with a float. It is cleared before
        // its two byte values go in, so Fields[22] does not reach the payload.
        std::memset(out.data() + record + 88, 0, 4);
        out[record + 88] = d.Skills[s].NitrousGearMinusOne;
        out[record + 89] = d.Skills[s].NitrousReserveSwitch;
    }
    // Must follow the skill records. Skill 1's values go to 1420, which is 1328 + 92, field 23 of
    // skill 0, and replace what the record loop put there. Skill 0's go to 1316, just before the
    // first record.
    for (int s = 0; s < 10; s++)
        for (int k = 0; k < 3; k++)
            PutFloat(&out, 1316 + 104 * s + 4 * k, d.JunctionProbabilities[s][k]);
    // Also after the skill records: 2356 is field 23 of skill 9. Class 0 takes fields 23 and 24,
    // the threshold of class 1 takes field 25, and the switch of class 1 lies just past the record
    // at 2368.
    for (int c = 0; c < 3; c++)
    {
        std::memcpy(out.data() + 2356 + 8 * c, &d.Classes[c].Threshold, 4);
        // The switch is one byte in a word of four. Clearing the word first removes the bytes of
        // skill 9's field 24 that lie under class 0's switch.
        std::memset(out.data() + 2360 + 8 * c, 0, 4);
        out[2360 + 8 * c] = d.Classes[c].Switch;
    }
    for (int level = 0; level < 4; level++)
        for (int cls = 0; cls < 4; cls++)
            PutFloat(&out, 2380 + 16 * level + 4 * cls, d.PlayerStrength[level][cls]);
    for (int i = 0; i < 4; i++)
        PutFloat(&out, 2668 + 4 * i, d.CarCode[i]);
    for (int i = 0; i < 9; i++)
    {
        PutFloat(&out, 2700 + 8 * i, d.SpawnRanges[i][0]);
        PutFloat(&out, 2704 + 8 * i, d.SpawnRanges[i][1]);
    }
    PutFloat(&out, 2772, d.SpeedVariationThreshold);
    PutFloat(&out, 2776, d.CatchUpPeriod);
    PutFloat(&out, 2780, d.CatchUpGapLimit);
    // 2548 is float 637. The three rows of 40 bytes end at 2668, where the car codes start, so
    // this block may stand after them.
    for (int skill = 0; skill < 3; skill++)
        for (int level = 0; level < 10; level++)
            PutFloat(&out, 2548 + 40 * skill + 4 * level, d.LevelProbabilities[skill][level]);
    // A positive count appends five words whatever its value: with 2 candidates all four slots are
    // still written and the payload grows from 2784 to 2804 bytes.
    if (d.OpponentCandidateCount > 0)
    {
        const int32_t words[5] = {d.OpponentCandidateCount, d.OpponentCandidates[0], d.OpponentCandidates[1],
                                  d.OpponentCandidates[2], d.OpponentCandidates[3]};
        const size_t at = out.size();
        out.resize(at + sizeof(words));
        std::memcpy(out.data() + at, words, sizeof(words));
    }
    return out;
}

void WriteAITuningChunk(ChunkWriter &w, const AITuningDesc &desc)
{
    const std::vector<uint8_t> payload = WriteAITuningPayload(desc);
    w.AlignNextPayload(4);
    w.AddChunk(AI_TUNING_CHUNK_ID, payload.data(), payload.size());
}

std::vector<uint8_t> WriteRouteTableFile(const std::vector<int32_t> &roads)
{
    ByteWriter w;
    w.WriteI32((int32_t)roads.size());
    for (int32_t road : roads)
        w.WriteI32(road);
    return w.Bytes();
}

// Keeps the low 16 bits, so -1 is stored as FF FF and a value outside the 16-bit range wraps.
static void PutI16(std::vector<uint8_t> *out, size_t offset, int value)
{
    const int16_t v = (int16_t)value;
    std::memcpy(out->data() + offset, &v, 2);
}

static void PutI32(std::vector<uint8_t> *out, size_t offset, int value)
{
    const int32_t v = (int32_t)value;
    std::memcpy(out->data() + offset, &v, 4);
}

// Kind +0, roads +4, holders +8, crossing segments +10, current approach
// +16, then 16 entries of 16 bytes (active, approach +4, distance +8, time
// to arrive +12) from +20.
std::vector<uint8_t> WriteTrafficIntersectionRecord(const TrafficIntersectionDesc &d)
{
    // 20 bytes of head and 16 entries of 16 bytes make 276.
    std::vector<uint8_t> out(276, 0);
    PutI32(&out, 0, d.Kind);
    for (int k = 0; k < 2; k++)
    {
        PutI16(&out, 4 + 2 * k, d.Roads[k]);
        out[8 + k] = 0xFF;
        PutI16(&out, 10 + 2 * k, d.CrossingSegments[k]);
    }
    PutI32(&out, 16, -1);
    for (int i = 0; i < 16; i++)
    {
        // Marks the entry as free: no approach and a very long time to arrive. Its active word and
        // distance keep the zeros of the fill.
        PutI32(&out, 20 + 16 * i + 4, -1);
        PutFloat(&out, 20 + 16 * i + 12, 99999.0f);
    }
    return out;
}

// Road +0, side segments +4, side offsets +8, near windows +16, intervals
// +48, jitters +80, distances +112 and +144, speeds +176, enable bytes +208,
// far windows +224, car count +256; settings by level x 2 + direction.
std::vector<uint8_t> WriteCrossTrafficEmitterRecord(const CrossTrafficEmitterDesc &d)
{
    std::vector<uint8_t> out(264, 0);
    PutI32(&out, 0, d.RoadId);
    for (int side = 0; side < 2; side++)
    {
        PutI16(&out, 4 + 2 * side, d.SideSegments[side]);
        PutFloat(&out, 8 + 4 * side, d.SideOffsets[side]);
    }
    for (int level = 0; level < 4; level++)
        for (int dir = 0; dir < 2; dir++)
        {
            // The offset within one table of eight floats: level 2, direction 1 gives 4 x 5 = 20.
            // The same offset serves all five tables.
            const size_t at = 4 * (size_t)(level * 2 + dir);
            PutFloat(&out, 16 + at, d.NearWindow[level][dir]);
            PutFloat(&out, 112 + at, d.MinDistance[level][dir]);
            PutFloat(&out, 144 + at, d.MaxDistance[level][dir]);
            PutFloat(&out, 176 + at, d.SpeedMph[level][dir]);
            PutFloat(&out, 224 + at, d.FarWindow[level][dir]);
            // Eight bytes per side: side 1, level 2, direction 1 lands at 208 + 8 + 4 + 1 = 221.
            for (int side = 0; side < 2; side++)
                out[208 + side * 8 + level * 2 + dir] = d.Enabled[side][level][dir] ? 1 : 0;
        }
    for (int t = 0; t < 8; t++)
    {
        PutFloat(&out, 48 + 4 * t, d.Intervals[t]);
        PutFloat(&out, 80 + 4 * t, d.Jitters[t]);
    }
    return out;
}
