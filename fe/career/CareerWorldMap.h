#pragma once
// STAND-IN: the world-map screens of the career replace this record: the legend rows (copied from
// the career's markers at every rebuild) that the launch reads for the engaged shop's scene.
#include <cstdint>

enum
{
    CAREER_MAP_MARKERS = 64,
};

// A legend row's marker as the launch reads it: whether it is active, and whether it names a shop
// record, whose key is the scene number that a race launched from the shop asks for at the start
// line.
struct WorldMapLegendMarker
{
    uint8_t Active;
    uint8_t IsShop;      // the marker names a shop record
    uint32_t ShopScene;  // the shop record's scene number
};

struct CareerWorldMapState
{
    WorldMapLegendMarker Markers[CAREER_MAP_MARKERS];
    int32_t MarkerCount;
    const WorldMapLegendMarker *EngagedMarker; // the marker of the engage in progress; null: none
};
extern CareerWorldMapState TheCareerWorldMap;

// The legend rows anew from the career's markers, and the engaged marker: the first marker of the
// engaged (selected) shop.
void CopyMarkersToWorldMap();

// The scene number of the shop that the engaged marker names, when that marker is active and
// names a shop; false otherwise.
bool GetEngagedShopScene(uint32_t *scene);
