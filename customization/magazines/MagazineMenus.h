#pragma once
// Opening the magazines from a shop or career package and returning to it, the menu of the
// magazines the player may read, and the tutorial and scene movies played from the menus.
#include "feng/widgets/IconOption.h"

#include <cstdint>

class IconScrollerMenu;

enum
{
    MAGAZINE_PACKAGE_NAME = 128,
};

// The magazine state: the package to return to (bounded and terminated), the variant (0 none,
// 1 or 2) and the magazine id the view screen shows.
struct MagazineState
{
    char ReturnPackage[MAGAZINE_PACKAGE_NAME];
    int32_t Variant;
    int32_t ViewId;
};
extern MagazineState TheMagazineState;

// Remember the calling package, set the variant and switch to "UI_MagazineReward.fng" or
// "UI_MagazineSelect.fng". Without a package only the variant is set.
void OpenMagazineReward(const char *package, int variant);
void OpenMagazineSelect(const char *package, int variant);
// Variant 0; back to the remembered package.
void ReturnFromMagazine(const char *package);

// A magazine of the menu (allocation name "MagazineThing"): pressing it views the magazine.
class MagazineThing : public IconOption
{
  public:
    MagazineThing(int index, uint32_t icon, uint32_t label) : IconOption(icon, label, 0, index) {}
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t p2) override;
};

// One option per magazine of the variant's kind whose id the career has unlocked (state 1);
// returns the number added.
int BuildMagazineOptions(IconScrollerMenu *menu);

// The tutorial and scene movies: the scene list is filled (cleared first) and the calling
// package switches to "IG_PlayMovie.fng".
void PlayTutorialMovie(const char *package, const char *sceneName);
void PlayIntroScene(const char *package);
void PlayNamedScene(const char *package, const char *sceneName);
