#include "feng/FEListObjects.h"

#include "base/StringHash.h"
#include "feng/FEFileFormat.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngineCore.h"

#include <cmath>
#include <cstring>

namespace
{

const float kPhaseSpeed = -1.0f / 720.0f;

FECell NewCell()
{
    FECell c = {};
    c.Colour = 0xFFFFFFFFu;
    c.Scale[0] = c.Scale[1] = 1.0f;
    const float one = 1.0f;
    std::memcpy(&c.Value[2], &one, 4);
    std::memcpy(&c.Value[3], &one, 4);
    return c;
}

uint16_t *CopyWide(const uint8_t *data, uint32_t length)
{
    uint32_t n = 0;
    while (n < length / 2 && (data[n * 2] | data[n * 2 + 1]) != 0)
        n++;
    uint16_t *text = new uint16_t[n + 1];
    std::memcpy(text, data, n * 2);
    text[n] = 0;
    return text;
}

void MovePhase(float *phase, float *speed, int32_t dt)
{
    *phase += (float)dt * *speed;
    if (*phase < 0.0f)
    {
        *phase = 0.0f;
        *speed = -*speed;
    }
    else if (*phase > 1.0f)
    {
        *phase = 1.0f;
        *speed = -*speed;
    }
}

void SnapToTarget(FEListData *l)
{
    l->PosX = l->TargetX;
    l->PosY = l->TargetY;
    l->Flags &= ~(FE_LIST_MOVING | FE_LIST_MOVING_X | FE_LIST_MOVING_Y);
    if (l->CurrentColumn == 0)
    {
        l->Flags &= ~FE_LIST_WRAPPED_X;
        l->PosX = 0.0f;
    }
    if (l->CurrentRow == 0)
    {
        l->Flags &= ~FE_LIST_WRAPPED_Y;
        l->PosY = 0.0f;
    }
}

// One axis of a List scroll.
void ScrollAxis(FEListData *l, int d, uint32_t n, const FEListLine *lines, uint32_t *current, float *target, float *pos,
                float visible, uint32_t wrappedFlag)
{
    if (n == 0)
        return;
    const int c = (int)*current;
    int a = c + d;
    if (l->Flags & FE_LIST_CLAMP)
    {
        if (a > (int)n - 1)
            a = (int)n - 1;
        if (a < 0)
            a = 0;
        *current = (uint32_t)a;
        *target = lines[a].Start;
    }
    else if (a < 0)
    {
        const int reached = (((int)n + a) % (int)n + (int)n) % (int)n;
        *target = lines[reached].Start;
        float p = lines[reached].Start;
        for (int i = reached; i != c; i = (i + 1) % (int)n)
            p += lines[i].Size;
        *pos = p;
        l->Flags |= wrappedFlag;
        *current = (uint32_t)reached;
    }
    else if (a < (int)n)
    {
        *current = (uint32_t)a;
        *target = lines[a].Start;
    }
    else
    {
        float t = *pos;
        for (int i = c; i < a; i++)
            t += lines[i % (int)n].Size;
        *target = t;
        l->Flags |= wrappedFlag;
        *current = (uint32_t)(a % (int)n);
    }
    float rest = 0.0f;
    for (uint32_t i = *current; i < n; i++)
        rest += lines[i].Size;
    if (rest < visible)
    {
        if (l->Flags & FE_LIST_CLAMP)
            *target -= visible - rest;
        else
            l->Flags |= wrappedFlag;
    }
}

FECell *CurrentListCell(FEListData *l)
{
    if (l->Cells == nullptr || l->Columns == 0 || l->Rows == 0)
        return nullptr;
    return &l->Cells[l->CurrentRow * l->Columns + l->CurrentColumn];
}

void FreeCellText(FECell *c)
{
    delete[] c->Text;
    c->Text = nullptr;
}

void CallCell(FEObject *object, uint32_t column, uint32_t row)
{
    FECodeListData *c = object->CodeList;
    if (c->CellCallback != nullptr)
        c->CellCallback(c->CellUser, object, column, row);
}

void Notify(FEObject *object, uint32_t message)
{
    FECodeListData *c = object->CodeList;
    if (c->Host != nullptr)
        c->Host->HostMessage(message, object, 255, nullptr);
}

uint32_t Wrap(int64_t v, uint32_t total)
{
    if (total < 2)
        return 0;
    const int64_t t = total;
    return (uint32_t)(((v % t) + t) % t);
}

// One axis of a Code List scroll; true when the window moved.
bool CodeAxis(FEObject *object, int d, uint32_t *first, uint32_t *cursor, uint32_t total, uint32_t visible)
{
    FECodeListData *c = object->CodeList;
    if (d == 0)
        return false;
    if (c->Flags & (FE_CODE_LIST_REPORT_ENDS | FE_CODE_LIST_PAGE))
    {
        if (c->Flags & FE_CODE_LIST_PAGE)
        {
            if (visible >= total)
            {
                Notify(object, FECodeListAtMinMessage());
                Notify(object, FECodeListAtMaxMessage());
                return false;
            }
            const int64_t f = (int64_t)*first + d;
            if (f < 0)
            {
                Notify(object, FECodeListAtMinMessage());
                return false;
            }
            if (f >= (int64_t)total - (int64_t)visible)
            {
                Notify(object, FECodeListAtMaxMessage());
                return false;
            }
        }
        else
        {
            const int64_t k = (int64_t)*cursor + d;
            if (k < 0)
            {
                Notify(object, FECodeListAtMinMessage());
                return false;
            }
            if (k >= (int64_t)total)
            {
                Notify(object, FECodeListAtMaxMessage());
                return false;
            }
        }
    }
    const uint32_t oldFirst = *first;
    const uint32_t oldCursor = *cursor;
    if (c->Flags & FE_CODE_LIST_WRAP)
    {
        *first = Wrap((int64_t)*first + d, total);
        *cursor = Wrap((int64_t)*cursor + d, total);
    }
    else if ((c->Flags & FE_CODE_LIST_PAGE) && (c->Flags & FE_CODE_LIST_REPORT_ENDS))
    {
        *first = Wrap((int64_t)*first + d, total);
        *cursor = *first;
    }
    else
    {
        *cursor = Wrap((int64_t)*cursor + d, total);
        if (d > 0)
        {
            const uint32_t ahead = total ? Wrap((int64_t)*cursor - *first, total) : 0;
            if (oldCursor != oldFirst && ahead >= visible)
                *first = Wrap((int64_t)*first + d, total);
        }
        else if (oldCursor == oldFirst)
            *first = *cursor;
    }
    return *first != oldFirst;
}

} // namespace

