// The messenger overlay, the friend dialogue and the user search, headless over the lobby package,
// on a messenger client of the test's own: a channel that never connects, fed with what the
// messenger server would send (roster updates, messages, search replies).
#include "fe/online/OnlineChatDialog.h"
#include "fe/online/OnlineMessenger.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEDialogScreen.h"
#include "feng/screens/FEngFunctions.h"
#include "net/lib/MessengerClient.h"
#include "net/lib/tests/MessengerWire.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyPersona.h"
#include "runstate/FrameClock.h"
#include "server/LobbyDatabase.h"
#include "feng/text/LocalisedText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace onlinetest;

MessengerClient *gTestClient = nullptr;
MessengerClient *TestClient()
{
    return gTestClient;
}

const char kLobby[] = "PC_OL_Lobby.fng";

class OnlineMessengerScreensTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        // The dialogs' texts tell which label they show.
        LanguageDesc language = NumberedLanguage();
        for (uint32_t label : {0xD831EAB3u, 0x2106E2FEu, 0x8B207E1Au, 0x04984589u, 0xA19617BDu, 0xCD787311u, 0x8D0A8371u,
                                0x10600AA4u, 0xD7A26411u})
            language.Strings.push_back({label, LabelText(label)});
        Language.reset();
        Language.reset(new LanguageTableFixture(language));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
        for (const char *name : {OL_MESSENGER_OVERLAY_PACKAGE, OL_FRIEND_DIALOGUE_PACKAGE, OL_SEARCH_PACKAGE,
                                 OL_FIND_RESULTS_PACKAGE, OL_GAME_ROOM_PACKAGE, OL_MESSAGE_PACKAGE,
                                 OL_FEEDBACK_PACKAGE})
            Files.Add(DemoFrontEndPackageDesc(name));
        Channel = LobbyChannelCreate();
        ASSERT_NE(Channel, nullptr);
        MessengerClientSetup setup;
        setup.Channel = Channel;
        setup.OwnResource = "/vx/test";
        Client = MessengerClientCreate(setup);
        ASSERT_NE(Client, nullptr);
        RosterReceive(Client->Roster, kLobbyPseudoTag, kLobbyConnected, nullptr);
        Receive("auth", 0, "");
        ASSERT_EQ(Client->OnlineWord, MESSENGER_ONLINE);
        TakeSent(Channel);
        gTestClient = Client;
        gOnlineMessengerClient = TestClient;
        gMessengerRefresh = 0;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        EndLobbyWorld();
        OnlineScreens::TearDown();
        gOnlineMessengerClient = saved;
        gTestClient = nullptr;
        MessengerClientDestroy(Client);
        LobbyChannelDestroy(Channel);
    }

    void Receive(const char *tag, uint32_t code, const std::string &body)
    {
        RosterReceive(Client->Roster, LobbyTag(*(const char(*)[5])tag), code, body.c_str());
    }
    void User(const std::string &name, uint32_t flags)
    {
        Receive("+rst", 0, "USER=" + name + "\nFLAG=" + std::to_string(flags));
        ASSERT_NE(MessengerFindBuddy(Client, name.c_str()), nullptr) << name;
    }

    UIOnlineZJ_Messenger *OpenMessenger()
    {
        // The lobby room under the overlay comes up online.
        if (!LobbyCore::Get().IsConnected())
            EXPECT_TRUE(StartLobbyWorld());
        SetOnlineMenuState(OL_STATE_ONLINE);
        EXPECT_TRUE(FEngPushPackage(kLobby, nullptr, 1, nullptr));
        Frames(2);
        EXPECT_TRUE(AnswerLobbySearch());
        EXPECT_EQ(gFECurrentDialog.Handle, 0) << DialogText();
        EXPECT_TRUE(OpenOnlineMessenger(kLobby));
        Frames(3);
        return dynamic_cast<UIOnlineZJ_Messenger *>(FEngFindMenuScreen(OL_MESSENGER_OVERLAY_PACKAGE));
    }
    static void Send(uint32_t message, const char *package)
    {
        FEngSendMessageToPackage(message, package);
        Frames(1);
    }
    // Frames until the package is gone (its exit animation over).
    static bool Closed(const char *package)
    {
        return FramesUntil([&] { return !FEngIsPackageActive(package); });
    }
    static std::vector<std::string> Listed(const FEScrollList &list)
    {
        std::vector<std::string> names;
        for (const ScrollerDatumNode *e = list.EntryHead; e != nullptr; e = e->Next)
            if (e->Enabled)
                names.push_back(e->Text);
        return names;
    }
    static uint32_t LabelOf(const char *package, const char *name)
    {
        FEObject *o = FEngFindObjectByName(package, name);
        return o != nullptr ? o->LabelHash : 0;
    }
    UIOnlineZJM_Options *OpenDialogueFor(const char *name)
    {
        UIOnlineZJ_Messenger *messenger = OpenMessenger();
        if (messenger == nullptr)
            return nullptr;
        for (int n = 0; n < messenger->EntryCount && std::strcmp(messenger->List.CurrentEntry->Text, name) != 0; n++)
            Send(FE_MESSAGE_PAD_DOWN, OL_MESSENGER_OVERLAY_PACKAGE);
        EXPECT_STREQ(messenger->List.CurrentEntry->Text, name);
        Send(FE_MESSAGE_PAD_ACCEPT, OL_MESSENGER_OVERLAY_PACKAGE);
        Frames(2);
        return dynamic_cast<UIOnlineZJM_Options *>(FEngFindMenuScreen(OL_FRIEND_DIALOGUE_PACKAGE));
    }

    LobbyChannel *Channel = nullptr;
    MessengerClient *Client = nullptr;
    MessengerClient *(*saved)() = gOnlineMessengerClient;
};

