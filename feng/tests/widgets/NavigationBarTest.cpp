// The help bar: which slots a mask fills and with what labels and messages, the mode bits that
// hide the bar's group, the quit button in online play, and the bar's one reserved life.
#include "feng/FEDatabase.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/FEWidget.h"
#include "feng/widgets/PCNavigationBar.h"
#include "input/InputDevices.h"
#include "WidgetObjects.h"
#include "base/StringHash.h"
#include "render/packs/TextureInfo.h"
#include "tools/DemoHelpBarKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The picture the bar's package gives its icons.
const uint32_t kPackageIcon = 0x0B0770A5u;

struct NavigationBar : ::testing::Test
{
    WidgetObjects Pkg{"UI_PC_Help_Bar.fng"};
    FEObject *Texts[FE_NAV_SLOTS];
    FEObject *Icons[FE_NAV_SLOTS];
    FEObject *RealGroup;
    PCNavigationBar *Bar = nullptr;

    void SetUp() override
    {
        for (int i = 0; i < FE_NAV_SLOTS; i++)
        {
            char name[16];
            snprintf(name, sizeof(name), "button%d", i + 1);
            Pkg.String(name, 100.0f * i - 300.0f, 200.0f, 60, 20);
            snprintf(name, sizeof(name), "icon_%d", i + 1);
            Pkg.Image(name, 100.0f * i - 330.0f, 200.0f, 20, 20);
        }
        const int group = Pkg.Image("RealGroup");
        Pkg.String("Player_Name");
        ASSERT_NE(Pkg.Load(), nullptr);
        for (int i = 0; i < FE_NAV_SLOTS; i++)
        {
            Texts[i] = Pkg.At(2 * i);
            Icons[i] = Pkg.At(2 * i + 1);
        }
        RealGroup = Pkg.At(group);
        for (FEObject *icon : Icons)
            FEngSetTextureHash(icon, kPackageIcon);
        TheFEDatabase.GameMode = 0;
        FEScreenCreateData data{"UI_PC_Help_Bar.fng", Pkg.Package(), 0, 0, nullptr};
        Bar = static_cast<PCNavigationBar *>(CreatePCNavigationBar(&data));
        ASSERT_NE(Bar, nullptr);
    }
    void TearDown() override
    {
        delete Bar;
        ResetFEScreenLinks();
        TheFEDatabase.GameMode = 0;
    }
    int ShownSlots() const
    {
        int n = 0;
        for (const PCNavigationBarButton &slot : Bar->Slots)
            n += slot.Shown;
        return n;
    }
};

TEST_F(NavigationBar, Mask0x405FillsThreeSlotsInBitOrder)
{
    Bar->SetButtonMask(0x405u, "UI_Test.fng");
    ASSERT_EQ(ShownSlots(), 3);
    const struct
    {
        uint32_t Bit, Label, Message;
    } expected[3] = {{0x1u, 0x1C101778u, 0u}, {0x4u, 0x9F1B2C7Au, FE_PAD_ACCEPT}, {0x400u, 0x1C0787E6u, FE_PAD_BACK}};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(Bar->Slots[i].Bit, expected[i].Bit) << i;
        EXPECT_EQ(Texts[i]->LabelHash, expected[i].Label) << i;
        EXPECT_EQ(PCNavigationBar::GetButtonMessage(expected[i].Bit), expected[i].Message) << i;
        EXPECT_TRUE(WidgetObjects::Visible(Texts[i]) && WidgetObjects::Visible(Icons[i])) << i;
        EXPECT_TRUE(FEngIsScriptRunning(Icons[i], "Init"));
    }
    for (int i = 3; i < FE_NAV_SLOTS; i++)
        EXPECT_FALSE(WidgetObjects::Visible(Texts[i]) || WidgetObjects::Visible(Icons[i])) << i;
    EXPECT_STREQ(Bar->AskingPackage, "UI_Test.fng");
    EXPECT_TRUE(WidgetObjects::Visible(RealGroup));
}

TEST_F(NavigationBar, MoreThanSixButtonsFillTheSlotsWithTheLowestSix)
{
    Bar->SetButtonMask(0x7F0u | 0x8000u, "UI_Test.fng"); // seven buttons and a mode bit
    ASSERT_EQ(ShownSlots(), 6);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(Bar->Slots[i].Bit, 0x10u << i);
    EXPECT_EQ(PCNavigationBar::GetButtonLabel(0x400u | 0x20u), 0x5E0AB884u) << "0x20 answers first";
    EXPECT_EQ(PCNavigationBar::GetButtonLabel(0x8000u), (uint32_t)FE_NAV_DEFAULT_LABEL);
    EXPECT_EQ(PCNavigationBar::GetButtonMessage(0x5u), 0u) << "a message for exactly one bit";
}

