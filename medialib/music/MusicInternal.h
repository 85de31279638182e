#pragma once
// The interactive music library's players, parts and the readers of its data
// blocks, shared by the library's calls, its event interpreter and its
// branching.

#include "medialib/music/Music.h"
#include "medialib/music/MpxLinks.h"

#include <cstddef>
#include <cstdint>

inline uint16_t PathU16(const uint8_t *at) { return (uint16_t)(at[0] | at[1] << 8); }
inline uint32_t PathU32(const uint8_t *at)
{
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

// Music data block
enum
{
    PATH_DATA_MAGIC = 0x50464478,  // "xDFP"
    PATH_DATA_VERSION = 4,
    PATH_DATA_ID = 12,
    PATH_DATA_PART_COUNT = 13,
    PATH_DATA_EVENT_COUNT = 15,
    PATH_DATA_PART_TABLE_INDEX = 16,
    PATH_DATA_NODE_COUNT = 18,
    PATH_DATA_NODES = 32,
    PATH_NODE_HEADER = 16,
    PATH_EVENT_LINE = 16,
    PATH_MAX_RESOLVE = 64,  // control nodes passed in one advance
    PATH_WAITING = 1,       // a synchronised segment waits for its moment
};

// Node kinds below 1
enum
{
    PATH_NODE_PASSAGE = 0,
    PATH_NODE_CONTROL = -1,
    PATH_NODE_RANDOM = -2,
    PATH_NODE_EVENT = -3,
};

struct PathFade
{
    int32_t Start;
    uint8_t StartValue;
    uint8_t Curve;  // 0xFF inactive
    uint8_t Target;
    uint8_t Speaker;
};

struct PathSegmentRecord
{
    int16_t Node;
    int32_t Length;
    int32_t Repeat;
    int32_t Id;
};

struct PathPart
{
    uint8_t Number;
    uint8_t Value;
    uint8_t PreviousValue;
    uint8_t Paused;
    uint8_t Scale;
    PathFade Fades[3];  // volume, pan, pitch
    uint8_t LoopCounter;
    uint8_t RepeatCounter;  // 31 none
    uint8_t RecordCount;
    uint8_t NextRecord;
    uint16_t StartOffset;
    uint8_t Fast;
    int16_t LoopNode;
    int16_t CurrentRecord;  // -1 none
    int32_t Volume;         // negative while none is set
    int16_t Node;           // -1 none
    int16_t SegmentNode;    // the last passage node passed, -1 none
    int32_t SegmentLength, BeatLength;
    int32_t NextStart, PendingStart, SegmentStart;
    int32_t Slot;
    int32_t LastSegmentId;
    char FileName[64];
    char StreamName[12];
    int32_t State, SyncTime, SyncNoted;
    PathSegmentRecord *Records;
};
static_assert(sizeof(PathPart) <= PATH_PART_RECORD, "a part record fits the size the program is told");

struct PathPlayer
{
    int32_t LeadPart, LeadStart, LeadBeat;
    int32_t LookAhead, FastLookAhead;
    int32_t FadeTime[3], FadeCurve[3];
    uint32_t Handle;
    const uint8_t *Data;
    size_t Size;
    int NodeCount, EventCount, PartCount, SegmentCount;
    size_t EventTable, OffsetTable, OffsetCount, PartTable, SegmentTable, FadeTable;
    PathPart *Parts[PATH_PARTS];
    int16_t Variables[PATH_VARIABLES];
    uint16_t Events[PATH_QUEUED_EVENTS];  // places in the event area
    int32_t EventCountQueued;
    uint8_t Disabled[32];  // one bit per event number
    alignas(4) uint8_t Area[PATH_EVENT_AREA];

    bool Loaded() const { return Data != nullptr; }
    uint8_t *Event(int i) { return Area + Events[i]; }
    const uint8_t *Node(int n) const { return Data + 4 * (size_t)(int16_t)PathU16(Data + PATH_DATA_NODES + 2 * (size_t)n); }
    uint32_t Offset(int i) const { return PathU32(Data + OffsetTable + 4 * (size_t)i); }
    uint32_t PartWord(int i) const { return PathU32(Data + PartTable + 4 * (size_t)i); }
};

// The fields of a node record
inline int16_t PathNodeKind(const uint8_t *node) { return (int16_t)PathU16(node); }
inline int PathNodePart(const uint8_t *node) { return node[2] & 31; }
inline int PathNodeBeat(const uint8_t *node) { return (int)(PathU32(node) >> 21 & 63); }
inline int PathNodeCount(const uint8_t *node) { return (int)(PathU32(node) >> 28); }
inline int PathNodeRemap(const uint8_t *node) { return node[4]; }
inline bool PathNodeLoops(const uint8_t *node) { return (PathU32(node + 4) >> 8) & 1; }
inline bool PathNodeRandom(const uint8_t *node) { return (PathU32(node + 4) >> 9) & 1; }
inline int PathNodeBranches(const uint8_t *node) { return (int)(PathU32(node + 4) >> 12 & 31); }
inline int PathNodeBeatsPerBar(const uint8_t *node) { return (int)(PathU32(node + 4) >> 20 & 15); }
inline int PathNodeBars(const uint8_t *node) { return (int)(PathU32(node + 4) >> 24 & 15); }
inline int PathNodeSegment(const uint8_t *node) { return (int)(PathU32(node + 8) >> 20); }
inline int PathNodeSync(const uint8_t *node) { return (int)(PathU32(node + 8) >> 8 & 3); }
inline int PathNodeFade(const uint8_t *node) { return (int)(PathU32(node + 8) >> 10 & 31); }
inline int PathNodeEvent(const uint8_t *node) { return node[8]; }

struct PathState
{
    bool Initialised;
    bool Busy;
    bool Paused;
    uint32_t DebugFlags;
    int32_t DefaultScale;
    int32_t ServiceKind;
    int32_t Now;
    int32_t LastSyncQueue;
    PathNodeCallback NodeCallback;
    PathEventCallback EventCallback;
    bool ServiceOpen;
    PathPlayer Players[PATH_PLAYERS];
};

extern PathState gPath;

// Checks a data block against its size and resolves its tables.
bool PathReadData(const uint8_t *data, size_t size, PathPlayer *player);

// Events
uint8_t *PATHI_copyevent(PathPlayer &player, const uint8_t *event);
int32_t PathQueueEvent(PathPlayer &player, uint8_t *copy);
void PathRemoveEvent(PathPlayer &player, int index, int reason);
// Runs the queued events once; true when an action ran.
bool PathRunEvents(PathPlayer &player);
int32_t PathQueueDataEvent(PathPlayer &player, int number);

// Parts
int32_t PathPartState(const PathPlayer &player, const PathPart &part);
struct PathTiming
{
    int32_t Length, Beat, Bar, Elapsed, Left, ToBeat, ToBar;
};
bool PathPartTiming(const PathPlayer &player, const PathPart &part, PathTiming *out);
void PathAdvance(PathPlayer &player, PathPart &part);
// Moves the part to a node (-1 stops it) and queues the node's segment; 0,
// PATH_WAITING when a synchronised part waits for its moment (try again), or
// negative when queueing failed.
int32_t PathMoveTo(PathPlayer &player, PathPart &part, int node);
void PathRunFades(PathPlayer &player, PathPart &part);
void PathStartFade(PathPlayer &player, PathPart &part, int which, int from, int target);
void PathApplyVolume(PathPart &part);
