#pragma once
// The demo's customisation screens of the parts, paint, vinyl and decal shops: the parts browser
// "UI_GenericParts_Browser.fng" (a row of preset choices over an empty part list), the paint
// screen "UI_Paint.fng" (its paint items, three rows of twenty colour swatches in row groups, the
// swatch marker, the shoulder-button icons and the group texts), the vinyl layer screen
// "UI_ChooseVinylLayer.fng", the decal tree "UI_DecalMain.fng" and the decal overlays
// "UI_DecalsOverlay.fng" and "UI_DecalsOverlayInvis.fng"; with the texts their labels show.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

// True for the six packages.
bool IsDemoShopScreenPackage(const char *name);
FEngPackageDesc DemoShopScreenPackage(const char *name);
// The titles and item texts of the screens.
void AddDemoShopScreenStrings(LanguageDesc &language, bool german);

// The shop screens' package pieces, for the other shop packages: an icon menu of `items` templates
// on a backdrop with its title and dims, an object at its top-left with its scripts, the menu
// object's further (instant) scripts, its exit animation (0xDE6EFF34, which tells the screen it is
// over) and the cash box.
// The front end's white texture as a package names it: a plain image of the shop screens draws it
// in the image's colour.
constexpr const char *kDemoWhiteTextureResource = "FRONTEND\\FE_WHITE.tga";
// The index of the white texture among the package's resources, added the first time it is asked for.
uint32_t DemoWhiteTextureResourceIndex(FEngPackageDesc &p);
// The front end's white disc as a package names it: a round light drawn in the image's colour.
constexpr const char *kDemoDiscTextureResource = "FRONTEND\\FE_DISC.tga";
// The index of the disc texture among the package's resources, added the first time it is asked for.
uint32_t DemoDiscTextureResourceIndex(FEngPackageDesc &p);

// The backdrop of a shop screen that stands over the showroom: clear. The front end draws an image
// of the plain resource without blending, whatever its alpha, so a tinted backdrop would hide the
// showroom and its car (and the world pass is then skipped as covered).
constexpr uint32_t kDemoShowroomBackdrop = 0x00000000u;

FEngPackageDesc DemoShopIconMenu(const char *name, int items, uint32_t backdrop);
void AddDemoShopObject(FEngPackageDesc &p, uint32_t type, const char *name, uint32_t hash, float x, float y, float w,
                       float h, uint32_t argb, const std::vector<std::string> &scripts = {});
void AddDemoShopMenuScripts(FEngPackageDesc &p, const std::vector<const char *> &names);
void AddDemoShopExitAnimation(FEngPackageDesc &p);
void AddDemoShopCashBox(FEngPackageDesc &p);
