/*
 * Serves the cover shoots from one stored subject key, the showcase item table and the magazine
 * scene chunk. Photo names are written into the caller's buffer, and finished covers are counted
 * by testing each item's key in the career save data. InstallMagazineSceneLinks has to run before
 * the customization links can supply map names from the chunk.
 */
#include "fe/career/MagazineShoot.h"

#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/MagazineSceneChunk.h"
#include "customization/CustomizationLinks.h"

#include <cstring>

static uint32_t sMagazineSubjectKey = 0;

int GetCaptureWidth() { return MAGAZINE_CAPTURE_WIDTH; }
int GetCaptureHeight() { return MAGAZINE_CAPTURE_HEIGHT; }

uint32_t GetMagazineSubjectKey() { return sMagazineSubjectKey; }
void SetMagazineSubjectKey(uint32_t key) { sMagazineSubjectKey = key; }

static bool IsPhotoNameCharacter(char c)
{
    // Plain character ranges, so an accented letter fails the test.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Player name "Al-3" with index 12 gives "Al_3___C": the dash is replaced, three underscores fill
// up to seven characters, and 12 becomes 'A' + 2.
bool BuildMagazinePhotoName(const char *playerName, int index, char out[MAGAZINE_PHOTO_NAME_SIZE])
{
    out[0] = 0;
    if (index < 0 || index >= MAGAZINE_PHOTO_INDEXES)
        return false;
    const char *name = playerName != nullptr ? playerName : "";
    int i = 0;
    for (; i < 7 && name[i] != 0; i++)
        out[i] = IsPhotoNameCharacter(name[i]) ? name[i] : '_';
    for (; i < 7; i++)
        out[i] = '_';
    out[7] = (char)(index < 10 ? '0' + index : 'A' + (index - 10));
    out[8] = 0;
    return true;
}

int CountDoneShowcaseItems(int mode)
{
    int count = 0;
    const CareerShowcaseItem *items =
        (const CareerShowcaseItem *)CareerDatabase::GetTable(BCHUNK_CAREER_SHOWCASE_ITEMS, &count);
    int done = 0;
    for (int i = 0; i < count; i++)
    {
        const int kind = items[i].Kind;
        const bool magazine = kind == 1 || kind == 3;
        const bool showcase = kind == 2 || kind == 4;
        // An item of a kind outside 1 to 4 is counted in neither mode.
        if ((mode == 1 ? magazine : showcase) && TheCareerSaveData.TestEventEntry(items[i].Key))
            done++;
    }
    return done;
}

// The name of a magazine page's environment map: its record's name, when terminated within its
// 16 characters; null for an unknown key or an unterminated name.
static const char *LinkEnvironmentMapName(uint32_t key)
{
    const MagazineEnvironmentMap *map = FindEnvironmentMap(key);
    // A name that fills its 16 characters without a terminator would be read past the end of the
    // record, so it is turned down here.
    if (map == nullptr || memchr(map->Name, 0, sizeof(map->Name)) == nullptr)
        return nullptr;
    return map->Name;
}

void InstallMagazineSceneLinks()
{
    gCustomizationLinks.GetEnvironmentMapName = LinkEnvironmentMapName;
}
