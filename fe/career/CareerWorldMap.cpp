/*
 * Looks up the selected shop among the career's world map markers and leaves the caller's value
 * untouched when nothing matches.
 */
#include "fe/career/CareerWorldMap.h"

#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"

bool GetEngagedShopScene(uint32_t *scene)
{
    const CareerSaveData &s = TheCareerSaveData;
    if (s.SelectedShop == nullptr) return false;
    for (const WorldMapMarker &m : s.Markers)
        if (!m.IsEmpty() && m.Shop == s.SelectedShop)
        {
            *scene = m.Shop->Key;
            return true;
        }
    return false;
}
