/*
 * Digs the platform mesh chunk of one solid out of the demo's built files, by the hash of the
 * solid's name. Track bundles are searched directly as a chunk tree; car files are packs, so the
 * member is first taken out, and unpacked if needed, and then searched the same way. The result is
 * a copy of the chunk with up to 127 zero bytes in front, and DemoMeshChunkLead tells where the
 * chunk itself starts. The loaders build the demo files anew on each call, so they are costly to
 * repeat.
 */
#include "tools/DemoMeshLookup.h"

#include "base/StringHash.h"
#include "base/files/CompressedBlock.h"
#include "base/files/bChunk.h"
#include "render/packs/PlatformSolid.h"
#include "render/packs/Solids.h"
#include "render/packs/StreamingPack.h"
#include "tools/DemoData.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/DemoTrack.h"

#include <cstring>
#include <string>

namespace
{

uint32_t ReadU32(const uint8_t *p)
{
    // Copied bytewise because the callers read at offsets that need not be aligned for a 32-bit
    // load.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The name hash of a solid container's record (its payload from the first 16-byte boundary, the
// hash at +16), 0 when it has none that fits. Offsets count from the tree's start, which the
// writers lay on a 16-byte boundary.
uint32_t SolidHashOf(const uint8_t *tree, const bChunk *solid)
{
    for (const bChunk *c = solid->GetFirstChunk(); c < solid->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() != BCHUNK_SOLID_RECORD)
            continue;
        const size_t start = (size_t)(c->GetData() - tree);
        // Rounds up to the next multiple of 16: a payload at 40 has its record at 48 and its hash
        // at 64, so it must reach at least to 68.
        const size_t aligned = (start + 15) & ~(size_t)15;
        if (aligned + 20 > start + c->GetSize())
            return 0;
        return ReadU32(tree + aligned + 16);
    }
    return 0;
}

// Searches depth first and stops at the first solid with the hash. The offsets behind the
// alignment are all taken from tree, which is why it is handed down unchanged through the
// recursion.
bool Search(const uint8_t *tree, const bChunk *first, const uint8_t *end, uint32_t hash, std::vector<uint8_t> *out)
{
    for (const bChunk *c = first; (const uint8_t *)c + BCHUNK_HEADER_SIZE <= end; c = c->GetNext())
    {
        // The loop has only made sure that the header fits; the payload is checked here before
        // anything inside it is read. A chunk running past the end gives up this level.
        if (c->GetData() + c->GetSize() > end)
            return false;
        if (!c->IsContainer())
            continue;
        if (c->GetID() == BCHUNK_SOLID && SolidHashOf(tree, c) == hash)
        {
            for (const bChunk *m = c->GetFirstChunk(); m < c->GetLastChunk(); m = m->GetNext())
            {
                if (m->GetID() == BCHUNK_SOLID_PLATFORM)
                {
                    // Kept at its place within 128 bytes, where its records' alignment (vertices on 128) holds.
                    const size_t lead = (size_t)((const uint8_t *)m - tree) & 127;
                    // A chunk at offset 4656 gets 48 zero bytes in front, as 4656 = 36 * 128 + 48.
                    // The copy then has the same place within 128 bytes as in the tree, provided
                    // the caller puts the buffer itself on such a boundary.
                    out->assign(lead, 0);
                    out->insert(out->end(), (const uint8_t *)m, m->GetData() + m->GetSize());
                    return true;
                }
            }
            // The matching solid has no platform chunk; the rest of this level is not searched for
            // another of the same hash.
            return false;
        }
        if (Search(tree, c->GetFirstChunk(), c->GetData() + c->GetSize(), hash, out))
            return true;
    }
    return false;
}

} // namespace

// The tree must begin with a chunk header. When nothing is found, out is left as it was.
bool FindSolidPlatformChunk(const uint8_t *tree, size_t size, uint32_t solidHash, std::vector<uint8_t> *out)
{
    return Search(tree, (const bChunk *)tree, tree + size, solidHash, out);
}

