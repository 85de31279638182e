/*
 * Maps chunk ids to the load and unload handlers of the subsystem that owns them, and hands the
 * whole table to the chunk loader in one call. Each row pairs one id with two functions, so a
 * subsystem that takes several kinds of chunk repeats its pair once per id. The slot numbers exist
 * only in the row comments: no field holds them, and changing one has no effect on the program.
 * Rows follow slot order rather than id order; 0xE34010, for example, stands before 0xE34009, so a
 * search that expects sorted ids would not work on this array.
 */
#include "shell/loaders/ChunkLoaderTable.h"

#include "ai/AITuning.h"
#include "anim/banks/AnimBanks.h"
#include "anim/Cameras.h"
#include "anim/carparts/CarPartAnimations.h"
#include "anim/scenes/SceneData.h"
#include "anim/WorldAnimations.h"
#include "audio/stitch/StitchedSound.h"
#include "base/files/QuickSplineChunks.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/PresetRide.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/MagazineSceneChunk.h"
#include "fe/career/ShowcaseSceneChunk.h"
#include "feng/FEPackageFiles.h"
#include "feng/text/LanguageChunk.h"
#include "physics/collision/CollisionShape.h"
#include "performance/CarDataChunk.h"
#include "race/world/AttributeInstance.h"
#include "race/style/StyleMoment.h"
#include "render/lighting/Lighting.h"
#include "render/particles/Particles.h"
#include "world/roads/RoadNetwork.h"
#include "world/roads/TrackTrafficSettings.h"
#include "world/events/SectionTriggers.h"
#include "world/sections/TrackSectionChunks.h"

