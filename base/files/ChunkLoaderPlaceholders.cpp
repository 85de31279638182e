/*
 * Answers chunk handler calls by id alone, and keeps a small record of texture refresh calls. Each
 * load and unload pair hands the same id list to TakesId, whose 1 or 0 goes straight back as the
 * handler's result, so both directions accept the same ids. The handlers store nothing, so they
 * can run in any order and any number of times. The texture functions at the end do share state:
 * one changed flag and two call counters, where the fixed-lookup refresh is the step that clears
 * the flag.
 */
#include "base/files/ChunkLoaderPlaceholders.h"

// 1 when the chunk's id is one of the n ids.
static int TakesId(const bChunk *chunk, const uint32_t *ids, int n)
{
    // The id is read through the pointer, so the chunk must not be null. It is the one thing about
    // the chunk that affects the result.
    uint32_t id = chunk->GetID();
    // Compares whole 32-bit ids, so the top bit counts: 0x80035010 in a list does not match a
    // chunk with id 0x35010. The order of a list changes how soon a match is found, not the
    // answer.
    for (int i = 0; i < n; i++)
        if (ids[i] == id)
            return 1;
    // An id outside the list gives 0, which a dispatcher reads as a chunk not taken. An n of 0
    // would end here too.
    return 0;
}

// The list serves both handlers below, so an id added here is accepted for load and unload
// together.
static const uint32_t kFontChunkIds[] = {0x30201u};
int PlaceholderLoadFontChunk(bChunk *chunk)
{
    // The count is worked out here, where the array type is still known: 4 bytes / 4 bytes = 1.
    // Inside TakesId the list is a plain pointer, and sizeof would measure that pointer instead.
    return TakesId(chunk, kFontChunkIds, (int)(sizeof(kFontChunkIds) / sizeof(kFontChunkIds[0])));
}
int PlaceholderUnloadFontChunk(bChunk *chunk)
{
    // Gives 1 for a matching id even if no load came before it, since no record of loads is kept.
    return TakesId(chunk, kFontChunkIds, (int)(sizeof(kFontChunkIds) / sizeof(kFontChunkIds[0])));
}

// Three ids, 12 / 4 = 3 passes at most: 0x35021 matches when i is 2, while 0x35020 matches nothing
// and gives 0.
static const uint32_t kRenderResourceChunkIds[] = {0x80035000u, 0x80035010u, 0x35021u};
int PlaceholderLoadRenderResourceChunk(bChunk *chunk)
{
    return TakesId(chunk, kRenderResourceChunkIds, (int)(sizeof(kRenderResourceChunkIds) / sizeof(kRenderResourceChunkIds[0])));
}
// Releases exactly what the loader above accepts. If the two used different lists, a chunk could
// be loaded and then have nobody to release it.
int PlaceholderUnloadRenderResourceChunk(bChunk *chunk)
{
    return TakesId(chunk, kRenderResourceChunkIds, (int)(sizeof(kRenderResourceChunkIds) / sizeof(kRenderResourceChunkIds[0])));
}

// The two ids differ in more than the top bit: 0x36001 is taken, but 0x36000 is not.
static const uint32_t kSectionTriggerChunkIds[] = {0x80036000u, 0x36001u};
int PlaceholderLoadSectionTriggerChunk(bChunk *chunk)
{
    return TakesId(chunk, kSectionTriggerChunkIds, (int)(sizeof(kSectionTriggerChunkIds) / sizeof(kSectionTriggerChunkIds[0])));
}
int PlaceholderUnloadSectionTriggerChunk(bChunk *chunk)
{
    return TakesId(chunk, kSectionTriggerChunkIds, (int)(sizeof(kSectionTriggerChunkIds) / sizeof(kSectionTriggerChunkIds[0])));
}

// A single id with the top bit set, so a chunk with id 0x34150 is refused.
static const uint32_t kTrackSectionChunkIds[] = {0x80034150u};
int PlaceholderLoadTrackSectionChunk(bChunk *chunk)
{
    return TakesId(chunk, kTrackSectionChunkIds, (int)(sizeof(kTrackSectionChunkIds) / sizeof(kTrackSectionChunkIds[0])));
}
int PlaceholderUnloadTrackSectionChunk(bChunk *chunk)
{
    return TakesId(chunk, kTrackSectionChunkIds, (int)(sizeof(kTrackSectionChunkIds) / sizeof(kTrackSectionChunkIds[0])));
}