uint32_t FECodeListAtMinMessage()
{
    return FEHashUpper("CLB AT MIN");
}

uint32_t FECodeListAtMaxMessage()
{
    return FEHashUpper("CLB AT MAX");
}

FEListData *FEListCreate()
{
    FEListData *l = new FEListData();
    l->Flags = FE_LIST_CLAMP;
    l->SpeedX = l->SpeedY = 1.0f;
    l->Phase = 1.0f;
    l->PhaseSpeed = kPhaseSpeed;
    return l;
}

FEListData *FEListCopy(const FEListData *src)
{
    FEListData *l = new FEListData(*src);
    l->ColumnLines = src->Columns ? new FEListLine[src->Columns] : nullptr;
    l->RowLines = src->Rows ? new FEListLine[src->Rows] : nullptr;
    if (src->Columns)
        std::memcpy(l->ColumnLines, src->ColumnLines, sizeof(FEListLine) * src->Columns);
    if (src->Rows)
        std::memcpy(l->RowLines, src->RowLines, sizeof(FEListLine) * src->Rows);
    const uint32_t cells = src->Columns * src->Rows;
    l->Cells = cells ? new FECell[cells] : nullptr;
    for (uint32_t i = 0; i < cells; i++)
    {
        l->Cells[i] = src->Cells[i];
        if (src->Cells[i].Text != nullptr)
        {
            uint32_t n = 0;
            while (src->Cells[i].Text[n] != 0)
                n++;
            l->Cells[i].Text = new uint16_t[n + 1];
            std::memcpy(l->Cells[i].Text, src->Cells[i].Text, (n + 1) * 2);
        }
    }
    return l;
}

