#pragma once
// One route over the road network from a start segment to a target point:
// the junction choices to make on the way, in order.
#include "base/bVector.h"

#include <cstdint>

struct RoadSegment;

enum
{
    ROUTE_MAX_CHOICES = 64,
    ROUTE_CHOICE_LINK_MASK = 0x1FFF,   // the connection's index in the link table
    ROUTE_CHOICE_TAKE = 0x2000,        // the route takes the connection (else passes it by)
};

struct RouteRecord
{
    RoadSegment *StartSegment;
    RoadSegment *SearchSegment;        // carried along from the search
    float Length;                      // metres used of the search budget
    void *Unused;
    bVector3 Target;
    uint16_t Choices[ROUTE_MAX_CHOICES];
    uint8_t Cursor;
    uint8_t ChoiceCount;               // at most 64
    uint8_t Valid;                     // 1 once filled
    uint8_t StartDirection;            // 1 along the start segment's direction
    uint8_t SearchByte;                // carried along from the search

    // No segments, no choices, not valid.
    void Clear();
    // The choice recorded for a connection: 1 take, 0 pass by, -1 not in the route.
    int FindChoice(int linkIndex) const;
};
