/*
 * Creates the car part model pool and two debug models, turns car effect types into names or name
 * hashes, and supplies random numbers for drawing. The two Init functions fill file-level pointers
 * that stay null until then, so GetCarPartModelPool returns null if it is called before its Init.
 * The random functions share one seed, which SeedCarRenderPresentation replaces outright.
 */
#include "carrender/CarRenderInit.h"

#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "render/packs/Solids.h"
#include "render/packs/TextureInfo.h"

static SlotPool *sCarPartModelPool;
static eModel *sDebugLodModels[2];
static uint32_t sPresentationSeed = 0x2F6B1D35u;

void InitCarPartModelPool()
{
    // A repeated call keeps the existing pool, so pointers already handed out by the getter stay
    // current.
    if (sCarPartModelPool == nullptr) sCarPartModelPool = bNewSlotPool((int)sizeof(eModel), 1024, "CarPartModelPool", 0);
}

SlotPool *GetCarPartModelPool() { return sCarPartModelPool; }

void InitDebugLodModels()
{
    const uint32_t hashes[2] = {0x0C7395A8u, bStringHash("DEBUG_LOD_CUBE")};
    for (int i = 0; i < 2; i++)
    {
        // A model is made only for an empty slot, but a repeated call runs Init again with the
        // same hash on the model already there.
        if (sDebugLodModels[i] == nullptr) sDebugLodModels[i] = eNewModel();
        if (sDebugLodModels[i] != nullptr) sDebugLodModels[i]->Init(hashes[i]);
    }
}

static const char *const kCarEffectNames[30] = {
    "CARFX_NONE", "CARFX_DRIVE_OVER", "CARFX_DRIVE_OVER2", "CARFX_SKID_SMOKE", "CARFX_TIRE_SPEW", "CARFX_BOTTOM_OUT",
    "CARFX_DAM_RADIATOR", "CARFX_DAM_ENGINE", "CARFX_BLOWN_TIRE", "CARFX_DRIVE_ON_FLAT_TIRE", "CARFX_NITRO",
    "CARFX_EXHAUST_SMOKE", "CARFX_EXHAUST_BLOWOFF", "CARFX_NOS_BLOWOFF", "CARFX_NOS_BLOWOFF_TIRES",
    "CARFX_BREAK_SIDE_MIRROR_LEFT", "CARFX_BREAK_SIDE_MIRROR_RIGHT", "CARFX_BREAK_LICENSE_PLATE_FRONT",
    "CARFX_BREAK_LICENSE_PLATE_RIGHT", "CARFX_BREAK_HEADLIGHT_LEFT", "CARFX_BREAK_HEADLIGHT_RIGHT",
    "CARFX_BREAK_BRAKELIGHT_LEFT", "CARFX_BREAK_BRAKELIGHT_RIGHT", "CARFX_BREAK_BRAKELIGHT_CENTRE",
    "CARFX_BREAK_WINDSHIELD", "CARFX_BREAK_WINDOW_REAR", "CARFX_BREAK_WINDOW_LEFT_FRONT",
    "CARFX_BREAK_WINDOW_LEFT_REAR", "CARFX_BREAK_WINDOW_RIGHT_FRONT", "CARFX_BREAK_WINDOW_RIGHT_REAR"};

const char *GetCarEffectName(int type) { return type >= 0 && type < 30 ? kCarEffectNames[type] : nullptr; }

// Zero is also the answer for a type outside the table, so it cannot be told apart from a name
// that hashes to zero.
uint32_t GetCarEffectNameHash(int type) { return type >= 0 && type < 30 ? bStringHash(kCarEffectNames[type]) : 0; }

TextureInfo *GetHeadlightSplashTexture() { return eFindTextureInfo(bStringHash("2PLAYERHEADLIGHT1")); }

void SeedCarRenderPresentation(uint32_t seed) { sPresentationSeed = seed; }

uint32_t CarRenderPresentationRandom(uint32_t n) { return bRandomSeeded(n, &sPresentationSeed); }

float CarRenderPresentationRandomFloat(float x) { return bRandomFloatSeeded(x, &sPresentationSeed); }
