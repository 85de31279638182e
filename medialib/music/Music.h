#pragma once
// The interactive music library: plays music that follows the game. A piece
// is a graph of nodes, each node a segment of a streamed music part; events
// the game sends run small action scripts that wait for musical moments,
// branch parts to other nodes, fade, pan, pause or set variables.
//
// Up to 4 music data blocks (players) with up to 24 parts each. The library
// plays nothing itself: every part is a stream slot reached through
// gMpxLinks (MpxLinks.h); the library decides what is queued and when.
//
// A handle is a 32-bit mask: bits 0..23 select parts, bits 24..27 the music
// data by its id, bits 28..31 the instance of that data (bit 28 the first block
// loaded with the id, bit 29 the second...). -1 selects everything.

#include <cstddef>
#include <cstdint>

enum
{
    PATH_PLAYERS = 4,
    PATH_PARTS = 24,
    PATH_VARIABLES = 16,
    PATH_QUEUED_EVENTS = 16,
    PATH_EVENT_AREA = 2048,
    PATH_PART_RECORD = 272,
    PATH_SERVICE_NORMAL = 32,
    PATH_SERVICE_FAST = 66,

    PATH_ERR_BUSY = -18,
    PATH_ERR_FULL = -13,
    PATH_ERR_NO_PART = -8,
    PATH_ERR_BAD_DATA = -1,
};

// Part states
enum
{
    PATH_STATE_NONE = 1,
    PATH_STATE_IDLE = 2,
    PATH_STATE_STARTING = 3,
    PATH_STATE_OVERDUE = 4,
    PATH_STATE_ENDING = 5,
    PATH_STATE_PLAYING = 7,
};

struct PathStatus
{
    int32_t Node;
    int32_t SegmentKind;
    int32_t RepeatCounter;
    int32_t PositionMs;
    int32_t BeatMs, BarMs;
    int32_t InBeatMs, InBarMs;
    int32_t CurrentNode;
};

typedef void (*PathNodeCallback)(uint32_t handle, int32_t node);
typedef void (*PathEventCallback)(int32_t event, int32_t reason);

int32_t PATH_init();
void PATH_shutdown();
// -> the data id, or negative (-13 no free player, -1 a block that does not
// hold what it describes).
int32_t PATH_load(const uint8_t *data, size_t size);
void PATH_setcallbacks(PathNodeCallback node, PathEventCallback eventDone);
int32_t PATH_openpart(uint32_t handle, const char *fileName, int32_t leadTime, int32_t bankParameter,
                      int32_t segmentRecords, int32_t streamParameter, void *memory, int32_t size);
int32_t PATH_closepart(uint32_t handle);
int32_t PATH_partmemsize(int32_t segmentRecords, int32_t bankParameter);
int32_t PATH_loadbank(uint32_t handle, int32_t bank, int32_t parameter);
int32_t PATH_unloadbank(uint32_t handle, int32_t bank);
int32_t PATH_setpartfade(uint32_t handle, int32_t first, int32_t second);
int32_t PATH_playevent(uint32_t handle, int32_t event);
int32_t PATH_branchto(uint32_t handle, int32_t node);
int32_t PATH_setvalue(uint32_t handle, int32_t value);
int32_t PATH_pause(uint32_t handle, int32_t on);
int32_t PATH_stop(uint32_t handle);
int32_t PATH_clearevents(uint32_t handle);
int32_t PATH_setvolume(uint32_t handle, int32_t scale);
int32_t PATH_fade(uint32_t handle, int32_t level, int32_t timeMs);
int32_t PATH_setpan(uint32_t handle, int32_t value);
int32_t PATH_setfadetime(uint32_t handle, int32_t timeMs);
int32_t PATH_setfadecurve(uint32_t handle, int32_t curve);
int32_t PATH_setlookahead(uint32_t handle, int32_t normalMs, int32_t fastMs);
int32_t PATH_status(uint32_t handle, PathStatus *out);
int32_t PATH_eventcount(uint32_t handle);
int32_t PATH_partslot(uint32_t handle);
int32_t PATH_partstate(uint32_t handle);
int32_t PATH_getrate(uint32_t handle, int32_t scale);
void PATH_service(int32_t kind);
int32_t PATH_setstartoffset(uint32_t handle, int32_t ms);
int32_t PATH_finishfades(uint32_t handle);
int32_t PATH_isactiondone(int32_t event, int32_t actionCode);
uint32_t PATH_findhandle(int32_t dataId, int32_t part);
int32_t PATH_segmentposition(int32_t node);
const char *PATH_version();
// The volume scale a part holds (0..100), -8 none; the value a part's fade
// has reached.
int32_t PATH_volumescale(uint32_t handle);
int32_t PATH_partvolume(uint32_t handle);