// The triggers step through the five groups with wrap-around, each listing its own users under
// its own name.
TEST_F(OnlineMessengerScreensTest, TheTriggersStepThroughTheGroupsAndWrapAround)
{
    User("amy", ROSTER_FRIEND);
    User("ben", ROSTER_IGNORED);
    User("cas", ROSTER_REQUEST_IN);
    User("dot", ROSTER_REQUEST_OUT);
    User("eve", ROSTER_FRIEND | ROSTER_IGNORED);
    Receive("+msg", 0, "USER=fay\nBODY=hello"); // a stranger's message: a temporary contact
    UIOnlineZJ_Messenger *messenger = OpenMessenger();
    ASSERT_NE(messenger, nullptr);
    struct Case
    {
        uint32_t Trigger;
        int Group;
        uint32_t Header;
        std::vector<std::string> Names;
    };
    const Case cases[] = {
        {FE_PAD_LTRIGGER, 4, 0xF155AB34u, {"fay"}},
        {FE_PAD_RTRIGGER, 0, 0x8CAC9D6Au, {"amy", "ben", "cas", "dot", "eve", "fay"}},
        {FE_PAD_RTRIGGER, 1, 0xB204477Cu, {"amy"}},
        {FE_PAD_RTRIGGER, 2, 0x0B1B1FC4u, {"cas", "dot"}},
        {FE_PAD_RTRIGGER, 3, 0x7087CE45u, {"ben", "eve"}},
        {FE_PAD_RTRIGGER, 4, 0xF155AB34u, {"fay"}},
        {FE_PAD_RTRIGGER, 0, 0x8CAC9D6Au, {"amy", "ben", "cas", "dot", "eve", "fay"}},
    };
    for (const Case &c : cases)
    {
        Send(c.Trigger, OL_MESSENGER_OVERLAY_PACKAGE);
        EXPECT_EQ(messenger->Group, c.Group);
        EXPECT_EQ(LabelOf(OL_MESSENGER_OVERLAY_PACKAGE, "OPTION_HEADER"), c.Header) << c.Group;
        std::vector<std::string> listed = Listed(messenger->List);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.Names) << c.Group;
    }
}

// A roster of 101 users lists 100 of them; the first 11 get their status images, and a user
// further down (unread mail) lights no mail indicator.
TEST_F(OnlineMessengerScreensTest, OfAHundredAndOneUsersAHundredAreListedAndElevenRowsGetStatusImages)
{
    for (int n = 0; n < 101; n++)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "u%03d", n);
        User(name, ROSTER_IGNORED);
    }
    Receive("+msg", 0, "USER=u050\nBODY=race me");
    ASSERT_EQ(BuddyUnreadCount(MessengerFindBuddy(Client, "u050")), 1);
    UIOnlineZJ_Messenger *messenger = OpenMessenger();
    ASSERT_NE(messenger, nullptr);
    EXPECT_EQ(messenger->EntryCount, 100);
    EXPECT_EQ(messenger->List.EntryCount, 100);
    for (int row = 1; row <= 11; row++)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "STATUS_%d", row);
        FEObject *status = FEngFindObjectByName(OL_MESSENGER_OVERLAY_PACKAGE, name);
        ASSERT_NE(status, nullptr) << name;
        EXPECT_TRUE(FEngIsObjectVisible(status)) << name;
        EXPECT_EQ(FEngGetTextureHash(status), bStringHash("UI_OLX_BLOCK")) << name;
    }
    EXPECT_FALSE(FEngIsObjectVisible(FEngFindObjectByName(OL_MESSENGER_OVERLAY_PACKAGE, "STATUS_12")));
    EXPECT_EQ(messenger->MailIcon, 0);
}

