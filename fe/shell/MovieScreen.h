#pragma once
// The movie screen ("IG_PlayMovie.fng"): plays the first movie of the movie scene list from its
// first frame and tells the program's subtitles when it opens, every frame and when it closes.
#include "feng/screens/MenuScreen.h"
#include "fe/shell/MovieScreenLinks.h"

#include <cstdint>

struct FEScreenCreateData;

// STAND-IN: the movie screens of the front end replace this screen; until then it starts the
// movie's file on its first tick and moves it on by the frame's time every tick after.
class MovieScreen : public MenuScreen
{
  public:
    MovieScreen(const FEScreenCreateData *data, const char *movieName);
    ~MovieScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    char MovieName[64];
    uint8_t Started;
};

MenuScreen *CreateMovieScreen(const FEScreenCreateData *data);
