// AnimDataCheck: the load-time check of the animation data of one resource
// object, before preparation writes anything into it.
//
// Every channel reached from a bank's clips is checked against its image:
// counts, offsets, blocks, rows, key tables and nested channels must lie inside
// the image in the shape evaluation reads them, and nesting must end (no
// channel inside itself, at most ANIM_MAX_NESTING levels). Each check records
// the bytes its channel reads and the bytes its preparation and evaluation
// write (in-place objects, signature words). A write that reaches bytes another
// structure reads (another channel, a bank's tables, a skeleton, a pose table),
// or the loader's own tables, refuses the channels involved. A clip is accepted
// when every channel below it passed and no conflict touched them; only then
// is it prepared and given channel objects, so that evaluation never reads
// outside its data and never finds its data changed under it.
//
// Channels shared by several parents are checked once. Structures of banks
// prepared earlier from the same image are fixed: a conflict with them refuses
// only the newcomer.
#pragma once

#include <cstdint>

class DynamicLoader;

namespace ZJGL
{

const int32_t ANIM_MAX_NESTING = 16;       // channel levels below a clip entry
const uint32_t ANIM_MAX_CLIP_OBJECTS = 4096; // channel objects one clip may expand into
const uint32_t ANIM_MAX_CHECKED_CHANNELS = 1u << 16;

// Bit masks of the type ids allowed in a place.
const uint32_t ANIM_CLIP_TYPES = (1u << 15) | (1u << 22) | (1u << 23) | (1u << 25);
const uint32_t ANIM_DATA_TYPES = 0x3FFFC07u; // every type that data may hold: 0-2 and 10-25

class AnimDataCheck
{
public:
    explicit AnimDataCheck(const DynamicLoader *loader);
    ~AnimDataCheck();
    AnimDataCheck(const AnimDataCheck &) = delete;
    AnimDataCheck &operator=(const AnimDataCheck &) = delete;

    // --- for the checks of the channel classes ---

    // The bytes [ref, ref + size) when they lie in the image and ref is a
    // multiple of alignment; recorded as read by the channel being checked.
    // Null otherwise (a reference past 32 bits, computed from data, included).
    // A size of 0 gives the address unchecked (nothing is read).
    const uint8_t *Read(uint64_t ref, uint64_t size, uint32_t alignment);
    // A zero-terminated string inside the image, recorded as read.
    const char *ReadString(uint32_t ref);
    // Bytes the channel rewrites: its in-place object (object true) or words of
    // its own data. They must lie in the image, clear of the loader's tables.
    bool Write(uint32_t ref, uint32_t size, bool object);
    // A channel nested in the one being checked (a group's child, a nested
    // part), of one of the allowed types: checked once, true when it and
    // everything below it passed.
    bool Nested(uint32_t ref, uint32_t allowedTypes);
    // Notes why the check failed (the first reason is kept); returns false.
    bool Fail(const char *format, ...) __attribute__((format(printf, 2, 3)));

    // --- for the bank ---

    // A new owner of the structure bytes read next outside any channel (a
    // bank's record and tables, a skeleton); returns its number.
    uint32_t BeginStructure(bool fixed);
    // Checks a clip's top channel; its channel number, or -1 when it failed.
    int32_t CheckClip(uint32_t ref, bool fixed);
    // Finds the writes that reach bytes of another owner (call once, after
    // every clip and structure is in).
    void FindConflicts();
    bool StructureRefused(uint32_t owner) const;
    // True when the clip's channels all passed, none is in a conflict, and the
    // clip expands into at most ANIM_MAX_CLIP_OBJECTS channel objects.
    bool ClipAccepted(int32_t channel);

    // The first reason a check failed ("" when none), and forgetting it.
    const char *Reason() const { return mReason; }
    void ClearReason() { mReason[0] = 0; }

private:
    struct Node;
    struct Owner;
    struct Extent;
    struct Edge;

    int32_t Visit(uint32_t ref, uint32_t allowedTypes, bool *valid);
    int32_t Find(uint32_t ref) const;
    bool AddNode(uint32_t ref);
    uint32_t NewOwner(bool fixed);
    bool AddExtent(uint64_t start, uint64_t end, uint32_t owner, bool write);
    void MarkConflict(uint32_t owner);
    bool Accepted(int32_t node, uint32_t *objects);
    bool Reserve(void **array, uint32_t *capacity, uint32_t count, uint32_t elementSize);

    const DynamicLoader *mLoader;
    Node *mNodes;
    uint32_t mNodeCount, mNodeCapacity;
    int32_t *mHash;
    uint32_t mHashCapacity;
    Owner *mOwners;
    uint32_t mOwnerCount, mOwnerCapacity;
    Extent *mExtents;
    uint32_t mExtentCount, mExtentCapacity;
    Edge *mEdges;
    uint32_t mEdgeCount, mEdgeCapacity;
    int32_t mCurrent;        // the channel being checked, -1 outside channels
    uint32_t mCurrentOwner;  // the owner of bytes read now
    int32_t mDepth;
    int32_t mChildHeight;    // the tallest nested channel met by the current check
    bool mFixed;
    bool mOutOfMemory;
    bool mEdgesSorted;
    char mReason[160];
};

} // namespace ZJGL
