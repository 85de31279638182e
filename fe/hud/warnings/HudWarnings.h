#pragma once
// The HUD's warnings and counters: the wrong-way image (and the online wrong-way countdown), the
// 3-2-1-go start countdown and the free-roam showcase's time left.
#include <cstdint>

#include "fe/hud/owner/HUDElement.h"

struct FEObject;
struct Player;

// The start countdown's String object, known by its name hash.
constexpr uint32_t HUD_COUNTDOWN_OBJECT_HASH = 0x2DA220AA;
// The go label of the start countdown.
constexpr uint32_t HUD_LABEL_GO = 0x535;

struct WrongWIndi : HUDElement
{
    FEObject *Image;
    FEObject *CountDown;
    bool FadedIn;

    WrongWIndi(const char *package, int playerIndex);
    void Update(Player *player);
};

struct Coundown : HUDElement
{
    FEObject *Text;

    Coundown(const char *package, int playerIndex);
    void Update(Player *player);
};

struct ShowcaseCountdown : HUDElement
{
    FEObject *Backing;
    FEObject *Time;

    ShowcaseCountdown(const char *package, int playerIndex);
    void Update(Player *player);
};

// The getaway meter's state object, known by its name hash.
constexpr uint32_t HUD_GETAWAY_STATE_HASH = 0x8CA76279;
enum : uint32_t
{
    HUD_LABEL_GETAWAY_LEAD_ONLINE = 0xECE6C1D2,
    HUD_LABEL_GETAWAY_LEAD = 0x783202B0,
    HUD_LABEL_GETAWAY_TRAIL_ONLINE = 0x240616E2,
    HUD_LABEL_GETAWAY_TRAIL = 0x18B97380,
    HUD_LABEL_GETAWAY_AHEAD = 0xBFD1936F,
    HUD_LABEL_GETAWAY_BEHIND = 0x9B2AF3C7,
    HUD_LABEL_METRES = 0x6BB2D6AF,
    HUD_LABEL_FEET = 0x001578C3,
};

// The distance bar of getaway races: how far the leader has pulled away from the other car.
struct GetAwayMeter : HUDElement
{
    FEObject *Bar, *Number, *Message, *Text, *State;
    float LastDistance = 0.0f;
    int16_t Stage = 0;        // the start message's stage, 0..4
    int16_t LeadDelay = 0;    // frames since the race ran (quick-race getaway)

    GetAwayMeter(const char *package, int playerIndex);
    void Update(Player *player);
    // The signed distance of the meter: positive behind the other car, negative ahead of it.
    float Distance(const Player *player) const;
};
