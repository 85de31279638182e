/*
 * Draws the front end: a package's object tree is flattened, ordered by depth, turned into
 * textured quads and sent through gFEngPolySink. Objects take on the transform and colour of their
 * groups through numbered slots, which are refilled for each package, so one package is collected
 * and drawn before the next begins. Built quads stay with their object until it asks for a rebuild
 * or textures change. The state sits in the single sRenderer, which FEngCreateRenderer must make
 * before anything is drawn. Movies, the cursor and the graphs' queued lines are handled here too.
 */
#include "feng/FEngRender.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEInput.h"
#include "feng/text/FETextLayout.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/FEGraph.h"
#include "medialib/FrontEndMovie.h"
#include "medialib/MoviePlayer.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/replay/Joylog.h"
#include "runstate/FrameClock.h"
#include "render/engine/MovieTexture.h"
#include "render/engine/RenderOptions.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/MeshRender.h"
#include "render/RenderEngineLinks.h"
#include "render/passes/RenderPassLinks.h"

#include <cmath>
#include <cstring>

namespace
{

const uint32_t kMovieFinished = 0xC3960EB9u;

// The front end's colours are halved (0x80 is full intensity); the device takes them at full
// scale, so a channel of 0x80 or more draws the texel at its own brightness.
void DrawToDevice(const ePoly &poly, TextureInfo *texture, bool)
{
    // The poly belongs to a quad that is kept and drawn again, so the scaling is done on a copy. A
    // channel of 0x40 becomes 0x80, 0x7F becomes 0xFE, and 0x80 or more becomes 0xFF instead of
    // wrapping. The fourth byte, alpha, is left as it is.
    ePoly full = poly;
    for (auto &corner : full.Colours)
        for (int k = 0; k < 3; k++)
            corner[k] = (uint8_t)(corner[k] >= 0x80 ? 0xFF : corner[k] * 2);
    eDrawPoly(full, texture, full.Kind);
}

// A fixed pool of records with a free list.
template <typename T, int N> struct FESlots
{
    T Slots[N];
    T *Free[N];
    int FreeCount = 0;
    // Must run before the first Take, which returns null while the list is empty. Filling from the
    // last slot down makes the first Take hand out Slots[0].
    void Reset()
    {
        FreeCount = 0;
        for (int i = N - 1; i >= 0; i--)
            Free[FreeCount++] = &Slots[i];
    }
    T *Take() { return FreeCount > 0 ? Free[--FreeCount] : nullptr; }
    // The record must be one of this pool's and be given back once: a second Give would list it
    // twice, and two later takers would share it.
    void Give(T *t) { Free[FreeCount++] = t; }
    int InUse() const { return N - FreeCount; }
    bool Owns(const T *t) const { return t >= Slots && t < Slots + N; }
};

struct Slot
{
    int32_t Colour[4];     // blue, green, red, alpha
    float Transform[16];
    // The group that last filled the slot. Collect compares it to notice that the slot has passed
    // to another group, whose clip region has to be made anew.
    FEObject *Owner;
    FEObject *ClipObject;   // whose outline clips the slot's contents; none is ever assigned
    FEClipRegion Clip;
    bool ClipComputed;
    // Cleared at the start of each package and set by Collect, so UpdateClipRegions passes over
    // slots left from an earlier package.
    bool Used;
};

struct Item
{
    FEObject *Object;
    // The bits of a positive float. For positive floats the bit patterns order like the values
    // (1.0 is 0x3F800000, 2.0 is 0x40000000), which lets SortItems work byte by byte.
    uint32_t Depth;
};

struct BucketNode
{
    FEObject *Object;
    BucketNode *Next;
};

} // namespace

struct FEngRenderer
{
    FESlots<FERenderObject, FE_RENDER_OBJECT_SLOTS> Objects;
    FESlots<FEPolyEntry, FE_POLY_SLOTS> Polys;
    // Made by FEngTakePoly when Polys runs out and deleted by FEngGivePoly once its last record is
    // back; null the rest of the time.
    FESlots<FEPolyEntry, FE_POLY_OVERFLOW_SLOTS> *Overflow = nullptr;
    Slot Slots[FE_TRANSFORM_SLOTS];
    Item Items[FE_RENDER_ITEMS];
    Item Sorted[FE_RENDER_ITEMS];
    int ItemCount = 0;
    BucketNode Nodes[FE_BUCKET_NODES_BACKGROUND];
    int NodeCount = 0;
    // Must not exceed FE_BUCKET_NODES_BACKGROUND, the size of Nodes.
    int NodeLimit = FE_BUCKET_NODES;
    bool Background = false;   // the background pass: top-level objects other than groups only
    BucketNode *BucketFirst[FE_DEPTH_BUCKETS];
    BucketNode *BucketLast[FE_DEPTH_BUCKETS];
    // The last slot given out in the current package. Slot 0 is never given out: it stands for an
    // object outside every group.
    int SlotCounter = 0;
    bool Gate = true;
    FEngRenderStats Stats = {};
    // The cursor: the last drawn pointer position and when it last moved (1/4000 s).
    int CursorX = -100000, CursorY = -100000;
    int32_t CursorMoved = 0;
};

namespace
{

FEngRenderer *sRenderer;

void Identity(float *m)
{
    for (int i = 0; i < 16; i++)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// out = a x b (row-major, column vectors).
void Multiply(const float *a, const float *b, float *out)
{
    // The product is gathered in a local matrix, so out may be the same array as a or b;
    // ObjectTransform relies on this.
    float r[16];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; k++)
                s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(out, r, sizeof(r));
}

void Translation(float x, float y, float z, float *m)
{
    // With column vectors the offset sits in the last column, elements 3, 7 and 11. IntoBucket
    // reads element 11 back as the depth of a group.
    Identity(m);
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

void Rotation(const float *q, float *m)
{
    // Expects a unit quaternion, x, y, z and then w, and does not normalise it. A half turn about
    // z, (0, 0, 1, 0), gives m[0] = m[5] = 1 - 2 = -1 and leaves m[10] at 1.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Identity(m);
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y - z * w);
    m[2] = 2 * (x * z + y * w);
    m[4] = 2 * (x * y + z * w);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z - x * w);
    m[8] = 2 * (x * z - y * w);
    m[9] = 2 * (y * z + x * w);
    m[10] = 1 - 2 * (x * x + y * y);
}

// p and out must be different arrays, because out[0] is written before p[0] is read for the next
// row.
void Apply(const float *m, const float *p, float *out)
{
    for (int i = 0; i < 3; i++)
        out[i] = m[i * 4] * p[0] + m[i * 4 + 1] * p[1] + m[i * 4 + 2] * p[2] + m[i * 4 + 3];
}

const float kZero[4] = {0, 0, 0, 0};
const float kOneQuat[4] = {0, 0, 0, 1};
const float kOnes[3] = {1, 1, 1};
const int32_t kWhite[4] = {255, 255, 255, 255};

// The fallback is returned as it is when the property is absent, so it must hold at least as many
// floats as the caller reads.
const float *Prop(const FEObject *o, int offset, int words, const float *fallback)
{
    const float *p = o->PropFloats(offset, words);
    return p != nullptr ? p : fallback;
}

// An object without the property counts as opaque white.
const int32_t *Colour(const FEObject *o, int offset)
{
    const int32_t *c = o->PropInts(offset, 4);
    return c != nullptr ? c : kWhite;
}

