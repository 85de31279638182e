// The sponsor screens: the rewards menu's sponsors item stays locked and silent without a signed
// sponsor; the crib's sponsor gallery lists the sponsors signed up to the current stage; the
// post-race sponsor screen lists the first offers whose threshold the stage's wins reach and whose
// requirement is at most the previous stage's average (0.0 at stage 0); signing pays the bonus,
// is final for the stage and advances the post-race walk; with a sponsor signed an offer gives the
// menu back at once; a description longer than the text box's buffer is cut to fit it.
#include "SponsorScreensFixture.h"

#include "fe/race/postrace/PostRaceScreenManager.h"
#include "feng/widgets/IconOption.h"
#include "tools/DemoData.h"
#include "tools/DemoFonts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

TEST_F(CareerSponsorScreensTest, WithoutASignedSponsorTheSponsorsRewardIsLockedAndSilent)
{
    Load(2);
    uiCribRewardOptionsMain *menu = Open<uiCribRewardOptionsMain>(CRIB_REWARD_OPTIONS_PACKAGE);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Scroller.Count(), 3);
    const IconOption *sponsors = menu->Scroller.ItemAt(3);
    EXPECT_EQ(sponsors->IconHash, CRIB_REWARD_SPONSORS_ICON);
    EXPECT_EQ(sponsors->Locked, 1);
    menu->Scroller.SetCurrent(menu->Scroller.ItemAt(3));
    const int sounds = GetFrontEndSoundCount();
    Send(menu, FE_MESSAGE_BUTTON_PRESSED);
    Frames(30);
    EXPECT_EQ(GetFrontEndSoundCount(), sounds) << "no sound";
    EXPECT_FALSE(FEngIsPackageActive(CRIB_REWARD_SPONSORS_PACKAGE));
    EXPECT_FALSE(FEngIsScriptRunning(CRIB_REWARD_OPTIONS_PACKAGE, FE_OBJECT_MENU_FORWARD, "FORWARD"));
}

TEST_F(CareerSponsorScreensTest, ASignedSponsorOpensTheGalleryOfTheSponsorsSignedUpToTheCurrentStage)
{
    Load(3);
    TheCareerSaveData.Stages[0].Sponsors[0] = Sponsor(0);
    TheCareerSaveData.Stages[2].Sponsors[0] = Sponsor(2);
    TheCareerSaveData.Stages[5].Sponsors[0] = Sponsor(3); // a later stage is not the player's yet
    uiCribRewardOptionsMain *menu = Open<uiCribRewardOptionsMain>(CRIB_REWARD_OPTIONS_PACKAGE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Scroller.ItemAt(3)->Locked, 0);
    menu->Scroller.SetCurrent(menu->Scroller.ItemAt(3));
    // The package passes the pad's accept on: its icons are no buttons.
    Send(menu, FE_MESSAGE_PAD_ACCEPT);
    Frames(40);
    ASSERT_TRUE(FEngIsPackageActive(CRIB_REWARD_SPONSORS_PACKAGE)) << "the exit's end opens the gallery";

    uiCribReward_Sponsors *gallery = dynamic_cast<uiCribReward_Sponsors *>(FEngFindMenuScreen(CRIB_REWARD_SPONSORS_PACKAGE));
    ASSERT_NE(gallery, nullptr);
    ASSERT_EQ(gallery->Scroller.Count(), 2);
    EXPECT_EQ(gallery->Scroller.ItemAt(1)->IconHash, bStringHash("DECAL_ICON_DEMO_SPONSOR_1"));
    EXPECT_EQ(gallery->Scroller.ItemAt(2)->IconHash, bStringHash("DECAL_ICON_DEMO_SPONSOR_3"));
    EXPECT_EQ(Object(CRIB_REWARD_SPONSORS_PACKAGE, SPONSOR_OBJ_INFO)->LabelHash,
              FEHashFormat("SPONSOR_INFO_%s", "DEMO_SPONSOR_1"));
}

