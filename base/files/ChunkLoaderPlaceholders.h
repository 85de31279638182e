// Stand-ins for the fixed chunk-table handlers and the texture refresh of
// subsystems that are not built yet. Each handler takes exactly the ids of its
// table slot and returns 1 without reading the chunk; the owning subsystem
// replaces it with its real loader and unloader (named after the slot below).
#pragma once

#include "base/files/bChunk.h"

// Slot 0 (0x30201): fe/engine LoadFontChunk / UnloadFontChunk.
int PlaceholderLoadFontChunk(bChunk *chunk);
int PlaceholderUnloadFontChunk(bChunk *chunk);

// Slot 1 (0x80035000, 0x80035010, 0x35021): render: render resources.
int PlaceholderLoadRenderResourceChunk(bChunk *chunk);
int PlaceholderUnloadRenderResourceChunk(bChunk *chunk);

// Slot 2 (0x80036000, 0x36001): world: world-event section triggers.
int PlaceholderLoadSectionTriggerChunk(bChunk *chunk);
int PlaceholderUnloadSectionTriggerChunk(bChunk *chunk);

// Slot 4 (0x80034150): world: track sections.
int PlaceholderLoadTrackSectionChunk(bChunk *chunk);
int PlaceholderUnloadTrackSectionChunk(bChunk *chunk);

// Slot 5 (0xE34010): anim: animation bank.
int PlaceholderLoadAnimBankChunk(bChunk *chunk);
int PlaceholderUnloadAnimBankChunk(bChunk *chunk);

// Slot 6 (0xE34009): anim: skeleton.
int PlaceholderLoadSkeletonChunk(bChunk *chunk);
int PlaceholderUnloadSkeletonChunk(bChunk *chunk);

// Slot 7 (0x80037020, 0x37030): anim: scene descriptions.
int PlaceholderLoadSceneDescriptionChunk(bChunk *chunk);
int PlaceholderUnloadSceneDescriptionChunk(bChunk *chunk);

// Slot 8 (0x80037050, 0x37060): anim: scene tables.
int PlaceholderLoadSceneTableChunk(bChunk *chunk);
int PlaceholderUnloadSceneTableChunk(bChunk *chunk);

// Slot 9 (0x37080): anim: entity records.
int PlaceholderLoadAnimEntityChunk(bChunk *chunk);
int PlaceholderUnloadAnimEntityChunk(bChunk *chunk);

// Slot 10 (0x37090): anim.
int PlaceholderLoadAnimChunk37090(bChunk *chunk);
int PlaceholderUnloadAnimChunk37090(bChunk *chunk);

// Slot 11 (0x37110): anim.
int PlaceholderLoadAnimChunk37110(bChunk *chunk);
int PlaceholderUnloadAnimChunk37110(bChunk *chunk);

// Slot 12 (0x37140): anim.
int PlaceholderLoadAnimChunk37140(bChunk *chunk);
int PlaceholderUnloadAnimChunk37140(bChunk *chunk);

// Slot 13 (0x37150): anim.
int PlaceholderLoadAnimChunk37150(bChunk *chunk);
int PlaceholderUnloadAnimChunk37150(bChunk *chunk);

// Slot 14 (0x37100): anim.
int PlaceholderLoadAnimChunk37100(bChunk *chunk);
int PlaceholderUnloadAnimChunk37100(bChunk *chunk);

// Slot 15 (0x34202): render: render settings by key.
int PlaceholderLoadTrackLightingChunk(bChunk *chunk);
int PlaceholderUnloadTrackLightingChunk(bChunk *chunk);

// Slot 16 (0x34600, 0x34601, 0x80034602): cars: car part database.
int PlaceholderLoadCarPartDatabaseChunk(bChunk *chunk);
int PlaceholderUnloadCarPartDatabaseChunk(bChunk *chunk);

// Slot 18 (0x34A07): race: style moment table.
int PlaceholderLoadStyleMomentChunk(bChunk *chunk);
int PlaceholderUnloadStyleMomentChunk(bChunk *chunk);

// Slot 19 (0x34030): cars: LoadCarDataList / UnloadCarDataList.
int PlaceholderLoadCarDataList(bChunk *chunk);
int PlaceholderUnloadCarDataList(bChunk *chunk);

// Slot 20 (0x34121, 0x34122, 0x34123, 0x34124): world: road network LoadRoadChunk.
int PlaceholderLoadRoadChunk(bChunk *chunk);
int PlaceholderUnloadRoadChunk(bChunk *chunk);

// Slot 22 (0x39000): fe/engine: language strings.
int PlaceholderLoadLanguageChunk(bChunk *chunk);
int PlaceholderUnloadLanguageChunk(bChunk *chunk);

// Slot 23 (0x34250): world: track effect points.
int PlaceholderLoadEffectPointChunk(bChunk *chunk);
int PlaceholderUnloadEffectPointChunk(bChunk *chunk);

// Slot 25 (0x30203, 0x30210): fe/engine LoadFEPackageChunk / UnloadFEPackageChunk.
int PlaceholderLoadFEPackageChunk(bChunk *chunk);
int PlaceholderUnloadFEPackageChunk(bChunk *chunk);

// Slot 26 (0x8003B000): base: LoadQuickSplineChunk / UnloadQuickSplineChunk.
int PlaceholderLoadQuickSplineChunk(bChunk *chunk);
int PlaceholderUnloadQuickSplineChunk(bChunk *chunk);

// Slot 27 (0x8003B200, 0x8003B202): anim: cameras.
int PlaceholderLoadCameraChunk(bChunk *chunk);
int PlaceholderUnloadCameraChunk(bChunk *chunk);

// Slot 29 (0x39020): fe/engine LoadMovieRecordChunk / UnloadMovieRecordChunk.
int PlaceholderLoadMovieRecordChunk(bChunk *chunk);
int PlaceholderUnloadMovieRecordChunk(bChunk *chunk);

// Slot 30 (0x8003B500, 0x3B502): audio: game audio.
int PlaceholderLoadAudioChunk(bChunk *chunk);
int PlaceholderUnloadAudioChunk(bChunk *chunk);

// Slot 31 (0x30220): cars: LoadPresetRides / UnloadPresetRides.
int PlaceholderLoadPresetRides(bChunk *chunk);
int PlaceholderUnloadPresetRides(bChunk *chunk);

// Slot 32 (0x8003B600, 0x8003B601): race: attribute instances.
int PlaceholderLoadAttributeChunk(bChunk *chunk);
int PlaceholderUnloadAttributeChunk(bChunk *chunk);

// Slot 33 (0x3B700): render: render materials.
int PlaceholderLoadLightRigChunk(bChunk *chunk);
int PlaceholderUnloadLightRigChunk(bChunk *chunk);

// The render subsystem's texture refresh as RefreshAfterChunkLoad calls it:
// the texture-changed flag, the fixed-lookup refresh and the cached-texture
// refresh (which counts its calls until the render subsystem exists).
bool PlaceholderIsTextureChanged();
void PlaceholderSetTextureChanged(bool changed);
void PlaceholderRefreshFixedTextureLookups();
void PlaceholderRefreshCachedTextures();
int PlaceholderGetFixedTextureRefreshCount();
int PlaceholderGetCachedTextureRefreshCount();
