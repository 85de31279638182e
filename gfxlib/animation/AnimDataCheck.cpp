/*
 * Loaded channel data is walked as a graph: each channel's class checks it once, and every byte
 * range read or to be written is recorded with its owner. CheckClip and the nested visits fill the
 * nodes, edges and ranges. FindConflicts has to follow the last of them, because it compares the
 * ranges and sorts the edges that the final answers depend on. ClipAccepted and StructureRefused
 * come after that. Running out of memory is remembered and turns both answers into a refusal.
 */
#include "gfxlib/animation/AnimDataCheck.h"

#include "base/bRef32.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimChannel.h"
#include "gfxlib/loader/DynamicLoader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ZJGL
{

// As an index this lies beyond any owner count, so MarkConflict ignores it and StructureRefused
// refuses it.
static const uint32_t NO_OWNER = 0xFFFFFFFFu;
// Beyond this many overlap tests the data is absurd: everything new is refused.
static const uint64_t MAX_OVERLAP_TESTS = 1u << 22;

// A node that is met again while still visiting is an ancestor of the current channel, which is
// how a cycle shows.
enum : uint8_t
{
    NODE_VISITING = 1,
    NODE_VALID = 2,
    NODE_INVALID = 3,
};

// Nodes are named by their index in mNodes, because the array moves when it grows; a reference to
// one must not be kept across a call that can add nodes.
struct AnimDataCheck::Node
{
    uint32_t Ref;
    uint32_t DataOwner;
    // Made at the first object write. Being separate from DataOwner, it turns an overlap between a
    // channel's object and its own data into a conflict.
    uint32_t ObjectOwner;
    uint32_t Objects; // channel objects the subtree expands into (saturating)
    int32_t Height;   // levels of the subtree, itself included
    uint8_t Type;
    uint8_t State;
    uint8_t Fixed;
    uint8_t Accepted; // 0 not yet known, 1 yes, 2 no
};

// A fixed owner is never marked, but the other party of an overlap with it still is.
struct AnimDataCheck::Owner
{
    uint8_t Fixed;
    uint8_t Conflict;
};

// The range is half open, from Start up to but not including End. With 64 bits, 0xFFFFFFF0 plus
// 0x20 bytes ends at 0x100000010 instead of wrapping to 0x10.
struct AnimDataCheck::Extent
{
    uint64_t Start;
    uint64_t End;
    uint32_t Owner;
    uint8_t Write;
};

// A child used twice by one parent has two edges and so counts twice among the objects.
struct AnimDataCheck::Edge
{
    int32_t Parent;
    int32_t Child;
};

AnimDataCheck::AnimDataCheck(const DynamicLoader *loader)
    : mLoader(loader), mNodes(nullptr), mNodeCount(0), mNodeCapacity(0), mHash(nullptr), mHashCapacity(0),
      mOwners(nullptr), mOwnerCount(0), mOwnerCapacity(0), mExtents(nullptr), mExtentCount(0), mExtentCapacity(0),
      mEdges(nullptr), mEdgeCount(0), mEdgeCapacity(0), mCurrent(-1), mCurrentOwner(NO_OWNER), mDepth(0),
      mChildHeight(0), mFixed(false), mOutOfMemory(false), mEdgesSorted(false)
{
    mReason[0] = 0;
}

AnimDataCheck::~AnimDataCheck()
{
    // The free function is given the size that was allocated, so the capacities are used here and
    // not the counts.
    ZJGL::Free(mNodes, mNodeCapacity * (uint32_t)sizeof(Node));
    ZJGL::Free(mHash, mHashCapacity * (uint32_t)sizeof(int32_t));
    ZJGL::Free(mOwners, mOwnerCapacity * (uint32_t)sizeof(Owner));
    ZJGL::Free(mExtents, mExtentCapacity * (uint32_t)sizeof(Extent));
    ZJGL::Free(mEdges, mEdgeCapacity * (uint32_t)sizeof(Edge));
}

// Makes room for one more element, doubling the array; false when memory runs out.
bool AnimDataCheck::Reserve(void **array, uint32_t *capacity, uint32_t count, uint32_t elementSize)
{
    if (count < *capacity)
        return true;
    // After one failure no further growth is tried, so the check cannot go on with gaps in its
    // records.
    if (mOutOfMemory)
        return false;
    const uint32_t grown = *capacity < 64 ? 64 : *capacity * 2;
    void *larger = ZJGL::Alloc(grown * elementSize, "ZJGL::anim data check");
    if (larger == nullptr)
    {
        mOutOfMemory = true;
        Fail("out of memory");
        return false;
    }
    if (*array != nullptr)
        std::memcpy(larger, *array, (size_t)count * elementSize);
    ZJGL::Free(*array, *capacity * elementSize);
    *array = larger;
    *capacity = grown;
    return true;
}

bool AnimDataCheck::Fail(const char *format, ...)
{
    // Only the first reason is kept: the innermost failure is reported first, and the more general
    // ones that follow from it are dropped.
    if (mReason[0] == 0)
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(mReason, sizeof(mReason), format, args);
        va_end(args);
    }
    return false;
}

