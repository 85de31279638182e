// The boot sequence on the demo data's boot packages: the order of the screens for both kinds of
// territory, when each timed screen leaves on the real clock, which presses skip what, the splash's
// fade-in and press, and the end of the sequence at the main menu.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "fe/shell/BootFlow.h"
#include "fe/shell/BootScreens.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEStartPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FESounds.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "medialib/MoviePlayerLinks.h"
#include "runstate/FrameClock.h"
#include "tools/DemoBootData.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "tools/FEngPackageWriter.h"
#include "base/StringHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char kMain[] = "UI_Main.fng";
const char kWarning[] = "LS_Demo_Warning.fng";
const char kRating[] = "LS_Demo_ESRB.fng";
const char kBlank[] = "LS_BlankMovie.fng";
const char kLogo[] = "LS_ZJlogo.fng";
const char kLegal[] = "LS_Demo_Legal.fng";
const char kPsa[] = "LS_Demo_PSA.fng";
const char kIntro[] = "HV_LS_IntroFMV.fng";
const char kSplash[] = "HV_LS_Splash.fng";

std::vector<std::string> sBuilt;

MenuScreen *Built(const char *package, MenuScreen *screen)
{
    sBuilt.push_back(package);
    return screen;
}

int sProfileLoads = 0;
int sSplashReached = 0;

class BootFlowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitFrontEndEngine();
        ChunkWriter w;
        for (const char *package : kDemoBootPackages)
            AddDemoFrontEndPackage(w, package);
        AddDemoFrontEndPackage(w, kMain);
        AddDemoFrontEndPackage(w, GetHelpBarPackageName());
        AddDemoFrontEndLibrary(w);
        Files.Register(w);
        // No movie file can be played: each movie ends as soon as it starts (the same message as
        // a movie that played to its end). With the player's own default a movie plays until
        // stopped, and only a movie-finished message the test sends ends it.
        if (!MoviesPlayOn) gMoviePlayerLinks.Open = [](const char *) { return false; };
        // Each create function notes its package: the screens in the order they were built.
        const FEScreenRow rows[] = {
            {kWarning, [](const FEScreenCreateData *d) { return Built(kWarning, CreateDemoWarningScreen(d)); }},
            {kRating, [](const FEScreenCreateData *d) { return Built(kRating, CreateDemoESRBScreen(d)); }},
            {kBlank, [](const FEScreenCreateData *d) { return Built(kBlank, CreateBlankMovieScreen(d)); }},
            {kLogo, [](const FEScreenCreateData *d) { return Built(kLogo, CreateZJlogoBumper(d)); }},
            {kLegal, [](const FEScreenCreateData *d) { return Built(kLegal, CreateDemoLegalScreen(d)); }},
            {kPsa, [](const FEScreenCreateData *d) { return Built(kPsa, CreateDemoPSAScreen(d)); }},
            {kIntro, [](const FEScreenCreateData *d) { return Built(kIntro, CreateIntroFMVScreen(d)); }},
            {kSplash, [](const FEScreenCreateData *d) { return Built(kSplash, CreateSplashScreen(d)); }},
            {kMain, [](const FEScreenCreateData *) { return Built(kMain, nullptr); }},
        };
        sBuilt.clear();
        ASSERT_TRUE(FERegisterScreenRows(rows, (int)(sizeof(rows) / sizeof(rows[0]))));
        TheFrameClock.RealTime4000 = 1000;
        gFEMovieFinished = gPSASeen = gSplashReady = 0;
        sProfileLoads = sSplashReached = 0;
        gBootScreenLinks.LoadProfile = [] { sProfileLoads++; };
        gBootScreenLinks.SetSplashReached = [] { sSplashReached++; };
    }

    void TearDown() override
    {
        DestroyBootFlowManager();
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        ShutdownFrontEndEngine();
        ResetBootScreenLinks();
        ResetMoviePlayerLinks();
        FEngSetStartPackage(nullptr);
        gFEMovieFinished = gPSASeen = gSplashReady = 0;
    }

    // Starts the sequence as the front end's first start does: the manager, then its start package.
    void Start(bool european)
    {
        BootFlowManager::Create(european);
        ASSERT_TRUE(FEngPushPackageWithJoy(FEngGetStartPackage(), nullptr));
        Frame();
    }

    // One frame of 1/100 s on the real clock.
    void Frame()
    {
        TheFrameClock.RealTime4000 += 40;
        TheFrameClock.TimeStep = 0.01f;
        FrontEndTick();
    }

    // The boot package (or the main menu) on the stack; empty when none.
    std::string Showing() const
    {
        for (const char *package : kDemoBootPackages)
            if (FEngIsPackageActive(package)) return package;
        return FEngIsPackageActive(kMain) ? kMain : "";
    }

    BootScreen *Screen(const char *package) const { return static_cast<BootScreen *>(FEngFindMenuScreen(package)); }

    // Runs frames until the package's screen is built (at most the frames given), then one more
    // frame; false when it never was.
    bool RunUntil(const char *package, int frames = 5000)
    {
        for (int i = 0; i < frames && FEngFindMenuScreen(package) == nullptr; i++) Frame();
        Frame();
        return FEngFindMenuScreen(package) != nullptr;
    }

    // Runs the whole sequence, pressing accept on the splash once it has faded in; the packages
    // in the order they showed.
    std::vector<std::string> RunAll()
    {
        for (int i = 0; i < 6000 && Showing() != kMain; i++)
        {
            if (Showing() == kSplash && gSplashReady) FEngSendMessageToPackage(FE_PAD_ACCEPT, kSplash);
            Frame();
        }
        Frame();
        return sBuilt;
    }

    FEngTestFiles Files;
    bool MoviesPlayOn = false;
};

