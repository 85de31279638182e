/*
 * Keeps the ordered stack of front-end packages the game has asked for and ties it to the engine
 * that loads, updates and unloads them. A push links an entry into the list behind sHead, then
 * loads the package at once or queues the push; the engine calls back through StackHost, which
 * finds the entry by name and gives the package its screen. FrontEndTick runs one frame and puts
 * off the deletion of screens until its end. Entries and engine packages are separate objects
 * joined only by name, so an entry can exist before its package is active. InitFrontEndEngine must
 * run before a push, switch or pop has any effect.
 */
#include "feng/FEngine.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/bString.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMap.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngineCore.h"
#include "feng/FEngRender.h"
#include "feng/FrontEndServiceLinks.h"
#include "feng/FEScript.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "runstate/FrameClock.h"

enum
{
    kMaxStackEntries = 32,  // the size of "LevelSorterSlotPool"
    kStateNone = 0,
    kStateLoaded = 1,
    // Set by a queued push and not changed once the engine has carried the push out, so
    // FEngPopPackage still has to ask whether the package is active.
    kStateQueued = 2,
};

namespace
{

// One package the game asked for, in drawing order.
struct FEngStackEntry
{
    // The links form a ring closed by sHead, so linking and unlinking need no null tests at either
    // end.
    FEngStackEntry *Next;
    FEngStackEntry *Prev;
    char *PackageName;      // a copy: callers' names may be temporary
    // Position from 0 in drawing order, rewritten by Renumber and copied to the active package's
    // StackIndex.
    int32_t Index;
    int32_t State;
    // Passed on when the screen is made; this module never frees it.
    void *UserData;
    // Bits 2 and 4 choose the place in the stack, 1 and 0x10 queue the push instead of loading at
    // once, and 8 marks an entry that pushes with both 2 and 4 go in front of.
    uint32_t Flags;
    // A package whose file is not among the loaded bundles still gets its screen.
    MenuScreen *FileLessScreen;
};

FEngStackEntry sSlots[kMaxStackEntries];
bool sSlotUsed[kMaxStackEntries];
FEngStackEntry sHead;  // sentinel: Next is the first entry, Prev the last
bool sInitialised;
// A count, not a flag: a screen's construction may push another package, and the value must stay
// above zero until the outermost one is finished.
int sScreensUnderConstruction;

// Screens removed while the tick runs are deleted after it, so that a screen
// may pop packages (its own included) from its tick.
bool sTicking;
MenuScreen *sDeferredDeletes[kMaxStackEntries * 2];
int sDeferredCount;

// The packages of those screens wait for them: a screen's destructor may still touch its
// package's objects (a scroller giving its icons back their sizes).
FEPackage *sDeferredPackages[kMaxStackEntries * 2];
int sDeferredPackageCount;

// True when the screen's deletion waits for the end of the tick.
bool DeleteScreen(MenuScreen *screen)
{
    if (screen == nullptr)
        return false;
    // With the list full the screen is deleted at once and the result is false, so the caller must
    // not hold the package back for it.
    if (sTicking && sDeferredCount < kMaxStackEntries * 2)
    {
        sDeferredDeletes[sDeferredCount++] = screen;
        return true;
    }
    delete screen;
    return false;
}

// Screens go before packages because their destructors may still use package objects. Each count
// drops before its delete, so an item being destroyed is already off the list.
void DeleteDeferred()
{
    while (sDeferredCount > 0)
        delete sDeferredDeletes[--sDeferredCount];
    while (sDeferredPackageCount > 0)
        FEDeletePackage(sDeferredPackages[--sDeferredPackageCount]);
}

// Returns a pointer into the given string, past its last slash of either kind: "ui/menus/Main.fng"
// gives "Main.fng". The argument must not be null.
const char *StripPath(const char *name)
{
    const char *start = name;
    for (const char *c = name; *c; c++)
        if (*c == '/' || *c == '\\')
            start = c + 1;
    return start;
}

// Returns a cleared entry that is not linked yet, or null when all 32 slots are in use.
FEngStackEntry *TakeSlot()
{
    for (int i = 0; i < kMaxStackEntries; i++)
        if (!sSlotUsed[i])
        {
            sSlotUsed[i] = true;
            // Clears what the last user left behind; FreeSlot does not reset the freed name and
            // screen pointers.
            sSlots[i] = FEngStackEntry{};
            return &sSlots[i];
        }
    return nullptr;
}

// The entry must be unlinked first. Its name dies here, while a file-less screen may outlive the
// slot until the end of the tick.
void FreeSlot(FEngStackEntry *e)
{
    delete[] e->PackageName;
    DeleteScreen(e->FileLessScreen);
    sSlotUsed[e - sSlots] = false;
}

// Compares names without their paths and without regard to case; null when nothing matches or the
// name is null.
FEngStackEntry *FindEntry(const char *name)
{
    for (FEngStackEntry *e = sHead.Next; e != &sHead; e = e->Next)
        if (FEngIsSamePackageName(e->PackageName, name))
            return e;
    return nullptr;
}

void Unlink(FEngStackEntry *e)
{
    e->Prev->Next = e->Next;
    e->Next->Prev = e->Prev;
}

// Passing &sHead appends at the end, and passing sHead.Next puts the entry first.
void InsertBefore(FEngStackEntry *e, FEngStackEntry *at)
{
    e->Next = at;
    e->Prev = at->Prev;
    at->Prev->Next = e;
    at->Prev = e;
}

// Call after entries or active packages change. A package that is not active yet is passed over
// here and gets its index in InitPackage.
void Renumber()
{
    int k = 0;
    for (FEngStackEntry *e = sHead.Next; e != &sHead; e = e->Next, k++)
    {
        e->Index = k;
        if (gFEngine != nullptr)
            if (FEPackage *p = gFEngine->FindActive(e->PackageName))
                p->StackIndex = k;
    }
}

int StackCount()
{
    int n = 0;
    for (FEngStackEntry *e = sHead.Next; e != &sHead; e = e->Next)
        n++;
    return n;
}

// Given to the engine as HasStackEntry, so it can ask about the stack without knowing the entry
// type.
bool HasEntry(const char *name)
{
    return FindEntry(name) != nullptr;
}

bool ReleaseRender(FEObject *o, void *)
{
    FEngReleaseRenderObject(o);
    return true;
}

// A hidden object also stops being a button, and the dirty flag marks the change.
bool HideAtInit(FEObject *o, void *)
{
    if (o->Flags & FE_OBJ_HIDE_AT_INIT)
    {
        o->Flags |= FE_OBJ_HIDDEN | FE_OBJ_DIRTY;
        o->Flags &= ~FE_OBJ_BUTTON;
    }
    return true;
}

// The game side of the engine: package files, resources, screens and the stack.
class StackHost : public FEngHost
{
public:
    const void *GetPackageData(const char *name) override
    {
        return FEPackageList::GetPackageFile(name);
    }

