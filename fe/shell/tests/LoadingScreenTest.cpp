// The loading screen and its tips: the situation the tips are picked for, the tips that fit it,
// the tip shown on the first tick (its picture first streamed in) and the picture released when
// its screen is gone before it arrives.
#include "base/StringHash.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shell/LoadingTips.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEScript.h"
#include "feng/FEPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/screens/ShellUtilities.h"
#include "feng/tests/FEngTestData.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "render/packs/TextureInfo.h"
#include "render/tests/packs/StreamingTestRig.h"
#include "runstate/GameFlowLinks.h"
#include "tools/DemoFrontEndData.h"
#include "tools/TexturePackWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// These are the answers the replaced links give. A test sets them before the tips are picked, and
// ResetSituation returns them to a neutral state.
int sFlowState;
int sStage;
int sWins;
bool sTipsFlag;
bool sShop;
uint32_t sShopHash;
int sShopKind;

// Installs lambdas that read the variables above at call time, so a test can change the situation
// afterwards without linking again. The defaults are flow state 3, stage 0, no wins and no shop.
void ResetSituation()
{
    sFlowState = 3;
    sStage = 0;
    sWins = 0;
    sTipsFlag = false;
    sShop = false;
    sShopHash = 0;
    sShopKind = -1;
    gGameFlowLinks.GetState = [] { return sFlowState; };
    gShellScreenLinks.CareerStage = [] { return sStage; };
    // Wins are reported for stage 1 alone. A query for another stage gets 0, so a win counted from
    // the wrong stage would show up in the expected masks.
    gShellScreenLinks.CareerRegularWins = [](int stage) { return stage == 1 ? sWins : 0; };
    gShellScreenLinks.RaceTipsFlag = [] { return sTipsFlag; };
    // The hash and the kind are written even when no shop is engaged. The return value alone says
    // whether they count.
    gShellScreenLinks.EngagedShop = [](uint32_t *hash, int *kind) {
        *hash = sShopHash;
        *kind = sShopKind;
        return sShop;
    };
}

