#pragma once
// Where the player stands and how long it takes: the race position with the race clock, the lap
// counter with lap times and best lap, the split time after a lap or split, the race-over message,
// and the queue that shows short messages one after the other.
#include <cstdint>

#include "base/Timer.h"
#include "fe/hud/owner/HUDElement.h"

struct FEObject;
struct Player;
struct RacingCar;

// Short texts shown one after another in one String, each for DisplaySeconds. The waiting texts
// are copies kept in the queue's own slots (no heap use while racing), oldest first.
struct HUDMessageQueue
{
    static constexpr int kCapacity = 4;
    FEObject *Text = nullptr;
    float DisplaySeconds = 1.5f;
    int32_t Capacity = kCapacity;
    int32_t Count = 0;
    Timer Display;   // 0 or 0x7FFFFFFF: not running
    char Waiting[kCapacity][64] = {};
    int32_t PlayerIndex = 0;

    HUDMessageQueue() : Display(0) {}
    // The text is an object of the HUD's package, which may be gone by the time
    // the queue goes: the queue leaves it alone.
    ~HUDMessageQueue() = default;
    HUDMessageQueue(const HUDMessageQueue &) = delete;
    HUDMessageQueue &operator=(const HUDMessageQueue &) = delete;

    // Queues a copy of the text; a full queue first shows its oldest message at once. Returns the
    // new count.
    int Push(const char *text);
    void Update(float seconds);
    // Hides the text, stops the clock and frees every waiting text.
    void Clear();
    bool Running() const { return Display.Ticks != 0 && Display.Ticks != 0x7FFFFFFF; }
};

// Language labels of the race's positions (index 0 first place); the last place has its own word.
extern const uint32_t kHudPositionLabels[7];
enum : uint32_t
{
    HUD_LABEL_HURRY = 0x862A0519,
    HUD_LABEL_PERCENT_DONE = 0xB1EE4CA9,
    HUD_LABEL_NO_LAP_TIME = 0x61C9B7A2,
    HUD_LABEL_NO_LAP_TIME_GETAWAY = 0x9B07307F,
    HUD_LABEL_NEW_BEST_LAP = 0xA8247197,
    HUD_LABEL_LAP_TIME = 0xFC1B498A,
    HUD_LABEL_STYLE_POINTS = 0x13640DE9,
    HUD_LABEL_TIME = 0xC2878EBC,
    HUD_LABEL_KNOCKED_OUT = 0x1B59940C,
    HUD_LABEL_GETAWAY_WON = 0xDC089C64,
    HUD_LABEL_GETAWAY_LOST = 0x5D1621B2,
    HUD_LABEL_BLOWN_ENGINE = 0x7449D26D,
    HUD_LABEL_TOTALLED = 0x4BA0D22F,
    HUD_LABEL_ONLINE_WAIT = 0xE863DD5C,
    HUD_LABEL_TIME_UP = 0x668C7453,
    HUD_LABEL_DISCONNECTED = 0x4A8764A8,
    HUD_LABEL_RACE_OVER = 0xA074449F,
    HUD_LABEL_LAST_PLACE = 0xEAC720D3,
    HUD_SCRIPT_RACE_OVER = 0x657A31F6,
};

// The racer of the player's car, null without one.
RacingCar *HudPlayerRacer(const Player *player);
// The language label of the result line's position word.
uint32_t RaceOverPositionLabel(const Player *player);

struct RacePosition : HUDElement
{
    FEObject *Number, *Nth, *Racers, *RaceTime, *Hurry, *HurryCounter, *TimeText, *Backing;
    int32_t LastPosition = -1;
    int32_t LapStamp = 0;      // world ticks of the last lap completed (0: none)
    int32_t ShownTime = 0;     // ticks
    HUDMessageQueue Messages;

    RacePosition(const char *package, int playerIndex);
    void Update(Player *player);
};

struct LapCounter : HUDElement
{
    FEObject *LapNumber, *NumberLaps, *BestLapTime, *CurrentLapTime, *LapText, *LapTimeTitle, *LapTimeText,
        *TimeAsLeader;
    FEObject *Backings[3];
    int32_t LapStamp = 0, TitleStamp = 0;  // world ticks (0: none)
    int32_t ShownTime = 0;
    bool NewBest = false, CompletedALap = false;

    LapCounter(const char *package, int playerIndex);
    void Update(Player *player);
};

struct SplitTime : HUDElement
{
    FEObject *Text, *LapTime;
    bool Shown = false;
    int32_t ShownStamp = 0;
    int32_t Value = 0;

    SplitTime(const char *package, int playerIndex);
    void Update(Player *player);
};

struct RaceOverMessage : HUDElement
{
    FEObject *Message, *Backing;
    bool Started = false;
    char Time[16] = {};

    RaceOverMessage(const char *package, int playerIndex);
    void Update(Player *player);
};

