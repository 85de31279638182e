// Writes movie files: video chunks (MAD frames, or the wrapped format's
// "MVhd" header and "MV0K"/"MV0F" frames) interleaved with the sound
// library's "SC" stream chunks in the order the player needs them, the sound
// a little ahead of the picture, and ended by a chunk whose tag word is 0.
#pragma once

#include <cstdint>
#include <vector>

// The wrapped format's stream header (frames per second = rate / scale) and its frames.
std::vector<uint8_t> WrappedHeaderChunk(int width, int height, uint32_t rate, uint16_t scale);
std::vector<uint8_t> WrappedFrameChunk(bool key, const std::vector<uint8_t> &payload);
// The chunk that ends a movie: tag word 0, size 8.
std::vector<uint8_t> MovieEndChunk();

class MovieFileWriter
{
public:
    explicit MovieFileWriter(double framesPerSecond) : mFramesPerSecond(framesPerSecond) {}

    // Mono sound coded as block ADPCM in chunks of about one frame's time; leadMs: how far the
    // sound runs ahead of the picture in the file.
    void SetSound(const std::vector<int16_t> &samples, int rate, int leadMs = 250);
    // A chunk that comes before the frames (a stream header).
    void AddHeader(const std::vector<uint8_t> &chunk) { mHeaders.push_back(chunk); }
    void AddFrame(const std::vector<uint8_t> &chunk) { mFrames.push_back(chunk); }
    // The file: headers, then frames and sound interleaved, the sound's end chunk, the end chunk.
    std::vector<uint8_t> Finish() const;

private:
    double mFramesPerSecond;
    std::vector<int16_t> mSamples;
    int mRate = 0;
    int mLeadMs = 0;
    std::vector<std::vector<uint8_t>> mHeaders;
    std::vector<std::vector<uint8_t>> mFrames;
};
