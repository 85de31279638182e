/*
 * Describes a screen package with a full-size movie object on a black backdrop, and builds the
 * movie files to go with it. Both halves form their paths from the same name table, which keeps
 * the package's resource and the first file in step.
 */
#include "tools/DemoTrailers.h"

#include "feng/input/FEPadMessages.h"
#include "tools/DemoMovie.h"
#include "tools/DemoPackageParts.h"

#include <string>

const char *const kDemoTrailerNames[DEMO_TRAILER_COUNT] = {"NightGrid", "HarbourRush", "SkylineCircuit"};
const int kDemoTrailerFrames[DEMO_TRAILER_COUNT] = {45, 60, 75};

FEngPackageDesc DemoTrailersPackage()
{
    FEngPackageDesc p = DemoPackageParts::ShellBase("UI_Trailers.fng");
    // The movie object's resource: the screen names the movie to play in it.
    const uint32_t movieResource = (uint32_t)p.Resources.size();
    // The index was read before this push, so it is this entry's own: with two resources already
    // present, movieResource is 2.
    p.Resources.push_back({std::string("MOVIES\\") + kDemoTrailerNames[0] + ".vp6", 4});
    p.Objects.push_back(DemoPackageParts::Backdrop(0xFF000000));
    FEngObjectDesc movie = DemoPackageParts::Placed(7, 2, "TRAILER_MOVIE", 0x4F7FD471u, 0, 0, 640, 480, 0xFFFFFFFF, movieResource);
    movie.Start = FEngObjectStart(7, 0, 0, 20.0f, 640, 480, 0xFFFFFFFF);
    p.Objects.push_back(movie);
    DemoPackageParts::PassToScreen(p, {FE_PAD_BACK});
    return p;
}

void AppendDemoTrailerMovies(std::vector<DemoFile> &files)
{
    for (int i = 0; i < DEMO_TRAILER_COUNT; i++)
        files.push_back({std::string("MOVIES\\") + kDemoTrailerNames[i] + ".vp6", BuildDemoMovie(kDemoTrailerFrames[i])});
}