TEST_F(NavigationBar, TheInGameModeKeepsRealGroupHidden)
{
    Bar->SetButtonMask(0x10000u | 0x8000u | 0x4u, "UI_Pause.fng");
    EXPECT_FALSE(WidgetObjects::Visible(RealGroup));
    EXPECT_TRUE(FEngIsScriptRunning(Icons[0], "In_Game"));
    EXPECT_EQ(Bar->HoverScript, 0x339F3277u);
    Bar->Show();
    EXPECT_FALSE(WidgetObjects::Visible(RealGroup)) << "showing the bar leaves it hidden";
    EXPECT_TRUE(WidgetObjects::Visible(Texts[0]));
    Bar->Hide();
    Bar->SetButtonMask(0x4u, "UI_Test.fng");
    EXPECT_EQ(ShownSlots(), 1) << "a hidden bar ignores masks";
    EXPECT_FALSE(WidgetObjects::Visible(Texts[0]));
}

TEST_F(NavigationBar, OnlinePlayInTheFrontEndAsksToLeaveRatherThanQuit)
{
    gFEScreenLinks.GameFlowState = [] { return 3; };
    TheFEDatabase.GameMode = 8;
    Bar->SetButtonMask(0x1u | 0x4000u, "UI_Test.fng");
    ASSERT_EQ(ShownSlots(), 1) << "0x4000 is never shown";
    EXPECT_EQ(Bar->Slots[0].Bit, 0x2u);
    EXPECT_EQ(Texts[0]->LabelHash, 0x545C5292u);
}

// Giving the buttons back needs the earlier screen up (the front-end run shows that case); here
// no package is up, so a close of the asker keeps its buttons, and a close of another package is
// no concern of the bar.
TEST_F(NavigationBar, AClosingScreenGivesBackOnlyToAScreenStillUp)
{
    Bar->SetButtonMask(0x5u, "UI_Main.fng");
    Bar->SetButtonMask(0x405u, "UI_List.fng");
    Bar->SetButtonMask(0x405u, "UI_List.fng"); // asking again keeps the earlier asker
    EXPECT_STREQ(Bar->PreviousPackage, "UI_Main.fng");
    EXPECT_EQ(Bar->PreviousMask, 0x5u);
    Bar->PackageClosed("UI_Other.fng");
    EXPECT_STREQ(Bar->AskingPackage, "UI_List.fng");
    EXPECT_STREQ(Bar->PreviousPackage, "UI_Main.fng");
    Bar->PackageClosed("UI_List.fng");
    EXPECT_STREQ(Bar->AskingPackage, "UI_List.fng");
    EXPECT_EQ(ShownSlots(), 3);
    EXPECT_EQ(Bar->PreviousPackage, nullptr);
}

TEST_F(NavigationBar, TheBarHasOneLifeAtATimeInItsReservedMemory)
{
    FEScreenCreateData data{"UI_PC_Help_Bar.fng", Pkg.Package(), 0, 0, nullptr};
    EXPECT_EQ(CreatePCNavigationBar(&data), nullptr) << "one bar at a time";
    EXPECT_EQ(GetNavigationBar(), Bar);
    PCNavigationBar *first = Bar;
    delete Bar;
    EXPECT_EQ(GetNavigationBar(), nullptr);
    Bar = static_cast<PCNavigationBar *>(CreatePCNavigationBar(&data));
    EXPECT_EQ(Bar, first) << "the same memory again";
}

} // namespace

namespace
{

// The demo data's key caps, found by the render's texture look-up while registered.
struct DemoKeyCaps
{
    std::vector<TextureDesc> Descs;
    std::vector<TextureInfo> Infos;
    std::vector<uint32_t> Hashes;
    explicit DemoKeyCaps(bool padButtons = false)
    {
        AppendDemoHelpBarKeyTextures(Descs);
        if (padButtons)
            AppendDemoHelpBarPadTextures(Descs);
        Infos.resize(Descs.size());
        for (size_t i = 0; i < Descs.size(); i++)
        {
            Infos[i].NameHash = TextureDescHash(Descs[i]);
            if (eRegisterRuntimeTexture(Infos[i].NameHash, &Infos[i]))
                Hashes.push_back(Infos[i].NameHash);
        }
    }
    ~DemoKeyCaps()
    {
        for (uint32_t hash : Hashes)
            eUnregisterRuntimeTexture(hash);
    }
};

} // namespace