    // Loads nothing: it turns each name into a handle. "fe/icons/star.tga" becomes "STAR", whose
    // hash is the handle; a movie keeps the name itself.
    bool LoadResources(FEPackage *, uint32_t count, FEResourceRequest *requests) override
    {
        for (uint32_t i = 0; i < count; i++)
        {
            char stripped[256];
            const char *name = StripPath(requests[i].Name != nullptr ? requests[i].Name : "");
            int n = 0;
            // Stops at the first dot, so "a.b.tga" gives "A", and at 255 characters to leave room
            // for the terminator.
            while (name[n] != 0 && name[n] != '.' && n < 255)
            {
                stripped[n] = (char)bToUpper((unsigned char)name[n]);
                n++;
            }
            stripped[n] = 0;
            if (requests[i].Type == FE_RESOURCE_MOVIE)
            {
                // The request owns this copy until UnloadResources deletes it.
                char *copy = new char[256];
                bStrNCpy(copy, stripped, 256);
                requests[i].Handle = (uintptr_t)copy;
            }
            else
                requests[i].Handle = bStringHash(stripped);
            requests[i].Param = 0;
        }
        return true;
    }

    // Only movie handles are memory; the others are hashes. Zeroing the handle makes a second call
    // skip it.
    void UnloadResources(FEPackage *, uint32_t count, FEResourceRequest *requests) override
    {
        for (uint32_t i = 0; i < count; i++)
            if (requests[i].Type == FE_RESOURCE_MOVIE && requests[i].Handle != 0)
            {
                delete[] (char *)requests[i].Handle;
                requests[i].Handle = 0;
            }
    }

