/*
 * Turns shader token streams into shared, counted records and keeps their device objects in step
 * with the device. Creation looks for an equal record first and otherwise copies the tokens, so
 * RestoreShaderDeviceObjects can rebuild declaration and program from the record alone. Vertex
 * shaders and declarations of vertex formats hold device objects; pixel shaders are records only,
 * and binding one just sets a pointer. The lists, the format table and the bound pixel shader are
 * shared by the functions here without a lock. ReleaseShaderDeviceObjects has to run before a
 * reset and RestoreShaderDeviceObjects after it.
 */
#include "gfxlib/device/DeviceShaders.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/device/DeviceLayer.h"

#include <cstring>

namespace ZJGL
{

enum
{
    FVF_DECLARATIONS = 8,
};

struct FVFDeclaration
{
    uint32_t FVF;
    RenderVertexDeclaration *Declaration;
};

// A row with a null Declaration is free, whatever its FVF says. The declarations belong to the
// current device and go with it.
static FVFDeclaration sFVFDeclarations[FVF_DECLARATIONS];
static VertexShaderRecord *sVertexShaders;
static PixelShaderRecord *sPixelShaders;
static PixelShaderRecord *sBoundPixelShader;

// The kind of a token is its top three bits. DECLARATION_END has all three set, so it also reads
// as kind 7.
enum : uint32_t
{
    TOKEN_NOP = 0,
    TOKEN_STREAM = 1,
    TOKEN_STREAMDATA = 2,
    TOKEN_END = 7,
    DECLARATION_END = 0xFFFFFFFF,
};

// Walks the tokens once, carrying the current stream and the byte offset inside it; each register
// token becomes one element at that offset. On false, the elements already written have no end
// element and must not be used.
bool DeclarationFromTokens(const uint32_t *tokens, uint32_t count, RenderVertexElement *out, uint32_t outCount)
{
    if (tokens == nullptr || out == nullptr || outCount == 0)
        return false;
    uint32_t elements = 0;
    uint16_t stream = 0;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        const uint32_t token = tokens[i];
        const uint32_t kind = token >> 29;
        if (token == DECLARATION_END || kind == TOKEN_END)
        {
            // There is always room for this: the check before each element keeps one slot back.
            out[elements] = RENDER_DECL_END();
            return true;
        }
        if (kind == TOKEN_NOP)
            continue;
        if (kind == TOKEN_STREAM)
        {
            // Tested on all 29 low bits before the mask below, so a large stream number is refused
            // instead of wrapping round to a low one.
            if ((token & 0x1FFFFFFF) >= RENDER_MAX_STREAMS)
                return false;
            stream = (uint16_t)(token & 0xF);
            // Offsets count from the start of a stream's vertex, so each stream token starts again
            // at 0.
            offset = 0;
            continue;
        }
        if (kind != TOKEN_STREAMDATA)
            return false;
        // A skip moves the offset on without an element: 0x50030000 has a word count of 3, which
        // adds 12 bytes.
        if (token & 0x10000000)
        {
            offset += ((token >> 16) & 0xF) * 4;
            continue;
        }
        // For example, 0x40020003 is kind 2, type 2 (FLOAT3) and register 3: a normal of 12 bytes.
        const uint32_t type = (token >> 16) & 0xF;
        const uint32_t reg = token & 0x1F;
        static const uint32_t kSizes[] = {4, 8, 12, 16, 4, 4}; // FLOAT1-4, D3DCOLOR, UBYTE4
        // A type past UBYTE4 gets size 0 here, which the check below refuses, so the table is not
        // read out of range.
        const uint32_t size = type <= RENDER_DECLTYPE_UBYTE4 ? kSizes[type] : 0;
        uint8_t usage, index = 0;
        // Colours and texture coordinates take their index from the register: 6 is colour 1, 9 is
        // texture coordinate 2. Register 4 and those above 14 are refused.
        if (reg == 0)
            usage = RENDER_DECLUSAGE_POSITION;
        else if (reg == 1)
            usage = RENDER_DECLUSAGE_BLENDWEIGHT;
        else if (reg == 2)
            usage = RENDER_DECLUSAGE_BLENDINDICES;
        else if (reg == 3)
            usage = RENDER_DECLUSAGE_NORMAL;
        else if (reg == 5 || reg == 6)
            usage = RENDER_DECLUSAGE_COLOR, index = (uint8_t)(reg - 5);
        else if (reg >= 7 && reg <= 14)
            usage = RENDER_DECLUSAGE_TEXCOORD, index = (uint8_t)(reg - 7);
        else
            return false;
        // With outCount 3, two elements fit and a third is refused, leaving the last slot for the
        // end element. The offset must also fit the 16 bits it is stored in.
        if (size == 0 || elements + 1 >= outCount || offset > 0xFFFF)
            return false;
        out[elements++] = {stream, (uint16_t)offset, (uint8_t)type, RENDER_DECLMETHOD_DEFAULT, usage, index};
        // Elements are packed without gaps: a FLOAT3 position at 0 puts the next element at 12.
        offset += size;
    }
    // The tokens ran out before an end token, which counts as a refusal.
    return false;
}