// The object's transform and colour, through its slot when it has one.
void ObjectTransform(const FEObject *o, int slotIndex, float scale, float *m, int32_t *colour)
{
    // The matrices are multiplied so that a point is scaled first, then turned about the pivot,
    // then moved to the position. An identity rotation and a size of 1 are skipped without
    // changing the result; without a rotation the two pivot steps would cancel, so the pivot has
    // no effect then.
    const float *pos = Prop(o, FE_PROP_POSITION, 3, kZero);
    const float *pivot = Prop(o, FE_PROP_PIVOT, 3, kZero);
    const float *rot = Prop(o, FE_PROP_ROTATION, 4, kOneQuat);
    const float *size = Prop(o, FE_PROP_SIZE, 3, kOnes);
    float t[16];
    Translation(pos[0], pos[1], pos[2], m);
    if (rot[0] != 0.0f || rot[1] != 0.0f || rot[2] != 0.0f || rot[3] != 1.0f)
    {
        const bool pivoted = pivot[0] != 0.0f || pivot[1] != 0.0f || pivot[2] != 0.0f;
        if (pivoted)
        {
            Translation(pivot[0], pivot[1], pivot[2], t);
            Multiply(m, t, m);
        }
        Rotation(rot, t);
        Multiply(m, t, m);
        if (pivoted)
        {
            Translation(-pivot[0], -pivot[1], -pivot[2], t);
            Multiply(m, t, m);
        }
    }
    if (size[0] != 1.0f || size[1] != 1.0f || size[2] != 1.0f || scale != 1.0f)
    {
        Identity(t);
        t[0] = size[0] * scale;
        t[5] = size[1] * scale;
        t[10] = size[2] * scale;
        Multiply(m, t, m);
    }
    const int32_t *c = Colour(o, FE_PROP_COLOR);
    if (slotIndex > 0 && slotIndex < FE_TRANSFORM_SLOTS)
    {
        // The slot's matrix and colour already include the groups further out, because Collect
        // composes each group with its enclosing slot. One step here therefore brings in the whole
        // chain.
        const Slot &s = sRenderer->Slots[slotIndex];
        for (int k = 0; k < 4; k++)
            colour[k] = FEngComposeChannel(s.Colour[k], c[k]);
        Multiply(s.Transform, m, m);
    }
    else
        std::memcpy(colour, c, 16);
}

// An object's transform onto the 640 x 480 screen (the front end's origin at its centre).
void ScreenTransform(const FEObject *o, int slotIndex, float scale, float *out, int32_t *colour)
{
    float m[16], screen[16];
    ObjectTransform(o, slotIndex, scale, m, colour);
    // Applied last: an object at the origin lands on (320, 240), one at (-320, -240) on the upper
    // left corner of the screen.
    Translation(320.0f, 240.0f, 0.0f, screen);
    Multiply(screen, m, out);
}

// The corners of an image's unit quad, clockwise from the upper left.
const float kUnitCorners[4][3] = {{-0.5f, -0.5f, 1}, {0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}};

void FreePolys(FERenderObject *ro)
{
    while (ro->FirstPoly != nullptr)
    {
        FEPolyEntry *p = ro->FirstPoly;
        // FEngGivePoly may delete the overflow pool that p lives in, so the next link has to be
        // read first.
        ro->FirstPoly = p->Next;
        FEngGivePoly(p);
    }
}

} // namespace

void FEngGivePoly(FEPolyEntry *p)
{
    if (p->Overflow && sRenderer->Overflow != nullptr)
    {
        sRenderer->Overflow->Give(p);
        // The last overflow record to come back frees the whole pool, so p must not be touched
        // after this.
        if (sRenderer->Overflow->InUse() == 0)
        {
            delete sRenderer->Overflow;
            sRenderer->Overflow = nullptr;
        }
    }
    else
        sRenderer->Polys.Give(p);
}

FEPolyEntry *FEngTakePoly()
{
    // The fixed pool is used up before the overflow pool is made. Null means that both are empty,
    // and the builders then leave the quad out. Apart from Overflow the record keeps its old
    // contents, so the caller must set the poly, the texture override and the link.
    FEPolyEntry *p = sRenderer->Polys.Take();
    if (p != nullptr)
    {
        p->Overflow = 0;
        return p;
    }
    if (sRenderer->Overflow == nullptr)
    {
        sRenderer->Overflow = new FESlots<FEPolyEntry, FE_POLY_OVERFLOW_SLOTS>();
        sRenderer->Overflow->Reset();
    }
    p = sRenderer->Overflow->Take();
    if (p != nullptr)
        p->Overflow = 1;
    return p;
}

