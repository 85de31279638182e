/*
 * Checks ListMergeSort for order, stability, the number of comparisons and elements of 5000 bytes.
 * The items carry their starting position or a filled payload beside the key, so a swapped or
 * half-copied element shows after the sort. The context given to the sort reaches the comparator,
 * which the smaller items use to count the calls.
 */
#include "net/lib/ListMergeSort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

struct SortItem
{
    int Key;
    int Order;  // position before sorting, to see stability
};

struct CompareCount
{
    int Calls;
};

static int CompareItems(void *context, const void *a, const void *b)
{
    ((CompareCount *)context)->Calls++;
    // The keys lie between 0 and 5000, so the subtraction cannot overflow.
    return ((const SortItem *)a)->Key - ((const SortItem *)b)->Key;
}

static void ExpectSortedAndStable(const std::vector<SortItem> &items)
{
    for (size_t i = 1; i < items.size(); i++)
    {
        ASSERT_LE(items[i - 1].Key, items[i].Key) << i;
        if (items[i - 1].Key == items[i].Key)
        {
            ASSERT_LT(items[i - 1].Order, items[i].Order) << i;
        }
    }
}

TEST(ListMergeSort, SortsStablyAcrossShapesAndSizes)
{
    struct Case
    {
        const char *Name;
        int Count;
        int (*Key)(int i, int n);
    };
    // The descending rows have no equal keys. Few keys holds each of its 5 keys 60 times and saw
    // spreads 37 keys over 2000 items, so these two test the stability.
    const Case cases[] = {
        {"descending 1023", 1023, [](int i, int n) { return n - i; }},
        {"descending 5000 (allocated arrays)", 5000, [](int i, int n) { return n - i; }},
        {"few keys", 300, [](int i, int) { return (i * 7919) % 5; }},
        {"saw", 2000, [](int i, int) { return i % 37; }},
        {"two", 2, [](int i, int) { return 1 - i; }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::vector<SortItem> items(c.Count);
        for (int i = 0; i < c.Count; i++) items[i] = {c.Key(i, c.Count), i};
        CompareCount count = {0};
        ListMergeSort(&count, items.data(), c.Count, sizeof(SortItem), CompareItems);
        ExpectSortedAndStable(items);
    }
}

TEST(ListMergeSort, OrderedAndEqualListsCostOnePassAndNoMoves)
{
    std::vector<SortItem> items(500);
    for (int i = 0; i < 500; i++) items[i] = {i / 100, i};  // ascending with many equal keys
    const std::vector<SortItem> before = items;
    CompareCount count = {0};
    ListMergeSort(&count, items.data(), 500, sizeof(SortItem), CompareItems);
    // One comparison for each pair of neighbours: 500 items give 499.
    EXPECT_EQ(count.Calls, 499);
    EXPECT_EQ(std::memcmp(items.data(), before.data(), items.size() * sizeof(SortItem)), 0);

    ListMergeSort(&count, items.data(), 1, sizeof(SortItem), CompareItems);  // nothing to do
    // A null list must return before an item is read, even with a count of 5.
    ListMergeSort(&count, nullptr, 5, sizeof(SortItem), CompareItems);
}

struct BigItem
{
    int Key;
    char Payload[4996];
};
static_assert(sizeof(BigItem) == 5000, "5000-byte element");

static int CompareBig(void *, const void *a, const void *b)
{
    return ((const BigItem *)a)->Key - ((const BigItem *)b)->Key;
}

TEST(ListMergeSort, ElementsLargerThanTheFixedTemporarySortWhole)
{
    std::vector<BigItem> items(6);
    const int keys[] = {5, 3, 9, 1, 3, 0};
    for (int i = 0; i < 6; i++)
    {
        items[i].Key = keys[i];
        std::memset(items[i].Payload, 'a' + i, sizeof(items[i].Payload));
    }
    ListMergeSort(nullptr, items.data(), 6, sizeof(BigItem), CompareBig);
    const int sortedKeys[] = {0, 1, 3, 3, 5, 9};
    // The keys 5, 3, 9, 1, 3, 0 carry a to f. The two 3s started as b and e and must keep that
    // order.
    const char payloads[] = {'f', 'd', 'b', 'e', 'a', 'c'};
    for (int i = 0; i < 6; i++)
    {
        EXPECT_EQ(items[i].Key, sortedKeys[i]);
        EXPECT_EQ(items[i].Payload[0], payloads[i]);
        // The last byte is checked as well, since an element copied only in part would keep the
        // tail of another.
        EXPECT_EQ(items[i].Payload[4995], payloads[i]);
    }
}
