// The career screens built over careers read from damaged save blocks (the garage fuzz seeds'
// career with bytes overwritten from a fixed pseudo-random sequence): the crib offers its items by
// the stage it reads, the world map lists at most 61 events in a region it can reach and its steps
// stay within its regions and entries; the rewards menu, the sponsor gallery, the sponsor popup and
// screen, the status frame and its pages, the car lot and the crib's car select keep their lists,
// pages and positions within their bounds; every screen takes the pad's messages and frames
// without harm.
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "base/StringHash.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/screens/CareerStatusScreens.h"
#include "fe/career/screens/CareerWorldMapScreen.h"
#include "fe/career/screens/CribRewardScreens.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/career/screens/SponsorScreens.h"
#include "fe/career/screens/SponsorStatusScreens.h"
#include "fe/career/screens/StartCareerScreen.h"
#include "fe/career/screens/UICareerCarLot.h"
#include "fe/career/screens/UICareerCribCarSelect.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "fe/garage/CarSelectList.h"
#include "feng/FEMessages.h"
#include "feng/GarageSelection.h"
#include "feng/input/FEPadMessages.h"
#include "feng/widgets/IconOption.h"
#include "race/coordinator/RaceCoordinator.h"
#include "tools/DemoCareerSponsorData.h"
#include "tools/DemoGarageData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using careerscreens::CareerScreensTest;

// Expected counts are worked out from TheCareerSaveData after the read, not from what was written,
// because the damage may have changed a stage, a completion flag or a sponsor on the way.
class CareerScreensOverLoadedCareersTest : public CareerScreensTest
{
  protected:
    void SetUp() override
    {
        CareerScreensTest::SetUp();
        LoadPackages({CRIB_PACKAGE, START_CAREER_PACKAGE, WORLD_MAP_PACKAGE});
    }

    // A career's save block as the garage fuzz seeds write one (entries in every progress state,
    // a stage, its completed stages and sponsors signed in some stages by the seed), with 32 of
    // its bytes then overwritten from a fixed linear congruential sequence, read into a fresh
    // career.
    static void ReadDamagedCareer(uint32_t seed)
    {
        // The object outlives the call, so it is cleared and reset for each seed; otherwise
        // entries and sponsors of the previous seed would be written again.
        static CareerSaveData career;
        career = CareerSaveData();
        career.Reset(false);
        // Fills keys 0x9000 to 0x9027, with the progress states running from 0 to 5 and starting
        // over: entry 7 gets state 1.
        for (uint32_t k = 0; k < 40; k++)
            career.FindOrAddEventEntry(0x9000u + k)->ProgressState = (uint8_t)(k % 6);
        career.CurrentStage = (int32_t)(seed % CAREER_STAGES);
        // Stage r takes bit r % 4 of the seed. Seed 5 has bits 0 and 2 set, so stages 2 and 4 are
        // complete while 1 and 3 are not. Stage 0 is left out.
        for (int r = 1; r < CAREER_STAGES; r++)
            career.Stages[r].Complete = (uint8_t)((seed >> (r % 4)) & 1);
        // Signs every third stage, shifted by the seed: seed 1 signs stages 2 and 5 among others,
        // with demo names 2 and 1.
        for (int r = 0; r < CAREER_STAGES; r++)
            if (((seed + (uint32_t)r) % 3) == 0)
                career.Stages[r].Sponsors[0] = FindSponsorByName(bStringHash(kDemoSponsorNames[r % 4]));
        std::vector<uint8_t> block(CAREER_SAVE_BLOCK_SIZE);
        career.WriteBlock(block.data());
        // Unsigned arithmetic wraps, so a seed gives the same sequence on every platform and a
        // failing seed can be run again.
        uint32_t x = seed * 2654435761u + 1u;
        for (int i = 0; i < 32; i++)
        {
            x = x * 1664525u + 1013904223u;
            // The modulo keeps the position inside the block, and the new value is the top byte of
            // the same number. Positions can repeat and a byte can be given the value it had, so
            // 32 is the most that can change.
            block[(x >> 8) % block.size()] = (uint8_t)(x >> 24);
        }
        // The career the screens use is reset before the read, so nothing left by the previous
        // seed's screens mixes with the damaged block.
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
        TheCareerSaveData.ReadBlock(block.data(), (int)block.size());
    }

