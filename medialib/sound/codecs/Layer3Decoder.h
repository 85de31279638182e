#pragma once
// The Layer III granule decoder. Sound-bank samples and streams of codec 23
// hold MPEG audio Layer III data cut into packets of one granule each:
//   tag byte (anything but 0xEE), header byte, granule bit, that granule's
//   side information and main data, padding to a byte,
//   then, when the next byte is 0xEE, an uncompressed patch:
//   0xEE, offset (2 bytes, big-endian; samples before the granule's end),
//   count (2 bytes, big-endian; frames), count x channels big-endian 16-bit
//   samples that replace the decoded ones.
// Header byte: version (bits 7-6: 3 MPEG-1, 2 and 1 MPEG-2, 0 MPEG-2.5),
// sampling-frequency index (5-4), channel mode (3-2; 3 is one channel) and
// mode extension (1-0: bit 0 intensity, bit 1 mid/side stereo).
// No packet borrows bits from another (no bit reservoir). Samples come out
// planar, as floats on the 16-bit scale, 576 per channel and packet; the
// first 1105 samples of every stream are the filter bank's delay and are
// dropped.

#include <cstdint>

enum
{
    L3_GRANULE_SAMPLES = 576,
    L3_START_DELAY = 1105,
    L3_PATCH_MARK = 0xEE,
    L3_MAX_CHANNELS = 2,
};

// One channel's side information of one granule.
struct Layer3ChannelSide
{
    int Part23Length;
    int BigValues;
    int GlobalGain;
    int ScalefacCompress;
    int WindowSwitching;
    int BlockType;
    int Mixed;
    int TableSelect[3];
    int SubblockGain[3];
    int Region1Start;      // spectral lines
    int Region2Start;
    int Preflag;
    int ScalefacScale;
    int Count1Table;
};

struct LayerIIIGranuleDecoder
{
    // The stream.
    const uint8_t *Data;       // the next packet's tag byte
    int32_t BytesLeft;
    int32_t Budget;            // negative: no limit; else samples still to deliver
    int32_t Buffered;          // samples per channel in Output not yet delivered
    int32_t ReadPosition;
    int32_t Skip;              // samples still to drop at the stream's start
    uint8_t FirstPacket;
    // The last packet's format.
    int32_t Channels;
    int32_t SampleRate;
    // Decoded samples of the last packet.
    float Output[L3_MAX_CHANNELS][L3_GRANULE_SAMPLES];
    // State carried from packet to packet of one stream.
    int32_t ScaleLong[L3_MAX_CHANNELS][22];
    int32_t ScaleShort[L3_MAX_CHANNELS][13][3];
    // The IMDCT's second halves, by groups of four subbands: sample i of
    // subband 4 g + s at 72 g + 4 i + s.
    float Overlap[L3_MAX_CHANNELS][L3_GRANULE_SAMPLES];
    int32_t OverlapBands[L3_MAX_CHANNELS];   // subbands past these have a zero overlap
    float Synthesis[L3_MAX_CHANNELS][2048];  // the matrixed vectors of the last 32 time slots
    int32_t SynthesisOffset[L3_MAX_CHANNELS];

    // Forgets the stream; the next packet opens the decoder again.
    void Reset();
    // Starts a stream of byte count bytes; budget negative for no limit.
    // -1 while a stream runs, -2 for fewer than 10 bytes (or no data), else 0.
    int SetData(const uint8_t *data, int32_t byteCount, int32_t budget);
    // Writes up to n samples of each channel to outputs[channel] (one
    // pointer per channel of the stream; a null one skips its channel);
    // answers the samples delivered per channel, fewer at the end of the
    // budget or the data. The end of the data, or a packet that does not
    // decode within it, ends the stream (the budget drops to 0).
    int Read(float *const *outputs, int n);
    // The same for one channel (a mono stream's only channel for any).
    int ReadChannel(float *output, int channel, int n);
    // Decodes the packet at Data (its tag byte) into Output; answers the
    // packet's bytes from the tag to the byte boundary, or -1 when it cannot
    // be decoded within the bytes left.
    int DecodePacket();

private:
    int ReadInto(float *const *outputs, int select, int n);
    void Open();
    bool ApplyPatch();
};

// The start-up tables (power, cosine and window tables, Huffman lookups);
// built on first use, or ahead of it by this call.
void InitLayer3Tables();

// The filter bank runs 256-bit vectors where the processor has AVX2 and
// 128-bit ones elsewhere, with the same results; false keeps it to 128 bits
// (true goes back to the processor's best). For checks and benchmarks, while
// no stream decodes.
void SetLayer3WideVectors(bool enabled);

// The Huffman decoding of one channel's spectral values alone: pairLines
// lines (even) of pairs in code table pairTable, then quadruples of table
// 32 + quadTable up to bit endBit of data. Writes the lines to values (room
// for 576) and answers their count, or -1 for data that does not decode.
int Layer3DecodeSpectrum(const uint8_t *data, int32_t byteCount, int pairTable, int pairLines, int quadTable,
                         int32_t endBit, int32_t *values);