// Each row sets the whole situation and expects the exact mask, so a surplus bit fails as well as
// a missing one. For example, the career region at stage 2 gives 0x2002, which is 0x2 with 0x2000
// added, while stage 1 without a win keeps 0x2 alone.
TEST(LoadingTips, TheSituationFollowsTheGameModeTheGameFlowTheCareerAndTheRace)
{
    ResetSituation();
    // Plain storage whose address makes TheRaceCoordinator non-null. No RaceCoordinator is ever
    // constructed in it, so the code under test can do no more than check that a race exists.
    alignas(8) static unsigned char coordinator[8];
    RaceCoordinator *const savedCoordinator = TheRaceCoordinator;
    const int savedEvent = TheRaceParameters.EventId;
    // The shop rows show how bits combine: kind 2 gives 0x21, which is 0x1 with 0x20, kind 6 gives
    // 0x201, and kind 7 adds nothing to 0x1. The event rows probe the edges of a range: 4174 and
    // 4179 add 0x1000 and 4180 does not. The flagged race has event 4175, inside that range, yet
    // gets 0x800 and not 0x1000, so the flag takes precedence.
    const struct
    {
        const char *Name;
        int GameMode, SubState, Flow, Stage, Wins;
        bool Shop;
        uint32_t ShopHash;
        int ShopKind;
        bool Coordinator, TipsFlag;
        int Event;
        uint32_t Mask;
    } kCases[] = {
        {"career region at stage 2", 1, 0, 4, 2, 0, false, 0, -1, false, false, 0, 0x2002},
        {"career region at stage 1 without a win", 1, 0, 4, 1, 0, false, 0, -1, false, false, 0, 0x2},
        {"career track at stage 1 with a win", 1, 0, 5, 1, 1, false, 0, -1, false, false, 0, 0x2002},
        {"free roam region in a new career", 2, 9, 4, 0, 0, false, 0, -1, false, false, 0, 0x2},
        {"quick race region", 2, 0, 4, 3, 1, false, 0, -1, false, false, 0, 0},
        {"options game mode", 16, 9, 4, 3, 1, false, 0, -1, false, false, 0, 0},
        {"online", 8, 0, 1, 0, 0, false, 0, -1, false, false, 0, 0x4},
        {"career front end for a shop of kind 2", 1, 0, 1, 0, 0, true, 0x1234u, 2, false, false, 0, 0x21},
        {"career front end for the sponsor shop", 1, 0, 1, 0, 0, true, 0x7FC8D0D0u, 0, false, false, 0, 0x409},
        {"career front end for a shop of kind 6", 1, 0, 1, 0, 0, true, 0x1234u, 6, false, false, 0, 0x201},
        {"career front end for a shop of no kind", 1, 0, 1, 0, 0, true, 0x1234u, 7, false, false, 0, 0x1},
        {"career front end without a shop", 1, 0, 1, 0, 0, false, 0, -1, false, false, 0, 0},
        {"career in the front end", 1, 0, 3, 2, 0, true, 0x1234u, 2, true, true, 4175, 0},
        {"a flagged race", 1, 0, 5, 0, 0, false, 0, -1, true, true, 4175, 0x802},
        {"a drift event", 1, 0, 5, 0, 0, false, 0, -1, true, false, 4174, 0x1002},
        {"the last drift event", 1, 0, 5, 0, 0, false, 0, -1, true, false, 4179, 0x1002},
        {"past the drift events", 1, 0, 5, 0, 0, false, 0, -1, true, false, 4180, 0x2},
        {"a drift event without a race", 1, 0, 5, 0, 0, false, 0, -1, false, false, 4175, 0x2},
    };
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(c.Name);
        TheFEDatabase.GameMode = c.GameMode;
        TheFEDatabase.GetRaceOptions().SetRaceType(c.SubState);
        sFlowState = c.Flow;
        sStage = c.Stage;
        sWins = c.Wins;
        sShop = c.Shop;
        sShopHash = c.ShopHash;
        sShopKind = c.ShopKind;
        sTipsFlag = c.TipsFlag;
        // The pointer is set in every row, to null as well, so that no row inherits the race of
        // the row before it.
        TheRaceCoordinator = c.Coordinator ? reinterpret_cast<RaceCoordinator *>(coordinator) : nullptr;
        TheRaceParameters.EventId = c.Event;
        EXPECT_EQ(GetLoadingTipSituation(), c.Mask);
    }
    // The coordinator, the event, the game mode and the race type are globals. A pointer left on
    // the dummy storage would reach later tests as if it were a real race.
    TheRaceCoordinator = savedCoordinator;
    TheRaceParameters.EventId = savedEvent;
    TheFEDatabase.GameMode = 0;
    TheFEDatabase.GetRaceOptions().SetRaceType(0);
    ResetShellScreenLinks();
    ResetGameFlowLinks();
}

TEST(LoadingTips, EverySituationBitHasItsTipsAndTheTipsThatFitAreFoundInTableOrder)
{
    // Each row gives one bit and the number of table rows that carry it. The bit 0x200 has none,
    // so its inner loop is skipped and index 0 must already find nothing.
    const struct
    {
        uint32_t Mask;
        int Count;
    } kBits[] = {{0x1, 1},  {0x2, 15}, {0x4, 4},   {0x8, 1},   {0x10, 2},   {0x20, 1},  {0x40, 2},
                 {0x80, 2}, {0x100, 1}, {0x200, 0}, {0x400, 1}, {0x800, 1}, {0x1000, 1}, {0x2000, 1}};
    for (const auto &b : kBits)
    {
        SCOPED_TRACE(b.Mask);
        EXPECT_EQ(CountLoadingTips(b.Mask), b.Count);
        const LoadingTip *previous = nullptr;
        for (int i = 0; i < b.Count; i++)
        {
            const LoadingTip *tip = FindLoadingTip(b.Mask, i);
            ASSERT_NE(tip, nullptr);
            EXPECT_NE(tip->Mask & b.Mask, 0);
            EXPECT_NE(tip->Title, 0u);
            EXPECT_NE(tip->Text, 0u);
            // Both pointers lead into the same table, so rising addresses prove table order and
            // also that no row is returned twice.
            EXPECT_GT(tip, previous);
            previous = tip;
        }
        // Indexes start at 0, so the count itself is the first index past the last fitting tip.
        EXPECT_EQ(FindLoadingTip(b.Mask, b.Count), nullptr);
    }
    // 15 rows carry 0x2 and one carries 0x2000. The sum of 16 means that no row has both.
    EXPECT_EQ(CountLoadingTips(0x2002), 16) << "a row counts once however many of its bits match";
    EXPECT_EQ(CountLoadingTips(0), 0);
}

