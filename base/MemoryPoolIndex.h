// The free-block index of a memory pool: lets the pool find the block its
// address-ordered walk would take without walking, in time logarithmic in the
// number of free blocks.
//
// MemoryPoolTree is an ordered set of (key, size) entries kept in a B+ tree of
// wide nodes (few cache lines touched per level) whose inner nodes also carry
// the smallest key and the largest size below each child, so "the highest (or
// lowest) entry of at least n bytes beyond a given key" is one descent. Nodes
// live in the tree's own node array, outside the pool's blocks (a free block
// may be as small as its header).
//
// MemoryPoolIndex keeps the pool's free blocks in a tree ordered by address
// (its leaves, in order, are the pool's free list) and, once the pool is asked for a best fit, in a second tree ordered by
// (size, address). It holds no lock of its own: the pool calls it under the
// pool lock.
#pragma once

#include <cstddef>
#include <cstdint>

struct MemoryPoolFreeBlock;

#define MEMORY_POOL_TREE_FANOUT 16

// Nodes start on cache lines (the node array is whole pages), so the sizes
// a search compares and the children it follows are a line each.
template <typename Key> struct alignas(64) MemoryPoolTreeNode
{
    Key Keys[MEMORY_POOL_TREE_FANOUT];         // leaf: entry keys; inner: smallest key of each child; unused: all ones
    int32_t Sizes[MEMORY_POOL_TREE_FANOUT];    // leaf: entry sizes; inner: largest size of each child; unused: 0
    uint32_t Children[MEMORY_POOL_TREE_FANOUT];
    Key FirstKey;                              // the smallest key and largest size below this
    int32_t Largest;                           // node as its parent last recorded them
    uint32_t Parent;
    uint32_t PrevLeaf, NextLeaf;               // leaves, in key order
    uint8_t Count;
    uint8_t IsLeaf;
    uint8_t ParentSlot;                        // this node's slot in its parent
};

// A position in the tree: valid until the next insertion or erasure.
struct MemoryPoolTreeCursor
{
    uint32_t Node;  // 0: no entry
    uint32_t Slot;
};

template <typename Key> struct MemoryPoolTree
{
    MemoryPoolTreeNode<Key> *Nodes;  // Nodes[0] is never used
    size_t Bytes;                    // size of the node array as taken from the system
    uint32_t Capacity;
    uint32_t FirstUnused;            // chain of unused nodes
    uint32_t NumUnused;
    uint32_t Root;
    uint32_t FirstLeaf, LastLeaf;
    uint32_t Depth;                  // levels below the root
    uint32_t Count;
    uint32_t Changes;                // insertions and erasures so far: a kept cursor holds while this stays
    int64_t TotalSize;

    // Makes sure one insertion cannot run out of nodes; false when the system has no memory.
    bool Reserve() { return NumUnused >= Depth + 3 || Grow(); }
    bool Grow();
    // Gives the node array back; the tree is empty afterwards.
    void Release();

    Key KeyAt(MemoryPoolTreeCursor c) const { return Nodes[c.Node].Keys[c.Slot]; }
    int32_t SizeAt(MemoryPoolTreeCursor c) const { return Nodes[c.Node].Sizes[c.Slot]; }

    // The first entry whose key is not below key (or none), and the entries before and after one.
    MemoryPoolTreeCursor LowerBound(Key key) const;
    // The same, starting from a leaf that may hold the answer (a hint kept
    // from an earlier search): trusted only while that leaf is in use and its
    // keys enclose key, otherwise a search from the root.
    MemoryPoolTreeCursor LowerBoundFrom(uint32_t leaf, Key key) const;
    MemoryPoolTreeCursor Previous(MemoryPoolTreeCursor c) const
    {
        if (c.Node != 0 && c.Slot > 0)
            return {c.Node, c.Slot - 1};
        const uint32_t leaf = c.Node != 0 ? Nodes[c.Node].PrevLeaf : LastLeaf;
        return leaf != 0 ? MemoryPoolTreeCursor{leaf, Nodes[leaf].Count - 1u} : MemoryPoolTreeCursor{0, 0};
    }
    MemoryPoolTreeCursor Next(MemoryPoolTreeCursor c) const
    {
        if (c.Slot + 1 < Nodes[c.Node].Count)
            return {c.Node, c.Slot + 1};
        const uint32_t leaf = Nodes[c.Node].NextLeaf;
        return MemoryPoolTreeCursor{leaf, 0};
    }
    // The last entry (or none).
    MemoryPoolTreeCursor Last() const { return Previous(MemoryPoolTreeCursor{0, 0}); }

    // Adds an entry before the entry at c (none: at the end); c must be the
    // lower bound of the key. Reserve first. Returns the new entry's position.
    MemoryPoolTreeCursor InsertAt(MemoryPoolTreeCursor c, Key key, int32_t size);
    void Erase(MemoryPoolTreeCursor c);
    // Changes an entry whose key keeps its place among the others.
    void Set(MemoryPoolTreeCursor c, Key key, int32_t size);

    // The first entry after key with at least size, and the last one before key.
    MemoryPoolTreeCursor FirstAtLeast(Key after, int32_t size) const;
    MemoryPoolTreeCursor LastAtLeast(Key before, int32_t size) const;
    // The same from an entry c: the first entry after it with at least size,
    // and the last one before it. They climb from c's leaf only as far as a
    // node with room on that side, so an answer near c costs a node or two.
    MemoryPoolTreeCursor NextAtLeast(MemoryPoolTreeCursor c, int32_t size) const;
    MemoryPoolTreeCursor PreviousAtLeast(MemoryPoolTreeCursor c, int32_t size) const;

    int32_t Largest() const;

    // Checks the links, the order and the smallest keys and largest sizes
    // kept in the inner nodes; returns a message for the first fault, or null.
    const char *Check() const;
};

