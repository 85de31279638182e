#include "ai/traffic/TrafficRideList.h"

TrafficRideList TheTrafficRideList;

// No car type is marked as traffic yet, so the list is built empty.
void BuildTrafficRideList(TrafficRideList *list)
{
    if (list == nullptr || list->Built) return;
    list->Built = 1;
    list->NumRides = 0;
}