// The friend dialogue's rows follow the user: a blocked one has no message and no friendship row
// and offers unblocking; a friend cannot be complained about.
TEST_F(OnlineMessengerScreensTest, TheFriendDialoguesRowsFollowTheUser)
{
    struct Case
    {
        const char *Name;
        uint32_t Flags;
        std::vector<int> Actions;
        std::vector<uint32_t> Labels; // of the rows in order (0: a text of its own)
    };
    const Case cases[] = {
        {"bea", ROSTER_IGNORED, {3, 4, 5}, {0x9633E6C2u, 0x452383E7u, 0x6353F07Eu}},
        {"cy", ROSTER_FRIEND, {0, 1, 2, 3, 4}, {0x12107FFEu, 0, 0xAB6C5A1Eu, 0x9633E6C2u, 0x308DB484u}},
        {"di", ROSTER_REQUEST_IN, {0, 1, 2, 3, 4, 5},
         {0x12107FFEu, 0, 0xF8BCEE28u, 0x9633E6C2u, 0x308DB484u, 0x6353F07Eu}},
        {"ed", ROSTER_REQUEST_OUT, {0, 1, 2, 3, 4, 5},
         {0x12107FFEu, 0, 0xE59BFB1Eu, 0x9633E6C2u, 0x308DB484u, 0x6353F07Eu}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        User(c.Name, c.Flags);
        UIOnlineZJM_Options *dialogue = OpenDialogueFor(c.Name);
        ASSERT_NE(dialogue, nullptr);
        EXPECT_STREQ(gSelectedUser.Name, c.Name);
        std::vector<int> actions(dialogue->Actions, dialogue->Actions + dialogue->ActionCount);
        EXPECT_EQ(actions, c.Actions);
        std::vector<uint32_t> labels;
        for (const ScrollerDatumNode *e = dialogue->List.EntryHead; e != nullptr; e = e->Next)
            if (e->Enabled)
                labels.push_back(e->Value);
        EXPECT_EQ(labels, c.Labels);
        EXPECT_EQ(dialogue->List.EntryCount, OL_FRIEND_ROWS);
        FEngPopPackage(OL_FRIEND_DIALOGUE_PACKAGE);
        FEngPopPackage(OL_MESSENGER_OVERLAY_PACKAGE);
        FEngPopPackage(kLobby);
        Frames(2);
        Receive("+rst", 0, std::string("USER=") + c.Name + "\nFLAG=0");
    }
}

// Every result dialog the dialogue raises closes the dialogue once it is answered: an invitation
// outside a game room, and a friend answer without a waiting request.
TEST_F(OnlineMessengerScreensTest, TheDialogueClosesAfterAResultDialogIsAnswered)
{
    struct Case
    {
        const char *What;
        uint32_t Message; // 0: run the selected row (the invitation row is selected first)
        uint32_t Text;
    };
    const Case cases[] = {{"invitation outside a game room", 0, 0xD831EAB3u},
                          {"accepting a request nobody sent", 2, 0x2106E2FEu}};
    User("gus", ROSTER_FRIEND);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        UIOnlineZJM_Options *dialogue = OpenDialogueFor("gus");
        ASSERT_NE(dialogue, nullptr);
        if (c.Message == 0)
        {
            Send(FE_MESSAGE_PAD_DOWN, OL_FRIEND_DIALOGUE_PACKAGE);
            ASSERT_EQ(dialogue->List.CurrentEntry->UserValue, 1u);
            Send(FE_MESSAGE_PAD_ACCEPT, OL_FRIEND_DIALOGUE_PACKAGE);
        }
        else
            Send(c.Message, OL_FRIEND_DIALOGUE_PACKAGE);
        ASSERT_TRUE(Showing(c.Text)) << DialogText();
        Send(FE_MESSAGE_PAD_BACK, ChooseDialogPackage(&gFECurrentDialog)); // answered: the back of its one button
        EXPECT_TRUE(Closed(OL_FRIEND_DIALOGUE_PACKAGE));
        EXPECT_TRUE(FEngIsPackageActive(OL_MESSENGER_OVERLAY_PACKAGE));
        FEngPopPackage(OL_MESSENGER_OVERLAY_PACKAGE);
        FEngPopPackage(kLobby);
        Frames(2);
    }
}

// The results the server answers close the dialogue too once acknowledged: blocking a friend,
// confirmed, answered as done, as a full list, and refused. The roster and the overlay's row show
// the user as the server keeps them: blocked only when the server took the block.
TEST_F(OnlineMessengerScreensTest, TheDialogueClosesAfterTheServersAnswerIsAcknowledged)
{
    struct Case
    {
        const char *What;
        uint32_t Code;
        uint32_t Text;
        bool Blocked; // the roster, and the overlay's row, show the user blocked
    };
    const Case cases[] = {{"blocked", 0, 0x10600AA4u, true},
                          {"the list full", LobbyTag("full"), 0xD7A26411u, false},
                          {"refused", LobbyTag("fail"), 0x906B132Au, false}};
    User("ike", ROSTER_FRIEND);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        UIOnlineZJM_Options *dialogue = OpenDialogueFor("ike");
        ASSERT_NE(dialogue, nullptr);
        while (dialogue->List.CurrentEntry->UserValue != 4 && dialogue->List.CurrentEntry->Next != nullptr)
            Send(FE_MESSAGE_PAD_DOWN, OL_FRIEND_DIALOGUE_PACKAGE);
        ASSERT_EQ(dialogue->List.CurrentEntry->UserValue, 4u) << "the block row";
        TakeSent(Channel);
        Send(FE_MESSAGE_PAD_ACCEPT, OL_FRIEND_DIALOGUE_PACKAGE);
        ASSERT_TRUE(Showing(0x8D0A8371u)) << DialogText();
        auto *question = dynamic_cast<feDialogScreen *>(FEngFindMenuScreen(ChooseDialogPackage(&gFECurrentDialog)));
        ASSERT_NE(question, nullptr);
        question->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, question->Buttons[0], 1, nullptr); // yes
        Frames(3);
        std::string id;
        for (const WireMessage &m : TakeSent(Channel))
            if (m.Has("ID") && m.Field("USER") == "ike" && id.empty())
                id = m.Field("ID");
        ASSERT_FALSE(id.empty()) << "the block was asked for";
        EXPECT_TRUE(FEngIsPackageActive(OL_FRIEND_DIALOGUE_PACKAGE)) << "waiting for the answer";
        Receive("addu", c.Code, "ID=" + id);
        Frames(3);
        ASSERT_TRUE(Showing(c.Text)) << DialogText();
        const MessengerBuddy *ike = MessengerFindBuddy(Client, "ike");
        ASSERT_NE(ike, nullptr) << "still a friend";
        EXPECT_EQ((ike->Record->Flags & ROSTER_IGNORED) != 0, c.Blocked);
        EXPECT_NE(ike->Record->Flags & ROSTER_FRIEND, 0u);
        Send(FE_MESSAGE_PAD_BACK, ChooseDialogPackage(&gFECurrentDialog));
        EXPECT_TRUE(Closed(OL_FRIEND_DIALOGUE_PACKAGE));
        EXPECT_TRUE(FEngIsPackageActive(OL_MESSENGER_OVERLAY_PACKAGE));
        Frames(2);
        const FEObject *status = FEngFindObjectByName(OL_MESSENGER_OVERLAY_PACKAGE, "STATUS_1");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(FEngIsObjectVisible(status) && FEngGetTextureHash(status) == bStringHash("UI_OLX_BLOCK"), c.Blocked)
            << "the overlay's row";
        FEngPopPackage(OL_MESSENGER_OVERLAY_PACKAGE);
        FEngPopPackage(kLobby);
        Frames(2);
        Receive("+rst", 0, "USER=ike\nFLAG=" + std::to_string(ROSTER_FRIEND));
    }
}

