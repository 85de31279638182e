#pragma once
// The track streamer: the track is cut into sections that stream from the
// track's stream file into one large arena while the cars drive. Two streaming
// positions (one per view or player) decide which sections are wanted; what is
// no longer wanted is freed, what is wanted is given arena memory and read in a
// fixed order of kinds (texture sections, geometry sections, the rest) and its
// chunks are loaded into the world. Collision sections are switched on one per
// frame through the input log, so replays see the same geometry. The arena also
// lends memory to other subsystems (memory pool 1).

#include "base/bRef32.h"
#include "base/bVector.h"
#include "world/sections/TSMemoryPool.h"

#include <cstdint>

struct bChunk;
struct SnapshotStream;
struct SectionGroup;

// The streaming chunks of the track bundle: the section table, a chunk that is
// only stored, the look-ahead barrier lines and the section groups.
const uint32_t BCHUNK_STREAMING_SECTIONS = 0x34110;
const uint32_t BCHUNK_STREAMING_UNREAD = 0x34111;
const uint32_t BCHUNK_STREAMING_BARRIERS = 0x34112;
const uint32_t BCHUNK_SECTION_GROUPS = 0x34113;

const int STREAMER_POSITIONS = 2;
const int STREAMER_FILE_NAME = 64;
const int STREAMER_DROPPED_CAPACITY = 64;
const int STREAMER_EXTRA_SECTIONS = 4;
const int STREAMER_MAX_READS = 2;
const int STREAMER_GROUP_MEMBERS_MAX = 127;
const int STREAMER_READ_PRIORITY = 5;

// Arena sizes of the region kinds (bytes).
const int STREAMER_ARENA_ONE_PLAYER = 60000 * 1024;
const int STREAMER_ARENA_TWO_PLAYERS = 43000 * 1024;
const int STREAMER_ARENA_L4RG = 36000 * 1024;

// The number of a section's special sets.
const int STREAMER_GEOMETRY_BASE = 2400;  // X: geometry sections
const int STREAMER_TEXTURE_BASE = 2500;   // Y: texture sections
const int STREAMER_EVERYWHERE_BASE = 2600; // Z: further sections

enum TrackStreamingState
{
    SECTION_NOT_RESIDENT = 0,
    SECTION_ALLOCATED = 1,
    SECTION_READING = 2,
    SECTION_LOADED = 3,   // data in memory, chunks not loaded
    SECTION_ACTIVE = 4,   // chunks loaded into the world
};

// The streamer's own marks in a section's spare byte (+10).
enum
{
    SECTION_MARK_REFUSED = 0x01,   // a bad record or a failed read: never read again
    SECTION_MARK_DEFERRED = 0x02,  // wanted but did not fit in this pass
    SECTION_MARK_REPORTED = 0x04,  // its record's refusal has been said
    SECTION_MARK_FAILED = 0x08,    // its bytes could not be read or loaded: refused until the table is loaded anew
    SECTION_MARK_NEEDED = 0x40,    // wanted by the initial load though refused (counted once)
};

// 80 bytes, chunk 0x34110; the run-time fields are zero in the file.
struct TrackStreamingSection
{
    uint8_t Unused0[8];
    int16_t SectionNumber;      // +8
    uint8_t Marks;              // +10: the streamer's marks (run time)
    uint8_t WantedMask;         // +11: bit 0 position 0, bit 1 position 1
    int32_t State;              // +12
    int32_t FileIndex;          // +16: the stream file (only file 1 is ever named)
    uint32_t FileOffset;        // +20
    uint32_t Size;              // +24
    uint32_t MemorySize;        // +28
    int32_t BasePriority;       // +32
    uint8_t Unused36[16];
    int32_t LastWantedFrame;    // +52
    int32_t UnloadFrame;        // +56
    int32_t LoadedFrame;        // +60
    int32_t PriorityKey;        // +64
    bRef32<uint8_t> Memory;     // +68
    bRef32<SectionGroup> Group; // +72
    int32_t ResidentSize;       // +76
};

