#pragma once
// Engine sample files (".gin"): the block encoder of the files' 4-bit
// adaptive differential samples, the file writer, and a synthetic
// four-stroke engine sweep whose firing rate follows its engine speed.

#include <cstdint>
#include <vector>

struct GinRecording
{
    int32_t SampleRate = 22050;
    float MinSpeed = 1000.0f;
    float MaxSpeed = 9000.0f;
    std::vector<int32_t> SpeedTable;  // R + 1 positions
    std::vector<int32_t> CycleTable;  // C + 1 ascending positions
    std::vector<float> Samples;
};

// The 19-byte blocks of the samples (the last block padded with silence).
std::vector<uint8_t> EncodeGinBlocks(const std::vector<float> &samples);
// The whole file image.
std::vector<uint8_t> BuildGinFile(const GinRecording &recording);

struct EngineSweepParams
{
    int32_t SampleRate = 22050;
    float StartSpeed = 1000.0f;   // revolutions per minute at the recording's start
    float EndSpeed = 9000.0f;     // and at its end (below the start: a falling sweep)
    float Seconds = 4.0f;
    int32_t Cylinders = 4;        // firings per engine cycle (two revolutions)
    float Resonance = 180.0f;     // Hz of the body each firing rings
    float Damping = 0.995f;       // pole radius of that ring
    float Noise = 0.05f;          // share of noise
    int32_t SpeedSteps = 64;
    uint32_t Seed = 1;
};

// A sweep at steady rate of speed change: a pulse per firing rings a
// resonance, every engine cycle centred on zero; the cycle table holds every
// second revolution and the speed table the position where each speed step
// is reached.
GinRecording SynthesizeEngineSweep(const EngineSweepParams &params);