void FEListDestroy(FEListData *l)
{
    if (l == nullptr)
        return;
    for (uint32_t i = 0; i < l->Columns * l->Rows; i++)
        FreeCellText(&l->Cells[i]);
    delete[] l->Cells;
    delete[] l->ColumnLines;
    delete[] l->RowLines;
    delete l;
}

static void ResizeList(FEListData *l, uint32_t columns, uint32_t rows)
{
    FEListLine *cl = columns ? new FEListLine[columns]() : nullptr;
    FEListLine *rl = rows ? new FEListLine[rows]() : nullptr;
    FECell *cells = columns * rows != 0 ? new FECell[columns * rows] : nullptr;
    for (uint32_t r = 0; r < rows; r++)
        for (uint32_t c = 0; c < columns; c++)
        {
            FECell &cell = cells[r * columns + c];
            if (r < l->Rows && c < l->Columns)
            {
                cell = l->Cells[r * l->Columns + c];
                l->Cells[r * l->Columns + c].Text = nullptr;
            }
            else
                cell = NewCell();
        }
    for (uint32_t c = 0; c < columns && c < l->Columns; c++)
        cl[c] = l->ColumnLines[c];
    for (uint32_t r = 0; r < rows && r < l->Rows; r++)
        rl[r] = l->RowLines[r];
    for (uint32_t i = 0; i < l->Columns * l->Rows; i++)
        FreeCellText(&l->Cells[i]);
    delete[] l->Cells;
    delete[] l->ColumnLines;
    delete[] l->RowLines;
    l->Cells = cells;
    l->ColumnLines = cl;
    l->RowLines = rl;
    l->Columns = columns;
    l->Rows = rows;
}

bool FEListReadField(FEObject *object, uint16_t tag, const uint8_t *d, uint32_t len)
{
    FEListData *l = object->List;
    FECell *cell = CurrentListCell(l);
    switch (tag)
    {
    case FE_TAG_LIST_DIMS:
    {
        if (len < 8)
            return false;
        const uint32_t columns = FEReadU32(d), rows = FEReadU32(d + 4);
        if (columns > 1024 || rows > 1024 || (uint64_t)columns * rows > 65536)
            return false;
        ResizeList(l, columns, rows);
        l->NextColumn = l->NextRow = 0;
        l->CellStarted = false;
        l->CurrentColumn = l->CurrentRow = 0;
        return true;
    }
    case FE_TAG_LIST_COLUMN:
        // A counter past the grid does nothing.
        if (len >= 8 && l->NextColumn < l->Columns)
        {
            l->ColumnLines[l->NextColumn].Size = FEReadF32(d);
            l->ColumnLines[l->NextColumn].Word = FEReadU32(d + 4);
        }
        l->NextColumn++;
        return true;
    case FE_TAG_LIST_ROW:
        if (len >= 8 && l->NextRow < l->Rows)
        {
            l->RowLines[l->NextRow].Size = FEReadF32(d);
            l->RowLines[l->NextRow].Word = FEReadU32(d + 4);
        }
        l->NextRow++;
        return true;
    case FE_TAG_CELL_COLOR:
        if (l->CellStarted && l->Columns && l->Rows)
        {
            if (++l->CurrentColumn >= l->Columns)
            {
                l->CurrentColumn = 0;
                if (++l->CurrentRow >= l->Rows)
                    l->CurrentRow = 0;
            }
        }
        l->CellStarted = true;
        cell = CurrentListCell(l);
        if (cell != nullptr && len >= 4)
            cell->Colour = FEReadU32(d);
        return true;
    case FE_TAG_CELL_SCALE:
        if (cell != nullptr && len >= 8)
        {
            cell->Scale[0] = FEReadF32(d);
            cell->Scale[1] = FEReadF32(d + 4);
        }
        return true;
    case FE_TAG_CELL_RESOURCE:
        if (cell != nullptr && len >= 4)
        {
            cell->ResourceIndex = FEReadU32(d);
            cell->Handle = cell->Param = 0;
        }
        return true;
    case FE_TAG_CELL_VALUE:
        if (cell != nullptr && len >= 16)
            std::memcpy(cell->Value, d, 16);
        return true;
    case FE_TAG_CELL_TEXT:
        if (cell != nullptr)
        {
            FreeCellText(cell);
            cell->Text = CopyWide(d, len);
        }
        return true;
    case FE_TAG_CELL_KIND:
        if (cell != nullptr && len >= 4)
        {
            if (cell->Kind == 2 && FEReadU32(d) != 2)
                FreeCellText(cell);
            cell->Kind = FEReadU32(d);
        }
        return true;
    case FE_TAG_LIST_SPEED:
        if (len >= 8)
        {
            l->SpeedX = FEReadF32(d);
            l->SpeedY = FEReadF32(d + 4);
        }
        return true;
    case FE_TAG_LIST_VISIBLE:
        if (len >= 8)
        {
            l->VisibleWidth = FEReadF32(d);
            l->VisibleHeight = FEReadF32(d + 4);
        }
        return true;
    case FE_TAG_LIST_WRAP:
        if (len >= 4)
        {
            if (FEReadU32(d) != 0)
                l->Flags &= ~FE_LIST_CLAMP;
            else
                l->Flags |= FE_LIST_CLAMP;
        }
        return true;
    default:
        return true;
    }
}

