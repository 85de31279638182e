/*
 * Turns a race's results into a bit-packed message and back. Both directions walk the same field
 * order by hand: header, then for each racer four bytes, ten floats, two 32-bit totals, a state
 * byte and the problem counters. A change of order or width in one function must be made in the
 * other, or reports decode wrongly. The reader hands out either a complete message or a cleared
 * one.
 */
#include "race/online/OnlineResultsLayout.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"

#include <bit>
#include <cstring>

// The racer's ten measured values, in message order.
static void RacerFloats(OnlineResultsRacer &r, float *(&slots)[10])
{
    // Writer and reader both take their order from this list, so moving an entry changes the
    // message format. The pointers lead into r and hold only as long as r does.
    float *order[10] = {&r.Progress,        &r.FinishSeconds,   &r.BestLapSeconds, &r.AverageSpeed, &r.TopSpeed,
                        &r.TimeTo60Seconds, &r.DragMarkSeconds, &r.DragMarkSpeed,  &r.StyleRecord,  &r.PowerslideDifference};
    std::memcpy(slots, order, sizeof(order));
}

bool WriteOnlineResults(BitWriter *w, const OnlineResultsMessage &m)
{
    // Refused before the first bit goes out; a larger count would also run past the end of Racers.
    if (m.Count > ONLINE_RESULTS_RACERS)
    {
        w->Overflow = 1;
        return false;
    }
    w->WriteBits(ONLINE_RESULTS_KIND, 8);
    w->WriteBits(m.Count, 8);
    w->WriteBits(m.FlowKind, 8);
    w->WriteBits(m.LocalSkin, 8);
    w->WriteBits(m.Track, 16);
    w->WriteBits(m.Reversed, 8);
    w->WriteBits(m.Laps, 8);
    for (int i = 0; i < m.Count; ++i)
    {
        // A copy, because RacerFloats needs a racer it may write to and m is const.
        OnlineResultsRacer r = m.Racers[i];
        w->WriteBits(r.Skin, 8);
        w->WriteBits(r.Place, 8);
        w->WriteBits(r.Status, 8);
        w->WriteBits(r.CarType, 8);
        float *values[10];
        RacerFloats(r, values);
        for (float *v : values) w->WriteBits(std::bit_cast<uint32_t>(*v), 32);
        w->WriteBits(r.CumulativeStyle, 32);
        w->WriteBits((uint32_t)r.DriftPoints, 32);
        w->WriteBits(r.LobbyState, 8);
        // Only counters that are not zero are sent, and the mask tells the reader which. With only
        // Problems[0] and Problems[5] set, the mask is 0x21 and two 16-bit values follow it,
        // lowest index first.
        uint32_t mask = 0;
        for (int k = 0; k < ONLINE_RESULTS_PROBLEMS; ++k)
            if (r.Problems[k] != 0) mask |= 1u << k;
        w->WriteBits(mask, 16);
        for (int k = 0; k < ONLINE_RESULTS_PROBLEMS; ++k)
            if (r.Problems[k] != 0) w->WriteBits(r.Problems[k], 16);
    }
    return !w->Overflow;
}

bool ReadOnlineResults(const void *bytes, int count, OnlineResultsMessage *out)
{
    // Clearing first also gives the counters left out of the message their zero, since the loop
    // below stores only those with a mask bit.
    std::memset(out, 0, sizeof(*out));
    if (bytes == nullptr || count <= 0 || count > ONLINE_RESULTS_MAX_BYTES) return false;
    BitReader reader(bytes, count);
    uint32_t v[7];
    const int widths[7] = {8, 8, 8, 8, 16, 8, 8};
    for (int i = 0; i < 7; ++i) reader.ReadBits(&v[i], widths[i]);
    if (reader.Failed || v[0] != ONLINE_RESULTS_KIND || v[1] > ONLINE_RESULTS_RACERS)
    {
        std::memset(out, 0, sizeof(*out));
        return false;
    }
    out->Count = (uint8_t)v[1];
    out->FlowKind = (uint8_t)v[2];
    out->LocalSkin = (uint8_t)v[3];
    out->Track = (uint16_t)v[4];
    out->Reversed = (uint8_t)v[5];
    out->Laps = (uint8_t)v[6];
    for (int i = 0; i < out->Count; ++i)
    {
        OnlineResultsRacer &r = out->Racers[i];
        uint32_t b[4];
        for (uint32_t &x : b) reader.ReadBits(&x, 8);
        r.Skin = (uint8_t)b[0];
        r.Place = (uint8_t)b[1];
        r.Status = (uint8_t)b[2];
        r.CarType = (uint8_t)b[3];
        float *values[10];
        RacerFloats(r, values);
        for (float *f : values)
        {
            uint32_t word = 0;
            reader.ReadBits(&word, 32);
            *f = std::bit_cast<float>(word);
        }
        uint32_t word = 0;
        reader.ReadBits(&word, 32);
        r.CumulativeStyle = word;
        reader.ReadBits(&word, 32);
        r.DriftPoints = (int32_t)word;
        reader.ReadBits(&word, 8);
        r.LobbyState = (uint8_t)word;
        uint32_t mask = 0;
        reader.ReadBits(&mask, 16);
        for (int k = 0; k < ONLINE_RESULTS_PROBLEMS; ++k)
            if ((mask & (1u << k)) != 0)
            {
                reader.ReadBits(&word, 16);
                r.Problems[k] = (uint16_t)word;
            }
    }
    // What is left may only be the last byte's padding.
    if (reader.Failed || reader.GetBitsRemaining() >= 8)
    {
        std::memset(out, 0, sizeof(*out));
        return false;
    }
    return true;
}
