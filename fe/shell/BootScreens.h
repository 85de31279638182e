#pragma once
// The screens of the boot sequence (fe/shell/BootFlow.h): timed warnings and legal texts, the
// logo and intro movies and the press-start splash. Each measures time on the real clock (ticks
// of 1/4000 s) and acts on the front end's per-frame tick; when it is done it steps the sequence
// once.
#include "feng/screens/MenuScreen.h"

#include <cstdint>

struct FEScreenCreateData;

// What the splash asks of the program; the program installs them at start-up (until then the
// profile is not loaded and nothing is marked).
struct BootScreenLinks
{
    // Loads the profile from the save file (a missing or damaged file leaves it as it was).
    void (*LoadProfile)();
    // The game flow's splash-reached mark: later front-end loads stop the music.
    void (*SetSplashReached)();
    // Delays the music banner's next showing by seconds.
    void (*SetChyronDelay)(int seconds);
};
extern BootScreenLinks gBootScreenLinks;
void ResetBootScreenLinks();

// Object, message and text hashes the boot packages and screens share.
enum : uint32_t
{
    BOOT_OBJECT_LEGAL_SECOND = 0x94DCE36Au,   // the legal screen's second block
    BOOT_OBJECT_PSA_TEXT = 0x3F8558B1u,       // the public-service screen's second text
    BOOT_OBJECT_INTRO_MOVIE = 0x72CF9F38u,    // the intro package's movie
    BOOT_OBJECT_SPLASH_50HZ = 0x43D41F73u,    // hidden in the 50 Hz clock mode
    BOOT_OBJECT_SPLASH_HIDDEN_1 = 0x13CF446Du,
    BOOT_OBJECT_SPLASH_HIDDEN_2 = 0x8C0BD743u, // also loses its button flag
    BOOT_OBJECT_SPLASH_FADE = 0x4C46F86Au,    // fades in with "Group"
    BOOT_TEXT_WARNING = 0x3FE6FAB9u,
    BOOT_TEXT_PSA = 0x0A23978Bu,
    BOOT_TEXT_PSA_SECOND = 0x4E98A8A8u,
    BOOT_TEXT_PRESS_START = 0x1F182080u,
    BOOT_MESSAGE_MOVIE_FINISHED = 0xC3960EB9u,
    BOOT_MESSAGE_CHYRON = 0x69696969u,
    // Real-clock ticks after INIT_COMPLETE before the splash fades in.
    BOOT_SPLASH_FADE_TICKS = 16000u,
};

// The boot screens share their start time and the one step they take.
class BootScreen : public MenuScreen
{
  public:
    explicit BootScreen(const FEScreenCreateData *data);
    // Seconds on the real clock since the start time.
    float Elapsed() const;
    // Steps the sequence once; later calls do nothing.
    void Leave();

    int32_t StartTime;
    uint8_t Left = 0;
};

class DemoWarningScreen : public BootScreen
{
  public:
    explicit DemoWarningScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

class DemoESRBScreen : public BootScreen
{
  public:
    explicit DemoESRBScreen(const FEScreenCreateData *data) : BootScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

// The blank and logo movies: leave when the movie has finished (no press skips them).
class BootMovieScreen : public BootScreen
{
  public:
    BootMovieScreen(const FEScreenCreateData *data, const char *movie);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

class DemoLegalScreen : public BootScreen
{
  public:
    explicit DemoLegalScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    int State = 0;
};

class DemoPSAScreen : public BootScreen
{
  public:
    explicit DemoPSAScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

class IntroFMVScreen : public BootScreen
{
  public:
    explicit IntroFMVScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

class SplashScreen : public BootScreen
{
  public:
    explicit SplashScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

  private:
    void FadeIn();
};

MenuScreen *CreateDemoWarningScreen(const FEScreenCreateData *data);
MenuScreen *CreateDemoESRBScreen(const FEScreenCreateData *data);
MenuScreen *CreateBlankMovieScreen(const FEScreenCreateData *data);
MenuScreen *CreateZJlogoBumper(const FEScreenCreateData *data);
MenuScreen *CreateDemoLegalScreen(const FEScreenCreateData *data);
MenuScreen *CreateDemoPSAScreen(const FEScreenCreateData *data);
MenuScreen *CreateIntroFMVScreen(const FEScreenCreateData *data);
MenuScreen *CreateSplashScreen(const FEScreenCreateData *data);