    // The stack entry must be linked before the engine loads the package, since it is looked up
    // here by name to supply the screen's user data.
    void InitPackage(FEPackage *package) override
    {
        FEForEachObject(package, FEngInitPackageObjects, nullptr);
        package->Running = 1;
        if (!package->Library)
            FEUpdateObjects(package, package->Engine, 0);
        // A library package has no stack entry: it gets no screen and keeps its reference count.
        FEngStackEntry *entry = package->Library ? nullptr : FindEntry(package->Name);
        if (entry == nullptr)
            return;
        if (FEPackageData *data = FEPackageList::FindByName(package->Name))
        {
            // While this is raised, FEngIsPackageActive answers from the package files instead of
            // the stack.
            sScreensUnderConstruction++;
            data->Activate(package, entry->UserData);
            sScreensUnderConstruction--;
        }
        // The screen has to exist first: a movie that cannot start may report it at once, and the
        // screen may react by leaving.
        FEngStartPackageMovie(package);
        // Runs after the screen is built, so these objects end up hidden even if its construction
        // showed them.
        FEForEachObject(package, HideAtInit, nullptr);
        package->StackIndex = entry->Index;
    }

    // True leaves the package's deletion to the engine. False means this module has taken the
    // package over and DeleteDeferred will delete it.
    bool PackageDeactivated(FEPackage *package) override
    {
        FEngStopPackageMovie(package);
        FEForEachObject(package, ReleaseRender, nullptr);
        if (package->Data != nullptr)
        {
            // The pointer is detached before the delete, so nothing reaches a dying or waiting
            // screen through the package data.
            MenuScreen *screen = package->Data->Screen;
            package->Data->Screen = nullptr;
            const bool deferred = DeleteScreen(screen);
            package->Data->Deactivate();
            // A kept package is not deleted; any other waits for its screen.
            if (deferred && !package->KeepResources && sDeferredPackageCount < kMaxStackEntries * 2)
            {
                sDeferredPackages[sDeferredPackageCount++] = package;
                return false;
            }
        }
        return true;
    }

    void SoundMessage(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package) override
    {
        FEPackageList::SoundToPackageScreens(message, parameter, package, object);
    }

    // The two ids that switch input off and on are used up here; the screens do not get them.
    // Other messages go to the package's screens.
    void HostMessage(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package) override
    {
        if (message == 0x05922615u && gFEngine != nullptr)
        {
            SysPrint(PRINT_CH_DEBUG, "Disabling inputs!!\n");
            gFEngine->InputEnabled = 0;
        }
        else if (message == 0x7E4D1288u && gFEngine != nullptr)
        {
            SysPrint(PRINT_CH_DEBUG, "Enabling inputs!!\n");
            gFEngine->InputEnabled = 1;
        }
        else
            FEngDeliverToPackageScreens(message, object, parameter, package);
    }
};

StackHost sHost;
FEngine *sEngine;

// Makes the package active, or gives the entry its screen when no package file has the name.
void LoadNow(FEngStackEntry *entry, uint32_t mask)
{
    // Prevents a second load of a package that is already active.
    if (gFEngine->FindActive(entry->PackageName) != nullptr)
        return;
    // Without a package file there is nothing for the engine to load, so the screen is made
    // directly from the hash of the name and belongs to the entry.
    if (FEPackageList::FindByName(entry->PackageName) == nullptr)
    {
        entry->FileLessScreen = FEScreenCreate(FEHashUpper(entry->PackageName), nullptr, entry->UserData);
        if (entry->FileLessScreen != nullptr) SignalActivePackage(entry->PackageName);
        return;
    }
    gFEngine->LoadPackage(entry->PackageName, 0, mask);
}

// Unloads at once, bypassing the engine's queue. The screen is told first, while its package is
// still whole. The stack entry is left to the caller, and a package that is not active is ignored.
void DirectPop(FEngStackEntry *entry)
{
    FEPackage *package = gFEngine->FindActive(entry->PackageName);
    if (package == nullptr)
        return;
    if (package->Data != nullptr && package->Data->Screen != nullptr)
        package->Data->Screen->NotificationMessage(0xD9CA113Du, nullptr, 1, package);
    FEForEachObject(package, ReleaseRender, nullptr);
    gFEngine->UnloadPackage(package);
}

} // namespace

