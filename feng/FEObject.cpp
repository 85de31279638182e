#include "feng/FEObject.h"

#include "feng/FEngine.h"


FEObject *FEngFindObjectAfter(const FEPackage *package, const FEObject *after, uint32_t hash)
{
    if (package == nullptr)
        return nullptr;
    FEObject *object = after != nullptr ? after->Next : package->FirstObject;
    for (; object != nullptr; object = object->Next)
    {
        if (object->NameHash == hash)
            return object;
    }
    return nullptr;
}

cFEng TheFEng = {nullptr, 0, nullptr, nullptr, 0, 0};

void cFEng::SetCurrentButton(const char *package, uint32_t objectHash)
{
    CurrentPackage = package;
    CurrentButton = objectHash;
}

void cFEng::SwitchPackage(const char *from, const char *to, uint32_t argument)
{
    SwitchedFrom = from;
    SwitchedTo = to;
    SwitchArgument = argument;
    SwitchCount++;
    if (from != nullptr)
        FEngPopPackage(from);
    if (to != nullptr)
        FEngPushPackageWithJoy(to, nullptr);
}

void cFEng::PopPackage(const char *package)
{
    FEngPopPackage(package);
}