// Removing a friend, confirmed: the messenger asks the server to drop the friendship, the user
// leaves the roster with their messages, the dialogue closes and the overlay's friends list no
// longer shows them; another friend stays.
TEST_F(OnlineMessengerScreensTest, RemovingAFriendDropsThemFromTheRosterAndTheList)
{
    User("gus", ROSTER_FRIEND);
    User("hal", ROSTER_FRIEND);
    Receive("+msg", 0, "USER=gus\nBODY=see you");
    ASSERT_EQ(BuddyUnreadCount(MessengerFindBuddy(Client, "gus")), 1);
    UIOnlineZJM_Options *dialogue = OpenDialogueFor("gus");
    ASSERT_NE(dialogue, nullptr);
    for (int n = 0; n < 2; n++)
        Send(FE_MESSAGE_PAD_DOWN, OL_FRIEND_DIALOGUE_PACKAGE);
    ASSERT_EQ(dialogue->List.CurrentEntry->UserValue, 2u) << "the friendship row";
    TakeSent(Channel);
    Send(FE_MESSAGE_PAD_ACCEPT, OL_FRIEND_DIALOGUE_PACKAGE);
    ASSERT_TRUE(Showing(0xCD787311u)) << DialogText();
    EXPECT_TRUE(TakeSent(Channel).empty()) << "nothing before the answer";
    auto *question = dynamic_cast<feDialogScreen *>(FEngFindMenuScreen(ChooseDialogPackage(&gFECurrentDialog)));
    ASSERT_NE(question, nullptr);
    question->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, question->Buttons[0], 1, nullptr); // yes
    Frames(3);
    std::vector<std::string> dropped;
    for (const WireMessage &m : TakeSent(Channel))
        if (m.Command == "RDEM" || m.Command == "RDEL")
        {
            EXPECT_EQ(m.Field("USER"), "gus") << m.Command;
            EXPECT_EQ(m.Field("LIST"), "B") << m.Command;
            dropped.push_back(m.Command);
        }
    EXPECT_EQ(dropped, (std::vector<std::string>{"RDEM", "RDEL"}));
    const MessengerBuddy *gone = MessengerFindBuddy(Client, "gus");
    EXPECT_TRUE(gone == nullptr || (gone->Record->Flags & ROSTER_FRIEND) == 0);
    EXPECT_TRUE(gone == nullptr || BuddyUnreadCount(gone) == 0);
    EXPECT_TRUE(Closed(OL_FRIEND_DIALOGUE_PACKAGE));
    Frames(3);
    auto *messenger = dynamic_cast<UIOnlineZJ_Messenger *>(FEngFindMenuScreen(OL_MESSENGER_OVERLAY_PACKAGE));
    ASSERT_NE(messenger, nullptr);
    Send(FE_PAD_RTRIGGER, OL_MESSENGER_OVERLAY_PACKAGE); // the friends
    ASSERT_EQ(messenger->Group, 1);
    EXPECT_EQ(Listed(messenger->List), (std::vector<std::string>{"hal"}));
}

// The search: the name entry hands the name to the overlay, which asks the messenger; the results
// screen lists the names found (never the player); the chosen one opens the friend dialogue, in a
// game room after adding a user the roster did not hold.
TEST_F(OnlineMessengerScreensTest, AChosenSearchResultOpensTheDialogueForAUserNotInTheRoster)
{
    ASSERT_TRUE(FEngPushPackage(OL_GAME_ROOM_PACKAGE, nullptr, 1, nullptr));
    TheFEDatabase.SetPlayerName("bonnie");
    UIOnlineZJ_Messenger *messenger = OpenMessenger();
    ASSERT_NE(messenger, nullptr);
    std::snprintf(gMessengerSearchName, sizeof(gMessengerSearchName), "bo");
    Send(OL_MSG_SEARCH_NAME, OL_MESSENGER_OVERLAY_PACKAGE);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("USER"), "bo");
    Receive("user", 0, "ID=" + sent[0].Field("ID") + "\nUSER0=bob\nUSER1=bonnie\nUSER2=bodo");
    Frames(3);
    auto *results = dynamic_cast<UIOnlineSearchResult *>(FEngFindMenuScreen(OL_FIND_RESULTS_PACKAGE));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(Listed(results->List), (std::vector<std::string>{"bob", "bodo"}));
    ASSERT_EQ(MessengerFindBuddy(Client, "bodo"), nullptr);
    Send(FE_MESSAGE_PAD_DOWN, OL_FIND_RESULTS_PACKAGE);
    Send(FE_MESSAGE_PAD_ACCEPT, OL_FIND_RESULTS_PACKAGE);
    ASSERT_TRUE(Closed(OL_FIND_RESULTS_PACKAGE));
    Frames(3);
    auto *dialogue = dynamic_cast<UIOnlineZJM_Options *>(FEngFindMenuScreen(OL_FRIEND_DIALOGUE_PACKAGE));
    ASSERT_NE(dialogue, nullptr);
    EXPECT_STREQ(gSelectedUser.Name, "bodo");
    MessengerBuddy *added = MessengerFindBuddy(Client, "bodo");
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->Record->Flags & ROSTER_TEMPORARY);
    EXPECT_EQ(gSelectedUser.User, added);
}

