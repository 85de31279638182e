#pragma once
// The in-game movie screen ("IG_PlayMovie.fng"): plays the movie queue's names one after the
// other full screen, with subtitles where the territory needs them, then leaves its package and
// runs the queue's end action.
#include <cstdint>

#include "feng/screens/MenuScreen.h"
#include "fe/shell/MovieScreenLinks.h"

struct FEScreenCreateData;

#define IG_PLAY_MOVIE_PACKAGE "IG_PlayMovie.fng"

enum : uint32_t
{
    IG_MOVIE_OBJECT = 0x6C6554EEu,
    IG_MOVIE_FINISHED = 0xC3960EB9u,
};

class InGamePlayMovie : public MenuScreen
{
  public:
    explicit InGamePlayMovie(const FEScreenCreateData *data);
    ~InGamePlayMovie() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    uint32_t Reserved = 0;
    float Elapsed = 0.0f;          // seconds since the screen began
    uint8_t Finished = 0;          // the queue has played out
    uint8_t SubtitlesOpen = 0;
    uint8_t PadHandlers = 0;

  private:
    void TakeMovie(const char *name);
    void NextMovie();
    void Leave();
};

MenuScreen *CreateInGamePlayMovie(const FEScreenCreateData *data);

// Queues one movie over the race's loading: the queue holds just the name (cut to 63
// characters), its end action is 2, and the movie package replaces the package to leave; without
// one it is pushed, over the loading screen's package while that one is up.
void PlayInGameMovie(const char *leave, const char *movie);
// The end action of the queue: 1 and 2 report the sponsor's movie to the career (1 then closes
// the engage screen and asks the race to leave the engage, 2 resumes a paused race or quits it), 4 quits the race, 6 starts the
// D-day event on the test track.
void RunMovieEndAction(int action);