class BootFlowMoviesPlayTest : public BootFlowTest
{
  protected:
    void SetUp() override
    {
        MoviesPlayOn = true;
        BootFlowTest::SetUp();
    }
};

TEST_F(BootFlowTest, TheListsHoldTheBootPackagesInOrderAndEuropeHasNoRatingScreen)
{
    const char *names[12];
    const std::vector<std::string> outside = {kWarning, "LS_Demo_ESRB.fng", "LS_BlankMovie.fng", kLogo, kLegal,
                                              kPsa,     kIntro,             kSplash,             kMain};
    std::vector<std::string> europe = outside;
    europe.erase(europe.begin() + 1);
    const struct
    {
        bool European;
        const std::vector<std::string> &Expected;
    } cases[] = {{false, outside}, {true, europe}};
    for (const auto &c : cases)
    {
        const int n = GetBootFlowPackages(c.European, names, 12);
        ASSERT_EQ(n, (int)c.Expected.size()) << "european " << c.European;
        for (int i = 0; i < n; i++) EXPECT_EQ(names[i], c.Expected[(size_t)i]) << i;
        BootFlowManager *manager = BootFlowManager::Create(c.European);
        EXPECT_EQ(manager->Entries.CountElements(), n);
        EXPECT_STREQ(FEngGetStartPackage(), kWarning);
        DestroyBootFlowManager();
    }
}

TEST_F(BootFlowTest, TheSequenceRunsEveryScreenToTheMainMenuForEitherKindOfTerritory)
{
    for (bool european : {false, true})
    {
        SCOPED_TRACE(european ? "Europe" : "outside Europe");
        Start(european);
        const char *names[12];
        const int n = GetBootFlowPackages(european, names, 12);
        const std::vector<std::string> expected(names, names + n);
        EXPECT_EQ(RunAll(), expected);
        EXPECT_EQ(gBootFlowManager, nullptr) << "the step to the main menu destroyed the manager";
        EXPECT_FALSE(ChangeToNextBootFlowScreen(kMain, 1)) << "no step after the main menu";
        EXPECT_EQ(Showing(), kMain);
        // A screen whose movie ends as its package is made leaves that package at once: it
        // stays in the engine no more than the packages left in their turn.
        for (int i = 0; i + 1 < n; i++)
            EXPECT_EQ(gFEngine->FindActive(names[i]), nullptr) << names[i] << " is still active";
        EXPECT_EQ(gPSASeen, 1);
        EXPECT_EQ(gFEMovieFinished, 1);
        FEngPopPackageWithJoy(nullptr);
        Frame();
        gPSASeen = gSplashReady = gFEMovieFinished = 0;
        sBuilt.clear();
    }
}