// Lies just 7 above the skeleton id 0xE34009 below. The exact comparison keeps the two pairs of
// handlers apart.
static const uint32_t kAnimBankChunkIds[] = {0xE34010u};
int PlaceholderLoadAnimBankChunk(bChunk *chunk)
{
    return TakesId(chunk, kAnimBankChunkIds, (int)(sizeof(kAnimBankChunkIds) / sizeof(kAnimBankChunkIds[0])));
}
int PlaceholderUnloadAnimBankChunk(bChunk *chunk)
{
    return TakesId(chunk, kAnimBankChunkIds, (int)(sizeof(kAnimBankChunkIds) / sizeof(kAnimBankChunkIds[0])));
}

// Kept in its own list rather than joined with 0xE34010, because each pair must refuse the other's
// chunk.
static const uint32_t kSkeletonChunkIds[] = {0xE34009u};
int PlaceholderLoadSkeletonChunk(bChunk *chunk)
{
    return TakesId(chunk, kSkeletonChunkIds, (int)(sizeof(kSkeletonChunkIds) / sizeof(kSkeletonChunkIds[0])));
}
int PlaceholderUnloadSkeletonChunk(bChunk *chunk)
{
    return TakesId(chunk, kSkeletonChunkIds, (int)(sizeof(kSkeletonChunkIds) / sizeof(kSkeletonChunkIds[0])));
}

// Each id is accepted in one form: 0x80037020 and 0x37030 give 1, while 0x37020 and 0x80037030
// give 0.
static const uint32_t kSceneDescriptionChunkIds[] = {0x80037020u, 0x37030u};
int PlaceholderLoadSceneDescriptionChunk(bChunk *chunk)
{
    return TakesId(chunk, kSceneDescriptionChunkIds, (int)(sizeof(kSceneDescriptionChunkIds) / sizeof(kSceneDescriptionChunkIds[0])));
}
int PlaceholderUnloadSceneDescriptionChunk(bChunk *chunk)
{
    return TakesId(chunk, kSceneDescriptionChunkIds, (int)(sizeof(kSceneDescriptionChunkIds) / sizeof(kSceneDescriptionChunkIds[0])));
}

// Shares no id with the scene description list above, so a chunk accepted by one pair is refused
// by the other.
static const uint32_t kSceneTableChunkIds[] = {0x80037050u, 0x37060u};
int PlaceholderLoadSceneTableChunk(bChunk *chunk)
{
    return TakesId(chunk, kSceneTableChunkIds, (int)(sizeof(kSceneTableChunkIds) / sizeof(kSceneTableChunkIds[0])));
}
int PlaceholderUnloadSceneTableChunk(bChunk *chunk)
{
    return TakesId(chunk, kSceneTableChunkIds, (int)(sizeof(kSceneTableChunkIds) / sizeof(kSceneTableChunkIds[0])));
}

// One id, so the loop makes a single pass: 0x37080 gives 1, and the neighbouring 0x37090 gives 0
// here.
static const uint32_t kAnimEntityChunkIds[] = {0x37080u};
int PlaceholderLoadAnimEntityChunk(bChunk *chunk)
{
    return TakesId(chunk, kAnimEntityChunkIds, (int)(sizeof(kAnimEntityChunkIds) / sizeof(kAnimEntityChunkIds[0])));
}
int PlaceholderUnloadAnimEntityChunk(bChunk *chunk)
{
    return TakesId(chunk, kAnimEntityChunkIds, (int)(sizeof(kAnimEntityChunkIds) / sizeof(kAnimEntityChunkIds[0])));
}

// This id and the four that follow have a separate pair of handlers each, so that one can be
// replaced without touching the others.
static const uint32_t kAnimChunk37090Ids[] = {0x37090u};
int PlaceholderLoadAnimChunk37090(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37090Ids, (int)(sizeof(kAnimChunk37090Ids) / sizeof(kAnimChunk37090Ids[0])));
}
int PlaceholderUnloadAnimChunk37090(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37090Ids, (int)(sizeof(kAnimChunk37090Ids) / sizeof(kAnimChunk37090Ids[0])));
}

