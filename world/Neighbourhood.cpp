/*
 * Finds a neighbourhood by scanning a small static table for its name hash, filling in the hashes
 * on the first call. Returned pointers refer to that table, so they stay valid while the program
 * runs.
 */
#include "world/Neighbourhood.h"

#include "base/StringHash.h"

static NeighbourhoodName sNeighbourhoodNames[NEIGHBOURHOOD_COUNT] = {
    {"NORTH_HEIGHTS", 0}, {"LINDEN_PARK", 0},  {"LANTERN_HILL_EAST", 0}, {"LANTERN_HILL_WEST", 0},
    {"HOTELS", 0},        {"FINANCE", 0},      {"OLD_FORT", 0},          {"NORTH_SIDE", 0},
    {"SOUTH_MARKET", 0},  {"STADIUM", 0},      {"AIRPORT", 0},           {"DOCKLANDS_EAST", 0},
    {"DOCKLANDS_WEST", 0},
};
static bool sHashesFilled;

const NeighbourhoodName *FindNeighbourhood(uint32_t hash)
{
    // Until this has run every Hash is 0.
    if (!sHashesFilled)
    {
        for (NeighbourhoodName &n : sNeighbourhoodNames)
            n.Hash = bStringHash(n.Name);
        sHashesFilled = true;
    }
    for (const NeighbourhoodName &n : sNeighbourhoodNames)
    {
        if (n.Hash == hash)
            return &n;
    }
    return nullptr;
}
