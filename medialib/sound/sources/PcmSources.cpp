// The uncompressed sources: one-shot, looping and streamed, for 8-bit and
// 16-bit samples (16-bit in the machine's byte order).
#include "medialib/sound/sources/SampleSource.h"
#include "medialib/sound/sources/SourceCommon.h"

#include <cstring>

namespace
{

// Head comes first because the pulls receive a SndStage pointer and cast it back to this struct.
// The in-memory pulls walk Data by Position; the streamed pull leaves both alone and walks Buffer
// by BufferPosition.
struct PcmSource
{
    SndStage Head;
    const uint8_t *Data;
    int32_t Position;
    int32_t Length;
    int32_t LoopStart;
    int32_t LoopEnd;
    uint8_t Is16Bit;
    // Streamed only.
    int32_t StreamHandle;
    int32_t StreamIndex;
    const uint8_t *Buffer;
    int32_t BufferLength;
    int32_t BufferPosition;
    int32_t SinceReport;
};

// count samples from data (8-bit, or 16-bit which may sit unaligned) as floats.
void ConvertSamples(const uint8_t *data, int is16Bit, int count, float *output)
{
    if (!is16Bit)
    {
        ConvertPcm8(count, data, output);
        return;
    }
    // The samples go through this aligned array in runs of up to 256, so the kernel never reads
    // 16-bit values from an odd address.
    int16_t chunk[256];
    while (count > 0)
    {
        const int m = count < 256 ? count : 256;
        std::memcpy(chunk, data, (size_t)m * 2);
        gSndRuntime.ConvertPcm16(m, chunk, output);
        data += (size_t)m * 2;
        output += m;
        count -= m;
    }
}

int SampleBytes(const PcmSource *s) { return s->Is16Bit ? 2 : 1; }

int32_t PcmPosition(SndStage *stage) { return ((PcmSource *)stage)->Position; }

int PullOneShot(SndStage *stage, int n, float *output)
{
    PcmSource *s = (PcmSource *)stage;
    // The end is reported only by a pull that starts past it. With Length 100 and n 64, the first
    // pull gives 64 samples, the second 36 and 28 zeros, and the third returns -1.
    if (s->Position >= s->Length) return -1;
    const int available = s->Length - s->Position;
    const int m = n < available ? n : available;
    ConvertSamples(s->Data + (size_t)s->Position * SampleBytes(s), s->Is16Bit, m, output);
    if (m < n) std::memset(output + m, 0, (size_t)(n - m) * sizeof(float));
    s->Position += m < n ? available : n;
    return 1;
}

int PullLooping(SndStage *stage, int n, float *output)
{
    PcmSource *s = (PcmSource *)stage;
    while (n > 0)
    {
        // LoopEnd is itself played, hence the + 1: with a loop of 10 to 19 and Position 18, two
        // samples are left, then Position 20 wraps to 10. Position never stays past LoopEnd, so
        // left is at least 1 and the while loop always advances. The first pass starts at sample 0
        // and so plays the lead-in once.
        const int left = s->LoopEnd - s->Position + 1;
        const int m = n < left ? n : left;
        ConvertSamples(s->Data + (size_t)s->Position * SampleBytes(s), s->Is16Bit, m, output);
        output += m;
        n -= m;
        s->Position += m;
        if (s->Position > s->LoopEnd) s->Position = s->LoopStart;
    }
    return 1;
}

int PullStreamed(SndStage *stage, int n, float *output)
{
    PcmSource *s = (PcmSource *)stage;
    // SinceReport holds only what earlier pulls added at this point; this pull's samples are added
    // at the end.
    SourceReport(s->StreamHandle, s->StreamIndex, &s->SinceReport);
    int delivered = 0;
    while (n > 0)
    {
        if (s->BufferPosition >= s->BufferLength)
        {
            SndStreamBuffer next;
            if (!SndStreamNextBuffer(s->StreamHandle, s->StreamIndex, &next))
            {
                // When the stream runs dry midway, the rest is silence but the returned count
                // covers real samples only. With nothing delivered, the output is left unwritten
                // and 0 is returned.
                if (delivered > 0) std::memset(output, 0, (size_t)n * sizeof(float));
                break;
            }
            s->Buffer = next.Data;
            // The buffer's sample count is capped by its bytes: 101 bytes of 16-bit data hold 50
            // samples. A buffer that comes out empty fails the test above again, and the next one
            // is fetched.
            const int32_t fits = next.Bytes / SampleBytes(s);
            s->BufferLength = next.Samples < fits ? next.Samples : fits;
            s->BufferPosition = 0;
            continue;
        }
        const int left = s->BufferLength - s->BufferPosition;
        const int m = n < left ? n : left;
        ConvertSamples(s->Buffer + (size_t)s->BufferPosition * SampleBytes(s), s->Is16Bit, m, output);
        s->BufferPosition += m;
        output += m;
        n -= m;
        delivered += m;
    }
    s->SinceReport += delivered;
    return delivered;
}

// The common fields; the length is cut to the samples the data holds.
PcmSource *StartPcm(void *state, const SndSourceArgs *args, SndPullFunction pull)
{
    PcmSource *s = (PcmSource *)state;
    std::memset(s, 0, sizeof(*s));
    s->Head.Pull = pull;
    s->Head.Priority = SND_SOURCE_PRIORITY;
    s->Data = args->Data;
    s->Is16Bit = args->Is16Bit ? 1 : 0;
    // SampleBytes reads Is16Bit, so that must be set first. Missing data gives a length of 0, and
    // a one-shot then ends on its first pull.
    const int32_t fits = args->Data != nullptr && args->DataBytes > 0 ? args->DataBytes / SampleBytes(s) : 0;
    s->Length = args->Length < fits ? args->Length : fits;
    if (s->Length < 0) s->Length = 0;
    s->StreamHandle = args->StreamHandle;
    s->StreamIndex = args->StreamIndex;
    if (args->PositionOut != nullptr) *args->PositionOut = PcmPosition;
    return s;
}

} // namespace

