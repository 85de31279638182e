/*
 * Shows a magazine's page in the garage and saves a photo of it. ShowMagazinePage releases the old
 * page, finds the record, poses the cover car, swaps the environment map and last starts the page
 * textures, whose arrivals are counted until Done is set. Resources are freed only once their
 * reads have settled. SaveMagazinePhoto is separate and may be called repeatedly while a save is
 * pending.
 */
#include "customization/magazines/MagazinePages.h"

#include "base/bPrintf.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "customization/CustomizationLinks.h"
#include "render/engine/ScreenCapture.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/Textures.h"
#include "render/views/eRenderTarget.h"
#include "world/sections/TrackStreamer.h"

MagStreamTexture::MagStreamTexture() : PackName(nullptr), UserMemory(nullptr), Requested(0), Arrived(0), Done(0)
{
    for (int i = 0; i < MAGAZINE_PAGE_OBJECTS; i++)
    {
        Pages[i] = nullptr;
        TextureHashes[i] = 0;
    }
}

static bool AreBundlesIdle(void *) { return IsResourceLoadingIdle(); }

void MagStreamTexture::Release()
{
    // Textures go before the pack they came from. Clearing Pages keeps a second Release from
    // unloading them again, as the hashes themselves stay.
    for (int i = 0; i < MAGAZINE_PAGE_OBJECTS; i++)
    {
        if (Pages[i] != nullptr && TextureHashes[i] != 0)
            eUnloadStreamingTextures(&TextureHashes[i], 1);
        Pages[i] = nullptr;
    }
    // A pack whose reads stalled is left open and its memory kept: the reads may still write
    // into them (the wait has reported the file).
    bool settled = true;
    if (PackName != nullptr)
    {
        settled = eWaitForStreamingTexturePack(PackName);
        if (settled && eIsStreamingTexturePackOpen(PackName))
        {
            eUnloadStreamingTexturePack(PackName);
            // Unloading the pack is followed by a second wait, so the memory below is given back
            // only when resource loading is idle.
            settled = bWaitForReads(AreBundlesIdle, nullptr, READ_WAIT_BUNDLES, PackName);
        }
    }
    if (UserMemory != nullptr && settled)
    {
        TheTrackStreamer.FreeUserMemory(UserMemory);
        UserMemory = nullptr;
    }
    Requested = Arrived = 0;
    Done = 0;
}

// Counts one texture as arrived, whether it was loaded or could not stream. Done is set when the
// count reaches Requested.
static void OnTextureArrived(void *argument)
{
    MagStreamTexture *page = (MagStreamTexture *)argument;
    page->Arrived++;
    if (page->Arrived >= page->Requested)
        page->Done = 1;
}

void MagStreamTexture::LoadPages(FEObject *const objects[MAGAZINE_PAGE_OBJECTS])
{
    bool any = false;
    for (int i = 0; i < MAGAZINE_PAGE_OBJECTS; i++)
        any |= objects[i] != nullptr;
    if (!any)
    {
        Done = 1;
        return;
    }
    Requested = Arrived = 0;
    Done = 0;
    // All requests are counted before the first one starts. If counting and loading shared a loop,
    // a texture that arrived at once would make Arrived 1 of Requested 1 and set Done with others
    // still to be asked for. With three requests of which one cannot stream, that one and two
    // callbacks make 3 of 3.
    for (int i = 0; i < MAGAZINE_PAGE_OBJECTS; i++)
    {
        Pages[i] = objects[i];
        if (objects[i] != nullptr && TextureHashes[i] != 0)
            Requested++;
    }
    for (int i = 0; i < MAGAZINE_PAGE_OBJECTS; i++)
    {
        if (objects[i] != nullptr && TextureHashes[i] != 0 &&
            !eLoadStreamingTextures(&TextureHashes[i], 1, OnTextureArrived, this, 0))
            OnTextureArrived(this); // a texture that cannot stream counts as arrived
    }
    // Objects without texture hashes request nothing, so no arrival would ever set Done.
    if (Requested == 0)
        Done = 1;
}

// Without a table, or with an id that is not in it, the result is the default record, which may be
// null; callers must check.
const MagazinePageRecord *FindMagazinePage(int id)
{
    int count = 0;
    const MagazinePageRecord *defaultRecord = nullptr;
    const MagazinePageRecord *table = gCustomizationLinks.GetMagazineTable(&count, &defaultRecord);
    for (int i = 0; table != nullptr && i < count; i++)
    {
        if (table[i].Id == id)
            return &table[i];
    }
    return defaultRecord;
}

// Door flag bits: bit 0 opens part 0, bit 1 part 2, bit 2 part 3, bit 3 part 1.
static const int sDoorParts[4] = {0, 2, 3, 1};

void ShowMagazinePage(MagazineScreen *screen)
{
    // This must come before the hashes are overwritten below, because Release unloads the old
    // textures by them.
    screen->Page.Release();
    const MagazinePageRecord *record = FindMagazinePage(screen->ChosenId);
    if (record == nullptr)
        return;
    for (int i = 0; i < MAGAZINE_PAGE_OBJECTS; i++)
        screen->Page.TextureHashes[i] = record->TextureKeys[i];
    if (record->HasCoverCar)
    {
        gCustomizationLinks.SetGarageScene(record);
        // Every door is set, open or shut, so none keeps the previous page's pose. Flags of 10
        // (binary 1010) have bits 1 and 3 set: parts 2 and 1 get 1, parts 0 and 3 get 0.
        for (int bit = 0; bit < 4; bit++)
            gCustomizationLinks.GarageAnimateCarPart(sDoorParts[bit], (record->DoorFlags >> bit) & 1, 20.0f);
    }
    // A record with map 0, or one without a name, leaves the bundle already loaded in place.
    const char *map = record->EnvironmentMap != 0 ? gCustomizationLinks.GetEnvironmentMapName(record->EnvironmentMap)
                                                  : nullptr;
    if (map != nullptr)
    {
        if (screen->EnvironmentBundle != nullptr)
            UnloadResourceFile(screen->EnvironmentBundle);
        char name[128];
        bSNPrintf(name, sizeof(name), "FRONTEND\\ENVMAPS\\%s.BIN", map);
        screen->EnvironmentBundle = LoadResourceFile(name, 0, 0, nullptr, nullptr);
        // The cube map is filled after the bundle's reads have finished; if they stall, the fill
        // is skipped. Without a bundle there is nothing to wait for.
        if (screen->EnvironmentBundle == nullptr ||
            bWaitForReads(AreBundlesIdle, nullptr, READ_WAIT_BUNDLES, name))
            eFillEnvironmentCubeMap();
    }
    screen->Page.LoadPages(screen->PageObjects);
}

void SaveMagazinePhoto(MagazineScreen *screen)
{
    // A capture that is not ready leaves SavePending set, so a later call tries again.
    if (!screen->SavePending || !ScreenCapture::IsReady())
        return;
    gCustomizationLinks.MemcardManagerSetRequest(MAGAZINE_PHOTO_OPERATION, screen->ChosenId, ScreenCapture::GetBuffer(),
                                                 ScreenCapture::GetBufferSize(1));
    gCustomizationLinks.StartMemcardOperation(screen->PackageName, MAGAZINE_PHOTO_FLAGS);
    // Cleared once the operation is started, so one request saves one photo.
    screen->SavePending = 0;
}