uint32_t AnimDataCheck::NewOwner(bool fixed)
{
    if (!Reserve((void **)&mOwners, &mOwnerCapacity, mOwnerCount, sizeof(Owner)))
        return NO_OWNER;
    mOwners[mOwnerCount] = Owner{(uint8_t)fixed, 0};
    return mOwnerCount++;
}

bool AnimDataCheck::AddExtent(uint64_t start, uint64_t end, uint32_t owner, bool write)
{
    // An empty range can overlap nothing and counts as recorded, but a missing owner is a failure
    // even then.
    if (owner == NO_OWNER || start == end)
        return owner != NO_OWNER;
    if (!Reserve((void **)&mExtents, &mExtentCapacity, mExtentCount, sizeof(Extent)))
        return false;
    mExtents[mExtentCount++] = Extent{start, end, owner, (uint8_t)write};
    return true;
}

const uint8_t *AnimDataCheck::Read(uint64_t ref, uint64_t size, uint32_t alignment)
{
    // The reference comes in as 64 bits so that a sum past the 32-bit range is refused here and
    // not wrapped.
    if (ref == 0 || ref > 0xFFFFFFFFu)
        return nullptr;
    if (alignment > 1 && ref % alignment != 0)
        return nullptr;
    if (size == 0)
        return (const uint8_t *)bRef32Decode((uint32_t)ref);
    if (size > mLoader->BytesAt((uint32_t)ref))
        return nullptr;
    // Each read is recorded so that FindConflicts can later find another owner's write over the
    // same bytes. Without a current owner the read fails.
    if (!AddExtent(ref, ref + size, mCurrentOwner, false))
        return nullptr;
    return (const uint8_t *)bRef32Decode((uint32_t)ref);
}

const char *AnimDataCheck::ReadString(uint32_t ref)
{
    const uint32_t bytes = ref != 0 ? mLoader->BytesAt(ref) : 0;
    if (bytes == 0)
        return nullptr;
    const char *text = (const char *)bRef32Decode(ref);
    // The search stops at the bytes available from ref, so a string without a terminator gives
    // null.
    const void *end = std::memchr(text, 0, bytes);
    if (end == nullptr)
        return nullptr;
    // The terminator is part of the recorded read: "abc" takes 4 bytes.
    return Read(ref, (uint64_t)((const char *)end - text) + 1, 1) != nullptr ? text : nullptr;
}

// Announces a write that preparation would make; nothing is changed here, only the range is
// recorded for the current channel.
bool AnimDataCheck::Write(uint32_t ref, uint32_t size, bool object)
{
    if (mCurrent < 0)
        return false;
    if (!mLoader->IsDataRange(ref, size))
        return Fail("channel at 0x%x would write %u bytes at 0x%x outside its image's data", mNodes[mCurrent].Ref,
                    size, ref);
    Node &node = mNodes[mCurrent];
    uint32_t owner = node.DataOwner;
    if (object)
    {
        if (node.ObjectOwner == NO_OWNER)
        {
            const uint32_t made = NewOwner(node.Fixed != 0);
            mNodes[mCurrent].ObjectOwner = made;
        }
        owner = mNodes[mCurrent].ObjectOwner;
    }
    return AddExtent(ref, (uint64_t)ref + size, owner, true);
}

int32_t AnimDataCheck::Find(uint32_t ref) const
{
    if (mHashCapacity == 0)
        return -1;
    // The capacity is a power of two, so the mask replaces a modulo. The probing ends because the
    // table is at most half full and an empty slot is always met.
    const uint32_t mask = mHashCapacity - 1;
    for (uint32_t slot = (ref * 2654435761u) & mask;; slot = (slot + 1) & mask)
    {
        const int32_t n = mHash[slot];
        if (n < 0)
            return -1;
        if (mNodes[n].Ref == ref)
            return n;
    }
}

