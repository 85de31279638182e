#pragma once
// Small builders of the demo packages' objects: an Image (type 1) or a String (type 2) at its
// centre with its "Init" script, a caption centred across its position, a script that sets an
// object's colour at once, and the frame of an icon menu's strip.
#include "tools/FEngPackageWriter.h"

#include <cstdint>
#include <initializer_list>

FEngObjectDesc DemoPackageObject(uint32_t type, uint32_t guid, const char *name, uint32_t nameHash, float x, float y,
                                 float w, float h, uint32_t argb, uint32_t resource, float z = 10.0f);
FEngObjectDesc DemoPackageCaption(uint32_t guid, const char *name, uint32_t nameHash, float x, float y,
                                  const char *text, uint32_t font, float z = 5.0f);
FEngScriptDesc DemoColourScript(const char *name, uint32_t argb);
// The screens hide an object by playing its "Hide" (or "HIDE") script and show it by its "Show"
// (or "SHOW") script or another they name: each of those scripts of the object that holds nothing
// becomes one that takes the object's alpha away, or gives its starting colour back. A group's
// colour reaches its children, and a group without alpha is not drawn with them.
void DemoFillHideAndShow(FEngObjectDesc &o, std::initializer_list<const char *> showing = {});

// The frame behind an icon menu's strip (a panel of the given width and fill with an edge line of
// the edge colour under it) and the hint line under the strip in the small font (objects 310 to
// 312).
void AddDemoMenuStripFrame(FEngPackageDesc &p, float width, uint32_t fill, uint32_t edge, const char *hint);