void FEListComputeOffsets(FEObject *object)
{
    FEListData *l = object->List;
    float s = 0.0f;
    for (uint32_t i = 0; i < l->Columns; i++)
    {
        l->ColumnLines[i].Start = s;
        s += l->ColumnLines[i].Size;
    }
    s = 0.0f;
    for (uint32_t i = 0; i < l->Rows; i++)
    {
        l->RowLines[i].Start = s;
        s += l->RowLines[i].Size;
    }
}

void FEListScroll(FEObject *object, int dx, int dy)
{
    FEListData *l = object->List;
    if (l == nullptr)
        return;
    if ((l->Flags & FE_LIST_MOVING_X) && (l->Flags & FE_LIST_MOVING_Y))
        return;
    if (l->Flags & FE_LIST_MOVING_X)
        dx = 0;
    if (l->Flags & FE_LIST_MOVING_Y)
        dy = 0;
    if (dx == 0 && dy == 0)
        return;
    if (dx != 0 && l->Columns > 0)
    {
        ScrollAxis(l, dx, l->Columns, l->ColumnLines, &l->CurrentColumn, &l->TargetX, &l->PosX, l->VisibleWidth,
                   FE_LIST_WRAPPED_X);
        l->Flags |= FE_LIST_MOVING_X;
    }
    if (dy != 0 && l->Rows > 0)
    {
        ScrollAxis(l, dy, l->Rows, l->RowLines, &l->CurrentRow, &l->TargetY, &l->PosY, l->VisibleHeight,
                   FE_LIST_WRAPPED_Y);
        l->Flags |= FE_LIST_MOVING_Y;
    }
    l->Flags |= FE_LIST_MOVING;
    l->DirX = l->TargetX - l->PosX;
    l->DirY = l->TargetY - l->PosY;
    const float len = std::sqrt(l->DirX * l->DirX + l->DirY * l->DirY);
    if (len >= 0.1f)
    {
        l->DirX /= len;
        l->DirY /= len;
    }
    else
        SnapToTarget(l);
}

void FEListUpdate(FEObject *object, int32_t dt)
{
    FEListData *l = object->List;
    MovePhase(&l->Phase, &l->PhaseSpeed, dt);
    if (!(l->Flags & FE_LIST_MOVING))
        return;
    const float step = (float)dt * std::fabs(l->DirY * l->SpeedY + l->DirX * l->SpeedX);
    l->PosX += l->DirX * step;
    l->PosY += l->DirY * step;
    if (l->DirX * (l->TargetX - l->PosX) + l->DirY * (l->TargetY - l->PosY) < 0.0f)
        SnapToTarget(l);
}

