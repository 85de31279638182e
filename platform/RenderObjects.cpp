// Device objects: reference counts, locks and the kept copies of textures and
// buffers.

#include "platform/RenderBackend.h"
#include "platform/RenderObjects.h"

#include <cstdlib>
#include <cstring>

// Keeps device objects counted, linked and destroyed, and lends out their memory through locks.
// RenderObjectLink puts an object on its device's list; callers' references and device bindings
// then hold it, and when both counts are gone RenderObjectDestroy takes it apart. A lock hands out
// a pointer into host memory and remembers its range and flags, and the matching unlock passes
// that range to the backend unless the lock was read-only or the pool is the system or scratch
// one. A texture's surfaces send their counts on to the texture, so they live and die together.
static const uint8_t kDiscardPattern = 0xCD;

RenderResource::~RenderResource() {}

// New objects go to the head of a doubly linked list, so Unlink needs no search. The serial comes
// from a counter on the device and names the object in messages and in the log.
void RenderObjectLink(RenderResource *object)
{
    RenderDeviceState *state = object->Device->State;
    object->Serial = ++state->NextSerial;
    object->LivePrev = nullptr;
    object->LiveNext = state->Live;
    if (state->Live) state->Live->LivePrev = object;
    state->Live = object;
}

static void Unlink(RenderResource *object)
{
    RenderDeviceState *state = object->Device->State;
    // An object without a predecessor moves the head only if it is the head. One that was never
    // linked, with both links null, therefore leaves the list as it is.
    if (object->LivePrev)
        object->LivePrev->LiveNext = object->LiveNext;
    else if (state->Live == object)
        state->Live = object->LiveNext;
    if (object->LiveNext) object->LiveNext->LivePrev = object->LivePrev;
    object->LiveNext = object->LivePrev = nullptr;
}

bool RenderObjectIsImplicit(const RenderResource *object)
{
    // The type is tested before the cast because the flag belongs to RenderSurface alone.
    return object->Type == RENDER_RTYPE_SURFACE && static_cast<const RenderSurface *>(object)->Implicit;
}

void RenderObjectBind(RenderResource *object)
{
    if (!object) return;
    // A bound level counts on its texture, which owns the surface's memory. Unlike AddRef, a
    // binding takes no reference on the device.
    if (object->Container) object = object->Container;
    object->BindCount++;
}

void RenderObjectUnbind(RenderResource *object)
{
    if (!object) return;
    if (object->Container) object = object->Container;
    // An unmatched unbind stops here: the count is unsigned, and one step below zero would wrap to
    // a huge value that keeps the object for ever.
    if (object->BindCount == 0) return;
    // The binding can be the last hold. A texture its caller released while it was set has
    // RefCount 0 and BindCount 1, and goes when this brings the second to 0.
    if (--object->BindCount == 0 && object->RefCount == 0 && !RenderObjectIsImplicit(object))
        RenderObjectDestroy(object);
}

// Neither count is looked at here, so callers must have found both at zero. The pointer is dead on
// return.
void RenderObjectDestroy(RenderResource *object)
{
    Unlink(object);
    // The backend comes before the frees below because it still reads the object: the recording
    // backend walks Surfaces to free its pixels and prints the serial.
    object->Device->Backend->DestroyObject(object);
    if (object->Type == RENDER_RTYPE_TEXTURE || object->Type == RENDER_RTYPE_CUBETEXTURE)
    {
        RenderBaseTexture *texture = static_cast<RenderBaseTexture *>(object);
        // One array holds the surfaces of all faces, so a cube of 6 faces with 4 levels has 24
        // entries.
        uint32_t count = texture->Levels * texture->FaceCount;
        for (uint32_t i = 0; i < count; i++)
        {
            std::free(texture->Surfaces[i].Memory);
            std::free(texture->Surfaces[i].LockMemory);
        }
        delete[] texture->Surfaces;
        texture->Surfaces = nullptr;
    }
    else if (object->Type == RENDER_RTYPE_SURFACE)
    {
        RenderSurface *surface = static_cast<RenderSurface *>(object);
        std::free(surface->Memory);
        std::free(surface->LockMemory);
    }
    else if (object->Type == RENDER_RTYPE_VERTEXBUFFER || object->Type == RENDER_RTYPE_INDEXBUFFER)
    {
        std::free(static_cast<RenderBuffer *>(object)->Memory);
    }
    else if (object->Type == RENDER_RTYPE_VERTEXSHADER)
    {
        RenderVertexShader *shader = static_cast<RenderVertexShader *>(object);
        RenderDeviceState *state = object->Device->State;
        // A current program is deselected before it is destroyed, or the device state would go on
        // pointing at freed memory that OnProgram reads for the name.
        if (state->Program == shader->Program) object->Device->SetProgram(nullptr);
        object->Device->Backend->DestroyProgram(shader->Program);
        shader->Program = nullptr;
    }
    delete object;
}

