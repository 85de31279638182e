#pragma once
// The time-stretch stage of streamed material: it works on segments of N
// input samples and, by a splice length stored per segment in its
// descriptor, copies a segment, shortens two segments into one cross-faded
// one, or lengthens one by repeating a cross-faded part, keeping the
// produced duration near rate times the consumed one.
//
// Descriptor bytes: 0 unused, 1 the half-length (N = 2 x it), 2-5 the
// total input length in samples (big-endian), 6 on one splice byte per
// segment.

#include "medialib/sound/SoundKernels.h"

#include <cstdint>

enum
{
    STRETCH_DESCRIPTOR_HEADER = 6,
    STRETCH_MAX_SEGMENT = 510,
    STRETCH_BUFFER = 2 * STRETCH_MAX_SEGMENT + 4,
};

struct TimeStretchStage
{
    SndStage Head;
    int32_t N;                  // segment length; 0 passes the input through
    float Rate;                 // output duration / input duration
    float Error;                // output produced - rate x input consumed
    const uint8_t *Splice;      // the next segment's splice byte
    const uint8_t *SpliceEnd;
    int32_t InputLeft;          // descriptor input not yet consumed
    int32_t Voice;              // the voice whose stream feeds the stage, or -1
    // Input pulled but not yet consumed, and output produced but not delivered.
    float Carry[STRETCH_BUFFER];
    int32_t CarryCount;
    float Work[STRETCH_BUFFER];
    int32_t WorkCount;
    int32_t WorkPosition;
};

// Sets the stage up over a descriptor of bytes bytes at rate / 4096; false
// (the stage passes its input through) when the descriptor is too short.
bool InitTimeStretchStage(TimeStretchStage *stage, const uint8_t *descriptor, int bytes, int32_t rate,
                          SndStage *upstream);
int TimeStretchPull(SndStage *stage, int count, float *output);
