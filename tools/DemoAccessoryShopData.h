#pragma once
// The demo's wheel, unique-reward, neon, accessory and custom HUD shops: their ten packages, their
// icons and the texts of the shops' brands and titles (the parts they sell are in
// DemoAccessoryShopParts).
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <cstdint>
#include <string>
#include <vector>

bool IsDemoAccessoryShopPackage(const char *name);
FEngPackageDesc DemoAccessoryShopPackage(const char *name);
void AddDemoAccessoryShopStrings(LanguageDesc &language, bool german);
// The front end's textures of these shops: the wheel brands' logos ("DECAL_ICON_<brand>"), the
// stock rims', the rim models' and sizes' icons and the neon and accessory entries' icons.
void AppendDemoAccessoryShopTextures(std::vector<TextureDesc> &textures);
