/*
 * Checks the sorted list and the hash index, using small integers cast to pointers as the data.
 * The list filters and sorts in a refresh, which puts the visible items first and returns what
 * kind of work was pending. The index ignores case and white space in names, copies its text keys
 * and answers with the newest entry of a key.
 */
#include "net/lib/HashIndex.h"
#include "net/lib/NetSortedList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

static int KeepEven(void *, void *, void *data)
{
    return ((intptr_t)data % 2) == 0 ? 1 : 0;
}

static int KeepNone(void *, void *, void *)
{
    return 0;
}

static int Descending(void *, void *, void *a, void *b)
{
    // Negative when a is the larger, which puts large values first. Narrowing to int is harmless
    // for the small values used here.
    return (int)((intptr_t)b - (intptr_t)a);
}

static std::vector<intptr_t> Items(const NetSortedList *list)
{
    std::vector<intptr_t> out;
    for (int i = 0; i < NetListCount(list); i++) out.push_back((intptr_t)NetListGet(list, i));
    return out;
}

TEST(NetSortedList, RefreshFiltersSortsAndReportsWhatWasPending)
{
    NetSortedList *list = NetListCreate(2, 3, 0);
    ASSERT_NE(list, nullptr);
    std::vector<NetListItem> items;
    for (intptr_t v = 1; v <= 9; v++) items.push_back(NetListAdd(list, (void *)v));  // grows twice
    EXPECT_EQ(NetListCount(list), 9);
    EXPECT_EQ(NetListItemData(list, items[4]), (void *)5);  // handles survive growth

    NetListSetFilter(list, nullptr, nullptr, KeepEven);
    NetListSetCompare(list, nullptr, nullptr, Descending);
    // 2 stands for a pending filter pass, 1 for a sort alone and 0 for nothing to do.
    EXPECT_EQ(NetListRefresh(list), 2);
    EXPECT_EQ(NetListVisibleCount(list), 4);
    // Four of the nine values are even and get sorted downwards; the odd ones follow in the order
    // they were added.
    EXPECT_EQ(Items(list), (std::vector<intptr_t>{8, 6, 4, 2, 1, 3, 5, 7, 9}));
    EXPECT_EQ(NetListRefresh(list), 0);

    EXPECT_EQ(NetListMarkResort(list, 1), 1);
    EXPECT_EQ(NetListRefresh(list), 1);  // nothing moves
    EXPECT_EQ(Items(list)[0], 8);
    NetListReplace(list, items[0], (void *)3);  // neither old nor new kept: no change
    EXPECT_EQ(NetListRefresh(list), 0);
    // 10 passes the filter, so this item joins the visible ones, now five, and sorts to the front.
    NetListReplace(list, items[0], (void *)10);
    EXPECT_EQ(NetListRefresh(list), 2);
    EXPECT_EQ(Items(list)[0], 10);

    EXPECT_EQ(NetListRemoveAt(list, NetListCount(list)), nullptr);
    // 9 is hidden, so taking it out leaves five visible; removing 10 from the front then leaves
    // four.
    EXPECT_EQ(NetListRemove(list, items[9 - 1]), (void *)9);
    EXPECT_EQ(NetListRemoveAt(list, 0), (void *)10);
    EXPECT_EQ(NetListVisibleCount(list), 4);
    EXPECT_EQ(NetListMarkChanged(list, 0), 1);  // the visible removal counted

    NetListSetFilter(list, nullptr, nullptr, KeepNone);
    EXPECT_EQ(NetListRefresh(list), 2);
    EXPECT_EQ(NetListVisibleCount(list), 0);
    EXPECT_EQ(NetListCount(list), 7);
    NetListSetUser(list, list);
    EXPECT_EQ(NetListGetUser(list), list);
    NetListDestroy(list);
    EXPECT_EQ(NetListGet(nullptr, 0), nullptr);
}

TEST(HashIndex, NewestKeyFirstAndKeysCopied)
{
    HashIndex *index = HashIndexCreate(1, 4);  // the bucket count is raised to 16
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->BucketCount, 16);
    char name[16] = "Racer One";
    EXPECT_EQ(HashIndexAddText(index, name, (void *)1), 1);
    EXPECT_EQ(HashIndexAddText(index, "racerone", (void *)2), 1);
    name[0] = 'X';  // the index keeps its own copy
    EXPECT_EQ(HashIndexFindText(index, "RACER\tONE"), (void *)2);
    // Both names are the same key. Removing takes the newer entry and uncovers the older one with
    // value 1.
    EXPECT_EQ(HashIndexRemoveText(index, "Racer One"), (void *)2);
    EXPECT_EQ(HashIndexFindText(index, "racer one"), (void *)1);
    EXPECT_EQ(HashText("Racer One"), HashText("racerone"));
    EXPECT_EQ(CompareNames("a b", "AB"), 0);
    EXPECT_LT(CompareNames("A", "B"), 0);

    // The values run from 80 to 119, never null, because null is the answer for a missing key. Key
    // -7 therefore holds 93.
    for (int32_t k = -20; k < 20; k++) EXPECT_EQ(HashIndexAddInt(index, k, (void *)(intptr_t)(k + 100)), 1);
    EXPECT_EQ(HashIndexFindInt(index, -7), (void *)93);
    EXPECT_EQ(HashIndexRemoveInt(index, -7), (void *)93);
    EXPECT_EQ(HashIndexFindInt(index, -7), nullptr);

    // One text entry is left from above and 39 of the 40 integers, so both walks must count 40.
    int seen = 0;
    for (void *v = HashIndexIterStart(index, nullptr, nullptr); v != nullptr; v = HashIndexIterNext(index, nullptr, nullptr))
        seen++;
    EXPECT_EQ(seen, 40);
    int drained = 0;
    while (HashIndexTakeAny(index) != nullptr) drained++;
    EXPECT_EQ(drained, 40);
    EXPECT_EQ(index->Entries, 0);
    HashIndexDestroy(index);
}
