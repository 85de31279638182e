// The crib's world map over a career database built here: the regions of the completed stages,
// the entries of a region (its summary, then its events in table order: region 1 takes region 0's
// too, never a D-day event or a track without information, at most 61), accept and Back in the
// creation frame, accept on the summary (silent), the map that loads only where the selection rests for
// 0.3 s, and a confirmed event that sets the race up and unloads the front end.
#include "fe/career/screens/CareerWorldMapScreen.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "audio/AudioNotification.h"
#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/tests/FEngTestObjects.h"
#include "world/TrackInfo.h"
#include "feng/input/FEPadMap.h"
#include "race/rules/RaceParameters.h"
#include "tools/CareerProgressData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using careerscreens::CareerScreensTest;

// The one track number the fixture's events use that has track information; 9999, used for a
// single event, has none. Sharing one track means that whether an event is listed depends on its
// kind, region and position in the table, not on its track.
const int kListedTrack = 4021;

// Builds a small career table in which each listing rule of the map has an event that would break
// the expected list if the rule failed. The tests open the map over it and drive it with pad
// messages, or with direct calls where the clock must not move.
class CareerWorldMapTest : public CareerScreensTest
{
  protected:
    void SetUp() override
    {
        CareerScreensTest::SetUp();
        // Table order matters, because the tests expect a region's entries in the order the events
        // are added here.
        CareerProgressData data;
        // The D-day events on a listed track (they must still stay off the map).
        for (const char *dday : {"DDAY_EVENT_A", "DDAY_EVENT_B"})
            data.AddEvent(dday, 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT).Races[0].TrackNumber = kListedTrack;
        // Region 0 has no page of its own, so these 40 come first in region 1's list.
        for (int i = 0; i < 40; i++)
            data.AddEvent(("R0_" + std::to_string(i)).c_str(), 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT)
                .Races[0].TrackNumber = kListedTrack;
        // Placed between the events of regions 0 and 1, so listing it would shift the R1 entries
        // and fail the key comparison.
        data.AddEvent("NO_INFO", 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT).Races[0].TrackNumber = 9999;
        // With the 40 above this makes 70 candidates for region 1, more than the 61 allowed: R1_0
        // to R1_20 fit and the last nine are left out.
        for (int i = 0; i < 30; i++)
            data.AddEvent(("R1_" + std::to_string(i)).c_str(), 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT)
                .Races[0].TrackNumber = kListedTrack;
        for (int i = 0; i < 3; i++)
        {
            CareerEventRecord &r =
                data.AddEvent(("R2_" + std::to_string(i)).c_str(), 2, CAREER_EVENT_REGULAR, CAREER_RACE_DRAG);
            r.Races[0].TrackNumber = kListedTrack;
            // This flag is what the tests later read back as direction 1, both in the entry's map
            // view and in the race parameters.
            r.Races[0].Flags = 1;
        }
        LoadCareer(data.Write());
        // Two completed stages give two regions; stage 3 is current but not complete, so it adds
        // none.
        TheCareerSaveData.Stages[1].Complete = 1;
        TheCareerSaveData.Stages[2].Complete = 1;
        TheCareerSaveData.CurrentStage = 3;
        LoadPackages({WORLD_MAP_PACKAGE, CRIB_PACKAGE});
    }

    CribWorldMapScreen *OpenMap() { return Open<CribWorldMapScreen>(WORLD_MAP_PACKAGE); }

    // Reduces the list to event keys in display order. The region summary has no event and is
    // given as 0, so an expected list starts with 0.
    static std::vector<uint32_t> Keys(const CribWorldMapScreen &map)
    {
        std::vector<uint32_t> keys;
        for (int i = 0; i < map.EntryCount; i++)
            keys.push_back(map.Entries[i]->Event != nullptr ? map.Entries[i]->Event->Key : 0u);
        return keys;
    }
};

TEST_F(CareerWorldMapTest, RegionOneListsRegionZerosEventsButNeverTheDDayEventsAndAtMost61)
{
    CribWorldMapScreen *map = OpenMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->RegionCount, 2) << "stages 1 and 2 are complete";
    EXPECT_EQ(map->CurrentRegion, 1);
    std::vector<uint32_t> expected = {0};
    // One summary, 40 events of region 0 and 21 of region 1 make the 62 entries checked at the
    // end.
    for (int i = 0; i < 40; i++)
        expected.push_back(bStringHash(("R0_" + std::to_string(i)).c_str()));
    for (int i = 0; i < 21; i++)
        expected.push_back(bStringHash(("R1_" + std::to_string(i)).c_str()));
    EXPECT_EQ(Keys(*map), expected);

    // Changing region rebuilds the entries, so the whole list is compared again and not just the
    // region number.
    Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(map->CurrentRegion, 2);
    expected = {0};
    for (int i = 0; i < 3; i++)
        expected.push_back(bStringHash(("R2_" + std::to_string(i)).c_str()));
    EXPECT_EQ(Keys(*map), expected);
    EXPECT_EQ(map->Entries[1]->MapView.Direction, 1) << "the event's direction";
    Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(map->CurrentRegion, 2) << "the last region row";
    Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_LEFT);
    EXPECT_EQ(map->CurrentRegion, 1);
    EXPECT_EQ(map->EntryCount, 62);
}

