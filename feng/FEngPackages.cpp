// STAND-IN: see the header.
#include "feng/FEngPackages.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"

#include <cstdarg>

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

FEPackage *FEngFindPackage(const char *name)
{
    for (int i = 0; i < sPackageCount; i++)
    {
        if (FEngIsSamePackageName(sPackages[i]->Name, name))
            return sPackages[i];
    }
    return gFEngine != nullptr ? gFEngine->FindActive(name) : nullptr;
}

FEObject *FEngFindObject(const char *package, uint32_t objectHash)
{
    return FEngFindObjectAfter(FEngFindPackage(package), nullptr, objectHash);
}

FEObject *FEngFindImage(const char *package, uint32_t objectHash)
{
    const FEPackage *found = FEngFindPackage(package);
    for (FEObject *object = FEngFindObjectAfter(found, nullptr, objectHash); object != nullptr;
         object = FEngFindObjectAfter(found, object, objectHash))
    {
        if (object->Type == FE_OBJECT_IMAGE)
            return object;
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
    return nullptr;
}

void FEngSetScript(const char *package, uint32_t objectHash, const char *script, bool restart)
{
    FEngSetObjectScript(FEngFindObject(package, objectHash), script, restart);
}

void FEngSetScriptHash(const char *package, uint32_t objectHash, uint32_t script, bool restart)
{
    FEngSetObjectScriptHash(FEngFindObject(package, objectHash), script, restart);
}

bool FEngIsScriptRunningHash(const char *package, uint32_t objectHash, uint32_t script)
{
    return FEngIsScriptRunningHash(FEngFindObject(package, objectHash), script);
}

void FEngPrintf(const char *package, uint32_t objectHash, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FEngVPrintfObject(FEngFindObject(package, objectHash), format, args);
    va_end(args);
}

bool FEngSetPackageInputMasks(const char *package, uint32_t mask)
{
    FEPackage *found = FEngFindPackage(package);
    if (found == nullptr)
        return false;
    for (uint32_t &word : found->InputMasks)
        word = mask;
    return true;
}
