/*
 * Turns planar YUV pictures into packed YUV or RGB pixels, in the layout the type selects.
 * ConvertYUV checks the arguments, aligns the destination and picks a loop for the type; the RGB
 * types add up three table entries per pixel, and the 16-bit ones pass the clamped sum through a
 * Packer that dithers and packs it. InitYUVTables has to run first. The tables and their component
 * order are shared state that a conversion may change in place, so calls must not overlap.
 */
#include "medialib/movie/ColourConvert.h"

#include <cstring>

namespace AV
{
namespace
{

// Entries of four components c0..c3, indexed by a sample byte.
int16_t gYTable[256][4];
int16_t gUTable[256][4];
int16_t gVTable[256][4];
// 0: (blue, green, red, 255); 1: c0 and c1 exchanged, (green, blue, red, 255).
int gTableOrder = 0;

const int kRowPixels = 1024;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; a bare cast would cut them to 2 and
// -2.
int16_t RoundAway(float value)
{
    if (value > 0.0f)
        return (int16_t)(value + 0.5f);
    if (value < 0.0f)
        return (int16_t)(value - 0.5f);
    return 0;
}

void SetTableOrder(int order)
{
    // The exchange below is its own inverse, so one loop serves both directions; running it again
    // for the same order would undo it.
    if (order == gTableOrder)
        return;
    int16_t(*tables[3])[4] = {gYTable, gUTable, gVTable};
    for (auto table : tables)
        for (int i = 0; i < 256; ++i)
        {
            int16_t c0 = table[i][0];
            table[i][0] = table[i][1];
            table[i][1] = c0;
        }
    gTableOrder = order;
}

uint8_t Clamp(int value)
{
    return (uint8_t)(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// One pixel's components in the current table order, each clamped to 0..255.
struct Colour
{
    uint8_t C[4];
};

// With y 100, u 128 and v 228 in order 0 the sums are blue 100, green 100 - 71 = 29 and red 100 +
// 140 = 240. The fourth is 255, supplied by the Y table alone.
Colour Lookup(uint8_t y, uint8_t u, uint8_t v)
{
    Colour c;
    for (int k = 0; k < 4; ++k)
        c.C[k] = Clamp(gYTable[y][k] + gUTable[u][k] + gVTable[v][k]);
    return c;
}

// The 16-bit packer: masks, layout and the ordered bias of the even and odd pixel.
struct Packer
{
    bool Wide565;
    uint8_t GreenMask;
    // Together with RowChange this makes a 2 x 2 pattern for a five-bit component: 4 and 0 on one
    // row, 4 ^ 6 = 2 and 0 ^ 6 = 6 on the next, then 4 and 0 again. Six-bit green has half the
    // step and uses 2 and 0, then 1 and 3.
    int Bias[2][3];   // [pixel parity][green, blue, red]
    int RowChange[3]; // XORed into both pixels' biases after each output row

    explicit Packer(int type)
    {
        Wide565 = (type & 1) != 0;
        GreenMask = Wide565 ? 0xFC : 0xF8;
        int first[3] = {Wide565 ? 2 : 4, 4, 4};
        int change[3] = {Wide565 ? 3 : 6, 6, 6};
        for (int k = 0; k < 3; ++k)
        {
            Bias[0][k] = first[k];
            Bias[1][k] = 0;
            RowChange[k] = change[k];
        }
    }

    // A colour in table order 1 (green, blue, red) into a word, with the bias of the pixel parity.
    uint16_t Pack(const Colour &c, int parity) const
    {
        const int *bias = Bias[parity];
        int green = c.C[0] + bias[0];
        int blue = c.C[1] + bias[1];
        int red = c.C[2] + bias[2];
        // The sum is capped before the low bits go: 254 + 4 = 258 has to become 255, or it would
        // wrap to a dark value or spill into the next field.
        green = (green > 255 ? 255 : green) & GreenMask;
        blue = (blue > 255 ? 255 : blue) >> 3;
        red = (red > 255 ? 255 : red) & 0xF8;
        if (Wide565)
            return (uint16_t)((red << 8) | (green << 3) | blue);
        return (uint16_t)((red << 7) | (green << 2) | blue);
    }

    void NextRow()
    {
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 3; ++k)
                Bias[p][k] ^= RowChange[k];
    }
};

void Store16(uint8_t *row, int index, uint16_t word)
{
    std::memcpy(row + index * 2, &word, 2);
}

Colour Half(const Colour &c)
{
    Colour h;
    for (int k = 0; k < 4; ++k)
        h.C[k] = (uint8_t)(c.C[k] >> 1);
    return h;
}

// Halving first keeps the sum within a byte but loses the low bits: 255 and 255 give 127 + 127 =
// 254.
Colour Average(const Colour &a, const Colour &b)
{
    Colour ha = Half(a), hb = Half(b), m;
    for (int k = 0; k < 4; ++k)
        m.C[k] = (uint8_t)(ha.C[k] + hb.C[k]);
    return m;
}

// Works in pairs that share one chroma sample, so width has to be even, which ConvertYUV sees to.
void ConvertRow(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width, Colour *out)
{
    for (int x = 0; x < width; x += 2)
    {
        out[x] = Lookup(y[x], u[x / 2], v[x / 2]);
        out[x + 1] = Lookup(y[x + 1], u[x / 2], v[x / 2]);
    }
}

// Source pixel k gives the average of pixels k - 1 and k (pixel 0 itself for k = 0), then pixel k.
void WriteWidened(const Colour *row, int width, const Packer &packer, uint8_t *dest)
{
    for (int k = 0; k < width; ++k)
    {
        Colour first = k == 0 ? row[0] : Average(row[k - 1], row[k]);
        Store16(dest, 2 * k, packer.Pack(first, 0));
        Store16(dest, 2 * k + 1, packer.Pack(row[k], 1));
    }
}

// Double width and height with interpolation: output row 2r shows source row r - 1 (row 0 for
// r = 0), output row 2r + 1 the average of source rows r - 1 and r.
void ConvertDoubled(const uint8_t *y, const uint8_t *u, const uint8_t *v, int lumaPitch, int width, int height,
                    uint8_t *dest, int destPitch, Packer &packer)
{
    static Colour rowA[kRowPixels];
    static Colour rowB[kRowPixels];
    static Colour mixed[kRowPixels];
    Colour *a = rowA, *b = rowB;
    int chromaPitch = lumaPitch / 2;
    ConvertRow(y, u, v, width, a);
    for (int r = 0; r < height; ++r)
    {
        int c = (r / 2) * chromaPitch;
        // Here a holds the previous source row and b the current one. For r = 0 both are row 0,
        // and the last source row shows only blended into the final output row.
        ConvertRow(y + r * lumaPitch, u + c, v + c, width, b);
        WriteWidened(a, width, packer, dest + (2 * r) * destPitch);
        packer.NextRow();
        for (int x = 0; x < width; ++x)
            mixed[x] = Average(a[x], b[x]);
        WriteWidened(mixed, width, packer, dest + (2 * r + 1) * destPitch);
        packer.NextRow();
        Colour *t = a;
        a = b;
        b = t;
    }
}

} // namespace

void InitYUVTables()
{
    for (int i = 0; i < 256; ++i)
    {
        float d = (float)(i - 128);
        int16_t y[4] = {(int16_t)i, (int16_t)i, (int16_t)i, 255};
        // Chroma is centred on 128, so u = 255 adds 225 to blue and u = 0 takes 227 away; Lookup
        // clamps the sum, not the entries.
        int16_t u[4] = {RoundAway(1.772f * d), RoundAway(-0.3441f * d), 0, 0};
        int16_t v[4] = {0, RoundAway(-0.7141f * d), RoundAway(1.402f * d), 0};
        std::memcpy(gYTable[i], y, sizeof y);
        std::memcpy(gUTable[i], u, sizeof u);
        std::memcpy(gVTable[i], v, sizeof v);
    }
    gTableOrder = 0;
}

int32_t ConvertYUV(const uint8_t *y, const uint8_t *u, const uint8_t *v, int32_t lumaPitch, int32_t width,
                   int32_t height, void *dest, int32_t destPitch, int32_t type)
{
    if (type < 0 || type > 7)
        return CONVERT_BAD_TYPE;
    // Chroma rows lie half a luma pitch apart, which has to be a whole number of bytes.
    if ((lumaPitch & 1) != 0)
        return CONVERT_ODD_LUMA_PITCH;
    uintptr_t address = (uintptr_t)dest;
    uint8_t *out = (uint8_t *)dest;
    if (type == 1)
    {
        if (destPitch % 8 != 0)
            return CONVERT_BAD_DEST_PITCH;
        if (address % 8 != 0)
        {
            if (address % 4 != 0)
                return CONVERT_BAD_DEST_ADDRESS;
            // Starting one pixel in reaches the 8-byte boundary. The rounding to an even width
            // then drops a second pixel, so 640 columns become 638.
            out += 4;
            width -= 1;
        }
    }
    else
    {
        if (destPitch % 4 != 0)
            return CONVERT_BAD_DEST_PITCH;
        if (address % 4 != 0)
        {
            if (address % 2 != 0)
                return CONVERT_BAD_DEST_ADDRESS;
            out += 2;
            width -= 1;
        }
    }
    width &= ~1;
    // Types 6 and 7 share row buffers of kRowPixels pixels.
    if (type >= 6 && width > kRowPixels)
        return CONVERT_TOO_WIDE;
    if (width <= 0 || height <= 0)
        return CONVERT_DONE;

    int chromaPitch = lumaPitch / 2;
    if (type == 0)
    {
        for (int r = 0; r < height; ++r)
        {
            const uint8_t *yr = y + r * lumaPitch;
            int c = (r / 2) * chromaPitch;
            uint8_t *d = out + r * destPitch;
            for (int x = 0; x < width; x += 2)
            {
                d[2 * x] = yr[x];
                d[2 * x + 1] = u[c + x / 2];
                d[2 * x + 2] = yr[x + 1];
                d[2 * x + 3] = v[c + x / 2];
            }
        }
        return CONVERT_DONE;
    }
    if (type == 1)
    {
        // Order 0 is the byte order of the output pixel, so the colour can be copied as it is.
        SetTableOrder(0);
        for (int r = 0; r < height; ++r)
        {
            const uint8_t *yr = y + r * lumaPitch;
            int c = (r / 2) * chromaPitch;
            uint8_t *d = out + r * destPitch;
            for (int x = 0; x < width; ++x)
            {
                Colour col = Lookup(yr[x], u[c + x / 2], v[c + x / 2]);
                std::memcpy(d + 4 * x, col.C, 4);
            }
        }
        return CONVERT_DONE;
    }

    // Pack reads green from the first component, so the tables have to be in order 1 from here on.
    SetTableOrder(1);
    Packer packer(type);
    if (type >= 6)
    {
        ConvertDoubled(y, u, v, lumaPitch, width, height, out, destPitch, packer);
        return CONVERT_DONE;
    }
    bool doubleWidth = type >= 4;
    for (int r = 0; r < height; ++r)
    {
        const uint8_t *yr = y + r * lumaPitch;
        int c = (r / 2) * chromaPitch;
        uint8_t *d = out + r * destPitch;
        for (int x = 0; x < width; ++x)
        {
            Colour col = Lookup(yr[x], u[c + x / 2], v[c + x / 2]);
            if (doubleWidth)
            {
                // One source pixel fills an even and an odd column, so it gets both biases of the
                // row.
                Store16(d, 2 * x, packer.Pack(col, 0));
                Store16(d, 2 * x + 1, packer.Pack(col, 1));
            }
            else
                Store16(d, x, packer.Pack(col, x & 1));
        }
        packer.NextRow();
    }
    return CONVERT_DONE;
}

} // namespace AV