// Add the result to the start of the found data to reach the chunk header. 0 is also the answer
// when no id is found, so call it only on data from a successful search.
size_t DemoMeshChunkLead(const std::vector<uint8_t> &found)
{
    // The lead is zeros, and no id starts with three zero bytes: the first place the id sits.
    for (size_t i = 0; i < 128 && i + 4 <= found.size(); i++)
        if (ReadU32(found.data() + i) == BCHUNK_SOLID_PLATFORM)
            return i;
    return 0;
}

bool ReadStreamingPackMember(const std::vector<uint8_t> &pack, uint32_t hash, std::vector<uint8_t> *out)
{
    // The streaming table (24-byte entries: hash, file offset, stored size, unpacked size, a byte,
    // the flags byte) sits in the pack's header chunk.
    const uint8_t *tree = pack.data();
    const uint8_t *end = tree + pack.size();
    const bChunk *packChunk = (const bChunk *)tree;
    // The size is tested first, since reading the chunk's own size needs a whole header.
    if (pack.size() < BCHUNK_HEADER_SIZE || packChunk->GetData() + packChunk->GetSize() > end)
        return false;
    for (const bChunk *list = packChunk->GetFirstChunk(); list < packChunk->GetLastChunk(); list = list->GetNext())
    {
        if (!list->IsContainer())
            continue;
        for (const bChunk *c = list->GetFirstChunk(); c < list->GetLastChunk(); c = c->GetNext())
        {
            if (c->GetID() != BCHUNK_SOLID_LIST_STREAMING)
                continue;
            // Goes by whole entries only; a remainder under 24 bytes at the end is ignored.
            for (uint32_t at = 0; at + 24 <= c->GetSize(); at += 24)
            {
                const uint8_t *e = c->GetData() + at;
                if (ReadU32(e) != hash)
                    continue;
                const uint32_t offset = ReadU32(e + 4), stored = ReadU32(e + 8), unpacked = ReadU32(e + 12);
                // Added in 64 bits so that the sum cannot wrap: 0xFFFFFFF0 + 0x20 would come out
                // as 0x10 in 32 bits and pass the test.
                if ((uint64_t)offset + stored > pack.size())
                    return false;
                // The four 32-bit fields fill bytes 0 to 15 and the single byte is 16, which puts
                // the flags at 17.
                if ((e[17] & STREAMING_ENTRY_COMPRESSED) == 0)
                {
                    out->assign(tree + offset, tree + offset + stored);
                    return true;
                }
                out->assign(unpacked, 0);
                // Success means exactly the size the table promises. On failure out keeps its new
                // size and whatever was unpacked, so its contents must not be used.
                return Decompress(tree + offset, (int)stored, out->data(), (int)unpacked) == (int)unpacked;
            }
        }
    }
    return false;
}

bool LoadDemoCourseMeshChunk(std::vector<uint8_t> *out)
{
    const std::string bundle = std::string("TRACKS\\") + DemoTrackRegion + ".BUN";
    // The first file with the name settles the answer; a mesh missing from it is not looked for in
    // the others.
    for (const DemoFile &f : BuildDemoTrackFiles())
        if (f.Name == bundle)
            return FindSolidPlatformChunk(f.Data.data(), f.Data.size(), bStringHash(DemoCourseSolidName), out);
    return false;
}

bool LoadDemoCarFileMeshChunk(const std::string &file, const std::string &solid, std::vector<uint8_t> *out)
{
    std::vector<uint8_t> member;
    for (const DemoFile &f : BuildDemoCarFiles())
        if (f.Name == file)
            return ReadStreamingPackMember(f.Data, bStringHash(solid.c_str()), &member) &&
                   FindSolidPlatformChunk(member.data(), member.size(), bStringHash(solid.c_str()), out);
    return false;
}

bool LoadDemoCarBodyMeshChunk(const char *carType, std::vector<uint8_t> *out, int level)
{
    // The level becomes a letter, 0 for A and 2 for C, so level 2 looks for the car type followed
    // by "_BODY_C". Levels outside 0 to 25 do not give a capital letter.
    return LoadDemoCarFileMeshChunk(std::string("CARS\\") + carType + "\\GEOMETRY.BIN",
                                    std::string(carType) + "_BODY_" + (char)('A' + level), out);
}
