/*
 * Gathers the chunk handlers of many subsystems into two arrays, one of loaders and one of
 * unloaders, that share a slot number. Slot i of both arrays must belong to the same owner,
 * because position alone pairs a loader with its unloader. Owners that answer bool are wrapped in
 * small functions first, since the arrays hold pointers to functions returning int. The ids stand
 * here just as comments, so the compiler cannot notice a handler placed in the wrong slot.
 */
#include "base/files/ChunkLoaderTable.h"

#include "ai/AITuning.h"
#include "anim/AnimChunkLoaders.h"
#include "anim/CarPartAnimations.h"
#include "anim/Cameras.h"
#include "anim/SceneData.h"
#include "anim/WorldAnimations.h"
#include "audio/StitchedSound.h"
#include "base/QuickSpline.h"
#include "cars/CarPartDatabase.h"
#include "cars/PresetRide.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/MagazineSceneChunk.h"
#include "fe/career/ShowcaseSceneChunk.h"
#include "fe/engine/FEPackageFiles.h"
#include "fe/engine/LanguageChunk.h"
#include "physics/CollisionShape.h"
#include "physics/performance/CarDataChunk.h"
#include "race/AttributeInstance.h"
#include "race/StyleMoment.h"
#include "render/Lighting.h"
#include "render/Particles.h"
#include "world/RoadNetwork.h"
#include "world/SectionTriggers.h"
#include "world/TrackSectionChunks.h"

// The owners whose handlers answer bool are called through these.
static int LoadCollisionShapes(bChunk *chunk)
{
    // A pointer to a function returning bool does not convert to ChunkLoaderFunction, so the owner
    // cannot be put in the table directly. A refusal becomes 0, which the dispatcher takes as a
    // chunk nobody loaded.
    return CollisionShape::Load(chunk) ? 1 : 0;
}

static int UnloadCollisionShapes(bChunk *chunk)
{
    // A 0 here makes UnloadChunks report the chunk and carry on with the rest.
    return CollisionShape::Unload(chunk) ? 1 : 0;
}

static int LoadLanguageChunk(bChunk *chunk)
{
    // Passes the owner's answer on unchanged, so a refused chunk makes LoadChunks release the
    // chunks loaded before it.
    return LanguageChunk::Load(chunk) ? 1 : 0;
}

static int UnloadLanguageChunk(bChunk *chunk)
{
    return LanguageChunk::Unload(chunk) ? 1 : 0;
}

static int LoadCareerDatabase(bChunk *chunk)
{
    // Reached through slot 28; its unloader below must stay in the same slot of the other array.
    return CareerDatabase::Load(chunk) ? 1 : 0;
}

static int UnloadCareerDatabase(bChunk *chunk)
{
    return CareerDatabase::Unload(chunk) ? 1 : 0;
}

static int LoadMagazineScene(bChunk *chunk)
{
    return MagazineSceneChunk::Load(chunk) ? 1 : 0;
}

static int UnloadMagazineScene(bChunk *chunk)
{
    return MagazineSceneChunk::Unload(chunk) ? 1 : 0;
}

static int LoadShowcaseScene(bChunk *chunk)
{
    return ShowcaseSceneChunk::Load(chunk) ? 1 : 0;
}

static int UnloadShowcaseScene(bChunk *chunk)
{
    return ShowcaseSceneChunk::Unload(chunk) ? 1 : 0;
}

