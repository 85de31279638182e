// The subtitles of the front end's movies hung on the front end and the movie player.
#include "shell/MovieSubtitles.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "fe/shell/MovieScreenLinks.h"
#include "medialib/MoviePlayer.h"
#include "medialib/MoviePlayerLinks.h"

// The subtitles of the movie screen that is open; null when none is.
static MovieSubtitles *sScreenSubtitles;

static void *FindSubtitleObject(const char *package, uint32_t objectHash)
{
    return FEngFindObject(package, objectHash);
}

static void SetSubtitleScript(const char *package, const char *object, const char *script)
{
    // The name is hashed with FEHashUpper, the same hash MovieSubtitles::Load passes to
    // FindObject, so both links address objects by one naming scheme.
    FEngSetScript(package, FEHashUpper(object), script, true);
}

static void SetSubtitleLabel(void *object, uint32_t textId)
{
    FEngSetLanguageHash((FEObject *)object, textId);
}

// Serves both as the movie screen's Close link and as the first step of opening; the null test
// makes a second close do nothing.
static void CloseScreenSubtitles()
{
    if (sScreenSubtitles == nullptr)
        return;
    // Unload frees the table and nulls it, so the Release in the destructor that follows finds
    // nothing left to free.
    sScreenSubtitles->Unload();
    delete sScreenSubtitles;
    sScreenSubtitles = nullptr;
}

static void OpenScreenSubtitles(const char *movie, const char *package)
{
    // Must come before the new object is made, or the pointer to the old one would be overwritten
    // and its table leaked.
    CloseScreenSubtitles();
    sScreenSubtitles = new MovieSubtitles;
    // The result can be ignored: after a failed load the table is null and Update returns at once.
    sScreenSubtitles->Load(movie, package);
}

static void UpdateScreenSubtitles()
{
    if (sScreenSubtitles != nullptr)
        sScreenSubtitles->Update();
}

void InstallMovieSubtitleLinks()
{
    gMovieSubtitleLinks.FindObject = FindSubtitleObject;
    gMovieSubtitleLinks.SetScript = SetSubtitleScript;
    gMovieSubtitleLinks.SetLanguageHash = SetSubtitleLabel;
    gMovieScreenLinks.Open = OpenScreenSubtitles;
    gMovieScreenLinks.Frame = UpdateScreenSubtitles;
    gMovieScreenLinks.Close = CloseScreenSubtitles;
    gMoviePlayerLinks.MovieStarted = MovieSubtitles::Start;
}