// Each slot's icon shows the key cap of what its button does: the bit's click message (or the
// question it asks) names the kind, the kind names the picture, and the demo data has each.
TEST_F(NavigationBar, EachSlotShowsTheKeyCapOfWhatItsButtonDoes)
{
    DemoKeyCaps caps;
    ASSERT_EQ(caps.Hashes.size(), (size_t)FE_NAV_KINDS) << "a cap for every kind, each registered";
    const struct
    {
        uint32_t Mask;
        FENavButtonKind Kinds[FE_NAV_SLOTS];
        int Shown;
    } cases[] = {
        {0x405u, {FE_NAV_KIND_QUIT, FE_NAV_KIND_ACCEPT, FE_NAV_KIND_BACK}, 3},
        {0x2u | 0x100u | 0x200u | 0x800u | 0x1000000u | 0x400000u,
         {FE_NAV_KIND_MAIN_MENU, FE_NAV_KIND_ACCEPT, FE_NAV_KIND_BACK, FE_NAV_KIND_BUTTON0, FE_NAV_KIND_HELP,
          FE_NAV_KIND_BUTTON1},
         6},
        {0x80000u | 0x2000u | 0x8000000u | 0x40u, {FE_NAV_KIND_ACCEPT, FE_NAV_KIND_BUTTON1, FE_NAV_KIND_PREVIEW,
                                                   FE_NAV_KIND_ACCEPT}, 4},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE("mask " + std::to_string(c.Mask));
        Bar->SetButtonMask(c.Mask, "UI_Test.fng");
        ASSERT_EQ(ShownSlots(), c.Shown);
        for (int i = 0; i < c.Shown; i++)
        {
            EXPECT_EQ(PCNavigationBar::GetButtonKind(Bar->Slots[i].Bit), c.Kinds[i]) << "slot " << i + 1;
            EXPECT_EQ(FEngGetTextureHash(Icons[i]), bStringHash(FENavButtonIconNames[c.Kinds[i]])) << "slot " << i + 1;
        }
    }
    EXPECT_EQ(PCNavigationBar::GetButtonKind(0x8000u), FE_NAV_KIND_NONE) << "a mode bit does nothing";
    EXPECT_EQ(PCNavigationBar::GetButtonIcon(0x8000u), 0u);
}

// While the player's last input came from a pad (or a joystick or a wheel) the slots show the pad's
// buttons; the bar changes them on its tick when the player turns from one device to the other, and
// a mask set meanwhile takes the pictures of the device in use.
TEST_F(NavigationBar, WhileThePlayerUsesAPadTheSlotsShowThePadsButtons)
{
    DemoKeyCaps pictures(true);
    ASSERT_EQ(pictures.Hashes.size(), (size_t)(2 * FE_NAV_KINDS)) << "caps and pad buttons, each registered";
    const FENavButtonKind kinds[3] = {FE_NAV_KIND_QUIT, FE_NAV_KIND_ACCEPT, FE_NAV_KIND_BACK};
    auto showing = [&](const char *const *names) {
        for (int i = 0; i < 3; i++)
            if (FEngGetTextureHash(Icons[i]) != bStringHash(names[kinds[i]]))
                return false;
        return true;
    };
    const struct
    {
        const char *Step;
        int InputClass;
        bool Pad;
    } steps[] = {
        {"nothing pressed yet", 0, false}, {"the keyboard", 1, false}, {"a pad", 3, true},
        {"a wheel", 2, true},              {"the keyboard again", 1, false},
    };
    NoteInputDeviceClass(0);
    Bar->SetButtonMask(0x405u, "UI_Test.fng");
    for (const auto &step : steps)
    {
        SCOPED_TRACE(step.Step);
        NoteInputDeviceClass(step.InputClass);
        Bar->NotificationMessage(FE_MESSAGE_TICK, nullptr, 0, nullptr);
        EXPECT_TRUE(showing(step.Pad ? FENavPadButtonIconNames : FENavButtonIconNames));
        EXPECT_EQ(FEngGetTextureHash(Icons[3]), kPackageIcon) << "a slot not shown keeps its picture";
    }
    NoteInputDeviceClass(3);
    Bar->SetButtonMask(0x405u, "UI_Test.fng");
    EXPECT_TRUE(showing(FENavPadButtonIconNames)) << "a mask set while the pad is in use";
    NoteInputDeviceClass(0);
}

// Without the data's picture of a kind the slot keeps the package's own, and gets the cap back
// once the data has it.
TEST_F(NavigationBar, AKindTheDataHasNoPictureForKeepsThePackagesPicture)
{
    Bar->SetButtonMask(0x404u, "UI_Test.fng");
    EXPECT_EQ(FEngGetTextureHash(Icons[0]), kPackageIcon);
    EXPECT_EQ(FEngGetTextureHash(Icons[1]), kPackageIcon);
    {
        DemoKeyCaps caps;
        Bar->SetButtonMask(0x404u, "UI_Test.fng");
        EXPECT_EQ(FEngGetTextureHash(Icons[0]), bStringHash(FENavButtonIconNames[FE_NAV_KIND_ACCEPT]));
        EXPECT_EQ(FEngGetTextureHash(Icons[1]), bStringHash(FENavButtonIconNames[FE_NAV_KIND_BACK]));
    }
    Bar->SetButtonMask(0x4u, "UI_Test.fng");
    EXPECT_EQ(FEngGetTextureHash(Icons[0]), kPackageIcon) << "the caps are gone again";
}
