#pragma once
// The race statistics panel: three statistics lines chosen by the kind of race and the current
// time, and in drag races the pop-up messages of the 0-to-60 time, the launch's reaction distance
// and the quarter-mile result.
#include <cstdint>

#include "base/bList.h"
#include "fe/hud/owner/HUDElement.h"

struct FEObject;
struct Player;
struct RacingCar;

enum : uint32_t
{
    STATS_LABEL_BEST_LAP = 0x7A04C109,
    STATS_LABEL_PEAK_G = 0x59BFB401,
    STATS_LABEL_LATERAL_G = 0x2DAB24E4,
    STATS_LABEL_DRIFT_TOTAL = 0x0DB1A145,
    STATS_LABEL_DRIFT_TIME = 0x58B8DF93,
    STATS_LABEL_QUARTER_METRIC = 0xE591119D,
    STATS_LABEL_QUARTER_IMPERIAL = 0xC93F1717,
    STATS_LABEL_REACTION = 0x823B1FD8,
    STATS_LABEL_FEET = 0xCE8EDAB8,
    STATS_LABEL_CURRENT_TIME = 0x32A2CD8E,
    STATS_MESSAGE_FINISH_METRIC = 0xC76C65B4,   // elapsed time, trap speed
    STATS_MESSAGE_FINISH_IMPERIAL = 0x761E08CE,
    STATS_MESSAGE_ZERO_TO = 0xB6BB5E46,         // 100 or 60, the time
    STATS_MESSAGE_REACTION = 0xC35E2357,        // the distance, its unit
    STATS_TITLE_DRAG = 0x35102EDF,
    STATS_TITLE_DRIFT = 0xD7162CFA,
};

// The kinds of statistics line.
enum StatsLineKind : int32_t
{
    STATS_LINE_BEST_LAP,
    STATS_LINE_PEAK_G,       // the racer's peak lateral g
    STATS_LINE_LATERAL_G,    // the racer's lateral g now
    STATS_LINE_DRIFT_BEST,
    STATS_LINE_DRIFT_TOTAL,
    STATS_LINE_DRIFT_TIME,
    STATS_LINE_ZERO_TO,
    STATS_LINE_QUARTER_MILE,
    STATS_LINE_REACTION,
    STATS_LINE_CURRENT_TIME,
};

// One line of the panel: a label and a value, each a String of the package.
class CurrentTimeDisplay : public bNode
{
  public:
    FEObject *Label, *Value;
    char Text[32] = {};
    int32_t PlayerIndex;

    CurrentTimeDisplay(FEObject *label, FEObject *value, int playerIndex);
    virtual ~CurrentTimeDisplay() = default;
    CurrentTimeDisplay(const CurrentTimeDisplay &) = delete;
    CurrentTimeDisplay &operator=(const CurrentTimeDisplay &) = delete;
    virtual void Update(Player *player, RacingCar *racer) = 0;
};

// The line of a kind (one of the statistics above); the current-time line is CurrentTimeLine.
CurrentTimeDisplay *MakeStatsLine(StatsLineKind kind, FEObject *label, FEObject *value, int playerIndex);

// The time since the lap began, held for 3 s after a lap ends.
class CurrentTimeLine : public CurrentTimeDisplay
{
  public:
    int32_t LapStamp = 0;   // world ticks of the last lap's end (0: none)
    int32_t Shown = 0;

    using CurrentTimeDisplay::CurrentTimeDisplay;
    void Update(Player *player, RacingCar *racer) override;
};

// The distance a drag race's car has covered along the strip from its start line.
float HudStripPosition(const RacingCar *racer);

class DynoTuningStats : public HUDElement
{
  public:
    bList Lines;
    FEObject *Title;
    FEObject *SpeedValue = nullptr, *SpeedUnits = nullptr, *Message = nullptr;
    bool FinishShown = false, ZeroToShown = false, ReactionShown = false;
    Player *ThePlayer = nullptr;
    RacingCar *Racer = nullptr;

    DynoTuningStats(const char *package, int playerIndex);
    virtual ~DynoTuningStats();
    void Update(Player *player);

  private:
    void AddLine(StatsLineKind kind, uint32_t label, uint32_t value);
    void ShowMessage(const char *text);
};
