#pragma once
// The demo's trailers: "UI_Trailers.fng" (a full-screen movie object on black that back leaves)
// and three trailer movies of our own, "MOVIES\\<name>.vp6", of different lengths so that each
// row's trailer can be told from the others.
#include "tools/DemoData.h"
#include "tools/FEngPackageWriter.h"

#include <vector>

enum
{
    DEMO_TRAILER_COUNT = 3,
};
// The trailers' names, in the trailers page's order, and their lengths in frames.
extern const char *const kDemoTrailerNames[DEMO_TRAILER_COUNT];
extern const int kDemoTrailerFrames[DEMO_TRAILER_COUNT];

FEngPackageDesc DemoTrailersPackage();
void AppendDemoTrailerMovies(std::vector<DemoFile> &files);
