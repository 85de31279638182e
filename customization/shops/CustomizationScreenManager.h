#pragma once
// The shops' package navigation: the manager keeps the name of the shop package on screen and
// answers which package comes next and which is the way back, from the customisation context's
// category, origin, paint mode, audio sub-state and flags. The empty string means "stay where you
// are"; null means there is no package at all.
#include "base/bList.h"

class CustomizationContext;

class CustomizationScreenManager
{
  public:
    CustomizationScreenManager();
    ~CustomizationScreenManager();

    // The one manager, made on first use.
    static CustomizationScreenManager *Get();

    // Makes the first entry whose name equals the name (in any case) current; no change when none.
    void SetCurrent(const char *package);
    const char *GetCurrent() const;
    const char *GetNextPackage(CustomizationContext *context) const;
    // May step the context's audio sub-state back.
    const char *GetPreviousPackage(CustomizationContext *context) const;

  private:
    bList Entries;
    bNode *Current;
};

// The package a career shop record opens for its kind.
const char *GetShopEntryPackage(int shopKind);
