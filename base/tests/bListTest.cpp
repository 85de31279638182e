/*
 * Exercises the intrusive list, whose nodes are the objects themselves, and the pointer list,
 * whose cells come from a shared slot pool and refer to objects stored elsewhere. The fixture
 * links array items with a key and a tag, so a list's order can be read back as a string such as
 * "abc" even when keys are equal. The helper tests count destructor calls and pool slots to show
 * who frees what. The pool outlives each list, so a test that drains it must hand the cells back.
 */
#include "base/SlotPool.h"
#include "base/bList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Item : public bTNode<Item>
{
    int Key;
    char Tag;
};

// Including equality makes a new node pass its equals: with a as the new key 3 it holds against 1,
// 3 and 3 and fails at 5.
int KeyAtLeast(Item *a, Item *b)
{
    return a->Key >= b->Key;
}

// Equality counts as already in order, which is what lets a sort leave equal keys in place.
int KeyNotAbove(Item *a, Item *b)
{
    return a->Key <= b->Key;
}

// Walks until EndOfList(), which is the list's own end marker and not null.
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
        // Items are linked in array order, so right after Fill a node's position equals its index
        // in Items. Items beyond the given keys stay unlinked for the test to use.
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
    // GetNode counts from 0 and gives EndOfList() past the end, while GetNodeNumber counts from 1
    // so that 0 can mean not found. Passing null to GetNodeNumber yields the length: 0 for the
    // empty list, 3 after the fill.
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
    // The source is empty by now; splicing it again must not disturb the tail.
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
    // Tagged, the keys are a4 b1 c3 d1 e4 f0 g2. Sorted they read f0 b1 d1 g2 c3 a4 e4, with b
    // before d and a before e as they were inserted.
    Fill({4, 1, 3, 1, 4, 0, 2});
    List.Sort(KeyNotAbove);
    EXPECT_EQ(Order(List), "fbdgcae");
    // Checks the backward links as well, since Order only follows the forward ones. For the last
    // item this goes through the end marker.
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
    // Four nodes have three neighbouring pairs, so three compares prove the order.
    EXPECT_EQ(gCompares, 3) << "a list in order takes one pass and no merge sort";
    Items[1].Key = 9;
    List.ReSort(KeyNotAbove);
    EXPECT_EQ(Order(List), "acdb");
    Items[3].Key = 0;
    List.ReSort(KeyNotAbove);
    EXPECT_EQ(Order(List), "dacb");
}


// Objects owned by a list through their embedded node.
struct Owned : public bTNode<Owned>
{
    static int Deleted;
    bTList<Owned> *List = nullptr;
    Owned *Partner = nullptr; // deleted together with this one

    virtual ~Owned()
    {
        Deleted++;
        if (Partner != nullptr && List != nullptr)
        {
            // The partner is still linked, so it must leave the list before it is deleted, or the
            // list would keep a pointer to freed memory. Clearing Partner first means this object
            // no longer refers to it.
            Owned *p = Partner;
            Partner = nullptr;
            p->bNode::Remove();
            delete p;
        }
    }
};
int Owned::Deleted = 0;

TEST(ListHelpers, DeleteAllListElementsDeletesEachObjectOnce)
{
    bTList<Owned> list;
    DeleteAllListElements(&list);
    EXPECT_TRUE(list.IsEmpty());

    Owned::Deleted = 0;
    Owned *a = new Owned, *b = new Owned, *c = new Owned;
    for (Owned *o : {a, b, c})
    {
        o->List = &list;
        list.AddTail(o);
    }
    // Since b follows a, a next pointer fetched before deleting a would be left dangling. The
    // count of 3 shows that b is not deleted a second time.
    a->Partner = b; // a's destructor takes b with it
    DeleteAllListElements(&list);
    EXPECT_EQ(Owned::Deleted, 3);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ListHelpers, PointerListAddHeadOrderAndFullPool)
{
    bInitPNodeSlotPool(256);
    bPList list;
    int a = 1, b = 2;
    ASSERT_NE(list.AddHead(&a), nullptr);
    EXPECT_EQ(list.GetHead(), list.GetTail()) << "the first cell is both first and last";
    ASSERT_NE(list.AddHead(&b), nullptr);
    EXPECT_EQ(list.GetHead()->GetObject(), &b);
    EXPECT_EQ(list.GetHead()->GetNext()->GetObject(), &a);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    // Clear drops the cells and leaves the objects they pointed to untouched.
    EXPECT_EQ(a, 1);

    // Exhaust the shared cell pool: the list links nothing and says so.
    SlotPool *pool = bGetPNodeSlotPool();
    ASSERT_NE(pool, nullptr);
    std::vector<bPNode *> taken;
    for (bPNode *n = bMallocPNode(); n != nullptr; n = bMallocPNode())
        taken.push_back(n);
    EXPECT_EQ(list.AddHead(&a), nullptr);
    EXPECT_EQ(list.AddTail(&a), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    // Later users share this pool, so the drained cells go back.
    for (bPNode *n : taken)
        bFreePNode(n);
}

struct Payload
{
    static int Deleted;
    ~Payload() { Deleted++; }
};
int Payload::Deleted = 0;

TEST(ListHelpers, DeleteAllPayloadsSkipsNullAndReturnsEveryCell)
{
    bInitPNodeSlotPool(256);
    bPList list;
    list.DeleteAllPayloads<Payload>();
    EXPECT_TRUE(list.IsEmpty());

    Payload::Deleted = 0;
    SlotPool *pool = bGetPNodeSlotPool();
    // The pool may already hold cells of other lists, so usage is compared with this starting
    // count.
    const int before = pool->NumAllocatedSlots;
    list.AddTail(new Payload);
    // A null payload still occupies a cell, hence three slots but only two deletions.
    list.AddTail(nullptr);
    list.AddTail(new Payload);
    EXPECT_EQ(pool->NumAllocatedSlots, before + 3);
    list.DeleteAllPayloads<Payload>();
    EXPECT_EQ(Payload::Deleted, 2);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(pool->NumAllocatedSlots, before);
}

} // namespace