TEST_F(CareerWorldMapTest, AcceptAndBackInTheCreationFrameAndAcceptOnTheSummaryDoNothing)
{
    // Built and answered within one clock value.
    ASSERT_TRUE(FEngPushPackage(WORLD_MAP_PACKAGE, nullptr, 1, nullptr));
    // Pushes and dispatches by hand, without running a frame, so that the clock still equals the
    // screen's creation time when the input arrives.
    gFEngine->DispatchMessages();
    CribWorldMapScreen *map = static_cast<CribWorldMapScreen *>(FEngFindMenuScreen(WORLD_MAP_PACKAGE));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->CreationTime, TheFrameClock.RealTime4000);
    // Moves off the summary first: accept is ignored there anyway, so only on an event does the
    // missing dialog prove the creation-frame rule.
    map->StepEntry(1);
    map->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, FEngPortToMask(1), FEngFindPackage(WORLD_MAP_PACKAGE));
    map->HandleMessage(FE_MESSAGE_PAD_BACK, nullptr, 0, FEngFindPackage(WORLD_MAP_PACKAGE));
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(CribWorldMapScreen::LeaveRequested, 0);

    // A single clock unit past creation is enough for input to count, so from here a refused
    // accept is due to the summary.
    TheFrameClock.RealTime4000 += 1;
    map->StepEntry(-1);
    ASSERT_EQ(map->Current, 0);
    const int sounds = GetFrontEndSoundCount();
    map->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, FEngPortToMask(1), FEngFindPackage(WORLD_MAP_PACKAGE));
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "the region summary is not an event";
    EXPECT_EQ(CribWorldMapScreen::LaunchRequested, 0);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds) << "silently";

    map->HandleMessage(FE_MESSAGE_PAD_BACK, nullptr, 0, FEngFindPackage(WORLD_MAP_PACKAGE));
    EXPECT_EQ(CribWorldMapScreen::LeaveRequested, 1);
    // Back only raises the request; the frames that follow carry it out and bring up the crib.
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive(CRIB_PACKAGE)) << "Back leaves for the crib";
}

TEST_F(CareerWorldMapTest, OnlyTheEntryWhereTheSelectionRestsHasItsMapLoaded)
{
    CribWorldMapScreen *map = OpenMap();
    ASSERT_NE(map, nullptr);
    Frames(40);
    ASSERT_NE(map->Map.View, nullptr) << "the summary's map after 0.3 s";
    EXPECT_EQ(map->Map.View->GetMapNumber(), 4500) << "region 1's map";
    // Each step restarts the rest time, so two frames on an entry never reach the delay and the
    // summary's map stays loaded throughout.
    for (int i = 0; i < 10; i++)
    {
        Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_DOWN);
        Frames(2);
        EXPECT_EQ(map->Map.View->GetMapNumber(), 4500) << "passing entry " << i + 1 << " loads nothing";
    }
    ASSERT_EQ(map->Current, 10);
    Frames(6);
    EXPECT_EQ(map->Map.View->GetMapNumber(), 4500) << "0.08 s of rest are not enough";
    Frames(30);
    // Compares addresses: the view shown is the one held by the entry itself, not a copy.
    EXPECT_EQ(map->Map.View, &map->Entries[10]->MapView);
    EXPECT_EQ(map->Map.Wanted, kListedTrack);
    EXPECT_EQ(map->SelectionTime, 0);
}

