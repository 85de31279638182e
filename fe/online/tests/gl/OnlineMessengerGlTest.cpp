// The messenger overlay drawn on the software rasteriser with the demo's packages, fonts, texts and
// status textures, over a roster fed to a messenger client of the test's own: the group's name, a
// name on each listed row and the status image of a blocked user. The frame is written as a PNG
// (into VX_SHOT_DIR, else the temporary folder) for a look.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/online/OnlineChatDialog.h"
#include "fe/online/OnlineMessenger.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEScreenLinks.h"
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"
#include "tools/DemoOnlineMessengerPackages.h"

#include <string>

using shellgl::BrightIn;

namespace
{
MessengerClient *gGlClient = nullptr;
MessengerClient *GlClient()
{
    return gGlClient;
}
} // namespace

class OnlineMessengerGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        SetUpPages({OL_MESSENGER_OVERLAY_PACKAGE, OL_FRIEND_DIALOGUE_PACKAGE, OL_MESSAGE_PACKAGE}, false);
        std::vector<TextureDesc> icons;
        AppendDemoOnlineMessengerTextures(icons);
        for (const TextureDesc &icon : icons)
        {
            TextureInfo *t = MakePatternTexture(icon.Name, icon.Width, icon.Height, icon.Texels.data(), 0, 0, 0);
            ASSERT_TRUE(eRegisterRuntimeTexture(icon.Hash, t));
            Registered.push_back(icon.Hash);
        }
        Channel = LobbyChannelCreate();
        MessengerClientSetup setup;
        setup.Channel = Channel;
        Client = MessengerClientCreate(setup);
        ASSERT_NE(Client, nullptr);
        RosterReceive(Client->Roster, kLobbyPseudoTag, kLobbyConnected, nullptr);
        Receive("auth", "");
        gGlClient = Client;
        Saved = gOnlineMessengerClient;
        gOnlineMessengerClient = GlClient;
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        gOnlineMessengerClient = Saved;
        MessengerClientDestroy(Client);
        LobbyChannelDestroy(Channel);
        OnlineGlFixture::TearDown();
    }
    void Receive(const char *tag, const std::string &body)
    {
        RosterReceive(Client->Roster, LobbyTag(*(const char(*)[5])tag), 0, body.c_str());
    }

    LobbyChannel *Channel = nullptr;
    MessengerClient *Client = nullptr;
    MessengerClient *(*Saved)() = nullptr;
};

TEST_F(OnlineMessengerGlTest, TheOverlayListsTheRosterWithStatusImages)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "online-messenger-en"}, {"GERMAN", 2, "online-messenger-de"}};
    Receive("+rst", "USER=Ashgrove\nFLAG=4");
    Receive("+rst", "USER=Blockhead\nFLAG=512");
    Receive("+rst", "USER=Cinder\nFLAG=262144");
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        // Opened for the lobby (its demo package is a stand-in page, not drawn here).
        ASSERT_TRUE(OpenOnlineMessenger("PC_OL_Lobby.fng"));
        shellgl::Frames(30);
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        // Rows are 22 pixels apart from y 112 (the list's first row), names from x 180.
        for (int row = 0; row < 3; row++)
            EXPECT_GT(BrightIn(image, 180, 104 + 22 * row, 330, 122 + 22 * row), 20) << "row " << row;
        EXPECT_EQ(BrightIn(image, 180, 104 + 22 * 3, 330, 122 + 22 * 3), 0) << "no fourth user";
        EXPECT_GT(BrightIn(image, 220, 72, 420, 92), 20) << "the group's name";
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
    }
}

// The message page over a waiting message and a long answer: the header, the conversation's lines
// wrapped inside the text box, and the three buttons.
TEST_F(OnlineMessengerGlTest, TheMessagePageShowsTheConversationWrappedInItsBox)
{
    UseLanguage("ENGLISH", 0);
    Receive("+msg", "USER=Ashgrove\nBODY=Race me at the docks tonight, loser buys the paint job.");
    BuildMessengerUserInfo(&gSelectedUser, MessengerFindBuddy(Client, "Ashgrove"));
    ASSERT_NE(gSelectedUser.User, nullptr);
    ASSERT_TRUE(FEngPushPackage(OL_MESSAGE_PACKAGE, nullptr, 255, nullptr));
    shellgl::Frames(5);
    auto *chat = dynamic_cast<UIOnlineChatDialog *>(FEngFindMenuScreen(OL_MESSAGE_PACKAGE));
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(chat->Font, nullptr) << "measured in the text's own font";
    chat->AppendText("Quillrun> You are on. Bring the car with the green stripes and the loud exhaust, the one "
                     "everybody in the city knows by now.");
    shellgl::Frames(30);
    const ImageData image = Draw();
    shellgl::Shot(image, "online-message-en");
    EXPECT_GE(chat->LineCount, 3) << "the answer wraps";
    EXPECT_GT(BrightIn(image, 100, 50, 540, 90), 20) << "the header";
    EXPECT_GT(BrightIn(image, 100, 100, 540, 160), 50) << "the conversation";
    // Nothing of the text outside its box (x 100 to 540).
    EXPECT_EQ(BrightIn(image, 545, 100, 555, 360), 0);
}
