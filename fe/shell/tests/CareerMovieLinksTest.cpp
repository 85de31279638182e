// The career's side of the movie screen's end actions: after an engage scene the event the
// player engaged begins once; outside career mode or with nothing engaged the career stays.
#include "base/StringHash.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/shell/CareerMovieLinks.h"
#include "fe/shell/InGamePlayMovie.h"
#include "fe/shell/MovieScreenLinks.h"
#include "feng/FEDatabase.h"
#include "medialib/FrontEndMovie.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerProgressData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Builds a one-event career in memory, runs movie end actions against it and reads the outcome
// from the global save data. SetUp loads the database from Bytes, resets the save data and
// notifier, then installs the career's links; the tests choose the game mode and SelectedEvent
// before they trigger an action. EngagedEvent, RacesEngaged and the event's progress state show
// whether the event began. Since these globals outlive a test, TearDown resets the links, unloads
// the database and restores the game mode.
class CareerMovieLinks : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SavedMode = TheFEDatabase.GameMode;
        Data.AddEvent("SCENE_SPRINT", 0, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
        Bytes = Data.Write();
        PassFirstCareerDatabase();
        // Unload in TearDown gets this same pointer, so Bytes must not be resized or reassigned
        // while the database is loaded.
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)Bytes.data()));
        TheCareerSaveData = CareerSaveData();
        TheCareerNotifier = CareerNotifier();
        TheCareerSaveData.Reset(false);
        InstallCareerMovieLinks();
    }
    void TearDown() override
    {
        ResetMovieScreenLinks();
        CareerDatabase::Unload((bChunk *)Bytes.data());
        TheCareerSaveData = CareerSaveData();
        TheCareerNotifier = CareerNotifier();
        TheFEDatabase.GameMode = SavedMode;
    }
    static const CareerEventRecord *Sprint() { return FindCareerRecord(bStringHash("SCENE_SPRINT")); }
    static int ProgressOfSprint()
    {
        // A null entry becomes -1, so a missing entry shows up as a failed comparison instead of a
        // crash.
        const CareerEventEntry *e = TheCareerSaveData.FindOrAddEventEntry(bStringHash("SCENE_SPRINT"));
        return e != nullptr ? e->ProgressState : -1;
    }
    CareerProgressData Data;
    std::vector<uint8_t> Bytes;
    int32_t SavedMode = 0;
};

TEST_F(CareerMovieLinks, TheEngagedEventBeginsOnceAfterItsScene)
{
    ASSERT_NE(Sprint(), nullptr);
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    TheCareerSaveData.SelectedEvent = Sprint();
    RunMovieEndAction(MOVIE_MODE_TUTORIAL);
    EXPECT_EQ(TheCareerSaveData.EngagedEvent, Sprint());
    EXPECT_EQ(ProgressOfSprint(), CAREER_PROGRESS_ENGAGED);
    EXPECT_EQ(TheCareerSaveData.RacesEngaged, 1);
    RunMovieEndAction(MOVIE_MODE_OVER_LOADING);
    EXPECT_EQ(TheCareerSaveData.RacesEngaged, 1) << "an event already begun is not begun again";
}

TEST_F(CareerMovieLinks, OutsideTheCareerOrWithNothingEngagedTheCareerStays)
{
    // Each row lacks one condition: the first has an event selected but the wrong mode, the second
    // the right mode but no event.
    struct Case
    {
        const char *Name;
        int32_t Mode;
        bool Selected;
    } cases[] = {
        {"quick race", GAME_MODE_QUICK_RACE, true},
        {"career, nothing engaged", GAME_MODE_CAREER, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        TheFEDatabase.GameMode = c.Mode;
        TheCareerSaveData.SelectedEvent = c.Selected ? Sprint() : nullptr;
        // Calls the installed link directly, so no movie mode plays a part. The save data is not
        // reset between rows, so a begun event would also fail the next row.
        gMovieScreenLinks.UpdateSponsorCareer();
        EXPECT_EQ(TheCareerSaveData.EngagedEvent, nullptr);
        EXPECT_EQ(TheCareerSaveData.RacesEngaged, 0);
    }
}

} // namespace