void ConvertPcm8(int count, const uint8_t *bytes, float *output)
{
    static float table[256];
    // The static initialiser fills the table once, on the first call. Byte 0x80 becomes -32768 and
    // 0x7F becomes 32512, which puts 8-bit samples on the 16-bit scale.
    static const bool built = [] {
        for (int b = 0; b < 256; b++)
            table[b] = (float)(int8_t)(uint8_t)b * 256.0f;
        return true;
    }();
    (void)built;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        output[i] = table[bytes[i]];
        output[i + 1] = table[bytes[i + 1]];
        output[i + 2] = table[bytes[i + 2]];
        output[i + 3] = table[bytes[i + 3]];
    }
    for (; i < count; i++)
        output[i] = table[bytes[i]];
}

SndStage *CreatePcmOneShotSource(void *state, const SndSourceArgs *args)
{
    return &StartPcm(state, args, PullOneShot)->Head;
}

bool SourceLoopPlayable(int32_t loopStart, int32_t loopEnd, int32_t length)
{
    // An empty sample fails for any loop, since loopEnd cannot be both at least 0 and below 0. A
    // loop of one sample passes.
    return loopStart >= 0 && loopStart <= loopEnd && loopEnd < length;
}

// A loop that does not lie inside the sample (its end at or past the length,
// or its start after its end) plays the sample once.
SndStage *CreatePcmLoopingSource(void *state, const SndSourceArgs *args)
{
    PcmSource *s = StartPcm(state, args, PullLooping);
    // The test uses the length already cut to the data, not the caller's, so the looping pull
    // needs no bounds check of its own.
    if (!SourceLoopPlayable(args->LoopStart, args->LoopEnd, s->Length))
    {
        s->Head.Pull = PullOneShot;
        return &s->Head;
    }
    s->LoopStart = args->LoopStart;
    s->LoopEnd = args->LoopEnd;
    return &s->Head;
}

SndStage *CreatePcmStreamedSource(void *state, const SndSourceArgs *args)
{
    PcmSource *s = StartPcm(state, args, PullStreamed);
    // StartPcm has just set the position function; it is withdrawn because the streamed pull never
    // moves Position.
    if (args->PositionOut != nullptr) *args->PositionOut = nullptr;
    return &s->Head;
}

int32_t PcmSourceStateSize(int) { return (int32_t)sizeof(PcmSource); }