static_assert(sizeof(TrackStreamingSection) == 80, "TrackStreamingSection record layout");
static_assert(__builtin_offsetof(TrackStreamingSection, State) == 12, "TrackStreamingSection record layout");
static_assert(__builtin_offsetof(TrackStreamingSection, LastWantedFrame) == 52, "TrackStreamingSection record layout");
static_assert(__builtin_offsetof(TrackStreamingSection, Memory) == 68, "TrackStreamingSection record layout");

// A 2-D line a look-ahead must not cross, 16 bytes (chunk 0x34112).
struct StreamingBarrierLine
{
    float X1, Y1, X2, Y2;
};

static_assert(sizeof(StreamingBarrierLine) == 16, "StreamingBarrierLine record layout");

// One member of a section group, 8 bytes.
struct SectionGroupMember
{
    int16_t SectionNumber;
    int16_t Offset128;                        // offset in the group block, 128-byte units
    bRef32<TrackStreamingSection> Section;    // resolved at load (null when absent or unusable)
};

// Sections placed together and read with one request, 20 bytes and 8 per
// member (chunk 0x34113).
struct SectionGroup
{
    uint32_t FileOffset;   // in stream file 1
    uint32_t TotalSize;
    char Name[11];
    int8_t MemberCount;
    // Followed by MemberCount members.

    SectionGroupMember *GetMembers() { return (SectionGroupMember *)(this + 1); }
    int GetMemberCount() const { return MemberCount > 0 ? MemberCount : 0; }
    uint32_t GetRecordSize() const { return 20u + 8u * (uint32_t)GetMemberCount(); }
};

static_assert(sizeof(SectionGroup) == 20, "SectionGroup record layout");
static_assert(sizeof(SectionGroupMember) == 8, "SectionGroupMember record layout");

struct StreamingPosition
{
    int32_t Source;          // -1: a fixed position; else the index of a car
    float X, Y;
    float VelocityX, VelocityY;
    uint8_t Valid;
    int16_t CurrentSection;
    int16_t LastComputedSection;
    int32_t StableCount;     // -1 forces a change
    float ChangeX, ChangeY, ChangeTime;
    // Loads wanted by this position since its last change: count and bytes not
    // yet loaded, count and bytes loaded.
    uint32_t WantedCount, WantedBytes, LoadedCount, LoadedBytes;
};

enum StreamerPhase
{
    LOADING_IDLE = 0,
    ALLOCATING_TEXTURE_SECTIONS = 1,
    LOADING_TEXTURE_SECTIONS = 2,
    ALLOCATING_GEOMETRY_SECTIONS = 3,
    LOADING_GEOMETRY_SECTIONS = 4,
    ALLOCATING_REGULAR_SECTIONS = 5,
    LOADING_REGULAR_SECTIONS = 6,
};

// The name of a phase ("LOADING_IDLE" ...), "?" outside 0..6.
const char *GetStreamerPhaseName(int phase);

typedef void (*StreamerCallback)(void *argument);

struct TrackStreamer
{
    TrackStreamingSection *Sections;
    int32_t SectionCount;
    uint8_t *GroupsStart;
    uint8_t *GroupsEnd;
    uint8_t *UnreadChunk;                 // 0x34111, stored only
    StreamingBarrierLine *BarrierLines;   // 0x34112
    int32_t BarrierLineCount;
    int32_t LoadedCount;                  // sections in state 3 or 4
    int32_t ReadsInFlight;
    int32_t ActiveCount;
    int32_t DeferredCount;
    char FileNames[2][STREAMER_FILE_NAME];
    int32_t FileSizes[2];                 // -1 when the file is missing
    StreamingPosition Positions[STREAMER_POSITIONS];
    float LastChangeTime;
    char StatusText[32];
    int32_t Phase;
    uint8_t MoreToAllocate;
    uint8_t InitialLoad;
    uint8_t Frozen;
    uint8_t TwoPlayers;                   // split screen: 24xx and 25xx below 50 take their +50 sets
    StreamerCallback Callback;
    void *CallbackArgument;
    int32_t WantedCount;
    TrackStreamingSection **Wanted;       // capacity: the section count
    int32_t DroppedCount;
    int32_t DroppedBytes;
    TrackStreamingSection *Dropped[STREAMER_DROPPED_CAPACITY];
    uint8_t PositionsChanged;
    uint8_t Busy;
    void *ArenaBlock;
    int32_t ArenaSize;
    TSMemoryPool Arena;
    int32_t UserBlocks;
    int16_t ExtraSections[STREAMER_EXTRA_SECTIONS];
    int32_t Frame;                        // counts Service calls: the streamer's frame
    int32_t CompletedLoads;               // sections whose read completed (a statistic)
    // Sections the initial load wanted that are refused: the race cannot start
    // without them. The first one's number and why it cannot load.
    int32_t NeededRefused;
    int16_t FirstNeededRefused;
    const char *FirstNeededRefusedWhy;

