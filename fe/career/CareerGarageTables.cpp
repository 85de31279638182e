// STAND-IN: see the header. The front end's current car and the career save data.
#include "fe/career/CareerGarageTables.h"

#include <cstring>

FrontEndCurrentCarRecord FrontEndCurrentCar = {0, 0};
CareerSaveData TheCareerSaveData;

CareerSaveData::CareerSaveData()
{
    memset(Image, 0, sizeof(Image));
    for (CareerWorldMapMarker &marker : Markers)
        memset(marker.Bytes, 0, 16);
    SelectionIndex = -1;
    Flags = 0;
    memset(Block16, 0, sizeof(Block16));
    Cash = 0;
    StartPlacement = CareerStartPlacement{};
    EngagedEventPresetRide = StoryEventPresetRide = 0;
    StageLevel = 0.0f;
}

uint32_t CareerSaveData::GetForcedPresetRide() const
{
    return EngagedEventPresetRide != 0 ? EngagedEventPresetRide : StoryEventPresetRide;
}

bool CareerSaveData::GetStartPlacement(CareerStartPlacement *out) const
{
    if (StartPlacement.Set == 0) return false;
    *out = StartPlacement;
    return true;
}