// The tips package over the loading package in a data folder that also holds the pictures' pack.
class LoadingTipsScreenTest : public StreamingTestRig
{
  protected:
    // Builds what the loading screen needs from the bottom up: the streaming rig, the front end
    // engine, the two packages, the tips' screen with its memory, and last the pack with the
    // pictures. Screens can only be pushed once all of it stands.
    void SetUp() override
    {
        StreamingTestRig::SetUp();
        ResetSituation();
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, LOADING_SCREEN_PACKAGE);
        AddDemoFrontEndPackage(w, LOADING_TIPS_PACKAGE);
        Files.Register(w);
        // Only the tips package gets a screen class. The loading package beneath it is registered
        // as a file without a row here.
        const FEScreenRow rows[] = {{LOADING_TIPS_PACKAGE, CreateLoadingTipsScreen}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        ASSERT_TRUE(ReserveLoadingTipsScreenMemory());
        std::vector<StreamingMemberDesc> members;
        for (const char *name : {"LOADING_TIP_GARAGE", "LOADING_TIP_CITY", "LOADING_TIP_RACE"})
        {
            // A picture of 4 by 4 texels needs 16 values of 32 bits, and all are the same colour,
            // since the tests look at references and never at pixels.
            const std::vector<uint32_t> texels(16, 0xFF806040u);
            members.push_back(BuildTextureMember(name, 4, 4, 32, texels.data(), nullptr));
        }
        Write("TIPS.BIN", BuildStreamingPack(STREAMING_PACK_TEXTURES, members));
        ASSERT_TRUE(eLoadStreamingTexturePack("TIPS.BIN", nullptr, nullptr, 0));
        Settle();
        // Cleared so that a test can see the tips set it to 1. TearDown leaves it at 1, the value
        // a finished loading screen also leaves.
        gLoadingTipsFinished = 0;
    }
    void TearDown() override
    {
        // The screens go first and the rig settles before the pack is unloaded, so that a picture
        // still held or on its way is let go while its pack exists.
        PopLoadingScreen();
        FEngPopPackageWithJoy(nullptr);
        Settle();
        eUnloadStreamingTexturePack("TIPS.BIN");
        Files.Clear();
        FEScreenClearRegistrations();
        ShutdownFrontEndEngine();
        TheFEDatabase.GameMode = 0;
        TheFEDatabase.GetRaceOptions().SetRaceType(0);
        ResetShellScreenLinks();
        ResetGameFlowLinks();
        gLoadingTipsFinished = 1;
        StreamingTestRig::TearDown();
    }

    // The loading screen pushed and its first tick.
    LoadingTipsScreen *ShowLoadingScreen()
    {
        // The tip is not chosen by the push but on the tick that follows, so callers may read Tip
        // and TipChosen as soon as this returns. The cast relies on the row registered in SetUp,
        // which gives this package a LoadingTipsScreen. Callers check for null.
        EXPECT_TRUE(PushLoadingScreen());
        FrontEndTick();
        return static_cast<LoadingTipsScreen *>(FEngFindMenuScreen(LOADING_TIPS_PACKAGE));
    }

    // An object that the package lacks counts as not shown.
    static bool Shown(uint32_t object)
    {
        const FEObject *o = FEngFindObject(LOADING_TIPS_PACKAGE, object);
        return o != nullptr && (o->Flags & FE_OBJ_HIDDEN) == 0;
    }

    // The references the pack's entry of a picture holds.
    static int References(uint32_t picture)
    {
        // An absent entry gives -1, which keeps it apart from an entry that is present with 0
        // references.
        const StreamingEntry *entry = Entry(true, "TIPS.BIN", picture);
        return entry != nullptr ? entry->RefCount : -1;
    }

    FEngTestFiles Files;
};

