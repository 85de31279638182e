#pragma once
// A legend row of the in-game world map: the category's check, icon, sponsor mark and name, and
// whether the category's indicators are hidden.
#include <cstdint>

#include "base/bList.h"

struct FEObject;
struct WorldMapMarker;

// A legend row's object: the format ("DATA_A_%d", "ICON_BACKING_%d", ...) with the row number.
FEObject *FindLegendRowObject(const char *package, const char *format, int row);

struct FilterToggler : bNode
{
    FEObject *Check;   // "DATA_A_%d"
    FEObject *Icon;    // "DATA_B_%d"
    FEObject *Sponsor; // "DATA_D_%d"
    FEObject *Text;    // "DATA_C_%d"
    uint32_t TickedColour, UntickedColour;
    int32_t Category;
    int32_t Row; // 1-based
    uint8_t Hidden;
    const char *Package;

    FilterToggler(const char *package, int row, int category);
    // Shows the row for a marker of its category, hidden as the career's filter says.
    void ShowForMarker(const WorldMapMarker &marker);
    void SetHidden(bool hidden);
    void Highlight();
    void Unhighlight();
};