// A search that finds only the player lists nothing, and accepting closes the results choosing
// no one.
TEST_F(OnlineMessengerScreensTest, ASearchFindingOnlyThePlayerListsNothing)
{
    TheFEDatabase.SetPlayerName("Bonnie");
    UIOnlineZJ_Messenger *messenger = OpenMessenger();
    ASSERT_NE(messenger, nullptr);
    std::snprintf(gMessengerSearchName, sizeof(gMessengerSearchName), "bon");
    Send(OL_MSG_SEARCH_NAME, OL_MESSENGER_OVERLAY_PACKAGE);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 1u);
    Receive("user", 0, "ID=" + sent[0].Field("ID") + "\nUSER0=bonnie");
    Frames(3);
    auto *results = dynamic_cast<UIOnlineSearchResult *>(FEngFindMenuScreen(OL_FIND_RESULTS_PACKAGE));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->RowsListed, 0);
    EXPECT_TRUE(Listed(results->List).empty());
    Send(FE_MESSAGE_PAD_ACCEPT, OL_FIND_RESULTS_PACKAGE);
    EXPECT_TRUE(Closed(OL_FIND_RESULTS_PACKAGE));
    Frames(3);
    EXPECT_EQ(gMessengerSearchChosen, nullptr);
    EXPECT_FALSE(FEngIsPackageActive(OL_FRIEND_DIALOGUE_PACKAGE));
}

// Twenty results are twenty list items over the eight rows.
TEST_F(OnlineMessengerScreensTest, TwentyResultsAreTwentyItemsInEightRows)
{
    UIOnlineZJ_Messenger *messenger = OpenMessenger();
    ASSERT_NE(messenger, nullptr);
    std::snprintf(gMessengerSearchName, sizeof(gMessengerSearchName), "r");
    Send(OL_MSG_SEARCH_NAME, OL_MESSENGER_OVERLAY_PACKAGE);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 1u);
    std::string reply = "ID=" + sent[0].Field("ID");
    for (int n = 0; n < 20; n++)
        reply += "\nUSER" + std::to_string(n) + "=r" + std::to_string(n);
    Receive("user", 0, reply);
    Frames(3);
    auto *results = dynamic_cast<UIOnlineSearchResult *>(FEngFindMenuScreen(OL_FIND_RESULTS_PACKAGE));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->RowsListed, 20);
    EXPECT_EQ(results->List.EntryCount, 20);
    EXPECT_EQ(results->List.RowCount, OL_SEARCH_ROWS);
}

// Cancelling the name entry undims the overlay and closes its search, so the next search opens.
TEST_F(OnlineMessengerScreensTest, CancellingTheNameEntryClosesTheSearch)
{
    UIOnlineZJ_Messenger *messenger = OpenMessenger();
    ASSERT_NE(messenger, nullptr);
    gFEKeyboardOpenTicks = 0;
    Send(OL_MSG_SEARCH, OL_MESSENGER_OVERLAY_PACKAGE);
    Frames(2);
    EXPECT_EQ(messenger->SearchOpen, 1);
    ASSERT_TRUE(FEngIsPackageActive(OL_SEARCH_PACKAGE));
    Send(FE_MESSAGE_PAD_BACK, OL_SEARCH_PACKAGE);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(OL_SEARCH_PACKAGE));
    EXPECT_EQ(messenger->SearchOpen, 0);
    EXPECT_TRUE(FEngIsScriptRunning(OL_MESSENGER_OVERLAY_PACKAGE, OL_MESSENGER_ROOT, "UNDIM") ||
                FEngIsObjectScriptDone(FEngFindObject(OL_MESSENGER_OVERLAY_PACKAGE, OL_MESSENGER_ROOT), "UNDIM"));
    Send(OL_MSG_SEARCH, OL_MESSENGER_OVERLAY_PACKAGE);
    EXPECT_TRUE(FEngIsPackageActive(OL_SEARCH_PACKAGE));
}

// The message dialog for a user: its text input opens at once when no message waits.
class OnlineChatDialogTest : public OnlineMessengerScreensTest
{
  protected:
    UIOnlineChatDialog *OpenChat(const char *name)
    {
        User(name, ROSTER_FRIEND);
        BuildMessengerUserInfo(&gSelectedUser, MessengerFindBuddy(Client, name));
        EXPECT_TRUE(FEngPushPackage(OL_MESSAGE_PACKAGE, nullptr, 255, nullptr));
        Frames(2);
        return dynamic_cast<UIOnlineChatDialog *>(FEngFindMenuScreen(OL_MESSAGE_PACKAGE));
    }
    static std::vector<std::string> Lines(const UIOnlineChatDialog *chat)
    {
        std::vector<std::string> lines;
        std::string line;
        for (int i = 0; i < chat->HistoryLength; i++)
            if (chat->History[i] == '\n')
                lines.push_back(line), line.clear();
            else
                line += chat->History[i];
        return lines;
    }
    static std::string Shown(const UIOnlineChatDialog *chat)
    {
        std::string text;
        for (const uint16_t *c = chat->Text->WideText; c != nullptr && *c != 0; c++)
            text += (char)*c;
        return text;
    }
    // Without a font every character is 8 wide: what fits before the width less its margin.
    static int Fits(const UIOnlineChatDialog *chat, const std::string &text) { return 8.0f * (float)text.size() < chat->Width - 16.0f; }
};

