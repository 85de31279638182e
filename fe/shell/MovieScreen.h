#pragma once
// The movie screen ("IG_PlayMovie.fng"): plays the first movie of the movie scene list from its
// first frame and tells the program's subtitles when it opens, every frame and when it closes.
#include "feng/MenuScreen.h"

#include <cstdint>

struct FEScreenCreateData;

// What the movie screen tells the program; the program installs them at start-up (until then
// nothing is told).
struct MovieScreenLinks
{
    void (*Open)(const char *movie, const char *package);
    void (*Frame)();
    void (*Close)();
};
extern MovieScreenLinks gMovieScreenLinks;
void ResetMovieScreenLinks();

// STAND-IN: the movie screens of the front end replace this screen; until then it only starts
// the movie player on its first tick and passes every tick on.
class MovieScreen : public MenuScreen
{
  public:
    MovieScreen(const char *packageName, const char *movieName);
    ~MovieScreen() override;
    void NotificationMessage(uint32_t message, uint32_t parameter) override;

    char MovieName[64];
    uint8_t Started;
};

MenuScreen *CreateMovieScreen(const FEScreenCreateData *data);
