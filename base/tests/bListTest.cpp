#include "base/bList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Item : public bTNode<Item>
{
    int Key;
    char Tag;
};

int KeyAtLeast(Item *a, Item *b)
{
    return a->Key >= b->Key;
}

int KeyNotAbove(Item *a, Item *b)
{
    return a->Key <= b->Key;
}

std::string Order(bTList<Item> &list)
{
    std::string s;
    for (Item *i = list.GetHead(); i != list.EndOfList(); i = i->GetNext())
        s += i->Tag;
    return s;
}

struct ListFixture : public ::testing::Test
{
    Item Items[8];
    bTList<Item> List;

    // Fills the list in the given order of keys, tagging items a, b, c, ...
    void Fill(std::initializer_list<int> keys)
    {
        int i = 0;
        for (int k : keys)
        {
            Items[i].Key = k;
            Items[i].Tag = (char)('a' + i);
            List.AddTail(&Items[i]);
            i++;
        }
    }
};

TEST_F(ListFixture, PositionsAndNumbers)
{
    EXPECT_EQ(List.GetNode(0), List.EndOfList());
    EXPECT_EQ(List.GetNodeNumber(nullptr), 0);
    Fill({5, 6, 7});
    EXPECT_EQ(List.GetNode(1), &Items[1]);
    EXPECT_EQ(List.GetNode(3), List.EndOfList());
    EXPECT_EQ(List.GetNodeNumber(&Items[2]), 3);
    EXPECT_EQ(List.GetNodeNumber(&Items[5]), 0);
    EXPECT_EQ(List.GetNodeNumber(nullptr), 3);
    Items[1].Remove();
    EXPECT_EQ(Order(List), "ac");
    EXPECT_EQ(List.CountElements(), 2);
}

TEST_F(ListFixture, Splice)
{
    Fill({1, 2});
    bTList<Item> other;
    Items[5].Tag = 'x';
    Items[6].Tag = 'y';
    other.AddTail(&Items[5]);
    other.AddTail(&Items[6]);
    List.Splice(&other);
    EXPECT_EQ(Order(List), "abxy");
    EXPECT_TRUE(other.IsEmpty());
    List.Splice(&other);
    EXPECT_EQ(Order(List), "abxy");
    EXPECT_EQ(List.GetTail(), &Items[6]);
}

TEST_F(ListFixture, AddSortedKeepsEqualKeysInInsertionOrder)
{
    Fill({1, 3, 3, 5});
    Items[4].Key = 3;
    Items[4].Tag = 'e';
    List.AddSorted(KeyAtLeast, &Items[4]);
    EXPECT_EQ(Order(List), "abced");
    Items[5].Key = 9;
    Items[5].Tag = 'f';
    List.AddSorted(KeyAtLeast, &Items[5]);
    EXPECT_EQ(Order(List), "abcedf");
}

TEST_F(ListFixture, SortIsAscendingAndStable)
{
    List.Sort(KeyNotAbove);
    EXPECT_TRUE(List.IsEmpty());
    Fill({4, 1, 3, 1, 4, 0, 2});
    List.Sort(KeyNotAbove);
    EXPECT_EQ(Order(List), "fbdgcae");
    for (Item *i = List.GetHead(); i != List.EndOfList(); i = i->GetNext())
        EXPECT_EQ(i->GetNext()->GetPrev(), i);
}

int gCompares;
int CountingNotAbove(Item *a, Item *b)
{
    gCompares++;
    return a->Key <= b->Key;
}

TEST_F(ListFixture, ReSort)
{
    Fill({1, 2, 3, 4});
    gCompares = 0;
    List.ReSort(CountingNotAbove);
    EXPECT_EQ(Order(List), "abcd");
    EXPECT_EQ(gCompares, 3) << "a list in order takes one pass and no merge sort";
    Items[1].Key = 9;
    List.ReSort(KeyNotAbove);
    EXPECT_EQ(Order(List), "acdb");
    Items[3].Key = 0;
    List.ReSort(KeyNotAbove);
    EXPECT_EQ(Order(List), "dacb");
}

} // namespace
