// STAND-IN: see the header.
#include "world/TrackInfo.h"

const TrackInfo *TrackInfoTable = nullptr;
int TrackInfoCount = 0;

const TrackInfo *TrackInfo::GetTrackInfo(int trackNumber)
{
    for (int i = 0; TrackInfoTable != nullptr && i < TrackInfoCount; i++)
    {
        if (TrackInfoTable[i].TrackNumber == trackNumber)
            return &TrackInfoTable[i];
    }
    return nullptr;
}