void FEListAssignCellResources(FEObject *object, const FEResourceRequest *requests, uint32_t count)
{
    FEListData *l = object->List;
    for (uint32_t i = 0; i < l->Columns * l->Rows; i++)
    {
        FECell &c = l->Cells[i];
        if (c.ResourceIndex < count)
        {
            c.Handle = (uint32_t)requests[c.ResourceIndex].Handle;
            c.Param = requests[c.ResourceIndex].Param;
        }
        else
            c.Handle = c.Param = 0;
    }
}

FECodeListData *FECodeListCreate()
{
    FECodeListData *c = new FECodeListData();
    c->Flags = FE_CODE_LIST_REPORT_ENDS;
    c->Phase = 1.0f;
    c->PhaseSpeed = kPhaseSpeed;
    for (uint32_t &f : c->Fade)
        f = 255;
    return c;
}

static bool InPool(const FECodeListData *c, const uint16_t *text)
{
    return c->PoolBuffer != nullptr && text >= c->PoolBuffer && text < c->PoolBuffer + c->PoolCount * c->PoolLength;
}

static void FreeCodeCell(FECodeListData *c, FECell *cell)
{
    if (!InPool(c, cell->Text))
        delete[] cell->Text;
    cell->Text = nullptr;
}

void FECodeListDestroy(FECodeListData *c)
{
    if (c == nullptr)
        return;
    for (uint32_t i = 0; i < c->VisibleColumns * c->VisibleRows; i++)
        FreeCodeCell(c, &c->Cells[i]);
    delete[] c->Cells;
    delete[] c->PoolTexts;
    delete[] c->PoolBuffer;
    delete c;
}

void FECodeListCopyGrid(FEObject *to, const FEObject *from)
{
    const FECodeListData *s = from->CodeList;
    FECodeListData *d = to->CodeList;
    if (s == nullptr || d == nullptr)
        return;
    d->Flags = s->Flags & ~FE_CODE_LIST_ALLOCATED;
    FECodeListSetGrid(to, s->VisibleColumns, s->VisibleRows);
    for (uint32_t i = 0; i < s->VisibleColumns * s->VisibleRows; i++)
    {
        d->Cells[i] = s->Cells[i];
        d->Cells[i].Text = nullptr;
    }
    d->Flags = s->Flags;
    FECodeListSetTotals(to, s->TotalColumns, s->TotalRows);
}

void FECodeListSetTotals(FEObject *object, uint32_t columns, uint32_t rows)
{
    FECodeListData *c = object->CodeList;
    const uint32_t totals[2] = {columns, rows};
    uint32_t *cursor[2] = {&c->CursorColumn, &c->CursorRow};
    uint32_t *first[2] = {&c->FirstColumn, &c->FirstRow};
    const uint32_t visible[2] = {c->VisibleColumns, c->VisibleRows};
    c->TotalColumns = columns;
    c->TotalRows = rows;
    for (int a = 0; a < 2; a++)
    {
        const uint32_t t = totals[a];
        if (*cursor[a] > (t ? t - 1 : 0))
            *cursor[a] = t ? t - 1 : 0;
        if (c->Flags & FE_CODE_LIST_WRAP)
            *first[a] = t ? Wrap((int64_t)*cursor[a] - visible[a] / 2, t) : 0;
        else
            *first[a] = *cursor[a];
    }
}

void FECodeListSetGrid(FEObject *object, uint32_t columns, uint32_t rows)
{
    FECodeListData *c = object->CodeList;
    FECell *cells = columns * rows != 0 ? new FECell[columns * rows] : nullptr;
    for (uint32_t i = 0; i < columns * rows; i++)
        cells[i] = NewCell();
    const bool keep = (c->Flags & FE_CODE_LIST_ALLOCATED) && c->Cells != nullptr;
    for (uint32_t r = 0; r < c->VisibleRows; r++)
        for (uint32_t col = 0; col < c->VisibleColumns; col++)
        {
            FECell &old = c->Cells[r * c->VisibleColumns + col];
            if (keep && r < rows && col < columns)
                cells[r * columns + col] = old;
            else
                FreeCodeCell(c, &old);
        }
    delete[] c->Cells;
    c->Cells = cells;
    c->VisibleColumns = columns;
    c->VisibleRows = rows;
    FECodeListSetTotals(object, columns, rows);
    c->Flags |= FE_CODE_LIST_ALLOCATED;
}

