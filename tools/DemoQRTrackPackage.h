#pragma once
// The demo's quick-race track select "UI_QRTrackSelect.fng": a title, a row of track icons over a
// scroll bar with its two arrows, the map preview in a frame on the left, the track's name, race
// type, length, best result and comment on the right, and the exit veil whose "FORWARD" tells
// the screen its exit is complete. With it the icons of the track categories and of a locked
// track (in the front end's texture pack) and the screen's labels in English and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

enum
{
    DEMO_QR_TRACK_ICONS = 6,   // icon templates "TRACK_ICON1" .. "TRACK_ICON6"
};

FEngPackageDesc DemoQRTrackSelectPackage();
void AppendDemoQRTrackIcons(std::vector<TextureDesc> &textures);
void AddDemoQRTrackSelectStrings(LanguageDesc &language, bool german);
