#pragma once
// A package of placed objects for the widget tests: each object is made with a property block and
// the widgets' scripts, named, typed and placed by its top-left and size, and linked into one
// package that the engine's finders search.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngPackages.h"
#include "feng/tests/FEngTestObjects.h"

struct WidgetObjects
{
    explicit WidgetObjects(const char *name = "UI_WidgetTest.fng")
    {
        Package.Name = name;
        Package.SetControlMasks(1);
        FEngAddPackage(&Package);
    }
    ~WidgetObjects() { FEngRemovePackage(&Package); }
    WidgetObjects(const WidgetObjects &) = delete;
    WidgetObjects &operator=(const WidgetObjects &) = delete;

    // An object with its top-left at (x, y) of the given size (type 1 Image, 2 String).
    FEObject *Add(const char *name, uint32_t type, float x, float y, float w, float h)
    {
        FEObject *o = Made.Make(name, type, x, y, w, h);
        FEngTestObjects::Link(Package, o);
        return o;
    }
    FEObject *Image(const char *name, float x = 0, float y = 0, float w = 10, float h = 10)
    {
        return Add(name, FE_OBJECT_IMAGE, x, y, w, h);
    }
    FEObject *String(const char *name, float x = 0, float y = 0, float w = 10, float h = 10)
    {
        return Add(name, FE_OBJECT_STRING, x, y, w, h);
    }
    static float Left(const FEObject *o) { return FEngTestObjects::Left(o); }
    static float Top(const FEObject *o) { return FEngTestObjects::Top(o); }
    static float Width(const FEObject *o) { return FEngTestObjects::Width(o); }
    static bool Visible(const FEObject *o) { return FEngTestObjects::Visible(o); }
    static std::string Text(const FEObject *o) { return FEngTestObjects::Text(o); }
    int Starts(const FEObject *o, const char *script) const { return Made.Starts(o, script); }

    FEngTestObjects Made;
    FEPackage Package{};
};
