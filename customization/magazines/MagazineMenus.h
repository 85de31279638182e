#pragma once
// Opening the magazines from a shop or career package and returning to it, and the tutorial and
// scene movies played from the menus.
#include <cstdint>

enum
{
    MAGAZINE_PACKAGE_NAME = 128,
};

// The magazine state: the package to return to (bounded and terminated) and the variant (0 none,
// 1 or 2).
struct MagazineState
{
    char ReturnPackage[MAGAZINE_PACKAGE_NAME];
    int32_t Variant;
};
extern MagazineState TheMagazineState;

// Remember the calling package, set the variant and switch to "UI_MagazineReward.fng" or
// "UI_MagazineSelect.fng". Without a package only the variant is set.
void OpenMagazineReward(const char *package, int variant);
void OpenMagazineSelect(const char *package, int variant);
// Variant 0; back to the remembered package.
void ReturnFromMagazine(const char *package);

// The tutorial and scene movies: the scene list is filled (cleared first) and the calling
// package switches to "IG_PlayMovie.fng".
void PlayTutorialMovie(const char *package, const char *sceneName);
void PlayIntroScene(const char *package);
void PlayNamedScene(const char *package, const char *sceneName);
