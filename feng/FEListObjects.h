#pragma once
// List objects: the List, a grid of cells with column widths and row heights that scrolls
// smoothly, and the Code List, a window of visible cells onto a larger grid of data. Both are
// read from package files, updated by the package tick and scrolled by four built-in messages.
#include <cstdint>

struct FEObject;
struct FEResourceRequest;
class FEngHost;

struct FECell
{
    uint32_t Colour;       // 0xAARRGGBB
    float Scale[2];
    uint32_t Handle;
    uint32_t Param;
    uint32_t ResourceIndex; // 0xFFFFFFFF: none
    uint32_t Kind;         // 1: Value holds four words; 2: Text
    uint32_t Word7;
    uint32_t Value[4];
    uint16_t *Text;        // kind 2 (owned unless in a Code List's pool)
};

struct FEListLine
{
    float Size;
    float Start;
    uint32_t Word;
};

enum : uint32_t
{
    FE_LIST_OWNS_ARRAYS = 0x1,
    FE_LIST_MOVING = 0x2,
    FE_LIST_CLAMP = 0x4,
    FE_LIST_WRAPPED_X = 0x8,
    FE_LIST_WRAPPED_Y = 0x10,
    FE_LIST_MOVING_X = 0x20,
    FE_LIST_MOVING_Y = 0x40,
};

struct FEListData
{
    uint32_t Flags;
    uint32_t Columns, Rows;
    float VisibleWidth, VisibleHeight;
    float PosX, PosY;
    FEListLine *ColumnLines;
    FEListLine *RowLines;
    float SpeedX, SpeedY;
    uint32_t CurrentColumn, CurrentRow;
    FECell *Cells;
    float TargetX, TargetY;
    float DirX, DirY;
    float Phase, PhaseSpeed;
    // Load counters ("Lc", "Lr", "Cc").
    uint32_t NextColumn, NextRow;
    bool CellStarted;
};

enum : uint32_t
{
    FE_CODE_LIST_ALLOCATED = 0x1,
    FE_CODE_LIST_REPORT_ENDS = 0x2,
    FE_CODE_LIST_PAGE = 0x4,
    FE_CODE_LIST_WRAP = 0x8,
};

struct FECodeListData
{
    FEngHost *Host;
    uint32_t VisibleColumns, VisibleRows;
    uint32_t Flags;
    uint32_t TotalColumns, TotalRows;
    uint32_t FirstColumn, FirstRow;
    uint32_t CursorColumn, CursorRow;
    uint32_t ViewWords[2];
    FECell *Cells;
    uint32_t PoolCount, PoolLength, PoolNext;
    uint16_t **PoolTexts;
    uint16_t *PoolBuffer;
    float Phase, PhaseSpeed;
    uint32_t Fade[4];
    void (*Callback)(FEObject *list);
    void (*CellCallback)(uint32_t user, FEObject *list, uint32_t column, uint32_t row);
    uint32_t CellUser;
};

// The "CLB AT MIN" / "CLB AT MAX" notifications (FEHashUpper of the texts).
uint32_t FECodeListAtMinMessage();
uint32_t FECodeListAtMaxMessage();

FEListData *FEListCreate();
FEListData *FEListCopy(const FEListData *list);
void FEListDestroy(FEListData *list);
bool FEListReadField(FEObject *object, uint16_t tag, const uint8_t *data, uint32_t length);
void FEListComputeOffsets(FEObject *object);
void FEListScroll(FEObject *object, int columns, int rows);
void FEListUpdate(FEObject *object, int32_t dt);
void FEListAssignCellResources(FEObject *object, const FEResourceRequest *requests, uint32_t count);

FECodeListData *FECodeListCreate();
void FECodeListDestroy(FECodeListData *list);
void FECodeListCopyGrid(FEObject *to, const FEObject *from);
bool FECodeListReadField(FEObject *object, uint16_t tag, const uint8_t *data, uint32_t length);
void FECodeListSetGrid(FEObject *object, uint32_t columns, uint32_t rows);
void FECodeListSetTotals(FEObject *object, uint32_t columns, uint32_t rows);
void FECodeListSetTextPool(FEObject *object, uint32_t count, uint32_t length);
void FECodeListFillVisibleCells(FEObject *object);
void FECodeListScroll(FEObject *object, int columns, int rows);
void FECodeListUpdate(FEObject *object, int32_t dt);

// The built-in scroll messages; true when the message was one of them.
bool FEListHandleMessage(FEObject *object, uint32_t message);