// A word wider than the text is cut at the width: each line as long as fits, nothing lost, and
// the wrap moves on (no empty lines).
TEST_F(OnlineChatDialogTest, AWordWiderThanTheBoxIsCutAtTheWidth)
{
    UIOnlineChatDialog *chat = OpenChat("hal");
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->Font, nullptr) << "the test measures without a font";
    ASSERT_GT(chat->Width, 100.0f);
    const std::string word(150, 'w');
    chat->AppendText(("hi " + word + " end").c_str());
    const std::vector<std::string> lines = Lines(chat);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "hi");
    std::string joined;
    for (size_t n = 1; n < lines.size(); n++)
    {
        EXPECT_FALSE(lines[n].empty()) << n;
        EXPECT_TRUE(Fits(chat, lines[n])) << n;
        if (n + 1 < lines.size() && lines[n].find(' ') == std::string::npos)
            EXPECT_FALSE(Fits(chat, lines[n] + "w")) << "line " << n << " could hold one more";
        joined += (n > 1 && lines[n - 1].back() != 'w' ? " " : "") + lines[n];
    }
    EXPECT_EQ(joined.substr(0, word.size()), word);
    EXPECT_EQ(lines.back().substr(lines.back().size() - 3), "end");
}

// A line feed in a message (or a typed text) ends its line: every line feed of the history ends one
// counted line, so the view and the dropping of the oldest lines stay on whole lines.
TEST_F(OnlineChatDialogTest, ALineFeedInATextEndsItsLine)
{
    Receive("+msg", 0, "USER=nia\nBODY=\"see you%0Aat the docks%0A%0A%0Aat nine\"");
    UIOnlineChatDialog *chat = OpenChat("nia");
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{" nia> see you", "at the docks", "at nine"}));
    chat->AppendText("\nyes\n\n");
    const std::vector<std::string> lines = Lines(chat);
    EXPECT_EQ(lines.back(), "yes");
    EXPECT_EQ((int)lines.size(), chat->LineCount);
    EXPECT_EQ(std::count(chat->History, chat->History + chat->HistoryLength, '\n'), chat->LineCount);
}

// A conversation over 4095 characters loses its oldest lines; the newest stays last.
TEST_F(OnlineChatDialogTest, AConversationOverTheLimitLosesItsOldestLines)
{
    UIOnlineChatDialog *chat = OpenChat("ivy");
    ASSERT_NE(chat, nullptr);
    for (int n = 0; n < 200; n++)
        chat->AppendText(("line " + std::to_string(n) + " of the conversation").c_str());
    const std::vector<std::string> lines = Lines(chat);
    EXPECT_LE(chat->HistoryLength, 4095);
    EXPECT_EQ((int)lines.size(), chat->LineCount);
    EXPECT_EQ(lines.back(), "line 199 of the conversation");
    EXPECT_NE(lines.front(), "line 0 of the conversation");
    // The lines kept are the newest, in order.
    const int first = 200 - (int)lines.size();
    EXPECT_GT(first, 0);
    for (size_t n = 0; n < lines.size(); n++)
        EXPECT_EQ(lines[n], "line " + std::to_string(first + (int)n) + " of the conversation");
}

// Scrolling: up stops at the line count, down at twelve; scrolled back 13 lines or more, a new
// line leaves the view on the same lines; at 12 the view follows the newest.
TEST_F(OnlineChatDialogTest, TheViewScrollsWithinItsLinesAndStaysWhenScrolledBack)
{
    UIOnlineChatDialog *chat = OpenChat("jo");
    ASSERT_NE(chat, nullptr);
    for (int n = 0; n < 20; n++)
        chat->AppendText(("m" + std::to_string(n)).c_str());
    ASSERT_EQ(chat->LineCount, 20);
    ASSERT_NE(chat->TextInput, nullptr);
    chat->TextInput->Cancel(); // the pad moves the view, not the entry
    Frames(2);
    for (int n = 0; n < 30; n++)
        Send(FE_MESSAGE_PAD_UP, OL_MESSAGE_PACKAGE);
    EXPECT_EQ(chat->ViewOffset, 20);
    for (int n = 0; n < 30; n++)
        Send(FE_MESSAGE_PAD_DOWN, OL_MESSAGE_PACKAGE);
    EXPECT_EQ(chat->ViewOffset, 12);
    const std::string newest = Shown(chat);
    chat->AppendText("m20");
    EXPECT_NE(Shown(chat), newest) << "at the newest lines the view follows";
    for (int n = 0; n < 3; n++)
        Send(FE_MESSAGE_PAD_UP, OL_MESSAGE_PACKAGE);
    ASSERT_EQ(chat->ViewOffset, 15);
    const std::string back = Shown(chat);
    chat->AppendText("m21");
    EXPECT_EQ(chat->ViewOffset, 16);
    EXPECT_EQ(Shown(chat), back);
}