// The warning (and the rating) leave on the first tick past 4 s, the legal screen on the first
// past 8 s and the public-service screen past 10 s, whatever is pressed meanwhile.
TEST_F(BootFlowTest, TimedScreensLeaveJustAfterTheirTimeAndPressesDoNotSkipThem)
{
    Start(false);
    const struct
    {
        const char *Package;
        int32_t Ticks; // real-clock ticks of 1/4000 s
    } cases[] = {{kWarning, 16000}, {"LS_Demo_ESRB.fng", 16000}, {kLegal, 32000}, {kPsa, 40000}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Package);
        ASSERT_TRUE(RunUntil(c.Package));
        BootScreen *screen = Screen(c.Package);
        ASSERT_NE(screen, nullptr);
        const int32_t start = screen->StartTime;
        while (TheFrameClock.RealTime4000 - start + 40 <= c.Ticks)
        {
            FEngSendMessageToPackage(FE_PAD_ACCEPT, c.Package);
            FEngSendMessageToPackage(FE_PAD_START, c.Package);
            Frame();
            ASSERT_EQ(screen->Left, 0) << "left after " << TheFrameClock.RealTime4000 - start << " ticks";
        }
        EXPECT_EQ(gPSASeen, 0) << "the public-service screen has not ended yet";
        Frame();
        EXPECT_EQ(screen->Left, 1) << "still there after " << TheFrameClock.RealTime4000 - start << " ticks";
    }
    Frame();
    EXPECT_EQ(gPSASeen, 1);
    EXPECT_EQ(sBuilt.back(), kSplash) << "the intro's movie could not start: on to the splash";
}

// The intro movie leaves on accept or start; the blank and logo movies only when their movie
// has finished.
TEST_F(BootFlowMoviesPlayTest, AcceptOrStartSkipsTheIntroMovieButNotTheLogoMovies)
{
    const struct
    {
        const char *Package;
        uint32_t Press;
        bool Skips;
    } cases[] = {
        {"LS_BlankMovie.fng", FE_PAD_START, false}, {kLogo, FE_PAD_START, false}, {kLogo, FE_PAD_ACCEPT, false},
        {kIntro, FE_PAD_START, true},               {kIntro, FE_PAD_ACCEPT, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.Package) + (c.Press == FE_PAD_START ? " start" : " accept"));
        Start(true);
        // Step the sequence to the package.
        for (int i = 0; i < 10 && Showing() != c.Package; i++)
        {
            ASSERT_TRUE(ChangeToNextBootFlowScreen(Showing().c_str(), 1));
            Frame();
        }
        ASSERT_EQ(Showing(), c.Package);
        const std::string next = gBootFlowManager->Current->GetNext() != gBootFlowManager->Entries.EndOfList()
                                     ? static_cast<BootFlowEntry *>(gBootFlowManager->Current->GetNext())->Package
                                     : "";
        gFEMovieFinished = 0;
        for (int i = 0; i < 50; i++) Frame();
        ASSERT_EQ(Showing(), c.Package) << "nothing ends a movie that plays";
        FEngSendMessageToPackage(c.Press, c.Package);
        Frame();
        EXPECT_EQ(Showing(), c.Skips ? next : std::string(c.Package));
        EXPECT_EQ(gFEMovieFinished, 0);
        if (!c.Skips)
        {
            FEngSendMessageToPackage(BOOT_MESSAGE_MOVIE_FINISHED, c.Package);
            Frame();
            EXPECT_EQ(Showing(), next) << "the movie's end leaves";
            EXPECT_EQ(gFEMovieFinished, 1);
        }
        DestroyBootFlowManager();
        FEngPopPackageWithJoy(nullptr);
        Frame();
    }
}

TEST_F(BootFlowTest, ASplashPressBeforeTheFadeInLoadsTheProfileAndStaysTheFirstAfterLeaves)
{
    AudioManager audio{};
    TheAudioManager = &audio;
    Start(false);
    ASSERT_TRUE(RunUntil(kSplash));
    EXPECT_EQ(sSplashReached, 1);
    BootScreen *splash = Screen(kSplash);
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->StartTime, 0) << "INIT_COMPLETE recorded the start";
    const int32_t start = splash->StartTime;
    // Up to 16000 ticks after INIT_COMPLETE the splash has not faded in: presses only load.
    int presses = 0;
    const int sounds = GetFrontEndSoundCount();
    while (TheFrameClock.RealTime4000 + 40 - start <= 16000)
    {
        FEngSendMessageToPackage(FE_PAD_START, kSplash);
        presses++;
        Frame();
        ASSERT_EQ(gSplashReady, 0);
    }
    EXPECT_EQ(sProfileLoads, presses);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds) << "a press that stays makes no sound";
    EXPECT_EQ(Showing(), kSplash);
    EXPECT_FALSE(FEngIsScriptRunning(kSplash, FEHashUpper("Group"), "FadeIn"));
    Frame();
    EXPECT_EQ(gSplashReady, 1);
    EXPECT_TRUE(FEngIsScriptRunning(kSplash, FEHashUpper("Group"), "FadeIn"));
    EXPECT_TRUE(FEngIsScriptRunning(kSplash, 0x4C46F86Au, "FadeIn"));
    FEngSendMessageToPackage(FE_PAD_ACCEPT, kSplash);
    EXPECT_EQ(sProfileLoads, presses + 1);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds + 1);
    EXPECT_EQ(GetLastFrontEndSound(), FEngGetSoundId(9, 0)) << "the press that leaves sounds event 9";
    Frame();
    EXPECT_EQ(Showing(), kMain);
    TheAudioManager = nullptr;
}

