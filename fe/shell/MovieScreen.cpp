// STAND-IN: see the header.
#include "fe/shell/MovieScreen.h"

#include "feng/screens/ScreenFactory.h"
#include "medialib/FrontEndMovie.h"
#include "medialib/MoviePlayer.h"

#include <cstdio>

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
    if (!Started)
        Started = MoviePlayerStart(MovieName) ? 1 : 0;
    gMovieScreenLinks.Frame();
}

MenuScreen *CreateMovieScreen(const FEScreenCreateData *data)
{
    const char *movie = TheMovieSceneList.Count > 0 ? TheMovieSceneList.Names[0] : "";
    return new MovieScreen(data, movie);
}