    TrackStreamer();

    // Track load: names stream file 1 and clears phase, counters, positions and lists.
    void Init(const char *streamFileName);
    // The arena: a 128-aligned block of pool 0 made memory pool 1. False when
    // there is no memory for it (or an old arena cannot go yet).
    bool CreateArena(int size);
    // Unloads everything and frees the arena; while a read that never completed
    // is still out the arena stays (a later call frees it).
    void DestroyArena();
    bool HasArena() const { return ArenaBlock != nullptr; }
    // Waits for the reads, unloads and frees every section, clears the state; a
    // section whose read never completed keeps its memory and stays reading.
    void UnloadAll();

    void ClearStreamingPositions();
    void SetStreamingPosition(int n, const bVector2 &position);
    void SetStreamingPositionAndVelocity(int n, const bVector2 &position, const bVector2 &velocity);
    void SetStreamingSource(int n, int car);

    // Once a frame from the main loop: the phase machine, then the check for
    // cars about to enter collision that is not loaded.
    void Service();
    // Once a frame from the world update: the wanted sections when a position's
    // section changed, then at most one collision section switched on.
    void Update();
    // Forces the wanted sections to be recomputed now.
    void Refresh();
    void RefreshAndWait();
    // Services the phase machine and the reads until the phase is 0.
    void WaitUntilIdle();
    // Phase 0 and every wanted section active, loaded or deferred.
    bool IsIdle() const;
    // The one-shot completion of the phase machine (handed to the resource
    // loader's after-load callback when it finishes; at once when it is idle).
    void SetCompletionCallback(StreamerCallback callback, void *argument);

    // Frees sections until the largest free block holds the bytes; evict
    // allows dropping wanted sections. False when nothing more can go.
    bool MakeRoom(int bytes, bool evict);
    // Arena memory for other subsystems: null without an arena or when the
    // bytes cannot be found. While such a block is out streaming stops.
    void *AllocateUserMemory(int bytes, const char *name, int frontBytes);
    void FreeUserMemory(void *block);

    // The wanted sections for two section numbers (<= 0: none).
    void SetWantedSections(int section0, int section1);
    // The section a position wants (look-ahead and prediction zones), or 0.
    int ComputeSection(int n);
    // 0..2: how soon a position reaches a section.
    int DistanceClass(const TrackStreamingSection *section, int n) const;

    // Block "TrackStreamer".
    void DoSnapshot(SnapshotStream *stream);

    // Lookups.
    TrackStreamingSection *FindSection(int number) const;
    bool IsWanted(const TrackStreamingSection *section) const { return section->WantedMask != 0; }
    int GetArenaFree() const { return HasArena() ? Arena.GetTotalFree() : 0; }
    int GetArenaLargestFree() const { return HasArena() ? Arena.GetLargestFree() : 0; }

    // Chunk handling (0x34110..0x34113).
    int LoadChunk(bChunk *chunk);
    int UnloadChunk(bChunk *chunk);

    // Used by the completion of a read.
    void OnSectionRead(TrackStreamingSection *section, bool failed);
    void OnGroupRead(SectionGroup *group, bool failed);
};

extern TrackStreamer TheTrackStreamer;

// The score by which a wanted section is chosen to be dropped for room (the
// highest goes first; 0: never). Forced eviction also scores collision sections.
int GetStreamerVictimScore(const TrackStreamingSection *section, bool forced);

// The handlers of chunks 0x34110..0x34113; 0 for any other id.
int LoadStreamingSectionChunk(bChunk *chunk);
int UnloadStreamingSectionChunk(bChunk *chunk);

// Installs the streamer's user memory as the base library's (enabled while
// the arena exists). Start-up calls it once.
void InstallTrackStreamerUserMemoryLinks();
