#pragma once
// The demo's career sponsor, reward, status and car-lot screens: the crib's rewards menu
// "UI_CribRewardOptionsMain.fng" and its sponsor gallery "UI_RewardsSponsor.fng", the post-race
// "UI_SponsorPopup.fng" and "UI_Sponsorship_new.fng", the career status "UI_Status_Master.fng"
// with its three pages, the dealership "UI_CareerCarLot.fng" and the crib's car select
// "UI_CareerCarSelect.fng"; the four demo sponsors' logos and texts, and the screens' labels.
#include "tools/ChunkWriter.h"
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

enum
{
    DEMO_CAREER_SPONSOR_PACKAGES = 10,
    DEMO_SPONSOR_DETAILS_LONGEST = 1540, // characters of the longest sponsor description
};
extern const char *const kDemoCareerSponsorPackages[DEMO_CAREER_SPONSOR_PACKAGES];

bool IsDemoCareerSponsorPackage(const char *name);
FEngPackageDesc DemoCareerSponsorPackage(const char *name);
// The logos ("DECAL_ICON_<sponsor>") and the reward menu's icons.
void AppendDemoCareerSponsorTextures(std::vector<TextureDesc> &textures);
// The done and open marks (0x62BC0DFC, 0xB90F50BB) of the showcase page and the world map's legend.
void AppendDemoCareerMarkTextures(std::vector<TextureDesc> &textures);
void AddDemoCareerSponsorStrings(LanguageDesc &language, bool german);
// The menu object 0x47FF4E7C over the whole screen: its start tells the screen that the package is
// up, its "FORWARD" fades to black and then tells the screen that its exit is over.
void AddDemoMenuVeil(FEngPackageDesc &p);
// An icon menu with `items` templates over a backdrop of the colour; the main image runs "SHOW".
FEngPackageDesc DemoIconMenuOver(const char *name, int items, uint32_t backdrop);
// The text of a demo sponsor's description label.
const char *DemoSponsorDetailsText(int sponsor);