// Adds a node for ref and files it in the hash (kept at most half full).
bool AnimDataCheck::AddNode(uint32_t ref)
{
    if (!Reserve((void **)&mNodes, &mNodeCapacity, mNodeCount, sizeof(Node)))
        return false;
    // With 128 slots the 64th node still fits (64 * 2 = 128); the 65th makes the table grow to
    // 256.
    if ((mNodeCount + 1) * 2 > mHashCapacity)
    {
        const uint32_t capacity = mHashCapacity < 128 ? 128 : mHashCapacity * 2;
        int32_t *hash = (int32_t *)ZJGL::Alloc(capacity * (uint32_t)sizeof(int32_t), "ZJGL::anim data check");
        if (hash == nullptr)
        {
            mOutOfMemory = true;
            return Fail("out of memory");
        }
        // Bytes of 0xFF make each slot -1, the mark of an empty one.
        std::memset(hash, 0xFF, capacity * sizeof(int32_t));
        // A slot depends on the capacity, so the old nodes are all filed anew.
        for (uint32_t n = 0; n < mNodeCount; n++)
        {
            uint32_t slot = (mNodes[n].Ref * 2654435761u) & (capacity - 1);
            while (hash[slot] >= 0)
                slot = (slot + 1) & (capacity - 1);
            hash[slot] = (int32_t)n;
        }
        ZJGL::Free(mHash, mHashCapacity * (uint32_t)sizeof(int32_t));
        mHash = hash;
        mHashCapacity = capacity;
    }
    const uint32_t owner = NewOwner(mFixed);
    if (owner == NO_OWNER)
        return false;
    mNodes[mNodeCount] = Node{ref, owner, NO_OWNER, 0, 0, 0, NODE_VISITING, (uint8_t)mFixed, 0};
    uint32_t slot = (ref * 2654435761u) & (mHashCapacity - 1);
    while (mHash[slot] >= 0)
        slot = (slot + 1) & (mHashCapacity - 1);
    mHash[slot] = (int32_t)mNodeCount;
    mNodeCount++;
    return true;
}

// Checks the channel at ref once; its node (or -1) and whether it passed here.
int32_t AnimDataCheck::Visit(uint32_t ref, uint32_t allowedTypes, bool *valid)
{
    *valid = false;
    if (ref == 0)
    {
        Fail("a null channel");
        return -1;
    }
    int32_t n = Find(ref);
    // A shared channel is not checked again, but its allowed type and depth belong to the place of
    // use and are tested each time. At depth 2, a known subtree of 3 levels would reach level 5.
    if (n >= 0)
    {
        const Node &node = mNodes[n];
        if (node.State == NODE_VISITING)
            Fail("channel at 0x%x contains itself", ref);
        else if ((allowedTypes & (1u << node.Type)) == 0)
            Fail("channel at 0x%x of type %u is not allowed here", ref, node.Type);
        else if (mDepth + node.Height > ANIM_MAX_NESTING)
            Fail("channels nested deeper than %d levels", ANIM_MAX_NESTING);
        else
            *valid = node.State == NODE_VALID;
        if (node.Height > mChildHeight)
            mChildHeight = node.Height;
        return n;
    }
    if (mDepth >= ANIM_MAX_NESTING)
    {
        Fail("channels nested deeper than %d levels", ANIM_MAX_NESTING);
        return -1;
    }
    if (mNodeCount >= ANIM_MAX_CHECKED_CHANNELS)
    {
        Fail("more than %u channels", ANIM_MAX_CHECKED_CHANNELS);
        return -1;
    }
    if (!AddNode(ref))
        return -1;
    n = (int32_t)mNodeCount - 1;

    // The channel's Check may come back here through Nested, so the parent's state is kept on the
    // stack and restored afterwards.
    const int32_t savedCurrent = mCurrent;
    const uint32_t savedOwner = mCurrentOwner;
    const int32_t savedHeight = mChildHeight;
    mCurrent = n;
    mCurrentOwner = mNodes[n].DataOwner;
    mChildHeight = 0;
    mDepth++;
    bool passed = false;
    const AnimChannelData *head = (const AnimChannelData *)Read(ref, sizeof(AnimChannelData), 4);
    if (head == nullptr)
        Fail("channel at 0x%x lies outside its image", ref);
    else
    {
        // An unknown type is stored as 0 to keep the shift by node.Type in range on a later visit;
        // the node itself still ends up invalid.
        mNodes[n].Type = (uint8_t)(head->Type < ANIM_TYPE_COUNT ? head->Type : 0);
        const AnimChannelClass *type = AnimChannelClassOf(head->Type);
        // The null test has to come before the shift, which is undefined for a type of 32 or more.
        if (type == nullptr || type->Check == nullptr || (allowedTypes & (1u << head->Type)) == 0)
            Fail("channel at 0x%x has type %u, not allowed here", ref, head->Type);
        else
            passed = type->Check(this, ref);
    }
    mDepth--;
    mNodes[n].Height = mChildHeight + 1;
    // When memory ran out, ranges may be missing from the records, so even a passed check does not
    // count.
    mNodes[n].State = passed && !mOutOfMemory ? NODE_VALID : NODE_INVALID;
    mCurrent = savedCurrent;
    mCurrentOwner = savedOwner;
    // The parent keeps the tallest of its children: subtrees of 1 and 3 levels give it a height of
    // 4.
    mChildHeight = savedHeight > mNodes[n].Height ? savedHeight : mNodes[n].Height;
    *valid = mNodes[n].State == NODE_VALID;
    return n;
}

