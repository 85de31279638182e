#pragma once
// The demo's wheel, neon, accessory and custom HUD parts in the car data: the rims of three wheel
// brands and the spinners, further neon, trunk-audio and HUD colour parts of every car type, and
// the custom HUD's texture bundle. The shops' packages and texts are in DemoAccessoryShopData.

#include <cstdint>
#include <string>
#include <vector>

class CarDataWriter;

// The rims and spinners of the shared "WHEELS" car type.
void AddDemoRimShopParts(CarDataWriter &w);
// The neon, trunk-audio, component and HUD colour parts of a car type.
void AddDemoAccessoryShopCarParts(CarDataWriter &w, const std::string &car, uint32_t carKey);
// The custom HUD's texture bundle "GLOBAL\HUD_CustomTextures_ALL.bin": for each demo style index
// the turbo fill, dial and lines, the tachometer fill, the needle and the four dial faces, and the
// redline markers, in a plain bundle.
std::vector<uint8_t> BuildDemoHudTextureBundle();
extern const char *const kDemoHudTextureFile;

// What the rim table holds, for the tests: a rim's name, brand, rim-fit code and size.
struct DemoShopRim
{
    const char *Name;
    const char *Brand;
    int Fit;
    int Size;
    int Level;
};
extern const DemoShopRim kDemoShopRims[];
extern const int kDemoShopRimCount;
