// The demo's sound data: the six interface files, the front-end banks and the
// global in-game banks as ".abk" images of short synthetic ADPCM samples, the
// sound archive, and the audio data chunk of the global bundle.
#pragma once

#include "tools/ChunkWriter.h"
#include "tools/DemoData.h"

#include <cstdint>
#include <vector>

// Appends the sound files (interface files, banks, "sdata/sdat.viv").
void AppendDemoAudioFiles(std::vector<DemoFile> &files);
// Adds the audio data chunk (0x8003B500) with its stitched-sound descriptions.
void AddDemoAudioDataChunk(ChunkWriter &w);
// The number of descriptions of each category in the demo's chunk.
const int DEMO_STITCH_COLLISIONS = 64;
const int DEMO_STITCH_WOOSHES = 48;

// An ".abk" image of a code module's classes ({class name, tick index}),
// whose bank holds count short samples (looping ones with loops).
struct DemoAudioClass
{
    const char *Name;
    uint32_t Tick;
};
std::vector<uint8_t> BuildDemoAudioBank(const char *code, const std::vector<DemoAudioClass> &classes, int samples,
                                        bool loops = false);
// The same over samples of the caller's (block ADPCM, frames, loop start or -1).
struct DemoAudioSample
{
    std::vector<uint8_t> Adpcm;
    int Frames;
    int LoopStart;
};
std::vector<uint8_t> BuildDemoAudioBank(const char *code, const std::vector<DemoAudioClass> &classes,
                                        const std::vector<DemoAudioSample> &samples);
// The car sounds' banks: skids, road noise, wind, rain, turbo, nitrous,
// hydraulics and traffic, of noise loops and clicks.
void AppendDemoCarAudioFiles(std::vector<DemoFile> &files);
