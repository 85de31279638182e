#include "base/MemoryPoolIndex.h"

#include "base/MemoryPool.h"
#include "base/bSystemMemory.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static const uint32_t FANOUT = MEMORY_POOL_TREE_FANOUT;
static const uint32_t HALF = MEMORY_POOL_TREE_FANOUT / 2;
static const MemoryPoolTreeCursor NO_ENTRY = {0, 0};

// The sizes of a node's unused slots are kept 0, so the largest is taken over
// every slot, four at a time.
static_assert(MEMORY_POOL_TREE_FANOUT % 4 == 0, "whole vectors of sizes");
#ifdef __SSE2__
static inline __m128i Max4(__m128i a, __m128i b)
{
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}

template <typename Key> static inline int32_t LargestIn(const MemoryPoolTreeNode<Key> &node)
{
    static_assert(MEMORY_POOL_TREE_FANOUT == 16, "four vectors of sizes");
    const __m128i *v = (const __m128i *)node.Sizes;
    __m128i m = Max4(Max4(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                     Max4(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
    m = Max4(m, _mm_shuffle_epi32(m, 0x4E));
    m = Max4(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
}
#else
template <typename Key> static inline int32_t LargestIn(const MemoryPoolTreeNode<Key> &node)
{
    int32_t m = node.Sizes[0];
    for (uint32_t i = 1; i < FANOUT; i++)
        m = node.Sizes[i] > m ? node.Sizes[i] : m;
    return m;
}
#endif

// The key kept in a node's unused slots, so that searching a node never looks
// at its count: no key sorts above it.
template <typename Key> static inline Key UnusedKey()
{
    return (Key)~(Key)0;
}

// Drops a node's entries from count on.
template <typename Key> static void Truncate(MemoryPoolTreeNode<Key> &node, uint32_t count)
{
    for (uint32_t i = count; i < node.Count; i++)
    {
        node.Keys[i] = UnusedKey<Key>();
        node.Sizes[i] = 0;
    }
    node.Count = (uint8_t)count;
}

// Tells the children of inner node p from slot from on where they stand.
template <typename Key> static void AdoptChildren(MemoryPoolTreeNode<Key> *nodes, uint32_t p, uint32_t from)
{
    for (uint32_t i = from; i < nodes[p].Count; i++)
    {
        nodes[nodes[p].Children[i]].Parent = p;
        nodes[nodes[p].Children[i]].ParentSlot = (uint8_t)i;
    }
}

// How many of a node's keys lie below key (or, orEqual, not above it): a
// halving over every slot, the unused ones holding the largest key.
template <bool orEqual, typename Key> static inline uint32_t KeysBefore(const MemoryPoolTreeNode<Key> &node, Key key)
{
    static_assert(MEMORY_POOL_TREE_FANOUT == 16, "four halvings");
    const Key *k = node.Keys;
    uint32_t base = (orEqual ? k[7] <= key : k[7] < key) ? 8 : 0;
    base += (orEqual ? k[base + 3] <= key : k[base + 3] < key) ? 4 : 0;
    base += (orEqual ? k[base + 1] <= key : k[base + 1] < key) ? 2 : 0;
    base += (orEqual ? k[base] <= key : k[base] < key) ? 1 : 0;
    base += (orEqual ? k[base] <= key : k[base] < key) ? 1 : 0;
    return base; // past the count only for orEqual and the largest key
}

// The child of an inner node whose keys may hold key: the last whose smallest
// key is not above key (the first when none is). Past the count only for the
// largest key itself, which LowerBound takes apart.
template <typename Key> static inline uint32_t ChildFor(const MemoryPoolTreeNode<Key> &node, Key key)
{
    const Key *k = node.Keys;
    uint32_t i = k[8] <= key ? 8 : 0;
    i += k[i + 4] <= key ? 4 : 0;
    i += k[i + 2] <= key ? 2 : 0;
    i += k[i + 1] <= key ? 1 : 0;
    return i;
}

// Bit i set when slot i holds a size of at least size. The unused slots hold
// size 0, so they need the count only for a request of no size.
template <typename Key> static inline uint32_t SizesAtLeast(const MemoryPoolTreeNode<Key> &node, int32_t size)
{
#ifdef __SSE2__
    static_assert(MEMORY_POOL_TREE_FANOUT == 16, "one 16-bit mask of sizes");
    const __m128i s = _mm_set1_epi32(size);
    const __m128i *v = (const __m128i *)node.Sizes;
    const __m128i a = _mm_cmpgt_epi32(s, _mm_loadu_si128(v));
    const __m128i b = _mm_cmpgt_epi32(s, _mm_loadu_si128(v + 1));
    const __m128i c = _mm_cmpgt_epi32(s, _mm_loadu_si128(v + 2));
    const __m128i d = _mm_cmpgt_epi32(s, _mm_loadu_si128(v + 3));
    const __m128i below = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    uint32_t mask = ~(uint32_t)_mm_movemask_epi8(below) & 0xFFFFu;
#else
    uint32_t mask = 0;
    for (uint32_t i = 0; i < FANOUT; i++)
        mask |= (node.Sizes[i] >= size ? 1u : 0u) << i;
#endif
    if (size <= 0)
        mask &= (1u << node.Count) - 1;
    return mask;
}

static inline uint32_t HighestBit(uint32_t mask)
{
    return 31u - (uint32_t)__builtin_clz(mask);
}

static inline uint32_t LowestBit(uint32_t mask)
{
    return (uint32_t)__builtin_ctz(mask);
}

// Reserve's slow part: doubles the node array.
template <typename Key> bool MemoryPoolTree<Key>::Grow()
{
    uint32_t capacity = Capacity < 32 ? 32 : Capacity * 2;
    size_t bytes = (size_t)capacity * sizeof(MemoryPoolTreeNode<Key>);
    if (bytes > ((size_t)1 << 32))
        return false;
    MemoryPoolTreeNode<Key> *grown = (MemoryPoolTreeNode<Key> *)bSystemAlloc(&bytes);
    if (grown == nullptr)
        return false;
    capacity = (uint32_t)(bytes / sizeof(MemoryPoolTreeNode<Key>));
    uint32_t used = Capacity;
    if (Nodes != nullptr)
    {
        std::memcpy((void *)grown, (const void *)Nodes, (size_t)Capacity * sizeof(MemoryPoolTreeNode<Key>));
        bSystemFree(Nodes, Bytes);
    }
    else
        used = 1; // node 0 means none
    // Unused nodes chain through their parent link, lowest first.
    for (uint32_t i = capacity - 1; i >= used; i--)
    {
        grown[i].Parent = FirstUnused;
        FirstUnused = i;
        NumUnused++;
    }
    Nodes = grown;
    Bytes = bytes;
    Capacity = capacity;
    return true;
}

template <typename Key> void MemoryPoolTree<Key>::Release()
{
    if (Nodes != nullptr)
        bSystemFree(Nodes, Bytes);
    std::memset((void *)this, 0, sizeof(*this));
}

template <typename Key> static uint32_t NewNode(MemoryPoolTree<Key> *tree, bool leaf)
{
    uint32_t n = tree->FirstUnused;
    tree->FirstUnused = tree->Nodes[n].Parent;
    tree->NumUnused--;
    std::memset((void *)&tree->Nodes[n], 0, sizeof(tree->Nodes[n]));
    for (uint32_t i = 0; i < FANOUT; i++)
        tree->Nodes[n].Keys[i] = UnusedKey<Key>();
    tree->Nodes[n].IsLeaf = leaf ? 1 : 0;
    return n;
}

template <typename Key> static void FreeNode(MemoryPoolTree<Key> *tree, uint32_t n)
{
    tree->Nodes[n].Count = 0;
    tree->Nodes[n].Parent = tree->FirstUnused;
    tree->FirstUnused = n;
    tree->NumUnused++;
}

// Records a node's smallest key and largest size in the node itself.
template <typename Key> static void Summarize(MemoryPoolTreeNode<Key> &node)
{
    node.FirstKey = node.Keys[0];
    node.Largest = LargestIn(node);
}

// A node's largest size after one of its slots went from size was to now,
// looking at the other slots only when the one that was largest shrank.
template <typename Key> static inline int32_t LargestAfter(const MemoryPoolTreeNode<Key> &node, int32_t was, int32_t now)
{
    const int32_t largest = node.Largest;
    if (now >= largest)
        return now;
    return was == largest ? LargestIn(node) : largest;
}

// Carries node n's new smallest key and largest size up into its ancestors,
// as far as they change. Each node keeps the two as its parent has them, so a
// change that leaves them alone touches no other node.
template <typename Key> static void Propagate(MemoryPoolTreeNode<Key> *nodes, uint32_t n, Key first, int32_t largest)
{
    for (;;)
    {
        MemoryPoolTreeNode<Key> &node = nodes[n];
        const int32_t was = node.Largest;
        if (node.FirstKey == first && was == largest)
            return;
        node.FirstKey = first;
        node.Largest = largest;
        const uint32_t p = node.Parent;
        if (p == 0)
            return;
        MemoryPoolTreeNode<Key> &parent = nodes[p];
        const uint32_t i = node.ParentSlot;
        parent.Keys[i] = first;
        parent.Sizes[i] = largest;
        first = parent.Keys[0];
        largest = LargestAfter(parent, was, largest);
        n = p;
    }
}

// Propagate for a node whose slots changed in more than one place.
template <typename Key> static void Refresh(MemoryPoolTreeNode<Key> *nodes, uint32_t n)
{
    Propagate(nodes, n, nodes[n].Keys[0], LargestIn(nodes[n]));
}

// Puts a new child into parent right after the child after (splitting the
// parent when it is full), or makes a new root over the two.
template <typename Key> static void AddChild(MemoryPoolTree<Key> *tree, uint32_t after, uint32_t child)
{
    MemoryPoolTreeNode<Key> *nodes = tree->Nodes;
    uint32_t p = nodes[after].Parent;
    if (p == 0)
    {
        uint32_t root = NewNode(tree, false);
        nodes[root].Count = 2;
        nodes[root].Children[0] = after;
        nodes[root].Children[1] = child;
        Summarize(nodes[after]);
        Summarize(nodes[child]);
        nodes[root].Keys[0] = nodes[after].FirstKey;
        nodes[root].Keys[1] = nodes[child].FirstKey;
        nodes[root].Sizes[0] = nodes[after].Largest;
        nodes[root].Sizes[1] = nodes[child].Largest;
        Summarize(nodes[root]);
        AdoptChildren(nodes, root, 0);
        tree->Root = root;
        tree->Depth++;
        return;
    }
    uint32_t slot = nodes[after].ParentSlot + 1u;
    uint32_t target = p;
    if (nodes[p].Count == FANOUT)
    {
        // Split the parent: its upper half goes to a new sibling.
        uint32_t q = NewNode(tree, false);
        nodes[q].Count = FANOUT - HALF;
        std::memcpy(nodes[q].Keys, nodes[p].Keys + HALF, (FANOUT - HALF) * sizeof(Key));
        std::memcpy(nodes[q].Sizes, nodes[p].Sizes + HALF, (FANOUT - HALF) * sizeof(int32_t));
        std::memcpy(nodes[q].Children, nodes[p].Children + HALF, (FANOUT - HALF) * sizeof(uint32_t));
        AdoptChildren(nodes, q, 0);
        Truncate(nodes[p], HALF);
        if (slot > HALF)
        {
            target = q;
            slot -= HALF;
        }
        AddChild(tree, p, q);
        Refresh(nodes, p);
    }
    MemoryPoolTreeNode<Key> &t = nodes[target];
    uint32_t move = t.Count - slot;
    std::memmove(t.Keys + slot + 1, t.Keys + slot, move * sizeof(Key));
    std::memmove(t.Sizes + slot + 1, t.Sizes + slot, move * sizeof(int32_t));
    std::memmove(t.Children + slot + 1, t.Children + slot, move * sizeof(uint32_t));
    Summarize(nodes[child]);
    t.Keys[slot] = nodes[child].FirstKey;
    t.Sizes[slot] = nodes[child].Largest;
    t.Children[slot] = child;
    t.Count++;
    AdoptChildren(nodes, target, slot);
    Refresh(nodes, target);
}

// The last step of a search: the first entry of leaf n not below key, else
// the first of the next leaf (or none).
template <typename Key>
static MemoryPoolTreeCursor LeafLowerBound(const MemoryPoolTreeNode<Key> *nodes, uint32_t n, Key key)
{
    const MemoryPoolTreeNode<Key> &leaf = nodes[n];
    const uint32_t slot = KeysBefore<false>(leaf, key);
    if (slot < leaf.Count)
        return {n, slot};
    return leaf.NextLeaf != 0 ? MemoryPoolTreeCursor{leaf.NextLeaf, 0} : NO_ENTRY;
}

template <typename Key> MemoryPoolTreeCursor MemoryPoolTree<Key>::LowerBound(Key key) const
{
    if (Root == 0)
        return NO_ENTRY;
    if (key == UnusedKey<Key>())
    {
        const MemoryPoolTreeCursor last = Last();
        return KeyAt(last) == key ? last : NO_ENTRY;
    }
    uint32_t n = Root;
    for (uint32_t d = Depth; d > 0; d--)
        n = Nodes[n].Children[ChildFor(Nodes[n], key)];
    return LeafLowerBound(Nodes, n, key);
}

template <typename Key> MemoryPoolTreeCursor MemoryPoolTree<Key>::LowerBoundFrom(uint32_t leaf, Key key) const
{
    if (leaf != 0 && leaf < Capacity && key != UnusedKey<Key>())
    {
        const MemoryPoolTreeNode<Key> &node = Nodes[leaf];
        if (node.IsLeaf && node.Count != 0 && node.Keys[0] <= key &&
            (node.NextLeaf == 0 || Nodes[node.NextLeaf].Keys[0] > key))
            return LeafLowerBound(Nodes, leaf, key);
    }
    return LowerBound(key);
}

// Moves the entries (or children) of node r to the end of node l, its
// sibling just before it, and drops r. The summaries above stay as they are:
// the parent's entries keep their smallest key and largest size.
template <typename Key> static void MergeNext(MemoryPoolTree<Key> *tree, uint32_t l, uint32_t r)
{
    MemoryPoolTreeNode<Key> *nodes = tree->Nodes;
    MemoryPoolTreeNode<Key> &left = nodes[l];
    MemoryPoolTreeNode<Key> &right = nodes[r];
    const uint32_t at = left.Count;
    std::memcpy(left.Keys + at, right.Keys, right.Count * sizeof(Key));
    std::memcpy(left.Sizes + at, right.Sizes, right.Count * sizeof(int32_t));
    left.Count = (uint8_t)(at + right.Count);
    if (left.IsLeaf)
    {
        left.NextLeaf = right.NextLeaf;
        if (right.NextLeaf != 0)
            nodes[right.NextLeaf].PrevLeaf = l;
        else
            tree->LastLeaf = l;
    }
    else
    {
        std::memcpy(left.Children + at, right.Children, right.Count * sizeof(uint32_t));
        AdoptChildren(nodes, l, at);
    }
    const uint32_t p = left.Parent;
    if (right.Largest > left.Largest)
    {
        left.Largest = right.Largest;
        nodes[p].Sizes[left.ParentSlot] = right.Largest;
    }
    const uint32_t slot = right.ParentSlot;
    MemoryPoolTreeNode<Key> &parent = nodes[p];
    const uint32_t rest = parent.Count - slot - 1;
    std::memmove(parent.Keys + slot, parent.Keys + slot + 1, rest * sizeof(Key));
    std::memmove(parent.Sizes + slot, parent.Sizes + slot + 1, rest * sizeof(int32_t));
    std::memmove(parent.Children + slot, parent.Children + slot + 1, rest * sizeof(uint32_t));
    Truncate(parent, parent.Count - 1u);
    AdoptChildren(nodes, p, slot);
    FreeNode(tree, r);
}

// After an erasure below node n: a node left with few entries takes in a
// sibling's when together they fill no more than three quarters of a node,
// up the tree as far as parents lose children, and a root with one child
// hands the root over to it. Without this a tree that once held many
// entries would keep its depth and its nodes, nearly empty, long after the
// entries had gone, and every search would still walk them all.
template <typename Key> static void Compact(MemoryPoolTree<Key> *tree, uint32_t n)
{
    MemoryPoolTreeNode<Key> *nodes = tree->Nodes;
    const uint32_t few = HALF / 2;
    const uint32_t together = FANOUT - HALF / 2;
    while (n != tree->Root && nodes[n].Count <= few)
    {
        const uint32_t p = nodes[n].Parent;
        const uint32_t slot = nodes[n].ParentSlot;
        if (slot + 1u < nodes[p].Count && nodes[n].Count + nodes[nodes[p].Children[slot + 1]].Count <= together)
            MergeNext(tree, n, nodes[p].Children[slot + 1]);
        else if (slot > 0 && nodes[nodes[p].Children[slot - 1]].Count + nodes[n].Count <= together)
            MergeNext(tree, nodes[p].Children[slot - 1], n);
        else
            break;
        n = p;
    }
    while (!nodes[tree->Root].IsLeaf && nodes[tree->Root].Count == 1)
    {
        const uint32_t child = nodes[tree->Root].Children[0];
        FreeNode(tree, tree->Root);
        nodes[child].Parent = 0;
        tree->Root = child;
        tree->Depth--;
    }
}

template <typename Key> MemoryPoolTreeCursor MemoryPoolTree<Key>::InsertAt(MemoryPoolTreeCursor c, Key key, int32_t size)
{
    Count++;
    Changes++;
    TotalSize += size;
    if (Root == 0)
    {
        Root = NewNode(this, true);
        FirstLeaf = LastLeaf = Root;
        Depth = 0;
        Nodes[Root].Count = 1;
        Nodes[Root].Keys[0] = key;
        Nodes[Root].Sizes[0] = size;
        Summarize(Nodes[Root]);
        return {Root, 0};
    }
    uint32_t n;
    uint32_t slot;
    if (c.Node == 0)
    {
        MemoryPoolTreeCursor last = Last();
        n = last.Node;
        slot = last.Slot + 1;
    }
    else
    {
        n = c.Node;
        slot = c.Slot;
    }
    if (Nodes[n].Count == FANOUT)
    {
        // Split the leaf: its upper half goes to a new leaf after it.
        uint32_t m = NewNode(this, true);
        MemoryPoolTreeNode<Key> *nodes = Nodes;
        nodes[m].Count = FANOUT - HALF;
        std::memcpy(nodes[m].Keys, nodes[n].Keys + HALF, (FANOUT - HALF) * sizeof(Key));
        std::memcpy(nodes[m].Sizes, nodes[n].Sizes + HALF, (FANOUT - HALF) * sizeof(int32_t));
        Truncate(nodes[n], HALF);
        nodes[m].PrevLeaf = n;
        nodes[m].NextLeaf = nodes[n].NextLeaf;
        if (nodes[n].NextLeaf != 0)
            nodes[nodes[n].NextLeaf].PrevLeaf = m;
        nodes[n].NextLeaf = m;
        if (LastLeaf == n)
            LastLeaf = m;
        AddChild(this, n, m);
        Refresh(nodes, n);
        if (slot > HALF)
        {
            n = m;
            slot -= HALF;
        }
    }
    MemoryPoolTreeNode<Key> &leaf = Nodes[n];
    uint32_t move = leaf.Count - slot;
    std::memmove(leaf.Keys + slot + 1, leaf.Keys + slot, move * sizeof(Key));
    std::memmove(leaf.Sizes + slot + 1, leaf.Sizes + slot, move * sizeof(int32_t));
    leaf.Keys[slot] = key;
    leaf.Sizes[slot] = size;
    leaf.Count++;
    Propagate(Nodes, n, leaf.Keys[0], size > leaf.Largest ? size : leaf.Largest);
    return {n, slot};
}

template <typename Key> void MemoryPoolTree<Key>::Erase(MemoryPoolTreeCursor c)
{
    MemoryPoolTreeNode<Key> *nodes = Nodes;
    uint32_t n = c.Node;
    Count--;
    Changes++;
    const int32_t erased = nodes[n].Sizes[c.Slot];
    TotalSize -= erased;
    uint32_t move = nodes[n].Count - c.Slot - 1;
    std::memmove(nodes[n].Keys + c.Slot, nodes[n].Keys + c.Slot + 1, move * sizeof(Key));
    std::memmove(nodes[n].Sizes + c.Slot, nodes[n].Sizes + c.Slot + 1, move * sizeof(int32_t));
    Truncate(nodes[n], nodes[n].Count - 1u);
    if (nodes[n].Count != 0)
    {
        Propagate(nodes, n, nodes[n].Keys[0], LargestAfter(nodes[n], erased, 0));
        Compact(this, n);
        return;
    }

    // An emptied node leaves its parent, which may empty in turn.
    while (nodes[n].Count == 0)
    {
        uint32_t p = nodes[n].Parent;
        if (nodes[n].IsLeaf)
        {
            if (nodes[n].PrevLeaf != 0)
                nodes[nodes[n].PrevLeaf].NextLeaf = nodes[n].NextLeaf;
            else
                FirstLeaf = nodes[n].NextLeaf;
            if (nodes[n].NextLeaf != 0)
                nodes[nodes[n].NextLeaf].PrevLeaf = nodes[n].PrevLeaf;
            else
                LastLeaf = nodes[n].PrevLeaf;
        }
        FreeNode(this, n);
        if (p == 0)
        {
            Root = 0;
            Depth = 0;
            return;
        }
        uint32_t slot = nodes[n].ParentSlot;
        uint32_t rest = nodes[p].Count - slot - 1;
        std::memmove(nodes[p].Keys + slot, nodes[p].Keys + slot + 1, rest * sizeof(Key));
        std::memmove(nodes[p].Sizes + slot, nodes[p].Sizes + slot + 1, rest * sizeof(int32_t));
        std::memmove(nodes[p].Children + slot, nodes[p].Children + slot + 1, rest * sizeof(uint32_t));
        Truncate(nodes[p], nodes[p].Count - 1u);
        AdoptChildren(nodes, p, slot);
        n = p;
    }
    Refresh(nodes, n);
    Compact(this, n);
}

template <typename Key> void MemoryPoolTree<Key>::Set(MemoryPoolTreeCursor c, Key key, int32_t size)
{
    MemoryPoolTreeNode<Key> &node = Nodes[c.Node];
    const int32_t old = node.Sizes[c.Slot];
    TotalSize += (int64_t)size - old;
    node.Keys[c.Slot] = key;
    node.Sizes[c.Slot] = size;
    // The node's smallest key and largest size stay as they were when the
    // entry is not the first and neither was nor becomes the largest.
    if (c.Slot != 0 && size < node.Largest && old < node.Largest)
        return;
    Propagate(Nodes, c.Node, node.Keys[0], LargestAfter(node, old, size));
}

// The searches below only enter a child whose largest size suffices, and such
// a child wholly inside the key range always holds an answer: from there they
// go straight down to the leaves, taking the last (or first) child with room.
template <bool last, typename Key>
static MemoryPoolTreeCursor Down(const MemoryPoolTreeNode<Key> *nodes, uint32_t n, uint32_t depth, int32_t size)
{
    for (;; depth--)
    {
        const uint32_t room = SizesAtLeast(nodes[n], size);
        if (room == 0)
            return NO_ENTRY; // a damaged summary; Check tells
        const uint32_t i = last ? HighestBit(room) : LowestBit(room);
        if (depth == 0)
            return {n, i};
        n = nodes[n].Children[i];
    }
}

// A request beyond every key looks first in the end leaf, where the pools'
// answers often lie, then goes down from the root.
// Otherwise only the path along the bound needs care: the child the bound falls in may
// hold no answer, and then the nearest child with room on the near side of it,
// at the deepest level that has one, does. Both searches first ask the root's
// largest size, which settles at once a request that nothing can take.
template <typename Key> MemoryPoolTreeCursor MemoryPoolTree<Key>::FirstAtLeast(Key after, int32_t size) const
{
    if (Root == 0 || Nodes[Root].Largest < size || after == UnusedKey<Key>())
        return NO_ENTRY;
    const MemoryPoolTreeNode<Key> &head = Nodes[FirstLeaf];
    if (head.Keys[0] > after)
    {
        if (head.Largest >= size)
            return {FirstLeaf, LowestBit(SizesAtLeast(head, size))};
        return Down<false>(Nodes, Root, Depth, size);
    }
    uint32_t n = Root;
    uint32_t spareNode = 0;
    uint32_t spareSlot = 0;
    uint32_t spareDepth = 0;
    for (uint32_t depth = Depth;; depth--)
    {
        const MemoryPoolTreeNode<Key> &node = Nodes[n];
        // Slots from notAbove on hold keys above after; so may the child before them.
        const uint32_t notAbove = node.Keys[0] > after ? 0 : KeysBefore<true>(node, after);
        uint32_t room = SizesAtLeast(node, size);
        if (depth == 0)
        {
            room &= ~((1u << notAbove) - 1);
            if (room == 0)
                break;
            return {n, LowestBit(room)};
        }
        const uint32_t edge = notAbove > 0 ? notAbove - 1 : 0;
        room &= ~((1u << edge) - 1);
        if (room == 0)
            break;
        const uint32_t i = LowestBit(room);
        if (notAbove == 0 || i != edge)
            return Down<false>(Nodes, node.Children[i], depth - 1, size);
        room &= room - 1;
        if (room != 0)
        {
            spareNode = n;
            spareSlot = LowestBit(room);
            spareDepth = depth;
        }
        n = node.Children[i];
    }
    return spareNode != 0 ? Down<false>(Nodes, Nodes[spareNode].Children[spareSlot], spareDepth - 1, size) : NO_ENTRY;
}

template <typename Key> MemoryPoolTreeCursor MemoryPoolTree<Key>::LastAtLeast(Key before, int32_t size) const
{
    if (Root == 0 || Nodes[Root].Largest < size)
        return NO_ENTRY;
    const MemoryPoolTreeNode<Key> &tail = Nodes[LastLeaf];
    if (tail.Keys[tail.Count - 1] < before)
    {
        if (tail.Largest >= size)
            return {LastLeaf, HighestBit(SizesAtLeast(tail, size))};
        return Down<true>(Nodes, Root, Depth, size);
    }
    uint32_t n = Root;
    uint32_t spareNode = 0;
    uint32_t spareSlot = 0;
    uint32_t spareDepth = 0;
    for (uint32_t depth = Depth;; depth--)
    {
        const MemoryPoolTreeNode<Key> &node = Nodes[n];
        // Slots below `below` hold keys below before; all but the last of them wholly.
        const uint32_t below = node.Keys[node.Count - 1] < before ? node.Count : KeysBefore<false>(node, before);
        uint32_t room = SizesAtLeast(node, size) & ((1u << below) - 1);
        if (room == 0)
            break;
        const uint32_t i = HighestBit(room);
        if (depth == 0)
            return {n, i};
        if (i + 1 != below)
            return Down<true>(Nodes, node.Children[i], depth - 1, size);
        room ^= 1u << i;
        if (room != 0)
        {
            spareNode = n;
            spareSlot = HighestBit(room);
            spareDepth = depth;
        }
        n = node.Children[i];
    }
    return spareNode != 0 ? Down<true>(Nodes, Nodes[spareNode].Children[spareSlot], spareDepth - 1, size) : NO_ENTRY;
}

// NextAtLeast (after) and PreviousAtLeast: the nearest entry with room on
// that side of c is below the lowest ancestor of c's leaf with room on that
// side of the path, in its nearest such child.
template <bool after, typename Key>
static MemoryPoolTreeCursor NearestAtLeast(const MemoryPoolTreeNode<Key> *nodes, MemoryPoolTreeCursor c, int32_t size)
{
    uint32_t n = c.Node;
    uint32_t slot = c.Slot;
    for (uint32_t depth = 0;; depth++)
    {
        const MemoryPoolTreeNode<Key> &node = nodes[n];
        const uint32_t side = after ? ~((2u << slot) - 1) : (1u << slot) - 1;
        const uint32_t room = SizesAtLeast(node, size) & side;
        if (room != 0)
        {
            const uint32_t i = after ? LowestBit(room) : HighestBit(room);
            if (depth == 0)
                return {n, i};
            return Down<!after>(nodes, node.Children[i], depth - 1, size);
        }
        if (node.Parent == 0)
            return NO_ENTRY;
        slot = node.ParentSlot;
        n = node.Parent;
    }
}

template <typename Key> MemoryPoolTreeCursor MemoryPoolTree<Key>::NextAtLeast(MemoryPoolTreeCursor c, int32_t size) const
{
    return NearestAtLeast<true>(Nodes, c, size);
}

template <typename Key>
MemoryPoolTreeCursor MemoryPoolTree<Key>::PreviousAtLeast(MemoryPoolTreeCursor c, int32_t size) const
{
    return NearestAtLeast<false>(Nodes, c, size);
}

template <typename Key> int32_t MemoryPoolTree<Key>::Largest() const
{
    return Root != 0 ? Nodes[Root].Largest : 0;
}

// Checks one subtree at the given height; counts its entries and sizes.
template <typename Key>
static const char *CheckNode(const MemoryPoolTree<Key> &tree, uint32_t n, uint32_t parent, uint32_t height,
                             uint32_t *count, int64_t *total)
{
    const MemoryPoolTreeNode<Key> &node = tree.Nodes[n];
    if (n == 0 || n >= tree.Capacity || node.Parent != parent || node.Count == 0 || node.Count > FANOUT)
        return "a node of the free-block index is damaged";
    if ((height == 0) != (node.IsLeaf != 0))
        return "the free-block index is unevenly deep";
    if (node.FirstKey != node.Keys[0] || node.Largest != LargestIn(node))
        return "a node of the free-block index misremembers its summary";
    for (uint32_t i = node.Count; i < FANOUT; i++)
        if (node.Sizes[i] != 0 || node.Keys[i] != UnusedKey<Key>())
            return "a node of the free-block index keeps an entry in an unused slot";
    for (uint32_t i = 1; i < node.Count; i++)
        if (!(node.Keys[i - 1] < node.Keys[i]))
            return "the free-block index is out of order";
    if (node.IsLeaf)
    {
        *count += node.Count;
        for (uint32_t i = 0; i < node.Count; i++)
            *total += node.Sizes[i];
        return nullptr;
    }
    for (uint32_t i = 0; i < node.Count; i++)
    {
        uint32_t child = node.Children[i];
        if (tree.Nodes[child].ParentSlot != i)
            return "a node of the free-block index mistakes its place in its parent";
        const char *fault = CheckNode(tree, child, n, height - 1, count, total);
        if (fault != nullptr)
            return fault;
        if (tree.Nodes[child].Keys[0] != node.Keys[i] || LargestIn(tree.Nodes[child]) != node.Sizes[i])
            return "the free-block index has a wrong key or largest size";
    }
    return nullptr;
}

template <typename Key> const char *MemoryPoolTree<Key>::Check() const
{
    if (Root == 0)
        return Count == 0 && TotalSize == 0 ? nullptr : "the free-block index lost its entries";
    uint32_t count = 0;
    int64_t total = 0;
    const char *fault = CheckNode(*this, Root, 0, Depth, &count, &total);
    if (fault != nullptr)
        return fault;
    if (count != Count || total != TotalSize)
        return "the free-block index miscounts its entries";
    // The leaves, followed through their links from the first, hold the entries in order.
    uint32_t seen = 0;
    MemoryPoolTreeCursor c = LowerBound((Key)0);
    if (c.Node != FirstLeaf || Nodes[FirstLeaf].PrevLeaf != 0)
        return "the free-block index misplaces its first leaf";
    for (MemoryPoolTreeCursor next; c.Node != 0; c = next)
    {
        seen++;
        next = Next(c);
        if (next.Node == 0 && c.Node != LastLeaf)
            return "the free-block index misplaces its last leaf";
        if (next.Node != 0 && !(KeyAt(c) < KeyAt(next)))
            return "the leaves of the free-block index are out of order";
    }
    return seen == Count ? nullptr : "the leaves of the free-block index are misjoined";
}

template struct MemoryPoolTree<uint64_t>;
template struct MemoryPoolTree<unsigned __int128>;

void MemoryPoolIndex::Release()
{
    ByAddress.Release();
    BySize.Release();
    SizeTreeOn = 0;
}

bool MemoryPoolIndex::EnableSizeTree()
{
    if (SizeTreeOn)
        return true;
    for (MemoryPoolTreeCursor c = ByAddress.LowerBound(0); c.Node != 0; c = ByAddress.Next(c))
    {
        if (!BySize.Reserve())
        {
            BySize.Release();
            return false;
        }
        InsertBySize(BlockAt(c), SizeAt(c));
    }
    if (!BySize.Reserve())
    {
        BySize.Release();
        return false;
    }
    SizeTreeOn = 1;
    return true;
}

void MemoryPoolIndex::InsertBySize(MemoryPoolFreeBlock *block, int32_t size)
{
    const unsigned __int128 key = MemoryPoolSizeKey(size, block);
    BySize.InsertAt(BySize.LowerBound(key), key, size);
}

void MemoryPoolIndex::EraseBySize(MemoryPoolTreeCursor c)
{
    BySize.Erase(BySize.LowerBound(MemoryPoolSizeKey(SizeAt(c), BlockAt(c))));
}

const char *MemoryPoolIndex::Check() const
{
    const char *fault = ByAddress.Check();
    if (fault == nullptr && SizeTreeOn)
    {
        fault = BySize.Check();
        if (fault == nullptr && (BySize.Count != ByAddress.Count || BySize.TotalSize != ByAddress.TotalSize))
            fault = "the size index misses free blocks";
    }
    return fault;
}
