// STAND-IN: see the header.
#include "fe/shell/MovieScreen.h"

#include "feng/FEPackage.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "medialib/FrontEndMovie.h"
#include "medialib/MoviePlayer.h"
#include "runstate/FrameClock.h"

#include <cstdio>

// Each screen carries one movie name from the factory to the player: construction announces it
// through the Open link, ticks start and then advance playback, and destruction stops the player
// before the Close link runs. The link table is shared by all screens and starts out with
// do-nothing functions, so calls need no null checks.
static void NoOpen(const char *, const char *) {}
static void NoFrame() {}
static void NoClose() {}

static const MovieScreenLinks sDefaultMovieScreenLinks = {NoOpen, NoFrame, NoClose};
MovieScreenLinks gMovieScreenLinks = sDefaultMovieScreenLinks;

void ResetMovieScreenLinks()
{
    gMovieScreenLinks = sDefaultMovieScreenLinks;
}

MovieScreen::MovieScreen(const FEScreenCreateData *data, const char *movieName) : MenuScreen(data), Started(0)
{
    // A null name becomes empty, and one over 63 characters is cut to fit.
    snprintf(MovieName, sizeof(MovieName), "%s", movieName != nullptr ? movieName : "");
    gMovieScreenLinks.Open(MovieName, PackageName);
}

MovieScreen::~MovieScreen()
{
    if (Started)
        MoviePlayerStop();
    gMovieScreenLinks.Close();
}

void MovieScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message != FE_MESSAGE_TICK)
        return;
    // A failed start leaves Started at 0, so the next tick tries again.
    if (!Started)
    {
        // The movie's file: "MOVIES\\<name>.vp6".
        char path[300];
        FEMoviePath(MovieName, GetCurrentLanguage(), path, sizeof(path));
        Started = MoviePlayerStart(path) ? 1 : 0;
    }
    else
        MoviePlayerUpdate(TheFrameClock.TimeStep);
    // Runs on the starting tick too, after the player call.
    gMovieScreenLinks.Frame();
}

MenuScreen *CreateMovieScreen(const FEScreenCreateData *data)
{
    const char *movie = TheMovieSceneList.Count > 0 ? TheMovieSceneList.Names[0] : "";
    return new MovieScreen(data, movie);
}