bool AnimDataCheck::Nested(uint32_t ref, uint32_t allowedTypes)
{
    bool valid;
    const int32_t child = Visit(ref, allowedTypes, &valid);
    // The edge is kept for a child that failed too, so Accepted refuses the parent even if its
    // Check ignored the result. Outside a channel there is no parent to link.
    if (child >= 0 && mCurrent >= 0 && Reserve((void **)&mEdges, &mEdgeCapacity, mEdgeCount, sizeof(Edge)))
    {
        mEdges[mEdgeCount++] = Edge{mCurrent, child};
        mEdgesSorted = false;
    }
    return valid;
}

uint32_t AnimDataCheck::BeginStructure(bool fixed)
{
    // Reads that follow belong to this owner until another one is set; the returned id is what
    // StructureRefused takes later.
    mCurrentOwner = NewOwner(fixed);
    return mCurrentOwner;
}

int32_t AnimDataCheck::CheckClip(uint32_t ref, bool fixed)
{
    // Nodes first reached during this call take over the flag; those already known keep their own.
    mFixed = fixed;
    bool valid;
    const uint32_t savedOwner = mCurrentOwner;
    mChildHeight = 0;
    const int32_t node = Visit(ref, ANIM_CLIP_TYPES, &valid);
    mCurrentOwner = savedOwner;
    mFixed = false;
    // The index is for ClipAccepted. Passing here is not yet acceptance, since conflicts are only
    // found later.
    return valid ? node : -1;
}

void AnimDataCheck::MarkConflict(uint32_t owner)
{
    if (owner < mOwnerCount && !mOwners[owner].Fixed)
        mOwners[owner].Conflict = 1;
}

