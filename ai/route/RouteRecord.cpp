/*
 * Empties a route record and looks up what it holds for one connection, comparing only the link
 * bits of each stored choice.
 */
#include "ai/route/RouteRecord.h"

#include <cstring>

void RouteRecord::Clear()
{
    memset(this, 0, sizeof(*this));
}

int RouteRecord::FindChoice(int linkIndex) const
{
    const int count = ChoiceCount < (int)ROUTE_MAX_CHOICES ? (int)ChoiceCount : (int)ROUTE_MAX_CHOICES;
    for (int i = 0; i < count; i++)
        if ((Choices[i] & ROUTE_CHOICE_LINK_MASK) == (uint16_t)linkIndex) return (Choices[i] & ROUTE_CHOICE_TAKE) ? 1 : 0;
    return -1;
}
