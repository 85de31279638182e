#pragma once
// The names and images of a car on the car-picking screens: the manufacturer logo and badge (with
// the regional names a few car types carry in some territories), the car's name, brand and logo
// labels, and the placeholder image shown where a logo's texture is not loaded.
#include <cstdint>

// The manufacturer logo (manufacturer) or the badge of a car type.
uint32_t GetCarSelectLogoHash(int carTypeIndex, bool manufacturer);
uint32_t GetCarNameHash(int carTypeIndex);
// The language text of the car's name; the missing-label text when it has none.
const char *GetCarNameText(int carTypeIndex);
uint32_t GetBrandNameHash(int carTypeIndex);
uint32_t GetCarLogoHash(int carTypeIndex);
// The hash when a texture of it is loaded, else the placeholder's ("GENERICPLACEHOLDER").
uint32_t CarSelectTextureOrPlaceholder(uint32_t textureHash);
// The regional name replacing a car type's formatted name for the territory and language (null
// when the type keeps its own name).
const char *GetCarSelectRegionalName(int carTypeIndex, bool manufacturer, int territory, int language);
