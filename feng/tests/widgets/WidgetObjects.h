#pragma once
// A package of hand-placed objects for the widget tests: each object is a rectangle with a name,
// a type and a script log, linked into one package that the engine's finders search.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngPackages.h"

#include <deque>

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
        Objects.emplace_back();
        FEObject *o = &Objects.back();
        o->NameHash = FEHashUpper(name);
        o->Type = type;
        o->Left = x;
        o->Top = y;
        o->Right = x + w;
        o->Bottom = y + h;
        if (Last != nullptr)
            Last->Next = o;
        else
            Package.FirstObject = o;
        Last = o;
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
    static float Left(const FEObject *o) { return o->Left; }
    static float Top(const FEObject *o) { return o->Top; }
    static float Width(const FEObject *o) { return o->Right - o->Left; }
    static bool Visible(const FEObject *o) { return (o->Flags & FE_OBJ_HIDDEN) == 0; }

    FEPackage Package{};
    std::deque<FEObject> Objects;
    FEObject *Last = nullptr;
};