// Objects carry two counts: the callers' references and the device's
// bindings. An object lives while either is above zero; the callers'
// references also hold the device. The implicit surfaces belong to the device.
uint32_t RenderResource::AddRef()
{
    if (Container) return Container->AddRef();
    // Only the step from 0 to 1 takes a reference on the device, and Release gives it back on the
    // step to 0. An object that is merely bound can be at 0 and take it again.
    if (RefCount++ == 0) Device->AddRef();
    return RefCount;
}

uint32_t RenderResource::Release()
{
    if (Container) return Container->Release();
    if (RefCount == 0)
    {
        RenderMessage("render device: release of object #%u that holds no reference", Serial);
        return 0;
    }
    uint32_t left = --RefCount;
    if (left == 0)
    {
        // The device pointer and the count are copied to locals because the next line may delete
        // this object. The device is released last, since destroying the object still uses its
        // state and backend.
        RenderDevice *device = Device;
        if (BindCount == 0 && !RenderObjectIsImplicit(this)) RenderObjectDestroy(this);
        device->Release();
    }
    return left;
}

// ---------------------------------------------------------------------------
// Surfaces

RenderResult RenderSurface::GetDesc(RenderSurfaceDesc *out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    out->Format = Format;
    out->Type = RENDER_RTYPE_SURFACE;
    out->Usage = Usage;
    out->Pool = Pool;
    out->MultiSampleType = MultiSampleType;
    out->MultiSampleQuality = MultiSampleQuality;
    out->Width = Width;
    out->Height = Height;
    return RENDER_OK;
}

// Whether a surface may be locked, and whether its bits live in the kept copy
// (textures) or must be read back from the device (lockable targets).
static bool SurfaceLockable(const RenderSurface *surface, bool *kept)
{
    *kept = surface->Memory != nullptr;
    if (surface->Memory) return true;
    return surface->Lockable && surface->MultiSampleType == RENDER_MULTISAMPLE_NONE;
}

// The pointer leads into Memory when there is a kept copy, otherwise into LockMemory, filled from
// the backend. Locked is set only after the last check, so a failed call leaves the surface
// unlocked.
RenderResult RenderSurface::LockRect(RenderLockedRect *out, const RenderRect *rect, uint32_t flags)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    bool kept = false;
    if (Locked || !SurfaceLockable(this, &kept))
    {
        RenderMessage("render device: surface #%u cannot be locked%s", Serial, Locked ? " twice" : "");
        return RENDER_ERR_INVALIDCALL;
    }
    RenderRect area = {0, 0, (int32_t)Width, (int32_t)Height};
    if (rect)
    {
        // Right and bottom are exclusive and an empty area is refused: on a 64 by 64 surface 0 0
        // 64 64 passes, 0 0 65 64 and 8 8 8 16 do not.
        if (rect->left < 0 || rect->top < 0 || rect->right > (int32_t)Width || rect->bottom > (int32_t)Height ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return RENDER_ERR_INVALIDCALL;
        area = *rect;
    }
    uint32_t bytes = RenderFormatBytes(Format);
    uint8_t *base = Memory;
    if (!kept)
    {
        // The block spans the whole surface at its own pitch, so a partial lock uses the same
        // offsets as Memory. It is made by the first lock, reused by later ones and freed with the
        // object.
        if (!LockMemory) LockMemory = (uint8_t *)std::calloc((size_t)Pitch * Height, 1);
        if (!LockMemory) return RENDER_E_OUTOFMEMORY;
        base = LockMemory;
        if (!(flags & RENDER_LOCK_DISCARD) && !Device->Backend->ReadSurface(this, area, base + (size_t)area.top * Pitch + (size_t)area.left * bytes, Pitch))
            return RENDER_ERR_INVALIDCALL;
    }
    Locked = true;
    LockFlags = flags;
    LockArea = area;
    out->Pitch = (int32_t)Pitch;
    // With a pitch of 256 and 4 bytes a pixel, an area at left 2, top 3 starts at byte 3 * 256 + 2
    // * 4 = 776.
    out->pBits = base + (size_t)area.top * Pitch + (size_t)area.left * bytes;
    return RENDER_OK;
}