// The packages the engine holds loaded (and draws): a boot screen that leaves while its package is
// still being built must not leave that package behind, drawn over the next screen.
static std::vector<std::string> LoadedBootPackages()
{
    std::vector<std::string> loaded;
    for (const FEPackage *p = gFEngine->FirstActive; p != nullptr; p = p->Next)
        for (const char *boot : kDemoBootPackages)
            if (FEngIsSamePackageName(p->Name, boot)) loaded.push_back(boot);
    return loaded;
}

TEST_F(BootFlowTest, EachBootScreensPackageGoesWhenItLeavesEvenWhileItIsBeingBuilt)
{
    for (bool european : {false, true})
    {
        SCOPED_TRACE(european ? "Europe" : "outside Europe");
        Start(european);
        // A switch takes effect with the engine's next update: for one frame the package that left
        // may still be loaded, never longer (movie screens whose movie cannot start leave while
        // their package is being built, one after the other).
        int staleFrames = 0;
        for (int i = 0; i < 6000 && Showing() != kMain; i++)
        {
            bool stale = false;
            for (const std::string &loaded : LoadedBootPackages()) stale = stale || loaded != Showing();
            staleFrames = stale ? staleFrames + 1 : 0;
            ASSERT_LE(staleFrames, 1) << "a package off the stack is still loaded under " << Showing();
            if (Showing() == kSplash && gSplashReady) FEngSendMessageToPackage(FE_PAD_ACCEPT, kSplash);
            Frame();
        }
        Frame();
        EXPECT_EQ(Showing(), kMain);
        EXPECT_TRUE(LoadedBootPackages().empty());
        FEngPopPackageWithJoy(nullptr);
        Frame();
        gPSASeen = gSplashReady = gFEMovieFinished = 0;
    }
}

// The help bar, pushed with the front end, is not drawn over any boot screen; the step to the
// main menu draws it again.
TEST_F(BootFlowTest, TheHelpBarIsHiddenOverTheBootScreensAndBackWithTheMainMenu)
{
    const char *bar = GetHelpBarPackageName();
    ASSERT_TRUE(FEngPushPackage(bar, nullptr, 255, nullptr));
    Frame();
    FEPackageData *barFile = FEPackageList::FindByName(bar);
    ASSERT_NE(barFile, nullptr);
    ASSERT_NE(barFile->Package, nullptr) << "the bar is up";
    EXPECT_EQ(barFile->RenderEnable, 1);
    Start(false);
    std::vector<std::string> shown;
    for (int i = 0; i < 6000 && Showing() != kMain; i++)
    {
        if (shown.empty() || shown.back() != Showing()) shown.push_back(Showing());
        ASSERT_EQ(barFile->RenderEnable, 0) << "drawn over " << Showing();
        if (Showing() == kSplash && gSplashReady) FEngSendMessageToPackage(FE_PAD_ACCEPT, kSplash);
        Frame();
    }
    // Movies that cannot start end within their first frame; every screen was built.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), kWarning);
    EXPECT_EQ(shown.back(), kSplash);
    EXPECT_EQ(sBuilt.size(), 9u);
    EXPECT_EQ(Showing(), kMain);
    EXPECT_EQ(barFile->RenderEnable, 1);
}

// A screen whose package has already been replaced (its switch still queued) cannot step the
// sequence again; without a manager no step is taken.
TEST_F(BootFlowTest, AStepFromAPackageNoLongerOnTheStackIsRefused)
{
    EXPECT_FALSE(ChangeToNextBootFlowScreen(kWarning, 1)) << "no manager";
    Start(false);
    ASSERT_TRUE(ChangeToNextBootFlowScreen(kWarning, 1));
    EXPECT_FALSE(ChangeToNextBootFlowScreen(kWarning, 1));
    EXPECT_STREQ(gBootFlowManager->Current->Package, "LS_Demo_ESRB.fng");
    Frame();
    EXPECT_EQ(Showing(), "LS_Demo_ESRB.fng");
}

} // namespace

