/*
 * Offers the trailers as button rows and plays the chosen one. A pressed row stores its name in
 * gCurrentTrailer and starts a script on its page; the screen's constructor reads that global
 * later to name its movie, so the press has to come first. The garage package is taken down for as
 * long as the screen lives.
 */
#include "fe/shell/TrailersScreen.h"

#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/UIWidgetMenu.h"

#include <cstdio>

const char *const kTrailerNames[TRAILER_COUNT] = {"NightGrid", "HarbourRush", "SkylineCircuit"};
const char *gCurrentTrailer = nullptr;

FETrailerRow::FETrailerRow(const char *name, bool enabled)
    : FEButtonWidget(0.0f, 0.0f, 175.0f, 24.0f, enabled), TrailerName(name)
{
}

bool FETrailerRow::Act(const char *package, uint32_t message)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return false;
    // The name comes from kTrailerNames, so the pointer stays good after the row is gone.
    gCurrentTrailer = TrailerName;
    FEngSetScript(package, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
    return true;
}

void FETrailerRow::Refresh()
{
    FEngPrintfObject(Main, "%s", TrailerName);
}

TONightGrid::TONightGrid(bool enabled) : FETrailerRow(kTrailerNames[0], enabled) {}
TOHarbourRush::TOHarbourRush(bool enabled) : FETrailerRow(kTrailerNames[1], enabled) {}
TOSkylineCircuit::TOSkylineCircuit(bool enabled) : FETrailerRow(kTrailerNames[2], enabled) {}

int AddTrailerRows(UIWidgetMenu *menu)
{
    menu->AddLabelWidget(new TONightGrid());
    menu->AddLabelWidget(new TOHarbourRush());
    menu->AddLabelWidget(new TOSkylineCircuit());
    // The constant is returned, not a count of the calls above, so a new row needs TRAILER_COUNT
    // and kTrailerNames changed with it.
    return TRAILER_COUNT;
}

TrailersScreen::TrailersScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    // The garage scene would draw behind the movie.
    if (FEngIsPackageActive(TRAILERS_GARAGE_PACKAGE))
        FEngPopPackage(TRAILERS_GARAGE_PACKAGE);
    char name[TRAILER_NAME_SIZE + 1];
    // A name longer than 256 characters is cut; with no trailer chosen the name is empty.
    std::snprintf(name, sizeof(name), "%s", gCurrentTrailer != nullptr ? gCurrentTrailer : "");
    FEngSetMovieNameByHash(PackageName, TRAILERS_MOVIE_OBJECT, name);
}

TrailersScreen::~TrailersScreen()
{
    // Tested first so that a garage already brought back is not pushed twice.
    if (!FEngIsPackageActive(TRAILERS_GARAGE_PACKAGE))
        FEngPushPackageEx(0, TRAILERS_GARAGE_PACKAGE, nullptr, 0, nullptr);
}

void TrailersScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_PAD_BACK || message == TRAILERS_MESSAGE_MOVIE_FINISHED)
        FEngSwitchPackage(PackageName, TRAILERS_RETURN_PACKAGE, nullptr);
}

int TrailersScreen::GetSoundEvent(uint32_t message, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return message == FE_PAD_LEFT || message == FE_PAD_RIGHT ? 0 : suggested;
}

MenuScreen *CreateTrailersScreen(const FEScreenCreateData *data)
{
    return new TrailersScreen(data);
}