RenderResult RenderSurface::UnlockRect()
{
    if (!Locked) return RENDER_ERR_INVALIDCALL;
    Locked = false;
    if (LockFlags & RENDER_LOCK_READONLY) return RENDER_OK;
    // Textures of the system and scratch pools live only here.
    if (Pool == RENDER_POOL_SYSTEMMEM || Pool == RENDER_POOL_SCRATCH) return RENDER_OK;
    uint8_t *base = Memory ? Memory : LockMemory;
    uint32_t bytes = RenderFormatBytes(Format);
    // Only the locked area is sent, and the pointer addresses its first pixel, not that of the
    // surface.
    Device->Backend->WriteSurface(this, LockArea, base + (size_t)LockArea.top * Pitch + (size_t)LockArea.left * bytes,
                                  Pitch);
    return RENDER_OK;
}

// ---------------------------------------------------------------------------
// Textures

RenderSurface *RenderBaseTexture::SurfaceAt(uint32_t face, uint32_t level) const
{
    if (face >= FaceCount || level >= Levels) return nullptr;
    // The levels of one face lie together: with 4 levels, face 2 level 1 is entry 2 * 4 + 1 = 9.
    return &Surfaces[face * Levels + level];
}

RenderResult RenderBaseTexture::GetLevelDesc(uint32_t level, RenderSurfaceDesc *out)
{
    RenderSurface *surface = SurfaceAt(0, level);
    if (!surface) return RENDER_ERR_INVALIDCALL;
    return surface->GetDesc(out);
}

static RenderResult GetTextureSurface(RenderBaseTexture *texture, uint32_t face, uint32_t level, RenderSurface **out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    RenderSurface *surface = texture->SurfaceAt(face, level);
    if (!surface) return RENDER_ERR_INVALIDCALL;
    // The caller has to release this reference. For a surface with a container it counts on the
    // texture, so holding one level keeps the whole texture.
    surface->AddRef();
    *out = surface;
    return RENDER_OK;
}

RenderResult RenderTexture::GetSurfaceLevel(uint32_t level, RenderSurface **out)
{
    return GetTextureSurface(this, 0, level, out);
}

RenderResult RenderTexture::LockRect(uint32_t level, RenderLockedRect *out, const RenderRect *rect, uint32_t flags)
{
    RenderSurface *surface = SurfaceAt(0, level);
    return surface ? surface->LockRect(out, rect, flags) : RENDER_ERR_INVALIDCALL;
}

RenderResult RenderTexture::UnlockRect(uint32_t level)
{
    RenderSurface *surface = SurfaceAt(0, level);
    return surface ? surface->UnlockRect() : RENDER_ERR_INVALIDCALL;
}

RenderResult RenderCubeTexture::GetCubeMapSurface(uint32_t face, uint32_t level, RenderSurface **out)
{
    return GetTextureSurface(this, face, level, out);
}

RenderResult RenderCubeTexture::LockRect(uint32_t face, uint32_t level, RenderLockedRect *out, const RenderRect *rect,
                                         uint32_t flags)
{
    RenderSurface *surface = SurfaceAt(face, level);
    return surface ? surface->LockRect(out, rect, flags) : RENDER_ERR_INVALIDCALL;
}

RenderResult RenderCubeTexture::UnlockRect(uint32_t face, uint32_t level)
{
    RenderSurface *surface = SurfaceAt(face, level);
    return surface ? surface->UnlockRect() : RENDER_ERR_INVALIDCALL;
}

// ---------------------------------------------------------------------------
// Buffers