namespace
{

// Every label the boot packages carry and the boot screens set has a text in English and German,
// and a pushed package's Strings keep the labels their package gives.
TEST_F(BootFlowTest, EveryBootLabelHasEnglishAndGermanTextsAndSurvivesThePush)
{
    struct Label
    {
        const char *Package;
        uint32_t Object; // 0: set by the screen
        uint32_t Hash;
    };
    const Label labels[] = {
        {kWarning, 0, BOOT_TEXT_WARNING},
        {kPsa, 0, BOOT_TEXT_PSA},
        {kPsa, 0, BOOT_TEXT_PSA_SECOND},
        {kSplash, 0, BOOT_TEXT_PRESS_START},
        {kWarning, FEHashUpper("TITLE"), FEHashUpper("BOOT_WARNING_TITLE")},
        {kRating, FEHashUpper("RATING_CAPTION"), FEHashUpper("BOOT_RATING_PENDING")},
        {kLegal, FEHashUpper("LicenseBlurb"), FEHashUpper("BOOT_LEGAL_1")},
        {kLegal, BOOT_OBJECT_LEGAL_SECOND, FEHashUpper("BOOT_LEGAL_2")},
        {kSplash, FEHashUpper("TAGLINE"), FEHashUpper("BOOT_TAGLINE")},
        {kSplash, BOOT_OBJECT_SPLASH_50HZ, FEHashUpper("BOOT_COPYRIGHT")},
    };
    for (const Label &l : labels)
    {
        if (l.Object == 0) continue;
        // Pushed alone (no screen: the package is not registered with one), the String carries it.
        FEScreenClearRegistrations();
        ASSERT_TRUE(FEngPushPackage(l.Package, nullptr, 0, nullptr));
        for (int i = 0; i < 2; i++) Frame();
        const FEObject *string = FEngFindObject(l.Package, l.Object);
        ASSERT_NE(string, nullptr) << l.Package << " object 0x" << std::hex << l.Object;
        EXPECT_EQ(string->LabelHash, l.Hash) << l.Package << " object 0x" << std::hex << l.Object;
        // A text of its own would be drawn in place of the label's.
        EXPECT_EQ(string->Flags & FE_OBJ_OWN_TEXT, 0u) << l.Package << " object 0x" << std::hex << l.Object;
        FEngPopPackageWithJoy(nullptr);
        Frame();
    }
    for (const char *language : {"ENGLISH", "GERMAN"})
    {
        const LanguageDesc desc = DemoLanguage(language);
        for (const Label &l : labels)
        {
            bool found = false;
            for (const LanguageStringDesc &s : desc.Strings) found = found || (s.Label == l.Hash && !s.Text.empty());
            EXPECT_TRUE(found) << language << ": " << l.Package << " label 0x" << std::hex << l.Hash;
        }
    }
}

} // namespace

namespace
{

// The legal texts appear only through their fades: neither block is seen in the frame the
// package comes in, the first fades in, gives way to the second after 4 s, and the second stays
// until the screen leaves.
TEST_F(BootFlowTest, TheLegalTextsAppearOnlyThroughTheirFades)
{
    Start(false);
    for (int i = 0; i < 5000 && FEngFindMenuScreen(kLegal) == nullptr; i++) Frame();
    BootScreen *legal = Screen(kLegal);
    ASSERT_NE(legal, nullptr);
    const FEObject *first = FEngFindObject(kLegal, FEHashUpper("LicenseBlurb"));
    const FEObject *second = FEngFindObject(kLegal, BOOT_OBJECT_LEGAL_SECOND);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    auto alpha = [](const FEObject *o) {
        FEColor c{};
        FEngGetObjectColor(&c, o);
        return c.a;
    };
    EXPECT_EQ(alpha(first), 0) << "the frame the package came in";
    EXPECT_EQ(alpha(second), 0);
    int firstPeak = 0;
    while (legal->Elapsed() < 4.0f)
    {
        Frame();
        firstPeak = std::max(firstPeak, alpha(first));
        ASSERT_EQ(alpha(second), 0) << "at " << legal->Elapsed() << " s";
    }
    EXPECT_EQ(firstPeak, 255) << "the first block was shown";
    while (legal->Elapsed() < 5.0f) Frame();
    EXPECT_EQ(alpha(first), 0);
    EXPECT_EQ(alpha(second), 255);
}

} // namespace

