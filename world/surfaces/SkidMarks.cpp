/*
 * Stores the strips that skidding leaves on the ground and draws them per view. A SkidMaker feeds
 * points to its current SkidSet, which merges nearly straight steps and hands over to a new set
 * when it is full or the surface or kind changes. Each set is listed globally and, when a cell
 * could be had, in the SkidCell of its first point, which lets DrawSkids reject many sets at once.
 * Both lists keep recently used entries at the front, and when a pool is full the tail is
 * recycled. The pools must be set up first; without them no marks are made.
 */
#include "world/surfaces/SkidMarks.h"

#include "base/SlotPool.h"
#include "base/WorldTime.h"
#include "world/scenery/SceneryDraw.h"
#include "world/surfaces/SurfaceType.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <cstring>
#include <new>

static SlotPool *sSetPool;
static SlotPool *sCellPool;
static void *sSkidTextures[SURFACE_TYPE_COUNT];
static bTList<SkidCell> sCells;
static bTList<SkidSet> sSets;

bTList<SkidCell> &GetSkidCellList()
{
    return sCells;
}

bTList<SkidSet> &GetSkidSetList()
{
    return sSets;
}

int CountSkidCells()
{
    return sCells.CountElements();
}

int CountSkidSets()
{
    return sSets.CountElements();
}