static uint32_t IndexBytes(const RenderBuffer *buffer)
{
    return buffer->Format == RENDER_FMT_INDEX32 ? 4 : 2;
}

// The largest index in a byte range of an index buffer's kept copy.
uint32_t RenderLargestIndex(const uint8_t *bytes, uint32_t count, uint32_t indexBytes)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t value;
        if (indexBytes == 4)
        {
            // Copied rather than read through a cast, because the byte pointer need not be aligned
            // for the index type.
            std::memcpy(&value, bytes + i * 4, 4);
        }
        else
        {
            uint16_t v16;
            std::memcpy(&v16, bytes + i * 2, 2);
            value = v16;
        }
        if (value > largest) largest = value;
    }
    return largest;
}

RenderResult RenderBuffer::Lock(uint32_t offset, uint32_t size, void **out, uint32_t flags)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    *out = nullptr;
    if (Locked)
    {
        RenderMessage("render device: buffer #%u is already locked", Serial);
        return RENDER_ERR_INVALIDCALL;
    }
    // Zero for both means the whole buffer; a zero size at any other offset is refused below.
    if (offset == 0 && size == 0) size = Size;
    // The offset is checked first so that Size - offset cannot wrap, and offset + size is never
    // formed. With Size 100 and offset 90, a size of 20 exceeds the 10 left.
    if (offset > Size || size > Size - offset || size == 0) return RENDER_ERR_INVALIDCALL;
    // A discard hands out a buffer whose old contents are gone: fill the range
    // with a pattern so that a caller who relies on them sees it at once.
    bool discard = (flags & RENDER_LOCK_DISCARD) && (Usage & RENDER_USAGE_DYNAMIC);
    if (discard) std::memset(Memory + offset, kDiscardPattern, size);
    Locked = true;
    LockOffset = offset;
    LockSize = size;
    // The discard flag survives only for dynamic buffers, so Unlock can take it from LockFlags
    // without testing the usage again.
    LockFlags = discard ? flags : (flags & ~RENDER_LOCK_DISCARD);
    *out = Memory + offset;
    return RENDER_OK;
}

RenderResult RenderBuffer::Unlock()
{
    if (!Locked) return RENDER_ERR_INVALIDCALL;
    Locked = false;
    if (LockFlags & RENDER_LOCK_READONLY) return RENDER_OK;
    bool discard = (LockFlags & RENDER_LOCK_DISCARD) != 0;
    if (Type == RENDER_RTYPE_INDEXBUFFER)
    {
        uint32_t indexBytes = IndexBytes(this);
        // The byte range becomes an index range: 16-bit indices locked at offset 6 for 8 bytes are
        // numbers 3 to 6, four in all.
        uint32_t first = LockOffset / indexBytes;
        uint32_t last = (LockOffset + LockSize) / indexBytes;
        uint32_t largest = RenderLargestIndex(Memory + first * indexBytes, last - first, indexBytes);
        // The bound stays an upper bound of every index held; a discard starts anew.
        if (discard || largest > MaxIndex) MaxIndex = largest;
    }
    if (Pool != RENDER_POOL_SYSTEMMEM && Pool != RENDER_POOL_SCRATCH)
        Device->Backend->WriteBuffer(this, LockOffset, LockSize, discard);
    return RENDER_OK;
}

RenderResult RenderBuffer::GetDesc(RenderBufferDesc *out)
{
    if (!out) return RENDER_ERR_INVALIDCALL;
    // Only index buffers have a format to report; the others answer 0.
    out->Format = Type == RENDER_RTYPE_INDEXBUFFER ? Format : 0;
    out->Usage = Usage;
    out->Pool = Pool;
    out->Size = Size;
    out->FVF = FVF;
    return RENDER_OK;
}

RenderResult RenderVertexDeclaration::GetDeclaration(RenderVertexElement *out, uint32_t *count)
{
    if (!count) return RENDER_ERR_INVALIDCALL;
    *count = Count + 1;
    // The copy holds one element more than Count, and out must have room for it. A caller can pass
    // null first to learn the number.
    if (out) std::memcpy(out, Elements, sizeof(RenderVertexElement) * (Count + 1));
    return RENDER_OK;
}