// The boot-style screens the factory builds by name though no boot list holds them: each, shown in
// place of the sequence's current screen, steps the sequence on when its package says (a movie's
// end, a time, the memory-card check's answer), and not before.
TEST_F(BootFlowTest, TheScreensOutsideTheListsStepOnWhenTheirPackagesSay)
{
    ChunkWriter w;
    for (const char *name : {"LS_PSAMovie.fng", "LS_CertMovie.fng", "LS_Chinese_Health.fng", "MC_Background.fng",
                             "LS_LangSelect.fng"})
    {
        FEngPackageDesc p;
        p.Name = name;
        AddFEngPackageChunk(w, p, false);
    }
    Files.Register(w);
    const FEScreenRow rows[] = {{"LS_PSAMovie.fng", CreatePSAMovie},
                                {"LS_CertMovie.fng", CreateCertMovieScreen},
                                {"LS_Chinese_Health.fng", CreateChineseHealthScreen},
                                {"MC_Background.fng", CreateMemcardNullBackground},
                                {"LS_LangSelect.fng", CreateLanguageSelectScreen}};
    ASSERT_TRUE(FERegisterScreenRows(rows, (int)(sizeof(rows) / sizeof(rows[0]))));
    enum Kick
    {
        MOVIE_END, // the movie-finished message
        TIME,      // frames on the real clock only
        NOTHING,   // stays whatever happens
    };
    const struct
    {
        const char *Package;
        Kick Leaves;
        float AtLeastSeconds; // not before
        bool StaysAfterPress; // accept in its first frame does not step it on
    } cases[] = {
        {"LS_PSAMovie.fng", MOVIE_END, 0.0f, true},  // no memory card to report
        {"LS_CertMovie.fng", MOVIE_END, 0.0f, true},
        {"LS_Chinese_Health.fng", TIME, 5.0f, true},
        {"MC_Background.fng", TIME, 0.0f, false},    // the check answers at once
        {"LS_LangSelect.fng", NOTHING, 0.0f, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Package);
        gFEMovieFinished = gPSASeen = 0;
        Start(false);
        ASSERT_EQ(Showing(), kWarning);
        ASSERT_TRUE(FEngSwitchPackage(kWarning, c.Package, nullptr));
        Frame();
        ASSERT_NE(FEngFindMenuScreen(c.Package), nullptr);
        const int32_t shown = TheFrameClock.RealTime4000;
        FEngSendMessageToPackage(FE_PAD_ACCEPT, c.Package);
        Frame();
        if (c.StaysAfterPress)
            EXPECT_NE(FEngFindMenuScreen(c.Package), nullptr) << "a press stepped it on";
        if (c.Leaves == MOVIE_END)
        {
            for (int i = 0; i < 100; i++) Frame();
            ASSERT_NE(FEngFindMenuScreen(c.Package), nullptr) << "only the movie's end steps it on";
            FEngFindMenuScreen(c.Package)->NotificationMessage(BOOT_MESSAGE_MOVIE_FINISHED, nullptr, 0, nullptr);
            Frame();
            EXPECT_EQ(gFEMovieFinished, 1);
        }
        else
        {
            for (int i = 0; i < 700 && FEngFindMenuScreen(c.Package) != nullptr; i++) Frame();
        }
        Frame();
        if (c.Leaves == NOTHING)
        {
            EXPECT_NE(FEngFindMenuScreen(c.Package), nullptr);
            EXPECT_NE(dynamic_cast<IconScrollerMenu *>(FEngFindMenuScreen(c.Package)), nullptr);
        }
        else
        {
            EXPECT_EQ(FEngFindMenuScreen(c.Package), nullptr) << "it stepped on";
            EXPECT_EQ(Showing(), kRating) << "to the sequence's next screen";
            EXPECT_GE((TheFrameClock.RealTime4000 - shown) * 0.00025f, c.AtLeastSeconds);
        }
        EXPECT_EQ(gPSASeen, std::strcmp(c.Package, "LS_PSAMovie.fng") == 0 ? 1 : 0);
        DestroyBootFlowManager();
        FEngPopPackageWithJoy(nullptr);
        Frame();
    }
}
