// Writes attribute tables (container 0x8003B600): per table a header, the
// attribute types and offsets, the records, and a byte or word quadtree whose
// leaves name the record in force in their quarter of the map.
#pragma once

#include "tools/ChunkWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct AttributeTableDesc
{
    std::string Name;  // the instance name whose hash the header carries
    float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
    std::vector<int32_t> Types;    // 0 float, 1 integer
    std::vector<int32_t> Offsets;  // byte offset in a record, negative when absent
    int32_t RecordSize = 0;
    std::vector<std::vector<uint8_t>> Records;
    // Nodes of four entries; a node whose first entry is 0 is a leaf naming
    // record entry 1. Written as a word tree when WordTree is set.
    std::vector<std::array<uint16_t, 4>> Tree;
    bool WordTree = false;
};

// A leaf node naming a record, and an inner node naming its four children
// (x low y low, x low y high, x high y low, x high y high).
std::array<uint16_t, 4> AttributeLeaf(int record);
std::array<uint16_t, 4> AttributeInner(int a, int b, int c, int d);

// A record of 4-byte values: floats and integers in attribute order.
struct AttributeValue
{
    bool IsInt;
    float F;
    int32_t I;
};
std::vector<uint8_t> AttributeRecord(const std::vector<AttributeValue> &values);
inline AttributeValue AttrFloat(float f) { return {false, f, 0}; }
inline AttributeValue AttrInt(int32_t i) { return {true, 0.0f, i}; }

void WriteAttributeTablesChunk(ChunkWriter &w, const std::vector<AttributeTableDesc> &tables);