static uint32_t *CopyTokens(const uint32_t *tokens, uint32_t count)
{
    // An empty stream still gets 4 bytes, so a null copy can only mean that memory ran out. The
    // Free calls for these copies work out the same size.
    uint32_t *copy = (uint32_t *)Alloc(count * 4 > 0 ? count * 4 : 4, "ZJGL::shader tokens");
    if (copy != nullptr && count > 0)
        std::memcpy(copy, tokens, count * 4);
    return copy;
}

static bool SameTokens(const uint32_t *a, uint32_t aCount, const uint32_t *b, uint32_t bCount)
{
    // Counts are compared first, so memcmp does not read past the shorter stream.
    return aCount == bCount && (aCount == 0 || std::memcmp(a, b, aCount * 4) == 0);
}

static void ReleaseDeviceObjects(VertexShaderRecord *s)
{
    if (s->DeviceShader != nullptr)
        s->DeviceShader->Release();
    if (s->DeviceDeclaration != nullptr)
        s->DeviceDeclaration->Release();
    // Cleared so that a second release does nothing, as when a shader is dropped after the device
    // has gone.
    s->DeviceShader = nullptr;
    s->DeviceDeclaration = nullptr;
}

// The declaration and the program on the device; false (nothing kept) when
// either is refused.
static bool MakeDeviceObjects(VertexShaderRecord *s)
{
    RenderDevice *d = gDevice.Device;
    // Without a device this counts as success: the record keeps its tokens, and CreateLayerDevice
    // has the objects made later.
    if (d == nullptr)
        return true;
    RenderVertexElement elements[RENDER_MAX_DECL_ELEMENTS + 1];
    if (!DeclarationFromTokens(s->Declaration, s->DeclarationCount, elements, RENDER_MAX_DECL_ELEMENTS + 1) ||
        RENDER_FAILED(d->CreateVertexDeclaration(elements, &s->DeviceDeclaration)) ||
        RENDER_FAILED(d->CreateVertexShader(s->Function, s->FunctionCount, &s->DeviceShader)))
    {
        // The declaration may already exist when the program is refused, so both are given back.
        ReleaseDeviceObjects(s);
        return false;
    }
    return true;
}

static void FreeRecord(VertexShaderRecord *s)
{
    Free(s->Declaration, s->DeclarationCount * 4 > 0 ? s->DeclarationCount * 4 : 4);
    Free(s->Function, s->FunctionCount * 4 > 0 ? s->FunctionCount * 4 : 4);
    Free(s, sizeof(VertexShaderRecord));
}

