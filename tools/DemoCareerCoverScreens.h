#pragma once
// The demo's showcase photo shoot ("UI_ShowCase_Preview.fng" and its pad help
// "UI_Showcase_DPAD.fng") and the magazine and showcase cover screens (the reward, its
// background, the earned covers and one cover), with their texts.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

enum
{
    DEMO_COVER_PACKAGES = 6,
};
extern const char *const kDemoCoverPackages[DEMO_COVER_PACKAGES];

bool IsDemoCareerCoverPackage(const char *name);
FEngPackageDesc DemoCareerCoverPackage(const char *name);
void AddDemoCareerCoverStrings(LanguageDesc &language, bool german);