void FECodeListSetTextPool(FEObject *object, uint32_t count, uint32_t length)
{
    FECodeListData *c = object->CodeList;
    uint16_t *buffer = count * length != 0 ? new uint16_t[count * length]() : nullptr;
    uint16_t **texts = count ? new uint16_t *[count] : nullptr;
    for (uint32_t i = 0; i < count; i++)
        texts[i] = buffer + i * length;
    uint32_t next = 0;
    for (uint32_t i = 0; i < c->VisibleColumns * c->VisibleRows; i++)
    {
        FECell &cell = c->Cells[i];
        if (cell.Kind != 2)
            continue;
        uint16_t *old = cell.Text;
        // A pool without room (count or length 0) holds no text.
        if (next < count && length > 0)
        {
            uint16_t *dst = texts[next++];
            uint32_t n = 0;
            while (old != nullptr && old[n] != 0 && n + 1 < length)
            {
                dst[n] = old[n];
                n++;
            }
            dst[n] = 0;
            cell.Text = dst;
        }
        else
            cell.Text = nullptr;
        if (!InPool(c, old))
            delete[] old;
    }
    delete[] c->PoolTexts;
    delete[] c->PoolBuffer;
    c->PoolBuffer = buffer;
    c->PoolTexts = texts;
    c->PoolCount = count;
    c->PoolLength = length;
    c->PoolNext = next;
}

bool FECodeListReadField(FEObject *object, uint16_t tag, const uint8_t *d, uint32_t len)
{
    FECodeListData *c = object->CodeList;
    const uint32_t cells = c->VisibleColumns * c->VisibleRows;
    switch (tag)
    {
    case FE_TAG_CODE_DIMS:
        if (len < 8 || FEReadU32(d) > 1024 || FEReadU32(d + 4) > 1024 ||
            (uint64_t)FEReadU32(d) * FEReadU32(d + 4) > 65536)
            return false;
        FECodeListSetGrid(object, FEReadU32(d), FEReadU32(d + 4));
        return true;
    case FE_TAG_CODE_POOL:
        if (len < 8 || (uint64_t)FEReadU32(d) * FEReadU32(d + 4) > 0x100000)
            return false;
        FECodeListSetTextPool(object, FEReadU32(d), FEReadU32(d + 4));
        return true;
    case FE_TAG_CELL_COLOR:
        for (uint32_t i = 0; len >= 4 && i < cells; i++)
            c->Cells[i].Colour = FEReadU32(d);
        return true;
    case FE_TAG_CELL_SCALE:
        for (uint32_t i = 0; len >= 8 && i < cells; i++)
        {
            c->Cells[i].Scale[0] = FEReadF32(d);
            c->Cells[i].Scale[1] = FEReadF32(d + 4);
        }
        return true;
    case FE_TAG_CODE_WORD:
        for (uint32_t i = 0; len >= 4 && i < cells; i++)
            c->Cells[i].Word7 = FEReadU32(d);
        return true;
    case FE_TAG_CODE_FLAGS:
        if (len >= 4)
            c->Flags = (FEReadU32(d) & ~FE_CODE_LIST_ALLOCATED) | (c->Flags & FE_CODE_LIST_ALLOCATED);
        return true;
    case FE_TAG_LIST_VISIBLE:
        if (len >= 8)
        {
            c->ViewWords[0] = FEReadU32(d);
            c->ViewWords[1] = FEReadU32(d + 4);
        }
        return true;
    default:
        return true;
    }
}

