#pragma once
// What only online races show: the race clock, the name tags over the other players' cars, the
// pre-race text, and a ticker of short messages from the online race (a racer dropping out, a
// failing connection).
#include <cstdint>

#include "fe/hud/owner/HUDElement.h"
#include "fe/hud/position/HudPosition.h"

struct FEObject;
struct OnlineRacer;
struct Player;

enum : uint32_t
{
    ONLINE_LABEL_RACER_LEFT = 0x44ABAC78,   // "%s" of the racer's name
    ONLINE_LABEL_LAG = 0xA2DA0CCD,
    ONLINE_TAG_WHITE = 0xFFFFFFFF,
    ONLINE_TAG_FLAGGED = 0xFFFF7373,         // a remote racer the online race flags
};

enum
{
    ONLINE_NAME_TAGS = 6,
};

// The scale of a name tag at a distance in metres: full size within 25 m, never below half.
float OnlineTagScale(float distance);

struct OnlineHUDSupport : HUDElement
{
    FEObject *Ticker, *Clock, *Timer, *HurryCounter;
    FEObject *Tags[ONLINE_NAME_TAGS];
    HUDMessageQueue Messages;

    OnlineHUDSupport(const char *package, int playerIndex);
    ~OnlineHUDSupport();
    void Update(Player *player);

  private:
    void UpdateTags();
    bool PlaceTag(FEObject *tag, const OnlineRacer *racer, int carIndex);
};

// The online race's messages: a racer dropped out (to the results' message list once the race is
// over, else to player 0's ticker), and a connection failing its checks.
void HUDPostRacerMessage(const OnlineRacer *racer);
void HUDPostRacerName(const char *name);
void HUDPostLagWarning();
