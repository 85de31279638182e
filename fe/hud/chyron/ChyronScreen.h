#pragma once
// The music's now-playing banner, over the front end ("Chyron_FE.fng") or in a race
// ("Chyron_IG.fng"): its screen is made by the screen factory into one static block, takes a
// track's three texts, waits for a show request's delay, stays 7.2 s, then runs its hide script
// and pops its package at 8.2 s.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

enum : uint32_t
{
    CHYRON_BANNER_OBJECT = 0x47FF4E7C,
    CHYRON_TITLE_TEXT = 0xF5387816,
    CHYRON_ARTIST_TEXT = 0x11DB9E17,
    CHYRON_ALBUM_TEXT = 0x48097852,
};

enum
{
    CHYRON_SHORT_TEXT = 17,   // the longest text at most this long: the short animation
    CHYRON_MID_TEXT = 35,     // at most this long: the middle one; longer: the long one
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
    // Marks the banner shown now and starts the show script on the banner.
    void Show();
    // Picks the scripts by the longest text and prints the three texts; without a pending delay
    // the banner shows at once, else the request is stamped now and the tick shows it later.
    void SetTexts(const char *title, const char *artist, const char *album);
    // Ends the banner at once: its state is cleared and its package pops.
    void End();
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
// Whether a new track may show its banner (1 at start); screens that need the whole screen clear
// it while they are shown.
extern int32_t gChyronAllowed;

// The show and hide scripts for texts whose longest is the given length.
void ChyronScriptsForLength(int length, const char **show, const char **hide);
// The chyron package of the game flow's state: "Chyron_FE.fng" in the front end, else
// "Chyron_IG.fng".
const char *ChyronPackageName();
// The chyron screen of the package while the static block holds it; null otherwise.
ChyronScreen *FindChyronScreen(const char *package);
// Pushes the state's chyron package when it is not up and gives its screen the texts.
void ShowChyron(const char *title, const char *artist, const char *album);
// The music's new track: while banners are allowed, the banner on show ends at once and the
// track's banner takes its place.
void ShowChyronForTrack(const char *title, const char *artist, const char *album);
// Ends the banner of the state's chyron package, when it has a screen.
void PopChyron();
// The delay in whole seconds the next banner waits (0: none).
void SetChyronDelay(int seconds);
