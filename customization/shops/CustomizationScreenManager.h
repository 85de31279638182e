#pragma once
// The shops' package navigation: the manager keeps the shop's package list and the package on
// screen, answers which package comes next and which is the way back (from the session's
// category, entry kind, paint mode, accessory mode and flags), and switches between them. The
// empty string means "stay where you are"; null means there is no package at all.
#include "base/bList.h"

class ShopSession;

class CustomizationScreenManager
{
  public:
    // Fills the package list and makes the session's start package current.
    CustomizationScreenManager();
    virtual ~CustomizationScreenManager();
    CustomizationScreenManager(const CustomizationScreenManager &) = delete;
    CustomizationScreenManager &operator=(const CustomizationScreenManager &) = delete;

    // The one manager, made on first use (null when it cannot be allocated).
    static CustomizationScreenManager *Get();
    // Deletes the manager (leaving the shop); the next Get makes a new one.
    static void Delete();
    static bool Exists();

    // Makes the first entry whose name equals the name (in any case) current; no change when none.
    void SetCurrent(const char *package);
    const char *GetCurrent() const;
    // The current entry's place in the package list (0-based); -1 when none is current.
    int GetCurrentIndex() const;
    const char *GetForwardPackage(ShopSession *context) const;
    // May step the context's accessory mode back.
    const char *GetBackPackage(ShopSession *context) const;

    // Switches to the forward package (the last list entry of that name); an empty or unknown
    // target leaves the current package on screen.
    void GoForward();
    // Switches to the back package; the car selects and the crib leave the shop (a car-select
    // leave settles a car of the car list and, for entry kinds 2 and 4 with a changed profile,
    // saves first). Leaving deletes the manager.
    void GoBack();

  private:
    bNode *FindLast(const char *package) const;
    bool SwitchTo(const char *target);

    bList Entries;
    bNode *Current;
};

// The package a career shop record opens for its kind.
const char *GetShopEntryPackage(int shopKind);
