#pragma once
// The dynamic quad batch through which particles and sprites are drawn: a
// write-only vertex buffer of 1000 quads (four 24-byte vertices each:
// position, ARGB colour, texture coordinates) refilled every draw, and a
// fixed index buffer that makes each quad two triangles.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

struct TextureInfo;
struct eView;

struct eQuadVertex
{
    float X, Y, Z;
    uint32_t Colour; // ARGB
    float U, V;
};
static_assert(sizeof(eQuadVertex) == 24, "quad vertex");

// One quad to write: its centre and two half-axes, its colour as four floats
// (red, green, blue, alpha, 0..255), two sizes (particles scale the view's
// axes by them), its texture rectangle (first u, first v, second u, second v)
// and texture.
struct eQuadSource
{
    bVector3 Centre;
    float Colour[4];
    float Sizes[2];
    float Rect[4];
    TextureInfo *Texture;
    bVector3 AxisA;
    bVector3 AxisB;
};

enum
{
    // A quad whose alpha byte is below this leaves a hole (a degenerate quad).
    QUAD_ALPHA_VISIBLE = 0x15,
};

// Centre 0, colour 0x80808080, rectangle (0, 0) to (1, 1), axes (1, 0, 0) and (0, 0, 1).
void eInitQuadSource(eQuadSource *source);

// Makes the batch for that many quads on the device; false without a device.
bool eQuadBatchCreate(int quadCount);
// The vertex buffer alone goes before a device reset and comes back after it.
void eQuadBatchReleaseVertexBuffer();
bool eQuadBatchCreateVertexBuffer();
// Lets every buffer of the batch go.
void eQuadBatchRelease();
// Locks room for n quads (cut to the capacity) and returns where they are written.
eQuadVertex *eQuadBatchLock(int quads);
// Writes one quad at the write position and moves on by a quad; nothing past the locked room.
void eQuadBatchWriteQuad(const eQuadSource &source);
void eQuadBatchUnlock();
// Draws the quads written since the lock (when there is at least one) and requests none after.
void eQuadBatchFlush();
// The quads the current lock has room for, and the write position (for tests and statistics).
int eQuadBatchCapacity();
const eQuadVertex *eQuadBatchWritePosition();

// Sprites: a texture drawn with a world matrix in a view, count quads at a time (the matrix stays as it is
// until the flush).
void eSpriteBegin(TextureInfo *texture, const bMatrix4 &matrix, int quads, int view);
void eSpriteEnd();

// Particles: billboards along the view's right and up axes, in groups of one texture.
void eParticleBegin(const eView *view);
// On the first quad of a group: the identity world matrix, the particle's
// texture and a lock for the group's quads; then the billboard.
void eParticleQuad(const eQuadSource &source, int groupQuads);
void eParticleEnd();
void eParticleFinish();
