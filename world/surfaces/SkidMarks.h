#pragma once
// Skid marks: each wheel owns a skid maker; while the physics reports a skid it
// hands the maker the contact point, a sideways vector and an intensity, and the
// maker extends its current skid set (a strip of up to 8 points) or starts a new
// one. Sets live in a fixed slot pool and are grouped by the 64 x 64 cell of the
// world they start in; cells live in a small second pool. Both are recycled
// least recently used first. Once a frame per view the sets of visible cells are
// drawn as textured quads of their road surface, fading with distance.

#include "base/bList.h"
#include "base/bVector.h"

#include <cstdint>

const int SKID_SET_POINTS = 8;
const int SKID_CELLS = 40;
const float SKID_CELL_SIZE = 64.0f;

// What a skid maker needs of its car: the car fills it each frame.
struct SkidCar
{
    bVector3 Position;
    uint32_t ViewFlags;  // bits 0x2 and 0x4 together give the second mark kind
    uint32_t ViewMask;   // bit (view & 31): the car is seen in that view
};

// 16 bytes.
struct SkidPoint
{
    float X, Y, Z;
    int8_t SideX, SideY, SideZ;  // the sideways vector x 64
    uint8_t Alpha;               // intensity x 255
};

static_assert(sizeof(SkidPoint) == 16, "SkidPoint is 16 bytes");

struct SkidCell;
struct SkidMaker;

struct SkidSet : public bTNode<SkidSet>
{
    const SkidCar *Car;       // null allowed
    bool MarkKind;
    SkidCell *Cell;
    bPNode *CellNode;         // the set's node in its cell's list
    SkidMaker *Maker;         // the maker whose current set it is, or null
    int32_t Surface;
    bVector3 Start;
    bVector3 BoxMin, BoxMax;
    bVector3 PreviousDirection;
    float AccumulatedLength;
    int32_t Count;
    SkidPoint Points[SKID_SET_POINTS];
    bVector3 Centre;

    // Adds a point: 1 when the set is full (nothing stored), else 0.
    int AddPoint(const bVector3 &point, const bVector3 &side, bool fire, float intensity);
    // Draws the strip with a fade (0 none .. 255).
    void Draw(int view, int fade) const;
};

struct SkidCell : public bTNode<SkidCell>
{
    bPList Sets;
    uint32_t Key;             // floor(y / 64) << 16 | floor(x / 64) & 0xFFFF
    int32_t LastUsed;         // world tick
    bVector3 Made;
    bVector3 BoxMin, BoxMax;

    // Releases every set of the cell (their makers forget them).
    void ReleaseSets();
};

struct SkidMaker
{
    SkidSet *Current = nullptr;

    // Extends the current set, or starts a new one joined to it.
    void Add(const SkidCar *car, const bVector3 &point, const bVector3 &side, int surface, float intensity);
    // The current set forgets this maker; the next Add starts a new set.
    void Detach();
};

// World creation: the set pool with its slot count and the skid textures; the
// cell pool.
void InitSkids(int setCount);
void InitSkidCells();
// World teardown.
void ShutdownSkids();
void ShutdownSkidCells();
// Frees every cell with its sets; the pools stay (a world snapshot being read).
void ReleaseSkidCells();
// Once per view and frame: draws the sets of the visible cells.
void DrawSkids(int view);

// The cell of a position (made, recycling the least recently used, when missing).
SkidCell *FindSkidCell(const bVector3 &position);
// The cell key of a position.
uint32_t GetSkidCellKey(float x, float y);
SkidSet *NewSkidSet(SkidMaker *maker, const SkidCar *car, const bVector3 &point, const bVector3 &side, int surface,
                    float intensity);
void FreeSkidSet(SkidSet *set);
void FreeSkidCell(SkidCell *cell);

// The lists, most recently used (made or drawn) first.
bTList<SkidCell> &GetSkidCellList();
bTList<SkidSet> &GetSkidSetList();
int CountSkidCells();
int CountSkidSets();
