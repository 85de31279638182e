#pragma once
// A package of placed objects for the widget tests, loaded through the package files: objects are
// described by name, type, top-left and size (with the widgets' scripts), then Load() pushes the
// package and the objects are found by name or by the index their description returned.
#include "feng/tests/FEngLoadedPackage.h"

struct WidgetObjects : FEngLoadedPackage
{
    explicit WidgetObjects(const char *name = "UI_WidgetTest.fng") : FEngLoadedPackage(name) {}

    static float Left(const FEObject *o) { return FEngTestObjects::Left(o); }
    static float Top(const FEObject *o) { return FEngTestObjects::Top(o); }
    static float Width(const FEObject *o) { return FEngTestObjects::Width(o); }
    static bool Visible(const FEObject *o) { return FEngTestObjects::Visible(o); }
    static std::string Text(const FEObject *o) { return FEngTestObjects::Text(o); }
};
