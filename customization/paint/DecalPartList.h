#pragma once
// A list of decal parts: nodes of a part and a slot word, in the order appended.
#include "base/bList.h"

#include <cstdint>

struct CarPart;

struct DecalPartNode : bNode
{
    const CarPart *Part;
    int32_t Slot; // 0
};

struct DecalPartList
{
    bList Nodes;

    ~DecalPartList() { Clear(); }
    // Appends a node (allocation name "DecalPartNode"); false when it cannot be allocated.
    bool Append(const CarPart *part);
    int Count() const { return Nodes.CountElements(); }
    // The part of the 0-based index; null outside.
    const CarPart *GetPart(int index) const;
    void Clear();
};
