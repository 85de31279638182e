#pragma once
// The race results of "UI_PostRaceResults.fng": a row a racer in result order (rank, driver, car,
// time), whose time column alternates between the total times and the gaps to the winner while
// the screen is up; accept walks on to the next post-race package.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

#define POSTRACE_RESULTS_PACKAGE "UI_PostRaceResults.fng"

enum : uint32_t
{
    FE_MESSAGE_QUIT_REQUEST = 0xEAACFEEDu,
    POSTRACE_LABEL_WINNER = 0x61C9B7A2u,
    POSTRACE_LABEL_GAPS_HEADER = 0xE2F9334Du,
    POSTRACE_LABEL_TOTALS_HEADER = 0xC97A2D22u,
    POSTRACE_LABEL_RESTART = 0xF82DF37Eu,
    POSTRACE_LABEL_ONLINE_NEXT_ROUND = 0x93447EE3u, // online breakaway
    POSTRACE_LABEL_ONLINE_NEXT_RACE = 0xFE4B4CFAu, // the other online races
};

// The time column's switch: total times for 4.5 s, then gaps for 1.75 s, and so on.
struct PostRaceGapTimer
{
    float Time = 0.0f;
    float Limit = 4.5f;
    uint8_t ShowGaps = 0;

    // Advances by the frame time; true when the column switched.
    bool Step(float seconds);
};

// The common set-up of every result screen: the controller mask (player 1's port, and player 2's
// in a quick race), the manager's shown package and the help bar.
void PostRaceScreenSetup(const char *package);
// The front end's common end of a result screen's life.
void PostRaceScreenClosed(const char *package);
// The word the printed result table gives a racer's end: "running", "finished", "knocked out", or
// "out" for any other end (a racer lost or gone from an online race among them).
const char *PostRaceStatusWord(int status);
// The car name of a racer's result row (the language text "CAR_NAME_<car>", or the car's name).
const char *PostRaceCarName(int resultIndex);

class PostRaceResultsScreen : public MenuScreen
{
  public:
    explicit PostRaceResultsScreen(const FEScreenCreateData *data);
    ~PostRaceResultsScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // Writes the time column: totals, or the gaps behind the winner.
    void FillTimes();

    PostRaceGapTimer Gaps;
    uint8_t Ticking;   // offline, not a drift race and not a test drive
};

MenuScreen *CreatePostRaceResultsScreen(const FEScreenCreateData *data);