void InitSkids(int setCount)
{
    if (sSetPool == nullptr)
    {
        sSetPool = bNewSlotPool((int)sizeof(SkidSet), setCount > 0 ? setCount : 1, "SkidSetSlotPool", 0);
        // The pool must not grow: a full pool is what makes NewSkidSet recycle its oldest set.
        sSetPool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
    // Runs on every call, so a repeated InitSkids looks the textures up again but keeps the
    // existing pool and its size.
    for (int i = 0; i < SURFACE_TYPE_COUNT; i++)
    {
        const SurfaceType *s = GetSurfaceType(i);
        sSkidTextures[i] = s != nullptr && s->SkidTextureName != nullptr && gWorldRenderLinks.FindTexture != nullptr
                               ? gWorldRenderLinks.FindTexture(s->SkidTextureName)
                               : nullptr;
    }
}

void InitSkidCells()
{
    if (sCellPool == nullptr)
        sCellPool = bNewSlotPool((int)sizeof(SkidCell), SKID_CELLS, "ClanSlotPool", 0);
}

void FreeSkidSet(SkidSet *set)
{
    SlotPool::Free(sSetPool, set);
}

void FreeSkidCell(SkidCell *cell)
{
    SlotPool::Free(sCellPool, cell);
}

// Takes a set out of everything: the set list, its maker, its cell's list; then
// returns its slot.
static void ReleaseSet(SkidSet *set)
{
    sSets.Remove(set);
    // The maker may already be on a newer set, which must stay current, so it is cleared only if
    // it still points here.
    if (set->Maker != nullptr && set->Maker->Current == set)
        set->Maker->Current = nullptr;
    set->Maker = nullptr;
    if (set->Cell != nullptr && set->CellNode != nullptr)
        set->Cell->Sets.Remove(set->CellNode);
    FreeSkidSet(set);
}

void SkidCell::ReleaseSets()
{
    // ReleaseSet unlinks the set through its CellNode, which removes the head node and lets this
    // loop end.
    while (!Sets.IsEmpty())
    {
        SkidSet *set = (SkidSet *)Sets.GetHead()->GetObject();
        ReleaseSet(set);
    }
}

void ShutdownSkids()
{
    // Sets are released one by one before the pool goes, so that no maker or cell keeps a pointer
    // into it.
    while (!sSets.IsEmpty())
        ReleaseSet(sSets.GetHead());
    if (sSetPool != nullptr)
        bDeleteSlotPool(sSetPool);
    sSetPool = nullptr;
    std::memset(sSkidTextures, 0, sizeof(sSkidTextures));
}

void ReleaseSkidCells()
{
    while (!sCells.IsEmpty())
    {
        SkidCell *cell = sCells.RemoveHead();
        cell->ReleaseSets();
        FreeSkidCell(cell);
    }
}

void ShutdownSkidCells()
{
    ReleaseSkidCells();
    if (sCellPool != nullptr)
        bDeleteSlotPool(sCellPool);
    sCellPool = nullptr;
}

// Cells are 64 units square: 65536 steps per unit shifted right by 22 leaves one step per 64
// units. The shift rounds down, so x = 130 gives 2 and y = -1 gives -1, and together they make
// 0xFFFF0002. Coordinates must stay within 32768 of zero to fit the 32-bit conversion.
uint32_t GetSkidCellKey(float x, float y)
{
    const uint32_t cy = (uint32_t)(((int32_t)(y * 65536.0f)) >> 22);
    const uint32_t cx = (uint32_t)(((int32_t)(x * 65536.0f)) >> 22);
    return (cy << 16) | (cx & 0xFFFF);
}

static void GrowBox(bVector3 *min, bVector3 *max, const bVector3 &p, float margin)
{
    min->x = bMin(min->x, p.x - margin);
    min->y = bMin(min->y, p.y - margin);
    min->z = bMin(min->z, p.z - margin);
    max->x = bMax(max->x, p.x + margin);
    max->y = bMax(max->y, p.y + margin);
    max->z = bMax(max->z, p.z + margin);
}

SkidCell *FindSkidCell(const bVector3 &position)
{
    const uint32_t key = GetSkidCellKey(position.x, position.y);
    for (SkidCell *c = sCells.GetHead(); c != sCells.EndOfList(); c = c->GetNext())
    {
        if (c->Key != key)
            continue;
        c->LastUsed = gWorldTime.Ticks60;
        sCells.Remove(c);
        sCells.AddHead(c);
        return c;
    }
    if (sCellPool == nullptr)
        return nullptr;
    if (sCellPool->IsFull() && !sCells.IsEmpty())
    {
        // Every use moves a cell to the front, so the tail is the one unused for longest. Its sets
        // go first because they point back to it.
        SkidCell *oldest = sCells.RemoveTail();
        oldest->ReleaseSets();
        FreeSkidCell(oldest);
    }
    SkidCell *c = (SkidCell *)SlotPool::Malloc(sCellPool);
    if (c == nullptr)
        return nullptr;
    // The slot is raw memory, so the list has to be constructed before a set can be added.
    new (&c->Sets) bPList();
    c->Key = key;
    c->LastUsed = gWorldTime.Ticks60;
    c->Made = position;
    c->BoxMin = c->BoxMax = position;
    sCells.AddHead(c);
    return c;
}

SkidSet *NewSkidSet(SkidMaker *maker, const SkidCar *car, const bVector3 &point, const bVector3 &side, int surface,
                    float intensity)
{
    if (sSetPool == nullptr)
        return nullptr;
    if (sSetPool->IsFull() && !sSets.IsEmpty())
        ReleaseSet(sSets.GetTail());
    SkidSet *set = (SkidSet *)SlotPool::Malloc(sSetPool);
    if (set == nullptr)
        return nullptr;
    std::memset((void *)set, 0, sizeof(*set));
    set->Surface = surface;
    set->Maker = maker;
    set->Car = car;
    set->MarkKind = car != nullptr && (car->ViewFlags & 0x6) == 0x6;
    set->Start = point;
    set->BoxMin = set->BoxMax = point;
    set->Centre = point;
    // This may recycle a cell and release its sets. The new set is in no list yet, so it cannot be
    // among them.
    set->Cell = FindSkidCell(point);
    if (set->Cell != nullptr)
        set->CellNode = set->Cell->Sets.AddTail(set);
    set->AddPoint(point, side, false, intensity);
    sSets.AddHead(set);
    return set;
}

// Packs a side component in steps of 1/64: 0.5 becomes 32, and anything from 127/64 up is held at
// 127. Readers divide by 64 to undo it.
static int8_t SideByte(float v)
{
    return (int8_t)bClamp((int)(v * 64.0f), -128, 127);
}

// Returns 1 only when a further point is needed and the set is full, leaving the set unchanged. A
// point dropped at a sharp turn returns 0.
int SkidSet::AddPoint(const bVector3 &point, const bVector3 &side, bool, float intensity)
{
    bVector3 step(0.0f, 0.0f, 0.0f);
    float length = 0.0f;
    bool replaceLast = false;
    if (Count > 0)
    {
        const SkidPoint &last = Points[Count - 1];
        step = point - bVector3(last.X, last.Y, last.Z);
        length = bLength(step);
        // A point on the last one only moves nothing: it takes the last one's place.
        replaceLast = length == 0.0f;
    }
    if (Count > 1 && !replaceLast)
    {
        const bVector3 unit = step * (1.0f / length);
        const float g = length + AccumulatedLength;
        // h is 1 minus the cosine of the turn, so 0.2 is a bend of about 37 degrees. The direction
        // compared with is the one saved when the last point was first added.
        const float h = 1.0f - bDot(unit, PreviousDirection);
        if (h > 0.2f)
        {
            // The strip turns too sharply: the maker starts a new set next time.
            if (Maker != nullptr && Maker->Current == this)
                Maker->Current = nullptr;
            Maker = nullptr;
            return 0;
        }
        // The last point slides forward while its segment is at most 3 long and either under 0.25
        // or nearly straight. With straight steps of 1, the second and third steps stretch the
        // segment to 2 and 3; the fourth would make 4, so a new point starts.
        if (g <= 3.0f && (g < 0.25f || h < 0.002f))
        {
            replaceLast = true;
            AccumulatedLength = g;
        }
    }
    if (!replaceLast)
    {
        if (Count == SKID_SET_POINTS)
            return 1;
        Count++;
        if (Count > 1)
        {
            PreviousDirection = step * (1.0f / length);
            AccumulatedLength = length;
        }
    }
    SkidPoint &p = Points[Count - 1];
    p.X = point.x;
    p.Y = point.y;
    p.Z = point.z;
    p.SideX = SideByte(side.x);
    p.SideY = SideByte(side.y);
    p.SideZ = SideByte(side.z);
    p.Alpha = (uint8_t)bClamp((int)(intensity * 255.0f), 0, 255);
    GrowBox(&BoxMin, &BoxMax, point, length);
    if (Cell != nullptr)
    {
        // The cell's box follows the whole set, so it can reach beyond the cell's own square.
        GrowBox(&Cell->BoxMin, &Cell->BoxMax, BoxMin, 0.0f);
        GrowBox(&Cell->BoxMin, &Cell->BoxMax, BoxMax, 0.0f);
    }
    Centre = (BoxMin + BoxMax) * 0.5f;
    return 0;
}

void SkidMaker::Add(const SkidCar *car, const bVector3 &point, const bVector3 &side, int surface, float intensity)
{
    if (car != nullptr && bDistBetween(car->Position, point) > 4.0f)
        return;
    if (Current == nullptr)
    {
        Current = NewSkidSet(this, car, point, side, surface, intensity);
        return;
    }
    const bool markKind = car != nullptr && (car->ViewFlags & 0x6) == 0x6;
    // AddPoint may have cleared Current at a sharp turn and returned 0; returning here keeps the
    // code below from using it.
    if (markKind == Current->MarkKind && surface == Current->Surface && Current->AddPoint(point, side, false, intensity) == 0)
        return;
    // The strip goes on from the old set's last point.
    SkidSet *old = Current;
    const SkidPoint &last = old->Points[old->Count - 1];
    // Copied out because NewSkidSet may recycle the old set's slot when the pool is full.
    const bVector3 lastPoint(last.X, last.Y, last.Z);
    const bVector3 lastSide(last.SideX / 64.0f, last.SideY / 64.0f, last.SideZ / 64.0f);
    old->Maker = nullptr;
    Current = nullptr;
    SkidSet *fresh = NewSkidSet(this, car, lastPoint, lastSide, surface, last.Alpha / 255.0f);
    if (fresh == nullptr)
        return;
    // With one point in the set there is no direction to compare yet, so this point cannot be
    // refused as a turn.
    fresh->AddPoint(point, side, false, intensity);
    Current = fresh;
}

// Call this before a maker goes away, since a set writes through its Maker pointer. The marks stay
// until their set is released.
void SkidMaker::Detach()
{
    if (Current != nullptr && Current->Maker == this)
        Current->Maker = nullptr;
    Current = nullptr;
}

void SkidSet::Draw(int view, int fade) const
{
    void *texture = Surface >= 0 && Surface < SURFACE_TYPE_COUNT ? sSkidTextures[Surface] : nullptr;
    if (texture == nullptr || Count < 2 || gWorldRenderLinks.DrawQuad == nullptr)
        return;
    for (int i = 0; i + 1 < Count; i++)
    {
        const SkidPoint *pair[2] = {&Points[i], &Points[i + 1]};
        bVector3 corners[4];
        uint8_t alphas[4];
        const uint32_t colours[4] = {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u};
        for (int k = 0; k < 2; k++)
        {
            const SkidPoint &p = *pair[k];
            const bVector3 centre(p.X, p.Y, p.Z + 0.05f);
            const bVector3 side(p.SideX / 64.0f, p.SideY / 64.0f, p.SideZ / 64.0f);
            // Fade is taken off before halving: 200 with a fade of 50 gives 75, and a point weaker
            // than the fade becomes fully clear.
            const uint8_t alpha = p.Alpha < fade ? 0 : (uint8_t)((p.Alpha - fade) / 2);
            // Corners in strip order: this point's left and right, then the next point's right and left.
            corners[k == 0 ? 0 : 3] = centre - side;
            corners[k == 0 ? 1 : 2] = centre + side;
            alphas[k == 0 ? 0 : 3] = alphas[k == 0 ? 1 : 2] = alpha;
        }
        gWorldRenderLinks.DrawQuad(view, texture, corners, colours, alphas);
    }
}

void DrawSkids(int view)
{
    WorldViewInfo info;
    std::memset(&info, 0, sizeof(info));
    if (gWorldRenderLinks.GetViewInfo == nullptr || !gWorldRenderLinks.GetViewInfo(view, &info))
        return;
    const bVector3 camera(info.CameraX, info.CameraY, info.CameraZ);
    const uint32_t viewBit = 1u << (view & 31);
    for (SkidCell *c = sCells.GetHead(); c != sCells.EndOfList();)
    {
        // Taken now because the cell may move to the front below, and following it from there
        // would walk the list again.
        SkidCell *next = c->GetNext();
        const bVector3 centre = (c->BoxMin + c->BoxMax) * 0.5f;
        const float radius = bLength(c->BoxMax - c->BoxMin) * 0.5f;
        const bool inView = gWorldRenderLinks.GetVisibleState == nullptr ||
                            gWorldRenderLinks.GetVisibleState(view, &c->BoxMin, &c->BoxMax) != 0;
        if (ProjectedSizeInView(info, centre, radius) <= 10.0f || !inView)
        {
            c = next;
            continue;
        }
        // A visible cell is refreshed only after 300 ticks, which saves relinking it on every draw
        // while still keeping it away from the tail.
        if (gWorldTime.Ticks60 - c->LastUsed > 300)
        {
            c->LastUsed = gWorldTime.Ticks60;
            sCells.Remove(c);
            sCells.AddHead(c);
        }
        for (bPNode *n = c->Sets.GetHead(); n != c->Sets.EndOfList();)
        {
            bPNode *nextNode = n->GetNext();
            SkidSet *set = (SkidSet *)n->GetObject();
            n = nextNode;
            if (set->Car != nullptr && (set->Car->ViewMask & viewBit) == 0)
                continue;
            if (gWorldRenderLinks.GetVisibleState != nullptr &&
                gWorldRenderLinks.GetVisibleState(view, &set->BoxMin, &set->BoxMax) == 0)
                continue;
            const float distance = bDistBetween(camera, set->Centre);
            const float x = distance > 0.0f ? info.ProjectionScale / distance : info.ProjectionScale;
            if (x <= 4.0f)
                continue;
            // Between 10 and 4 the marks fade out: x = 7 gives 256 - 128 = 128. Exactly 4 was
            // skipped above, so the result stays below 256 and fits the byte.
            const int fade = x > 10.0f ? 0 : (uint8_t)(int)(256.0f - (x - 4.0f) * 256.0f / 6.0f);
            set->Draw(view, fade);
            // Drawn sets move to the front so that NewSkidSet recycles unseen ones first. The walk
            // follows the cell's list, which this does not touch.
            sSets.Remove(set);
            sSets.AddHead(set);
        }
        c = next;
    }
}
