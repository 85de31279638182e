#pragma once
// The trailers: three rows of the options' trailers page, one per trailer of the maker's other
// games, and "UI_Trailers.fng", which plays the chosen trailer through its movie object with the
// garage scene taken down, and goes back to the options when the movie ends, cannot start or the
// player presses back.
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEWidget.h"

#include <cstdint>

class UIWidgetMenu;

#define TRAILERS_PACKAGE "UI_Trailers.fng"
#define TRAILERS_RETURN_PACKAGE "UI_Options.fng"
#define TRAILERS_GARAGE_PACKAGE "GarageMain.fng"

enum : uint32_t
{
    TRAILERS_MOVIE_OBJECT = 0x4F7FD471u,
    TRAILERS_MESSAGE_MOVIE_FINISHED = 0xC3960EB9u,
};

enum
{
    TRAILER_COUNT = 3,
    TRAILER_NAME_SIZE = 256,
};

// The trailers' names, each both its row's title and its movie's name, in the page's order.
extern const char *const kTrailerNames[TRAILER_COUNT];
// The trailer the trailers screen plays, set by the rows (null: none chosen).
extern const char *gCurrentTrailer;

// A trailer row: shows its name and, pressed, makes its trailer current and starts the page's
// "FORWARD", after which the page opens the trailers screen.
class FETrailerRow : public FEButtonWidget
{
  public:
    FETrailerRow(const char *name, bool enabled);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;

    const char *TrailerName;
};

#define FE_TRAILER_ROW(Name)                                                                                           \
    class Name : public FETrailerRow                                                                                   \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit Name(bool enabled = true);                                                                            \
    }

FE_TRAILER_ROW(TONightGrid);
FE_TRAILER_ROW(TOHarbourRush);
FE_TRAILER_ROW(TOSkylineCircuit);

// The trailers page: the three rows, enabled. Answers the number of rows added.
int AddTrailerRows(UIWidgetMenu *menu);

class TrailersScreen : public MenuScreen
{
  public:
    explicit TrailersScreen(const FEScreenCreateData *data);
    ~TrailersScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
};

MenuScreen *CreateTrailersScreen(const FEScreenCreateData *data);
