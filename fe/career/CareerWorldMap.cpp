#include "fe/career/CareerWorldMap.h"

CareerWorldMapState TheCareerWorldMap;

bool WorldMapMarkerIsShown(const WorldMapMarker &marker) { return marker.Active != 0 && marker.ConditionsHold != 0; }
