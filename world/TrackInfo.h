#pragma once
// Track information: one fixed record per track the game can load (race routes,
// the free-roam map, drag and drift courses), all of them in one chunk of the
// global data. The loaders take file names and options from the record of the
// track being entered; the track world, the race and the AI read the current
// track's settings through CurrentTrackInfo.

#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_TRACK_INFO = 0x34201;

// Track flags (+148): the race types the track is offered for; the quick-race track list reads
// bits 0 to 4 and 11 to 13, one a race type.
enum
{
    TRACKINFO_KIND_BIT0 = 0x1,
    TRACKINFO_KIND_BIT1 = 0x2,
    TRACKINFO_KIND_BIT2 = 0x4,
    TRACKINFO_KIND_BIT3 = 0x8,
    TRACKINFO_KIND_BIT4 = 0x10,
    TRACKINFO_ROAD_MODE_4A = 0x800,
    TRACKINFO_ROAD_MODE_4B = 0x1000,
    TRACKINFO_ROAD_MODE_5_OR_6 = 0x2000,
};

// 296 bytes, used in place in the chunk; fields named Unused* are read by no code.
struct TrackInfo
{
    uint8_t Unused0[64];
    char RegionName[8];              // +64: the %s of "TRACKS\\%s.BUN" and the route files
    char WorldFolder[32];            // +72: the %s of "%s\\RegionSetup.txt"
    uint32_t DynamicTextureNumber;   // +104: "TRACKS\\LOC%dDYNTEX.BIN"
    uint8_t Unused108[20];
    uint32_t OneLap;                 // +128: 1 forces one lap
    int8_t PointToPoint;             // +132: the track does not loop
    uint8_t SecondStart;             // +133: a second start heading (+188) is used
    uint8_t Reversible;              // +134: can be raced in reverse
    uint8_t Excluded;                // +135: non-zero: never listed for a quick race
    uint8_t Unused136[2];
    int16_t TrackNumber;             // +138: the key of the table
    int16_t Category;                // +140: 0..5, picks the track's icon in lists
    int16_t Layout;                  // +142: 0 or 1
    uint32_t RenderSettingsKey;      // +144
    uint32_t Flags;                  // +148
    uint32_t RouteLength;            // +152: metres
    float ReferenceTimeForward;      // +156: milliseconds
    float ReferenceTimeReverse;      // +160
    int32_t ReferenceValueForward;   // +164
    int32_t ReferenceValueReverse;   // +168
    float MapX, MapY, MapScale;      // +172
    uint8_t Unused184[2];
    uint16_t StartHeading;           // +186: 16-bit angle
    uint16_t SecondStartHeading;     // +188
    uint8_t Unused190[2];
    float MapZoomReference;          // +192
    uint8_t Unused196[8];
    int16_t StartPlaces[2][6];       // +204: [direction][slot - 1]; negative: own road position
    uint16_t AIIndex;                // +228: 0xFFFF none
    uint8_t Unused230[6];
    uint8_t ObjectCounts[8];         // +236: [direction + mode x 2]
    uint8_t CatchUpDisabled[2];      // +244: per direction
    uint8_t TrackOption;             // +246: copied into the race set-up
    uint8_t Unused247;
    float CatchUpDistance[2];        // +248
    float MapWindowLeft;             // +256: the track's window on its 512 x 512 map, in map units
    float MapWindowTop;              // +260
    float MapWindowSize;             // +264: 0 = the whole map
    uint8_t MapZoomIn;               // +268: show the window without easing into it
    uint8_t Unused269[11];
    uint32_t SelectionValues[3];     // +280
    uint8_t SelectionFlag;           // +292
    uint8_t Unused293[3];

    // The first record, in table order, with this track number; null when none
    // or while the chunk is not loaded.
    static TrackInfo *GetTrackInfo(int trackNumber);
    // The record at an index, null outside 0..count-1 or while not loaded.
    static TrackInfo *GetTrackInfoByIndex(int index);

    // The race kind the career statistics count: 3 for flag bit 0, 1 for bit 1,
    // 0 for bit 2, 2 for bit 3 (the first set bit wins); -1 for none.
    int GetRaceKindIndex() const;
    // A reference time in 1/4000 s ticks (direction 1: reverse); 0 for a damaged time (not a
    // number, negative or beyond the 32-bit tick range).
    int GetReferenceTicks(int direction) const;
    // The start place of a car's start slot 1..6; -1 outside the slots.
    int GetStartPlace(int direction, int slot) const;
    // The region name as a terminated text (the field holds at most 7 characters
    // and a terminator; a full field is cut to 7).
    void GetRegionName(char out[8]) const;
};

static_assert(sizeof(TrackInfo) == 296, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, RegionName) == 64, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, Excluded) == 135, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, TrackNumber) == 138, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, Category) == 140, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, Layout) == 142, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, Flags) == 148, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, StartHeading) == 186, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, StartPlaces) == 204, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, ObjectCounts) == 236, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, CatchUpDistance) == 248, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, MapWindowLeft) == 256, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, MapZoomIn) == 268, "TrackInfo record layout");
static_assert(__builtin_offsetof(TrackInfo, SelectionFlag) == 292, "TrackInfo record layout");

// The table: null and 0 while the chunk is not loaded.
extern TrackInfo *TrackInfoTable;
extern int TrackInfoCount;
// The record of the track being played, or null; set by the game flow.
extern TrackInfo *CurrentTrackInfo;

// The road-network mode (0..6) the flags of a track choose; 3 for a track
// number without a record.
int GetRoadModeForTrack(int trackNumber);

// The tracks the demo lets the player choose: 4000, 4021 and 4177.
bool IsDemoTrack(int trackNumber);

// The handlers of chunk 0x34201; 0 for any other id.
int LoadTrackInfoChunk(bChunk *chunk);
int UnloadTrackInfoChunk(bChunk *chunk);
