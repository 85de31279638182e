#include "customization/magazines/MagazineMenus.h"

#include "anim/NISDirector.h"
#include "feng/FEObject.h"
#include "medialib/FrontEndMovie.h"

#include <cstdio>
#include <cstring>

MagazineState TheMagazineState = {};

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
    TheMagazineState.Variant = 0;
    if (TheMagazineState.ReturnPackage[0] != 0)
        TheFEng.SwitchPackage(package, TheMagazineState.ReturnPackage, 0);
}

void PlayTutorialMovie(const char *package, const char *sceneName)
{
    MovieSceneList &list = TheMovieSceneList;
    list.Clear();
    list.Mode = MOVIE_MODE_TUTORIAL;
    list.Add(sceneName);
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
