#pragma once
// The rides of the traffic cars: one stock ride for every traffic car type,
// built once when the front end first loads.

#include <cstdint>

struct TrafficRideList
{
    int32_t Built;      // the list was built
    int32_t NumRides;   // traffic car types with a ride
};

extern TrafficRideList TheTrafficRideList;

// Builds the list once; later calls do nothing.
void BuildTrafficRideList(TrafficRideList *list);
