#pragma once
// The movie screen ("IG_PlayMovie.fng"): plays the first movie of the movie scene list from its
// first frame and tells the program's subtitles when it opens, every frame and when it closes.
#include "feng/MenuScreen.h"
#include "fe/shell/MovieScreenLinks.h"

#include <cstdint>

struct FEScreenCreateData;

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
