#pragma once
// A package for the widget tests: named objects with a type, a centre and a size, made with
// property blocks and the widgets' scripts, chained in order and added to the loaded packages.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngPackages.h"
#include "feng/tests/FEngTestObjects.h"

#include <string>

struct WidgetTestPackage
{
    std::string Name;
    FEngTestObjects Made;
    FEPackage Package{};

    explicit WidgetTestPackage(const char *name) : Name(name)
    {
        Package.Name = Name.c_str();
        Package.SetControlMasks(1);
    }
    ~WidgetTestPackage() { FEngRemovePackage(&Package); }
    FEObject *Add(const char *name, uint32_t type, float cx, float cy, float w, float h)
    {
        FEObject *o = Made.Make(name, type, cx - w / 2.0f, cy - h / 2.0f, w, h);
        FEngTestObjects::Link(Package, o);
        return o;
    }
    FEObject *Find(const char *name) { return FEngFindObject(Name.c_str(), FEHashUpper(name)); }
    void Load() { FEngAddPackage(&Package); }
};