TEST_F(CareerWorldMapTest, AConfirmedEventUnloadsTheFrontEndWithTheRaceSetAndADeclinedOneStays)
{
    CribWorldMapScreen *map = OpenMap();
    ASSERT_NE(map, nullptr);
    // Right goes to region 2 and down leaves its summary, which selects R2_0, a drag race with
    // direction 1.
    Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_RIGHT);
    Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_DOWN);
    const CareerEventRecord *event = map->CurrentEntry()->Event;
    ASSERT_NE(event, nullptr);

    Send(WORLD_MAP_PACKAGE, FE_MESSAGE_BUTTON_PRESSED, FEngPortToMask(2));
    EXPECT_EQ(gFECurrentDialog.Message[0], WORLD_MAP_MSG_RACE);
    EXPECT_EQ(gFECurrentDialog.BackMessage, WORLD_MAP_MSG_DECLINED);
    EXPECT_EQ(map->Icons.InputOn, 0);
    Send(WORLD_MAP_PACKAGE, WORLD_MAP_MSG_DECLINED);
    Frames(2);
    EXPECT_EQ(map->Icons.InputOn, 1);
    EXPECT_EQ(launchtest::gUnloads, 0);
    // Clears the declined dialog so that the second accept starts with none open.
    FEResetDialogs();

    Send(WORLD_MAP_PACKAGE, FE_MESSAGE_BUTTON_PRESSED, FEngPortToMask(2));
    Send(WORLD_MAP_PACKAGE, WORLD_MAP_MSG_RACE);
    Frames(1);
    EXPECT_EQ(launchtest::gUnloads, 1);
    // The request is cleared once it is served, so a later frame does not launch again.
    EXPECT_EQ(CribWorldMapScreen::LaunchRequested, 0);
    EXPECT_EQ(TheRaceParameters.EventId, kListedTrack);
    EXPECT_EQ(TheRaceParameters.Direction, 1);
    EXPECT_EQ(TheRaceParameters.DragRace, 1);
    // The controller that accepted, port 2, becomes the first player's.
    EXPECT_EQ(TheRaceParameters.PlayerPorts[0], 2);
    EXPECT_EQ(TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP], 1) << "no reward, score or end scene";
    EXPECT_EQ(TheCareerSaveData.IntroState, CAREER_INTRO_DONE);
    EXPECT_EQ(TheCareerSaveData.FindEventEntry(event->Key)->ProgressState, CAREER_PROGRESS_ENGAGED);
}

TEST_F(CareerWorldMapTest, TheRowsShowTheEntrysStateKindLengthBestAndComment)
{
    // Set before the map opens, as is the completed event, so the rows are built from both. 2500 m
    // is 1.553 miles, hence the "1.55" compared below.
    TrackInfo::GetTrackInfo(kListedTrack)->RouteLength = 2500;
    Complete(bStringHash("R0_0"));
    CribWorldMapScreen *map = OpenMap();
    ASSERT_NE(map, nullptr);
    auto label = [](uint32_t i) { return FEngFindString(WORLD_MAP_PACKAGE, WORLD_MAP_OBJ_LABEL_FIRST + i)->LabelHash; };
    auto value = [](uint32_t i) { return FEngFindString(WORLD_MAP_PACKAGE, WORLD_MAP_OBJ_VALUE_FIRST + i); };
    // The summary: empty rows but the region's comment.
    EXPECT_EQ(label(4), FEHashUpper("UI_CRIB_REGION_1_COMMENT"));
    EXPECT_EQ(FEngTestObjects::Text(value(2)), "");

    // Steps count from the summary at 0: R0_0 to R0_39 are entries 1 to 40, so R1_0 is 41. The
    // case that changes region must stay last, since nothing goes back to region 1.
    const struct
    {
        int Steps;        // down from the summary (after a region step when right is set)
        bool Right;
        uint32_t Done;
        uint32_t Kind;
        uint32_t BestLabel;
    } cases[] = {
        {1, false, 0xB1EE4CA9u, 0x268D063Cu, 0x3B4A1ECBu},  // R0_0: a circuit, done
        {41, false, 0xD11ECD79u, 0xBA613729u, 0xDB0C5EFDu}, // R1_0: a sprint
        {1, true, 0xD11ECD79u, 0x40C91BA7u, 0xDB0C5EFDu},   // R2_0: a drag race
    };
    for (const auto &c : cases)
    {
        if (c.Right)
            Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_RIGHT);
        // The selection carries over from the previous case, so it returns to the summary before
        // counting steps.
        while (map->Current > 0)
            map->StepEntry(-1);
        for (int i = 0; i < c.Steps; i++)
            map->StepEntry(1);
        EXPECT_EQ(FEngFindString(WORLD_MAP_PACKAGE, WORLD_MAP_OBJ_VALUE_FIRST + 0)->LabelHash, c.Done) << c.Steps;
        EXPECT_EQ(FEngFindString(WORLD_MAP_PACKAGE, WORLD_MAP_OBJ_VALUE_FIRST + 1)->LabelHash, c.Kind) << c.Steps;
        EXPECT_EQ(label(3), c.BestLabel) << c.Steps;
        // The comment label is named after the track, so all three events share it.
        EXPECT_EQ(label(4), FEHashUpper("LANGUAGE_QR_TRACK_4021_COMMENT")) << c.Steps;
        EXPECT_EQ(FEngTestObjects::Text(value(2)).substr(0, 4), "1.55") << "2.5 km in miles";
    }
}

} // namespace
