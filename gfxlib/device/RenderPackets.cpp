/*
 * Interprets programs of tagged command words: RunPackets walks them and RunRange calls a handler
 * by opcode, which changes the device or the PacketState. Arguments are taken in turn, one for
 * each command whose opcode lies outside 64 to 69, so the order of commands fixes the order of
 * arguments. Stream, index and state commands prepare what DrawPass later flushes and draws.
 * Buffer handles live in the program's own words and survive between runs. Palettes and moved
 * vertices use static scratch memory shared by all programs, so two runs must not overlap in time.
 */
#include "gfxlib/device/RenderPackets.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/device/AdapterInfo.h"
#include "gfxlib/device/DeviceBuffers.h"
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/DeviceShaders.h"
#include "gfxlib/device/DeviceView.h"
#include "gfxlib/device/GraphicsContext.h"

#include <cstring>

namespace ZJGL
{

enum
{
    // Together with MAX_STRIDE this holds count times stride to 2^30.
    MAX_VERTEX_COUNT = 1 << 20,   // vertices or indices one command takes
    MAX_PALETTE_ENTRIES = 1 << 16,
    MAX_STRIDE = 1024,
};

// Where the walk is: the command, its length, the end of the program, and
// where to go on after the command (set by the instance walker).
struct Walk
{
    PacketState *S;
    uint32_t *Command;
    uint32_t Length;
    uint32_t *End;
    // Points behind the command when the handler starts; a handler that runs further commands
    // itself moves it past them.
    uint32_t *Next;
    // 0 for the program itself, 1 for the commands under an instance walker.
    int Depth;
};

typedef void (*PacketHandler)(Walk &w);

// Scratch memory of the interpreter: the palettes and transformed vertices,
// grown when a command needs more and kept.
static bMatrix4 *sPalette;
static uint32_t sPaletteCapacity;
static bMatrix4 *sMemoryPalette;
static uint32_t sMemoryPaletteCapacity;
// The valid entries, not the capacity. It outlives a run, so ProcessorVertices applies the palette
// built last, whichever program built it.
static uint32_t sMemoryPaletteCount;
static uint8_t *sVertexScratch;
static uint32_t sVertexScratchSize;

// The old contents are not carried over, so callers fill the memory after the call. The new block
// is taken before the old one goes: on failure memory and capacity stay as they were and still
// serve smaller needs.
static bool Grow(void **memory, uint32_t *capacity, uint32_t needed, uint32_t unit, const char *name)
{
    if (needed <= *capacity)
        return true;
    void *bigger = Alloc(needed * unit, name);
    if (bigger == nullptr)
        return false;
    Free(*memory, *capacity * unit);
    *memory = bigger;
    *capacity = needed;
    return true;
}

void ReleasePacketScratch()
{
    Free(sPalette, sPaletteCapacity * sizeof(bMatrix4));
    Free(sMemoryPalette, sMemoryPaletteCapacity * sizeof(bMatrix4));
    Free(sVertexScratch, sVertexScratchSize);
    // Pointers and capacities must be cleared together, because Grow goes by the capacity alone. A
    // later command then allocates afresh.
    sPalette = sMemoryPalette = nullptr;
    sVertexScratch = nullptr;
    sPaletteCapacity = sMemoryPaletteCapacity = sMemoryPaletteCount = sVertexScratchSize = 0;
}

const bMatrix4 *PacketMemoryPalette(uint32_t *count)
{
    *count = sMemoryPaletteCount;
    // The pointer holds until a command grows the palette or the scratch memory is released. The
    // count is 0 when the last build gave nothing.
    return sMemoryPalette;
}

void PacketStateInit(PacketState *s, const RenderArgument *arguments, uint32_t argumentCount, uint32_t instance)
{
    std::memset((void *)s, 0, sizeof(*s));
    s->Arguments = arguments;
    // Without an array the count must be 0, because Current and Parameter test the count before
    // they read the array.
    s->ArgumentCount = arguments != nullptr ? argumentCount : 0;
    s->Instance = instance;
    // Not left at the zero of the memset, since handles from 0 upwards are valid.
    s->IndexBuffer = -1;
}

// Payload word i of the command (i >= 1), or the fallback when the command is shorter.
static uint32_t Word(const Walk &w, uint32_t i, uint32_t fallback = 0)
{
    // Several callers pick a fallback that fails their own check, such as RENDER_MAX_STREAMS for a
    // stream or 0xFFFFFFFF for a parameter index, so that a short command is refused.
    return i < w.Length ? w.Command[i] : fallback;
}

static const RenderArgument *Current(const Walk &w)
{
    const PacketState *s = w.S;
    // An argument with null data counts as missing. RunRange passes the turn on all the same, so
    // one can be left empty without shifting those after it.
    if (s->CurrentArgument >= s->ArgumentCount || s->Arguments[s->CurrentArgument].Data == nullptr)
        return nullptr;
    return &s->Arguments[s->CurrentArgument];
}

// The parameter a command names by index, or null.
static const RenderArgument *Parameter(const Walk &w, uint32_t index)
{
    const PacketState *s = w.S;
    if (index >= s->ArgumentCount || s->Arguments[index].Data == nullptr)
        return nullptr;
    return &s->Arguments[index];
}

// A matrix argument (a count of at least one).
static const bMatrix4 *MatrixOf(const RenderArgument *a)
{
    return a != nullptr && a->Count >= 1 ? (const bMatrix4 *)a->Data : nullptr;
}

// Registers start .. start + count - 1 cut to the device's constant file.
static uint32_t CutToRegisters(uint32_t start, uint32_t count, uint32_t registers)
{
    if (start >= registers)
        return 0;
    // Subtracting avoids a wrap of start + count. With 96 registers, start 94 and count 4 give 2,
    // and start 96 gives 0.
    return count < registers - start ? count : registers - start;
}

static uint32_t VertexRegisters()
{
    RenderCaps caps;
    // The answer 0 makes SetVertexConstants cut its count to 0, which keeps it off a missing
    // device.
    if (gDevice.Device == nullptr || RENDER_FAILED(gDevice.Device->GetDeviceCaps(&caps)))
        return 0;
    const uint32_t c = caps.MaxVertexShaderConst;
    return c < RENDER_MAX_VS_CONSTANTS ? c : RENDER_MAX_VS_CONSTANTS;
}

static void SetVertexConstants(uint32_t start, const float *values, uint32_t count)
{
    count = CutToRegisters(start, count, VertexRegisters());
    if (count > 0)
        gDevice.Device->SetVertexShaderConstantF(start, values, count);
}

static void SetPixelConstants(uint32_t start, const float *values, uint32_t count)
{
    // The limit is fixed here instead of asked from the device; a missing device again counts as 0
    // registers.
    count = CutToRegisters(start, count, gDevice.Device != nullptr ? (uint32_t)RENDER_MAX_PS_CONSTANTS : 0u);
    if (count > 0)
        gDevice.Device->SetPixelShaderConstantF(start, values, count);
}

// Has no effect of its own but keeps its place in the argument order: RunRange still moves to the
// next argument for opcodes outside 64 to 69.
static void Nothing(Walk &)
{
}

typedef void (*ConstantSetter)(uint32_t start, const float *values, uint32_t count);

// 2, 30, 31, 46 (vertex) and 72, 73 (pixel): constants from the argument's
// floats, word 2 / 4 registers of them.
static void ConstantsFromArgument(Walk &w, ConstantSetter set)
{
    const RenderArgument *a = Current(w);
    if (a == nullptr)
        return;
    // Word 2 counts floats, four to a register, and a rest is dropped. With word 2 at 10 and an
    // argument of 7 floats, the smaller of 2 and 1 registers is set.
    uint32_t registers = Word(w, 2) / 4;
    if (a->Count / 4 < registers)
        registers = a->Count / 4;
    set(Word(w, 1), (const float *)a->Data, registers);
}

static void VertexConstantsFromArgument(Walk &w)
{
    ConstantsFromArgument(w, SetVertexConstants);
}

static void PixelConstantsFromArgument(Walk &w)
{
    ConstantsFromArgument(w, SetPixelConstants);
}

// 12, 35 (vertex) and 70, 71 (pixel): the argument's matrix transposed into
// four registers.
static void MatrixToConstants(Walk &w, ConstantSetter set)
{
    const bMatrix4 *m = MatrixOf(Current(w));
    if (m == nullptr)
        return;
    bMatrix4 t;
    // Positions are row vectors, so one column of the matrix yields one component. Transposed, a
    // register holds a column, and a shader gets the component by a dot product.
    bTransposeMatrix(&t, *m);
    set(Word(w, 1), &t.v0.x, 4);
}

static void MatrixConstants(Walk &w)
{
    MatrixToConstants(w, SetVertexConstants);
}

static void PixelMatrixConstants(Walk &w)
{
    MatrixToConstants(w, SetPixelConstants);
}

// 4: a stream from the instance's row {base vertex index, buffer} of the table at word 4.
static void StaticStream(Walk &w)
{
    const uint32_t stream = Word(w, 1, RENDER_MAX_STREAMS);
    // Instance 0 has words 4 and 5, instance 3 words 10 and 11. An instance beyond the table
    // leaves stream, base vertex and count as they were.
    const uint64_t row = 4 + 2 * (uint64_t)w.S->Instance;
    if (stream >= RENDER_MAX_STREAMS || row + 1 >= w.Length || gDevice.Device == nullptr)
        return;
    VertexBufferRecord *r = LayerVertexBuffer((int32_t)w.Command[row + 1]);
    if (r == nullptr || r->Stride == 0 || r->Stride > MAX_STRIDE)
        return;
    gDevice.Device->SetStreamSource(stream, r->Buffer, 0, r->Stride);
    w.S->BaseVertex = (int32_t)w.Command[row];
    w.S->VertexCount = r->Used / r->Stride;
}

// 5 and 76: the argument's vertices into the command's dynamic buffer (made
// four times the count when they do not fit), then bound.
static void DynamicStream(Walk &w, uint32_t count)
{
    PacketState *s = w.S;
    const RenderArgument *a = Current(w);
    const uint32_t stream = Word(w, 1, RENDER_MAX_STREAMS), stride = Word(w, 2), fvf = Word(w, 3);
    if (a == nullptr || w.Length < 6 || stream >= RENDER_MAX_STREAMS || stride == 0 || stride > MAX_STRIDE ||
        count > MAX_VERTEX_COUNT || gDevice.Device == nullptr)
        return;
    // Set before the return for 0, so that a derived draw without indices makes no primitives from
    // an empty argument.
    s->VertexCount = count;
    if (count == 0)
        return;
    // Words 4 and 5 keep the handle and the capacity in vertices, which is how the next run finds
    // the buffer again.
    int32_t handle = (int32_t)w.Command[4];
    const int32_t capacity = (int32_t)w.Command[5];
    // A fresh program holds 0xFFFFFFFF as capacity, read as -1, so any count is too large for it.
    // For 120 vertices and room for 100, a buffer for 480 is made and then reused up to that
    // count.
    if ((int32_t)count > capacity || LayerVertexBuffer(handle) == nullptr)
    {
        ReleaseLayerVertexBuffer(handle);
        handle = CreateLayerVertexBuffer(4 * count * stride, stride, fvf, true);
        w.Command[4] = (uint32_t)handle;
        // After a failure the words say no buffer and no room, and the next run tries again.
        w.Command[5] = handle >= 0 ? 4 * count : 0;
        if (handle < 0)
            return;
    }
    if (!s->SkipUploads)
        WriteLayerVertexBuffer(handle, a->Data, count * stride);
    gDevice.Device->SetStreamSource(stream, LayerVertexBuffer(handle)->Buffer, 0, stride);
    // An FVF of 0 leaves the vertex format as it is bound.
    if (fvf != 0)
        BindLayerFVF(fvf);
}

static void DynamicStreamOfArgument(Walk &w)
{
    const RenderArgument *a = Current(w);
    DynamicStream(w, a != nullptr ? a->Count : 0);
}

// 76: the count from the parameter named by word 10.
static void DynamicStreamOfParameter(Walk &w)
{
    // The vertices still come from the current argument; just their count comes from elsewhere. A
    // missing word or parameter makes it 0.
    const RenderArgument *p = Parameter(w, Word(w, 10, 0xFFFFFFFF));
    DynamicStream(w, p != nullptr ? p->Count : 0);
}

// 7.
static void CurrentIndexBuffer(Walk &w)
{
    if (w.Length > 3)
        w.S->IndexBuffer = (int32_t)w.Command[3];
}

// 8: the argument's indices into the command's buffer (made four times the
// size when they do not fit), which becomes current.
static void IndexBuffer(Walk &w)
{
    PacketState *s = w.S;
    const RenderArgument *a = Current(w);
    const uint32_t bytes = Word(w, 1);
    if (a == nullptr || w.Length < 3 || (bytes != 2 && bytes != 4) || a->Count > MAX_VERTEX_COUNT ||
        gDevice.Device == nullptr)
        return;
    // An empty argument still sets the count, so an indexed derived draw after it makes no
    // primitives.
    s->IndexCount = a->Count;
    if (a->Count == 0)
        return;
    int32_t handle = (int32_t)w.Command[2];
    const IndexBufferRecord *r = LayerIndexBuffer(handle);
    const uint32_t format = bytes == 4 ? RENDER_FMT_INDEX32 : RENDER_FMT_INDEX16;
    // The record knows its size, so no capacity word is needed here. A change of index width also
    // asks for a new buffer, as the format is fixed when it is made. 36 indices of 2 bytes need 72
    // bytes and get 288.
    if (r == nullptr || r->Size < bytes * a->Count || r->Format != format)
    {
        ReleaseLayerIndexBuffer(handle);
        handle = CreateLayerIndexBuffer(4 * bytes * a->Count, format, true);
        w.Command[2] = (uint32_t)handle;
        if (handle < 0)
            return;
    }
    if (!s->SkipUploads)
        WriteLayerIndexBuffer(handle, a->Data, bytes * a->Count);
    s->IndexBuffer = handle;
}

// 9, 32: a slot-table entry from the argument's records: a whole record of
// them, never bytes between two.
static void SlotRecord(Walk &w)
{
    const RenderArgument *a = Current(w);
    const uint32_t slot = Word(w, 1, TEXTURE_STAGES);
    if (a == nullptr || slot >= TEXTURE_STAGES)
        return;
    // Word 2 is the byte step per instance: 0 gives all instances the first record,
    // sizeof(TextureSlot) gives each its own. An offset that fits no whole record leaves the slot
    // as it was.
    const uint64_t offset = (uint64_t)Word(w, 2) * w.S->Instance;
    if (offset % sizeof(TextureSlot) != 0 || offset + sizeof(TextureSlot) > (uint64_t)a->Count * sizeof(TextureSlot))
        return;
    // Kept as a pointer and read when DrawPass flushes the slots, so the caller's data must last
    // for the whole run.
    w.S->Slots[slot] = (TextureSlot *)((const uint8_t *)a->Data + offset);
}

// 10, 33.
static void DrawStateRecord(Walk &w)
{
    const RenderArgument *a = Current(w);
    // Also kept by pointer. A pass's draw-state assignment writes through it and so changes the
    // caller's record.
    if (a != nullptr && a->Count >= 1)
        w.S->Draw = (DrawState *)a->Data;
}

// 28: the influence records and the group counts.
static void SkinSetup(Walk &w)
{
    // Must come before the palette commands, which read these fields. A null argument clears the
    // influences, and those commands then build nothing.
    const RenderArgument *a = Current(w);
    w.S->Influences = a != nullptr ? (const SkinInfluence *)a->Data : nullptr;
    w.S->InfluenceCount = a != nullptr ? a->Count : 0;
    for (int i = 0; i < 3; i++)
        w.S->SkinGroups[i] = Word(w, 1 + i);
}

// Builds the palette of the current bones: entries up to word 2 / 4.
static uint32_t BuildPalette(Walk &w, bool fourWide, bMatrix4 **out)
{
    const RenderArgument *bones = Current(w);
    PacketState *s = w.S;
    if (bones == nullptr || s->Influences == nullptr)
        return 0;
    // Word 2 counts registers, four to a matrix: 96 asks for 24 entries, and with 20 influences 20
    // are built.
    uint32_t entries = Word(w, 2) / 4;
    if (entries > s->InfluenceCount)
        entries = s->InfluenceCount;
    if (entries > MAX_PALETTE_ENTRIES)
        entries = MAX_PALETTE_ENTRIES;
    if (entries == 0 ||
        !Grow((void **)&sPalette, &sPaletteCapacity, entries, sizeof(bMatrix4), "ZJGL::skinning palette"))
        return 0;
    *out = sPalette;
    // The bones are the current argument, the influences those of an earlier opcode 28. The result
    // lies in scratch memory and lasts until the next palette is built.
    return BuildSkinningPalette(s->Influences, s->InfluenceCount, s->SkinGroups, (const bMatrix4 *)bones->Data,
                                bones->Count, sPalette, entries, fourWide);
}

static void PaletteConstants(Walk &w, bool fourWide)
{
    bMatrix4 *palette = nullptr;
    const uint32_t entries = BuildPalette(w, fourWide, &palette);
    if (entries > 0)
        SetVertexConstants(Word(w, 1), &palette->v0.x, entries * 4);
}

static void PaletteConstantsPlain(Walk &w)
{
    PaletteConstants(w, false);
}

static void PaletteConstantsFourWide(Walk &w)
{
    PaletteConstants(w, true);
}

static void PaletteInMemory(Walk &w, bool fourWide)
{
    bMatrix4 *palette = nullptr;
    const uint32_t entries = BuildPalette(w, fourWide, &palette);
    // Cleared first, so that a failed build leaves no earlier palette for ProcessorVertices to
    // apply.
    sMemoryPaletteCount = 0;
    if (entries == 0 || !Grow((void **)&sMemoryPalette, &sMemoryPaletteCapacity, entries, sizeof(bMatrix4),
                              "ZJGL::memory palette"))
        return;
    std::memcpy((void *)sMemoryPalette, palette, entries * sizeof(bMatrix4));
    // PaletteConstants sends the built matrices to registers as they are. ProcessorVertices
    // expects the translation in row 3, so its copy is transposed.
    TransposePalette(sMemoryPalette, entries);
    sMemoryPaletteCount = entries;
}

static void PaletteInMemoryPlain(Walk &w)
{
    PaletteInMemory(w, false);
}

static void PaletteInMemoryFourWide(Walk &w)
{
    PaletteInMemory(w, true);
}

// The draw state, the slot table and the stages of one pass.
static void ApplyAssignments(PacketState *s, const TechniquePass &pass)
{
    // Textures, stage blocks and shaders go to the device at once, whereas a draw-state assignment
    // edits the record that DrawPass flushes later.
    for (uint32_t i = 0; i < pass.AssignmentCount; i++)
    {
        const StateAssignment &a = pass.Assignments[i];
        switch (a.Kind)
        {
        case ASSIGN_TEXTURE:
            if (a.Target < TEXTURE_STAGES)
                BindStageTexture(a.Target, a.Object != nullptr ? ((TextureObject *)a.Object)->Texture : nullptr);
            break;
        case ASSIGN_STAGE_BLOCK:
            if (a.Object != nullptr)
                TextureStageBlockFlush((const TextureStageBlock *)a.Object);
            break;
        case ASSIGN_DRAW_STATE:
            // Without a record from opcode 10 or 33 the value is dropped, and DrawPass uses the
            // defaults.
            if (s->Draw != nullptr && a.Target % 4 == 0 && a.Target + 4 <= sizeof(DrawState))
                std::memcpy((uint8_t *)s->Draw + a.Target, &a.Value, 4);
            break;
        case ASSIGN_VERTEX_SHADER:
        case ASSIGN_VERTEX_SHADER_2:
            BindLayerVertexShader((VertexShaderRecord *)a.Object);
            break;
        case ASSIGN_PIXEL_SHADER:
            BindLayerPixelShader((PixelShaderRecord *)a.Object);
            break;
        default:
            break;
        }
    }
}

// The primitives a count of vertices or indices makes.
static uint32_t DerivedPrimitives(int32_t type, uint32_t count)
{
    // A row is {divisor, vertices to take off first}, by primitive type: 36 indices as a triangle
    // list (4) give 12, and 10 as a strip (5) give 8. The check below keeps out type 0 with its
    // divisor of 0 and counts too small to subtract from.
    static const uint32_t kRule[7][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {3, 0}, {1, 2}, {1, 2}};
    if (type < 1 || type > 6 || count < kRule[type][1])
        return 0;
    return (count - kRule[type][1]) / kRule[type][0];
}

// Bits that DrawPass tests separately, so that indexed and derived can be combined.
enum DrawKind
{
    DRAW_PLAIN = 0,
    DRAW_INDEXED = 1,
    DRAW_DERIVED = 2,
};

// One pass's draw: its states, the draw state, the slot table, then the draw.
static void DrawPass(PacketState *s, int kind)
{
    RenderDevice *d = gDevice.Device;
    DrawState defaults;
    const DrawState *draw = s->Draw;
    if (draw == nullptr)
    {
        DrawStateDefaults(&defaults);
        draw = &defaults;
    }
    DrawStateFlush(draw);
    // The slots follow the textures and stage blocks of the pass, which ApplyAssignments has
    // already sent.
    for (TextureSlot *slot : s->Slots)
        if (slot != nullptr)
            TextureSlotFlush(slot);
    const bool indexed = (kind & DRAW_INDEXED) != 0;
    const int32_t type = draw->PrimitiveType;
    // A derived count becomes the current one, which the plain draws take.
    if (kind & DRAW_DERIVED)
        s->PrimitiveCount = DerivedPrimitives(type, indexed ? s->IndexCount : s->VertexCount);
    // A plain draw takes the count an earlier derived draw left in the state. Before the first one
    // it is 0 and nothing is drawn.
    const uint32_t primitives = s->PrimitiveCount;
    if (d == nullptr || primitives == 0 || type < (int32_t)RENDER_PT_POINTLIST || type > (int32_t)RENDER_PT_TRIANGLEFAN)
        return;
    RenderResult result;
    if (indexed)
    {
        const IndexBufferRecord *ib = LayerIndexBuffer(s->IndexBuffer);
        if (ib == nullptr || s->BaseVertex < 0)
            return;
        d->SetIndices(ib->Buffer);
        // Indices count from BaseVertex, and all of VertexCount is declared as the range they may
        // reach.
        result = d->DrawIndexedPrimitive((uint32_t)type, s->BaseVertex, 0, s->VertexCount, 0, primitives);
    }
    else
    {
        result = d->DrawPrimitive((uint32_t)type, 0, primitives);
    }
    // A draw the device refuses is not counted, so RunPackets returns accepted draws.
    if (RENDER_SUCCEEDED(result))
    {
        s->Draws++;
        CountLayerDraw(primitives);
    }
}

// Every pass of the technique (or the one pass without): its states and the draw.
static void DrawPasses(PacketState *s, int kind)
{
    const Technique *t = s->CurrentTechnique;
    // Without a technique the method's own shader serves; with one, shaders come from its
    // assignments alone.
    if (t == nullptr)
    {
        if (s->Shader != nullptr)
            BindLayerVertexShader(s->Shader);
        DrawPass(s, kind);
        return;
    }
    // Applied once ahead of the loop. Nothing is undone between passes, so a state set by one pass
    // holds in the next unless that one sets it again.
    ApplyAssignments(s, t->Shared);
    for (uint32_t p = 0; p < t->PassCount; p++)
    {
        ApplyAssignments(s, t->Passes[p]);
        DrawPass(s, kind);
    }
}

static void Draw(Walk &w)
{
    DrawPasses(w.S, DRAW_PLAIN);
}

static void DrawIndexed(Walk &w)
{
    DrawPasses(w.S, DRAW_INDEXED);
}

static void DrawDerived(Walk &w)
{
    DrawPasses(w.S, DRAW_DERIVED);
}

static void DrawIndexedDerived(Walk &w)
{
    DrawPasses(w.S, DRAW_DERIVED | DRAW_INDEXED);
}

// 50: lighting on or off; on, the ambient colour and up to three lights.
static uint32_t PackColor(const float *rgba)
{
    uint32_t c[4];
    for (int i = 0; i < 4; i++)
    {
        // Red, green, blue and alpha are clamped and cut, not rounded, then packed as ARGB: (1,
        // 0.5, 0, 1) gives 0xFFFF7F00.
        const float v = rgba[i] * 255.0f;
        c[i] = v <= 0.0f ? 0u : v >= 255.0f ? 255u : (uint32_t)v;
    }
    return c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
}

static void Lighting(Walk &w)
{
    RenderDevice *d = gDevice.Device;
    if (d == nullptr)
        return;
    const bool on = Word(w, 2) != 0;
    gDevice.Lighting = on;
    d->SetRenderState(RENDER_RS_LIGHTING, on ? 1 : 0);
    const RenderArgument *p = Parameter(w, Word(w, 1, 0xFFFFFFFF));
    // The switch itself has been made by now; colours and lights stay as they were when lighting
    // is off or the block has fewer than 28 floats.
    if (!on || p == nullptr || p->Count < 28)
        return;
    const float *f = (const float *)p->Data;
    gDevice.Ambient = PackColor(f + 24);
    d->SetRenderState(RENDER_RS_AMBIENT, gDevice.Ambient);
    RenderCaps caps;
    d->GetDeviceCaps(&caps);
    const uint32_t lights = caps.MaxActiveLights < 3 ? caps.MaxActiveLights : 3;
    for (uint32_t i = 0; i < lights; i++)
    {
        RenderLight light = {};
        light.Type = RENDER_LIGHT_DIRECTIONAL;
        light.Diffuse = {f[12 + 4 * i], f[13 + 4 * i], f[14 + 4 * i], f[15 + 4 * i]};
        // Directions are stored by component: x of the three lights from float 0, y from 4, z from
        // 8. Light 1 takes floats 1, 5 and 9 and its colour from 16 to 19. The sign is turned
        // because the device wants the direction the light travels in.
        light.Direction = {-f[i], -f[4 + i], -f[8 + i]};
        d->SetLight(i, &light);
        d->LightEnable(i, true);
    }
}

static void SetTransformFromParameter(Walk &w, uint32_t state)
{
    // The matrix is named by index, not taken in turn, and goes out untransposed, unlike those for
    // shader registers. A missing one leaves the transform as it was.
    const bMatrix4 *m = MatrixOf(Parameter(w, Word(w, 1, 0xFFFFFFFF)));
    if (m != nullptr && gDevice.Device != nullptr)
        gDevice.Device->SetTransform(state, (const RenderMatrix *)m);
}

static void WorldTransform(Walk &w)
{
    SetTransformFromParameter(w, RENDER_TS_WORLD);
    // An explicit transform ends the default state, so the next opcode 62 sets view and projection
    // again.
    w.S->DefaultTransforms = false;
}

static void ViewTransform(Walk &w)
{
    SetTransformFromParameter(w, RENDER_TS_VIEW);
    w.S->DefaultTransforms = false;
}

static void ProjectionTransform(Walk &w)
{
    SetTransformFromParameter(w, RENDER_TS_PROJECTION);
    w.S->DefaultTransforms = false;
}

// 53-60.
static void TextureTransform(Walk &w)
{
    // Opcode 53 is texture stage 0 and opcode 60 is stage 7.
    SetTransformFromParameter(w, RENDER_TS_TEXTURE0 + PacketOpcode(w.Command[0]) - 53);
}

// 62: the world; view and projection become the library's default once.
static void WorldWithDefaults(Walk &w)
{
    SetTransformFromParameter(w, RENDER_TS_WORLD);
    // The flag starts false in a fresh state, so the first opcode 62 sets all three transforms and
    // later ones just the world, until opcode 51, 52 or 61 clears it.
    if (w.S->DefaultTransforms || gDevice.Device == nullptr)
        return;
    RenderMatrix identity = {};
    for (int i = 0; i < 4; i++)
        identity.m[i][i] = 1.0f;
    gDevice.Device->SetTransform(RENDER_TS_VIEW, &identity);
    gDevice.Device->SetTransform(RENDER_TS_PROJECTION, &identity);
    w.S->DefaultTransforms = true;
}

static uint32_t FloatBits(float f)
{
    // Render states are 32-bit integers, and the device expects a float among them as its bit
    // pattern: 1.0 goes as 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// 69: vertex processing, the fog of the current view's context, and the
// texture-coordinate reset adapters with that quirk want.
static void Begin(Walk &w)
{
    RenderDevice *d = gDevice.Device;
    if (d == nullptr)
        return;
    SetLayerSoftwareVertexProcessing(Word(w, 1) != 0);
    // The current view's context decides, or the current context when there is no view. Its window
    // mode picks the adapter record whose quirks apply; with no context the fog stays as it was.
    const GraphicsContext *c = gDevice.CurrentView != nullptr ? gDevice.CurrentView->Context : gDevice.CurrentContext;
    const bool windowed = c != nullptr && (c->WindowMode == WINDOW_WINDOWED || c->WindowMode == WINDOW_PROBE_WINDOWED);
    const AdapterRecord *adapter = c != nullptr ? gDevice.Adapters[windowed ? ADAPTER_WINDOWED : ADAPTER_FULL_SCREEN]
                                                : nullptr;
    const uint32_t quirks = adapter != nullptr && adapter->Valid ? adapter->Quirks : 0;
    if (c != nullptr)
    {
        d->SetRenderState(RENDER_RS_FOGENABLE, c->FogOn ? 1 : 0);
        if (c->FogOn)
        {
            // With this quirk a start of 10 and an end of 100 go out as -10 and -100; the density
            // keeps its sign.
            const float sign = (quirks & ADAPTER_QUIRK_NEGATIVE_FOG) ? -1.0f : 1.0f;
            d->SetRenderState(RENDER_RS_FOGCOLOR, c->FogColor);
            d->SetRenderState(RENDER_RS_FOGTABLEMODE, c->FogMode == FOG_EXP2 ? RENDER_FOG_EXP2 : RENDER_FOG_EXP);
            d->SetRenderState(RENDER_RS_FOGSTART, FloatBits(sign * c->FogStart));
            d->SetRenderState(RENDER_RS_FOGEND, FloatBits(sign * c->FogEnd));
            d->SetRenderState(RENDER_RS_FOGDENSITY, FloatBits(c->FogDensity));
        }
    }
    if (quirks & ADAPTER_QUIRK_TEXCOORD_RESET)
        ResetTexCoordIndices();
}

// 75: the current vertices, each position moved by its entry of the memory
// palette (when there is one), into a ring buffer that is bound.
static void ProcessorVertices(Walk &w)
{
    PacketState *s = w.S;
    const RenderArgument *a = Current(w);
    const uint32_t stream = Word(w, 1, RENDER_MAX_STREAMS), stride = Word(w, 2), fvf = Word(w, 3);
    // The least stride is 12 because a vertex must begin with its position as three floats.
    if (a == nullptr || w.Length < 6 || stream >= RENDER_MAX_STREAMS || stride < 12 || stride > MAX_STRIDE ||
        a->Count == 0 || a->Count > MAX_VERTEX_COUNT || gDevice.Device == nullptr)
        return;
    const uint32_t bytes = a->Count * stride;
    if (!Grow((void **)&sVertexScratch, &sVertexScratchSize, bytes, 1, "ZJGL::processor vertices"))
        return;
    // The positions are moved in a copy, so the caller's vertices stay unchanged.
    std::memcpy(sVertexScratch, a->Data, bytes);
    // Entry i belongs to vertex i, not to a bone. Vertices beyond the palette keep their
    // positions, and without a palette all do.
    const uint32_t moved = sMemoryPaletteCount < a->Count ? sMemoryPaletteCount : a->Count;
    for (uint32_t i = 0; i < moved; i++)
    {
        float *p = (float *)(sVertexScratch + (size_t)i * stride);
        const bMatrix4 &m = sMemoryPalette[i];
        const float x = p[0], y = p[1], z = p[2];
        for (int c = 0; c < 3; c++)
            p[c] = x * m(0, c) + y * m(1, c) + z * m(2, c) + m(3, c);
    }
    // Words 4 and 5 keep the ring's handle and its capacity in vertices, as they do for opcode 5.
    int32_t ring = (int32_t)w.Command[4];
    if (LayerRingBuffer(ring) == nullptr || (int32_t)a->Count > (int32_t)w.Command[5])
    {
        ReleaseLayerRingBuffer(ring);
        ring = CreateLayerRingBuffer(4 * bytes, stride, fvf);
        w.Command[4] = (uint32_t)ring;
        w.Command[5] = ring >= 0 ? 4 * a->Count : 0;
        if (ring < 0)
            return;
    }
    const int64_t offset = WriteLayerRingBuffer(ring, sVertexScratch, bytes);
    if (offset < 0)
        return;
    VertexBufferRecord *v = LayerVertexBuffer(LayerRingBuffer(ring)->VertexBuffer);
    // The stream starts at the offset the ring gave this write, so the draw finds these vertices
    // and not earlier ones.
    gDevice.Device->SetStreamSource(stream, v->Buffer, (uint32_t)offset, stride);
    if (fvf != 0)
        BindLayerFVF(fvf);
    s->VertexCount = a->Count;
}

// 77.
static void TextureFactor(Walk &w)
{
    const RenderArgument *p = Parameter(w, Word(w, 1, 0xFFFFFFFF));
    if (p != nullptr && p->Count >= 4 && gDevice.Device != nullptr)
        gDevice.Device->SetRenderState(RENDER_RS_TEXTUREFACTOR, PackColor((const float *)p->Data));
}

// Declared ahead because the table names it while RunRange, which it calls, reads the table.
static void InstanceWalker(Walk &w);

// Indexed by opcode, after CommandLength has ruled out larger ones. SelectPacketVariants adds 1 or
// 2 to opcodes 19, 22, 37 and 40, so the plain, four-wide and two-wide rows must stay adjacent in
// that order.
static const PacketHandler kHandlers[PACKET_OPCODES] = {
    Nothing,                     // 0
    Nothing,                     // 1
    VertexConstantsFromArgument, // 2
    Nothing,                     // 3
    StaticStream,                // 4
    DynamicStreamOfArgument,     // 5
    Nothing,                     // 6
    CurrentIndexBuffer,          // 7
    IndexBuffer,                 // 8
    SlotRecord,                  // 9
    DrawStateRecord,             // 10
    Nothing,                     // 11
    MatrixConstants,             // 12
    Nothing,                     // 13
    Nothing,                     // 14
    Nothing,                     // 15
    Draw,                        // 16
    DrawIndexed,                 // 17
    DrawIndexed,                 // 18
    PaletteConstantsPlain,       // 19
    PaletteConstantsFourWide,    // 20
    PaletteConstantsPlain,       // 21: two-wide
    PaletteInMemoryPlain,        // 22
    PaletteInMemoryFourWide,     // 23
    PaletteInMemoryPlain,        // 24: two-wide
    Nothing,                     // 25
    Nothing,                     // 26
    Nothing,                     // 27
    SkinSetup,                   // 28
    Nothing,                     // 29
    VertexConstantsFromArgument, // 30
    VertexConstantsFromArgument, // 31
    SlotRecord,                  // 32
    DrawStateRecord,             // 33
    Nothing,                     // 34
    MatrixConstants,             // 35
    Nothing,                     // 36
    PaletteConstantsPlain,       // 37
    PaletteConstantsFourWide,    // 38
    PaletteConstantsPlain,       // 39: two-wide
    PaletteInMemoryPlain,        // 40
    PaletteInMemoryFourWide,     // 41
    PaletteInMemoryPlain,        // 42: two-wide
    Nothing,                     // 43
    Nothing,                     // 44
    Nothing,                     // 45
    VertexConstantsFromArgument, // 46
    DrawDerived,                 // 47
    DrawIndexedDerived,          // 48
    DrawIndexedDerived,          // 49
    Lighting,                    // 50
    WorldTransform,              // 51
    ViewTransform,               // 52
    TextureTransform,            // 53
    TextureTransform,            // 54
    TextureTransform,            // 55
    TextureTransform,            // 56
    TextureTransform,            // 57
    TextureTransform,            // 58
    TextureTransform,            // 59
    TextureTransform,            // 60
    ProjectionTransform,         // 61
    WorldWithDefaults,           // 62
    Nothing,                     // 63
    InstanceWalker,              // 64
    InstanceWalker,              // 65
    InstanceWalker,              // 66
    InstanceWalker,              // 67
    Nothing,                     // 68
    Begin,                       // 69
    PixelMatrixConstants,        // 70
    PixelMatrixConstants,        // 71
    PixelConstantsFromArgument,  // 72
    PixelConstantsFromArgument,  // 73
    Nothing,                     // 74
    ProcessorVertices,           // 75
    DynamicStreamOfParameter,    // 76
    TextureFactor,               // 77
};

// The length of a well-formed command at at (inside [at, end)), else 0.
static uint32_t CommandLength(const uint32_t *at, const uint32_t *end)
{
    // 0 is the common end signal: the end of the range, a zero tag and a malformed tag all stop a
    // walk in the same way.
    if (at >= end || *at == 0)
        return 0;
    const uint32_t length = PacketLength(*at);
    if (length == 0 || PacketOpcode(*at) >= PACKET_OPCODES || length > (uint64_t)(end - at))
        return 0;
    return length;
}

static bool AdvancesArgument(uint32_t opcode)
{
    // Walkers, their closing 68 and opcode 69 take no argument; draws and commands without effect
    // do use up a turn.
    return opcode != 69 && (opcode < 64 || opcode > 68);
}

// Runs the commands of [at, end) (which may stop earlier).
static void RunRange(PacketState *s, uint32_t *at, uint32_t *end, int depth)
{
    for (;;)
    {
        const uint32_t length = CommandLength(at, end);
        if (length == 0)
            return;
        Walk w = {s, at, length, end, at + length, depth};
        const uint32_t opcode = PacketOpcode(*at);
        kHandlers[opcode](w);
        if (AdvancesArgument(opcode))
            s->CurrentArgument++;
        // Not at + length, since an instance walker has already dealt with the commands behind it.
        at = w.Next;
    }
}

// 64-67: for each pass, the commands up to the next opcode 68 (or the end),
// then the pass and the draw; the walk goes on after the 68 tag.
static void InstanceWalker(Walk &w)
{
    uint32_t *first = w.Command + w.Length;
    uint32_t *stop = first;
    // Leaves stop on the 68 tag. When none comes, stop rests on the first word that cannot be
    // stepped over, closing is 0, and the outer walk ends too.
    for (uint32_t length; (length = CommandLength(stop, w.End)) != 0 && PacketOpcode(*stop) != 68;)
        stop += length;
    const uint32_t closing = CommandLength(stop, w.End);
    w.Next = closing != 0 ? stop + closing : w.End;
    if (w.Depth > 0)
        return; // a walker inside a walker's commands is not run
    static const int kKinds[4] = {DRAW_PLAIN, DRAW_INDEXED, DRAW_DERIVED, DRAW_DERIVED | DRAW_INDEXED};
    // Opcodes 64 to 67 index the table: 66, for instance, is a derived draw without indices.
    const int kind = kKinds[PacketOpcode(w.Command[0]) - 64];
    PacketState *s = w.S;
    const Technique *t = s->CurrentTechnique;
    const uint32_t argument = s->CurrentArgument;
    uint32_t after = argument;
    if (t != nullptr)
        ApplyAssignments(s, t->Shared);
    const uint32_t passes = t != nullptr ? t->PassCount : 1;
    for (uint32_t p = 0; p < passes; p++)
    {
        // Rewound so that every pass reads the same arguments. Starting at argument 2 with three
        // commands that take one each, every pass reads 2 to 4 and the walk goes on at 5; a
        // technique without passes leaves it at 2.
        s->CurrentArgument = argument;
        RunRange(s, first, stop, w.Depth + 1);
        after = s->CurrentArgument;
        // Applied after the commands, because draw-state assignments write into the record those
        // commands have just chosen.
        if (t != nullptr)
            ApplyAssignments(s, t->Passes[p]);
        else if (s->Shader != nullptr)
            BindLayerVertexShader(s->Shader);
        DrawPass(s, kind);
    }
    s->CurrentArgument = after;
}

uint32_t RunPackets(PacketState *state, uint32_t *program, uint32_t words)
{
    if (state == nullptr || program == nullptr)
        return 0;
    // The state may have run other programs before, so the result is a difference.
    const uint32_t before = state->Draws;
    RunRange(state, program, program + words, 0);
    return state->Draws - before;
}

static bool IsDrawCommand(uint32_t opcode)
{
    return opcode == 16 || opcode == 17 || opcode == 47 || opcode == 48 || (opcode >= 64 && opcode <= 67);
}

const uint32_t *SkipDrawCommands(const uint32_t *program, uint32_t words, int32_t n)
{
    // For n = 0 the result is the program itself. Null also comes back when the walk meets a word
    // it cannot step over.
    if (program == nullptr || n < 0)
        return nullptr;
    const uint32_t *at = program, *end = program + words;
    // One command's words: a zero tag is one word; 0 for a tag the walk cannot step over.
    auto step = [end](const uint32_t *p) -> uint32_t { return p < end && *p == 0 ? 1u : CommandLength(p, end); };
    // Zero tags are stepped over, so n can reach into programs laid end to end. The command behind
    // a counted draw is passed as well: with 33 words of commands ending in a draw and then a zero
    // tag, n = 1 gives word 34, the start of the next program.
    for (int32_t counted = 0; counted < n;)
    {
        if (at < end && *at != 0 && IsDrawCommand(PacketOpcode(*at)))
        {
            const uint32_t length = step(at);
            if (length == 0)
                return nullptr;
            counted++;
            at += length;
            // A program that ends right after its n-th draw ends the walk there.
            if (at == end && counted == n)
                return at;
        }
        const uint32_t length = step(at);
        if (length == 0)
            return nullptr;
        at += length;
    }
    return at;
}

void SelectPacketVariants(uint32_t *program, uint32_t words, uint32_t caps)
{
    if (program == nullptr)
        return;
    // Four-wide wins when both are present: opcode 19 becomes 20 with it, and 21 with two-wide
    // alone.
    const uint32_t step = (caps & PROCESSOR_FOUR_WIDE) ? 1 : (caps & PROCESSOR_TWO_WIDE) ? 2 : 0;
    if (step == 0)
        return;
    uint32_t *end = program + words;
    for (uint32_t *at = program, length; (length = CommandLength(at, end)) != 0; at += length)
    {
        const uint32_t opcode = PacketOpcode(*at);
        // The length stays the same, so the walk and the payload are unaffected. The new opcodes
        // are not matched again, and a second call changes nothing.
        if (opcode == 19 || opcode == 22 || opcode == 37 || opcode == 40)
            *at = PacketTag(opcode + step, length);
    }
}

static void ResetWord(uint32_t *at, uint32_t length, uint32_t index, uint32_t value)
{
    // A command too short for the word must be left alone, as the write would land in the command
    // behind it.
    if (index < length)
        at[index] = value;
}

void ReleasePacketBuffers(uint32_t *program, uint32_t words)
{
    if (program == nullptr)
        return;
    uint32_t *end = program + words;
    // Stepping by length alone also reaches the commands under instance walkers. Released handles
    // are overwritten with -1 so that a second call does not release them again.
    for (uint32_t *at = program, length; (length = CommandLength(at, end)) != 0; at += length)
    {
        switch (PacketOpcode(*at))
        {
        case 4:
            // Row 0 is {base vertex, buffer} at words 4 and 5, so the handles sit at 5, 7, 9 and
            // so on.
            for (uint32_t row = 5; row < length; row += 2)
            {
                ReleaseLayerVertexBuffer((int32_t)at[row]);
                at[row] = 0xFFFFFFFF;
            }
            break;
        case 5:
        case 76:
            if (length > 4)
                ReleaseLayerVertexBuffer((int32_t)at[4]);
            ResetWord(at, length, 4, 0xFFFFFFFF);
            ResetWord(at, length, 5, 0);
            break;
        case 7:
            if (length > 3)
                ReleaseLayerIndexBuffer((int32_t)at[3]);
            ResetWord(at, length, 3, 0xFFFFFFFF);
            break;
        case 8:
            if (length > 2)
                ReleaseLayerIndexBuffer((int32_t)at[2]);
            ResetWord(at, length, 2, 0xFFFFFFFF);
            break;
        case 75:
            if (length > 4)
                ReleaseLayerRingBuffer((int32_t)at[4]);
            ResetWord(at, length, 4, 0xFFFFFFFF);
            ResetWord(at, length, 5, 0);
            break;
        default:
            break;
        }
    }
}

} // namespace ZJGL