    // Sends the whole list in order and then repeats it, so two messages with a count of 3
    // alternate instead of coming in two runs of three.
    static void Pad(const char *package, std::initializer_list<uint32_t> messages, int times)
    {
        for (int i = 0; i < times; i++)
            for (uint32_t m : messages)
                Send(package, m);
    }

    // The sponsor, status and car screens' packages and rows, and a garage of three demo cars the
    // dealer sells in the career slots (the damaged career keeps the current slot it read).
    void LoadSponsorStatusAndCarScreens()
    {
        for (int i = 0; i < DEMO_CAREER_SPONSOR_PACKAGES; i++)
            Files.Add(DemoFrontEndPackageDesc(kDemoCareerSponsorPackages[i]));
        const FEScreenRow *rows = nullptr;
        // The call sets the row pointer and returns how many rows it points to, so it has to come
        // before the registration.
        const int count = GetCareerSponsorAndLotScreenRows(&rows);
        ASSERT_TRUE(FERegisterScreenRows(rows, count));
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage = PlayerGarage();
        int cars = 0;
        for (int t = 0; t < CAR_TYPE_COUNT && cars < 3; t++)
        {
            const CarTypeInfo *type = GetCarTypeInfoByIndex(t);
            if (type == nullptr || type->Name[0] == '\0' || type->IsTraffic() || (type->FrontEndFlags & 2) == 0)
                continue;
            // The counter moves only for accepted types, so the entries fill without gaps and get
            // the keys 100, 101 and 102.
            StockCarEntry &car = garage.StockCars[cars];
            car.Key = 100 + (uint32_t)cars;
            car.State = 1;
            car.Status = 8;
            car.CarTypeIndex = t;
            cars++;
        }
        ASSERT_EQ(cars, 3);
        // The cars and their number are set before the career slots are made, and the links come
        // last.
        garage.NumStockCars = cars;
        garage.InitCareerSlots();
        garage.LinkCars();
        GarageSelection::SetSlot(0, 0);
    }

    void TearDown() override
    {
        TheFEDatabase.Profiles[0].Garage = PlayerGarage();
        // The coordinator is a local of the test and is already destroyed here. The pointer is
        // cleared before the base class pops packages that are still open, so none of their
        // screens can follow it.
        TheRaceCoordinator = nullptr;
        CareerScreensTest::TearDown();
    }

    // The car lot and the crib's car select also need the init message before they are driven.
    // Open casts without checking, so T must be the class registered for the package.
    template <typename T> T *OpenReady(const char *package)
    {
        T *screen = Open<T>(package);
        if (screen != nullptr)
            screen->NotificationMessage(FE_MESSAGE_INIT_COMPLETE, nullptr, 1, nullptr);
        return screen;
    }

    // Dialogs are reset first, so a question the screen left unanswered does not stay up for the
    // next one. The frame after the pop lets the removal take effect.
    static void Close(const char *package)
    {
        FEResetDialogs();
        FEngPopPackage(package);
        Frames(1);
    }
};

