#include "fe/shops/FrontEndUnloadNotify.h"

#include "feng/FEngine.h"

// The front end's screens shut down before its bundles go: every package is closed, the
// persistent ones (the help bar among them) too, so that nothing of the menus stays on screen in
// the race that follows.
void FrontEndUnloadNotify()
{
    if (FEngMemoryPool() == nullptr) return; // no front end
    FEngPopPackageWithJoy(nullptr);
}
