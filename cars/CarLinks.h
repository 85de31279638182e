#pragma once
// What the car data code reads of the program shell, the front end, the shops, the race and the
// renderer.
// Each owner sets its entries at start-up; until then the defaults answer as an idle program
// would (no game-flow state, damage option on, no world cars).
#include "base/bVector.h"

#include <cstdint>

struct CarPart;

enum
{
    CAR_GAMEFLOW_NONE = 0,
    CAR_GAMEFLOW_LOADING_FRONTEND = 1,
    CAR_GAMEFLOW_IN_FRONTEND = 3,
    CAR_GAMEFLOW_RACING = 6,
};

struct CarLinks
{
    // The game-flow state (GameFlowManager).
    int (*GetGameFlowState)();
    // The customisation context's paint-screen flag.
    bool (*GetPaintScreenFlag)();
    // Whether a vinyl is the advertiser vinyl of the unlockable items.
    bool (*IsAdvertiserVinyl)(const CarPart *vinyl);
    // Every world car of a car type (-1: all) rebuilds its render data.
    void (*RebuildRenderInfoOfCarType)(int carType);
    // The render option that switches visible car damage on.
    bool (*IsDamageOptionOn)();
    // Starts an effect on a car (damage effects 6 and 15..29).
    void (*EmitCarEffect)(void *car, int effect, float intensity);
    // The car's render data picks up changed damage levels.
    void (*UpdateCarRenderDamage)(void *car);
    // The race set-up's player list: whether a player of kind 1 (wantKind1) or of another
    // kind uses the car type.
    bool (*IsCarTypeUsedByPlayer)(int carType, bool kind1);
    // The car type of the world's first car, -1 when there is none.
    int (*GetFirstWorldCarType)();
    // The damage sector 0..31 of a position around a car's box, -1 when none.
    int (*GetDamageSector)(const bVector3 &position, const bVector3 &boxMin, const bVector3 &boxMax);
    // The car renderer drops what it cached of loaded cars (texture lookups); called for every
    // car the loader unloads.
    void (*DropCarRenderCache)();
    // The front end's language number (0 while none is chosen).
    int (*GetCurrentLanguage)();
};

extern CarLinks gCarLinks;

// Restores the default entries.
void ResetCarLinks();