// The slots are not in id order: slot 14 is 0x37100, after 0x37150 in slot 13. Take care with two
// similar names: LoadCarPartsChunk is slot 14 and LoadCarPartChunks is slot 16, and the compiler
// accepts them swapped. The id beside a slot need not be the only one its owner takes; the
// placeholder list for slot 20 has four, 0x34121 to 0x34124. A list shorter than
// CHUNK_LOADER_TABLE_SIZE would leave null pointers at the end.
const ChunkLoaderFunction ChunkLoaderTableLoaders[CHUNK_LOADER_TABLE_SIZE] = {
    LoadFontChunk,                    // 0: 0x30201
    LoadAcidEmitterChunk,             // 1: 0x80035000
    LoadSectionTriggerChunk,          // 2: 0x80036000
    LoadCollisionShapes,              // 3: 0x80034020
    LoadTrackSectionChunk,            // 4: 0x80034150
    LoadAnimationBankChunk,           // 5: 0xE34010
    LoadSkeletonChunk,                // 6: 0xE34009
    LoadSceneDescChunk,               // 7: 0x80037020
    LoadSceneTableChunk,              // 8: 0x80037050
    LoadWorldAnimEntityChunk,         // 9: 0x37080
    LoadWorldAnimInstanceChunk,       // 10: 0x37090
    LoadWorldAnimTreeChunk,           // 11: 0x37110
    LoadWorldAnimEventTrackNameChunk, // 12: 0x37140
    LoadWorldAnimEntryChunk,          // 13: 0x37150
    LoadCarPartsChunk,                // 14: 0x37100
    LoadTrackLightingChunk,           // 15: 0x34202
    LoadCarPartChunks,                // 16: 0x34600
    LoadCarPerformanceDataChunk,      // 17: 0x80034A30
    LoadStyleMomentChunk,             // 18: 0x34A07
    LoadCarDataList,                  // 19: 0x34030
    LoadRoadChunk,                    // 20: 0x34121
    LoadAITuning,                     // 21: 0x34B00
    LoadLanguageChunk,                // 22: 0x39000
    LoadEffectPointChunk,             // 23: 0x34250
    LoadAIChunk3A000,                 // 24: 0x3A000
    LoadFEPackageChunk,               // 25: 0x30203
    LoadQuickSplineChunk,             // 26: 0x8003B000
    LoadCameraChunk,                  // 27: 0x8003B200
    LoadCareerDatabase,               // 28: 0x80034A10
    LoadMovieRecordChunk,             // 29: 0x39020
    LoadAudioDataChunk,               // 30: 0x8003B500
    LoadPresetRides,                  // 31: 0x30220
    LoadAttributeTableChunk,          // 32: 0x8003B600
    LoadLightRigChunk,                // 33: 0x3B700
    LoadMagazineScene,                // 34: 0x30230
    LoadShowcaseScene,                // 35: 0x30231
};

// Must change together with the loaders above. Inserting a handler in one array alone shifts every
// later pair: with an extra loader at slot 5, the skeleton loader would move to slot 7 and be
// paired with UnloadSceneDescChunk.
const ChunkLoaderFunction ChunkLoaderTableUnloaders[CHUNK_LOADER_TABLE_SIZE] = {
    UnloadFontChunk,                    // 0
    UnloadAcidEmitterChunk,             // 1
    UnloadSectionTriggerChunk,          // 2
    UnloadCollisionShapes,              // 3
    UnloadTrackSectionChunk,            // 4
    UnloadAnimationBankChunk,           // 5
    UnloadSkeletonChunk,                // 6
    UnloadSceneDescChunk,               // 7
    UnloadSceneTableChunk,              // 8
    UnloadWorldAnimEntityChunk,         // 9
    UnloadWorldAnimInstanceChunk,       // 10
    UnloadWorldAnimTreeChunk,           // 11
    UnloadWorldAnimEventTrackNameChunk, // 12
    UnloadWorldAnimEntryChunk,          // 13
    UnloadCarPartsChunk,                // 14
    UnloadTrackLightingChunk,           // 15
    UnloadCarPartChunks,                // 16
    UnloadCarPerformanceDataChunk,      // 17
    UnloadStyleMomentChunk,             // 18
    UnloadCarDataList,                  // 19
    UnloadRoadChunk,                    // 20
    UnloadAITuning,                     // 21
    UnloadLanguageChunk,                // 22
    UnloadEffectPointChunk,             // 23
    UnloadAIChunk3A000,                 // 24
    UnloadFEPackageChunk,               // 25
    UnloadQuickSplineChunk,             // 26
    UnloadCameraChunk,                  // 27
    UnloadCareerDatabase,               // 28
    UnloadMovieRecordChunk,             // 29
    UnloadAudioDataChunk,               // 30
    UnloadPresetRides,                  // 31
    UnloadAttributeTableChunk,          // 32
    UnloadLightRigChunk,                // 33
    UnloadMagazineScene,                // 34
    UnloadShowcaseScene,                // 35
};