// Tells its chunk from 0x37100, listed further down, by the exact id and not by a range.
static const uint32_t kAnimChunk37110Ids[] = {0x37110u};
int PlaceholderLoadAnimChunk37110(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37110Ids, (int)(sizeof(kAnimChunk37110Ids) / sizeof(kAnimChunk37110Ids[0])));
}
int PlaceholderUnloadAnimChunk37110(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37110Ids, (int)(sizeof(kAnimChunk37110Ids) / sizeof(kAnimChunk37110Ids[0])));
}

// Refuses 0x37150, which belongs to the next pair.
static const uint32_t kAnimChunk37140Ids[] = {0x37140u};
int PlaceholderLoadAnimChunk37140(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37140Ids, (int)(sizeof(kAnimChunk37140Ids) / sizeof(kAnimChunk37140Ids[0])));
}
int PlaceholderUnloadAnimChunk37140(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37140Ids, (int)(sizeof(kAnimChunk37140Ids) / sizeof(kAnimChunk37140Ids[0])));
}

// The highest of these five ids, though not the last in the file.
static const uint32_t kAnimChunk37150Ids[] = {0x37150u};
int PlaceholderLoadAnimChunk37150(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37150Ids, (int)(sizeof(kAnimChunk37150Ids) / sizeof(kAnimChunk37150Ids[0])));
}
int PlaceholderUnloadAnimChunk37150(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37150Ids, (int)(sizeof(kAnimChunk37150Ids) / sizeof(kAnimChunk37150Ids[0])));
}

// Comes after 0x37150 because the lists follow the table's slot order (14 after 13), not the
// numeric order of the ids.
static const uint32_t kAnimChunk37100Ids[] = {0x37100u};
int PlaceholderLoadAnimChunk37100(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37100Ids, (int)(sizeof(kAnimChunk37100Ids) / sizeof(kAnimChunk37100Ids[0])));
}
int PlaceholderUnloadAnimChunk37100(bChunk *chunk)
{
    return TakesId(chunk, kAnimChunk37100Ids, (int)(sizeof(kAnimChunk37100Ids) / sizeof(kAnimChunk37100Ids[0])));
}

// One exact id: 0x34202 gives 1, and 0x34201 or 0x34203 gives 0.
static const uint32_t kTrackLightingChunkIds[] = {0x34202u};
int PlaceholderLoadTrackLightingChunk(bChunk *chunk)
{
    return TakesId(chunk, kTrackLightingChunkIds, (int)(sizeof(kTrackLightingChunkIds) / sizeof(kTrackLightingChunkIds[0])));
}
int PlaceholderUnloadTrackLightingChunk(bChunk *chunk)
{
    return TakesId(chunk, kTrackLightingChunkIds, (int)(sizeof(kTrackLightingChunkIds) / sizeof(kTrackLightingChunkIds[0])));
}

// Just the third id carries the top bit, so 0x34601 is taken and 0x34602 is refused.
static const uint32_t kCarPartDatabaseChunkIds[] = {0x34600u, 0x34601u, 0x80034602u};
int PlaceholderLoadCarPartDatabaseChunk(bChunk *chunk)
{
    return TakesId(chunk, kCarPartDatabaseChunkIds, (int)(sizeof(kCarPartDatabaseChunkIds) / sizeof(kCarPartDatabaseChunkIds[0])));
}
int PlaceholderUnloadCarPartDatabaseChunk(bChunk *chunk)
{
    return TakesId(chunk, kCarPartDatabaseChunkIds, (int)(sizeof(kCarPartDatabaseChunkIds) / sizeof(kCarPartDatabaseChunkIds[0])));
}

// A chunk whose id differs in any bit from 0x34A07 falls through to 0.
static const uint32_t kStyleMomentChunkIds[] = {0x34A07u};
int PlaceholderLoadStyleMomentChunk(bChunk *chunk)
{
    return TakesId(chunk, kStyleMomentChunkIds, (int)(sizeof(kStyleMomentChunkIds) / sizeof(kStyleMomentChunkIds[0])));
}
int PlaceholderUnloadStyleMomentChunk(bChunk *chunk)
{
    return TakesId(chunk, kStyleMomentChunkIds, (int)(sizeof(kStyleMomentChunkIds) / sizeof(kStyleMomentChunkIds[0])));
}

// Load and unload both answer from this list without looking at the chunk's contents, so an empty
// or damaged body makes no difference.
static const uint32_t kCarDataListIds[] = {0x34030u};
int PlaceholderLoadCarDataList(bChunk *chunk)
{
    return TakesId(chunk, kCarDataListIds, (int)(sizeof(kCarDataListIds) / sizeof(kCarDataListIds[0])));
}
int PlaceholderUnloadCarDataList(bChunk *chunk)
{
    return TakesId(chunk, kCarDataListIds, (int)(sizeof(kCarDataListIds) / sizeof(kCarDataListIds[0])));
}

