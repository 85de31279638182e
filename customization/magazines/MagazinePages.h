#pragma once
// The magazine pages of the garage: a page's four textures stream in from the page's texture
// pack, the cover car is posed in the garage scene with its doors open or shut, the page's
// environment map bundle is loaded, and a photo of the page can be saved to the memory card.
#include <cstdint>

struct FEObject;
struct MagazinePageRecord;
struct ResourceFile;

enum
{
    MAGAZINE_PAGE_OBJECTS = 4,
    MAGAZINE_PHOTO_OPERATION = 2,
    MAGAZINE_PHOTO_FLAGS = 3249,
};

struct MagStreamTexture
{
    FEObject *Pages[MAGAZINE_PAGE_OBJECTS];
    uint32_t TextureHashes[MAGAZINE_PAGE_OBJECTS];
    const char *PackName;   // the page's streaming texture pack
    void *UserMemory;       // a block of the track streamer's memory the page owns, or null
    int32_t Requested;      // textures asked for
    int32_t Arrived;        // textures that have arrived
    uint8_t Done;

    MagStreamTexture();
    // Releases the page textures, unloads the page's pack (waiting for its load first) and gives
    // the streaming memory back.
    void Release();
    // Starts the four page textures streaming; with no object at all only marks the page done.
    void LoadPages(FEObject *const objects[MAGAZINE_PAGE_OBJECTS]);
};

// The magazine screen as far as its pages go.
struct MagazineScreen
{
    int32_t ChosenId;
    MagStreamTexture Page;
    FEObject *PageObjects[MAGAZINE_PAGE_OBJECTS];
    const char *PackageName;
    ResourceFile *EnvironmentBundle; // the environment map bundle loaded for the page
    uint8_t SavePending;
};

// The page record of a magazine id: the table's record with that id, else the default record.
const MagazinePageRecord *FindMagazinePage(int id);
// Shows the chosen magazine's page (see MagStreamTexture and the cover car and map above).
void ShowMagazinePage(MagazineScreen *screen);
// Saves the captured page to the memory card when a save is pending and the capture is ready.
void SaveMagazinePhoto(MagazineScreen *screen);