TEST_F(CareerScreensOverLoadedCareersTest, EachScreenIsBuiltAndDrivenOverDamagedCareers)
{
    // These count how often each kind of career turns up, so the test fails if the seeds stop
    // covering one of them.
    int withMap = 0, withoutMap = 0, manyRegions = 0;
    for (uint32_t seed = 1; seed <= 24; seed++)
    {
        SCOPED_TRACE(seed);
        ReadDamagedCareer(seed);
        const int stage = TheCareerSaveData.CurrentStage;
        // The stage's own bytes may be among those overwritten, yet the value read must still be a
        // valid stage, as the expectations below are derived from it.
        ASSERT_GE(stage, 0);
        ASSERT_LT(stage, CAREER_STAGES);

        uiCareerCrib *crib = Open<uiCareerCrib>(CRIB_PACKAGE);
        ASSERT_NE(crib, nullptr);
        EXPECT_EQ(crib->Scroller.Count(), stage >= CRIB_WORLD_MAP_FIRST_STAGE ? 8 : 7);
        // Nine presses are more than the eight items the crib can have, so the selection is pushed
        // past the end in both directions.
        Pad(CRIB_PACKAGE, {FE_MESSAGE_PAD_RIGHT}, 9);
        Pad(CRIB_PACKAGE, {FE_MESSAGE_PAD_LEFT}, 9);
        Frames(3);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);

        UIStartCareer *start = Open<UIStartCareer>(START_CAREER_PACKAGE);
        ASSERT_NE(start, nullptr);
        Pad(START_CAREER_PACKAGE, {FE_MESSAGE_PAD_RIGHT, FE_MESSAGE_ICON_STOP_DIM}, 3);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);

        CribWorldMapScreen *map = Open<CribWorldMapScreen>(WORLD_MAP_PACKAGE);
        ASSERT_NE(map, nullptr);
        int regions = 0;
        // Counts completed stages from 1 up to the first gap: with 1, 2 and 4 complete the result
        // is 2. The first condition keeps the stage number asked for below CAREER_STAGES.
        while (regions + 1 < CAREER_STAGES && TheCareerSaveData.GetStageCompleteFlag(regions + 1))
            regions++;
        EXPECT_EQ(map->RegionCount, regions);
        (stage >= CRIB_WORLD_MAP_FIRST_STAGE ? withMap : withoutMap)++;
        manyRegions += regions >= 2 ? 1 : 0;
        // There are at most CAREER_STAGES - 1 regions, so the last presses to the right are made
        // with no region left to go to.
        for (int step = 0; step < CAREER_STAGES + 1; step++)
        {
            Pad(WORLD_MAP_PACKAGE, {FE_MESSAGE_PAD_DOWN}, 5);
            Frames(2);
            EXPECT_LE(map->EntryCount, WORLD_MAP_MAX_ENTRIES);
            EXPECT_GE(map->EntryCount, 1) << "the region summary at least";
            EXPECT_LT(map->Current, map->EntryCount);
            EXPECT_GE(map->CurrentRegion, 1);
            // Without a completed stage the map still stands on region 1, so the upper bound is
            // never below 1.
            EXPECT_LE(map->CurrentRegion, regions > 0 ? regions : 1);
            Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_RIGHT);
        }
        // As many presses as there are stages is enough to come back from the last region, so the
        // map must end on region 1.
        Pad(WORLD_MAP_PACKAGE, {FE_MESSAGE_PAD_LEFT, FE_MESSAGE_PAD_UP}, CAREER_STAGES);
        Frames(10);
        EXPECT_EQ(map->CurrentRegion, 1);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
    // The sequence reaches both kinds of crib and a world map of several regions.
    EXPECT_GT(withMap, 0);
    EXPECT_GT(withoutMap, 0);
    EXPECT_GT(manyRegions, 0);
}