// The longest list: 16 / 4 = 4 ids. They are consecutive but still compared one by one, so 0x34124
// matches when i is 3 and 0x34125 gives 0.
static const uint32_t kRoadChunkIds[] = {0x34121u, 0x34122u, 0x34123u, 0x34124u};
int PlaceholderLoadRoadChunk(bChunk *chunk)
{
    return TakesId(chunk, kRoadChunkIds, (int)(sizeof(kRoadChunkIds) / sizeof(kRoadChunkIds[0])));
}
int PlaceholderUnloadRoadChunk(bChunk *chunk)
{
    return TakesId(chunk, kRoadChunkIds, (int)(sizeof(kRoadChunkIds) / sizeof(kRoadChunkIds[0])));
}

// Has no top bit, so 0x80039000 is a different id and gives 0.
static const uint32_t kLanguageChunkIds[] = {0x39000u};
int PlaceholderLoadLanguageChunk(bChunk *chunk)
{
    return TakesId(chunk, kLanguageChunkIds, (int)(sizeof(kLanguageChunkIds) / sizeof(kLanguageChunkIds[0])));
}
int PlaceholderUnloadLanguageChunk(bChunk *chunk)
{
    return TakesId(chunk, kLanguageChunkIds, (int)(sizeof(kLanguageChunkIds) / sizeof(kLanguageChunkIds[0])));
}

// The same list decides the release, so changing it changes both answers.
static const uint32_t kEffectPointChunkIds[] = {0x34250u};
int PlaceholderLoadEffectPointChunk(bChunk *chunk)
{
    return TakesId(chunk, kEffectPointChunkIds, (int)(sizeof(kEffectPointChunkIds) / sizeof(kEffectPointChunkIds[0])));
}
int PlaceholderUnloadEffectPointChunk(bChunk *chunk)
{
    return TakesId(chunk, kEffectPointChunkIds, (int)(sizeof(kEffectPointChunkIds) / sizeof(kEffectPointChunkIds[0])));
}

// Two separate ids and not a range: 0x30204 to 0x3020F give 0. So does 0x30201, which the font
// handlers above take.
static const uint32_t kFEPackageChunkIds[] = {0x30203u, 0x30210u};
int PlaceholderLoadFEPackageChunk(bChunk *chunk)
{
    return TakesId(chunk, kFEPackageChunkIds, (int)(sizeof(kFEPackageChunkIds) / sizeof(kFEPackageChunkIds[0])));
}
int PlaceholderUnloadFEPackageChunk(bChunk *chunk)
{
    return TakesId(chunk, kFEPackageChunkIds, (int)(sizeof(kFEPackageChunkIds) / sizeof(kFEPackageChunkIds[0])));
}

// The top bit is part of the id, so 0x3B000 is refused.
static const uint32_t kQuickSplineChunkIds[] = {0x8003B000u};
int PlaceholderLoadQuickSplineChunk(bChunk *chunk)
{
    return TakesId(chunk, kQuickSplineChunkIds, (int)(sizeof(kQuickSplineChunkIds) / sizeof(kQuickSplineChunkIds[0])));
}
int PlaceholderUnloadQuickSplineChunk(bChunk *chunk)
{
    return TakesId(chunk, kQuickSplineChunkIds, (int)(sizeof(kQuickSplineChunkIds) / sizeof(kQuickSplineChunkIds[0])));
}

// The id between these two, 0x8003B201, is refused.
static const uint32_t kCameraChunkIds[] = {0x8003B200u, 0x8003B202u};
int PlaceholderLoadCameraChunk(bChunk *chunk)
{
    return TakesId(chunk, kCameraChunkIds, (int)(sizeof(kCameraChunkIds) / sizeof(kCameraChunkIds[0])));
}
int PlaceholderUnloadCameraChunk(bChunk *chunk)
{
    return TakesId(chunk, kCameraChunkIds, (int)(sizeof(kCameraChunkIds) / sizeof(kCameraChunkIds[0])));
}