int FEngScreensUnderConstruction()
{
    return sScreensUnderConstruction;
}

// "ui/Main.fng" and "MAIN.FNG" are the same package. Null equals nothing, not even another null.
bool FEngIsSamePackageName(const char *a, const char *b)
{
    if (a == nullptr || b == nullptr)
        return false;
    return bStrICmp(StripPath(a), StripPath(b)) == 0;
}

// The block under the front end's pool, when this module made the pool.
static void *sPoolMemory;

void InitFrontEndEngine()
{
    // A second call starts afresh: the old stack and engine are torn down first.
    if (sInitialised)
        ShutdownFrontEndEngine();
    FEngClearFailedPackage();
    // An existing pool is used as it is. sPoolMemory stays null then, which keeps shutdown from
    // destroying a pool made elsewhere.
    if (bGetMemoryPool(FENG_MEMORY_POOL) == nullptr)
    {
        sPoolMemory = bMalloc(FENG_MEMORY_POOL_SIZE, 0);
        if (sPoolMemory != nullptr)
            bInitMemoryPool(FENG_MEMORY_POOL, sPoolMemory, FENG_MEMORY_POOL_SIZE, "FEngMemoryPool");
    }
    // An empty ring is the sentinel pointing at itself; every walk of the stack relies on it.
    sHead.Next = sHead.Prev = &sHead;
    sEngine = new FEngine();
    sEngine->Host = &sHost;
    sEngine->HasStackEntry = HasEntry;
    gFEngine = sEngine;
    FEngCreateRenderer();
    sInitialised = true;
}

// Entries and waiting screens go while the engine still exists, then the engine, then the
// renderer. The pool comes last, as the earlier steps may still give memory back to it.
void ShutdownFrontEndEngine()
{
    if (!sInitialised)
        return;
    while (sHead.Next != &sHead)
    {
        FEngStackEntry *e = sHead.Next;
        Unlink(e);
        FreeSlot(e);
    }
    DeleteDeferred();
    delete sEngine;
    sEngine = nullptr;
    gFEngine = nullptr;
    FEngDestroyRenderer();
    if (sPoolMemory != nullptr)
    {
        bDestroyMemoryPool(FENG_MEMORY_POOL);
        bFree(sPoolMemory);
        sPoolMemory = nullptr;
    }
    sInitialised = false;
}

MemoryPool *FEngMemoryPool()
{
    return sInitialised ? bGetMemoryPool(FENG_MEMORY_POOL) : nullptr;
}

// The engine counts 1200 units to the second: a frame of 1/60 s is 20 units, and 0.016 s (19.2)
// rounds to 19.
int FEngTimeUnits(float seconds)
{
    return (int)std::lround(seconds * 1200.0f);
}

void FrontEndTick()
{
    if (!sInitialised)
        return;
    // From here until the flag drops, removed screens are only collected, because one of them may
    // be the screen whose code is running.
    sTicking = true;
    gFEngine->Update(FEngTimeUnits(TheFrameClock.TimeStep), false);
    FEngUpdateMovie();
    if (gFrontEndServiceLinks.AfterEngineUpdate != nullptr)
        gFrontEndServiceLinks.AfterEngineUpdate();
    FEngBroadcastMessage(FE_MESSAGE_TICK, 0);
    // File-less screens have no package file for the broadcast to reach, so they get their tick
    // here.
    for (FEngStackEntry *e = sHead.Next; e != &sHead; e = e->Next)
        if (e->FileLessScreen != nullptr)
            e->FileLessScreen->HandleMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
    if (gFEngMouse.News)
        FEngBroadcastMessage(FE_MESSAGE_MOUSE_NEWS, 0);
    // A click, a wheel turn, a movement, a release and the news belong to one frame.
    gFEngMouse.Clicked[0] = gFEngMouse.Clicked[1] = 0;
    gFEngMouse.Wheel = 0;
    gFEngMouse.News = 0;
    gFEngMouse.MoveX = gFEngMouse.MoveY = 0;
    gFEngMouse.DragReleased = 0;
    // Must drop before DeleteDeferred, so that a destructor removing another screen deletes it
    // directly instead of adding to the list being emptied.
    sTicking = false;
    DeleteDeferred();
}

