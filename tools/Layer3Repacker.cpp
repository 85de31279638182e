/*
 * Copies each granule of MPEG audio frames into its own byte-aligned packet without decoding the
 * audio. A BitReader walks one frame from behind its header and optional CRC, through the side
 * information, into the main data; GranuleSide holds the fields in between and BitOut appends them
 * to the output. One reader serves the whole frame, so everything has to be read in stream order.
 * All checks on a frame come before its first packet is written, and the first frame that fails
 * one discards the output of the earlier frames too.
 */
#include "tools/Layer3Repacker.h"

#include <cstring>

namespace
{

// In kbit/s by the header's rate index, MPEG-1 in row 0, MPEG-2 and 2.5 in row 1. The 0 at both
// ends stands for the free and the invalid index, which RepackLayer3Frames refuses.
const int kBitRates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                              {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
const int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Most significant bit first, bounded by the data's end (reads past it give 0).
struct BitReader
{
    const uint8_t *Data;
    int64_t Bits;
    int64_t Position;

    uint32_t Read(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; i++, Position++)
        {
            const uint32_t bit = Position < Bits ? (Data[Position >> 3] >> (7 - (Position & 7))) & 1 : 0;
            v = v << 1 | bit;
        }
        return v;
    }
};

struct BitOut
{
    std::vector<uint8_t> *Bytes;
    int64_t Position;

    // A byte is appended whenever Position reaches a byte boundary, so Position has to start at
    // the vector's size in bits, and nothing else may append to the vector until Align has been
    // called.
    void Write(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; i--, Position++)
        {
            if ((Position & 7) == 0) Bytes->push_back(0);
            if ((v >> i) & 1) Bytes->back() |= (uint8_t)(0x80 >> (Position & 7));
        }
    }
    // Only Position moves: the unused low bits of the last byte are already 0.
    void Align() { Position = (Position + 7) & ~(int64_t)7; }
};

// One channel's side information of one granule, as read.
struct GranuleSide
{
    uint32_t Part23Length;
    // Kept raw beside their widths so that they can be written back bit for bit; at most 12 of the
    // 16 slots get filled.
    uint32_t Fields[16];
    int Widths[16];
    int Count;

    void Add(BitReader &r, int width)
    {
        Widths[Count] = width;
        Fields[Count++] = r.Read(width);
    }
};

void ReadGranuleSide(BitReader &r, bool mpeg1, GranuleSide *g)
{
    g->Count = 0;
    g->Add(r, 12);
    g->Part23Length = g->Fields[0];
    g->Add(r, 9);               // big_values
    g->Add(r, 8);               // global_gain
    g->Add(r, mpeg1 ? 4 : 9);   // scalefac_compress
    g->Add(r, 1);               // window_switching_flag
    // Both branches read 22 bits, so a record is 59 bits long for MPEG-1 and 63 otherwise,
    // whichever way the flag goes.
    if (g->Fields[g->Count - 1])
    {
        g->Add(r, 2);           // block_type
        g->Add(r, 1);           // mixed_block_flag
        g->Add(r, 10);          // table_select x 2
        g->Add(r, 9);           // subblock_gain x 3
    }
    else
    {
        g->Add(r, 15);          // table_select x 3
        g->Add(r, 4);           // region0_count
        g->Add(r, 3);           // region1_count
    }
    if (mpeg1) g->Add(r, 1);    // preflag
    g->Add(r, 1);               // scalefac_scale
    g->Add(r, 1);               // count1table_select
}

} // namespace

