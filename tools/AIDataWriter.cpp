#include "tools/AIDataWriter.h"

#include "tools/ByteWriter.h"
#include "tools/ChunkWriter.h"

#include <cstring>

static void PutFloat(std::vector<uint8_t> *out, size_t offset, float value)
{
    std::memcpy(out->data() + offset, &value, 4);
}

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
// classes over skill 9's last fields).
std::vector<uint8_t> WriteAITuningPayload(const AITuningDesc &d)
{
    std::vector<uint8_t> out(AI_TUNING_PAYLOAD_SIZE, 0);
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
        const size_t record = 1328 + 104 * s;
        for (int f = 0; f < 26; f++)
            PutFloat(&out, record + 4 * f, d.Skills[s].Fields[f]);
        std::memset(out.data() + record + 88, 0, 4);
        out[record + 88] = d.Skills[s].NitrousGearMinusOne;
        out[record + 89] = d.Skills[s].NitrousReserveSwitch;
    }
    for (int c = 0; c < 3; c++)
    {
        std::memcpy(out.data() + 2356 + 8 * c, &d.Classes[c].Threshold, 4);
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