VertexShaderRecord *CreateLayerVertexShader(const uint32_t *declaration, uint32_t declarationCount,
                                            const uint32_t *function, uint32_t functionCount)
{
    // The limits also bound the copies: 4096 tokens are 16384 bytes and 65536 are 262144.
    if (declaration == nullptr || function == nullptr || declarationCount > 4096 || functionCount > 65536)
        return nullptr;
    for (VertexShaderRecord *s = sVertexShaders; s != nullptr; s = s->Next)
    {
        if (SameTokens(s->Declaration, s->DeclarationCount, declaration, declarationCount) &&
            SameTokens(s->Function, s->FunctionCount, function, functionCount))
        {
            // The caller gets the same record as earlier creators and owes one release of its own.
            s->RefCount++;
            return s;
        }
    }
    VertexShaderRecord *s = (VertexShaderRecord *)Alloc(sizeof(VertexShaderRecord), "ZJGL::vertex shader");
    if (s == nullptr)
        return nullptr;
    // The device pointers must start null, because a failed MakeDeviceObjects releases whichever
    // of them is set.
    std::memset((void *)s, 0, sizeof(*s));
    s->Declaration = CopyTokens(declaration, declarationCount);
    s->DeclarationCount = declarationCount;
    s->Function = CopyTokens(function, functionCount);
    s->FunctionCount = functionCount;
    s->Software = gDevice.HardwareVertexShaders ? 0 : 1;
    s->RefCount = 1;
    if (s->Declaration == nullptr || s->Function == nullptr || !MakeDeviceObjects(s))
    {
        Printf(0, "ZJGL: vertex shader refused by the device\n");
        FreeRecord(s);
        return nullptr;
    }
    // Linked only when everything has worked, so the failure path above can free the record
    // without searching the list.
    s->Next = sVertexShaders;
    sVertexShaders = s;
    return s;
}

void ReleaseLayerVertexShader(VertexShaderRecord *shader)
{
    if (shader == nullptr || --shader->RefCount > 0)
        return;
    for (VertexShaderRecord **link = &sVertexShaders; *link != nullptr; link = &(*link)->Next)
    {
        if (*link == shader)
        {
            *link = shader->Next;
            break;
        }
    }
    // Unbinds whatever vertex shader is set, without checking that it is this one, before the
    // program is released.
    if (gDevice.Device != nullptr && shader->DeviceShader != nullptr)
        gDevice.Device->SetVertexShader(nullptr);
    ReleaseDeviceObjects(shader);
    FreeRecord(shader);
}

bool BindLayerVertexShader(VertexShaderRecord *shader)
{
    RenderDevice *d = gDevice.Device;
    if (d == nullptr)
        return false;
    if (shader == nullptr)
    {
        d->SetVertexShader(nullptr);
        return true;
    }
    // The record has no program, for instance because the device refused it after a reset; nothing
    // is bound then.
    if (shader->DeviceShader == nullptr)
        return false;
    d->SetVertexDeclaration(shader->DeviceDeclaration);
    d->SetVertexShader(shader->DeviceShader);
    // Only switches software processing on; binding a hardware shader afterwards does not switch
    // it off here.
    if (shader->Software)
        SetLayerSoftwareVertexProcessing(true);
    return true;
}

bool BindLayerFVF(uint32_t fvf)
{
    RenderDevice *d = gDevice.Device;
    if (d == nullptr)
        return false;
    FVFDeclaration *free = nullptr;
    // One pass looks for the format and remembers the first free row in case it is not there.
    for (FVFDeclaration &f : sFVFDeclarations)
    {
        if (f.Declaration != nullptr && f.FVF == fvf)
            return RENDER_SUCCEEDED(d->SetVertexDeclaration(f.Declaration));
        if (f.Declaration == nullptr && free == nullptr)
            free = &f;
    }
    RenderVertexElement elements[RENDER_MAX_FVF_DECL_SIZE];
    RenderVertexDeclaration *declaration = nullptr;
    // Nothing in the table has changed yet, so a format that cannot be made costs no existing row.
    if (RENDER_FAILED(D3DXDeclaratorFromFVF(fvf, elements)) ||
        RENDER_FAILED(d->CreateVertexDeclaration(elements, &declaration)))
        return false;
    if (free == nullptr)
    {
        // Every row taken: the oldest goes.
        free = &sFVFDeclarations[0];
        free->Declaration->Release();
    }
    *free = {fvf, declaration};
    return RENDER_SUCCEEDED(d->SetVertexDeclaration(declaration));
}

