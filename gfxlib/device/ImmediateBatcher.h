// The device layer's immediate drawing of coloured primitives: vertices are
// gathered into one array of 16384 and drawn in one call when the kind of
// primitive changes, the array fills, or (for lines, strips and fans) the
// caller ends. Strips and fans that overflow go on in the next batch from
// their last vertices. The batcher draws with its own draw state, texture
// stages and world matrix, under the default view and projection.
#pragma once

#include "gfxlib/ZJGLMatrix.h"
#include "gfxlib/device/DrawState.h"
#include "gfxlib/device/TextureStages.h"

#include <cstdint>

namespace ZJGL
{

enum
{
    BATCH_VERTICES = 16384,
    BATCH_FVF = 0x42, // position and colour
};

struct BatchVertex
{
    float X;
    float Y;
    float Z;
    uint32_t Color; // ARGB
};

static_assert(sizeof(BatchVertex) == 16, "position and colour");

struct ImmediateBatcher
{
    BatchVertex *Vertices;  // BATCH_VERTICES of them
    uint32_t Count;
    int32_t Kind;           // RENDER_PT_*, 0 before the first
    int32_t VertexBuffer;   // a dynamic layer buffer of the array's size (-1 until the first draw)
    DrawState State;
    TextureStageBlock Stages;
    MatrixRecord World;
};

extern ImmediateBatcher gBatcher;

// The array and the records (the device objects come with the first draw).
bool StartImmediateBatcher();
void StopImmediateBatcher();

// Starts primitives of a kind, drawing what is gathered when the kind changes.
void BatcherBegin(ImmediateBatcher *batcher, int32_t kind);
// Adds a vertex at (x/w, y/w, z/w); near the end of the array a list is
// drawn at a whole primitive, a strip or fan on its last free vertex.
void BatcherVertex(ImmediateBatcher *batcher, float x, float y, float z, float w, uint32_t color);
// Draws line lists, line strips, triangle strips and fans at once; point and
// triangle lists wait for more.
void BatcherEnd(ImmediateBatcher *batcher);
// Draws what is gathered.
void BatcherFlush(ImmediateBatcher *batcher);

} // namespace ZJGL
