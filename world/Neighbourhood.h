#pragma once
// The named neighbourhoods of the city, found by the name hash of their names.

#include <cstdint>

struct NeighbourhoodName
{
    const char *Name;
    uint32_t Hash;
};

const int NEIGHBOURHOOD_COUNT = 13;

// The entry whose name hash equals hash, or null. The hashes are computed on
// first use.
const NeighbourhoodName *FindNeighbourhood(uint32_t hash);
