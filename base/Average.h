// Running averages over a ring of samples: the plain form keeps the last
// capacity samples, the windowed form only those younger than its window.
// Both can be saved in snapshots (a saved state is accepted only when its
// capacity and sample size match the average it is read into).
#pragma once

#include <cstdint>

struct SnapshotStream;

static const int AVERAGE_INLINE_SAMPLES = 5;
static const int AVERAGE_MAX_CAPACITY = 255;

struct AverageBase
{
    uint8_t SampleSize;   // bytes per sample, 4 for floats
    uint8_t Capacity;
    uint8_t Count;        // samples held
    uint8_t NextIndex;

    AverageBase() : SampleSize(4), Capacity(0), Count(0), NextIndex(0) {}
    virtual ~AverageBase() {}
    virtual void Recompute() = 0;

    // Saves, loads or hashes the header and the samples (block "AverageBase").
    // Returns false when a loaded header does not fit this average; then nothing changes.
    bool Serialize(SnapshotStream *stream, void *samples);

    // Reads a saved header and checks it against this average (failing the stream when it does not fit).
    bool ReadHeader(SnapshotStream *stream, uint8_t header[4]) const;
};

struct Average : public AverageBase
{
    float Sum;
    float Mean;
    float *Samples;
    float InlineSamples[AVERAGE_INLINE_SAMPLES];

    Average() : Average(0) {}
    explicit Average(int capacity);
    ~Average() override;
    Average(const Average &) = delete;
    Average &operator=(const Average &) = delete;

    // Adds a sample (replacing the oldest once the ring is full); returns the new next index.
    // Inline: the AI drivers' error records feed three of these per record every step.
    int Record(float x)
    {
        if (Capacity == 0)
            return 0;
        if (Count < Capacity)
            Count++;
        Sum += x - Samples[NextIndex];
        Samples[NextIndex] = x;
        Mean = Sum / (float)Count;
        const int next = NextIndex + 1;
        NextIndex = (uint8_t)(next < Capacity ? next : next % Capacity);
        return NextIndex;
    }

    // Every sample = x and count 0; the mean is left as it was.
    void Reset(float x);

    // Every sample = x and the ring full.
    void Fill(float x);

    void Recompute() override;

    float GetMean() const { return Mean; }
};

// The compact saved form of an Average: the header, then each sample as a
// 32-bit value (block "AverageCompress16").
struct AverageCompress16
{
    static bool Serialize(SnapshotStream *stream, Average *average);
};

struct AverageWindow : public Average
{
    float Window;        // seconds
    int32_t Oldest;      // index of the oldest sample still counted
    float *Times;        // one time stamp per sample

    AverageWindow(float window_seconds, float samples_per_second);
    ~AverageWindow() override;

    // Adds a sample taken at time and drops samples older than the window.
    void Record(float x, float time);

    // Saves, loads or hashes the window average (block "AverageWindow"); the
    // samples go through AverageCompress16 when compress16 is set.
    bool Serialize(SnapshotStream *stream, bool compress16);
};
