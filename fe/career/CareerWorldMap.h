#pragma once
// STAND-IN: the world-map screens of the career replace this record: the map mode, the legend
// rows the in-game world map screen reads (copied from the career's markers at every rebuild) and
// the world-map widgets (the map, its region toggles and its legend filters).
#include <cstdint>

#include "base/bList.h"

struct FEObject;

enum
{
    CAREER_MAP_MARKERS = 64,
};

// A legend row's marker as the screen reads it: its icon type (0..15), whether it is active and its
// event's stage and unlock conditions hold, and whether it is a race event whose record's kind
// byte is 1 (a sponsor race); a shop marker names its shop record, which holds the scene number
// that a race launched from the shop asks for at the start line.
struct WorldMapLegendMarker
{
    int32_t IconType;
    uint8_t Active;
    uint8_t ConditionsHold;
    uint8_t SponsorRace;
    uint32_t NameLabel;   // the marker's language label; 0 none
    uint8_t IsShop;       // the marker names a shop record
    uint32_t ShopScene;   // the shop record's scene number
};

// The marker visibility test: active, and its event's conditions hold.
bool WorldMapMarkerIsShown(const WorldMapLegendMarker &marker);

struct CareerWorldMapState
{
    WorldMapLegendMarker Markers[CAREER_MAP_MARKERS];
    int32_t MarkerCount;
    uint8_t EngageActive;   // a career engage event is in progress
    int32_t MapMode;        // 0: not set
    const WorldMapLegendMarker *EngagedMarker; // the marker of the engage in progress; null: none
};
extern CareerWorldMapState TheCareerWorldMap;

// The legend rows anew from the career's markers: icon, selectability, sponsor race, the event's
// title text and the shop's scene; the engage flag from the engaged task, and the engaged marker:
// the first marker of the engaged (selected) shop.
void CopyMarkersToWorldMap();

// The scene number of the shop that the engaged marker names, when that marker is active and
// names a shop; false otherwise.
bool GetEngagedShopScene(uint32_t *scene);

// One legend filter: the markers of one group, shown on its legend row.
struct FilterToggler : bNode
{
    int32_t Group;
    int32_t Row;            // 1-based
    int32_t MarkerCount = 0;

    FilterToggler(int group, int row) : Group(group), Row(row) {}
};

// The map object: the screen's package, its toggle list and the filter whose markers it shows.
struct WorldMap
{
    const char *Package;
    bList *Toggles;
    FilterToggler *Shown = nullptr;

    WorldMap(const char *package, bList *toggles) : Package(package), Toggles(toggles) {}
    void ShowFilter(FilterToggler *filter) { Shown = filter; }
};
