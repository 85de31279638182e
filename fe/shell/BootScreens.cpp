/*
 * Runs the screens of the boot sequence: text pages on a timer, movies that leave when they end,
 * the splash that waits for a press, and a memory card check. Each of these reacts to engine
 * messages in NotificationMessage() and finishes through BootScreen::Leave(), which asks the boot
 * flow to swap its package for the next. Timed pages measure from StartTime, taken from the
 * real-time clock when the screen is built. gFEMovieFinished, gPSASeen and gSplashReady carry
 * results beyond the life of one screen, and hooks in gBootScreenLinks connect the splash to
 * profile loading.
 */
#include "fe/shell/BootScreens.h"

#include "audio/AudioManager.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/shell/BootFlow.h"
#include "fe/shell/MemoryCardScreens.h"
#include "fe/shell/MovieScreenLinks.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "platform/Input.h"
#include "render/engine/RenderOptions.h"
#include "runstate/FrameClock.h"

// Hooks that do nothing, so the splash can call through gBootScreenLinks without testing for null.
// Whoever installs another table has to fill in all three.
static void NoLoadProfile() {}
static void NoSplashReached() {}
static void NoChyronDelay(int) {}

static const BootScreenLinks sDefaultBootScreenLinks = {NoLoadProfile, NoSplashReached, NoChyronDelay};
BootScreenLinks gBootScreenLinks = sDefaultBootScreenLinks;

void ResetBootScreenLinks()
{
    gBootScreenLinks = sDefaultBootScreenLinks;
}

// Like 0, a value that the splash's tick test takes to mean that no start time is set.
static const int32_t kNoStartTime = 0x7FFFFFFF;

static int32_t RealNow()
{
    // Counts 4000 units per second, which Elapsed() turns into seconds with the factor 0.00025.
    return TheFrameClock.RealTime4000;
}

static uint32_t Hash(const char *name)
{
    return FEHashUpper(name);
}

BootScreen::BootScreen(const FEScreenCreateData *data) : MenuScreen(data), StartTime(RealNow())
{
    // Scripted runs and those who watch them see where the sequence stands.
    SysTracePrint(SYS_TRACE_FE, "BOOT: %s\n", PackageName);
    // The boot screens are full-screen pages: the help bar is not drawn over them (the step to
    // the main menu brings it back).
    FEngSetPackageVisible(GetHelpBarPackageName(), false);
}

float BootScreen::Elapsed() const
{
    // The subtraction is done in integers and only the difference becomes a float: 16000 units
    // give 4 seconds.
    return (float)(RealNow() - StartTime) * 0.00025f;
}

void BootScreen::Leave()
{
    // The switch is carried out by the engine later: a screen that asked once must not ask
    // again on the ticks it still gets, or the sequence would skip a screen.
    if (Left)
        return;
    Left = 1;
    // A refusal, for instance when no boot manager exists, clears the flag again so that a later
    // tick or press can retry.
    if (!ChangeToNextBootFlowScreen(PackageName, 0))
        Left = 0;
}

DemoWarningScreen::DemoWarningScreen(const FEScreenCreateData *data) : BootScreen(data)
{
    FEngSetStringLabel(PackageName, Hash("LicenseBlurb"), BOOT_TEXT_WARNING);
}

void DemoWarningScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // Presses are ignored; the page stays for 4 seconds, or 16000 clock units. The time test
    // remains true after that, so a refused Leave() is tried again on the next tick.
    if (message == FE_MESSAGE_TICK && Elapsed() > 4.0f)
        Leave();
}

void DemoESRBScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_MESSAGE_TICK && Elapsed() > 4.0f)
        Leave();
}

BootMovieScreen::BootMovieScreen(const FEScreenCreateData *data, const char *movie) : BootScreen(data)
{
    // The blank movie and the logo movie play in the same object; only the movie name differs.
    FEngSetMovieNameByHash(PackageName, Hash("zjlogo"), movie);
}

void BootMovieScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // The end-of-movie message is the only way on; a press does not skip the movie.
    if (message != BOOT_MESSAGE_MOVIE_FINISHED)
        return;
    gFEMovieFinished = 1;
    Leave();
}

DemoLegalScreen::DemoLegalScreen(const FEScreenCreateData *data) : BootScreen(data)
{
    FEngSetScript(PackageName, Hash("LicenseBlurb"), "ANIMATE_1", true);
    // The second block stays hidden until the first has had its 4 seconds.
    FEngSetScript(PackageName, BOOT_OBJECT_LEGAL_SECOND, "Hide", true);
}

// Nothing skips the legal texts: the first block goes after 4 s, the second and the screen
// after 8 s.
void DemoLegalScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message != FE_MESSAGE_TICK)
        return;
    const float elapsed = Elapsed();
    // One step per tick: if a long frame jumps from 3 s to 9 s, this tick swaps the blocks and the
    // next one leaves, so the scripts still start in order.
    if (State == 0 && elapsed > 4.0f)
    {
        State = 1;
        FEngSetScript(PackageName, Hash("LicenseBlurb"), "ANIMATE_1_GO", true);
        FEngSetScript(PackageName, BOOT_OBJECT_LEGAL_SECOND, "ANIMATE_2", true);
    }
    else if (State == 1 && elapsed > 8.0f && !Left)
    {
        // Testing Left above keeps this closing script from starting again on ticks that arrive
        // while the switch is pending.
        FEngSetScript(PackageName, BOOT_OBJECT_LEGAL_SECOND, "ANIMATE_2_GO", true);
        Leave();
    }
}

DemoPSAScreen::DemoPSAScreen(const FEScreenCreateData *data) : BootScreen(data)
{
    FEngSetStringLabel(PackageName, Hash("LicenseBlurb"), BOOT_TEXT_PSA);
    FEngSetStringLabel(PackageName, BOOT_OBJECT_PSA_TEXT, BOOT_TEXT_PSA_SECOND);
}

void DemoPSAScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // Ten seconds, and no press shortens them.
    if (message != FE_MESSAGE_TICK || Elapsed() <= 10.0f)
        return;
    gPSASeen = 1;
    Leave();
}

IntroFMVScreen::IntroFMVScreen(const FEScreenCreateData *data) : BootScreen(data)
{
    // The music pauses by itself while a front-end movie plays.
    FEngSetMovieNameByHash(PackageName, BOOT_OBJECT_INTRO_MOVIE, "FMVOpening");
}

void IntroFMVScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // Only a movie that played to its end sets the flag; a press leaves without touching it.
    if (message == BOOT_MESSAGE_MOVIE_FINISHED)
        gFEMovieFinished = 1;
    if (message == BOOT_MESSAGE_MOVIE_FINISHED || message == FE_PAD_ACCEPT || message == FE_PAD_START)
        Leave();
}

SplashScreen::SplashScreen(const FEScreenCreateData *data) : BootScreen(data)
{
    if (!Is60HzMode())
        FEngHide(PackageName, BOOT_OBJECT_SPLASH_50HZ);
    FEngShowByName(PackageName, "start_click");
    FEngSetStringLabelByName(PackageName, "start_click", BOOT_TEXT_PRESS_START);
    FEngHide(PackageName, BOOT_OBJECT_SPLASH_HIDDEN_1);
    FEngHide(PackageName, BOOT_OBJECT_SPLASH_HIDDEN_2);
    FEngHide(PackageName, Hash("LicenseBlurb"));
    // Besides being hidden, the object loses its button bit, and the dirty bit marks the change.
    if (FEObject *object = FEngFindObject(PackageName, BOOT_OBJECT_SPLASH_HIDDEN_2))
        object->Flags = (object->Flags & ~(uint32_t)FE_OBJ_BUTTON) | FE_OBJ_DIRTY;
    // Overrides the time taken by the base constructor: 0 keeps the fade timer stopped until
    // FE_MESSAGE_INIT_COMPLETE sets the real start.
    StartTime = 0;
    gBootScreenLinks.SetChyronDelay(4);
    if (TheAudioManager != nullptr)
        TheAudioManager->StopMusic(-2);
    gBootScreenLinks.SetSplashReached();
    // The flag outlasts the screen. If an earlier splash in this run has already faded in, this
    // one takes presses at once, and the tick branch will not fade it a second time.
    if (gSplashReady)
        FadeIn();
}