// Returns true without moving the entry or taking the new user data when the name is already on
// the stack. False means not initialised, a null name or a full stack.
bool FEngPushPackageEx(uint32_t flags, const char *name, const char *reference, uint32_t controlMask, void *userData)
{
    if (!sInitialised || name == nullptr)
        return false;
    if (FindEntry(name) != nullptr)
        return true;
    FEngStackEntry *entry = TakeSlot();
    if (entry == nullptr)
    {
        SysPrint(PRINT_CH_ALERT, "FEng: push of %s refused: the package stack holds %d packages\n", name,
                 kMaxStackEntries);
        return false;
    }
    const size_t n = std::strlen(name) + 1;
    entry->PackageName = new char[n];
    std::memcpy(entry->PackageName, name, n);
    entry->UserData = userData;
    entry->Flags = flags;
    FEngStackEntry *ref = reference != nullptr ? FindEntry(reference) : nullptr;
    // Bits 2 and 4 pick the place. With A, B on the stack and A as reference, 0 gives new, A, B; 2
    // gives new, A, B as well; 4 gives A, new, B. Without a found reference, 2 falls back to the
    // front and 4 to the end.
    switch (flags & 6)
    {
    case 0:
        InsertBefore(entry, sHead.Next);
        break;
    case 2:
        InsertBefore(entry, ref != nullptr ? ref : sHead.Next);
        break;
    case 4:
        InsertBefore(entry, ref != nullptr ? ref->Next : &sHead);
        break;
    default:
    {
        // The walk from the end does not stop at the first hit, so it settles on the frontmost
        // entry with bit 8. A, B(8), C(8) becomes A, new, B, C; with no such entry the new one
        // goes last.
        FEngStackEntry *at = &sHead;
        for (FEngStackEntry *e = sHead.Prev; e != &sHead; e = e->Prev)
            if (e->Flags & 8)
                at = e;
        InsertBefore(entry, at);
        break;
    }
    }
    FEPackage *refPackage = reference != nullptr ? gFEngine->FindActive(reference) : nullptr;
    // Bit 1 decides between the two queues and wins when 0x10 is set too.
    if (flags & 0x11)
    {
        entry->State = kStateQueued;
        if (flags & 1)
            gFEngine->QueuePush(name, refPackage, controlMask);
        else
            gFEngine->QueuePushChild(name, refPackage, controlMask);
    }
    else
    {
        entry->State = kStateLoaded;
        // The entry is already linked, which InitPackage needs to find it.
        LoadNow(entry, controlMask);
    }
    // Comes after the load, so that a package made active just now gets its final index too.
    Renumber();
    return true;
}

// With a reference the package goes right after it, otherwise in front of the whole stack, where
// it is drawn first. Either way it loads at once.
bool FEngPushPackage(const char *name, const char *reference, uint32_t controlMask, void *userData)
{
    return FEngPushPackageEx(reference != nullptr ? 4u : 0u, name, reference, controlMask, userData);
}

// Flags 5: placed after the reference, or at the end without one, and queued rather than loaded at
// once.
bool FEngPushChildPackage(const char *name, const char *reference, uint32_t controlMask, void *userData)
{
    return FEngPushPackageEx(5u, name, reference, controlMask, userData);
}

bool FEngPushPackageWithJoy(const char *name, void *userData)
{
    FEngAddJoyHandlers();
    return FEngPushPackageEx(0, name, nullptr, 1, userData);
}