// The conversation's bar under the mouse: its first arrow and the backing above the handle scroll
// one line back (as PAD_UP), the second arrow and the backing below one line forward (as PAD_DOWN);
// the handle follows the view.
TEST_F(OnlineChatDialogTest, TheBarsArrowsAndBackingScrollTheViewLineByLine)
{
    UIOnlineChatDialog *chat = OpenChat("mo");
    ASSERT_NE(chat, nullptr);
    for (int n = 0; n < 20; n++)
        chat->AppendText(("m" + std::to_string(n)).c_str());
    ASSERT_NE(chat->TextInput, nullptr);
    chat->TextInput->Cancel();
    Frames(2);
    for (int n = 0; n < 3; n++)
        Send(FE_MESSAGE_PAD_UP, OL_MESSAGE_PACKAGE);
    ASSERT_EQ(chat->ViewOffset, 15);
    ASSERT_NE(chat->Bar.Arrow1, nullptr);
    ASSERT_NE(chat->Bar.Backing, nullptr);
    enum Where { Arrow1, Arrow2, AboveHandle, BelowHandle };
    struct Case
    {
        const char *What;
        Where At;
        bool Click; // a click (the backing pages), else held (the arrows step)
        int Offset;
    };
    const Case cases[] = {
        {"first arrow", Arrow1, false, 16},  {"second arrow", Arrow2, false, 15},
        {"second arrow", Arrow2, false, 14}, {"backing above", AboveHandle, true, 15},
        {"backing below", BelowHandle, true, 14},
    };
    uint32_t now = 100000;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        float x = 0, y = 0, left = 0, top = 0, right = 0, bottom = 0, handleTop = 0, handleBottom = 0;
        if (c.At == Arrow1 || c.At == Arrow2)
            FEngGetObjectCenter(c.At == Arrow1 ? chat->Bar.Arrow1 : chat->Bar.Arrow2, &x, &y);
        else
        {
            ASSERT_TRUE(FEngGetObjectRect(chat->Bar.Backing, &left, &top, &right, &bottom));
            ASSERT_TRUE(FEngGetObjectRect(chat->Bar.Handle, &left, &handleTop, &right, &handleBottom));
            x = (left + right) / 2;
            y = c.At == AboveHandle ? (top + handleTop) / 2 : (handleBottom + bottom) / 2;
            ASSERT_TRUE(FEngIsPointInObject(x, y, chat->Bar.Backing));
            ASSERT_FALSE(FEngIsPointInObject(x, y, chat->Bar.Handle));
        }
        const std::string before = Shown(chat);
        const int previous = chat->ViewOffset;
        float handleBefore = 0, unused = 0;
        FEngGetObjectTopLeft(chat->Bar.Handle, &unused, &handleBefore);
        now += 4000; // past the arrows' repeat limit
        TheFrameClock.RealTime4000 = now;
        gFEngMouse = FEngMouseState();
        gFEngMouse.X = (int32_t)(x + 320.0f);
        gFEngMouse.Y = (int32_t)(y + 240.0f);
        gFEngMouse.Held[0] = 1;
        gFEngMouse.Clicked[0] = c.Click ? 1 : 0;
        gFEngMouse.News = 1;
        Frames(1);
        gFEngMouse = FEngMouseState();
        EXPECT_EQ(chat->ViewOffset, c.Offset);
        EXPECT_NE(Shown(chat), before);
        float handleAfter = 0;
        FEngGetObjectTopLeft(chat->Bar.Handle, &unused, &handleAfter);
        EXPECT_NE(handleAfter, handleBefore);
        EXPECT_EQ(handleAfter < handleBefore, c.Offset > previous) << "the handle moves up as the view goes back";
    }
    TheFrameClock.RealTime4000 = 0;
}

// Cancelling the first input of a dialog with an empty history closes it; with history it stays.
TEST_F(OnlineChatDialogTest, CancellingTheFirstInputWithAnEmptyHistoryCloses)
{
    struct Case
    {
        const char *Name;
        bool Message; // a message waits, so the history holds it
        bool Closes;
    };
    const Case cases[] = {{"kim", false, true}, {"lou", true, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        if (c.Message)
            Receive("+msg", 0, std::string("USER=") + c.Name + "\nBODY=hello there");
        UIOnlineChatDialog *chat = OpenChat(c.Name);
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->HistoryLength > 0, c.Message);
        if (c.Message)
        {
            EXPECT_EQ(Lines(chat), (std::vector<std::string>{std::string(" ") + c.Name + "> hello there"}));
            EXPECT_EQ(chat->TextInput, nullptr) << "the waiting message is shown first";
            chat->OpenInput();
        }
        ASSERT_NE(chat->TextInput, nullptr);
        chat->TextInput->Cancel();
        Frames(30);
        EXPECT_EQ(FEngIsPackageActive(OL_MESSAGE_PACKAGE), !c.Closes);
        FEngPopPackage(OL_MESSAGE_PACKAGE);
        Frames(2);
    }
}

