// The connection-lost message: its text, one dialog at a time while other dialogs are blocked,
// and where its buttons lead.
#include "fe/online/OnlineDisconnectScreens.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"

namespace
{
using namespace onlinetest;

class OnlineDisconnectScreensTest : public OnlineScreens
{
  protected:
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        gFEDialogLock = 0;
        OnlineScreens::TearDown();
    }
    static UIOnlineDisconnect *Dialog()
    {
        return dynamic_cast<UIOnlineDisconnect *>(FEngFindMenuScreen(OL_DISCONNECT_PACKAGE));
    }
    static void Press(UIOnlineDisconnect *dialog, int index)
    {
        static const char *const kNames[3] = {"Button1", "Button2", "Button3"};
        FEObject *button = FEngFindObjectByName(OL_DISCONNECT_PACKAGE, kNames[index]);
        ASSERT_NE(button, nullptr);
        dialog->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, button, 1, FEngFindPackage(OL_DISCONNECT_PACKAGE));
    }
};

TEST_F(OnlineDisconnectScreensTest, TheMessageFollowsTheKindTheFlagAndTheStatus)
{
    struct Case
    {
        int Kind, Flag;
        uint32_t Status;
        int32_t Mode;
        uint32_t Expected;
    };
    const Case cases[] = {
        {1, 0, 0, GAME_MODE_ONLINE, 0x5A6F817Fu},
        {4, 1, 7, GAME_MODE_ONLINE, 0x10073C4Fu},
        {2, 1, 7, GAME_MODE_ONLINE, 0},
        {0, 0, 7, GAME_MODE_ONLINE, 0},
        {0, 1, 0, OL_GAME_MODE_LAN, 0xC91A3FDEu},
        // The network library is closed here: not online.
        {0, 1, 0, GAME_MODE_ONLINE, 0x3F920248u},
        {0, 1, 0x12345678u, GAME_MODE_ONLINE, 0x12345678u},
    };
    for (const Case &c : cases)
    {
        TheFEDatabase.GameMode = c.Mode;
        EXPECT_EQ(GetDisconnectMessage(c.Kind, c.Flag, c.Status), c.Expected) << c.Kind << " " << c.Flag << " " << c.Status;
    }
}

// A loss shows the background and the dialog and blocks other dialogs; a second loss while the
// dialog is up (or before it came) shows nothing more and keeps the first loss's values.
TEST_F(OnlineDisconnectScreensTest, ASecondLossWhileTheDialogIsUpShowsNothingMore)
{
    ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
    Frames(1);
    ShowOnlineDisconnect(1, 0, 0);
    EXPECT_EQ(gFEDialogLock, 1);
    // Before the dialog's screen is made the background has its dialog shown already.
    ShowOnlineDisconnect(0, 1, 0x1234u);
    EXPECT_EQ(gOnlineDisconnectKind, 1);
    Frames(3);
    ASSERT_NE(gOnlineDisconnectBG, nullptr);
    UIOnlineDisconnect *dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gOnlineDisconnectBG->Answered, 1);
    EXPECT_EQ(ShowDialogOKLang("UI_Main.fng", "", OL_TEXT_WAIT), 0) << "other dialogs are blocked";
    const int packages = FEngGetPackageCount();
    ShowOnlineDisconnect(0, 1, 0x1234u);
    Frames(3);
    EXPECT_EQ(FEngGetPackageCount(), packages);
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_EQ(gOnlineDisconnectKind, 1);
    EXPECT_EQ(gOnlineDisconnectStatus, 0u);
}

// With no flow and no race a failed connection can be retried: RETRY goes back to the online
// main menu; CANCEL, and the only OK of a loss that cannot be retried, leave online play for the
// main menu. Either way dialogs are allowed again and the background goes.
TEST_F(OnlineDisconnectScreensTest, TheButtonsReconnectOrLeave)
{
    struct Case
    {
        bool Flow;     // a login flow is under way
        int Button;    // pressed
        int Action;    // of that button
        const char *Reached;
        uint32_t Text; // of the message
    };
    const Case cases[] = {
        {false, 0, OL_DISCONNECT_RECONNECT, OL_MAIN_PACKAGE, 0x5A6F817Fu},
        {false, 1, OL_DISCONNECT_LEAVE, "UI_Main.fng", 0x5A6F817Fu},
        {true, 2, OL_DISCONNECT_LEAVE, "UI_Main.fng", OL_TEXT_LOST_RETRYABLE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Button);
        ASSERT_TRUE(FEngPushPackage(OL_AGE_TOO_YOUNG_PACKAGE, nullptr, 1, nullptr));
        if (c.Flow)
            OnlineLoginScreenManager::Create(nullptr);
        Frames(1);
        ShowOnlineDisconnect(1, 0, 0);
        Frames(3);
        UIOnlineDisconnect *dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        FEObject *blurb = FEngFindStringByName(OL_DISCONNECT_PACKAGE, "message_blurb");
        ASSERT_NE(blurb, nullptr);
        EXPECT_EQ(blurb->LabelHash, c.Text);
        EXPECT_EQ(dialog->Actions[c.Button], c.Action);
        Press(dialog, c.Button);
        if (c.Action == OL_DISCONNECT_RECONNECT)
            EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
        Frames(3);
        EXPECT_TRUE(FEngIsPackageActive(c.Reached));
        EXPECT_FALSE(FEngIsPackageActive(OL_DISCONNECT_PACKAGE));
        EXPECT_FALSE(FEngIsPackageActive(OL_DISCONNECT_BG_PACKAGE));
        EXPECT_FALSE(FEngIsPackageActive(OL_AGE_TOO_YOUNG_PACKAGE));
        EXPECT_EQ(gOnlineDisconnectBG, nullptr);
        EXPECT_EQ(gFEDialogLock, 0);
        if (c.Action == OL_DISCONNECT_RECONNECT)
        {
            // The online main menu that comes connects again.
            const auto *menu = dynamic_cast<const UIOnlineMainMenu *>(FEngFindMenuScreen(OL_MAIN_PACKAGE));
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->Status.Active, 1);
            EXPECT_GT(OnlineMenuState(), OL_STATE_READY_AGAIN);
        }
        FEngPopPackageWithJoy(nullptr);
        OnlineLoginScreenManager::Destroy();
        Frames(1);
    }
}

} // namespace
