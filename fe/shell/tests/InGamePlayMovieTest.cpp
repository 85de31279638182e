// The in-game movie screen on the demo's packages and movies: a queue of one movie ends after
// it and runs its end action; accept in a movie's first half second does nothing, later it skips
// to the next name; a movie whose file is missing is over at once; with movies switched off no
// player is made and the package's screens hear the movie finished at once; a movie queued over
// the loading screen leaves it up when it ends.
#include "base/core/SysFileSystem.h"
#include "base/core/tests/TempFolder.h"
#include "fe/shell/tests/DemoMovieFolder.h"
#include "fe/shell/InGamePlayMovie.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEObject.h"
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
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

int sSponsorUpdates;
int sOpens;
bool (*sOpen)(const char *);

struct PlayMovie : ::testing::Test
{
    TempFolder Folder;
    FEngTestFiles Files;
    float SavedStep = 0.0f;

    void SetUp() override
    {
        ASSERT_TRUE(Folder.Make("igmovie"));
        // The demo's two queue movies, written once for every case.
        static std::vector<DemoFile> files;
        if (files.empty())
        {
            AppendDemoMovieFiles(files);
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [](const DemoFile &f) {
                                           return f.Name != "MOVIES\\scene01.vp6" && f.Name != "MOVIES\\DriftTut.vp6";
                                       }),
                        files.end());
        }
        ASSERT_EQ(files.size(), 2u);
        ASSERT_TRUE(UseDemoMovieFolder(Folder.Root, files));
        // The player's opens are counted.
        sOpens = 0;
        sOpen = gMoviePlayerLinks.Open;
        gMoviePlayerLinks.Open = [](const char *name) {
            sOpens++;
            return sOpen(name);
        };
        InitFrontEndEngine();
        ChunkWriter w;
        for (const char *package : {IG_PLAY_MOVIE_PACKAGE, LOADING_SCREEN_PACKAGE, "UI_Main.fng"})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{IG_PLAY_MOVIE_PACKAGE, CreateInGamePlayMovie}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        SavedStep = TheFrameClock.TimeStep;
        TheFrameClock.TimeStep = 1.0f / 60.0f;
        gGameFlowLinks.GetState = [] { return (int)GAME_FLOW_STATE_IN_FRONTEND; };
        sSponsorUpdates = 0;
        gMovieScreenLinks.UpdateSponsorCareer = [] { sSponsorUpdates++; };
        gMoviesSwitchedOff = 0;
        gMovieQueueFinished = 0;
        TheMovieSceneList.Clear();
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        MoviePlayerStop();
        SetMoviePlaying(false);
        ResetMoviePlayerLinks();
        ResetMovieScreenLinks();
        ResetGameFlowLinks();
        gMoviesSwitchedOff = 0;
        TheMovieSceneList.Clear();
        TheFrameClock.TimeStep = SavedStep;
        SysFileSystemShutdown();
    }
    static void Frame()
    {
        FrontEndTick();
        gFEngine->DispatchMessages();
    }
    // Queues the names with the end action and brings the movie package up.
    static void Queue(int action, std::initializer_list<const char *> names)
    {
        TheMovieSceneList.Clear();
        TheMovieSceneList.Mode = action;
        for (const char *n : names)
            TheMovieSceneList.Add(n);
        ASSERT_TRUE(FEngPushPackage(IG_PLAY_MOVIE_PACKAGE, nullptr, 1, nullptr));
    }
    static InGamePlayMovie *Screen()
    {
        return static_cast<InGamePlayMovie *>(FEngFindMenuScreen(IG_PLAY_MOVIE_PACKAGE));
    }
    static std::string MovieName()
    {
        FEObject *movie = FEngFindObject(IG_PLAY_MOVIE_PACKAGE, IG_MOVIE_OBJECT);
        return movie != nullptr && movie->MovieName != nullptr ? movie->MovieName : "";
    }
    static bool Up() { return FEngIsPackageActive(IG_PLAY_MOVIE_PACKAGE); }
    // Frames until the package leaves (at most the bound); the frames run.
    static int RunUntilGone(int bound)
    {
        int frames = 0;
        while (Up() && frames < bound)
        {
            Frame();
            frames++;
        }
        return frames;
    }
};

TEST_F(PlayMovie, AQueueOfOneMovieEndsAfterItAndRunsItsEndAction)
{
    Queue(MOVIE_MODE_TUTORIAL, {"DriftTut"});
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(MovieName(), "DriftTut");
    EXPECT_TRUE(MoviePlayerIsPlaying()) << "the package's movie starts with it";
    EXPECT_EQ(sOpens, 1);
    const int frames = RunUntilGone(600);
    // The movie is a second long: the package goes in the frames just after it.
    EXPECT_GE(frames, 58);
    EXPECT_LE(frames, 70);
    EXPECT_FALSE(Up());
    EXPECT_FALSE(MoviePlayerIsPlaying());
    EXPECT_EQ(gMovieQueueFinished, 1);
    EXPECT_EQ(sSponsorUpdates, 1) << "end action 1 reports the movie to the career";
    EXPECT_EQ(sOpens, 1) << "no second movie";
}

