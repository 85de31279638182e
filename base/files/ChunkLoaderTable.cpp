#include "base/files/ChunkLoaderTable.h"

#include "ai/AITuning.h"
#include "base/files/ChunkLoaderPlaceholders.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/MagazineSceneChunk.h"
#include "fe/career/ShowcaseSceneChunk.h"
#include "physics/CarPhysicsDataChunk.h"
#include "physics/CollisionShape.h"

// The owners whose handlers answer bool are called through these.
static int LoadCollisionShapes(bChunk *chunk)
{
    return CollisionShape::Load(chunk) ? 1 : 0;
}

static int UnloadCollisionShapes(bChunk *chunk)
{
    return CollisionShape::Unload(chunk) ? 1 : 0;
}

static int LoadCareerDatabase(bChunk *chunk)
{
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

const ChunkLoaderFunction ChunkLoaderTableLoaders[CHUNK_LOADER_TABLE_SIZE] = {
    PlaceholderLoadFontChunk, // 0
    PlaceholderLoadRenderResourceChunk, // 1
    PlaceholderLoadSectionTriggerChunk, // 2
    LoadCollisionShapes, // 3
    PlaceholderLoadTrackSectionChunk, // 4
    PlaceholderLoadAnimBankChunk, // 5
    PlaceholderLoadSkeletonChunk, // 6
    PlaceholderLoadSceneDescriptionChunk, // 7
    PlaceholderLoadSceneTableChunk, // 8
    PlaceholderLoadAnimEntityChunk, // 9
    PlaceholderLoadAnimChunk37090, // 10
    PlaceholderLoadAnimChunk37110, // 11
    PlaceholderLoadAnimChunk37140, // 12
    PlaceholderLoadAnimChunk37150, // 13
    PlaceholderLoadAnimChunk37100, // 14
    PlaceholderLoadTrackLightingChunk, // 15
    PlaceholderLoadCarPartDatabaseChunk, // 16
    LoadCarPhysicsDataChunk, // 17
    PlaceholderLoadStyleMomentChunk, // 18
    PlaceholderLoadCarDataList, // 19
    PlaceholderLoadRoadChunk, // 20
    LoadAITuning, // 21
    PlaceholderLoadLanguageChunk, // 22
    PlaceholderLoadEffectPointChunk, // 23
    LoadAIChunk3A000, // 24
    PlaceholderLoadFEPackageChunk, // 25
    PlaceholderLoadQuickSplineChunk, // 26
    PlaceholderLoadCameraChunk, // 27
    LoadCareerDatabase, // 28
    PlaceholderLoadMovieRecordChunk, // 29
    PlaceholderLoadAudioChunk, // 30
    PlaceholderLoadPresetRides, // 31
    PlaceholderLoadAttributeChunk, // 32
    PlaceholderLoadLightRigChunk, // 33
    LoadMagazineScene, // 34
    LoadShowcaseScene, // 35
};

const ChunkLoaderFunction ChunkLoaderTableUnloaders[CHUNK_LOADER_TABLE_SIZE] = {
    PlaceholderUnloadFontChunk, // 0
    PlaceholderUnloadRenderResourceChunk, // 1
    PlaceholderUnloadSectionTriggerChunk, // 2
    UnloadCollisionShapes, // 3
    PlaceholderUnloadTrackSectionChunk, // 4
    PlaceholderUnloadAnimBankChunk, // 5
    PlaceholderUnloadSkeletonChunk, // 6
    PlaceholderUnloadSceneDescriptionChunk, // 7
    PlaceholderUnloadSceneTableChunk, // 8
    PlaceholderUnloadAnimEntityChunk, // 9
    PlaceholderUnloadAnimChunk37090, // 10
    PlaceholderUnloadAnimChunk37110, // 11
    PlaceholderUnloadAnimChunk37140, // 12
    PlaceholderUnloadAnimChunk37150, // 13
    PlaceholderUnloadAnimChunk37100, // 14
    PlaceholderUnloadTrackLightingChunk, // 15
    PlaceholderUnloadCarPartDatabaseChunk, // 16
    UnloadCarPhysicsDataChunk, // 17
    PlaceholderUnloadStyleMomentChunk, // 18
    PlaceholderUnloadCarDataList, // 19
    PlaceholderUnloadRoadChunk, // 20
    UnloadAITuning, // 21
    PlaceholderUnloadLanguageChunk, // 22
    PlaceholderUnloadEffectPointChunk, // 23
    UnloadAIChunk3A000, // 24
    PlaceholderUnloadFEPackageChunk, // 25
    PlaceholderUnloadQuickSplineChunk, // 26
    PlaceholderUnloadCameraChunk, // 27
    UnloadCareerDatabase, // 28
    PlaceholderUnloadMovieRecordChunk, // 29
    PlaceholderUnloadAudioChunk, // 30
    PlaceholderUnloadPresetRides, // 31
    PlaceholderUnloadAttributeChunk, // 32
    PlaceholderUnloadLightRigChunk, // 33
    UnloadMagazineScene, // 34
    UnloadShowcaseScene, // 35
};
