#pragma once
// The HUD's style-point display: the drift gauge (drift angle, the too-slow and losing-multiplier
// warnings, drift comments, the running drift's points) and the style-point spread (the total,
// the pop-ups of scored moments with their multipliers, the drift multiplier and the progress to
// its next level). The race's style code hands moments and comments over; the updates draw.
#include <cstdint>

#include "base/bList.h"
#include "fe/hud/owner/HUDElement.h"

class FEngHUD;
struct FEObject;
struct Player;

enum : uint32_t
{
    HUD_STYLE_LOSS_COLOUR = 0xFFCF3030,
    HUD_STYLE_GAIN_COLOUR = 0xFFCAF48A,
    HUD_STYLE_DRIFT_MULTIPLIED_COLOUR = 0xFFFF8020,
    HUD_LABEL_DRIFT_POINTS = 0xA46AAEA8,   // the running drift's label: its points are shown whole
    HUD_LABEL_TOO_SLOW = 0xB8387A0B,
};

// The states of a moment as the style code hands it over.
enum : int
{
    HUD_MOMENT_CANCELLED = 3,
    HUD_MOMENT_FINISHED = 4,
    HUD_MOMENT_FADED = 5,
};

// A moment as the style code hands it over.
struct HudMomentReport
{
    int TypeIndex;      // 0 is the running drift
    float Points;
    float Multiplier;
    int State;
    uint32_t Label;
    bool DriftType;
};

struct HUDStyleMoment : bTNode<HUDStyleMoment>
{
    uint8_t DriftType = 0;
    float Points = 0.0f;
    int32_t Multiplier = 1;
    int32_t TypeIndex = 0;
    int32_t Start = 0;       // world ticks; 0 or 0x7FFFFFFF: not started
    uint32_t Label = 0;
    int32_t Shown = 0;
    int32_t State = 0;
    uint8_t Crash = 0;
};

struct CunningStuntSpread;

struct DriftGauge : HUDElement
{
    HUDStyleMoment Current;
    bool CurrentActive = false, CurrentFinished = false;
    int32_t CurrentStamp = 0;
    FEObject *SlowMessage, *SlowCountdown, *Comment, *SpeedUnits, *DriftPoints, *DriftTitle;
    FEObject *AngleText, *AngleDegrees, *Driftometer;
    uint32_t CommentColour = 0, DriftPointColour = 0;
    float SlowSeconds = 0.0f;
    int32_t SlowStamp = 0;
    bool NoWarnings = false;
    bool CommentShown = false;
    int32_t CommentStamp = 0;
    CunningStuntSpread *Spread = nullptr;   // whose drift-gain colour the multiplier sets

    DriftGauge(const char *package, int playerIndex);
    void Update(Player *player);
    // The angle the gauge shows for a slip angle in radians: 0 in reverse or backwards, at most 90.
    static int ShownAngle(float slipRadians, int gear, float forwardSpeed);
};

enum
{
    HUD_STYLE_POPUPS = 16,
};

struct CunningStuntSpread : HUDElement
{
    bTList<HUDStyleMoment> Popups;
    HUDStyleMoment Store[HUD_STYLE_POPUPS];
    bTList<HUDStyleMoment> Free;
    FEObject *Backing, *Title, *Total, *TrickPoint, *TrickType, *Powerboost, *DriftTotal, *DriftTotalTitle;
    FEObject *NextLevel, *MultiplierText, *Progress, *BestDrift;
    float ShownTotal = -1.0f;
    int32_t LastLevel = 0;
    bool Blink = false;
    int32_t BlinkStamp = 0;
    uint32_t GainColour = HUD_STYLE_GAIN_COLOUR;
    uint32_t DriftGainColour = HUD_STYLE_GAIN_COLOUR;
    bool ShowPoints = true;
    bool PopupDrawn = false;
    DriftGauge *Gauge = nullptr;

    CunningStuntSpread(const char *package, int playerIndex);
    void Update(Player *player);
    // Merges handed-over moments into the pop-ups (and a drift race's running drift into the gauge).
    void TakeMoments(const HudMomentReport *moments, int count);
    // Draws a moment into its type and points texts.
    void DrawMoment(HUDStyleMoment &moment, FEObject *typeText, FEObject *pointsText);
    int PopupCount();
};

// The style code's entry points: moments while the HUD shows scores (bit 17), and a drift comment
// while the drift gauge is on.
void HUDTakeStyleMoments(FEngHUD *hud, const HudMomentReport *moments, int count);
void HUDShowDriftComment(FEngHUD *hud, uint32_t label);