// Differs from the language id 0x39000 by 0x20, and neither pair takes the other's chunk.
static const uint32_t kMovieRecordChunkIds[] = {0x39020u};
int PlaceholderLoadMovieRecordChunk(bChunk *chunk)
{
    return TakesId(chunk, kMovieRecordChunkIds, (int)(sizeof(kMovieRecordChunkIds) / sizeof(kMovieRecordChunkIds[0])));
}
int PlaceholderUnloadMovieRecordChunk(bChunk *chunk)
{
    return TakesId(chunk, kMovieRecordChunkIds, (int)(sizeof(kMovieRecordChunkIds) / sizeof(kMovieRecordChunkIds[0])));
}

// Mixes one id with the top bit and one without: 0x3B502 is taken, 0x3B500 is not.
static const uint32_t kAudioChunkIds[] = {0x8003B500u, 0x3B502u};
int PlaceholderLoadAudioChunk(bChunk *chunk)
{
    return TakesId(chunk, kAudioChunkIds, (int)(sizeof(kAudioChunkIds) / sizeof(kAudioChunkIds[0])));
}
int PlaceholderUnloadAudioChunk(bChunk *chunk)
{
    return TakesId(chunk, kAudioChunkIds, (int)(sizeof(kAudioChunkIds) / sizeof(kAudioChunkIds[0])));
}

// Close to 0x30210 of the FE package list, but the lists do not overlap.
static const uint32_t kPresetRidesIds[] = {0x30220u};
int PlaceholderLoadPresetRides(bChunk *chunk)
{
    return TakesId(chunk, kPresetRidesIds, (int)(sizeof(kPresetRidesIds) / sizeof(kPresetRidesIds[0])));
}
int PlaceholderUnloadPresetRides(bChunk *chunk)
{
    return TakesId(chunk, kPresetRidesIds, (int)(sizeof(kPresetRidesIds) / sizeof(kPresetRidesIds[0])));
}

// Both ids carry the top bit, so 0x3B600 and 0x3B601 give 0.
static const uint32_t kAttributeChunkIds[] = {0x8003B600u, 0x8003B601u};
int PlaceholderLoadAttributeChunk(bChunk *chunk)
{
    return TakesId(chunk, kAttributeChunkIds, (int)(sizeof(kAttributeChunkIds) / sizeof(kAttributeChunkIds[0])));
}
int PlaceholderUnloadAttributeChunk(bChunk *chunk)
{
    return TakesId(chunk, kAttributeChunkIds, (int)(sizeof(kAttributeChunkIds) / sizeof(kAttributeChunkIds[0])));
}

// The last id list; from here on the file deals with texture refresh state.
static const uint32_t kLightRigChunkIds[] = {0x3B700u};
int PlaceholderLoadLightRigChunk(bChunk *chunk)
{
    return TakesId(chunk, kLightRigChunkIds, (int)(sizeof(kLightRigChunkIds) / sizeof(kLightRigChunkIds[0])));
}
int PlaceholderUnloadLightRigChunk(bChunk *chunk)
{
    return TakesId(chunk, kLightRigChunkIds, (int)(sizeof(kLightRigChunkIds) / sizeof(kLightRigChunkIds[0])));
}

// Static storage starts at zero: no change pending and both counts 0.
static bool gTextureChanged;
static int gFixedTextureRefreshCount;
static int gCachedTextureRefreshCount;

bool PlaceholderIsTextureChanged()
{
    return gTextureChanged;
}

// Stores the value as given, so passing false drops a pending change without counting a refresh.
void PlaceholderSetTextureChanged(bool changed)
{
    gTextureChanged = changed;
}

// Counts the call whether or not a change was pending, then clears the flag. After setting the
// flag and calling this twice, the count is up by 2 and the flag is false.
void PlaceholderRefreshFixedTextureLookups()
{
    gFixedTextureRefreshCount++;
    gTextureChanged = false;
}

// Leaves the changed flag alone, so a pending change stays pending until the fixed-lookup refresh
// runs or the flag is set to false.
void PlaceholderRefreshCachedTextures()
{
    gCachedTextureRefreshCount++;
}

// A running total that nothing in this file resets. To count the refreshes of one step, take the
// difference of the values before and after it.
int PlaceholderGetFixedTextureRefreshCount()
{
    return gFixedTextureRefreshCount;
}

// Counted apart from the fixed-lookup refreshes, so the two totals can differ.
int PlaceholderGetCachedTextureRefreshCount()
{
    return gCachedTextureRefreshCount;
}
