#pragma once
// Writes solids as the render device reads them (render/packs/Solids.h):
// resident solid packs (chunk 0x80134000: one solid list - its header with the
// solid count and name, the index of name hashes sorted ascending, the
// streaming entries in the index's order and the empty platform part - then
// each solid), and single solid chunks (0x80134010) as the members of solid
// streaming packs. A solid holds its record (0x134011, on a 16-byte boundary
// when the tree starts on one: name hash, flags, bounding box and sphere), its
// texture table (0x134012, by texture name), light bindings (0x134013),
// position markers (0x13401A, 80 bytes each on a 16-byte boundary), its
// platform mesh (0x80134100) when it has one and, for size, a padding chunk.
#include "base/bVector.h"

#include <cstdint>
#include <vector>

class ChunkWriter;
struct SolidPlatformDesc;

struct SolidDesc
{
    const char *Name;       // its hash names the solid
    bVector3 BoxMin;
    bVector3 BoxMax;
    bVector3 SphereCentre;
    float SphereRadius;
    const char *const *Textures = nullptr; // texture names of its texture table
    int TextureCount = 0;
    uint16_t Flags = 0;                    // the record's flag word
    int MinimumSize = 0;                   // the solid chunk is padded to at least this many bytes
    const uint32_t *LightHashes = nullptr; // name hashes of its light bindings
    int LightCount = 0;
    const uint32_t *MarkerHashes = nullptr; // name hashes of its position markers
    int MarkerCount = 0;
    // Each marker's position (x, y, z): a marker then holds three zero words and its placement
    // matrix (identity rotation at that position). Without positions the rest of each is zero.
    const float (*MarkerPositions)[3] = nullptr;
    const SolidPlatformDesc *Platform = nullptr; // its meshes, vertices and indices
    uint32_t NameHash = 0;                       // when set, names the solid instead of Name

    uint32_t Hash() const;
};

void WriteSolidPackChunk(ChunkWriter &w, const char *listName, const SolidDesc *solids, int count);
// One solid chunk 0x80134010 (header included), laid out for a buffer that starts on a 16-byte
// boundary: the member of a solid streaming pack.
std::vector<uint8_t> BuildSolidMember(const SolidDesc &solid);