// Stage records offer sponsors in slots; a slot is available once the stage's regular wins reach
// its threshold and its sponsor's requirement is at most the previous stage's average score.
TEST_F(CareerSponsorScreensTest, TheSponsorScreenListsTheFirstOffersTheStageMakes)
{
    struct Case
    {
        int Stage;
        int Wins;
        float PreviousAverage;
        int Listed;
    };
    const Case cases[] = {
        {0, 0, 0.0f, 1},   // stage 0: the limit is 0.0, the requirement-0 sponsor only
        {0, 5, 0.0f, 1},   // more wins do not lift the limit
        {3, 0, 300.0f, 1}, // the second slot's threshold is 2 wins
        {3, 2, 150.0f, 2}, // both thresholds, both requirements (0, 100) within 150
        {3, 2, 50.0f, 1},  // the second sponsor's requirement 100 is above the average
    };
    for (const Case &c : cases)
    {
        for (int stage = 0; stage < 8; stage++)
        {
            Data.Stages[stage].SponsorCount = 0;
        }
        Data.OfferSponsor(c.Stage, 0, kDemoSponsorNames[0], 0); // requirement 0
        Data.OfferSponsor(c.Stage, 1, kDemoSponsorNames[1], 2); // requirement 100
        Load(c.Stage);
        for (int w = 0; w < c.Wins; w++)
            TheCareerSaveData.Stages[c.Stage].RegularRaces[w] = 0x100u + (uint32_t)w;
        if (c.Stage > 0)
        {
            TheCareerSaveData.Stages[c.Stage - 1].ScoreSum = c.PreviousAverage * 2.0f;
            TheCareerSaveData.Stages[c.Stage - 1].ScoreCount = 2;
        }
        EXPECT_FLOAT_EQ(GetSponsorOfferLimit(), c.Stage > 0 ? c.PreviousAverage : 0.0f);
        uiSponsorsMain *screen = Open<uiSponsorsMain>(SPONSOR_SCREEN_PACKAGE);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->Scroller.Count(), c.Listed) << "stage " << c.Stage << ", " << c.Wins << " wins";
        EXPECT_EQ(screen->GetCurrentSponsor(), Sponsor(0)) << "the first offer is current";
        FEngPopPackage(SPONSOR_SCREEN_PACKAGE);
        Frames(1);
        CareerDatabase::Unload((bChunk *)Bytes.data());
        Bytes.clear();
    }
}

TEST_F(CareerSponsorScreensTest, SigningPaysTheBonusIsFinalAndAdvancesThePostRaceWalk)
{
    Data.OfferSponsor(1, 0, kDemoSponsorNames[0], 0);
    Load(1);
    TheCareerSaveData.Cash = 500;
    TheFEDatabase.GameMode = FE_MODE_CAREER_WORLD;
    PostRaceConditions conditions = PostRaceReadConditions();
    EXPECT_EQ(conditions.SponsorOffer, 1) << "the career offers a sponsor";
    cPostRaceScreenManager *walk = new cPostRaceScreenManager(nullptr, conditions);
    gPostRaceScreenManager = walk;
    ASSERT_STREQ(walk->GetPackage(1), SPONSOR_POPUP_PACKAGE);
    walk->Next();
    walk->Next();
    ASSERT_STREQ(walk->GetCurrentPackage(), SPONSOR_SCREEN_PACKAGE);

    uiSponsorsMain *screen = Open<uiSponsorsMain>(SPONSOR_SCREEN_PACKAGE);
    ASSERT_NE(screen, nullptr);
    // The package's icons are no buttons: it passes the pad's accept on as the press.
    Send(screen, FE_MESSAGE_PAD_ACCEPT);
    ASSERT_NE(gFECurrentDialog.Handle, 0) << "the stage has no sponsor yet: the question";
    EXPECT_EQ(gFECurrentDialog.Message[0], SPONSOR_MSG_SIGN);
    EXPECT_TRUE(FEngIsPackageActive(SPONSOR_DIALOG_PACKAGE)) << "the question is up, over the list";
    // The demo carries the question with the post-race screens.
    const std::vector<std::string> global = GetDemoFrontEndPackageNames("GLOBAL\\GLOBALB.LZC");
    EXPECT_NE(std::find(global.begin(), global.end(), SPONSOR_DIALOG_PACKAGE), global.end());
    screen->NotificationMessage(SPONSOR_MSG_SIGN, nullptr, 1, nullptr);
    EXPECT_EQ(TheCareerSaveData.Stages[1].Sponsors[0], Sponsor(0));
    EXPECT_EQ(TheCareerSaveData.Cash, 500 + 1000);
    EXPECT_STRNE(walk->GetCurrentPackage(), SPONSOR_SCREEN_PACKAGE) << "the walk went on";
    EXPECT_EQ(PostRaceReadConditions().SponsorOffer, 0) << "signed: no more offers this stage";

    gPostRaceScreenManager = nullptr;
    delete walk;
    TheFEDatabase.GameMode = 0;
}

