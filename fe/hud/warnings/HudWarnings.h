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