TEST_F(LoadingTipsScreenTest, PushingTwiceKeepsOneLoadingScreenWithItsTipsOverIt)
{
    EXPECT_EQ(GetActiveLoadingScreenName(), nullptr);
    ASSERT_NE(ShowLoadingScreen(), nullptr);
    // Counted with the loading screen and its tips both up, so a second push that stacked either
    // package again would raise it.
    const int packages = FEngGetPackageCount();
    EXPECT_TRUE(PushLoadingScreen()) << "up already";
    EXPECT_EQ(FEngGetPackageCount(), packages);
    EXPECT_STREQ(GetActiveLoadingScreenName(), LOADING_SCREEN_PACKAGE);
    // A higher stack index lies nearer the top, so the tips are drawn over the loading screen.
    EXPECT_GT(FEngGetStackIndex(LOADING_TIPS_PACKAGE), FEngGetStackIndex(LOADING_SCREEN_PACKAGE));
    PopLoadingScreen();
    EXPECT_FALSE(IsLoadingScreenActive());
    EXPECT_FALSE(FEngIsPackageActive(LOADING_TIPS_PACKAGE)) << "the tips go with the loading screen";
    // SetUp cleared the flag, so taking the screen down is enough to mark the tips finished, even
    // when a tip was still showing.
    EXPECT_EQ(gLoadingTipsFinished, 1);
    PopLoadingScreen();
    EXPECT_EQ(GetActiveLoadingScreenName(), nullptr) << "popping when absent is harmless";
}

TEST_F(LoadingTipsScreenTest, OutsideTheCareerNoTipShowsAndTheTipsAreFinished)
{
    TheFEDatabase.GameMode = 2;
    TheFEDatabase.GetRaceOptions().SetRaceType(0);
    sFlowState = 1;
    LoadingTipsScreen *screen = ShowLoadingScreen();
    ASSERT_NE(screen, nullptr);
    // TipChosen tells that the choice has been made and Tip what it found. Both are needed,
    // because a null Tip alone could also mean that no tick had run yet.
    EXPECT_EQ(screen->TipChosen, 1);
    EXPECT_EQ(screen->Tip, nullptr);
    EXPECT_EQ(gLoadingTipsFinished, 1);
    for (uint32_t object : {LOADING_TIP_TITLE_OBJECT, LOADING_TIP_TEXT_OBJECT, LOADING_TIP_PICTURE_OBJECT})
        EXPECT_FALSE(Shown(object));
    EXPECT_EQ(screen->ShownTime, LOADING_TIP_NOT_SHOWN);
}

TEST_F(LoadingTipsScreenTest, OnlineLoadingPicksOnlyAmongTheOnlineTips)
{
    TheFEDatabase.GameMode = GAME_MODE_ONLINE;
    // The set holds addresses of table rows, so its size is the number of different tips drawn. If
    // the four were equally likely, 40 draws would stay within two of them with a chance of about
    // 6 in 2 to the power of 40, so asking for three does not make the test flaky.
    std::set<const LoadingTip *> seen;
    for (int run = 0; run < 40; run++)
    {
        LoadingTipsScreen *screen = ShowLoadingScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->Tip, nullptr);
        // Compared for equality and not by a bit test: the rows for online play carry that bit and
        // no other.
        EXPECT_EQ(screen->Tip->Mask, LOADING_TIP_ONLINE);
        seen.insert(screen->Tip);
        FrontEndTick();
        EXPECT_EQ(screen->Tip, *seen.find(screen->Tip)) << "later ticks keep the tip";
        PopLoadingScreen();
        Settle();
    }
    EXPECT_GE(seen.size(), 3u) << "the draw varies among the four";
}

