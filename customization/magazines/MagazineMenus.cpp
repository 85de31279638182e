/*
 * Moves the front end between the magazine screens and the package that opened them, lists the
 * readable magazines as menu options and starts movies. The screens share TheMagazineState:
 * opening one stores the caller and the variant, BuildMagazineOptions filters by that variant,
 * pressing an option stores the id to view, and ReturnFromMagazine goes back to the stored caller.
 * The movie functions instead fill TheMovieSceneList and then switch to the movie package.
 */
#include "customization/magazines/MagazineMenus.h"

#include "anim/NISDirector.h"
#include "base/StringHash.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopOptions.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "medialib/FrontEndMovie.h"

#include <cstdio>
#include <cstring>

// Starts zeroed, so until a caller has been remembered ReturnPackage is empty and
// ReturnFromMagazine switches nowhere.
MagazineState TheMagazineState = {};

enum : uint32_t
{
    MAGAZINE_REWARD_ICON = 0xFF293517u,
    MAGAZINE_SELECT_ICON = 1501426343u,
};

static const char *const PLAY_MOVIE_PACKAGE = "IG_PlayMovie.fng";

// Sets the variant and, with a calling package, remembers it (cut to 127 characters) and
// switches to the magazine package.
static void OpenMagazine(const char *package, int variant, const char *magazinePackage)
{
    TheMagazineState.Variant = variant;
    if (package == nullptr)
        return;
    snprintf(TheMagazineState.ReturnPackage, MAGAZINE_PACKAGE_NAME, "%s", package);
    TheFEng.SwitchPackage(package, magazinePackage, 0);
}

void OpenMagazineReward(const char *package, int variant)
{
    OpenMagazine(package, variant, "UI_MagazineReward.fng");
}

void OpenMagazineSelect(const char *package, int variant)
{
    OpenMagazine(package, variant, "UI_MagazineSelect.fng");
}

void ReturnFromMagazine(const char *package)
{
    // The variant is cleared even when there is no package to go back to. ReturnPackage keeps its
    // text until the next open overwrites it.
    TheMagazineState.Variant = 0;
    if (TheMagazineState.ReturnPackage[0] != 0)
        TheFEng.SwitchPackage(package, TheMagazineState.ReturnPackage, 0);
}

void MagazineThing::Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return;
    int count = 0;
    const MagazinePageRecord *defaultRecord = nullptr;
    const MagazinePageRecord *table = gCustomizationLinks.GetMagazineTable(&count, &defaultRecord);
    // Value is an index into the table, not a magazine id, so it is checked against the table as
    // it is now before the id is read.
    if (table == nullptr || Value < 0 || Value >= count)
        return;
    TheMagazineState.ViewId = table[Value].Id;
    TheFEng.SwitchPackage(package, "UI_MagazineView.fng", 0);
}

int BuildMagazineOptions(IconScrollerMenu *menu)
{
    if (menu == nullptr)
        return 0;
    int count = 0;
    const MagazinePageRecord *defaultRecord = nullptr;
    const MagazinePageRecord *table = gCustomizationLinks.GetMagazineTable(&count, &defaultRecord);
    const int variant = TheMagazineState.Variant;
    // Variant 1 takes record kinds 1 and 3; any other variant, 0 included, takes kinds 2 and 4.
    const int kind = variant == 1 ? 1 : 2;
    int added = 0;
    for (int i = 0; table != nullptr && i < count; i++)
    {
        const MagazinePageRecord &record = table[i];
        if ((record.Kind != kind && record.Kind != kind + 2) || gCustomizationLinks.GetMagazineUnlockState(record.Id) != 1)
            continue;
        // The name field need not be terminated.
        char title[sizeof(record.Name) + 8];
        const size_t length = strnlen(record.Name, sizeof(record.Name));
        memcpy(title, record.Name, length);
        // Seven bytes are the six characters of the suffix and its terminator, so a name "ABC" is
        // hashed as "ABC_TITLE". The 8 spare bytes of the buffer hold them even after a name that
        // fills its field.
        memcpy(title + length, "_TITLE", 7);
        MagazineThing *option = new ("MagazineThing")
            MagazineThing(i, variant == 1 ? MAGAZINE_REWARD_ICON : MAGAZINE_SELECT_ICON, bStringHash(title));
        // Only options the menu accepted are counted.
        if (AddToMenu(menu, option) != nullptr)
            added++;
    }
    return added;
}

void PlayTutorialMovie(const char *package, const char *sceneName)
{
    MovieSceneList &list = TheMovieSceneList;
    list.Clear();
    list.Mode = MOVIE_MODE_TUTORIAL;
    list.Add(sceneName);
    // This scene queues a second movie behind it. The comparison is exact, including case.
    if (sceneName != nullptr && strcmp(sceneName, "Scene20") == 0)
        list.Add("DriftTut");
    TheFEng.SwitchPackage(package, PLAY_MOVIE_PACKAGE, 0);
}

void PlayIntroScene(const char *package)
{
    MovieSceneList &list = TheMovieSceneList;
    list.Clear();
    list.Mode = MOVIE_MODE_INTRO;
    list.Add("scene01");
    // The scene is prepared before the switch, while the calling package is still the one being
    // left.
    TheNISDirector.PrepareEventScene();
    TheFEng.SwitchPackage(package, PLAY_MOVIE_PACKAGE, 0);
}

void PlayNamedScene(const char *package, const char *sceneName)
{
    MovieSceneList &list = TheMovieSceneList;
    list.Clear();
    list.Add(sceneName);
    if (sceneName != nullptr && strcmp(sceneName, "Scene07") == 0)
        list.Add("UpperClass");
    list.Mode = MOVIE_MODE_NAMED_SCENE;
    TheNISDirector.StopSceneSlot1();
    TheFEng.SwitchPackage(package, PLAY_MOVIE_PACKAGE, 0);
}