namespace
{

uint8_t RenderMode(const TextureInfo *texture)
{
    // No texture counts as hash 0 and draws in the normal mode. CoversScreenOpaquely asks here
    // too, since a masked picture does not count as covering.
    const uint32_t h = texture != nullptr ? texture->NameHash : 0;
    if (h == 0xDBF6E || h == 0xE0BAE || h == 0xE0BE8 || h == 0xE16D8)
        return FE_RENDER_MODE_MASK_R;
    if (h == 0xDCCD1)
        return FE_RENDER_MODE_MASK_S;
    return FE_RENDER_MODE_NORMAL;
}

void PackInto(uint8_t *out, uint32_t packed)
{
    // Shifting fixes the byte order whatever the machine's own: 0xFF808040 is stored as 40 80 80
    // FF.
    out[0] = (uint8_t)packed;
    out[1] = (uint8_t)(packed >> 8);
    out[2] = (uint8_t)(packed >> 16);
    out[3] = (uint8_t)(packed >> 24);
}

// The clip region that applies to an object: its slot's, when the slot has a clip object.
const FEClipRegion *ClipFor(const FEObject *o)
{
    // A null answer means the object is drawn unclipped.
    if (o->SlotIndex == 0 || o->SlotIndex >= FE_TRANSFORM_SLOTS)
        return nullptr;
    const Slot &s = sRenderer->Slots[o->SlotIndex];
    return s.ClipObject != nullptr && s.ClipComputed ? &s.Clip : nullptr;
}

void Unpack(uint32_t packed, float *out)
{
    for (int i = 0; i < 4; i++)
        out[i] = (float)((packed >> (8 * i)) & 0xFF) / 255.0f;
}

uint32_t Repack(const float *c)
{
    uint32_t packed = 0;
    for (int i = 0; i < 4; i++)
    {
        // Clamped first, or a value above 1 would spill into the next channel's bits. 0.5 gives
        // 127.5, which rounds to 128.
        const float v = std::fmin(std::fmax(c[i], 0.0f), 1.0f) * 255.0f;
        packed |= (uint32_t)std::lround(v) << (8 * i);
    }
    return packed;
}

void BuildClippedQuad(FERenderObject *ro, const float (*corners)[3], const float (*uvs)[2], const uint32_t *colours,
                      const FEClipRegion &clip)
{
    // The corners go through the transform before clipping because the region is in screen
    // coordinates. UVs and colours travel with them, so a cut edge still shows the right part of
    // the texture.
    FEClipVertex in[4], out[FE_CLIP_MAX_VERTICES];
    for (int i = 0; i < 4; i++)
    {
        float p[3];
        Apply(ro->Transform, corners[i], p);
        in[i] = FEClipVertex{p[0], p[1], p[2], uvs[i][0], uvs[i][1], {}};
        Unpack(colours[i], in[i].Colour);
    }
    const int n = FEngClipPolygon(clip, in, 4, out);
    // The clipped outline is split into a fan of triangles around out[0], each stored as a quad
    // whose last corner is repeated. Five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4;
    // fewer than three give nothing.
    for (int i = 0; i + 2 < n; i++)
    {
        FEPolyEntry *entry = FEngTakePoly();
        if (entry == nullptr)
            return;
        entry->TextureOverride = nullptr;
        ePoly &poly = entry->Poly;
        std::memset(&poly, 0, sizeof(poly));
        const FEClipVertex *v[4] = {&out[0], &out[i + 1], &out[i + 2], &out[i + 2]};
        for (int k = 0; k < 4; k++)
        {
            poly.Corners[k][0] = v[k]->X;
            poly.Corners[k][1] = v[k]->Y;
            poly.Corners[k][2] = v[k]->Z;
            poly.UVs[k][0] = v[k]->U;
            poly.UVs[k][1] = v[k]->V;
            PackInto(poly.Colours[k], Repack(v[k]->Colour));
        }
        poly.Kind = (char)RenderMode(ro->Texture);
        entry->Next = ro->FirstPoly;
        ro->FirstPoly = entry;
    }
}

void BuildQuad(FERenderObject *ro, float x0, float y0, float x1, float y1, float z, float u0, float v0, float u1,
               float v1, const uint32_t *colours, const FEClipRegion *clip = nullptr)
{
    if (clip != nullptr)
    {
        const float corners[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        const float uvs[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        BuildClippedQuad(ro, corners, uvs, colours, *clip);
        return;
    }
    FEPolyEntry *entry = FEngTakePoly();
    if (entry == nullptr)
        return;
    entry->TextureOverride = nullptr;
    ePoly &poly = entry->Poly;
    std::memset(&poly, 0, sizeof(poly));
    const float corners[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    float uvs[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // Without a clip region the texture with this hash is drawn whole: the caller's UVs give way
    // to 0 and 1.
    if (ro->Texture != nullptr && ro->Texture->NameHash == 0xE093F)
    {
        const float forced[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::memcpy(uvs, forced, sizeof(uvs));
    }
    for (int i = 0; i < 4; i++)
    {
        Apply(ro->Transform, corners[i], poly.Corners[i]);
        poly.UVs[i][0] = uvs[i][0];
        poly.UVs[i][1] = uvs[i][1];
        PackInto(poly.Colours[i], colours[i]);
    }
    poly.Kind = (char)RenderMode(ro->Texture);
    // Entries go to the front of the list, so DrawObject submits the last built first; of a
    // string's glyphs, the last one goes out first.
    entry->Next = ro->FirstPoly;
    ro->FirstPoly = entry;
}

void BuildImage(FEObject *o, FERenderObject *ro)
{
    TextureInfo *texture = eFindTextureInfo(o->ResourceHandle);
    ro->Texture = texture;
    int32_t colour[4];
    ScreenTransform(o, o->SlotIndex, 1.0f, ro->Transform, colour);
    const float *ul = Prop(o, FE_PROP_UPPER_LEFT, 2, kZero);
    static const float kOneOne[2] = {1.0f, 1.0f};
    const float *lr = Prop(o, FE_PROP_LOWER_RIGHT, 2, kOneOne);
    float su = 1.0f, sv = 1.0f;
    if (texture != nullptr && texture->Width > 0 && texture->Height > 0)
    {
        // The object's UVs span the picture, but texture coordinates span its size padded to a
        // power of two. A texture 100 wide is padded to 128, so a right edge of 1.0 becomes 100 /
        // 128 = 0.78125.
        su = (float)texture->Width / (float)FEngPaddedSize(texture->Width);
        sv = (float)texture->Height / (float)FEngPaddedSize(texture->Height);
    }
    uint32_t colours[4];
    if (o->Type == FE_OBJECT_CBV_IMAGE)
    {
        // Listed in the order of BuildQuad's corners, clockwise from the upper left; any other
        // order would put colours on the wrong corners.
        const int corners[4] = {FE_PROP_TOP_LEFT, FE_PROP_TOP_RIGHT, FE_PROP_BOTTOM_RIGHT, FE_PROP_BOTTOM_LEFT};
        for (int i = 0; i < 4; i++)
        {
            const int32_t *c = Colour(o, corners[i]);
            int32_t composed[4];
            const bool slotted = o->SlotIndex > 0 && o->SlotIndex < FE_TRANSFORM_SLOTS;
            // The corner colours take the place of the object's own colour, so the one
            // ScreenTransform composed is not used. Each must be composed with the slot's colour
            // here, or the picture would not fade with its group.
            for (int k = 0; k < 4; k++)
                composed[k] = slotted ? FEngComposeChannel(sRenderer->Slots[o->SlotIndex].Colour[k], c[k]) : c[k];
            colours[i] = FEngPackColour(composed);
        }
    }
    else
        for (uint32_t &c : colours)
            c = FEngPackColour(colour);
    BuildQuad(ro, -0.5f, -0.5f, 0.5f, 0.5f, 1.0f, ul[0] * su, ul[1] * sv, lr[0] * su, lr[1] * sv, colours, ClipFor(o));
}

void BuildMovie(FEObject *o, FERenderObject *ro)
{
    // DrawObject has already freed the old quad, so with nothing playing the last picture
    // disappears.
    if (!IsMoviePlaying())
        return;
    // The player's picture through the movie texture; before the first picture, the texture of
    // hash 0.
    TextureInfo *movie = eFrontEndMovieTexture();
    TextureInfo *texture = movie != nullptr ? movie : eFindTextureInfo(0);
    ro->Texture = texture;
    int32_t colour[4];
    ScreenTransform(o, o->SlotIndex, 1.0f, ro->Transform, colour);
    // The movie texture is made at the picture's size and spans it whole; a pack's texture is
    // padded to a power of two in height.
    float v1 = 1.0f;
    if (movie == nullptr && texture != nullptr && texture->Height > 0)
        v1 = (float)texture->Height / (float)FEngPaddedSize(texture->Height);
    uint32_t colours[4];
    for (uint32_t &c : colours)
        c = FEngPackColour(colour);
    BuildQuad(ro, -0.5f, -0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, v1, colours, ClipFor(o));
}

struct GlyphContext
{
    FERenderObject *Render;
    uint32_t Colours[4];
    const FEClipRegion *Clip;
};

void EmitGlyph(void *context, const FEGlyphQuad &q)
{
    GlyphContext *g = (GlyphContext *)context;
    BuildQuad(g->Render, q.X0, q.Y0, q.X1, q.Y1, q.Z, q.U0, q.V0, q.U1, q.V1, g->Colours, g->Clip);
}

// A String: its text laid out in its font, one quad per glyph; nothing without the font or its
// texture. Korean and Chinese show the small body font larger.
void BuildString(FEObject *o, FERenderObject *ro)
{
    FEFont *font = FEngFindFont(o->ResourceHandle);
    // A texture made after the font (not from a pack) is found on first use.
    if (font != nullptr && font->Texture == nullptr)
        font->Texture = eFindTextureInfo(font->TextureHash);
    TextureInfo *texture = font != nullptr ? font->Texture : nullptr;
    if (texture == nullptr)
        return;
    ro->Texture = texture;
    const int language = GetCurrentLanguage();
    const float scale = (language == 8 || language == 9) && o->ResourceHandle == 0x9583AA1Au ? 1.6f : 1.0f;
    int32_t colour[4];
    ScreenTransform(o, o->SlotIndex, scale, ro->Transform, colour);
    GlyphContext context;
    context.Render = ro;
    context.Clip = ClipFor(o);
    for (uint32_t &c : context.Colours)
        c = FEngPackColour(colour);
    // One buffer serves all strings, so text in it is good only until the next string is built.
    static wchar16 sLabelText[FE_TEXT_BUFFER];
    FEngLayoutString(font, texture->Width, texture->Height, FEngStringText(o, sLabelText), o, EmitGlyph, &context);
}

void DrawObject(FEObject *o)
{
    // The picture changes while the object itself does not, so a movie is rebuilt on each draw.
    if (o->Type == FE_OBJECT_MOVIE)
        o->Flags |= FE_OBJ_REBUILD;
    FERenderObject *ro = o->Render;
    // The value 2 in ro->Flags marks quads that have been built. RefreshFrontEndTextures clears it
    // to force a rebuild without touching the object's own flags.
    const bool rebuild = ro == nullptr || !(ro->Flags & 2) || (o->Flags & FE_OBJ_REBUILD);
    if (TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_RACE_IN_PROGRESS)
    {
        FEngRenderStats &st = sRenderer->Stats;
        st.Rendered++;
        if (ro != nullptr)
        {
            st.WithRenderObject++;
            if (!rebuild)
                st.Reused++;
            else if (ro->Flags & 2)
                st.RebuiltForTransform++;
        }
    }
    if (rebuild)
    {
        if (ro != nullptr)
            FreePolys(ro);
        else
        {
            ro = sRenderer->Objects.Take();
            // With no render object left, this object is missing from the frame; its Render stays
            // null, so the next draw tries again.
            if (ro == nullptr)
                return;
            *ro = FERenderObject{};
            ro->Object = o;
            o->Render = ro;
        }
        switch (o->Type)
        {
        case FE_OBJECT_IMAGE:
        case FE_OBJECT_CBV_IMAGE:
            BuildImage(o, ro);
            break;
        case FE_OBJECT_MOVIE:
            BuildMovie(o, ro);
            break;
        case FE_OBJECT_STRING:
            BuildString(o, ro);
            break;
        // Other types keep a render object without quads, so the loop below submits nothing for
        // them.
        default:
            break;
        }
    }
    // An entry's own texture goes before the object's. The last argument tells the sink that the
    // object was submitted more than twice before, rebuilds included; DrawToDevice ignores it.
    for (FEPolyEntry *p = ro->FirstPoly; p != nullptr; p = p->Next)
        gFEngPolySink(p->Poly, p->TextureOverride != nullptr ? p->TextureOverride : ro->Texture, ro->Submissions > 2);
    ro->Flags |= 2;
    ro->Submissions++;
}

bool IsRunning(const FEngine *engine)
{
    // No engine counts as running, so groups meant only for a running engine are kept.
    return engine == nullptr || engine->Running;
}

void LocalTransform(const FEObject *g, const float *enclosing, float *out)
{
    const float *pos = Prop(g, FE_PROP_POSITION, 3, kZero);
    const float *pivot = Prop(g, FE_PROP_PIVOT, 3, kZero);
    const float *rot = Prop(g, FE_PROP_ROTATION, 4, kOneQuat);
    float r[16], rp[3];
    Rotation(rot, r);
    Apply(r, pivot, rp);
    // The pivot is folded into the offset so that it stays in place under the rotation. With a
    // pivot of 10 on x and a half turn about z, rp is -10 and the offset 10 + 10 = 20, so the
    // point 10 maps to -10 + 20 = 10. The size is left out, so a group's size does not change the
    // depths that Collect works out.
    r[3] = pos[0] + pivot[0] - rp[0];
    r[7] = pos[1] + pivot[1] - rp[1];
    r[11] = pos[2] + pivot[2] - rp[2];
    Multiply(enclosing, r, out);
}

// Walks the tree, giving each group a slot and each object above depth 0 an item. The enclosing
// matrix and the slot describe the same parent in two ways: the matrix has no sizes and serves
// only for depths, while the slot holds the full transform and colour for drawing.
void Collect(const FEngine *engine, FEObject *first, const float *enclosing, int slot)
{
    for (FEObject *o = first; o != nullptr; o = o->Next)
    {
        const int32_t *colour = Colour(o, FE_PROP_COLOR);
        // A fully transparent group takes its children with it and uses up no slot.
        if (colour[3] == 0)
            continue;
        if (o->Type == FE_OBJECT_GROUP)
        {
            if (sRenderer->Background)
                continue;
            if (!IsRunning(engine) && (o->Flags & FE_OBJ_GROUP_RUNNING_ONLY))
                continue;
            // Tested before the counter moves, so k stays below FE_TRANSFORM_SLOTS. A dropped
            // group loses all its children for the frame, and CoversScreen reads the count.
            if (sRenderer->SlotCounter + 1 >= FE_TRANSFORM_SLOTS)
            {
                sRenderer->Stats.GroupsDropped++;
                continue;
            }
            float local[16];
            LocalTransform(o, enclosing, local);
            const int k = ++sRenderer->SlotCounter;
            Slot &s = sRenderer->Slots[k];
            // Filled before the children are visited, because nested groups are composed with this
            // slot.
            ObjectTransform(o, slot, 1.0f, s.Transform, s.Colour);
            if (s.Owner != o)
            {
                s.Owner = o;
                s.ClipObject = nullptr;
                s.ClipComputed = false;
            }
            s.Used = true;
            // A group records the slot it was composed with, its parent's, and not the slot k it
            // provides for its children.
            o->SlotIndex = (uint16_t)slot;
            Collect(engine, o->FirstChild, local, k);
            continue;
        }
        const float *pos = Prop(o, FE_PROP_POSITION, 3, kZero);
        const float *pivot = Prop(o, FE_PROP_PIVOT, 3, kZero);
        const float p[3] = {pos[0] + pivot[0], pos[1] + pivot[1], pos[2] + pivot[2]};
        float world[3];
        Apply(enclosing, p, world);
        o->SlotIndex = (uint16_t)slot;
        // Negative depths have to go because their bits would sort above the positive ones. The
        // negated form refuses NaN as well.
        if (!(world[2] > 0.0f))
            continue;
        if (sRenderer->ItemCount >= FE_RENDER_ITEMS)
        {
            sRenderer->Stats.ItemsDropped++;
            continue;
        }
        uint32_t bits;
        std::memcpy(&bits, &world[2], 4);
        sRenderer->Items[sRenderer->ItemCount++] = {o, bits};
    }
}

void SortItems()
{
    // A radix sort by ascending depth, from the lowest byte to the highest. Each pass must keep
    // equal bytes in their earlier order, or it would undo the work of the passes before it.
    Item *from = sRenderer->Items, *to = sRenderer->Sorted;
    const int n = sRenderer->ItemCount;
    for (int pass = 0; pass < 4; pass++)
    {
        int counts[257] = {};
        // Counting one place up makes the running sum leave in counts[b] the number of items whose
        // byte is below b, which is the first place for b. Bytes 5, 2, 5 give counts[2] = 0 and
        // counts[5] = 1: the 2 goes to place 0, the fives to places 1 and 2.
        for (int i = 0; i < n; i++)
            counts[((from[i].Depth >> (pass * 8)) & 0xFF) + 1]++;
        for (int i = 0; i < 256; i++)
            counts[i + 1] += counts[i];
        for (int i = 0; i < n; i++)
            to[counts[(from[i].Depth >> (pass * 8)) & 0xFF]++] = from[i];
        Item *t = from;
        from = to;
        to = t;
    }
    // Four passes leave the result back in Items.
}

void IntoBucket(FEObject *o)
{
    if ((o->Flags & FE_OBJ_HIDDEN) || !sRenderer->Gate || (o->Flags & FE_OBJ_NOT_DRAWN))
        return;
    // This depth leaves out the object's pivot and can differ from the one SortItems used. The
    // bucket decides first; the sorted order only settles objects that share a bucket.
    float z = Prop(o, FE_PROP_POSITION, 3, kZero)[2];
    if (o->SlotIndex > 0 && o->SlotIndex < FE_TRANSFORM_SLOTS)
        z += sRenderer->Slots[o->SlotIndex].Transform[11];
    const int bucket = FEngDepthBucket(z);
    // Objects arrive from the farthest to the nearest, so when the nodes run out it is the nearest
    // that are left out.
    if (sRenderer->NodeCount >= sRenderer->NodeLimit)
    {
        sRenderer->Stats.BucketDropped++;
        return;
    }
    BucketNode *node = &sRenderer->Nodes[sRenderer->NodeCount++];
    node->Object = o;
    node->Next = nullptr;
    if (sRenderer->BucketLast[bucket] != nullptr)
        sRenderer->BucketLast[bucket]->Next = node;
    else
        sRenderer->BucketFirst[bucket] = node;
    sRenderer->BucketLast[bucket] = node;
}

const char kMagazineBack[] = "UI_MagazineBack.fng";
const uint32_t kSinglePackageHash = 0x942C98B5u;
bool sSinglePackageMode;
uint32_t sOnlyPackageHash;   // 0: no package named

void UpdateClipRegions();

void RenderPackage(FEngine *engine, FEPackage *package, bool normalPass)
{
    FEngRenderer &r = *sRenderer;
    r.ItemCount = 0;
    r.SlotCounter = 0;
    r.NodeCount = 0;
    // Decided once for the package. With the gate shut the walk still refreshes slots and slot
    // indices, but IntoBucket takes nothing.
    r.Gate = FEngDecideRenderGate(package, normalPass);
    for (Slot &s : r.Slots)
        s.Used = false;
    float identity[16];
    Identity(identity);
    Collect(engine, package->FirstObject, identity, 0);
    SortItems();
    // Items ascend in depth, so running from the end puts the farthest in first. This also
    // reverses equal depths: of two such objects, the one earlier in the package's list is drawn
    // later, on top.
    for (int i = r.ItemCount - 1; i >= 0; i--)
        IntoBucket(r.Items[i].Object);
    // Has to come after Collect, which fills the slots, and before DrawObject, which reads the
    // regions while building quads.
    UpdateClipRegions();
    // High buckets are farther away and go first. Clearing both ends here leaves the buckets empty
    // for the next package, while the nodes come free when NodeCount returns to 0.
    for (int b = FE_DEPTH_BUCKETS - 1; b >= 0; b--)
    {
        for (BucketNode *n = r.BucketFirst[b]; n != nullptr; n = n->Next)
            DrawObject(n->Object);
        r.BucketFirst[b] = r.BucketLast[b] = nullptr;
    }
}

// Slots whose owner's transform changed (or whose region was never made) recompute it from their
// clip object's outline on the screen.
void UpdateClipRegions()
{
    for (int k = 1; k < FE_TRANSFORM_SLOTS; k++)
    {
        Slot &s = sRenderer->Slots[k];
        if (!s.Used || s.ClipObject == nullptr || s.Owner == nullptr)
            continue;
        // A region already made is kept while its owner does not ask for a rebuild.
        if (s.ClipComputed && !(s.Owner->Flags & FE_OBJ_REBUILD))
            continue;
        float full[16];
        int32_t colour[4];
        ScreenTransform(s.ClipObject, s.ClipObject->SlotIndex, 1.0f, full, colour);
        float corners[4][2];
        for (int i = 0; i < 4; i++)
        {
            float p[3];
            Apply(full, kUnitCorners[i], p);
            corners[i][0] = p[0];
            corners[i][1] = p[1];
        }
        FEngComputeClipRegion(corners, &s.Clip);
        s.ClipComputed = true;
    }
}

bool FirstMovie(FEObject *o, void *context)
{
    // Context must point to an FEObject pointer, which receives the movie. The answer is true for
    // other objects and false once a movie is stored.
    if (o->Type != FE_OBJECT_MOVIE)
        return true;
    *(FEObject **)context = o;
    return false;
}

void MovieFinished()
{
    FEPackageList::BroadcastToScreens(kMovieFinished, 0);
}

void (*sExtraDrawable)();

// The front end over the world: the packages, a screen's extra drawable, then the cursor.
void RenderAfterWorld()
{
    if (gFEngine == nullptr)
        return;
    FEngRenderPackages(gFEngine);
    if (sExtraDrawable != nullptr)
        sExtraDrawable();
    FEInputFrame input;
    FEngReadInputFrame(&input);
    if (input.HasMouse && !IsMoviePlaying())
        FEngDrawCursor(input.Mouse.X, input.Mouse.Y);
}

// Whether a texture drawn blended at full alpha hides what is under it: a small 32-bit texture in
// memory whose every texel is opaque (the plain button texture, blended so that images below full
// alpha mix). Larger or palettised textures are not read and count as see-through.
bool AllTexelsOpaque(const TextureInfo *texture)
{
    const uint32_t count = (uint32_t)texture->Width * texture->Height;
    const uint8_t *texels = texture->ImageData.Get();
    // The size test keeps the loop inside the image data; 4096 texels is a 64 x 64 texture.
    if (!texture->Is32Bit() || texels == nullptr || count == 0 || count > 4096 || texture->ImageSize < count * 4)
        return false;
    for (uint32_t i = 0; i < count; i++)
        if (texels[i * 4 + 3] != 0xFF)
            return false;
    return true;
}

// Whether a package's top-level object is a picture that will cover the whole screen opaquely:
// drawn unblended (or blended at full alpha with a texture all opaque) with the alpha test off, not
// clipped, an upright rectangle over the 640 x 480 screen, and drawn before (so its render object
// and quad exist).
bool CoversScreenOpaquely(FEObject *o)
{
    if (o->Type != FE_OBJECT_IMAGE || (o->Flags & (FE_OBJ_HIDDEN | FE_OBJ_NOT_DRAWN)) != 0)
        return false;
    if (o->Render == nullptr || o->Render->FirstPoly == nullptr)
        return false;
    int32_t colour[4];
    float full[16];
    // Slot 0, because CoversScreen passes only objects at the top of a package, outside any group.
    ScreenTransform(o, 0, 1.0f, full, colour);
    // The same depth rule as in Collect: an object whose depth is not above 0 is not drawn and so
    // cannot cover anything.
    if (colour[3] == 0 || !(Prop(o, FE_PROP_POSITION, 3, kZero)[2] + Prop(o, FE_PROP_PIVOT, 3, kZero)[2] > 0.0f))
        return false;
    const TextureInfo *texture = eFindTextureInfo(o->ResourceHandle);
    if (texture == nullptr || (texture->BlendMode != 0 && texture->BlendMode != 1) || texture->AlphaTest == 1 ||
        RenderMode(texture) != FE_RENDER_MODE_NORMAL)
        return false;
    float c[4][3];
    for (int i = 0; i < 4; i++)
        Apply(full, kUnitCorners[i], c[i]);
    // The comparison is exact, since even a slightly turned picture could leave a corner of the
    // screen bare.
    const bool upright = c[0][1] == c[1][1] && c[2][1] == c[3][1] && c[0][0] == c[3][0] && c[1][0] == c[2][0];
    if (!upright)
        return false;
    const float x0 = std::fmin(c[0][0], c[1][0]), x1 = std::fmax(c[0][0], c[1][0]);
    const float y0 = std::fmin(c[0][1], c[2][1]), y1 = std::fmax(c[0][1], c[2][1]);
    // A picture of size 640 x 480 at the origin runs from 320 - 320 = 0 to 640 and from 240 - 240
    // = 0 to 480, which just passes. The negated form makes a NaN corner fail.
    if (!(x0 <= 0.0f && y0 <= 0.0f && x1 >= 640.0f && y1 >= 480.0f))
        return false;
    return texture->BlendMode == 0 || (colour[3] >= 255 && AllTexelsOpaque(texture));
}

// Whether the packages drawn over the world this frame hide all of it (see the link).
bool CoversScreen()
{
    if (gFEngine == nullptr || sRenderer == nullptr || gAdapterQuirk != 0)
        return false;
    // A frame that had to leave objects out might leave this one out too.
    const FEngRenderStats &last = sRenderer->Stats;
    if (last.ItemsDropped != 0 || last.GroupsDropped != 0 || last.BucketDropped != 0)
        return false;
    for (FEPackage *p = gFEngine->FirstActive; p != nullptr; p = p->Next)
    {
        if (!FEngDecideRenderGate(p, true))
            continue;
        for (FEObject *o = p->FirstObject; o != nullptr; o = o->Next)
            if (CoversScreenOpaquely(o))
                return true;
    }
    return false;
}

void RenderBeforeWorld()
{
    if (gFEngine != nullptr)
        FEngRenderMagazineBack(gFEngine);
}

// Textures came or went: the fonts look theirs up again, and every object is built anew on its
// next draw, so that none keeps drawing without the texture that has arrived, or with one whose
// pixels are gone.
void RefreshFrontEndTextures(TexturePack *pack, bool loaded)
{
    RefreshFontTextures(pack, loaded);
    if (sRenderer == nullptr)
        return;
    // Only the built mark goes; the old quads stay until DrawObject frees them. Records in the
    // free list are marked too, which does not matter because DrawObject clears a record when it
    // takes one.
    for (FERenderObject &ro : sRenderer->Objects.Slots)
        ro.Flags &= ~2u;
}

} // namespace

FEngPolySink gFEngPolySink = DrawToDevice;
// The graphs' line sink: the renderer installs its line queue here when it is made.
FEGraphLineSink gFEGraphLineSink = nullptr;

namespace
{
// The line graphs' lines of the frame, drawn over the packages when the front end draws.
struct QueuedLine
{
    float X0, Y0, X1, Y1;
    uint32_t Colour;
};
QueuedLine sLines[FE_QUEUED_LINES];
int sLineCount = 0;

void QueueGraphLine(float x0, float y0, float x1, float y1, uint32_t colour)
{
    // Lines beyond FE_QUEUED_LINES are dropped. The rest wait for DrawQueuedLines, which
    // FEngRenderPackages calls after the packages.
    if (sLineCount < FE_QUEUED_LINES)
        sLines[sLineCount++] = {x0, y0, x1, y1, colour};
}

void DrawQueuedLines()
{
    TextureInfo *white = sLineCount > 0 ? eFindTextureInfo(bStringHash("WHITE16X16_NOALPHA")) : nullptr;
    for (int i = 0; i < sLineCount; i++)
        eDrawClipLine(sLines[i].X0, sLines[i].Y0, sLines[i].X1, sLines[i].Y1, sLines[i].Colour, white);
    // Emptied after each drawing, so a graph has to queue its lines again for the next frame.
    sLineCount = 0;
}
} // namespace

int FEngQueuedLineCount()
{
    return sLineCount;
}

void FEngCreateRenderer()
{
    if (sRenderer != nullptr)
        return;
    // The empty parentheses zero the object first, so the slots start without an owner or a clip
    // object.
    sRenderer = new FEngRenderer();
    gFEGraphLineSink = QueueGraphLine;
    sLineCount = 0;
    // The pools hand out nothing until Reset has filled their free lists.
    sRenderer->Objects.Reset();
    sRenderer->Polys.Reset();
    for (int b = 0; b < FE_DEPTH_BUCKETS; b++)
        sRenderer->BucketFirst[b] = sRenderer->BucketLast[b] = nullptr;
}

FEngRenderer *FEngGetRenderer()
{
    return sRenderer;
}

namespace
{

// Finds the object under `first`, composing the transforms of the groups on the way as drawing
// does; its Position through them goes to `out`.
bool FindThroughGroups(const FEObject *first, const FEObject *object, const float *enclosing, float *out)
{
    for (const FEObject *o = first; o != nullptr; o = o->Next)
    {
        if (o == object)
        {
            Apply(enclosing, Prop(o, FE_PROP_POSITION, 3, kZero), out);
            return true;
        }
        if (o->Type == FE_OBJECT_GROUP && o->FirstChild != nullptr)
        {
            float local[16], composed[16];
            int32_t colour[4];
            // Slot 0 gives the group's own transform alone. The chain is composed here instead of
            // through the slots, so the search neither depends on a draw nor disturbs one.
            ObjectTransform(o, 0, 1.0f, local, colour);
            Multiply(enclosing, local, composed);
            if (FindThroughGroups(o->FirstChild, object, composed, out))
                return true;
        }
    }
    return false;
}

} // namespace

bool FEngObjectScreenPosition(const FEPackage *package, const FEObject *object, float *x, float *y)
{
    if (object == nullptr)
        return false;
    float identity[16], p[3];
    Identity(identity);
    // Without a package, or when the object is not in it, the object's own Position is the answer.
    // The result keeps the front end's origin at the centre: the (320, 240) of ScreenTransform is
    // not added.
    if (package == nullptr || !FindThroughGroups(package->FirstObject, object, identity, p))
        std::memcpy(p, Prop(object, FE_PROP_POSITION, 3, kZero), sizeof(p));
    *x = p[0];
    *y = p[1];
    return true;
}

void FEngDestroyRenderer()
{
    if (sRenderer == nullptr)
        return;
    delete sRenderer->Overflow;
    delete sRenderer;
    sRenderer = nullptr;
    // Cleared only while it is still this renderer's own queue, so a sink installed by other code
    // stays.
    if (gFEGraphLineSink == QueueGraphLine)
        gFEGraphLineSink = nullptr;
    sLineCount = 0;
}

void FEngReleaseRenderObject(FEObject *o)
{
    if (o == nullptr || o->Render == nullptr || sRenderer == nullptr)
        return;
    // The quads go back first, because their list hangs from the render object that is given back
    // next.
    FreePolys(o->Render);
    sRenderer->Objects.Give(o->Render);
    o->Render = nullptr;
}

void FEngRenderPackages(FEngine *engine)
{
    if (sRenderer == nullptr || engine == nullptr)
        return;
    sRenderer->Stats = {};
    // Stack order: a stable insertion sort by stack index.
    FEPackage *sorted = nullptr;
    // Packages are moved one by one into a second list, which then becomes the active list. The <=
    // places a package behind those of equal index, so indices 2, 1, 2 become 1, 2, 2 with the
    // first 2 still ahead. Low indices are drawn first and end up underneath.
    while (engine->FirstActive != nullptr)
    {
        FEPackage *p = engine->FirstActive;
        engine->FirstActive = p->Next;
        FEPackage **at = &sorted;
        while (*at != nullptr && (*at)->StackIndex <= p->StackIndex)
            at = &(*at)->Next;
        p->Next = *at;
        *at = p;
    }
    engine->FirstActive = sorted;
    // Quads of one texture that come one after another go to the device as one draw.
    eBeginScreenQuadBatch();
    for (FEPackage *p = engine->FirstActive; p != nullptr; p = p->Next)
        RenderPackage(engine, p, true);
    eEndScreenQuadBatch();
    // Comes after the batch has ended, so that the lines lie over the packages' quads.
    DrawQueuedLines();
    engine->RenderDone = engine->Running;
}

void FEngRenderMagazineBack(FEngine *engine)
{
    if (sRenderer == nullptr || engine == nullptr)
        return;
    FEPackage *back = engine->FindActive(kMagazineBack);
    if (back == nullptr)
        return;
    // Background makes Collect skip groups, and the limit opens the whole node array. Both must be
    // put back afterwards, or the next normal pass would draw no groups.
    sRenderer->Background = true;
    sRenderer->NodeLimit = FE_BUCKET_NODES_BACKGROUND;
    eBeginScreenQuadBatch();
    // The false matters: in a normal pass the gate is shut for this very package.
    RenderPackage(engine, back, false);
    eEndScreenQuadBatch();
    sRenderer->Background = false;
    sRenderer->NodeLimit = FE_BUCKET_NODES;
}

bool FEngIsRerenderingMagazineBack()
{
    return sRenderer != nullptr && sRenderer->Background;
}

void FEngSetRenderGateModes(bool singlePackage, const char *onlyPackage)
{
    sSinglePackageMode = singlePackage;
    sOnlyPackageHash = onlyPackage != nullptr ? FEHashUpper(onlyPackage) : 0;
}

bool FEngDecideRenderGate(const FEPackage *package, bool normalPass)
{
    if (package == nullptr)
        return false;
    // A package without a name hashes as 0 and so fails either name filter when one is set.
    const uint32_t hash = package->Name != nullptr ? FEHashUpper(package->Name) : 0;
    if (sSinglePackageMode && hash != kSinglePackageHash)
        return false;
    if (sOnlyPackageHash != 0 && hash != sOnlyPackageHash)
        return false;
    const FEPackageData *data = package->Data;
    if (data == nullptr)
        data = FEPackageList::FindByName(package->Name);
    if (data == nullptr || data->RenderEnable == 0)
        return false;
    return !(normalPass && hash == FEHashUpper(kMagazineBack));
}

void FEngSetExtraDrawable(void (*draw)())
{
    sExtraDrawable = draw;
}

void FEngDrawCursor(int x, int y)
{
    if (sRenderer == nullptr)
        return;
    const int32_t now = TheFrameClock.RealTime4000;
    // The starting position of -100000 makes the first real pointer position count as a move.
    if (x != sRenderer->CursorX || y != sRenderer->CursorY)
    {
        sRenderer->CursorX = x;
        sRenderer->CursorY = y;
        sRenderer->CursorMoved = now;
    }
    // Time runs in 1/4000 s, so 2 * 4000 is two seconds. A pointer at rest for longer is not
    // drawn, except in the front end.
    if (now - sRenderer->CursorMoved > 2 * 4000 && !eIsInFrontEnd())
        return;
    TextureInfo *texture = eFindTextureInfo(FE_CURSOR_TEXTURE_HASH);
    if (texture == nullptr)
        return;
    ePoly poly;
    std::memset(&poly, 0, sizeof(poly));
    // The pointer position lies 12 right of and 6 below the picture's upper left corner: at (100,
    // 100) the quad starts at (88, 94).
    const float x0 = (float)(x - 12), y0 = (float)(y - 6);
    const float x1 = x0 + (float)texture->Width, y1 = y0 + (float)texture->Height;
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++)
    {
        poly.Corners[i][0] = corners[i][0];
        poly.Corners[i][1] = corners[i][1];
        poly.Corners[i][2] = 1.0f;
        poly.UVs[i][0] = uvs[i][0];
        poly.UVs[i][1] = uvs[i][1];
        PackInto(poly.Colours[i], 0xFF808080u);
    }
    poly.Kind = (char)FE_RENDER_MODE_NORMAL;
    gFEngPolySink(poly, texture, false);
}

uint32_t FEngPackColour(const int32_t *c)
{
    // The channels come in as blue, green, red, alpha and are packed with red in the lowest byte.
    // Colours are halved, alpha is not: (255, 128, 0, 255) gives 0xFF7F4000. The masks keep a
    // channel outside 0..255 from reaching its neighbours.
    const uint32_t b = (uint32_t)c[0] & 0xFF, g = (uint32_t)c[1] & 0xFF, r = (uint32_t)c[2] & 0xFF;
    const uint32_t a = (uint32_t)c[3] & 0xFF;
    return a << 24 | (b / 2) << 16 | (g / 2) << 8 | r / 2;
}

int FEngPaddedSize(int n)
{
    // The smallest power of two that is not below n, and at least 2: 1 gives 2, 100 gives 128, and
    // 128 stays 128.
    int p = 2;
    while (p < n)
        p *= 2;
    return p;
}

int FEngDepthBucket(float z)
{
    // One bucket per whole unit of depth: 3.7 goes to 3. Zero, negative and NaN depths share
    // bucket 0. Large values are caught before the cast, because converting a float that does not
    // fit an int is undefined.
    if (!(z > 0.0f))
        return 0;
    if (z >= 255.0f)
        return 255;
    return (int)z;
}

// A track may leave any value in a colour channel, not only 0..255: the product is taken in 64 bits,
// so it never overflows, and the result keeps the low 32 bits (the packed colour keeps the low byte).
int32_t FEngComposeChannel(int32_t slot, int32_t object)
{
    // Adding 128 rounds to the nearest. The neutral factor is 256, not 255: 255 with 255 gives
    // 65153 >> 8 = 254, so nested white groups darken a little at each level, while 128 with 255
    // gives 32768 >> 8 = 128.
    return (int32_t)(((int64_t)slot * object + 128) >> 8);
}

void FEngComputeClipRegion(const float c[4][2], FEClipRegion *region)
{
    std::memset(region, 0, sizeof(*region));
    const float e = 0.001f;
    // The small tolerance keeps rounding in the transforms from turning an upright outline into
    // the slower plane form.
    auto near = [e](float a, float b) { return std::fabs(a - b) <= e; };
    const bool upright = near(c[0][1], c[1][1]) && near(c[1][0], c[2][0]) && near(c[2][1], c[3][1]) &&
                         near(c[3][0], c[0][0]);
    // A quarter turn swaps which edges are vertical, yet the outline is still a rectangle along
    // the axes.
    const bool turned = near(c[0][0], c[1][0]) && near(c[1][1], c[2][1]) && near(c[2][0], c[3][0]) &&
                        near(c[3][1], c[0][1]);
    if (upright || turned)
    {
        float left = c[0][0], right = c[0][0], top = c[0][1], bottom = c[0][1];
        for (int i = 1; i < 4; i++)
        {
            left = std::fmin(left, c[i][0]);
            right = std::fmax(right, c[i][0]);
            top = std::fmin(top, c[i][1]);
            bottom = std::fmax(bottom, c[i][1]);
        }
        region->Flags = FE_CLIP_RECTANGLE;
        region->Distances[0] = top;
        region->Distances[1] = right;
        region->Distances[2] = bottom;
        region->Distances[3] = left;
        return;
    }
    const float cx = (c[0][0] + c[1][0] + c[2][0] + c[3][0]) * 0.25f;
    const float cy = (c[0][1] + c[1][1] + c[2][1] + c[3][1]) * 0.25f;
    for (int i = 0; i < 4; i++)
    {
        const float *a = c[i], *b = c[(i + 1) % 4];
        float nx = a[1] - b[1], ny = b[0] - a[0];
        const float length = std::sqrt(nx * nx + ny * ny);
        // An edge of no length keeps a zero normal and distance 0, which passes the tolerance in
        // FEngClipPolygon and so cuts nothing.
        if (length > 0.0f)
        {
            nx /= length;
            ny /= length;
        }
        // The normal may point either way; this turns it towards the centre, so that positive
        // means inside.
        if (nx * (cx - a[0]) + ny * (cy - a[1]) < 0.0f)
        {
            nx = -nx;
            ny = -ny;
        }
        region->Planes[i][0] = nx;
        region->Planes[i][1] = ny;
        // Makes the sum in Inside zero on the edge. For the corners (0, -10), (10, 0), (0, 10),
        // (-10, 0), the first edge has the normal (-0.707, 0.707) and distance 7.07, so the centre
        // lies 7.07 inside.
        region->Distances[i] = -(nx * a[0] + ny * a[1]);
    }
}

namespace
{

// How far inside edge k of the region a vertex lies (negative: outside).
float Inside(const FEClipRegion &r, int k, const FEClipVertex &v)
{
    if (r.Flags & FE_CLIP_RECTANGLE)
    {
        switch (k)
        {
        case 0: return v.X - r.Distances[3];   // left
        case 1: return v.Y - r.Distances[0];   // top
        case 2: return r.Distances[1] - v.X;   // right
        default: return r.Distances[2] - v.Y;  // bottom
        }
    }
    return r.Planes[k][0] * v.X + r.Planes[k][1] * v.Y + r.Planes[k][2] * v.Z + r.Distances[k];
}

FEClipVertex Lerp(const FEClipVertex &a, const FEClipVertex &b, float t)
{
    FEClipVertex v;
    v.X = a.X + (b.X - a.X) * t;
    v.Y = a.Y + (b.Y - a.Y) * t;
    v.Z = a.Z + (b.Z - a.Z) * t;
    v.U = a.U + (b.U - a.U) * t;
    v.V = a.V + (b.V - a.V) * t;
    for (int i = 0; i < 4; i++)
        v.Colour[i] = a.Colour[i] + (b.Colour[i] - a.Colour[i]) * t;
    return v;
}

} // namespace

int FEngClipPolygon(const FEClipRegion &region, const FEClipVertex *in, int count, FEClipVertex *out)
{
    // The working arrays are sized for a quad cut by four edges, so larger input is refused; 0
    // vertices means nothing to draw.
    if (count < 0 || count > 4)
        return 0;
    // Each edge adds at most one vertex: four edges take a quad to at most eight.
    FEClipVertex a[FE_CLIP_MAX_VERTICES], b[FE_CLIP_MAX_VERTICES];
    std::memcpy(a, in, sizeof(FEClipVertex) * (size_t)count);
    int n = count;
    // Plane regions keep a vertex that lies less than half a unit outside; rectangles cut exactly.
    const float tolerance = (region.Flags & FE_CLIP_RECTANGLE) ? 0.0f : -0.5f;
    for (int k = 0; k < 4 && n > 0; k++)
    {
        int m = 0;
        for (int i = 0; i < n; i++)
        {
            // Looks at the polygon's edge from the previous vertex to this one; for i = 0 the
            // previous is the last, which closes the outline.
            const FEClipVertex &from = a[(i + n - 1) % n], &to = a[i];
            const float df = Inside(region, k, from), dt = Inside(region, k, to);
            const bool fromIn = (region.Flags & FE_CLIP_RECTANGLE) ? df >= 0.0f : df > tolerance;
            const bool toIn = (region.Flags & FE_CLIP_RECTANGLE) ? dt >= 0.0f : dt > tolerance;
            // The crossing point goes in before the vertex itself, which keeps the outline in
            // order. In a rectangle, from 10 outside to 30 inside gives t = -10 / (-10 - 30) =
            // 0.25. The two ends fall on different sides, so df and dt differ and the division is
            // never by zero.
            if (fromIn != toIn && m < FE_CLIP_MAX_VERTICES)
                b[m++] = Lerp(from, to, df / (df - dt));
            if (toIn && m < FE_CLIP_MAX_VERTICES)
                b[m++] = to;
        }
        // What one edge leaves is the input for the next; the loop stops early when nothing is
        // left.
        std::memcpy(a, b, sizeof(FEClipVertex) * (size_t)m);
        n = m;
    }
    std::memcpy(out, a, sizeof(FEClipVertex) * (size_t)n);
    return n;
}

FEngRenderStats FEngGetRenderStats()
{
    FEngRenderStats s = {};
    if (sRenderer == nullptr)
        return s;
    s = sRenderer->Stats;
    // The pool figures are read at the moment of the call, while the counters copied above were
    // gathered during drawing.
    s.PolysInUse = sRenderer->Polys.InUse();
    s.OverflowExists = sRenderer->Overflow != nullptr;
    s.OverflowInUse = sRenderer->Overflow != nullptr ? sRenderer->Overflow->InUse() : 0;
    s.RenderObjects = sRenderer->Objects.InUse();
    return s;
}

void FEngStartPackageMovie(FEPackage *package)
{
    FEObject *movie = nullptr;
    FEForEachObject(package, FirstMovie, &movie);
    if (movie == nullptr)
        return;
    // With movies switched off no player is made: the movie is over as soon as it starts.
    if (gMoviesSwitchedOff)
    {
        // Screens get the same message as after a movie that played to its end, so one waiting for
        // it is not left hanging.
        MovieFinished();
        return;
    }
    char path[300];
    FEMoviePath(movie->MovieName != nullptr ? movie->MovieName : "", GetCurrentLanguage(), path, sizeof(path));
    // A movie whose file cannot be opened is over at once too.
    if (!MoviePlayerStart(path))
    {
        MovieFinished();
        return;
    }
    // Set only once the player has started, so a failed start leaves both flags alone.
    gMovieQueueFinished = 0;
    SetMoviePlaying(true);
}

void FEngStopPackageMovie(FEPackage *package)
{
    FEObject *movie = nullptr;
    FEForEachObject(package, FirstMovie, &movie);
    if (movie == nullptr || !IsMoviePlaying())
        return;
    // Stopping this way sends no finish message, unlike an end noticed by FEngUpdateMovie.
    MoviePlayerStop();
    SetMoviePlaying(false);
}

void FEngUpdateMovie()
{
    if (!IsMoviePlaying())
        return;
    // The movie moves on by the frame's time step (its clock reads no other), then the player
    // is asked whether it has ended. Its answer goes on the input recording; a played-back
    // recording answers instead.
    MoviePlayerUpdate(TheFrameClock.TimeStep);
    const uint32_t ended = JoylogValue(MoviePlayerIsPlaying() ? 0u : 1u, 4, JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS);
    if (ended == 0)
        return;
    // The player is stopped and the flag cleared before the message goes out. In the other order,
    // a movie started in answer to the message would be stopped at once.
    MoviePlayerStop();
    SetMoviePlaying(false);
    MovieFinished();
}

bool FEngIsMoviePlaying()
{
    return IsMoviePlaying();
}

void InstallFEngRenderPassLinks()
{
    // The render passes and the texture packs reach the functions local to this code only through
    // these links.
    gRenderPassLinks.FEngRenderBeforeWorld = RenderBeforeWorld;
    gRenderPassLinks.FEngRenderAfterWorld = RenderAfterWorld;
    gRenderPassLinks.FEngCoversScreen = CoversScreen;
    gTexturePackLinks.RefreshFrontEndTextures = RefreshFrontEndTextures;
}
