#pragma once
// The front-end engine's package stack as the game sees it: packages are pushed, switched and
// popped by name, in drawing order (an entry nearer the end is drawn over the ones before it).
// A pushed package whose file is loaded is built and made active, and its screen object is
// created; a package whose file is not among the loaded bundles only gets its screen. Screens
// receive a tick message every frame.

#include <cstdint>

struct FEObject;
struct FEPackage;
struct FEPackageData;

struct MemoryPool;

enum
{
    FENG_MEMORY_POOL = 2,
    FENG_MEMORY_POOL_SIZE = 400000,
};

// Creates the front-end engine owner; every entry point below does nothing
// (or returns false) before it. Calling it again starts afresh.
// It also sets up the front end's memory pool (FENG_MEMORY_POOL over a block of the main pool);
// ShutdownFrontEndEngine gives it back.
void InitFrontEndEngine();
// The front end's memory pool; null while the front end is not created.
MemoryPool *FEngMemoryPool();
void ShutdownFrontEndEngine();

// The per-frame front-end tick: the engine advances by the frame time (1200 units a second), the
// front-end movie steps, the service links run (gFrontEndServiceLinks), then the screens tick.
void FrontEndTick();
// round(seconds x 1200).
int FEngTimeUnits(float seconds);

// Flags: bits 1-2 place the entry (0 first, 2 before the reference, 4 after it, 6 before the
// front-most entry pushed with bit 3); bits 0 and 4 make the push wait for the engine's command
// processing (bit 0 a push next to the reference, else a child push).
bool FEngPushPackage(const char *name, const char *reference, uint32_t controlMask, void *userData);
bool FEngPushPackageEx(uint32_t flags, const char *name, const char *reference, uint32_t controlMask, void *userData);
// A package over the reference package (flags 5: just after the reference's entry, so drawn over
// it, the push waiting for the engine's command processing), such as a popup over its screen.
bool FEngPushChildPackage(const char *name, const char *reference, uint32_t controlMask, void *userData);
// Flags 0, mask 1, then the front end's joystick handlers.
bool FEngPushPackageWithJoy(const char *name, void *userData);
// The same, but the package goes last on the stack (flags 4 without a reference), so that it is
// drawn over every package already there (a screen over the race's HUD).
bool FEngPushPackageOnTopWithJoy(const char *name, void *userData);
// Replaces a package by another in the same stack position; a name not on the stack is refused
// (false, with a message).
bool FEngSwitchPackage(const char *from, const char *to, void *userData);
void FEngPopPackage(const char *name);
// Pops the named package; with null closes every package.
void FEngPopPackageWithJoy(const char *name);
// Closes the package of a package file whose bundle unloads: its stack entry goes (no
// renumbering), the package is unloaded and its screen deleted. Nothing when it has no entry.
void FEngCloseUnloadedPackage(const char *name);
bool FEngIsPackageActive(const char *name);
void FEngSetPackagePersistent(const char *name, bool on);
// Sets the keep count of the named package's file: closing every package
// spares files with a non-zero count.
void FEngSetPackageKeepOpen(const char *name, int value);
// Number of packages on the stack.
int FEngGetPackageCount();
// The stack index of the named entry; -1 when it is not on the stack.
int FEngGetStackIndex(const char *name);
// Hands a message to the screen of a loaded package (found by name in the package-file list)
// and returns null. A package file that is known but not loaded, or loaded without a screen,
// gets nothing and is returned; an unknown name returns null (a package without a file still
// reaches the screen of its stack entry).
FEPackageData *FEngSendMessageToPackage(uint32_t message, const char *name);
// The same delivery through a given package-file list, walked from its first entry without
// reordering it.
FEPackageData *FEngSendMessageToPackageInList(FEPackageData *list, const char *name, uint32_t message);
// Queues a message for the screen of the named package through the engine's queue (it arrives
// with the next dispatch, not at once); nothing when the package is not active.
void FEngQueuePackageMessage(uint32_t message, const char *name, uint32_t parameter);
// Delivers a message to the screens of up to the first 32 loaded packages in list order (the
// targets are collected first, so a screen that pops packages does not disturb the walk).
void FEngBroadcastMessage(uint32_t message, uint32_t parameter);
// Delivers a message to every screen whose loaded package is the given one.
void FEngDeliverToPackageScreens(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package);
// Draws the active packages (the 2D pass over the world).
void FEngRenderFrontEnd();

// Package names compare without regard to case; a path before the last
// '/' or '\' is ignored.
bool FEngIsSamePackageName(const char *a, const char *b);
// Above 0 while a package's screen is being created.
int FEngScreensUnderConstruction();
