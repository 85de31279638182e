#pragma once
// The demo's online car lot "UI_OLCarLot.fng" and the game room's viewers: the car viewer
// "UI_OL_ViewCar.fng" and the track viewer "UI_OL_ViewTrack.fng". The car lot and the car viewer
// start from the car select's objects (the car lot adds its hints, its header and the groups its
// screen hides; the car viewer keeps the header, the logos and the rating bars and closes with a
// "FORWARD" veil that ends in EXIT_COMPLETE); the track viewer is the quick-race track select's
// layout. With the screens' labels in English and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

// The packages laid out over the car select's objects.
bool IsDemoOnlineCarLotPackage(const char *name);
// Turns the car select's objects (already in the package) into the car lot's or the car viewer's.
void AddDemoOnlineCarLotObjects(FEngPackageDesc &p);
FEngPackageDesc DemoOnlineViewTrackPackage();
void AddDemoOnlineCarLotStrings(LanguageDesc &language, bool german);
