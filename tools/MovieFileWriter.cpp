/*
 * Assembles a movie in memory from ready-made video chunks and raw samples that are encoded only
 * when Finish runs. Finish first cuts the sound into chunks with a start time each, then walks the
 * frames and puts before each one the sound that is due by then. Chunks built here carry an 8-byte
 * head of tag and total size, little-endian.
 */
#include "tools/MovieFileWriter.h"

#include "tools/AdpcmEncoder.h"
#include "tools/StreamChunkWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Writes into bytes that already exist, so the buffer must reach at least to at + bytes.
void PutLe(std::vector<uint8_t> &out, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = (uint8_t)(v >> (8 * i));
}

std::vector<uint8_t> Chunk(const char tag[4], const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> c(8, 0);
    std::memcpy(c.data(), tag, 4);
    // The size includes the 8-byte head: a 24-byte payload is stored as 32.
    PutLe(c, 4, (uint32_t)(8 + payload.size()), 4);
    c.insert(c.end(), payload.begin(), payload.end());
    return c;
}

constexpr int kSoundCodecAdpcm = 10;
constexpr int kAdpcmBlockSamples = 28;
} // namespace

std::vector<uint8_t> WrappedHeaderChunk(int width, int height, uint32_t rate, uint16_t scale)
{
    std::vector<uint8_t> payload(24, 0);
    PutLe(payload, 4, (uint32_t)width, 2);
    PutLe(payload, 6, (uint32_t)height, 2);
    PutLe(payload, 16, rate, 4);
    PutLe(payload, 20, scale, 2);
    return Chunk("MVhd", payload);
}

std::vector<uint8_t> WrappedFrameChunk(bool key, const std::vector<uint8_t> &payload)
{
    return Chunk(key ? "MV0K" : "MV0F", payload);
}

std::vector<uint8_t> MovieEndChunk()
{
    return {0, 0, 0, 0, 8, 0, 0, 0};
}

// Replaces any earlier sound. A rate of 0 or an empty sample list makes Finish leave out all sound
// chunks.
void MovieFileWriter::SetSound(const std::vector<int16_t> &samples, int rate, int leadMs)
{
    mSamples = samples;
    mRate = rate;
    mLeadMs = leadMs;
}

std::vector<uint8_t> MovieFileWriter::Finish() const
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t> &h : mHeaders)
        out.insert(out.end(), h.begin(), h.end());

    // The sound's chunks: a header, then data chunks of whole ADPCM blocks, each starting with
    // the decoder's history, then the end chunk.
    std::vector<std::vector<uint8_t>> sound;
    std::vector<double> soundStartMs;
    if (mRate > 0 && !mSamples.empty())
    {
        StreamChunkWriter header;
        header.Header(1, mRate, kSoundCodecAdpcm);
        sound.push_back(header.Bytes());
        // A start before time 0 puts the header ahead of the first frame even when the lead is 0.
        soundStartMs.push_back(-1.0);
        const double perFrame = mFramesPerSecond > 0.0 ? mRate / mFramesPerSecond : mRate / 30.0;
        // Rounds one frame's samples up to whole blocks, so only the last chunk can end inside a
        // block. At 22050 Hz and 15 frames per second, 1470 samples become 53 blocks, or 1484.
        const int chunkSamples =
            ((int)std::ceil(perFrame) + kAdpcmBlockSamples - 1) / kAdpcmBlockSamples * kAdpcmBlockSamples;
        AdpcmEncoderState state;
        for (size_t at = 0; at < mSamples.size(); at += (size_t)chunkSamples)
        {
            const int count = (int)std::min<size_t>((size_t)chunkSamples, mSamples.size() - at);
            std::vector<uint8_t> data(4, 0);
            const int16_t history[2] = {(int16_t)std::lround(state.Prev1), (int16_t)std::lround(state.Prev2)};
            std::memcpy(data.data(), history, 4);
            // The encoder goes on from the rounded values just stored, so that it predicts from
            // the same history the decoder reads; otherwise the two would drift apart.
            state.Prev1 = history[0];
            state.Prev2 = history[1];
            const std::vector<uint8_t> blocks = EncodeAdpcm(mSamples.data() + at, count, &state);
            data.insert(data.end(), blocks.begin(), blocks.end());
            StreamChunkWriter w;
            w.Data(count, {data});
            sound.push_back(w.Bytes());
            soundStartMs.push_back(1000.0 * (double)at / mRate);
        }
        StreamChunkWriter end;
        end.End();
        sound.push_back(end.Bytes());
        // Later than any frame time but below the 2e30 of the last flush, so the end chunk comes
        // after all frames.
        soundStartMs.push_back(1e30);
    }

    size_t next = 0;
    // The position in the sound list is kept between calls, so a chunk is written once and in
    // order.
    auto soundUpTo = [&](double ms) {
        while (next < sound.size() && soundStartMs[next] < ms)
        {
            out.insert(out.end(), sound[next].begin(), sound[next].end());
            ++next;
        }
    };
    for (size_t i = 0; i < mFrames.size(); ++i)
    {
        // At 15 frames per second and a lead of 250, frame 3 is at 200 ms and is preceded by sound
        // starting before 450 ms. Without a frame rate all frames count as time 0, and the sound
        // past the lead follows the last frame.
        const double frameMs = mFramesPerSecond > 0.0 ? 1000.0 * (double)i / mFramesPerSecond : 0.0;
        soundUpTo(frameMs + mLeadMs);
        out.insert(out.end(), mFrames[i].begin(), mFrames[i].end());
    }
    soundUpTo(2e30);
    const std::vector<uint8_t> end = MovieEndChunk();
    out.insert(out.end(), end.begin(), end.end());
    return out;
}
