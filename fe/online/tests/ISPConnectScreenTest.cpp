// The internet-connection page: it opens the network library and moves the flow on to the login
// page exactly once from the first state; at the later first step or with the revert flag it
// stays; a press leaves for the main menu.
#include "fe/online/ISPConnectScreen.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "net/lib/NetLibrary.h"
#include "net/lobby/LobbyNetOpen.h"

namespace
{
using namespace onlinetest;

class ISPConnectScreenTest : public OnlineScreens
{
  protected:
    void TearDown() override
    {
        NetCloseIfOpen();
        OnlineScreens::TearDown();
    }
    static uint32_t HeaderLabel()
    {
        FEObject *header = FEngFindStringByName(OL_ISP_CONNECT_PACKAGE, "Header_text");
        return header != nullptr ? header->LabelHash : 0;
    }
};

TEST_F(ISPConnectScreenTest, ThePageAdvancesOnceFromTheFirstStateAndWaitsOtherwise)
{
    struct Case
    {
        int State;
        bool Revert;
        bool Advances;
        uint32_t Header; // the header after the frames
    };
    const Case cases[] = {
        {OL_STATE_NETWORK_CLOSED, false, true, 0},
        {OL_STATE_NETWORK_CLOSED, true, false, OL_TEXT_ISP_CONNECTING},
        // Back at the later first step the page reads the connection type (the library gives
        // none) and stays.
        {1, false, false, OL_TEXT_ISP_OTHER},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.State * 10 + c.Revert);
        NetCloseIfOpen();
        ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
        Frames(1);
        TheFEDatabase.User.MenuState = c.State;
        TheFEDatabase.User.MenuFlag = c.Revert ? 1 : 0;
        ASSERT_TRUE(gFEScreenLinks.StartOnlineLogin("UI_Main.fng"));
        Frames(6);
        ASSERT_NE(gOnlineLoginScreenManager, nullptr);
        if (c.Advances)
        {
            EXPECT_STREQ(gOnlineLoginScreenManager->Current->Package, OL_LOGIN_PACKAGE) << "moved on once";
            EXPECT_TRUE(FEngIsPackageActive(OL_LOGIN_PACKAGE));
            EXPECT_FALSE(FEngIsPackageActive(OL_ISP_CONNECT_PACKAGE));
            EXPECT_EQ(OnlineMenuState(), OL_STATE_READY);
            EXPECT_TRUE(NetIsOpen());
        }
        else
        {
            EXPECT_STREQ(gOnlineLoginScreenManager->Current->Package, OL_ISP_CONNECT_PACKAGE);
            EXPECT_TRUE(FEngIsPackageActive(OL_ISP_CONNECT_PACKAGE));
            EXPECT_EQ(OnlineMenuState(), c.State);
            EXPECT_EQ(HeaderLabel(), c.Header);
        }
        FEngPopPackageWithJoy(nullptr);
        OnlineLoginScreenManager::Destroy();
        Frames(1);
    }
}

// A press (or the pad's accept) leaves online play for the main menu; the page does not move
// the flow on afterwards.
TEST_F(ISPConnectScreenTest, APressReturnsToTheMainMenu)
{
    for (const uint32_t message : {(uint32_t)FE_MESSAGE_BUTTON_PRESSED, (uint32_t)FE_MESSAGE_PAD_ACCEPT})
    {
        SCOPED_TRACE(message);
        ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
        Frames(1);
        TheFEDatabase.User.MenuState = 1;
        ASSERT_TRUE(gFEScreenLinks.StartOnlineLogin("UI_Main.fng"));
        Frames(2);
        auto *page = dynamic_cast<UIISPConnect *>(FEngFindMenuScreen(OL_ISP_CONNECT_PACKAGE));
        ASSERT_NE(page, nullptr);
        page->NotificationMessage(message, nullptr, 1, FEngFindPackage(OL_ISP_CONNECT_PACKAGE));
        EXPECT_EQ(page->Leaving, 1);
        Frames(3);
        EXPECT_TRUE(FEngIsPackageActive("UI_Main.fng"));
        EXPECT_FALSE(FEngIsPackageActive(OL_ISP_CONNECT_PACKAGE));
        FEngPopPackageWithJoy(nullptr);
        OnlineLoginScreenManager::Destroy();
        Frames(1);
    }
}

} // namespace
