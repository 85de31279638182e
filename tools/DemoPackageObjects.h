#pragma once
// Small builders of the demo packages' objects: an Image (type 1) or a String (type 2) at its
// centre with its "Init" script, a caption centred across its position, and a script that sets
// an object's colour at once.
#include "tools/FEngPackageWriter.h"

#include <cstdint>

FEngObjectDesc DemoPackageObject(uint32_t type, uint32_t guid, const char *name, uint32_t nameHash, float x, float y,
                                 float w, float h, uint32_t argb, uint32_t resource, float z = 10.0f);
FEngObjectDesc DemoPackageCaption(uint32_t guid, const char *name, uint32_t nameHash, float x, float y,
                                  const char *text, uint32_t font, float z = 5.0f);
FEngScriptDesc DemoColourScript(const char *name, uint32_t argb);
