// List objects: List scrolling (clamp, wrap, the last page), Code List windows, end
// notifications, totals and text pools, and file fields past the grid.
#include "feng/FEListObjects.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngineCore.h"

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace
{

// Builds List and Code List objects by hand, moves them with the scroll calls and reads the
// resulting column, cursor, window and position back from the object. A List is filled through
// field reads: the grid size first, then one record for each column, then the view and the wrap
// flag, with the offsets computed last. Code Lists are given a host that records end
// notifications, so a test can compare the exact messages and their order.
FEObject *MakeList(uint32_t columns, float width, float visible, bool wrap)
{
    FEObject *o = FECreateObject(FE_OBJECT_LIST, 68);
    const uint32_t dims[2] = {columns, 1};
    EXPECT_TRUE(FEListReadField(o, 0x644C, (const uint8_t *)dims, 8));
    for (uint32_t i = 0; i < columns; i++)
    {
        uint32_t column[2];
        // The record is two 32-bit words, so the float's bits are copied in unchanged; an
        // assignment would convert 10.0 to the integer 10.
        std::memcpy(&column[0], &width, 4);
        column[1] = 0;
        FEListReadField(o, 0x634C, (const uint8_t *)column, 8);
    }
    const float view[2] = {visible, 10.0f};
    FEListReadField(o, 0x764C, (const uint8_t *)view, 8);
    const uint32_t w = wrap ? 1 : 0;
    FEListReadField(o, 0x774C, (const uint8_t *)&w, 4);
    FEListComputeOffsets(o);
    return o;
}

TEST(FELists, ClampedListsStopAtTheEndsAndWrappedListsGoRound)
{
    FEObject *clamped = MakeList(5, 10.0f, 10.0f, false);
    FEListScroll(clamped, -1, 0);
    EXPECT_EQ(clamped->List->CurrentColumn, 0u);
    FEObject *wrapped = MakeList(5, 10.0f, 10.0f, true);
    FEListScroll(wrapped, -1, 0);
    EXPECT_EQ(wrapped->List->CurrentColumn, 4u);
    // Going back from column 0 wraps to column 4, which starts after four columns of 10, at 40.
    EXPECT_FLOAT_EQ(wrapped->List->TargetX, 40.0f);
    FEDestroyObject(clamped);
    FEDestroyObject(wrapped);
}

TEST(FELists, TheLastPageIsFullAndTheScrollArrives)
{
    FEObject *list = MakeList(5, 10.0f, 25.0f, false);
    FEListScroll(list, 4, 0);
    EXPECT_EQ(list->List->CurrentColumn, 4u);
    // Five columns of 10 make 50, and a view of 25 can start no later than 50 - 25 = 25, although
    // column 4 itself starts at 40.
    EXPECT_FLOAT_EQ(list->List->TargetX, 25.0f) << "the last column ends at the right edge";
    // The cap of 100 updates makes a scroll that never arrives fail the check below instead of
    // looping for ever.
    for (int i = 0; i < 100 && (list->List->Flags & FE_LIST_MOVING); i++)
        FEListUpdate(list, 5);
    EXPECT_FALSE(list->List->Flags & FE_LIST_MOVING);
    EXPECT_FLOAT_EQ(list->List->PosX, 25.0f);
    FEDestroyObject(list);
}

TEST(FELists, CountersPastTheGridDoNothing)
{
    FEObject *list = MakeList(2, 10.0f, 10.0f, false);
    const float size[2] = {99.0f, 0.0f};
    // MakeList already read one record for each of the two columns, so these three are past the
    // grid: they are still accepted, but column 1 keeps its size of 10.
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(FEListReadField(list, 0x634C, (const uint8_t *)size, 8));
    EXPECT_FLOAT_EQ(list->List->ColumnLines[1].Size, 10.0f);
    FEDestroyObject(list);
}

struct Notice
{
    uint32_t Message;
};

class NoticeHost : public FEngHost
{
public:
    const void *GetPackageData(const char *) override { return nullptr; }
    bool LoadResources(FEPackage *, uint32_t, FEResourceRequest *) override { return true; }
    void UnloadResources(FEPackage *, uint32_t, FEResourceRequest *) override {}
    void InitPackage(FEPackage *) override {}
    bool PackageDeactivated(FEPackage *) override { return true; }
    void HostMessage(uint32_t message, FEObject *, uint32_t parameter, FEPackage *) override
    {
        EXPECT_EQ(parameter, 255u);
        Messages.push_back(message);
    }
    std::vector<uint32_t> Messages;
};

FEObject *MakeCodeList(NoticeHost *host, uint32_t visibleRows, uint32_t totalRows, uint32_t flags)
{
    FEObject *o = FECreateObject(FE_OBJECT_CODE_LIST, 68);
    o->CodeList->Host = host;
    FECodeListSetGrid(o, 1, visibleRows);
    // Keeps the allocated bit as the object has it and replaces the other flags with the ones the
    // test asks for.
    o->CodeList->Flags = (o->CodeList->Flags & FE_CODE_LIST_ALLOCATED) | flags;
    FECodeListSetTotals(o, 1, totalRows);
    return o;
}

TEST(FELists, APageModeCodeListThatShowsEverythingReportsBothEnds)
{
    NoticeHost host;
    FEObject *list = MakeCodeList(&host, 3, 3, FE_CODE_LIST_PAGE);
    FECodeListScroll(list, 0, 1);
    // Three rows in a window of three leave nowhere to page to, so a single scroll reports the
    // minimum and then the maximum.
    EXPECT_EQ(host.Messages, (std::vector<uint32_t>{FECodeListAtMinMessage(), FECodeListAtMaxMessage()}));
    EXPECT_EQ(list->CodeList->FirstRow, 0u);
    EXPECT_EQ(list->CodeList->CursorRow, 0u);
    FEDestroyObject(list);
}

TEST(FELists, TheWindowFollowsTheCursor)
{
    NoticeHost host;
    FEObject *list = MakeCodeList(&host, 4, 10, FE_CODE_LIST_REPORT_ENDS);
    list->CodeList->CursorRow = 3;
    // The window shows rows 0 to 3. The cursor steps from 3 to 4, so the first row becomes 1 and
    // the window shows rows 1 to 4.
    FECodeListScroll(list, 0, 1);
    EXPECT_EQ(list->CodeList->CursorRow, 4u);
    EXPECT_EQ(list->CodeList->FirstRow, 1u);
    list->CodeList->CursorRow = 0;
    list->CodeList->FirstRow = 0;
    FECodeListScroll(list, 0, -1);
    // The earlier scroll from row 3 to row 4 of 10 reached no end, so the one message here comes
    // from stepping back at row 0.
    EXPECT_EQ(host.Messages, (std::vector<uint32_t>{FECodeListAtMinMessage()}));
    FEDestroyObject(list);
}

TEST(FELists, EmptyTotalsAndPoolsDoNothing)
{
    NoticeHost host;
    FEObject *list = MakeCodeList(&host, 3, 0, FE_CODE_LIST_WRAP);
    FECodeListScroll(list, 1, 1);
    FECodeListFillVisibleCells(list);
    EXPECT_EQ(list->CodeList->FirstRow, 0u);
    list->CodeList->Cells[0].Kind = 2;
    list->CodeList->Cells[0].Text = new uint16_t[3]{'h', 'i', 0};
    FECodeListSetTextPool(list, 4, 0);
    EXPECT_EQ(list->CodeList->Cells[0].Text, nullptr);
    FECodeListSetTextPool(list, 4, 2);
    FEDestroyObject(list);
}

} // namespace