TEST_F(CareerSponsorScreensTest, WithASponsorSignedAnOfferGivesTheMenuBackAtOnce)
{
    Data.OfferSponsor(2, 0, kDemoSponsorNames[0], 0);
    Load(2);
    TheCareerSaveData.Stages[2].Sponsors[0] = Sponsor(0);
    uiSponsorsMain *screen = Open<uiSponsorsMain>(SPONSOR_SCREEN_PACKAGE);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Scroller.Count(), 1);
    Send(screen, FE_MESSAGE_BUTTON_PRESSED);
    Frames(2);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "no question: the stage is signed";
    EXPECT_EQ(screen->InputStopped, 0);
    const FEPackage *package = FEngFindPackage(SPONSOR_SCREEN_PACKAGE);
    ASSERT_NE(package, nullptr);
    EXPECT_NE(package->InputMasks[0], 0u) << "the menu takes input";
    EXPECT_TRUE(FEngIsScriptRunning(SPONSOR_SCREEN_PACKAGE, FE_ICON_DIM_OBJECT, "UNDIM") ||
                !FEngIsScriptRunning(SPONSOR_SCREEN_PACKAGE, FE_ICON_DIM_OBJECT, "DIM"));
}

TEST_F(CareerSponsorScreensTest, ADescriptionLongerThanTheTextBoxIsCutToItsBuffer)
{
    const std::string longest = DemoSponsorDetailsText(0);
    ASSERT_EQ(longest.size(), (size_t)DEMO_SPONSOR_DETAILS_LONGEST);
    const struct
    {
        std::string Text;
        int Length;
    } cases[] = {{"", 0}, {"short terms", 11}, {std::string(1535, 'a'), 1535}, {longest, SPONSOR_DETAILS_MAX_CHARS}};
    for (const auto &c : cases)
    {
        wchar16 out[SPONSOR_DETAILS_MAX_CHARS + 1];
        for (wchar16 &ch : out)
            ch = 0xBEEF;
        EXPECT_EQ(ConvertSponsorDetails(c.Text.c_str(), out), c.Length);
        EXPECT_EQ(out[c.Length], 0) << "terminated";
    }

    std::vector<TextureDesc> textures;
    std::vector<FEngFontDesc> fonts;
    CollectDemoFonts(&textures, &fonts);
    ChunkWriter w;
    for (const FEngFontDesc &font : fonts)
        AddFEngFontChunk(w, font);
    Files.Register(w);
    Data.OfferSponsor(1, 0, kDemoSponsorNames[0], 0);
    Load(1);
    uiSponsorsMain *screen = Open<uiSponsorsMain>(SPONSOR_SCREEN_PACKAGE);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Details.Text.BufferSize, SPONSOR_DETAILS_BUFFER);
    EXPECT_GT(screen->Details.Text.GetLineCount(), SPONSOR_DETAILS_LINES) << "the long terms scroll";
}

} // namespace
