#include "fe/career/CareerWorldMap.h"

#include "fe/career/CareerSaveData.h"

#include <cstring>

CareerWorldMapState TheCareerWorldMap;

bool WorldMapMarkerIsShown(const WorldMapMarker &marker) { return marker.Active != 0 && marker.ConditionsHold != 0; }

bool GetEngagedShopScene(uint32_t *scene)
{
    const WorldMapMarker *marker = TheCareerWorldMap.EngagedMarker;
    if (marker == nullptr || marker->Active == 0 || marker->IsShop == 0) return false;
    *scene = marker->ShopScene;
    return true;
}

void CareerSaveData::ClearMarkers()
{
    memset(Markers, 0, sizeof(Markers));
    CareerWorldMapState &map = TheCareerWorldMap;
    for (WorldMapMarker &marker : map.Markers) marker = WorldMapMarker{};
    map.MarkerCount = 0;
}