// The splash fades in and takes a press from now on (scripted runs wait for "splash").
void SplashScreen::FadeIn()
{
    InputScriptSignal("splash");
    FEngSetScriptByName(PackageName, "Group", "FadeIn", true);
    FEngSetScript(PackageName, BOOT_OBJECT_SPLASH_FADE, "FadeIn", true);
}

void SplashScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        // The fade delay counts from this message, not from construction.
        StartTime = RealNow();
        FEngSendMessageToPackage(BOOT_MESSAGE_CHYRON, "Chyron.fng");
        break;
    case FE_MESSAGE_TICK:
        // Compares raw clock units, 4000 to the second, rather than the seconds of Elapsed().
        if (!gSplashReady && StartTime != 0 && StartTime != kNoStartTime &&
            RealNow() - StartTime > (int32_t)BOOT_SPLASH_FADE_TICKS)
        {
            // Closes this branch for later ticks and lets the press branch below leave the screen.
            gSplashReady = 1;
            FadeIn();
        }
        break;
    case FE_PAD_ACCEPT:
    case FE_PAD_START:
        // A press before the fade-in only loads the profile.
        gBootScreenLinks.LoadProfile();
        // Leave() has its own guard, but testing Left here also keeps the sound from repeating on
        // presses that come while the switch is pending.
        if (gSplashReady && !Left)
        {
            FEngPlaySoundEvent(9, 0);
            Leave();
        }
        break;
    default:
        break;
    }
}

PSAMovie::PSAMovie(const FEScreenCreateData *data) : BootScreen(data)
{
    FEngSetMovieNameByHash(PackageName, Hash("PSAMovie"), "PSA");
    // The territories that read the movie in another language than it speaks get subtitles.
    if (FEngTerritoryTest() && gMovieScreenLinks.Open != nullptr)
    {
        gMovieScreenLinks.Open("PSA", PackageName);
        // Records that Open was called, so that Frame and Close are used only for subtitles that
        // were really opened.
        Subtitled = 1;
    }
}

PSAMovie::~PSAMovie()
{
    // Closing here covers both ways out, the finished movie and the skipped one.
    if (Subtitled && gMovieScreenLinks.Close != nullptr)
        gMovieScreenLinks.Close();
}

void PSAMovie::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_TICK:
        // Subtitles advance once per tick for as long as the screen lives.
        if (Subtitled && gMovieScreenLinks.Frame != nullptr)
            gMovieScreenLinks.Frame();
        break;
    case BOOT_MESSAGE_MOVIE_FINISHED:
        gFEMovieFinished = 1;
        SaveRenderOptions();
        // Only a movie that ran to its end gets here; the skip below leaves gPSASeen and the saved
        // render options as they were.
        gPSASeen = 1;
        Leave();
        break;
    case FE_PAD_ACCEPT:
    case FE_PAD_START:
        // Skipping takes a memory card manager that reports a card; without one the press is
        // ignored.
        if (gMemcardManager != nullptr && gMemcardManager->CardPresent != 0)
            Leave();
        break;
    default:
        break;
    }
}

CertMovieScreen::CertMovieScreen(const FEScreenCreateData *data) : BootScreen(data)
{
    FEngSetMovieNameByHash(PackageName, Hash("Cert_logo"), "Cert_logo");
}

void CertMovieScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // As with the logo movies, presses do nothing here.
    if (message != BOOT_MESSAGE_MOVIE_FINISHED)
        return;
    gFEMovieFinished = 1;
    Leave();
}

void ChineseHealthScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // Five seconds are 20000 clock units; presses are ignored.
    if (message == FE_MESSAGE_TICK && Elapsed() > 5.0f)
        Leave();
}

// The check answers this package with the success or the failure message.
static void StartMemcardBootCheck(const char *package)
{
    // The answer arrives through NotificationMessage(), so the package must belong to a screen
    // that handles both messages.
    StartMemcardOperation(package, package, BOOT_KIND_MEMCARD_CHECK, nullptr, nullptr, MEMCARD_MSG_SUCCESS,
                          MEMCARD_MSG_FAILED);
}

void MemcardNullBackground::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        StartMemcardBootCheck(PackageName);
        break;
    case FE_MESSAGE_TICK:
        // The first tick starts the check whether or not FE_MESSAGE_INIT_COMPLETE has already done
        // so; Ticked keeps later ticks from starting it again.
        if (!Ticked)
        {
            Ticked = 1;
            StartMemcardBootCheck(PackageName);
        }
        break;
    case MEMCARD_MSG_SUCCESS:
    case MEMCARD_MSG_FAILED:
        // Boot goes on whichever way the check ends. Should two answers come, Left drops the
        // second while the first switch is pending.
        Leave();
        break;
    default:
        break;
    }
}

MenuScreen *CreatePSAMovie(const FEScreenCreateData *data)
{
    // The string is an extra argument to operator new that names the allocation; the other
    // creators follow the same pattern.
    return new ("PSAMovie") PSAMovie(data);
}

MenuScreen *CreateCertMovieScreen(const FEScreenCreateData *data)
{
    return new ("CertMovieScreen") CertMovieScreen(data);
}

MenuScreen *CreateChineseHealthScreen(const FEScreenCreateData *data)
{
    return new ("ChineseHealthScreen") ChineseHealthScreen(data);
}

MenuScreen *CreateMemcardNullBackground(const FEScreenCreateData *data)
{
    return new ("MemcardNullBackground") MemcardNullBackground(data);
}

MenuScreen *CreateLanguageSelectScreen(const FEScreenCreateData *data)
{
    // An icon menu rather than a BootScreen, so it gets none of that class's timer, trace line or
    // Leave().
    return new ("LanguageSelectScreen") IconScrollerMenu(data);
}

MenuScreen *CreateDemoWarningScreen(const FEScreenCreateData *data)
{
    return new ("DemoWarningScreen") DemoWarningScreen(data);
}

MenuScreen *CreateDemoESRBScreen(const FEScreenCreateData *data)
{
    return new ("DemoESRBScreen") DemoESRBScreen(data);
}

MenuScreen *CreateBlankMovieScreen(const FEScreenCreateData *data)
{
    // Shares its class with the logo bumper below; the movie name is what sets the two apart.
    return new ("BlankMovieScreen") BootMovieScreen(data, "blank");
}

MenuScreen *CreateZJlogoBumper(const FEScreenCreateData *data)
{
    return new ("ZJlogoBumper") BootMovieScreen(data, "zjlogo");
}

MenuScreen *CreateDemoLegalScreen(const FEScreenCreateData *data)
{
    return new ("DemoLegalScreen") DemoLegalScreen(data);
}

MenuScreen *CreateDemoPSAScreen(const FEScreenCreateData *data)
{
    return new ("DemoPSAScreen") DemoPSAScreen(data);
}

MenuScreen *CreateIntroFMVScreen(const FEScreenCreateData *data)
{
    return new ("IntroFMVScreen") IntroFMVScreen(data);
}

MenuScreen *CreateSplashScreen(const FEScreenCreateData *data)
{
    // The constructor already calls the splash hooks and may fade in at once, before the first
    // message arrives.
    return new ("SplashScreen") SplashScreen(data);
}
