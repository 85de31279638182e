#pragma once
// A package for the widget tests, loaded through the package files: named objects with a type, a
// centre and a size (with the widgets' scripts), found by name or index once Load() pushed it.
#include "feng/tests/FEngLoadedPackage.h"

struct WidgetTestPackage : FEngLoadedPackage
{
    explicit WidgetTestPackage(const char *name) : FEngLoadedPackage(name) {}
    int AddCentred(const char *name, uint32_t type, float cx, float cy, float w, float h, bool button = false)
    {
        return FEngLoadedPackage::Add(name, type, cx - w / 2.0f, cy - h / 2.0f, w, h, button);
    }
};
