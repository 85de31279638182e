#pragma once
// Track sections and visible sections: the outlines of the drivable sections,
// the lists that say which sections are seen from where, the sections always
// wanted on a track, and the lookups from a position to its section. The records
// arrive in the track bundle (container chunk 0x80034150, handled through
// TrackSectionChunks.h) and are used in place.

#include "base/bMath.h"
#include "base/bVector.h"
#include "world/RecordList.h"

#include <cstdint>

const uint32_t BCHUNK_VISIBLE_SECTION_HEADER = 0x34151;
const uint32_t BCHUNK_VISIBLE_SECTION_OUTLINES = 0x34152;
const uint32_t BCHUNK_SECTION_NEIGHBOURS = 0x34153;
const uint32_t BCHUNK_TRACK_SECTION_LISTS = 0x34154;
const uint32_t BCHUNK_VISIBLE_SETS = 0x34155;

const int SECTION_NEIGHBOUR_CAPACITY = 72;
const int TRACK_SECTION_LIST_CAPACITY = 8;
const int VISIBLE_SET_SECTIONS = 16;
const int VISIBLE_SET_EXTRAS = 8;
const int EXPANDED_SET_CAPACITY = 384;
const int ACTIVE_GROUP_KEYS = 8;

// A section's outline: 36 bytes and its points.
struct VisibleSection
{
    bRef32<VisibleSection> Next;
    bRef32<VisibleSection> Prev;
    int16_t SectionNumber;
    int16_t PointCount;
    float MinX, MinY, MaxX, MaxY;
    uint8_t Unused28[8];
    // Followed by PointCount (x, y) pairs.

    const bVector2 *GetPoints() const { return (const bVector2 *)(this + 1); }
    uint32_t GetRecordSize() const { return 36u + 8u * (uint32_t)(PointCount > 0 ? PointCount : 0); }

    // Inside the box (edges included) and inside the outline by the even-odd rule.
    bool Contains(const bVector2 &point) const;
    // The limit outside the box grown by the limit; 0 when contained; else the
    // smallest distance to an outline edge, at most the limit.
    float DistanceTo(const bVector2 &point, float limit) const;
    // 0 when not contained; else the smallest of the distance to the first
    // outline point and the distances to the outline edges.
    float DistanceToOutline(const bVector2 &point) const;
};

static_assert(sizeof(VisibleSection) == 36, "VisibleSection record layout");

// The sections that must be present around one section, 164 bytes.
struct SectionNeighbours
{
    bRef32<SectionNeighbours> Next;
    bRef32<SectionNeighbours> Prev;
    int16_t SectionNumber;
    uint8_t Unused10[2];
    bRef32<VisibleSection> Section;  // resolved at load, null when absent
    int32_t Count;
    int16_t Numbers[SECTION_NEIGHBOUR_CAPACITY];

    // The count held inside the record's capacity.
    int GetCount() const;
};

static_assert(sizeof(SectionNeighbours) == 164, "SectionNeighbours record layout");

// Sections always wanted on one track, 32 bytes.
struct TrackSectionList
{
    bRef32<TrackSectionList> Next;
    bRef32<TrackSectionList> Prev;
    int16_t TrackNumber;
    uint8_t Unused10[2];
    int32_t Count;
    int16_t Numbers[TRACK_SECTION_LIST_CAPACITY];

    int GetCount() const;
};

static_assert(sizeof(TrackSectionList) == 32, "TrackSectionList record layout");

// A set of sections seen together, 76 bytes.
struct VisibleSet
{
    bRef32<VisibleSet> Next;
    bRef32<VisibleSet> Prev;
    uint8_t Unused8[16];
    int16_t SectionCount;
    int16_t Sections[VISIBLE_SET_SECTIONS];
    int16_t ExtraCount;
    int16_t Extras[VISIBLE_SET_EXTRAS];

    int GetSectionCount() const;
    int GetExtraCount() const;
};

static_assert(sizeof(VisibleSet) == 76, "VisibleSet record layout");
static_assert(__builtin_offsetof(VisibleSet, ExtraCount) == 58, "VisibleSet record layout");

// What a collider or a camera keeps to find its section cheaply.
struct SectionTracker
{
    float LastX, LastY;
    VisibleSection *Section;
    float Radius;  // the tracker may move this far (L1) before it looks again; -999 forces a look

    void Clear();
    // Keeps the tracker's section current; true when the section changed.
    // Inline: every wheel asks at every physics step, and nearly always the
    // position is still within the tracker's reach (L1 distance).
    bool Update(const bVector2 &position, float margin)
    {
        const float dx = position.x - LastX, dy = position.y - LastY;
        if (margin + Radius >= bAbs(dx) + bAbs(dy))
            return false;
        return UpdateBeyondReach(position, margin);
    }
    // Update past the L1 test.
    bool UpdateBeyondReach(const bVector2 &position, float margin);
};

struct VisibleSectionManager
{
    RecordList<VisibleSection> DrivableSections;  // A..T, numbers 1..N-1
    RecordList<VisibleSection> OtherSections;
    RecordList<SectionNeighbours> Neighbours;
    RecordList<VisibleSet> Sets;
    RecordList<TrackSectionList> TrackSectionLists;
    const uint8_t *Header;
    uint32_t ActiveGroupKeys[ACTIVE_GROUP_KEYS];

    // The first section of a number, drivable ones first.
    VisibleSection *Find(int number);
    // The drivable section containing the point (moved to the front), distance 0;
    // else the nearest one, ties going to the smaller number; null when none.
    VisibleSection *FindNearest(const bVector2 &point, float *distance);
    // The section containing the tracker's point (moved to the front); else the
    // nearest when closer than 0.1.
    VisibleSection *FindForTracker(const SectionTracker &tracker);
    // The neighbour list of the section containing the point (moved to the front);
    // else that of the nearest section closer than 0.1; else null.
    SectionNeighbours *FindNeighbours(const bVector2 &point);
    // The neighbour list of a section number, or null.
    SectionNeighbours *FindNeighboursOf(int number);
    // The sections a set covers: the neighbours of its sections, then its further
    // numbers, each drivable one also adding its collision number; no duplicates.
    int ExpandSet(const VisibleSet *set, int16_t *output, int capacity);
    // The sections always wanted on a track, or null.
    TrackSectionList *FindTrackSectionList(int trackNumber);

    bool IsGroupActive(uint32_t key) const;
    // Stores the key in the first empty slot; nothing when all eight are used.
    void AddActiveGroup(uint32_t key);
    void ClearActiveGroups();

    void Reset();
};

extern VisibleSectionManager TheVisibleSectionManager;

// Region set-up when the track world is created: the marker boundary's model
// instance is made once. The region script of the track's folder would be read
// through a tool hook that this program does not have, so nothing more happens.
void SetupRegion();
// World teardown: the marker boundary's model instance is released.
void ReleaseRegionSetup();
// The marker boundary's model instance (0 while there is none).
uint32_t GetMarkerBoundaryModel();