// The complaint's seven rows each show their own category's name, and the selected one's
// description; accepting sends the category's name text about the user to the lobby server, which
// stores it (a text longer than the server keeps is cut, a category without a text in the language
// is stored without one), and the thanks close the screen.
class OnlineFeedbackTest : public OnlineMessengerScreensTest
{
  protected:
    void SetUp() override
    {
        OnlineMessengerScreensTest::SetUp();
        LanguageDesc language = NumberedLanguage();
        for (uint32_t label : {0x04984589u, 0xA19617BDu})
            language.Strings.push_back({label, LabelText(label)});
        for (int n = 1; n <= OL_COMPLAINT_ROWS - 1; n++) // the last category has no text
            language.Strings.push_back({OnlineComplaintName(n), CategoryText(n)});
        Language.reset();
        Language.reset(new LanguageTableFixture(language));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
    }
    static std::string CategoryText(int n)
    {
        return n == 5 ? "Beleidigende oder anstoessige Sprache im Spiel, im Chat und in den Namen" // 72
                      : "Category " + std::to_string(n);
    }
    // The types of the reports stored about the player, oldest first.
    static std::vector<std::string> StoredTypes(const char *reported)
    {
        std::vector<std::string> types;
        sqlite3 *raw = nullptr;
        if (sqlite3_open_v2((gServer->Folder.Path + "/lobby.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK)
        {
            sqlite3_stmt *query = nullptr;
            if (sqlite3_prepare_v2(raw, "SELECT type FROM player_reports WHERE reported = ? ORDER BY rowid", -1,
                                   &query, nullptr) == SQLITE_OK)
            {
                sqlite3_bind_text(query, 1, reported, -1, SQLITE_TRANSIENT);
                while (sqlite3_step(query) == SQLITE_ROW)
                    types.push_back((const char *)sqlite3_column_text(query, 0));
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(raw);
        return types;
    }
    // The reported player made, then the reporter made and logged in; the reported one selected.
    bool LoggedInToReport(const char *reported, const char *reporter)
    {
        MenuScreen *host = Host();
        if (!ServerUp() || !MakePlayer(host, reported))
            return false;
        LobbyShutdown(true);
        if (!MakePlayer(host, reporter))
            return false;
        TheFEDatabase.SetPlayerName(reporter);
        OnlineStatusDialog status;
        status.Begin(host, 0);
        const bool online = FramesUntil([&] { return status.Poll(OL_STATE_ONLINE) == 1; });
        status.Dismiss();
        std::memset(&gSelectedUser, 0, sizeof(gSelectedUser));
        std::snprintf(gSelectedUser.Name, sizeof(gSelectedUser.Name), "%s", reported);
        return online;
    }
    // The thanks (or the failure) answered with back; the screen closes.
    bool Acknowledged()
    {
        const std::string dialog = ChooseDialogPackage(&gFECurrentDialog);
        Frames(3); // the thanks replace the wait dialog
        Send(FE_MESSAGE_PAD_BACK, dialog.c_str());
        Frames(3);
        return !FEngIsPackageActive(dialog.c_str()) && Closed(OL_FEEDBACK_PACKAGE);
    }
};

TEST_F(OnlineFeedbackTest, EachRowShowsItsCategoryAndTheServerStoresTheReport)
{
    ASSERT_TRUE(LoggedInToReport("Nyxhollow", "Quillrun"));

    ASSERT_TRUE(FEngPushPackage(OL_FEEDBACK_PACKAGE, nullptr, 255, nullptr));
    Frames(2);
    auto *feedback = dynamic_cast<UIOnlineZJM_Feedback *>(FEngFindMenuScreen(OL_FEEDBACK_PACKAGE));
    ASSERT_NE(feedback, nullptr);
    std::vector<uint32_t> names;
    for (int n = 1; n <= OL_COMPLAINT_ROWS; n++)
    {
        char row[32];
        std::snprintf(row, sizeof(row), "option_name_%d", n);
        const uint32_t shown = LabelOf(OL_FEEDBACK_PACKAGE, row);
        EXPECT_NE(shown, 0u) << row;
        EXPECT_EQ(shown, OnlineComplaintName(n)) << row;
        EXPECT_EQ(std::count(names.begin(), names.end(), shown), 0) << row << " repeats a name";
        names.push_back(shown);
        EXPECT_EQ(LabelOf(OL_FEEDBACK_PACKAGE, "option_name_8"), OnlineComplaintDescription(n)) << row;
        if (n < OL_COMPLAINT_ROWS)
            Send(FE_MESSAGE_PAD_DOWN, OL_FEEDBACK_PACKAGE);
    }
    EXPECT_EQ(LabelOf(OL_FEEDBACK_PACKAGE, "option_name_7"), OnlineComplaintName(7));
    Send(FE_MESSAGE_PAD_UP, OL_FEEDBACK_PACKAGE);
    Send(FE_MESSAGE_PAD_UP, OL_FEEDBACK_PACKAGE);
    Send(FE_MESSAGE_PAD_ACCEPT, OL_FEEDBACK_PACKAGE);
    ASSERT_TRUE(FramesUntil([&] { return Showing(0xA19617BDu) || Showing(0x04984589u); })) << DialogText();
    EXPECT_TRUE(Showing(0xA19617BDu)) << DialogText();
    LobbyDatabase *db = LobbyDatabaseOpen((gServer->Folder.Path + "/lobby.db").c_str());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(LobbyDatabaseCountPlayerReports(db, "Nyxhollow"), 1);
    EXPECT_EQ(LobbyDatabaseCountPlayerReports(db, "Quillrun"), 0);
    LobbyDatabaseClose(db);
    // The category arrives as the fifth row's name in the current language, cut to what the
    // server keeps.
    EXPECT_EQ(StoredTypes("Nyxhollow"), (std::vector<std::string>{CategoryText(5).substr(0, LOBBY_REPORT_TYPE_MAX)}));
    const std::string dialog = ChooseDialogPackage(&gFECurrentDialog);
    Frames(3); // the thanks replace the wait dialog
    Send(FE_MESSAGE_PAD_BACK, dialog.c_str());
    Frames(3);
    EXPECT_FALSE(FEngIsPackageActive(dialog.c_str())) << dialog;
    EXPECT_EQ(feedback->Sending, 0);
    EXPECT_TRUE(Closed(OL_FEEDBACK_PACKAGE));
}

// A category without a text in the language is reported without a type (not as "(null)").
TEST_F(OnlineFeedbackTest, ACategoryWithoutATextIsReportedWithoutAType)
{
    ASSERT_TRUE(LoggedInToReport("Wrenfield", "Ostrava"));
    for (int row : {7, 2})
    {
        SCOPED_TRACE(row);
        ASSERT_TRUE(FEngPushPackage(OL_FEEDBACK_PACKAGE, nullptr, 255, nullptr));
        Frames(2);
        for (int n = 1; n < row; n++)
            Send(FE_MESSAGE_PAD_DOWN, OL_FEEDBACK_PACKAGE);
        Send(FE_MESSAGE_PAD_ACCEPT, OL_FEEDBACK_PACKAGE);
        ASSERT_TRUE(FramesUntil([&] { return Showing(0xA19617BDu) || Showing(0x04984589u); })) << DialogText();
        EXPECT_TRUE(Showing(0xA19617BDu)) << DialogText();
        EXPECT_TRUE(Acknowledged());
    }
    EXPECT_EQ(StoredTypes("Wrenfield"), (std::vector<std::string>{"", CategoryText(2)}));
}

} // namespace
