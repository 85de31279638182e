#include "fe/career/CareerWorldMap.h"

#include "fe/career/CareerSaveData.h"

#include "fe/career/CareerDatabaseRecords.h"

CareerWorldMapState TheCareerWorldMap;

bool GetEngagedShopScene(uint32_t *scene)
{
    const WorldMapLegendMarker *marker = TheCareerWorldMap.EngagedMarker;
    if (marker == nullptr || marker->Active == 0 || marker->IsShop == 0) return false;
    *scene = marker->ShopScene;
    return true;
}

void CopyMarkersToWorldMap()
{
    CareerWorldMapState &map = TheCareerWorldMap;
    for (WorldMapLegendMarker &marker : map.Markers) marker = WorldMapLegendMarker{};
    map.MarkerCount = 0;
    map.EngagedMarker = nullptr;
    const CareerSaveData &s = TheCareerSaveData;
    for (const WorldMapMarker &m : s.Markers)
    {
        if (m.IsEmpty() || map.MarkerCount >= CAREER_MAP_MARKERS) continue;
        WorldMapLegendMarker &out = map.Markers[map.MarkerCount++];
        out.Active = 1;
        out.IsShop = m.IsShop() ? 1 : 0;
        // A shop's scene is the one its key names; the marker of the engaged shop is the engaged
        // marker, whose scene a race launched from the shop asks for at the start line.
        out.ShopScene = m.Shop != nullptr ? m.Shop->Key : 0;
        if (m.Shop != nullptr && m.Shop == s.SelectedShop && map.EngagedMarker == nullptr)
            map.EngagedMarker = &out;
    }
}
