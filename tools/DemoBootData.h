// The demo data set's boot sequence: the eight boot packages (warning, rating, the blank and logo
// movies, legal, public-service, the intro movie and the press-start splash), their texts in
// English and German, and the names of the packages in boot order.
#pragma once

#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

enum
{
    DEMO_BOOT_PACKAGES = 8,
};
extern const char *const kDemoBootPackages[DEMO_BOOT_PACKAGES];

// True for a boot package's name.
bool IsDemoBootPackage(const char *name);
// The boot package's objects, scripts and responses.
FEngPackageDesc DemoBootPackage(const char *name);
// Adds the boot screens' texts to a demo language.
void AddDemoBootStrings(LanguageDesc &language, bool german);
// Adds the profile's default name and the profile screens' titles and items to a demo language.
void AddDemoProfileStrings(LanguageDesc &language, bool german);
