// STAND-IN: see the header.
#include "feng/FEngPackages.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"

#include <cstdarg>

// Keeps a table of packages handed in from outside, in the order they were added, and searches it
// by package name or object hash. It holds bare pointers and frees nothing, so a package must be
// removed before it goes away. A null, a package already listed or one beyond the 32nd is ignored
// without a report. The object search falls back on the loaded package files when the table has no
// match.
enum
{
    MAX_LOADED_PACKAGES = 32,
};

static FEPackage *sPackages[MAX_LOADED_PACKAGES];
static int sPackageCount;

void FEngAddPackage(FEPackage *package)
{
    if (package == nullptr || sPackageCount >= MAX_LOADED_PACKAGES)
        return;
    for (int i = 0; i < sPackageCount; i++)
    {
        if (sPackages[i] == package)
            return;
    }
    sPackages[sPackageCount++] = package;
}

void FEngRemovePackage(FEPackage *package)
{
    for (int i = 0; i < sPackageCount; i++)
    {
        if (sPackages[i] != package)
            continue;
        // Closing the gap keeps the adding order, which decides which of two matches a search
        // returns.
        for (int j = i + 1; j < sPackageCount; j++)
            sPackages[j - 1] = sPackages[j];
        sPackageCount--;
        return;
    }
}

void FEngRemoveAllPackages()
{
    sPackageCount = 0;
}

FEPackage *FEngFindAddedPackage(const char *name)
{
    for (int i = 0; i < sPackageCount; i++)
    {
        if (FEngIsSamePackageName(sPackages[i]->Name, name))
            return sPackages[i];
    }
    return nullptr;
}

FEObject *FEngFindObjectAnywhere(uint32_t objectHash)
{
    for (int i = 0; i < sPackageCount; i++)
    {
        FEObject *object = FEngFindObjectAfter(sPackages[i], nullptr, objectHash);
        if (object != nullptr)
            return object;
    }
    for (FEPackageData *d = FEPackageList::First(); d != nullptr; d = d->Next)
    {
        FEObject *object = d->Package != nullptr ? FEFindObject(d->Package, objectHash) : nullptr;
        if (object != nullptr)
            return object;
    }
    return nullptr;
}

