#pragma once
// Building packages from their files, and the objects inside them: the object factory, copies,
// lookups, property setters, String text, resources and package deletion.
#include <cstdint>

#include "feng/FEObject.h"

class FEngine;
class FEngHost;

// A resource request as the package keeps it at run time (pointer-sized fields).
struct FEResourceRequest
{
    const char *Name;       // into the package's copy of the name blob
    uint32_t Type;          // 4: a movie
    uintptr_t Handle;       // texture or font hash, or the movie name buffer
    uint32_t Param;
};
const uint32_t FE_RESOURCE_MOVIE = 4;

struct FELibraryName
{
    FELibraryName *Next;
    char *Name;
    uint32_t Hash;
};

// The bundle file a package came from (found by its registered entry, else by its tree), or an
// empty text when it came from no bundle file.
void FEPackageSourceFile(const char *name, const void *tree, char *out, int size);
// Builds a package from its tree; null (nothing left behind) when the tree is bad. The refusal is
// said on the alert channel with the package's name, its bundle file and the part that disagrees.
FEPackage *FEBuildPackage(const void *tree, uint32_t size, FEngine *engine, bool library);
void FEDeletePackage(FEPackage *package);
// Gives every object its resource from the resolved requests.
bool FELoadPackageResources(FEPackage *package, FEngHost *host);

// Objects.
FEObject *FECreateObject(uint32_t type, uint32_t propSize);
void FEDestroyObject(FEObject *object);
FEObject *FECloneObject(const FEObject *object, bool shareKeys);
// Copies an object's data block (its colour, transform and the words after them) onto another
// of the same size, so that a clone looks like its template.
void CopyObjectData(FEObject *target, const FEObject *source);
// Links an object at the end of a package's objects, or unlinks it (the caller then owns it).
void FEAddObjectToPackage(FEPackage *package, FEObject *object);
bool FERemoveObjectFromPackage(FEPackage *package, FEObject *object);
void FEAddChild(FEObject *group, FEObject *child);
void FESetObjectName(FEObject *object, const char *name);

// Lookups: top-level objects in order, each Group followed by its children, depth first.
FEObject *FEFindObject(const FEPackage *package, uint32_t nameHash);
FEObject *FEFindObjectByGUID(const FEPackage *package, uint32_t guid);
typedef bool (*FEObjectVisitor)(FEObject *object, void *context);
bool FEForEachObject(const FEPackage *package, FEObjectVisitor visitor, void *context);
bool FEForEachObjectIn(FEObject *first, FEObjectVisitor visitor, void *context);

// Setters ("add" adds to the current value).
void FESetPropertyVec3(FEObject *object, int property, const float *value, bool add);
void FESetPropertyColor(FEObject *object, int property, const int32_t *colour, bool add);
void FESetPosition(FEObject *object, const float *value, bool add);
void FESetSize(FEObject *object, const float *value, bool add);
void FESetColor(FEObject *object, const int32_t *colour, bool add);
void FESetRotation(FEObject *object, const float *quat, bool multiply);

// String text.
void FEStringSetWideText(FEObject *object, const uint16_t *text);
void FEStringSetCharText(FEObject *object, const char *text);
void FEStringSetLabelHash(FEObject *object, uint32_t hash);
bool FEStringGrow(FEObject *object, uint32_t capacity);
// The engine's global redraw flag: text setters then always mark the object dirty.
extern bool gFERedrawAll;

// Package initialisation of objects: Init current at time 0, relative tracks captured, restart
// bits set.
bool FEngInitPackageObjects(FEObject *object, void *context);

// The serial counter for run-time GUIDs.
uint32_t FENextGUID();

// Movies: the first Movie object's movie starts (or stops).
void FEPackageStartMovie(FEPackage *package, int language);
void FEPackageStopMovie(FEPackage *package);
// The path of a movie by the naming rule (language suffixes for "zjlogo").
void FEMoviePath(const char *name, int language, char *out, int size);
