/*
 * Turns a loaded recording image into lookups between engine speed, sample position and engine
 * cycle, and decodes samples on demand. Parse checks the image once and keeps pointers into it, so
 * the image must outlive the object, and the lookups then read the tables without checking bounds
 * again. The lookups interpolate linearly between entries, CycleForPosition undoing
 * PositionForCycle. ReadSamples works through a cache of one decoded block, so even reading
 * changes the object and callers on different threads must take turns.
 */
#include "audio/engine/GinData.h"

#include <cmath>
#include <cstring>

const uint8_t kGinMagic[5] = {'G', 'n', 's', 'u', '2'};

namespace
{

int32_t ReadInt(const uint8_t *p)
{
    // Assembling single bytes works at any address and host byte order; the unsigned casts keep a
    // high top byte from overflowing a signed shift.
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

float ReadFloat(const uint8_t *p)
{
    const int32_t bits = ReadInt(p);
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

const float kC1[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
const float kC2[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};

} // namespace

bool GinData::Parse(const uint8_t *image, size_t size)
{
    *this = GinData();
    if (image == nullptr || size < 40 || std::memcmp(image, kGinMagic, sizeof(kGinMagic)) != 0) return false;
    const float minSpeed = ReadFloat(image + 8);
    const float maxSpeed = ReadFloat(image + 12);
    const int32_t r = ReadInt(image + 16);
    const int32_t c = ReadInt(image + 20);
    const int32_t s = ReadInt(image + 24);
    if (r < 0 || c < 0 || s < 0) return false;
    // PositionForSpeed divides by the range: it must be finite and not empty.
    if (!std::isfinite(minSpeed) || !std::isfinite(maxSpeed) || !(maxSpeed > minSpeed)) return false;
    // A part-filled last block counts whole: 33 samples need 2 blocks, or 38 bytes.
    const int64_t blocks = ((int64_t)s + GIN_BLOCK_SAMPLES - 1) / GIN_BLOCK_SAMPLES;
    const int64_t needed = 40 + 4 * (int64_t)r + 4 * (int64_t)c + GIN_BLOCK_BYTES * blocks;
    if ((uint64_t)needed > size) return false;
    const uint8_t *speeds = image + 32;
    const uint8_t *cycles = image + 36 + 4 * (int64_t)r;
    for (int32_t k = 0; k <= r; k++)
    {
        const int32_t e = ReadInt(speeds + 4 * k);
        // A speed entry must name a real sample, while a cycle boundary may equal s, the end of
        // the last cycle. With s at 0 every speed entry fails, so an empty recording is refused.
        if (e < 0 || e >= s) return false;
    }
    int32_t minCycle = s;
    for (int32_t k = 0; k <= c; k++)
    {
        const int32_t e = ReadInt(cycles + 4 * k);
        if (e < 0 || e > s) return false;
        if (k > 0)
        {
            const int32_t prev = ReadInt(cycles + 4 * (k - 1));
            // Strictly rising boundaries keep CycleForPosition from dividing by zero.
            if (e <= prev) return false;
            if (e - prev < minCycle) minCycle = e - prev;
        }
    }
    MinSpeed = minSpeed;
    MaxSpeed = maxSpeed;
    SpeedSteps = r;
    Cycles = c;
    Samples = s;
    SampleRate = ReadInt(image + 28);
    SpeedTable = speeds;
    CycleTable = cycles;
    Blocks = cycles + 4 * ((int64_t)c + 1);
    MinCycleLength = minCycle;
    return true;
}

int32_t GinData::SpeedEntry(int k) const { return ReadInt(SpeedTable + 4 * k); }

int32_t GinData::CycleEntry(int k) const { return ReadInt(CycleTable + 4 * k); }

int32_t GinData::PositionForSpeed(float speed) const
{
    if (SpeedSteps < 1) return 0;
    // The negated test sends NaN to the first entry too.
    if (!(speed > MinSpeed)) return SpeedEntry(0);
    if (speed >= MaxSpeed) return SpeedEntry(SpeedSteps);
    // With a range of 1000 to 9000 in 8 steps, 2500 gives x = 1.5, halfway between entries 1 and
    // 2.
    const double x = ((double)speed - MinSpeed) * SpeedSteps / ((double)MaxSpeed - MinSpeed);
    int k = (int)std::floor(x);
    if (k >= SpeedSteps) k = SpeedSteps - 1;
    const double a = SpeedEntry(k);
    const double b = SpeedEntry(k + 1);
    return (int32_t)std::lround(a + (b - a) * (x - k));
}

int32_t GinData::PositionForCycle(float x) const
{
    if (Cycles < 1) return 0;
    if (!(x > 0.0f)) return CycleEntry(0);
    if (x >= (float)Cycles) return CycleEntry(Cycles);
    const int k = (int)std::floor(x);
    const double a = CycleEntry(k);
    const double b = CycleEntry(k + 1);
    return (int32_t)std::lround(a + (b - a) * ((double)x - k));
}

// The cycle length at boundary j: the central difference, one-sided at the ends.
float GinData::BoundaryLength(int j) const
{
    if (j <= 0) return (float)(CycleEntry(1) - CycleEntry(0));
    if (j >= Cycles) return (float)(CycleEntry(Cycles) - CycleEntry(Cycles - 1));
    return (float)(CycleEntry(j + 1) - CycleEntry(j - 1)) * 0.5f;
}

// Blends the lengths at the two boundaries around x, so the length does not leap from one cycle to
// the next. Boundaries 0, 100 and 220 have lengths 100, 110 and 120, and x = 0.5 gives 105.
float GinData::CycleLength(float x) const
{
    if (Cycles < 1) return 0.0f;
    if (!(x > 0.0f)) x = 0.0f;
    if (x > (float)Cycles) x = (float)Cycles;
    int k = (int)std::floor(x);
    if (k > Cycles - 1) k = Cycles - 1;
    const float a = BoundaryLength(k);
    const float b = BoundaryLength(k + 1);
    return a + (b - a) * (x - (float)k);
}

float GinData::CycleForPosition(int32_t position) const
{
    if (Cycles < 1 || position <= CycleEntry(0)) return 0.0f;
    if (position >= CycleEntry(Cycles)) return (float)Cycles;
    // Interpolation search: entry lo <= position < entry hi throughout. Every
    // cycle is at least the minimum length long, which bounds how far the
    // answer can lie from a guessed entry.
    int lo = 0;
    int hi = Cycles;
    const int64_t minLength = MinCycleLength > 0 ? MinCycleLength : 1;
    for (;;)
    {
        const int64_t elo = CycleEntry(lo);
        const int64_t ehi = CycleEntry(hi);
        // For boundaries 0, 100, 220 and 360, position 230 first guesses k = 1, moves lo to 2,
        // then finds k = 2 and returns 2 + 10/140, about 2.07.
        int k = lo + (int)(((int64_t)position - elo) * (hi - lo) / (ehi - elo));
        if (k < lo) k = lo;
        if (k > hi - 1) k = hi - 1;
        const int64_t ek = CycleEntry(k);
        const int64_t ek1 = CycleEntry(k + 1);
        if (ek <= position && position < ek1) return (float)k + (float)(position - ek) / (float)(ek1 - ek);
        if (position < ek)
        {
            hi = k;
            // Steps back one cycle more than the distance can hold, so the entry at reach cannot
            // lie past position; the other branch mirrors this upwards.
            const int64_t reach = k - 1 - (ek - position) / minLength;
            if (reach > lo) lo = (int)reach;
        }
        else
        {
            lo = k + 1;
            const int64_t reach = k + 2 + (position - ek1) / minLength;
            if (reach < hi) hi = (int)reach;
        }
    }
}

void GinData::DecodeBlock(int32_t block)
{
    const uint8_t *b = Blocks + (int64_t)block * GIN_BLOCK_BYTES;
    const int p = b[0] & 0x0F;
    const int s = b[2] & 0x0F;
    // Each block opens with two 12-bit samples, whose spare low nibbles hold the filter index and
    // the shift, so it decodes without its predecessor. Bytes 0x30 and 0x12 make 0x1230, or 4656.
    Cache[0] = (float)((int8_t)b[1] * 256 + (b[0] >> 4) * 16);
    Cache[1] = (float)((int8_t)b[3] * 256 + (b[2] >> 4) * 16);
    const float c1 = kC1[p & 3];
    const float c2 = kC2[p & 3];
    const float scale = s <= 12 ? (float)(1 << (12 - s)) : 0.0f;
    for (int i = 2; i < GIN_BLOCK_SAMPLES; i++)
    {
        const uint8_t byte = b[4 + (i - 2) / 2];
        int code = (i & 1) == 0 ? byte >> 4 : byte & 0x0F;
        if (code >= 8) code -= 16;
        // The prediction runs on unrounded values; only ReadSamples rounds and clamps. With s = 8
        // the scale is 16, so a nibble of 15 means -1 and adds -16.
        Cache[i] = c1 * Cache[i - 1] + c2 * Cache[i - 2] + (float)code * scale;
    }
    CachedBlock = block;
}

bool GinData::ReadSamples(int32_t first, int32_t count, int16_t *out)
{
    if (Blocks == nullptr || first < 0 || count < 0 || (int64_t)first + count - 1 >= Samples) return false;
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t n = first + i;
        if (n / GIN_BLOCK_SAMPLES != CachedBlock) DecodeBlock(n / GIN_BLOCK_SAMPLES);
        const float v = std::round(Cache[n % GIN_BLOCK_SAMPLES]);
        out[i] = v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : (int16_t)v;
    }
    return true;
}
