#pragma once
// The disc error screen ("DiscError.fng"): a screen that answers nothing; while the front end's
// disc-error mode is on, its package is the only one that takes input.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

#define FE_DISC_ERROR_PACKAGE "DiscError.fng"

class DiscErrorScreen : public MenuScreen
{
  public:
    explicit DiscErrorScreen(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
};

MenuScreen *CreateDiscErrorScreen(const FEScreenCreateData *data);

// The front end's disc-error mode (off at start); nothing in the screens raises it.
extern uint8_t gFEDiscErrorMode;
// True while the mode is on and the package is not the disc error's: its input is dropped.
bool FEDiscErrorBlocksInput(const char *package);