// Flag 4 without a reference appends the entry, so it is drawn after the others.
bool FEngPushPackageOnTopWithJoy(const char *name, void *userData)
{
    FEngAddJoyHandlers();
    return FEngPushPackageEx(4, name, nullptr, 1, userData);
}

// Puts `to` in the exact place of `from`. The engine's queue does the exchange when there is an
// old package; without one the new package is loaded directly.
bool FEngSwitchPackage(const char *from, const char *to, void *userData)
{
    if (!sInitialised || from == nullptr || to == nullptr)
        return false;
    FEngStackEntry *old = FindEntry(from);
    if (old == nullptr)
    {
        SysPrint(PRINT_CH_ALERT, "FEng: switch from %s refused: it is not on the package stack\n", from);
        return false;
    }
    FEPackage *oldPackage = gFEngine->FindActive(from);
    // A screen may ask to leave while its package is still being built (its movie could not start
    // and said so at once): the package joins the active list only after that, so it is found
    // through its file and switched away by the queue once it is in, never left loaded.
    if (oldPackage == nullptr)
        if (const FEPackageData *d = FEPackageList::FindByName(from))
            oldPackage = d->Package;
    if (oldPackage != nullptr)
    {
        if (oldPackage->Data != nullptr && oldPackage->Data->Screen != nullptr)
            oldPackage->Data->Screen->NotificationMessage(0x5ECA113Du, nullptr, 1, oldPackage);
        gFEngine->QueueSwitch(to, oldPackage);
    }
    FEngStackEntry *entry = TakeSlot();
    const size_t n = std::strlen(to) + 1;
    entry->PackageName = new char[n];
    std::memcpy(entry->PackageName, to, n);
    entry->UserData = userData;
    // Inserting before the old entry and only then unlinking it keeps the position in the drawing
    // order.
    InsertBefore(entry, old);
    Unlink(old);
    FreeSlot(old);
    // The old entry had only a file-less screen or nothing loaded, so there is no package to queue
    // a switch from.
    if (oldPackage == nullptr)
        LoadNow(entry, 1);
    Renumber();
    return true;
}

void FEngPopPackage(const char *name)
{
    if (!sInitialised || name == nullptr)
        return;
    FEngStackEntry *entry = FindEntry(name);
    if (entry == nullptr)
        return;
    // A queued push may have gone through or may still be waiting. An active package is told and
    // popped through the queue; a waiting one has its push cancelled.
    if (entry->State == kStateQueued)
    {
        FEPackage *package = gFEngine->FindActive(name);
        if (package != nullptr)
        {
            if (package->Data != nullptr && package->Data->Screen != nullptr)
                package->Data->Screen->NotificationMessage(0x90CA113Du, nullptr, 1, package);
            gFEngine->QueuePop(package);
        }
        else
            gFEngine->CancelPendingPush(name);
    }
    else
        DirectPop(entry);
    Unlink(entry);
    FreeSlot(entry);
    Renumber();
}

// With a name, pops that package after an engine update that advances no time. With null, closes
// everything except packages whose KeepCount is not zero.
void FEngPopPackageWithJoy(const char *name)
{
    if (!sInitialised)
        return;
    if (name != nullptr)
    {
        gFEngine->Update(0, false);
        FEngPopPackage(name);
        return;
    }
    // Closing every package leaves the front end: its pad handlers go.
    FEngRemoveJoyHandlers();
    for (FEPackageData *d = FEPackageList::First(); d != nullptr; d = d->Next)
    {
        if (d->Package == nullptr)
            continue;
        // Done before the KeepCount test, so kept packages give up their render objects too,
        // though they stay on the stack.
        FEForEachObject(d->Package, ReleaseRender, nullptr);
        if (d->KeepCount != 0)
            continue;
        if (FEngStackEntry *e = FindEntry(d->Package->Name))
        {
            DirectPop(e);
            Unlink(e);
            FreeSlot(e);
        }
    }
    // Entries without a package (files not loaded) go as well.
    for (FEngStackEntry *e = sHead.Next; e != &sHead;)
    {
        // Read ahead because the entry may be freed below.
        FEngStackEntry *next = e->Next;
        const FEPackageData *d = FEPackageList::FindByName(e->PackageName);
        if (d == nullptr || d->KeepCount == 0)
        {
            DirectPop(e);
            Unlink(e);
            FreeSlot(e);
        }
        e = next;
    }
}

