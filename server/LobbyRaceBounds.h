#pragma once
// What a race result may claim before the lobby server believes it, read at
// start from a text file in the server's data folder (written by `--init`,
// then the operator's to edit): the top speed a car reaches, the shortest lap
// of each track, the time within which a result of the same players counts
// only once, and whether only games started ranked count toward the rankings.
//
// The file holds lines KEY=VALUE (and '#' comments): TOP_SPEED (metres per
// second, at most 150), LAP (the shortest lap of a track not listed, in
// milliseconds), LAP_<track number> (that track's), PAIRING_WINDOW (seconds)
// and RANKED_ONLY (1 or 0).
#include <cstdint>

extern const char kLobbyRaceBoundsFile[];

// No car goes faster than this, whatever the file says.
constexpr float kLobbyTopSpeedCeiling = 150.0f;

enum
{
    LOBBY_BOUND_TRACKS = 64, // tracks with a lap of their own
};

struct LobbyTrackBound
{
    int32_t Track;
    uint32_t LapMs;
};

struct LobbyRaceBounds
{
    float TopSpeed;                  // metres per second
    uint32_t LapMs;                  // the shortest lap of a track not listed
    LobbyTrackBound Tracks[LOBBY_BOUND_TRACKS];
    int TrackCount;
    uint32_t PairingWindowSeconds;   // a result of the same players started this close to a counted one does not count
    bool RankedOnly;                 // only games started ranked count
};

// The bounds the file of `--init` holds.
void LobbyRaceBoundsDefaults(LobbyRaceBounds *out);
// Reads the folder's file into out; the defaults when the folder has none (a
// folder made before the file existed). False, with the line named on stderr,
// when a line cannot be read or a value is out of range.
bool LobbyRaceBoundsLoad(const char *folder, LobbyRaceBounds *out);
// Writes the default file into the folder, never replacing one; false with
// the reason on stderr.
bool LobbyRaceBoundsWrite(const char *folder);
// The shortest lap of a track, in milliseconds.
uint32_t LobbyRaceBoundsLapMs(const LobbyRaceBounds &bounds, int track);
