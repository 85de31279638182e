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
    BOOT_KIND_MEMCARD_CHECK = 0x20u,          // the memory-card operation's boot check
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

// Boot-style screens the factory builds by package name though neither boot list names them.

// "LS_PSAMovie.fng": the public-service movie, subtitled where the territory wants it. A press
// steps on only while a memory-card manager reports a card.
class PSAMovie : public BootScreen
{
  public:
    explicit PSAMovie(const FEScreenCreateData *data);
    ~PSAMovie() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    uint8_t Subtitled = 0;
};

// "LS_CertMovie.fng": the certification logo movie; steps on when it has finished.
class CertMovieScreen : public BootScreen
{
  public:
    explicit CertMovieScreen(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

// "LS_Chinese_Health.fng": a timed notice; steps on after 5 s.
class ChineseHealthScreen : public BootScreen
{
  public:
    explicit ChineseHealthScreen(const FEScreenCreateData *data) : BootScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

// "MC_Background.fng": runs the memory-card boot check when its package is up and once more at
// its first tick, and steps on when the check answers (success or failure).
class MemcardNullBackground : public BootScreen
{
  public:
    explicit MemcardNullBackground(const FEScreenCreateData *data) : BootScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    uint8_t Ticked = 0;
};

MenuScreen *CreatePSAMovie(const FEScreenCreateData *data);
MenuScreen *CreateCertMovieScreen(const FEScreenCreateData *data);
MenuScreen *CreateChineseHealthScreen(const FEScreenCreateData *data);
MenuScreen *CreateMemcardNullBackground(const FEScreenCreateData *data);
// "LS_LangSelect.fng": an icon-scroller menu with no items, handled by the menu's own handler.
MenuScreen *CreateLanguageSelectScreen(const FEScreenCreateData *data);

MenuScreen *CreateDemoWarningScreen(const FEScreenCreateData *data);
MenuScreen *CreateDemoESRBScreen(const FEScreenCreateData *data);
MenuScreen *CreateBlankMovieScreen(const FEScreenCreateData *data);
MenuScreen *CreateZJlogoBumper(const FEScreenCreateData *data);
MenuScreen *CreateDemoLegalScreen(const FEScreenCreateData *data);
MenuScreen *CreateDemoPSAScreen(const FEScreenCreateData *data);
MenuScreen *CreateIntroFMVScreen(const FEScreenCreateData *data);
MenuScreen *CreateSplashScreen(const FEScreenCreateData *data);