bool RepackLayer3Frames(const uint8_t *data, int bytes, std::vector<uint8_t> *out, Layer3RepackInfo *info)
{
    out->clear();
    *info = Layer3RepackInfo();
    int at = 0;
    while (at + 4 <= bytes)
    {
        const uint8_t *f = data + at;
        if (f[0] != 0xFF || (f[1] & 0xE0) != 0xE0) goto refuse;
        {
            const int version = (f[1] >> 3) & 3;        // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
            const int layer = (f[1] >> 1) & 3;          // 1: Layer III
            const bool crc = (f[1] & 1) == 0;
            const int rateIndex = f[2] >> 4;
            const int sfIndex = (f[2] >> 2) & 3;
            const int padding = (f[2] >> 1) & 1;
            const int mode = f[3] >> 6;
            const int modeExtension = (f[3] >> 4) & 3;
            if (version == 1 || layer != 1 || sfIndex == 3) goto refuse;
            const bool mpeg1 = version == 3;
            const int bitRate = kBitRates[mpeg1 ? 0 : 1][rateIndex];
            if (bitRate == 0) goto refuse;
            const int sampleRate = kSampleRates[mpeg1 ? 0 : version == 2 ? 1 : 2][sfIndex];
            // In bytes, header included: 128 kbit/s at 44100 Hz gives 144000 * 128 / 44100 = 417,
            // or 418 with padding.
            const int length = (mpeg1 ? 144000 : 72000) * bitRate / sampleRate + padding;
            if (at + length > bytes) goto refuse;
            const int channels = mode == 3 ? 1 : 2;
            const int granules = mpeg1 ? 2 : 1;

            BitReader r = {f, (int64_t)length * 8, 32 + (crc ? 16 : 0)};
            const uint32_t mainDataBegin = r.Read(mpeg1 ? 9 : 8);
            r.Read(mpeg1 ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2)); // private bits
            uint32_t scfsi[2] = {0, 0};
            if (mpeg1)
                for (int ch = 0; ch < channels; ch++)
                    scfsi[ch] = r.Read(4);
            GranuleSide side[2][2];
            for (int gr = 0; gr < granules; gr++)
                for (int ch = 0; ch < channels; ch++)
                    ReadGranuleSide(r, mpeg1, &side[gr][ch]);
            if (mainDataBegin != 0) goto refuse;
            // An "Xing" or "Info" tag frame carries no audio.
            const int mainStart = (int)(r.Position / 8);
            // The side information ends on a byte boundary in each layout, so mainStart is exact:
            // for MPEG-1 stereo it takes 9 + 3 + 8 + 4 * 59 = 256 bits.
            if (mainStart + 4 <= length &&
                (std::memcmp(f + mainStart, "Xing", 4) == 0 || std::memcmp(f + mainStart, "Info", 4) == 0))
            {
                at += length;
                continue;
            }
            int64_t mainBits = 0;
            for (int gr = 0; gr < granules; gr++)
                for (int ch = 0; ch < channels; ch++)
                    mainBits += side[gr][ch].Part23Length;
            // Keeps the copy loop below inside this frame, since BitReader gives zeros past the
            // end instead of failing.
            if (r.Position + mainBits > (int64_t)length * 8) goto refuse;

            // MPEG-1 at 44100 Hz in mode 1 with extension 2 gives 0xC0 | 0x00 | 0x04 | 0x02 =
            // 0xC6.
            const uint8_t header = (uint8_t)(version << 6 | sfIndex << 4 | mode << 2 | modeExtension);
            if (info->Frames == 0)
            {
                info->Channels = channels;
                info->SampleRate = sampleRate;
                info->GranulesPerFrame = granules;
                info->Header = header;
            }
            for (int gr = 0; gr < granules; gr++)
            {
                out->push_back(0x00); // tag
                out->push_back(header);
                BitOut w = {out, (int64_t)out->size() * 8};
                w.Write((uint32_t)gr, 1);
                // scfsi says which scale factors the second granule takes over from the first, so
                // only the second packet carries it.
                if (mpeg1 && gr == 1)
                    for (int ch = 0; ch < channels; ch++)
                        w.Write(scfsi[ch], 4);
                for (int ch = 0; ch < channels; ch++)
                    for (int i = 0; i < side[gr][ch].Count; i++)
                        w.Write(side[gr][ch].Fields[i], side[gr][ch].Widths[i]);
                // Main data is stored by granule, then by channel, so r simply continues where the
                // previous packet stopped.
                for (int ch = 0; ch < channels; ch++)
                    for (uint32_t b = 0; b < side[gr][ch].Part23Length; b++)
                        w.Write(r.Read(1), 1);
                w.Align();
                info->Packets++;
            }
            info->Frames++;
            at += length;
        }
    }
    return true;
refuse:
    out->clear();
    return false;
}
