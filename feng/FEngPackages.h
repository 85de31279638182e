#pragma once
// The loaded front-end packages by name and the object operations the game addresses by package
// name and object name hash: finding objects and images, starting scripts, printing into text
// objects, and the engine-wide object search for objects whose package is not loaded.
#include <cstdint>

struct FEObject;
struct FEPackage;

// STAND-IN: the front-end engine's package loader registers the packages it loads; until then
// the packages given here (tests and the front-end stand-ins) are the loaded ones.
void FEngAddPackage(FEPackage *package);
void FEngRemovePackage(FEPackage *package);
void FEngRemoveAllPackages();

// A package given to FEngAddPackage, by name; null when none.
FEPackage *FEngFindAddedPackage(const char *name);
// A package by name: while screens are being created (or without the engine) the package of the
// name's file, else the active package of that name, then the kept one, then an added one.
FEPackage *FEngFindPackage(const char *name);
// The first object of a loaded package with the name hash; null when none.
FEObject *FEngFindObject(const char *package, uint32_t objectHash);
// The same, but only an Image object.
FEObject *FEngFindImage(const char *package, uint32_t objectHash);
// The engine's own search: the first object with the hash in any loaded package (the packages
// given above first, then those of the loaded package files, through their groups).
FEObject *FEngFindObjectAnywhere(uint32_t objectHash);

void FEngSetScript(const char *package, uint32_t objectHash, const char *script, bool restart);
void FEngSetScriptHash(const char *package, uint32_t objectHash, uint32_t script, bool restart);
bool FEngIsScriptRunningHash(const char *package, uint32_t objectHash, uint32_t script);
// Prints into a String object of a package.
void FEngPrintf(const char *package, uint32_t objectHash, const char *format, ...);

// The four input-mask words of a loaded package; false (nothing set) when it is not loaded.
bool FEngSetPackageInputMasks(const char *package, uint32_t mask);
