// The trailers on the demo's packages and trailer movies: each row plays its own trailer (told
// apart by their lengths) and the screen goes back to the options when it ends; back during the
// movie returns at once and brings the garage scene back; a trailer that cannot be opened returns
// at once.
#include "base/core/SysFileSystem.h"
#include "base/core/tests/TempFolder.h"
#include "fe/shell/tests/DemoMovieFolder.h"
#include "fe/shell/TrailersScreen.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "medialib/FrontEndMovie.h"
#include "medialib/MoviePlayer.h"
#include "medialib/MoviePlayerLinks.h"
#include "medialib/movie/FrontEndPlayer.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoTrailers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// Each test starts with a fresh engine, its own folder of demo movies and the three packages
// registered. The step is pinned to 1/60 s so that ticks can be converted to movie pictures, and
// the globals changed here are put back in TearDown.
struct Trailers : ::testing::Test
{
    TempFolder Folder;
    FEngTestFiles Files;
    float SavedStep = 0.0f;

    void SetUp() override
    {
        ASSERT_TRUE(Folder.Make("trailers"));
        std::vector<DemoFile> files;
        AppendDemoTrailerMovies(files);
        ASSERT_TRUE(UseDemoMovieFolder(Folder.Root, files));
        InitFrontEndEngine();
        ChunkWriter w;
        for (const char *package : {TRAILERS_PACKAGE, TRAILERS_RETURN_PACKAGE, TRAILERS_GARAGE_PACKAGE})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        FEScreenClearRegistrations();
        // Only the trailers package gets a screen class. The options and garage packages open
        // without one, so Choose has to call the row's Act itself.
        const FEScreenRow rows[] = {{TRAILERS_PACKAGE, CreateTrailersScreen}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        SavedStep = TheFrameClock.TimeStep;
        TheFrameClock.TimeStep = 1.0f / 60.0f;
        gCurrentTrailer = nullptr;
    }
    void TearDown() override
    {
        // Packages are popped while the engine is still up, and their files are cleared only after
        // the engine has shut down.
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        MoviePlayerStop();
        SetMoviePlaying(false);
        ResetMoviePlayerLinks();
        TheFrameClock.TimeStep = SavedStep;
        SysFileSystemShutdown();
        gCurrentTrailer = nullptr;
    }
    static void Frame()
    {
        // The tick comes before the dispatch, so a message queued during the tick is delivered in
        // the same frame.
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
    // Presses a trailer row on the options and opens the trailers screen as the page does.
    static void Choose(FETrailerRow &row)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests check
        // the screen's state again afterwards.
        ASSERT_TRUE(row.Act(TRAILERS_RETURN_PACKAGE, FE_BUTTON_PRESSED));
        ASSERT_TRUE(FEngPushPackage(TRAILERS_PACKAGE, nullptr, 1, nullptr));
    }
    // Tells whether the trailers package is up, which is not the same as the movie running;
    // MoviePlayerIsPlaying answers that.
    static bool Playing() { return FEngIsPackageActive(TRAILERS_PACKAGE); }
    static const char *MovieName()
    {
        // A missing object and a missing name both give an empty string, which matches no
        // trailer's name.
        FEObject *movie = FEngFindObject(TRAILERS_PACKAGE, TRAILERS_MOVIE_OBJECT);
        return movie != nullptr && movie->MovieName != nullptr ? movie->MovieName : "";
    }
};

TEST_F(Trailers, EachRowPlaysItsOwnTrailerToItsEnd)
{
    // The loop indexes the demo's tables and the rows with the same i, so the counts must agree. A
    // larger TRAILER_COUNT needs another row in the array below, or its last entries would be
    // null.
    ASSERT_EQ(DEMO_TRAILER_COUNT, TRAILER_COUNT);
    TONightGrid first;
    TOHarbourRush second;
    TOSkylineCircuit third;
    FETrailerRow *rows[TRAILER_COUNT] = {&first, &second, &third};
    for (int i = 0; i < TRAILER_COUNT; i++)
    {
        SCOPED_TRACE(i);
        // The framework has already run SetUp once, so each pass first undoes the previous one.
        // The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        EXPECT_STREQ(kTrailerNames[i], kDemoTrailerNames[i]) << "the demo writes the rows' movies";
        Choose(*rows[i]);
        ASSERT_TRUE(Playing());
        EXPECT_STREQ(MovieName(), kTrailerNames[i]);
        EXPECT_TRUE(MoviePlayerIsPlaying());
        // Thirty pictures a second, sixty ticks a second: the movie's length tells which it is.
        int ticks = 0;
        // The limit of 400 ticks turns a movie that never ends into a failure instead of a hang.
        while (Playing() && ticks < 400)
        {
            Frame();
            ticks++;
        }
        EXPECT_FALSE(Playing());
        // The test never pushes the options package itself, so finding it active shows that the
        // trailers screen opened it.
        EXPECT_TRUE(FEngIsPackageActive(TRAILERS_RETURN_PACKAGE));
        // At two ticks a picture, a movie of 50 pictures must take 98 to 106 ticks. Two trailers
        // can be told apart this way only if their lengths differ by at least five pictures.
        EXPECT_GE(ticks, 2 * kDemoTrailerFrames[i] - 2);
        EXPECT_LE(ticks, 2 * kDemoTrailerFrames[i] + 6);
    }
}

TEST_F(Trailers, BackDuringTheMovieReturnsWithTheGarage)
{
    // The garage goes in first so that the options lie over it, and both are up before the trailer
    // is chosen.
    ASSERT_TRUE(FEngPushPackage(TRAILERS_GARAGE_PACKAGE, nullptr, 0, nullptr));
    ASSERT_TRUE(FEngPushPackage(TRAILERS_RETURN_PACKAGE, nullptr, 1, nullptr));
    Frame();
    TOHarbourRush row;
    Choose(row);
    Frame();
    ASSERT_TRUE(Playing());
    EXPECT_FALSE(FEngIsPackageActive(TRAILERS_GARAGE_PACKAGE)) << "taken down for the movie";
    FEngSendMessageToPackage(FE_PAD_BACK, TRAILERS_PACKAGE);
    for (int i = 0; i < 3; i++)
        Frame();
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(MoviePlayerIsPlaying());
    EXPECT_TRUE(FEngIsPackageActive(TRAILERS_RETURN_PACKAGE));
    EXPECT_TRUE(FEngIsPackageActive(TRAILERS_GARAGE_PACKAGE));
}

TEST_F(Trailers, AnUnopenableTrailerReturnsAtOnce)
{
    // No movie of this name is among the demo files, yet the row's press is still taken and the
    // screen still opens; the failure shows only once the movie is to start.
    FETrailerRow missing("NoSuchTrailer", true);
    Choose(missing);
    Frame();
    Frame();
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(FEngIsPackageActive(TRAILERS_RETURN_PACKAGE));
}

} // namespace
