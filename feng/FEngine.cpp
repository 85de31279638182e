#include "feng/FEngine.h"

#include <cctype>
#include <cstring>

#include "feng/MenuScreen.h"
#include "feng/ScreenFactory.h"

enum
{
    kMaxStackEntries = 32,  // the size of "LevelSorterSlotPool"
};

struct FEngStackEntry
{
    const char *PackageName;  // the caller's string, not copied
    MenuScreen *Screen;
};

static bool sInitialised;
static FEngStackEntry sStack[kMaxStackEntries];
static int sStackCount;

// Screens removed while the tick runs are deleted after it, so that a screen
// may pop packages (its own included) from its tick.
static bool sTicking;
static MenuScreen *sDeferredDeletes[kMaxStackEntries];
static int sDeferredCount;

static const char *StripPath(const char *name)
{
    const char *start = name;
    for (const char *c = name; *c; c++)
        if (*c == '/' || *c == '\\') start = c + 1;
    return start;
}

bool FEngIsSamePackageName(const char *a, const char *b)
{
    if (a == nullptr || b == nullptr) return false;
    a = StripPath(a);
    b = StripPath(b);
    while (*a && *b)
    {
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
        a++;
        b++;
    }
    return *a == *b;
}

static int FindEntry(const char *name)
{
    for (int i = 0; i < sStackCount; i++)
        if (FEngIsSamePackageName(sStack[i].PackageName, name)) return i;
    return -1;
}

static void RemoveEntry(int index)
{
    MenuScreen *screen = sStack[index].Screen;
    for (int i = index; i + 1 < sStackCount; i++) sStack[i] = sStack[i + 1];
    sStackCount--;
    if (sTicking && screen != nullptr && sDeferredCount < kMaxStackEntries)
        sDeferredDeletes[sDeferredCount++] = screen;
    else
        delete screen;
}

void InitFrontEndEngine() { sInitialised = true; }

// Each active screen gets the tick; a screen may pop packages while it runs.
void FrontEndTick()
{
    if (!sInitialised) return;
    sTicking = true;
    for (int i = 0; i < sStackCount; i++)
    {
        MenuScreen *screen = sStack[i].Screen;
        if (screen != nullptr) screen->NotificationMessage(FE_MESSAGE_TICK, 0);
    }
    sTicking = false;
    while (sDeferredCount > 0) delete sDeferredDeletes[--sDeferredCount];
}

// The flags, reference and control mask matter to the package loader and the
// controls, which are not in yet; the stack keeps the name and the screen.
bool FEngPushPackageEx(uint32_t, const char *name, const char *, uint32_t, void *userData)
{
    if (!sInitialised || name == nullptr || sStackCount >= kMaxStackEntries) return false;
    if (FindEntry(name) >= 0) return true;
    FEngStackEntry &entry = sStack[sStackCount++];
    entry.PackageName = name;
    entry.Screen = nullptr;
    entry.Screen = FEScreenCreate(name, userData);
    return true;
}

bool FEngPushPackage(const char *name, const char *reference, uint32_t controlMask, void *userData)
{
    return FEngPushPackageEx(reference != nullptr ? 4u : 0u, name, reference, controlMask, userData);
}

bool FEngPushPackageWithJoy(const char *name, void *userData)
{
    return FEngPushPackageEx(0, name, nullptr, 1, userData);
}

void FEngPopPackage(const char *name)
{
    if (!sInitialised || name == nullptr) return;
    int index = FindEntry(name);
    if (index >= 0) RemoveEntry(index);
}

void FEngPopPackageWithJoy(const char *name)
{
    if (!sInitialised) return;
    if (name == nullptr)
    {
        while (sStackCount > 0) RemoveEntry(sStackCount - 1);
    }
    else
        FEngPopPackage(name);
}

bool FEngIsPackageActive(const char *name) { return sInitialised && name != nullptr && FindEntry(name) >= 0; }

void FEngSetPackagePersistent(const char *, bool) {}

void FEngSetPackageKeepOpen(const char *, int) {}

int FEngGetPackageCount() { return sStackCount; }

void FEngSendMessageToPackage(uint32_t message, const char *name)
{
    if (!sInitialised || name == nullptr) return;
    const int index = FindEntry(name);
    if (index >= 0 && sStack[index].Screen != nullptr) sStack[index].Screen->NotificationMessage(message, 0);
}
