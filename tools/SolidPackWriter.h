#pragma once
// Writes resident solid packs (chunk 0x80134000) as the render device reads
// them: one solid list (its header with the solid count and name, the index of
// name hashes sorted ascending, the streaming entries in the index's order and
// the empty platform part), then each solid (0x80134010) with its record
// (0x134011) on a 16-byte boundary: name hash, bounding box and bounding
// sphere. The solids carry no textures, lights, markers or mesh.
#include "base/bVector.h"

#include <cstdint>

class ChunkWriter;

struct SolidDesc
{
    const char *Name;       // its hash names the solid
    bVector3 BoxMin;
    bVector3 BoxMax;
    bVector3 SphereCentre;
    float SphereRadius;
};

void WriteSolidPackChunk(ChunkWriter &w, const char *listName, const SolidDesc *solids, int count);
