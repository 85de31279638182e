#pragma once
// The rows of the quick race's mode options: each edits one setting of the current race type in
// the race options (direction, laps, lap knockout, traffic, opponents, AI skill, catch-up, and the
// points race's points to win and time limit), and the builder that picks the rows a race type
// offers.
#include <cstdint>

#include "feng/widgets/OptionRows.h"

class UIWidgetMenu;

enum : uint32_t
{
    RACE_ROW_LABEL_DIRECTION = 0xA88FFEB4u,
    RACE_ROW_LABEL_LAPS = 0x48494E83u,
    RACE_ROW_LABEL_LAP_KNOCKOUT = 0x7FD73849u,
    RACE_ROW_LABEL_TRAFFIC = 0xEB9DFC09u,
    RACE_ROW_LABEL_OPPONENTS = 0x3384A679u,
    RACE_ROW_LABEL_AI_SKILL = 0x4D156786u,
    RACE_ROW_LABEL_CATCH_UP = 0x8B8E913Au,
    RACE_ROW_LABEL_POINTS = 0x81CAA8E6u,
    RACE_ROW_LABEL_TIME_LIMIT = 0xFE407A18u,
    RACE_ROW_FORWARD = 0x9E4C4648u,
    RACE_ROW_REVERSED = 0x22F254AFu,
    RACE_ROW_NO_POINTS_LIMIT = 0x2F8344EAu,
    RACE_ROW_NO_TIME_LIMIT = 0x53B157FCu,
    RACE_ROW_MINUTES = 0x542110C3u,
    // Sent to the row's package after a change that others may show.
    RACE_ROW_REFRESH_OPTIONS = 0x92B703B5u,
};

enum
{
    RACE_ROW_MAX_LAPS = 10,
    RACE_ROW_KNOCKOUT_LAPS = 3,
    RACE_ROW_KNOCKOUT_OPPONENTS = 3,
    RACE_ROW_SHORT_TRACK = 4402,        // race type 2 on it allows two cars in game mode 2
    RACE_ROW_TRAFFIC_FREE_FIRST = 4211, // race type 2 on tracks 4211..4223 has no traffic row
    RACE_ROW_TRAFFIC_FREE_LAST = 4223,
};

// A whole-number setting of the race options stepped between a least and a highest value.
class FERaceOptionRow : public FEOptionSelectorRow
{
  public:
    FERaceOptionRow(uint32_t label, const uint32_t *valueLabels, int last, uint8_t flags, bool enabled)
        : FEOptionSelectorRow(label, valueLabels, last, flags, enabled)
    {
    }
    bool Act(const char *package, uint32_t message) override;
    // Numbers without value labels print as "%d".
    void Refresh() override;
    virtual int First() const { return 0; }
    // Greyed while lap knockout is on (the laps and opponents rows).
    bool KnockoutGreys = false;
};

class TOTrackDirection : public FERaceOptionRow
{
  public:
    explicit TOTrackDirection(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
};

class TONumLaps : public FERaceOptionRow
{
  public:
    explicit TONumLaps(bool enabled = true);
    int First() const override { return 1; }
    int Get() const override;
    void Set(int value) override;
};

class TOLapKO : public FERaceOptionRow
{
  public:
    explicit TOLapKO(bool enabled = true);
    bool Act(const char *package, uint32_t message) override;
    int Get() const override;
    void Set(int value) override;
};

class MOTrafficLevel : public FERaceOptionRow
{
  public:
    explicit MOTrafficLevel(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
};

// The AI opponents: at least 0 in game mode 2, else 1; at most the cars the race type allows
// (3, 5 for race type 4, 2 for race type 2 on the short track in game mode 2) less the players
// plus one.
class MO_QR_NumOpponents : public FERaceOptionRow
{
  public:
    explicit MO_QR_NumOpponents(bool enabled = true);
    int First() const override;
    int Last() const override;
    int Get() const override;
    void Set(int value) override;
};

class MOAISkill : public FERaceOptionRow
{
  public:
    explicit MOAISkill(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
};

class MOCatchUp : public FERaceOptionRow
{
  public:
    explicit MOCatchUp(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
};

class MOPointsToWin : public FERaceOptionRow
{
  public:
    explicit MOPointsToWin(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
    void Refresh() override;
};

class MOTimeLimit : public FERaceOptionRow
{
  public:
    explicit MOTimeLimit(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
    void Refresh() override;
};

// Adds the rows of a race type (offline) in a game mode to the menu; answers the number added.
int AddRaceOptionRows(UIWidgetMenu *menu, int gameMode, int raceType);
