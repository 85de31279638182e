#pragma once
// A hand-built package for the widget tests: named objects with a type, a centre and a size,
// chained in order and added to the loaded packages.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngPackages.h"

#include <deque>
#include <string>

struct WidgetTestPackage
{
    std::string Name;
    std::deque<FEObject> Objects;
    FEPackage Package{};

    explicit WidgetTestPackage(const char *name) : Name(name)
    {
        Package.Name = Name.c_str();
        Package.SetControlMasks(1);
    }
    ~WidgetTestPackage() { FEngRemovePackage(&Package); }
    FEObject *Add(const char *name, uint32_t type, float cx, float cy, float w, float h)
    {
        Objects.emplace_back();
        FEObject &o = Objects.back();
        o.NameHash = FEHashUpper(name);
        o.Type = type;
        o.Left = cx - w / 2.0f;
        o.Right = cx + w / 2.0f;
        o.Top = cy - h / 2.0f;
        o.Bottom = cy + h / 2.0f;
        o.Colour = 0xFFFFFFFFu;
        if (Objects.size() > 1)
            Objects[Objects.size() - 2].Next = &o;
        else
            Package.FirstObject = &o;
        return &o;
    }
    FEObject *Find(const char *name) { return FEngFindObject(Name.c_str(), FEHashUpper(name)); }
    void Load() { FEngAddPackage(&Package); }
};