void FECodeListFillVisibleCells(FEObject *object)
{
    FECodeListData *c = object->CodeList;
    if (!c->TotalColumns || !c->TotalRows || !c->VisibleColumns || !c->VisibleRows)
        return;
    for (uint32_t r = 0; r < c->VisibleRows; r++)
        for (uint32_t col = 0; col < c->VisibleColumns; col++)
            CallCell(object, (c->FirstColumn + col) % c->TotalColumns, (c->FirstRow + r) % c->TotalRows);
}

void FECodeListScroll(FEObject *object, int dc, int dr)
{
    FECodeListData *c = object->CodeList;
    if (c == nullptr)
        return;
    if (CodeAxis(object, dc, &c->FirstColumn, &c->CursorColumn, c->TotalColumns, c->VisibleColumns) &&
        c->TotalColumns != 0)
    {
        const uint32_t column = dc > 0 ? (c->FirstColumn + c->VisibleColumns - 1) % c->TotalColumns : c->FirstColumn;
        for (uint32_t r = 0; r < c->VisibleRows; r++)
        {
            FECell *row = &c->Cells[r * c->VisibleColumns];
            if (c->VisibleColumns > 1)
            {
                if (dc > 0)
                {
                    FECell out = row[0];
                    std::memmove(row, row + 1, sizeof(FECell) * (c->VisibleColumns - 1));
                    row[c->VisibleColumns - 1] = out;
                }
                else
                {
                    FECell out = row[c->VisibleColumns - 1];
                    std::memmove(row + 1, row, sizeof(FECell) * (c->VisibleColumns - 1));
                    row[0] = out;
                }
            }
            CallCell(object, column, (c->FirstRow + r) % (c->TotalRows ? c->TotalRows : 1));
        }
    }
    if (CodeAxis(object, dr, &c->FirstRow, &c->CursorRow, c->TotalRows, c->VisibleRows) && c->TotalRows != 0)
    {
        const uint32_t row = dr > 0 ? (c->FirstRow + c->VisibleRows - 1) % c->TotalRows : c->FirstRow;
        const uint32_t w = c->VisibleColumns;
        if (c->VisibleRows > 1 && w > 0)
        {
            FECell *tmp = new FECell[w];
            if (dr > 0)
            {
                std::memcpy(tmp, c->Cells, sizeof(FECell) * w);
                std::memmove(c->Cells, c->Cells + w, sizeof(FECell) * w * (c->VisibleRows - 1));
                std::memcpy(c->Cells + w * (c->VisibleRows - 1), tmp, sizeof(FECell) * w);
            }
            else
            {
                std::memcpy(tmp, c->Cells + w * (c->VisibleRows - 1), sizeof(FECell) * w);
                std::memmove(c->Cells + w, c->Cells, sizeof(FECell) * w * (c->VisibleRows - 1));
                std::memcpy(c->Cells, tmp, sizeof(FECell) * w);
            }
            delete[] tmp;
        }
        for (uint32_t col = 0; col < w; col++)
            CallCell(object, (c->FirstColumn + col) % (c->TotalColumns ? c->TotalColumns : 1), row);
    }
}

void FECodeListUpdate(FEObject *object, int32_t dt)
{
    FECodeListData *c = object->CodeList;
    if (c->Callback != nullptr)
        c->Callback(object);
    else
        c->Fade[3] = (uint32_t)(c->Phase * 255.0f);
    MovePhase(&c->Phase, &c->PhaseSpeed, dt);
}

bool FEListHandleMessage(FEObject *object, uint32_t message)
{
    int dx = 0, dy = 0;
    switch (message)
    {
    case 0x030471ACu:
        dx = 1;
        break;
    case 0xE10814A6u:
        dy = 1;
        break;
    case 0xE10C4AF9u:
        dx = -1;
        break;
    case 0xFB814F13u:
        dy = -1;
        break;
    default:
        return false;
    }
    if (object->Type == FE_OBJECT_LIST)
        FEListScroll(object, dx, dy);
    else if (object->Type == FE_OBJECT_CODE_LIST)
        FECodeListScroll(object, dx, dy);
    return true;
}