TEST_F(CareerScreensOverLoadedCareersTest, SponsorStatusAndCarScreensKeepTheirBoundsOverDamagedCareers)
{
    LoadSponsorStatusAndCarScreens();
    RaceCoordinator coordinator;
    TheRaceCoordinator = &coordinator;
    int signedSome = 0, oneTab = 0;
    for (uint32_t seed = 1; seed <= 24; seed++)
    {
        SCOPED_TRACE(seed);
        ReadDamagedCareer(seed);
        const int stage = TheCareerSaveData.CurrentStage;
        ASSERT_GE(stage, 0);
        ASSERT_LT(stage, CAREER_STAGES);
        const SponsorRecord *signedSponsors[CAREER_STAGES];
        const int signedCount = CollectSignedSponsors(signedSponsors, CAREER_STAGES);
        // Only stages 0 up to the current one count, so stage 3 allows at most four sponsors. This
        // also keeps the result within the array.
        EXPECT_LE(signedCount, stage + 1) << "one signed sponsor a stage at most";
        signedSome += signedCount > 0 ? 1 : 0;

        uiCribRewardOptionsMain *menu = Open<uiCribRewardOptionsMain>(CRIB_REWARD_OPTIONS_PACKAGE);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Scroller.Count(), 3);
        // The item opens for a sponsor signed in any stage; the gallery shows those up to the current one.
        EXPECT_EQ(menu->Scroller.ItemAt(3)->Locked, TheCareerSaveData.CountSignedStages() == 0 ? 1 : 0);
        Pad(CRIB_REWARD_OPTIONS_PACKAGE, {FE_MESSAGE_PAD_RIGHT}, 4);
        Pad(CRIB_REWARD_OPTIONS_PACKAGE, {FE_MESSAGE_PAD_LEFT}, 4);
        Frames(2);
        Close(CRIB_REWARD_OPTIONS_PACKAGE);

        uiCribReward_Sponsors *gallery = Open<uiCribReward_Sponsors>(CRIB_REWARD_SPONSORS_PACKAGE);
        ASSERT_NE(gallery, nullptr);
        // The gallery can be empty even though the menu item is open, when the only signed sponsor
        // belongs to a later stage.
        EXPECT_EQ(gallery->Scroller.Count(), signedCount);
        // At most CAREER_STAGES sponsors can be listed, so one press more tries to step past the
        // last.
        Pad(CRIB_REWARD_SPONSORS_PACKAGE, {FE_MESSAGE_PAD_RIGHT}, CAREER_STAGES + 1);
        Pad(CRIB_REWARD_SPONSORS_PACKAGE, {FE_MESSAGE_PAD_LEFT}, CAREER_STAGES + 1);
        Frames(2);
        Close(CRIB_REWARD_SPONSORS_PACKAGE);

        uiSponsorPopup *popup = Open<uiSponsorPopup>(SPONSOR_POPUP_PACKAGE);
        ASSERT_NE(popup, nullptr);
        Pad(SPONSOR_POPUP_PACKAGE, {FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_BACK}, 2);
        Frames(2);
        Close(SPONSOR_POPUP_PACKAGE);

        const float limit = GetSponsorOfferLimit();
        // The limit is computed from the damaged career; this check fails for infinity as well as
        // for NaN.
        EXPECT_TRUE(std::isfinite(limit)) << limit;
        uiSponsorsMain *offers = Open<uiSponsorsMain>(SPONSOR_SCREEN_PACKAGE);
        ASSERT_NE(offers, nullptr);
        EXPECT_LE(offers->Scroller.Count(), (int)CAREER_STAGE_SPONSORS);
        // Compares two truth values: there is no current sponsor exactly when the list of offers
        // is empty.
        EXPECT_EQ(offers->GetCurrentSponsor() == nullptr, offers->Scroller.Count() == 0);
        Pad(SPONSOR_SCREEN_PACKAGE, {FE_MESSAGE_PAD_RIGHT}, CAREER_STAGE_SPONSORS + 1);
        Pad(SPONSOR_SCREEN_PACKAGE, {FE_MESSAGE_PAD_LEFT}, CAREER_STAGE_SPONSORS + 1);
        Send(SPONSOR_SCREEN_PACKAGE, FE_MESSAGE_PAD_ACCEPT);
        Frames(2);
        Close(SPONSOR_SCREEN_PACKAGE);

        CareerStatusScreen *frame = Open<CareerStatusScreen>(CAREER_STATUS_PACKAGE);
        ASSERT_NE(frame, nullptr);
        const int tabs = frame->CountTabs();
        EXPECT_EQ(tabs, stage >= 6 ? 1 : 3);
        oneTab += tabs == 1 ? 1 : 0;
        // The page is a package of its own with its own screen, so it is looked up by the page's
        // name and not through the frame.
        CareerStatisticScreen *rows =
            dynamic_cast<CareerStatisticScreen *>(FEngFindMenuScreen(CAREER_STATUS_CAREER_PAGE));
        ASSERT_NE(rows, nullptr);
        EXPECT_GE(rows->RowCount, 0);
        EXPECT_LE(rows->RowCount, (int)CAREER_STATISTIC_MAX_ROWS);
        // Two more steps than the largest possible number of rows, so scrolling has to stop at the
        // end by itself.
        for (int i = 0; i < CAREER_STATISTIC_MAX_ROWS + 2; i++)
            rows->Scroll(1);
        // The last offset puts the final row at the bottom: three rows more than fit give 3, and a
        // list that fits gives 0.
        const int lastOffset =
            rows->RowCount > CAREER_STATUS_VISIBLE_ROWS ? rows->RowCount - CAREER_STATUS_VISIBLE_ROWS : 0;
        EXPECT_EQ(rows->ScrollOffset, lastOffset);
        for (int i = 0; i < CAREER_STATISTIC_MAX_ROWS + 2; i++)
            rows->Scroll(-1);
        EXPECT_EQ(rows->ScrollOffset, 0);
        // Page 0 is already showing, so three tabs allow two switches and a single tab none. The
        // switch after the loop must then be refused.
        for (int page = 1; page < tabs; page++)
        {
            EXPECT_TRUE(frame->SwitchPage(1));
            Frames(1);
            EXPECT_TRUE(FEngIsPackageActive(kCareerStatusPages[page]));
        }
        EXPECT_FALSE(frame->SwitchPage(1));
        if (tabs == 3)
        {
            const CareerDVDScreen *dvd = dynamic_cast<CareerDVDScreen *>(FEngFindMenuScreen(CAREER_STATUS_DVD_PAGE));
            ASSERT_NE(dvd, nullptr);
            EXPECT_GE(dvd->CellsShown, 0);
            EXPECT_LE(dvd->CellsShown, (int)CAREER_STATISTICS_SHOWCASE_CELLS);
        }
        TheFrameClock.RealFrameCounter++; // past the frame's creation frame
        Send(CAREER_STATUS_PACKAGE, FE_MESSAGE_PAD_BACK);
        Frames(2);
        EXPECT_FALSE(FEngIsPackageActive(CAREER_STATUS_PACKAGE)) << "closed";
        // The walk above ended on the last page, and that page has to close together with the
        // frame.
        EXPECT_FALSE(FEngIsPackageActive(kCareerStatusPages[tabs - 1]));
        EXPECT_EQ(coordinator.LastScreenExit, 1);
        // One coordinator serves all seeds, so the mark is cleared or the next seed would pass its
        // check without the screen setting it.
        coordinator.LastScreenExit = 0;

        UICareerCarLot *lot = OpenReady<UICareerCarLot>(CAREER_CAR_LOT_PACKAGE);
        ASSERT_NE(lot, nullptr);
        EXPECT_GE(lot->List.Count, 0);
        EXPECT_LE(lot->List.Count, 3) << "the garage's three cars at most";
        // Four presses are one more than the garage has cars, so both ends of the list are tried.
        for (int i = 0; i < 4; i++)
            lot->NotificationMessage(FE_PAD_RIGHT, nullptr, 1, nullptr);
        for (int i = 0; i < 4; i++)
            lot->NotificationMessage(FE_PAD_LEFT, nullptr, 1, nullptr);
        EXPECT_EQ(lot->List.Current == nullptr, lot->List.Count == 0);
        lot->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
        Frames(2);
        Close(CAREER_CAR_LOT_PACKAGE);

        UICareerCribCarSelect *select = OpenReady<UICareerCribCarSelect>(CAREER_CRIB_CAR_SELECT_PACKAGE);
        ASSERT_NE(select, nullptr);
        EXPECT_GE(select->Count, 1);
        EXPECT_LE(select->Count, (int)CRIB_CAR_SLOTS);
        // The slot comes from the damaged block and may not name a real one; all that matters is
        // that it stays as it was read.
        const uint32_t currentSlot = TheCareerSaveData.CareerCarSlot;
        // Four steps to the right on balance, enough to get from the first of the five slots to
        // the last.
        for (uint32_t step : {FE_PAD_RIGHT, FE_PAD_RIGHT, FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_RIGHT, FE_PAD_RIGHT})
        {
            select->NotificationMessage(step, nullptr, 1, nullptr);
            TheFrameClock.RealTime4000 += CAR_SELECT_HANDOVER_TICKS;
            select->NotificationMessage(FE_MESSAGE_TICK, nullptr, 1, nullptr);
            // Current reads Slots[Position - 1], so a position from 1 to Count is what keeps that
            // index inside the array.
            EXPECT_GE(select->Position, 1);
            EXPECT_LE(select->Position, select->Count);
            // Any question from the previous accept is dropped unanswered. No yes is ever sent in
            // this loop, which is why the career's slot must be unchanged after it.
            FEResetDialogs();
            select->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
        }
        EXPECT_EQ(TheCareerSaveData.CareerCarSlot, currentSlot) << "no choice was confirmed";
        Close(CAREER_CRIB_CAR_SELECT_PACKAGE);
    }
    // The sequence reaches careers with and without signed sponsors and a one-tab status.
    EXPECT_GT(signedSome, 0);
    // 24 is the number of seeds in the loop, so this requires at least one career without a signed
    // sponsor; change both together.
    EXPECT_LT(signedSome, 24);
    EXPECT_GT(oneTab, 0);
}

} // namespace
