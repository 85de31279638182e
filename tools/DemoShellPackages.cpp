#include "tools/DemoShellPackages.h"

#include "feng/input/FEPadMessages.h"
#include "tools/DemoPackageObjects.h"
#include "tools/DemoPackageParts.h"

using namespace DemoPackageParts;

FEngPackageDesc DemoPlayMoviePackage()
{
    FEngPackageDesc p = ShellBase("IG_PlayMovie.fng");
    // The movie object's resource: the screen names the queue's movie in it.
    const uint32_t movieResource = (uint32_t)p.Resources.size();
    p.Resources.push_back({"MOVIES\\scene01.vp6", 4});
    p.Objects.push_back(Backdrop(0xFF000000));
    FEngObjectDesc movie = Placed(7, 2, "IG_MOVIE", 0x6C6554EEu, 0, 0, 640, 480, 0xFFFFFFFF, movieResource);
    movie.Start = FEngObjectStart(7, 0, 0, 20.0f, 640, 480, 0xFFFFFFFF);
    p.Objects.push_back(movie);
    // The subtitle area along the bottom and its line, shown and hidden by the subtitles.
    FEngObjectDesc area = Placed(5, 3, "Subtitles", 0, 0, 190, 1, 1, 0xFFFFFFFF, 0);
    area.Scripts.push_back(Script("Show", 0));
    area.Scripts.push_back(Script("Hide", 0));
    DemoFillHideAndShow(area);
    p.Objects.push_back(area);
    // The line shows a language label (none until the first line).
    FEngObjectDesc text = Placed(2, 4, "Subtitles_Text", 0, 0, 0, 1, 1, 0xFFFFFFFF, kBodyFont);
    text.Extra.U32(0x6A53, kCentred).U32(0x4853, 0);
    text.Parent = 3;
    p.Objects.push_back(text);
    PassToScreen(p, {FE_PAD_ACCEPT, FE_PAD_START});
    return p;
}

FEngPackageDesc DemoDiscErrorPackage()
{
    FEngPackageDesc p = ShellBase("DiscError.fng");
    p.Objects.push_back(Backdrop(0xC0000000));
    p.Objects.push_back(Placed(1, 2, "DISC_ERROR_PANEL", 0, 0, 0, 440, 120, 0xE0302018, 0));
    p.Objects.push_back(Label(3, "DISC_ERROR_TITLE", 0, 0, -30, 0, "Disc error", kTitleFont, kCentred));
    p.Objects.push_back(Label(4, "DISC_ERROR_TEXT", 0, 0, 20, 0, "Please check the game disc and try again.",
                              kBodyFont, kCentred));
    return p;
}