typedef MemoryPoolTree<uint64_t> MemoryPoolAddressTree;
typedef MemoryPoolTree<unsigned __int128> MemoryPoolSizeTree;

// The size tree's key: size first, then address.
inline unsigned __int128 MemoryPoolSizeKey(int32_t size, const void *block)
{
    return (unsigned __int128)(uint32_t)size << 64 | (uint64_t)(uintptr_t)block;
}

struct MemoryPoolIndex
{
    MemoryPoolAddressTree ByAddress;
    MemoryPoolSizeTree BySize;
    uint8_t SizeTreeOn;

    // Makes sure one more block can be added; false when no memory is left for it.
    bool Reserve() { return ByAddress.Reserve() && (!SizeTreeOn || BySize.Reserve()); }
    // Gives the trees' memory back; the index is empty afterwards.
    void Release();
    // Builds the size tree; from then on every change keeps it. False when out of memory.
    bool EnableSizeTree();

    MemoryPoolFreeBlock *BlockAt(MemoryPoolTreeCursor c) const { return (MemoryPoolFreeBlock *)(uintptr_t)ByAddress.KeyAt(c); }
    int32_t SizeAt(MemoryPoolTreeCursor c) const { return ByAddress.SizeAt(c); }

    // The first free block at or above address (or none).
    MemoryPoolTreeCursor LowerBound(const void *address) const { return ByAddress.LowerBound((uintptr_t)address); }
    MemoryPoolTreeCursor LowerBoundFrom(uint32_t leaf, const void *address) const
    {
        return ByAddress.LowerBoundFrom(leaf, (uintptr_t)address);
    }
    MemoryPoolTreeCursor Previous(MemoryPoolTreeCursor c) const { return ByAddress.Previous(c); }
    MemoryPoolTreeCursor Next(MemoryPoolTreeCursor c) const { return ByAddress.Next(c); }

    // The block changes of the pool: add one at its lower bound c, drop one,
    // or move or resize one without passing another free block.
    // The size tree's part of each is out of line, the common case being without it.
    MemoryPoolTreeCursor InsertAt(MemoryPoolTreeCursor c, MemoryPoolFreeBlock *block, int32_t size)
    {
        if (SizeTreeOn)
            InsertBySize(block, size);
        return ByAddress.InsertAt(c, (uintptr_t)block, size);
    }
    void Erase(MemoryPoolTreeCursor c)
    {
        if (SizeTreeOn)
            EraseBySize(c);
        ByAddress.Erase(c);
    }
    void Set(MemoryPoolTreeCursor c, MemoryPoolFreeBlock *block, int32_t size)
    {
        if (SizeTreeOn)
        {
            EraseBySize(c);
            InsertBySize(block, size);
        }
        ByAddress.Set(c, (uintptr_t)block, size);
    }
    void InsertBySize(MemoryPoolFreeBlock *block, int32_t size);
    void EraseBySize(MemoryPoolTreeCursor c);

    int64_t TotalSize() const { return ByAddress.TotalSize; }
    int32_t Largest() const { return ByAddress.Largest(); }

    // Checks both trees and that they hold the same blocks; returns a message, or null.
    const char *Check() const;
};