// Rows in slot order; several ids of one owner share its handlers.
const ChunkLoaderRow ChunkLoaderTableRows[] = {
    {0x30201, LoadFontChunk, UnloadFontChunk},                                       // slot 0
    {0x80035000, LoadAcidEmitterChunk, UnloadAcidEmitterChunk},                      // slot 1
    {0x80035010, LoadAcidEmitterChunk, UnloadAcidEmitterChunk},                      // slot 1
    {0x35020, LoadAcidEmitterChunk, UnloadAcidEmitterChunk},                         // slot 1
    {0x35021, LoadAcidEmitterChunk, UnloadAcidEmitterChunk},                         // slot 1
    {0x80036000, LoadSectionTriggerChunk, UnloadSectionTriggerChunk},                // slot 2
    {0x80034020, CollisionShape::Load, CollisionShape::Unload},                      // slot 3
    {0x34021, CollisionShape::Load, CollisionShape::Unload},                         // slot 3
    {0x39200, CollisionShape::Load, CollisionShape::Unload},                         // slot 3
    {0x80034150, LoadTrackSectionChunk, UnloadTrackSectionChunk},                    // slot 4
    {0xE34010, LoadAnimationBankChunk, UnloadAnimationBankChunk},                    // slot 5
    {0xE34009, LoadSkeletonChunk, UnloadSkeletonChunk},                              // slot 6
    {0x80037020, LoadSceneDescChunk, UnloadSceneDescChunk},                          // slot 7
    {0x80037050, LoadSceneTableChunk, UnloadSceneTableChunk},                        // slot 8
    {0x37080, LoadWorldAnimEntityChunk, UnloadWorldAnimEntityChunk},                 // slot 9
    {0x37090, LoadWorldAnimInstanceChunk, UnloadWorldAnimInstanceChunk},             // slot 10
    {0x37110, LoadWorldAnimTreeChunk, UnloadWorldAnimTreeChunk},                     // slot 11
    {0x37140, LoadWorldAnimEventTrackNameChunk, UnloadWorldAnimEventTrackNameChunk}, // slot 12
    {0x37150, LoadWorldAnimEntryChunk, UnloadWorldAnimEntryChunk},                   // slot 13
    {0x37100, LoadCarPartsChunk, UnloadCarPartsChunk},                               // slot 14
    {0x34202, LoadTrackLightingChunk, UnloadTrackLightingChunk},                     // slot 15
    {0x34600, LoadCarPartChunks, UnloadCarPartChunks},                               // slot 16
    {0x34601, LoadCarPartChunks, UnloadCarPartChunks},                               // slot 16
    {0x80034602, LoadCarPartChunks, UnloadCarPartChunks},                            // slot 16
    {0x34607, LoadCarPartChunks, UnloadCarPartChunks},                               // slot 16
    {0x34608, LoadCarPartChunks, UnloadCarPartChunks},                               // slot 16
    {0x34609, LoadCarPartChunks, UnloadCarPartChunks},                               // slot 16
    {0x80034A30, LoadCarPerformanceDataChunk, UnloadCarPerformanceDataChunk},        // slot 17
    {0x34A07, LoadStyleMomentChunk, UnloadStyleMomentChunk},                         // slot 18
    {0x34030, LoadCarDataList, UnloadCarDataList},                                   // slot 19
    {0x34121, LoadRoadChunk, UnloadRoadChunk},                                       // slot 20
    {0x34122, LoadRoadChunk, UnloadRoadChunk},                                       // slot 20
    {0x34123, LoadRoadChunk, UnloadRoadChunk},                                       // slot 20
    {0x34124, LoadRoadChunk, UnloadRoadChunk},                                       // slot 20
    {0x34B00, LoadAITuning, UnloadAITuning},                                         // slot 21
    {0x39000, LanguageChunk::Load, LanguageChunk::Unload},                           // slot 22
    {0x34250, LoadEffectPointChunk, UnloadEffectPointChunk},                         // slot 23
    {0x3A000, LoadAIChunk3A000, UnloadAIChunk3A000},                                 // slot 24
    {0x30203, LoadFEPackageChunk, UnloadFEPackageChunk},                             // slot 25
    {0x30210, LoadFEPackageChunk, UnloadFEPackageChunk},                             // slot 25
    {0x8003B000, LoadQuickSplineChunk, UnloadQuickSplineChunk},                      // slot 26
    {0x8003B200, LoadCameraChunk, UnloadCameraChunk},                                // slot 27
    {0x8003B201, LoadCameraChunk, UnloadCameraChunk},                                // slot 27
    {0x8003B202, LoadCameraChunk, UnloadCameraChunk},                                // slot 27
    {0x80034A10, CareerDatabase::Load, CareerDatabase::Unload},                      // slot 28
    {0x39020, LoadMovieRecordChunk, UnloadMovieRecordChunk},                         // slot 29
    {0x8003B500, LoadAudioDataChunk, UnloadAudioDataChunk},                          // slot 30
    {0x30220, LoadPresetRides, UnloadPresetRides},                                   // slot 31
    {0x8003B600, LoadAttributeTableChunk, UnloadAttributeTableChunk},                // slot 32
    {0x3B700, LoadLightRigChunk, UnloadLightRigChunk},                               // slot 33
    {0x30230, MagazineSceneChunk::Load, MagazineSceneChunk::Unload},                 // slot 34
    {0x30231, ShowcaseSceneChunk::Load, ShowcaseSceneChunk::Unload},                 // slot 35
    {0x34125, LoadTrackTrafficSettingsChunk, UnloadTrackTrafficSettingsChunk},       // slot 36
};

// Counts rows, not slots, by dividing the size of the whole array by the size of one row. The
// table has 53 rows for the 37 slots 0 to 36, because shared handlers take a row for each id: slot
// 16 alone has six and slot 20 has four. A row added or removed above changes the count at the
// next build, with no number to keep in step by hand. The division must be done where the array
// itself is visible, since a pointer to it no longer carries its length.
const int CHUNK_LOADER_TABLE_ROWS = (int)(sizeof(ChunkLoaderTableRows) / sizeof(ChunkLoaderTableRows[0]));

// Registers every row at once, so supporting a new chunk kind means adding a row above and leaving
// this function alone. A new row should keep its load and unload functions from the same owner, as
// the present rows do, and use an id that is not in the table yet; at present no id appears twice.
// The array is constant and lives as long as the program, so the address passed on stays valid
// after this function returns.
void InstallChunkLoaderTable()
{
    // The array is passed as a pointer to its first row, which loses its length, so the row count
    // has to go with it. Both come from the same array; passing a count taken from another table
    // would leave rows out or read past the end.
    bSetChunkLoaderTable(ChunkLoaderTableRows, CHUNK_LOADER_TABLE_ROWS);
}
