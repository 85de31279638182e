#pragma once
// The front-end engine's package stack as the game sees it: packages are
// pushed and popped by name; a pushed package with a screen gets its screen
// object, which receives a tick message every frame.

#include <cstdint>

// Creates the front-end engine owner; every entry point below does nothing
// (or returns false) before it.
void InitFrontEndEngine();

// The per-frame front-end tick.
void FrontEndTick();

bool FEngPushPackage(const char *name, const char *reference, uint32_t controlMask, void *userData);
bool FEngPushPackageEx(uint32_t flags, const char *name, const char *reference, uint32_t controlMask, void *userData);
// Flags 0, mask 1, then the front end's joystick handlers.
bool FEngPushPackageWithJoy(const char *name, void *userData);
void FEngPopPackage(const char *name);
// Pops the named package; with null closes every package.
void FEngPopPackageWithJoy(const char *name);
bool FEngIsPackageActive(const char *name);
void FEngSetPackagePersistent(const char *name, bool on);
// Sets the keep count of the named package's file: closing every package
// spares files with a non-zero count.
void FEngSetPackageKeepOpen(const char *name, int value);
// Number of packages on the stack.
int FEngGetPackageCount();
// Hands a message to the screen of a package on the stack (nothing when the
// package is not there or has no screen).
void FEngSendMessageToPackage(uint32_t message, const char *name);

// Package names compare without regard to case; a path before the last
// '/' or '\' is ignored.
bool FEngIsSamePackageName(const char *a, const char *b);