TEST_F(PlayMovie, AcceptInTheFirstHalfSecondDoesNothingThenSkipsToTheNextName)
{
    Queue(MOVIE_MODE_NAMED_SCENE, {"scene01", "DriftTut"});
    ASSERT_EQ(MovieName(), "scene01");
    for (int frame = 0; frame < 27; frame++) // 0.45 s
        Frame();
    Screen()->HandleMessage(FE_PAD_ACCEPT, nullptr, 0, nullptr);
    Screen()->HandleMessage(FE_PAD_START, nullptr, 0, nullptr);
    EXPECT_EQ(MovieName(), "scene01") << "too early to skip";
    EXPECT_EQ(sOpens, 1);
    for (int frame = 0; frame < 6; frame++) // past 0.5 s
        Frame();
    Screen()->HandleMessage(FE_PAD_ACCEPT, nullptr, 0, nullptr);
    EXPECT_EQ(MovieName(), "DriftTut") << "the next name plays";
    EXPECT_EQ(sOpens, 2);
    EXPECT_TRUE(MoviePlayerIsPlaying());
    EXPECT_TRUE(Up());
    Screen()->HandleMessage(FE_PAD_START, nullptr, 0, nullptr);
    EXPECT_EQ(gMovieQueueFinished, 1) << "start skips the last movie: the queue is done";
    Frame();
    EXPECT_FALSE(Up());
    EXPECT_EQ(sSponsorUpdates, 0) << "end action 4 leaves the career alone";
}

TEST_F(PlayMovie, AMissingMovieFileIsOverAtOnce)
{
    Queue(MOVIE_MODE_NAMED_SCENE, {"NoSuchMovie"});
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->Finished, 1) << "the screen heard the movie finished in the push itself";
    EXPECT_EQ(gMovieQueueFinished, 1);
    EXPECT_FALSE(MoviePlayerIsPlaying());
    Frame();
    EXPECT_FALSE(Up());
}

TEST_F(PlayMovie, WithMoviesSwitchedOffNoPlayerIsMade)
{
    gMoviesSwitchedOff = 1;
    Queue(MOVIE_MODE_NAMED_SCENE, {"DriftTut", "scene01"});
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(sOpens, 0);
    EXPECT_FALSE(MoviePlayerIsPlaying());
    EXPECT_EQ(Screen()->Finished, 1) << "both movies finished at once";
    EXPECT_EQ(TheMovieSceneList.Next, 2);
    Frame();
    EXPECT_FALSE(Up());
    EXPECT_EQ(sOpens, 0);
}

TEST_F(PlayMovie, AMovieQueuedOverTheLoadingScreenLeavesItUp)
{
    ASSERT_TRUE(FEngPushPackage(LOADING_SCREEN_PACKAGE, nullptr, 1, nullptr));
    PlayInGameMovie(nullptr, "DriftTut");
    ASSERT_TRUE(Up());
    EXPECT_GT(FEngGetStackIndex(IG_PLAY_MOVIE_PACKAGE), FEngGetStackIndex(LOADING_SCREEN_PACKAGE)) << "over it";
    EXPECT_EQ(TheMovieSceneList.Mode, MOVIE_MODE_OVER_LOADING);
    EXPECT_EQ(MovieName(), "DriftTut");
    RunUntilGone(600);
    EXPECT_FALSE(Up());
    EXPECT_TRUE(IsLoadingScreenActive());
    EXPECT_EQ(sSponsorUpdates, 1);
}

TEST_F(PlayMovie, AQueuedMovieTakesThePlaceOfThePackageItLeaves)
{
    ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
    const std::string longName(100, 'm');
    PlayInGameMovie("UI_Main.fng", longName.c_str());
    EXPECT_LT(FEngGetStackIndex("UI_Main.fng"), 0);
    EXPECT_TRUE(Up());
    EXPECT_EQ(TheMovieSceneList.Count, 1);
    EXPECT_EQ(std::string(TheMovieSceneList.Names[0]), longName.substr(0, 63)) << "cut to 63 characters";
}

} // namespace

namespace
{

// The coordinator's queue, oldest first, as (kind, value) pairs.
std::vector<std::pair<int, int>> Queued(RaceCoordinator &rc)
{
    std::vector<std::pair<int, int>> out;
    for (RCQueuedMessage *m = rc.Queue.GetHead(); m != rc.Queue.EndOfList(); m = m->GetNext())
        out.emplace_back(m->Kind, m->Value);
    return out;
}

// What each end action asks of the race: 1 closes the engage screen (screen exit 1) and then leaves
// the engage, 2 resumes a paused race or else quits it, 4 quits.
TEST(MovieEndActions, EachActionQueuesItsRaceMessagesInOrder)
{
    struct Case
    {
        const char *Name;
        int Action;
        int State;
        std::vector<std::pair<int, int>> Expected;
    } cases[] = {
        {"engage scene", MOVIE_MODE_TUTORIAL, RCSTATE_NONE,
         {{RC_MESSAGE_SCREEN_EXIT, 1}, {RCMSG_ENGAGE_EXIT, 0}}},
        {"over the loading, not paused", MOVIE_MODE_OVER_LOADING, RCSTATE_NONE, {{RCMSG_QUIT, 0}}},
        {"named scene", MOVIE_MODE_NAMED_SCENE, RCSTATE_NONE, {{RCMSG_QUIT, 0}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        RaceCoordinator rc;
        rc.State = c.State;
        TheRaceCoordinator = &rc;
        RunMovieEndAction(c.Action);
        TheRaceCoordinator = nullptr;
        EXPECT_EQ(Queued(rc), c.Expected);
        if (c.Action == MOVIE_MODE_TUTORIAL)
            EXPECT_EQ(rc.LastScreenExit, 1);
    }
}

} // namespace