// Closes at once whatever the entry's State; the engine's queue is not used.
void FEngCloseUnloadedPackage(const char *name)
{
    if (!sInitialised || name == nullptr)
        return;
    FEngStackEntry *e = FindEntry(name);
    if (e == nullptr)
        return;
    DirectPop(e);
    Unlink(e);
    FreeSlot(e);
}

bool FEngIsPackageActive(const char *name)
{
    if (!sInitialised || name == nullptr)
        return false;
    // During a screen's construction a package counts as active only once its file has a package
    // object. At other times a stack entry is enough, even if its push is still queued.
    if (sScreensUnderConstruction > 0)
    {
        const FEPackageData *d = FEPackageList::FindByName(name);
        return d != nullptr && d->Package != nullptr;
    }
    return FindEntry(name) != nullptr;
}

// Reaches only an active package. With the mark set, PackageDeactivated does not hold the package
// back for its screen.
void FEngSetPackagePersistent(const char *name, bool on)
{
    if (!sInitialised || name == nullptr)
        return;
    if (FEPackage *p = gFEngine->FindActive(name))
        p->KeepResources = on ? 1 : 0;
}

// A value other than zero protects the package when FEngPopPackageWithJoy closes everything. Only
// the low 16 bits are kept, so 65536 counts as 0.
void FEngSetPackageKeepOpen(const char *name, int value)
{
    if (FEPackageData *d = FEPackageList::FindByName(name))
        d->KeepCount = (uint16_t)value;
}

int FEngGetPackageCount()
{
    return sInitialised ? StackCount() : 0;
}

int FEngGetStackIndex(const char *name)
{
    FEngStackEntry *e = sInitialised && name != nullptr ? FindEntry(name) : nullptr;
    return e != nullptr ? e->Index : -1;
}

// Delivers to the entry's screen when its package is loaded; otherwise the entry is the answer.
static FEPackageData *DeliverToEntry(FEPackageData *entry, const char *name, uint32_t message)
{
    // Null comes back after a delivery but also for a name without a package file, so null alone
    // does not prove that a screen got the message. A non-null result means the file is known but
    // had no screen to take it.
    if (entry != nullptr && entry->Package != nullptr && entry->Screen != nullptr)
    {
        entry->Screen->HandleMessage(message, nullptr, 0, entry->Package);
        return nullptr;
    }
    if (entry == nullptr)
        if (FEngStackEntry *stacked = FindEntry(name))
            if (stacked->FileLessScreen != nullptr)
                stacked->FileLessScreen->HandleMessage(message, nullptr, 0, nullptr);
    return entry;
}

FEPackageData *FEngSendMessageToPackage(uint32_t message, const char *name)
{
    if (!sInitialised || name == nullptr)
        return nullptr;
    return DeliverToEntry(FEPackageList::FindByName(name), name, message);
}

FEPackageData *FEngSendMessageToPackageInList(FEPackageData *list, const char *name, uint32_t message)
{
    if (!sInitialised || name == nullptr)
        return nullptr;
    return DeliverToEntry(FEPackageList::FindInList(list, name), name, message);
}

// Goes through the engine's message queue instead of straight to the screen, and is dropped when
// the package is not active.
void FEngQueuePackageMessage(uint32_t message, const char *name, uint32_t parameter)
{
    if (!sInitialised || name == nullptr)
        return;
    if (FEPackage *p = gFEngine->FindActive(name))
        gFEngine->QueueMessage(message, nullptr, p, nullptr, FE_TARGET_HOST, parameter);
}

void FEngBroadcastMessage(uint32_t message, uint32_t parameter)
{
    FEPackageList::BroadcastToScreens(message, parameter);
}

void FEngDeliverToPackageScreens(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package)
{
    FEPackageList::SendToPackageScreens(message, parameter, package, object);
}

void FEngRenderFrontEnd()
{
    if (sInitialised)
        FEngRenderPackages(gFEngine);
}
