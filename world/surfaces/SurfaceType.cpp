/*
 * Keeps the fixed table of surface rows and serves code that looks a row up by name hash, asks for
 * a small height offset at a ground position or starts a tyre effect. Each row sits at the index
 * equal to its id, because lookups by id index the table directly, so rows cannot be reordered
 * alone. Name hashes are zero until they are filled, at start-up or by the first hash lookup. The
 * height offset keeps no state between calls. Effects go through the emitter lists, which have to
 * be created before anything can start.
 */
#include "world/surfaces/SurfaceType.h"

#include "base/StringHash.h"
#include "base/bVector.h"
#include "base/bFloor.h"
#include "world/surfaces/TerrainEffectEmitters.h"
#include "world/WorldLinks.h"

#include <cfloat>
#include <cmath>

// id, flags, skid texture, physics values 1..11, colour, effect slots 1..7 {name, two values}.
SurfaceType gSurfaceTypes[SURFACE_TYPE_COUNT] = {
    {"NONE", 0, 0, 0x0, nullptr,
     {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f},
     0xA0404040,
     {{nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 20.0f, 50.0f}}},
    {"ROAD", 0, 1, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.0f, 0.01f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f},
     0x5A404040,
     {{"XETT_ROAD_DR", 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XETT_ROAD_SK", 5.0f, 40.0f},
      {"XETT_ROAD_SP", 2.0f, 200.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {"XEBO_ROAD", 10.0f, 15.0f},
      {"XECS_SOLID_WALL", 5.0f, 50.0f}}},
    {"ROAD_WET", 0, 2, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.0f, 0.01f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f},
     0x5A804040,
     {{"XETT_ROAD_DR", 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XETT_ROAD_SK", 5.0f, 40.0f},
      {"XETT_ROAD_SP", 2.0f, 200.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 50.0f}}},
    {"ROAD_DRIFT", 0, 3, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.0f, 0.01f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f},
     0x5A408040,
     {{"XETT_ROAD_DR", 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XETT_ROAD_SK", 5.0f, 40.0f},
      {"XETT_ROAD_SP", 2.0f, 200.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 50.0f}}},
    {"ROAD_SMOKE_1", 0, 4, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.0f, 0.01f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f},
     0x3500F0F0,
     {{nullptr, 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XEM_ROADSKBLUE", 5.0f, 40.0f},
      {nullptr, 2.0f, 200.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 50.0f}}},
    {"ROAD_SMOKE_2", 0, 5, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.0f, 0.01f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f},
     0x350080FF,
     {{nullptr, 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XEM_ROADSKYELW", 5.0f, 40.0f},
      {nullptr, 2.0f, 200.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 50.0f}}},
    {"ROAD_SMOKE_3", 0, 6, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.0f, 0.01f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f},
     0x350000AC,
     {{nullptr, 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XEM_ROADSKRED", 5.0f, 40.0f},
      {nullptr, 2.0f, 200.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 50.0f}}},
    {"ROAD_BRIDGE", 0, 7, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.0f, 0.01f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.0f, 0.0f},
     0x3A996666,
     {{"XETT_ROAD_DR", 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XETT_ROAD_SK", 5.0f, 40.0f},
      {"XETT_ROAD_SP", 2.0f, 200.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 50.0f}}},
    {"DIRT", 0, 8, 0x0, "SKID_DIRT",
     {1.4f, 1.0f, 0.05f, -0.01f, 0.97f, 0.957875f, 1.0f, 1.0f, 0.5f, 0.45f, 130.0f},
     0xA0003060,
     {{nullptr, 3.0f, 30.0f},
      {"XETT_DIRTRD_DR", 35.0f, 100.0f},
      {"XETT_DIRTRD_SK", 5.0f, 20.0f},
      {"XETT_DIRTRD_SP", 1.5f, 10.0f},
      {"XEBO_DIRT", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"GRAVEL", 0, 9, 0x0, "SKID_DIRT",
     {1.4f, 1.0f, 0.02f, -0.01f, 0.99f, 0.9813f, 1.0f, 1.0f, 0.2f, 0.18f, 85.0f},
     0xA0204070,
     {{nullptr, 3.0f, 30.0f},
      {"XETT_DIRTRD_DR", 35.0f, 100.0f},
      {"XETT_DIRTRD_SK", 5.0f, 20.0f},
      {"XETT_DIRTRD_SP", 1.5f, 10.0f},
      {"XEBO_DIRT", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"ROUGH_ROAD", 0, 10, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.02f, 0.0f, 1.0f, 1.0f, 1.01f, 1.0f, 0.1f, 0.2f, 42.0f},
     0x5A14A0E6,
     {{"XETT_RRCSSW_DR", 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XETT_RRCSSW_SK", 5.0f, 20.0f},
      {"XETT_RRCSSW_SP", 2.0f, 100.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"COBBLESTONE", 0, 11, 0x1, "SKID_ROAD",
     {1.0f, 3.0f, 0.03f, 0.01f, 1.0f, 1.0f, 1.02f, 1.0f, 0.1f, 0.2f, 90.0f},
     0xA080C0C0,
     {{"XETT_RRCSSW_DR", 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XETT_RRCSSW_SK", 5.0f, 20.0f},
      {"XETT_RRCSSW_SP", 2.0f, 100.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"STAIRS", 0, 12, 0x1, "SKID_ROAD",
     {1.0f, 3.0f, 0.048f, 0.01f, 1.0f, 1.0f, 1.02f, 1.0f, 0.1f, 0.2f, 90.0f},
     0xA080C0C0,
     {{"XETT_RRCSSW_DR", 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XETT_RRCSSW_SK", 5.0f, 20.0f},
      {"XETT_RRCSSW_SP", 2.0f, 100.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"PUDDLE", 0, 13, 0x1, "SKID_ROAD",
     {1.0f, 1.0f, 0.01f, -0.02f, 0.96f, 0.9513f, 1.1f, 1.0f, 1.0f, 0.0f, 0.0f},
     0xB0802020,
     {{"XETT_PUDDLE_DRSL", 3.0f, 30.0f},
      {"XETT_PUDDLE_DR", 35.0f, 100.0f},
      {"XETT_PUDDLE_SK", 5.0f, 20.0f},
      {"XETT_PUDDLE_SP", 1.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"DEEP_WATER", 0, 14, 0x0, nullptr,
     {1.0f, 1.0f, 0.03f, -0.02f, 0.96f, 0.948f, 1.5f, 1.0f, 1.0f, 0.0f, 0.0f},
     0x80802020,
     {{"XETT_DEEPWATER_DRSL", 3.0f, 30.0f},
      {"XETT_DEEPWATER_DR", 35.0f, 100.0f},
      {"XETT_DEEPWATER_SK", 5.0f, 20.0f},
      {"XETT_DEEPWATER_SP", 1.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"GRASS", 0, 15, 0x0, "SKID_GRASS",
     {1.4f, 1.0f, 0.05f, 0.0f, 0.96f, 0.948f, 1.05f, 5.0f, 1.0f, 0.25f, 56.0f},
     0x80008040,
     {{nullptr, 3.0f, 30.0f},
      {"XETT_XETT_GRASS_DR", 35.0f, 100.0f},
      {"XETT_GRASS_SK", 5.0f, 20.0f},
      {"XETT_GRASS_SP", 2.0f, 200.0f},
      {"XEBO_DIRT", 1.0f, 2.0f},
      {"XECS_GRASS", 15.0f, 100.0f},
      {"XECS_GRASS", 15.0f, 50.0f}}},
    {"SIDEWALK", 0, 16, 0x1, "SKID_ROAD",
     {1.0f, 1.1f, 0.03f, 0.02f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.1f, 320.0f},
     0x80606060,
     {{"XETT_RRCSSW_DR", 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {"XETT_RRCSSW_SK", 5.0f, 20.0f},
      {"XETT_RRCSSW_SP", 2.0f, 100.0f},
      {"XEBO_ROAD", 1.0f, 2.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"WOOD", 0, 17, 0x0, "SKID_ROAD",
     {1.0f, 1.0f, 0.01f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.2f, 100.0f},
     0xA0002040,
     {{nullptr, 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 20.0f, 20.0f},
      {nullptr, 20.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {"XECS_WOOD_WALL", 4.0f, 15.0f},
      {"XECS_WOOD_WALL", 15.0f, 50.0f}}},
    {"PLASTIC", 0, 18, 0x0, "SKID_ROAD",
     {1.0f, 1.0f, 0.01f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.2f, 100.0f},
     0xA0002040,
     {{nullptr, 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 20.0f, 20.0f},
      {nullptr, 20.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {"XECS_PLASTIC_WALL", 4.0f, 15.0f},
      {"XECS_PLASTIC_WALL", 15.0f, 50.0f}}},
    {"GLASS", 0, 19, 0x100, "SKID_ROAD",
     {1.0f, 1.0f, 0.01f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.2f, 100.0f},
     0xA0002040,
     {{nullptr, 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 20.0f, 20.0f},
      {nullptr, 20.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {"XECS_GLASS_WALL", 4.0f, 15.0f},
      {"XECS_GLASS_WALL", 15.0f, 50.0f}}},
    {"SOLID_WALL", 0, 20, 0x0, nullptr,
     {1.0f, 1.0f, 0.01f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.2f, 100.0f},
     0xA0E05040,
     {{nullptr, 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 20.0f, 100.0f},
      {nullptr, 20.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {"XECS_SOLID_WALL", 10.0f, 15.0f},
      {"XECS_SOLID_WALL", 15.0f, 50.0f}}},
    {"SEE_THROUGH_WALL", 0, 21, 0x100, nullptr,
     {1.0f, 1.0f, 0.01f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.2f, 100.0f},
     0xA0E01070,
     {{nullptr, 20.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 20.0f, 100.0f},
      {nullptr, 20.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 10.0f, 15.0f},
      {nullptr, 15.0f, 50.0f}}},
    {"PLANT", 0, 22, 0x100, nullptr,
     {1.0f, 1.0f, 0.0f, 0.0f, 0.99f, 0.981f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
     0x80408000,
     {{nullptr, 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 2.0f, 100.0f},
      {nullptr, 5.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"POST", 0, 23, 0x100, nullptr,
     {1.0f, 1.0f, 0.0f, 0.0f, 0.99f, 0.981f, 1.0f, 1.0f, 0.2f, 0.0f, 0.0f},
     0xA0606060,
     {{nullptr, 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 2.0f, 100.0f},
      {nullptr, 5.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"PILLAR", 0, 24, 0x100, nullptr,
     {1.0f, 1.0f, 0.0f, 0.0f, 0.99f, 0.981f, 1.0f, 1.0f, 0.2f, 0.0f, 0.0f},
     0xA0606060,
     {{nullptr, 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 2.0f, 100.0f},
      {nullptr, 5.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"METAL_GRATE", 0, 25, 0x101, nullptr,
     {1.0f, 1.0f, 0.0f, 0.0f, 0.99f, 0.9813f, 1.0f, 1.0f, 0.0f, 0.2f, 90.0f},
     0x5AB48C70,
     {{nullptr, 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 2.0f, 100.0f},
      {nullptr, 5.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"METAL", 0, 26, 0x100, nullptr,
     {1.0f, 1.0f, 0.0f, 0.0f, 0.99f, 0.981f, 1.0f, 1.0f, 0.2f, 0.0f, 0.0f},
     0x5AB48C70,
     {{nullptr, 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 2.0f, 100.0f},
      {nullptr, 5.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"CHAINLINK", 0, 27, 0x100, nullptr,
     {1.0f, 1.0f, 0.0f, 0.0f, 0.99f, 0.981f, 1.0f, 1.0f, 0.2f, 0.0f, 0.0f},
     0x5AB48C70,
     {{nullptr, 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 2.0f, 100.0f},
      {nullptr, 5.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 50.0f, 100.0f}}},
    {"CAR", 0, 28, 0x100, nullptr,
     {1.0f, 1.0f, 0.0f, 0.0f, 0.99f, 0.9813f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
     0x5A000066,
     {{nullptr, 15.0f, 100.0f},
      {nullptr, 50.0f, 100.0f},
      {nullptr, 2.0f, 100.0f},
      {nullptr, 5.0f, 100.0f},
      {nullptr, 0.6f, 3.0f},
      {"XECI_CAR", 10.0f, 15.0f},
      {nullptr, 2.0f, 4.0f}}},
};

// Values lie between -0.5 and 0.5, so a blended offset is at most half the surface's amplitude
// away from zero: DIRT with 0.05 stays within 0.025. The length has to stay 16, since BumpCorner
// masks its index to four bits.
static const float sBumpNoiseTable[16] = {-0.5f, -0.2f, 0.5f, 0.2f, -0.4f, -0.1f, 0.2f, 0.5f,
                                          -0.2f, -0.5f, 0.4f, -0.3f, 0.3f, 0.0f,  -0.2f, 0.1f};
// While this is false the NameHash fields may still hold the zeros from the table.
static bool sHashesFilled;

// Hashes the names with bStringHash, so a hash to be looked up has to come from the same function
// to match. Only the hash field is written, and it depends on the row's name alone, so a second
// call changes nothing.
void InitSurfaceHashes()
{
    for (SurfaceType &s : gSurfaceTypes)
        s.NameHash = bStringHash(s.Name);
    // Set after the loop, so the flag is true only once all 29 rows carry their hash.
    sHashesFilled = true;
}

// Scans the rows in id order and compares hashes only, not names. A result of 0 has two meanings:
// the hash was that of "NONE", or no row has it. A caller cannot tell them apart from the result.
int FindSurfaceByHash(uint32_t hash)
{
    // Without this every NameHash could still be 0: the hash of a real name would find nothing,
    // and a hash of 0 would match row 0.
    if (!sHashesFilled)
        InitSurfaceHashes();
    for (const SurfaceType &s : gSurfaceTypes)
    {
        if (s.NameHash == hash)
            return s.Id;
    }
    return SURFACE_NONE;
}

// The noise value of an integer corner; the same corner always gives the same value.
// The products wrap as 32-bit integers; only the low four bits are used.
static float BumpCorner(int x, int y)
{
    // Unsigned arithmetic wraps by definition, where signed overflow would be undefined. Negative
    // corners work too: -1 becomes 0xFFFFFFFF and adding 1 gives 0, so corner (-1, 0) gets index 0
    // and the value -0.5.
    const uint32_t ux = (uint32_t)x, uy = (uint32_t)y;
    // Corner (0, 0) gives -3, whose low four bits are 13, so 0.0. Corner (1, 0) gives -6, index
    // 10, so 0.4. Corner (1, 1) gives -5 - 12 = -17, index 15, so 0.1. Swapping x and y gives the
    // same index, and the pattern repeats every 16 corners along either axis.
    const uint32_t index = (ux * uy * (uint32_t)-5 - (ux + 1u) * (uy + 1u) * 3u) & 15u;
    return sBumpNoiseTable[index];
}

// floor of a coordinate as an integer; far-off coordinates are held inside the
// 32-bit range.
static int FloorToInt(float value)
{
    // The bound is 2^30, which a float holds exactly and which leaves room for the caller's ix + 1
    // and iy + 1. Converting a float beyond the int range is undefined, so the clamp comes before
    // the cast. Taking the floor first keeps negatives right: -0.25 becomes -1, where a bare cast
    // would give 0.
    return (int)bClamp(bFloor(value), -1073741824.0f, 1073741824.0f);
}

// The position is scaled by the row's frequency, the four integer corners around it get their
// table values, and these are blended bilinearly and scaled by the amplitude. On GRAVEL (frequency
// 1, amplitude 0.02) at (0.5, 0.5) the corners are 0.0, 0.4, 0.4 and 0.1, their mean is 0.225 and
// the offset is 0.0045.
float SurfaceBumpNoise(float x, float y, int surface)
{
    const SurfaceType *s = GetSurfaceType(surface);
    if (s == nullptr)
        return 0.0f;
    const float f = s->GetBumpFrequency();
    const float a = s->GetBumpAmplitude();
    // The frequency sets how close the bumps sit: COBBLESTONE with 3.0 has a corner every third of
    // a unit, GRAVEL with 1.0 one per unit.
    const float u = f * x, v = f * y;
    // A smooth surface (no amplitude: the roads) is flat everywhere, and the
    // wheels of every car ask for it each physics sub-step: its offset is +0
    // without working out the noise (which would give a zero of the noise's
    // sign; either zero leaves a height the same). Coordinates that are no
    // finite number still go the long way and give what they always gave.
    if (a == 0.0f && bAbs(u) <= FLT_MAX && bAbs(v) <= FLT_MAX)
        return 0.0f;
    const int ix = FloorToInt(u), iy = FloorToInt(v);
    // The fractions use the plain floor, not the clamped ix and iy: with those, a coordinate far
    // beyond 2^30 would give a fraction far above 1 and the blend would leave the table's range.
    // For negative coordinates the fraction still runs upwards: -0.25 has floor -1 and fraction
    // 0.75.
    const float fx = u - bFloor(u), fy = v - bFloor(v);
    // The four weights add up to 1. With both fractions 0 the corner (ix, iy) counts alone; as fx
    // nears 1 the weight moves to ix + 1, which is the next cell's ix, so the height does not step
    // at a cell border.
    return a * ((1.0f - fy) * (1.0f - fx) * BumpCorner(ix, iy) + (1.0f - fy) * fx * BumpCorner(ix + 1, iy) +
                fy * (1.0f - fx) * BumpCorner(ix, iy + 1) + fy * fx * BumpCorner(ix + 1, iy + 1));
}

// Looks up the emitter list of the slot and surface and passes it to the spawn link, whose result
// is returned unchanged. Slot 2 on ROAD, for example, uses the list made for "XETT_ROAD_SK". The
// list stays owned by the emitter table and is not released here.
int SpawnSurfaceEffect(int effectSlot, int surface, float intensity, const bVector3 &position,
                       const bVector3 &velocity)
{
    void *list = GetTerrainEffectEmitters(effectSlot, surface);
    // The list is null before the emitter table is made, after it is destroyed, for a slot or
    // surface out of range and for a slot without an effect name. All of these, like an unset
    // link, count as nothing started.
    if (list == nullptr || gWorldCarRenderLinks.SpawnEmitterList == nullptr)
        return 0;
    // The strength is negated here, so a caller passing 0.5 hands the link -0.5 and must not
    // negate it beforehand.
    return gWorldCarRenderLinks.SpawnEmitterList(list, &position, &velocity, -intensity);
}