TEST_F(LoadingTipsScreenTest, ATipWithoutAPictureShowsOnTheFirstTickOneWithAPictureWhenItHasArrived)
{
    // A career region in a new career: the region tips, some with pictures.
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    sFlowState = 4;
    int withPicture = 0, without = 0;
    // The draw is random, so loading screens are opened until both kinds of tip have turned up, 30
    // at the most. The two checks after the loop fail if one kind never came.
    for (int run = 0; run < 30 && (withPicture == 0 || without == 0); run++)
    {
        LoadingTipsScreen *screen = ShowLoadingScreen();
        ASSERT_NE(screen, nullptr);
        const LoadingTip *tip = screen->Tip;
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Mask & LOADING_TIP_PAST_FIRST_STAGE, 0) << "never the past-the-first-stage tip";
        if (tip->Picture == 0)
        {
            without++;
            EXPECT_TRUE(Shown(LOADING_TIP_TITLE_OBJECT));
            EXPECT_TRUE(Shown(LOADING_TIP_TEXT_OBJECT));
            EXPECT_FALSE(Shown(LOADING_TIP_PICTURE_OBJECT));
            ASSERT_NE(FEngFindString(LOADING_TIPS_PACKAGE, LOADING_TIP_TITLE_OBJECT), nullptr);
            EXPECT_EQ(FEngFindString(LOADING_TIPS_PACKAGE, LOADING_TIP_TITLE_OBJECT)->LabelHash, tip->Title);
            EXPECT_NE(screen->ShownTime, LOADING_TIP_NOT_SHOWN);
        }
        else
        {
            withPicture++;
            // The title waits along with the picture, so that the tip appears as a whole.
            // ShownTime stays unset meanwhile, which means the wait does not count as time on
            // show.
            EXPECT_FALSE(Shown(LOADING_TIP_TITLE_OBJECT)) << "waiting for the picture";
            EXPECT_EQ(screen->ShownTime, LOADING_TIP_NOT_SHOWN);
            Settle();
            EXPECT_TRUE(Shown(LOADING_TIP_TITLE_OBJECT));
            EXPECT_TRUE(Shown(LOADING_TIP_PICTURE_OBJECT));
            EXPECT_EQ(screen->HeldPicture, tip->Picture);
            // One reference, held by this screen. It must be given back when the screen goes,
            // which is checked after the pop below.
            EXPECT_EQ(References(tip->Picture), 1);
            const FEObject *frame = FEngFindObject(LOADING_TIPS_PACKAGE, LOADING_TIP_SHOW_OBJECT);
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(frame->CurrentScript, nullptr);
            EXPECT_EQ(frame->CurrentScript->NameHash, LOADING_TIP_SHOW_SCRIPT) << "the picture's frame shows";
            EXPECT_NE(screen->ShownTime, LOADING_TIP_NOT_SHOWN);
            // The script is started when the picture arrives, but the frame's colour only follows
            // on the next update. Shifting the ARGB value right by 24 leaves the alpha, and 0xFF
            // is fully opaque.
            FrontEndTick();
            EXPECT_EQ(FEngGetObjectARGB(frame) >> 24, 0xFFu) << "the next frame lights the frame";
        }
        // Copied before the pop, because the reference count is looked up by this hash after the
        // screen has gone.
        const uint32_t picture = tip->Picture;
        PopLoadingScreen();
        Settle();
        if (picture != 0)
            EXPECT_EQ(References(picture), 0) << "the screen's end releases its picture";
    }
    EXPECT_GT(withPicture, 0);
    EXPECT_GT(without, 0);
}

TEST_F(LoadingTipsScreenTest, APictureArrivingAfterItsScreenHasGoneIsReleased)
{
    // A career shop of kind 2: both tips that fit have pictures.
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    sFlowState = 1;
    sShop = true;
    sShopHash = 0x1234u;
    // Kind 2 gives the mask 0x21, and the bits 0x1 and 0x20 have one tip each, so the draw is
    // between two tips and either one requests a picture.
    sShopKind = 2;
    LoadingTipsScreen *screen = ShowLoadingScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->Tip, nullptr);
    const uint32_t picture = screen->Tip->Picture;
    ASSERT_NE(picture, 0u);
    // Popped without settling first, so the picture is still on its way when its screen ends.
    PopLoadingScreen();
    ASSERT_EQ(FEngFindMenuScreen(LOADING_TIPS_PACKAGE), nullptr);
    // The load finishes here with no screen left to receive it. The arrival must then drop the
    // reference taken for the request, or the picture would stay in memory.
    Settle();
    EXPECT_EQ(References(picture), 0);
    EXPECT_EQ(eFindTextureInfo(picture), nullptr) << "no texture is held for a dead screen";
}

} // namespace