// Sorted by start, the writes are scanned back from the last one that starts
// before an extent's end; the running maximum of their ends stops the scan at
// the first write that cannot reach the extent.
void AnimDataCheck::FindConflicts()
{
    uint32_t writes = 0;
    for (uint32_t i = 0; i < mExtentCount; i++)
        writes += mExtents[i].Write;
    // One block holds the sorted writes and, behind them, the running maximum of their ends.
    const uint32_t bytes = writes * (uint32_t)(sizeof(Extent) + sizeof(uint64_t));
    uint8_t *memory = writes > 0 ? (uint8_t *)ZJGL::Alloc(bytes, "ZJGL::anim data check") : nullptr;
    if (writes > 0 && memory == nullptr)
    {
        mOutOfMemory = true;
        Fail("out of memory");
        return;
    }
    Extent *w = (Extent *)memory;
    uint64_t *reach = (uint64_t *)(memory + writes * sizeof(Extent));
    uint32_t k = 0;
    for (uint32_t i = 0; i < mExtentCount; i++)
    {
        if (mExtents[i].Write)
            w[k++] = mExtents[i];
    }
    std::sort(w, w + writes, [](const Extent &a, const Extent &b) { return a.Start < b.Start; });
    // Writes 0-100, 10-20 and 30-40 give 100, 100, 100, so a range 50-60 is tested back to the
    // first. Were the first write 0-15, the values would be 15, 20, 40 and the scan would stop at
    // once.
    for (uint32_t i = 0; i < writes; i++)
        reach[i] = i == 0 || w[i].End > reach[i - 1] ? w[i].End : reach[i - 1];

    uint64_t tests = 0;
    for (uint32_t e = 0; e < mExtentCount && tests <= MAX_OVERLAP_TESTS; e++)
    {
        const Extent &x = mExtents[e];
        // The result is the number of writes that start before the range ends; the later ones
        // cannot overlap it.
        uint32_t i = (uint32_t)(std::lower_bound(w, w + writes, x.End,
                                                 [](const Extent &a, uint64_t end) { return a.Start < end; }) -
                                w);
        while (i > 0 && reach[i - 1] > x.Start && tests++ <= MAX_OVERLAP_TESTS)
        {
            i--;
            // Overlaps within one owner are allowed, which also passes over a write compared with
            // itself.
            if (w[i].End > x.Start && w[i].Owner != x.Owner)
            {
                MarkConflict(x.Owner);
                MarkConflict(w[i].Owner);
            }
        }
    }
    // With the scan cut short, some conflicts may be unseen, so every owner that is not fixed is
    // marked.
    if (tests > MAX_OVERLAP_TESTS)
    {
        Fail("the data overlaps itself too often to be checked");
        for (uint32_t o = 0; o < mOwnerCount; o++)
            MarkConflict(o);
    }
    ZJGL::Free(memory, bytes);

    // Sorting by parent puts a node's children side by side, where Accepted finds them by binary
    // search.
    std::sort(mEdges, mEdges + mEdgeCount, [](const Edge &a, const Edge &b) { return a.Parent < b.Parent; });
    mEdgesSorted = true;
}

bool AnimDataCheck::StructureRefused(uint32_t owner) const
{
    return owner >= mOwnerCount || mOwners[owner].Conflict || mOutOfMemory;
}

// Whether a checked channel may be used, and how many channel objects its
// tree expands into; the depth of this walk is bounded by the nesting limit.
bool AnimDataCheck::Accepted(int32_t n, uint32_t *objects)
{
    Node &node = mNodes[n];
    // The answer is stored in the node, so a subtree shared by many parents is counted only once.
    if (node.Accepted != 0)
    {
        *objects = node.Objects;
        return node.Accepted == 1;
    }
    bool ok = node.State == NODE_VALID;
    // A fixed node skips the conflict test, but its children are still examined below.
    if (!node.Fixed)
    {
        ok = ok && !mOwners[node.DataOwner].Conflict;
        ok = ok && (node.ObjectOwner == NO_OWNER || !mOwners[node.ObjectOwner].Conflict);
    }
    uint64_t total = 1;
    const Edge *first = std::lower_bound(mEdges, mEdges + mEdgeCount, n,
                                         [](const Edge &e, int32_t parent) { return e.Parent < parent; });
    for (const Edge *e = first; ok && e < mEdges + mEdgeCount && e->Parent == n; e++)
    {
        uint32_t below = 0;
        ok = Accepted(e->Child, &below);
        total += below;
        // One above the limit is enough to mean too many, and it keeps the sum small when sharing
        // doubles the count at each level. A node with two edges to the same leaf totals 1 + 1 + 1
        // = 3.
        if (total > ANIM_MAX_CLIP_OBJECTS)
            total = ANIM_MAX_CLIP_OBJECTS + 1;
    }
    mNodes[n].Objects = (uint32_t)total;
    mNodes[n].Accepted = ok ? 1 : 2;
    *objects = (uint32_t)total;
    return ok;
}

bool AnimDataCheck::ClipAccepted(int32_t channel)
{
    // Unsorted edges mean that FindConflicts has not run since the last nested channel was added,
    // so no answer can be given yet.
    if (channel < 0 || (uint32_t)channel >= mNodeCount || mOutOfMemory || !mEdgesSorted)
        return false;
    uint32_t objects = 0;
    if (!Accepted(channel, &objects))
        return false;
    if (objects > ANIM_MAX_CLIP_OBJECTS)
        return Fail("a clip expands into more than %u channel objects", ANIM_MAX_CLIP_OBJECTS);
    return true;
}

} // namespace ZJGL