PixelShaderRecord *CreateLayerPixelShader(const uint32_t *function, uint32_t functionCount)
{
    if (function == nullptr || functionCount > 65536)
        return nullptr;
    for (PixelShaderRecord *s = sPixelShaders; s != nullptr; s = s->Next)
    {
        if (SameTokens(s->Function, s->FunctionCount, function, functionCount))
        {
            s->RefCount++;
            return s;
        }
    }
    PixelShaderRecord *s = (PixelShaderRecord *)Alloc(sizeof(PixelShaderRecord), "ZJGL::pixel shader");
    if (s == nullptr)
        return nullptr;
    // No memset is needed, since all four fields are set before the record is linked.
    s->Function = CopyTokens(function, functionCount);
    s->FunctionCount = functionCount;
    s->RefCount = 1;
    if (s->Function == nullptr)
    {
        Free(s, sizeof(PixelShaderRecord));
        return nullptr;
    }
    s->Next = sPixelShaders;
    sPixelShaders = s;
    return s;
}

void ReleaseLayerPixelShader(PixelShaderRecord *shader)
{
    if (shader == nullptr || --shader->RefCount > 0)
        return;
    for (PixelShaderRecord **link = &sPixelShaders; *link != nullptr; link = &(*link)->Next)
    {
        if (*link == shader)
        {
            *link = shader->Next;
            break;
        }
    }
    // Otherwise PixelShaderBound would go on reporting a shader whose memory is freed below.
    if (sBoundPixelShader == shader)
        sBoundPixelShader = nullptr;
    Free(shader->Function, shader->FunctionCount * 4 > 0 ? shader->FunctionCount * 4 : 4);
    Free(shader, sizeof(PixelShaderRecord));
}

void BindLayerPixelShader(PixelShaderRecord *shader)
{
    // Takes no reference, so the caller has to keep its own while the shader is bound.
    sBoundPixelShader = shader;
}

bool PixelShaderBound()
{
    return sBoundPixelShader != nullptr;
}

void ReleaseShaderDeviceObjects()
{
    if (gDevice.Device != nullptr)
        gDevice.Device->SetVertexShader(nullptr);
    for (FVFDeclaration &f : sFVFDeclarations)
    {
        if (f.Declaration != nullptr)
            f.Declaration->Release();
        // The row becomes free, and BindLayerFVF makes the declaration again when the format is
        // next bound. That is why the restore below handles vertex shaders only.
        f = {};
    }
    for (VertexShaderRecord *s = sVertexShaders; s != nullptr; s = s->Next)
        ReleaseDeviceObjects(s);
}

// Expects the device objects to have been released, since new pointers are written over the old
// ones. A shader that fails stays in the list without a program, and BindLayerVertexShader returns
// false for it.
void RestoreShaderDeviceObjects()
{
    for (VertexShaderRecord *s = sVertexShaders; s != nullptr; s = s->Next)
    {
        // Decided again for each shader, because the hardware switch may have changed since it was
        // created.
        s->Software = gDevice.HardwareVertexShaders ? 0 : 1;
        if (!MakeDeviceObjects(s))
            Printf(0, "ZJGL: a vertex shader could not be made again after the reset\n");
    }
}

void DestroyLayerShaders()
{
    // Device objects go first, while the records that point to them still exist.
    ReleaseShaderDeviceObjects();
    // Reference counts are ignored here, so record pointers still held by callers are invalid
    // afterwards.
    while (sVertexShaders != nullptr)
    {
        VertexShaderRecord *s = sVertexShaders;
        sVertexShaders = s->Next;
        FreeRecord(s);
    }
    while (sPixelShaders != nullptr)
    {
        PixelShaderRecord *s = sPixelShaders;
        sPixelShaders = s->Next;
        Free(s->Function, s->FunctionCount * 4 > 0 ? s->FunctionCount * 4 : 4);
        Free(s, sizeof(PixelShaderRecord));
    }
    sBoundPixelShader = nullptr;
}

uint32_t LayerVertexShaderCount()
{
    uint32_t count = 0;
    for (VertexShaderRecord *s = sVertexShaders; s != nullptr; s = s->Next)
        count++;
    return count;
}

} // namespace ZJGL
