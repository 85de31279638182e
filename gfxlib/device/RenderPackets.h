// Render packets: programs of tagged 32-bit command words that the device
// layer runs to draw. A command starts with a tag (opcode << 16 | length in
// words, the tag included) followed by its payload; a tag of 0 ends the
// program. The walker stops as well at a tag of length 0, one that runs
// past the program, or an opcode beyond the 78 it knows.
//
// Commands read the caller's arguments ({count, data} per parameter): the
// current argument advances by one with every command but the begin command
// (69) and the instance walker's tags (64-68); some commands name a
// parameter in word 1 instead. The data must hold what its commands read:
// count vertices of the stride the command gives, count indices of its
// size, count matrices, records or floats. Buffer words in a program are handles of the
// layer's tables (DeviceBuffers.h), written back when a command makes a
// buffer, so a program that runs must be the layer's own copy.
#pragma once

#include "gfxlib/device/DrawState.h"
#include "gfxlib/device/SkinningPalette.h"
#include "gfxlib/device/TextureStages.h"

#include <cstdint>

namespace ZJGL
{

struct RenderMethod;
struct VertexShaderRecord;

enum
{
    PACKET_OPCODES = 78,
};

// A packet command's opcode and length.
inline uint32_t PacketOpcode(uint32_t tag)
{
    return tag >> 16;
}

inline uint32_t PacketLength(uint32_t tag)
{
    return tag & 0xFFFF;
}

inline uint32_t PacketTag(uint32_t opcode, uint32_t length)
{
    return opcode << 16 | length;
}

struct RenderArgument
{
    uint32_t Count;
    const void *Data;
};

// Pass state assignments: kind 3 binds a texture object to the stage in
// Target; 4 applies a texture-stage block; 5 stores Value into the current
// draw-state record at byte offset Target; 6 and 8 select a vertex shader, 7
// a pixel shader (the record in Object).
enum
{
    ASSIGN_TEXTURE = 3,
    ASSIGN_STAGE_BLOCK = 4,
    ASSIGN_DRAW_STATE = 5,
    ASSIGN_VERTEX_SHADER = 6,
    ASSIGN_PIXEL_SHADER = 7,
    ASSIGN_VERTEX_SHADER_2 = 8,
};

struct StateAssignment
{
    uint32_t Target;
    uint32_t Value;
    uint32_t Kind;
    void *Object;
};

struct TechniquePass
{
    uint32_t AssignmentCount;
    StateAssignment *Assignments;
};

struct Technique
{
    TechniquePass Shared;    // applied once before the passes
    uint32_t PassCount;
    TechniquePass *Passes;
};

// The interpreter's state while a program runs.
struct PacketState
{
    const RenderArgument *Arguments;
    uint32_t ArgumentCount;
    uint32_t CurrentArgument;
    uint32_t Instance;
    bool SkipUploads;                     // buffers are made and bound but not written
    TextureSlot *Slots[TEXTURE_STAGES];   // the slot table
    uint32_t SkinGroups[3];
    const SkinInfluence *Influences;
    uint32_t InfluenceCount;
    DrawState *Draw;                      // null: the default record
    const Technique *CurrentTechnique;    // null: one pass of the draw state alone
    VertexShaderRecord *Shader;           // drawn with when there is no technique
    int32_t IndexBuffer;
    int32_t BaseVertex;
    uint32_t VertexCount;
    uint32_t IndexCount;
    uint32_t PrimitiveCount;              // of draws 16-18 and 64-65: the last derived one, or the host's
    bool DefaultTransforms;               // view and projection are the library's default
    uint32_t Draws;                       // draws made
};

// A state ready for a run: the arguments, the instance, no draw-state
// record, technique or skinning.
void PacketStateInit(PacketState *state, const RenderArgument *arguments, uint32_t argumentCount,
                     uint32_t instance);

// Runs a program of words until its end; returns the draws made.
uint32_t RunPackets(PacketState *state, uint32_t *program, uint32_t words);

// Skips n draw commands (16, 17, 47, 48, 64-67): each step steps over a draw
// command when the current command is one (and counts it), then over the
// command that is then current (a zero tag as one word); the walk stops after
// the step that counted the n-th draw and returns where it stands (the end of
// the words when the n-th draw is the last command). Null for a
// null program, a negative n, a tag whose length is 0 or runs past the words,
// or a program that ends before n draws; n = 0 gives the program itself.
const uint32_t *SkipDrawCommands(const uint32_t *program, uint32_t words, int32_t n);

// The processor's forms of the skinning commands: 19 and 22 become 20 and 23
// with four-wide vector instructions or 21 and 24 with two-wide ones, and 37
// and 40 likewise become 38 and 41 or 39 and 42.
void SelectPacketVariants(uint32_t *program, uint32_t words, uint32_t processorCaps);

// Releases the buffers that commands 4, 5, 7, 8, 75 and 76 made or name and
// resets their words (handles to -1, capacities to 0).
void ReleasePacketBuffers(uint32_t *program, uint32_t words);

// The skinning palette the processor commands keep in memory (transposed),
// and its entries (for tests).
const bMatrix4 *PacketMemoryPalette(uint32_t *count);

// Frees the interpreter's scratch memory.
void ReleasePacketScratch();

} // namespace ZJGL
