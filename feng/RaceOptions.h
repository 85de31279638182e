#pragma once
// The set-up of the next race as the front end keeps it: a view over a profile's 380-byte race
// options block, read and written little-endian at its saved offsets, so that a saved profile
// carries it byte for byte. The block holds the race type, both players' selected car keys, the
// car select's list category, one record per race type 0..11 (players, opponents, AI skill,
// traffic, catch-up and the track) and the extended record that race type 12 uses, with the
// points-race settings that every race type shares.
#include <cstdint>

class PlayerGarage;

enum
{
    RACE_OPTIONS_BLOCK_SIZE = 380,
    RACE_OPTIONS_TYPE_COUNT = 13,        // race types 0..12
    RACE_OPTIONS_EXTENDED_TYPE = 12,     // the type that uses the extended record
    RACE_OPTIONS_TYPE_RECORDS = 12,
    RACE_OPTIONS_RECORD_AT = 16,         // record n at 16 + 20n
    RACE_OPTIONS_RECORD_SIZE = 20,
    RACE_OPTIONS_EXTENDED_AT = 256,
    RACE_OPTIONS_EXTENDED_SIZE = 124,
    RACE_OPTIONS_EXTENDED_TRACKS = 8,
    RACE_OPTIONS_TRACK_SIZE = 12,
    RACE_OPTIONS_POINT_PLAYERS = 4,
    RACE_OPTIONS_POINTS_INDICES = 7,     // 10, 20, 30, 40, 50, 100, 255
    RACE_OPTIONS_NO_POINTS_TARGET = 6,   // the index that sets no target
    RACE_OPTIONS_DEFAULT_POINTS_INDEX = 2,
    RACE_OPTIONS_TIME_INDICES = 5,       // 0, 2, 5, 8, 10 minutes
    RACE_OPTIONS_NO_LEADER = 0xFF,
    RACE_OPTIONS_DEFAULT_CAR_MASK = 8,   // the garage flag of the cars a fresh profile races
    RACE_OPTIONS_DEFAULT_CATEGORY = 8,
};
static_assert(RACE_OPTIONS_RECORD_AT + RACE_OPTIONS_TYPE_RECORDS * RACE_OPTIONS_RECORD_SIZE == RACE_OPTIONS_EXTENDED_AT,
              "the extended record follows the twelve per-type records");
static_assert(RACE_OPTIONS_EXTENDED_AT + RACE_OPTIONS_EXTENDED_SIZE == RACE_OPTIONS_BLOCK_SIZE,
              "the extended record ends the block");
static_assert(28 + RACE_OPTIONS_EXTENDED_TRACKS * RACE_OPTIONS_TRACK_SIZE == RACE_OPTIONS_EXTENDED_SIZE,
              "the extended record's track list ends it");

// A race's track settings in place (12 bytes): track number, lap count, reversed flag and the
// lap-knockout flag.
class RaceTrackSettings
{
  public:
    explicit RaceTrackSettings(uint8_t *bytes) : Bytes(bytes) {}

    int GetTrackNumber() const;
    void SetTrackNumber(int track);
    int GetLaps() const;
    void SetLaps(int laps);
    int32_t GetReversed() const;
    void SetReversed(int32_t reversed);
    int GetLapKnockout() const;
    void SetLapKnockout(int on);

  private:
    uint8_t *Bytes;
};

// One race type's settings in place: a per-type record, or for race type 12 the first bytes of
// the extended record with its own catch-up byte and the first entry of its track list.
class RaceTypeSettings
{
  public:
    RaceTypeSettings(uint8_t *record, uint8_t *catchUp, uint8_t *track) : Record(record), CatchUp(catchUp), Track(track) {}

    int GetNumPlayers() const { return Record[0]; }
    void SetNumPlayers(int players) { Record[0] = (uint8_t)players; }
    int GetNumOpponents() const { return Record[1]; }
    void SetNumOpponents(int opponents) { Record[1] = (uint8_t)opponents; }
    int GetAISkill() const { return Record[2]; }
    void SetAISkill(int skill) { Record[2] = (uint8_t)skill; }
    int GetTrafficLevel() const { return Record[4]; }
    void SetTrafficLevel(int level) { Record[4] = (uint8_t)level; }
    int GetCatchUp() const { return *CatchUp; }
    void SetCatchUp(int on) { *CatchUp = (uint8_t)on; }
    RaceTrackSettings GetTrackSettings() const { return RaceTrackSettings(Track); }

