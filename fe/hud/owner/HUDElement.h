#pragma once
// The header every in-race HUD element begins with: the front-end objects that follow the
// element's on/off state, its package, its own feature mask and the mask last handed to it.
#include <cstdint>

#include "base/bList.h"

struct FEObject;

struct HUDElement
{
    bPList Objects;          // objects shown while the element is on, hidden while off
    const char *Package;
    uint32_t OwnLow, OwnHigh;
    uint32_t ActiveLow, ActiveHigh;
    int32_t PlayerIndex;

    HUDElement(const char *package, int playerIndex, uint64_t ownMask);
    ~HUDElement();
    HUDElement(const HUDElement &) = delete;
    HUDElement &operator=(const HUDElement &) = delete;

    bool IsOn() const { return ((OwnLow & ActiveLow) | (OwnHigh & ActiveHigh)) != 0; }
    // Stores the active mask and shows or hides every listed object by the element's state.
    void SetActiveFeatures(uint32_t low, uint32_t high);

    // The package's object (any kind, String, Image) of that name; null when missing.
    FEObject *Find(const char *name) const;
    FEObject *FindImage(const char *name) const;
    // Lists the object (a null object is neither listed nor driven); returns it.
    FEObject *List(FEObject *object);
};

// Bit n of a 64-bit feature mask.
constexpr uint64_t HudBitMask(int bit) { return 1ull << bit; }
