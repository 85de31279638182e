#pragma once
// The music's now-playing banner, over the front end ("Chyron_FE.fng") or in a race
// ("Chyron_IG.fng"): its screen is made by the screen factory into one static block, waits for a
// show request's delay, stays 7.2 s, then runs its hide script and pops its package at 8.2 s.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

enum : uint32_t
{
    CHYRON_BANNER_OBJECT = 0x47FF4E7C,
};

class ChyronScreen : public MenuScreen
{
  public:
    char Package[32];
    int32_t ShowStamp = 0;       // real ticks (1/4000 s)
    bool Showing = false;
    bool HideStarted = false;
    const char *ShowScript = "SHORT";
    const char *HideScript = "SHORT_GO";
    int32_t RequestStamp = 0;

    explicit ChyronScreen(const FEScreenCreateData *data);
    ~ChyronScreen() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    // The screen lives in the static block: deleting it frees the block for the next chyron.
    static void operator delete(void *p);
    // Starts the hide script the first time; past 8.2 s after the show, ends the banner and pops
    // the package.
    void Hide();
    // STAND-IN: the main menu's show step (its texts and the choice of scripts by the text's
    // length belong to the main-menu screens): marks the banner shown now and starts the show
    // script on the banner.
    void Show();
};

// The screen factory's creator of both chyron packages: the screen in the static block, or null
// while the block holds another chyron.
MenuScreen *CreateChyronScreen(const FEScreenCreateData *data);
// Registers the creator for "Chyron_FE.fng" and "Chyron_IG.fng".
void RegisterChyronScreens();

// The chyron on show (null when none) and the delay in whole seconds before the next show (below
// 1: nothing pending), counted from the request's real-time stamp.
extern ChyronScreen *gCurrentChyron;
extern int32_t gChyronPendingDelay;
extern int32_t gChyronRequestStamp;
// Asks for the banner after a delay in seconds (below 1 asks for nothing).
void ChyronRequestShow(int delaySeconds);