  private:
    uint8_t *Record;
    uint8_t *CatchUp;
    uint8_t *Track;
};

// The extended record's own part in place: race type 12's record head, its catch-up byte and its
// list of eight track entries.
class RaceKindSettings
{
  public:
    explicit RaceKindSettings(uint8_t *record) : Record(record) {}

    // Players 1, opponents 3, AI skill 1, spare flag 1, traffic 1, spare byte 3, catch-up on
    // and the byte after it 0; every track entry no track, 3 laps forward, no knockout. The
    // points-race settings beside them stay.
    void Init();

  private:
    uint8_t *Record;
};

class RaceOptions
{
  public:
    explicit RaceOptions(uint8_t *block) : Block(block) {}

    // The race type 0..12; a stored type outside that range (a damaged or foreign save) reads
    // as 0 so that no record outside the block is chosen.
    int GetRaceType() const;
    void SetRaceType(int type);
    // The selected car key of player slot 0 or 1 (0: none); other slots read 0 and store nothing.
    uint32_t GetSelectedCar(int slot) const;
    void SetSelectedCar(int slot, uint32_t key);
    int32_t GetCarListCategory() const;
    void SetCarListCategory(int32_t category);

    // The settings of a race type (types outside 0..12 give type 0's).
    RaceTypeSettings GetTypeSettings(int type) const;

    // The current race type's settings.
    int GetNumPlayers() const { return Current().GetNumPlayers(); }
    void SetNumPlayers(int players) { Current().SetNumPlayers(players); }
    int GetNumOpponents() const { return Current().GetNumOpponents(); }
    void SetNumOpponents(int opponents) { Current().SetNumOpponents(opponents); }
    int GetAISkill() const { return Current().GetAISkill(); }
    void SetAISkill(int skill) { Current().SetAISkill(skill); }
    int GetTrafficLevel() const { return Current().GetTrafficLevel(); }
    void SetTrafficLevel(int level) { Current().SetTrafficLevel(level); }
    int GetCatchUp() const { return Current().GetCatchUp(); }
    void SetCatchUp(int on) { Current().SetCatchUp(on); }
    RaceTrackSettings GetTrackSettings() const { return Current().GetTrackSettings(); }

    // The points-race settings shared by every race type. An index outside its table (0..6 for
    // the points, 0..4 for the time) reads as the default index, 2 (30 points) or 0 (no limit).
    int GetPointsToWinIndex() const;
    void SetPointsToWinIndex(int32_t index);
    int GetTimeLimitIndex() const;
    void SetTimeLimitIndex(int32_t index);
    // The table values: 10, 20, 30, 40, 50, 100 or 255 points; 0, 2, 5, 8 or 10 minutes.
    int GetPointsToWin() const;
    int GetTimeLimitMinutes() const;
    // The same tables by index (the online room keeps its own indices); an index outside its
    // table reads as the default index.
    static int PointsToWinAt(int index);
    static int TimeLimitMinutesAt(int index);
    // The point count of a points-race player 0..3 (other players read 0 and store nothing).
    int GetPlayerPoints(int player) const;
    void SetPlayerPoints(int player, int points);
    int GetLeader() const;
    void SetLeader(int leader);
    // Exactly one player holds the highest point count and it reaches the points to win.
    bool HasPointsWinner() const;
    // Two or more players share the highest point count and it reaches the points to win.
    bool HasPointsTie() const;
    // The four point counts 0 and no leader.
    void ResetPoints();

    // The state of a block when the profile is made: every per-type record 1 player, 3
    // opponents, skill 1, traffic 1, catch-up on, 3 laps on no track; the extended record reset.
    void Init();
    // A profile's reset: race type 0 with each type's own defaults, 30 points to win, no time
    // limit, both car slots on the first car of the garage with garage flag 8, list category 8.
    void SetDefaults(const PlayerGarage &garage);

  private:
    RaceTypeSettings Current() const { return GetTypeSettings(GetRaceType()); }
    void ResetExtended();
    bool PointsLeader(int *holders) const;

    uint8_t *Block;
};
