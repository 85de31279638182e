// The challenge screen and the accept of a challenge, headless over a lobby session without a
// server: invitations, withdrawals and the join's answer are handed to the lobby client as the
// server would send them, and what the game sends is read from its command queue.
#include "fe/online/OnlineChallenge.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/OnlineMessenger.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEObject.h"
#include "feng/screens/ChallengeAccept.h"
#include "feng/tests/FEngTestObjects.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "tools/DemoOnlinePreRacePackages.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace onlinetest;

// The chat's clock in these tests. Nothing here moves it on from 1000, so no invitation ages while
// frames run.
uint32_t sTicks = 1000;
uint32_t FakeTicks()
{
    return sTicks;
}

// Both values hold 0x10020. The invitation adds 0x20000 and the withdrawal 0x8000000, and that
// difference tells the two apart for one sender and game. The OR leaves them at 0x30020 and
// 0x8010020, since bit 0x10000 is in both already.
constexpr uint32_t kInviteFlags = 0x30020u | 0x10000u;
constexpr uint32_t kWithdrawFlags = 0x8010020u | 0x10000u;
constexpr uint32_t kJoiningText = 0x91070FF2u;
constexpr uint32_t kBadPasswordText = 0xB5EAA702u;

// Each test puts server messages in with Invite or Withdraw, names the inviter with Select, then
// opens the screen and presses a button. Sent must run last, because it both reads the commands
// the game queued and answers them. The selection and the messenger flags are globals shared with
// the screens, so SetUp and TearDown both clear them.
class OnlineChallengeTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        LanguageDesc demo;
        AddDemoOnlinePreRaceStrings(demo, false);
        // The demo strings are taken for their labels alone. Their words are replaced by LabelText
        // of the label, so a test can tell from the shown text which label was used.
        LanguageDesc language = NumberedLanguage();
        for (const LanguageStringDesc &s : demo.Strings)
            language.Strings.push_back({s.Label, LabelText(s.Label)});
        for (uint32_t label : {0x81CAA8E6u, 0xFE407A18u, 0x542110C3u, 0x2F8344EAu, 0x53B157FCu, 0x88576CFFu, 0x93FDEE74u,
                               0xDCB9F861u, kBadPasswordText, (uint32_t)FE_CHALLENGE_FAILED_TEXT})
            language.Strings.push_back({label, LabelText(label)});
        // These two entries end in a %s, unlike the plain ones above, so that an argument
        // formatted into them has a place.
        language.Strings.push_back({kJoiningText, LabelText(kJoiningText) + " %s"});
        language.Strings.push_back({0x8D0A8371u, LabelText(0x8D0A8371u) + " %s"});
        // The old table is destroyed first on purpose. With the second reset alone, the new
        // fixture would be built before the old one's destructor ran, and that cleanup would then
        // come after the new load.
        Language.reset();
        Language.reset(new LanguageTableFixture(language));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
        for (const char *name : {OL_CHALLENGE_PACKAGE, OL_FRIEND_DIALOGUE_PACKAGE, OL_GAME_ROOM_PACKAGE})
            Files.Add(DemoFrontEndPackageDesc(name));
        ASSERT_TRUE(StartTestSession());
        // The name must match OPPO1=Me in the join reply of the last test, which lists this player
        // in the room. The client exists only once the session has started.
        std::snprintf(LobbyCore::Get().Client()->Self.Name, 16, "Me");
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
        sTicks = 1000;
        // The clock goes in before the chat starts, so the chat has no reading from the real one.
        // TearDown takes it out again after the chat's shutdown.
        LobbyChat::SetClock(FakeTicks);
        ASSERT_EQ(LobbyChat::Get().Start(), 0);
        std::memset(&gSelectedUser, 0, sizeof(gSelectedUser));
        gFEMessengerFlags = 0;
        gMessengerRefresh = 0;
        gOnlineChallengeAccepted = 0;
    }
    void TearDown() override
    {
        // The screens go first, with a frame for the pop to take effect, while the chat, the room
        // and the session they use are still up. Those then stop in the reverse of their starting
        // order.
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        LobbyChat::Get().Shutdown();
        LobbyGameRoom::Get().Reset();
        LobbyChat::SetClock(nullptr);
        EndTestSession();
        std::memset(&gSelectedUser, 0, sizeof(gSelectedUser));
        gFEMessengerFlags = 0;
        gMessengerRefresh = 0;
        ResetFEChallengeLinks();
        OnlineScreens::TearDown();
    }

    static void Message(const char *sender, const char *text, uint32_t flags)
    {
        // The buffer starts as an empty string because each call adds its field to the record
        // already there. The length handed on leaves out the terminator.
        char body[1400] = "";
        TagFieldSetString(body, sizeof(body), "N", sender);
        TagFieldSetString(body, sizeof(body), "T", text);
        TagFieldSetFlags(body, sizeof(body), "F", flags);
        LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+msg"), 0, body, (int)std::strlen(body));
    }
    // An invitation of the inviter to game 41 ("05.Locked") with the fields given.
    static void Invite(const char *inviter, const std::string &fields, int32_t gameId = 41)
    {
        // Invite("Ann", "GAMEMODE=0") sends the text "GAMEID=41 GAMENAME=05.Locked GAMEMODE=0".
        // The temporary string lives until Message returns, so its c_str() stays valid for the
        // call.
        Message(inviter, ("GAMEID=" + std::to_string(gameId) + " GAMENAME=05.Locked " + fields).c_str(), kInviteFlags);
    }
    static void Withdraw(const char *inviter, int32_t gameId = 41)
    {
        // A withdrawal's text is the bare game number, such as "41", not a list of fields. Sender
        // and number together are the pair that FindInvite looks up.
        Message(inviter, std::to_string(gameId).c_str(), kWithdrawFlags);
    }
    // Call this before OpenChallenge: the push there passes no inviter, so the selection is what
    // names one.
    static void Select(const char *name, int32_t gameId = 41)
    {
        SetSelectedUserName(name);
        gSelectedUser.InviteGame = gameId;
        gSelectedUser.InvitePending = 1;
    }
    static uiOnlineChallengeInvite *OpenChallenge()
    {
        // A failed push is reported with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The result is null if the screen is missing or of another type, so
        // callers assert on it.
        EXPECT_TRUE(FEngPushPackage(OL_CHALLENGE_PACKAGE, nullptr, 1, nullptr));
        Frames(2);
        return dynamic_cast<uiOnlineChallengeInvite *>(FEngFindMenuScreen(OL_CHALLENGE_PACKAGE));
    }
    static void Press(uint32_t button)
    {
        // The button is made current before the message is delivered, as it would be for a real
        // press. The message goes straight to the screen, so its handler has run when this
        // returns. A failed ASSERT here leaves this helper but not the test.
        FEngSetCurrentButton(OL_CHALLENGE_PACKAGE, button);
        MenuScreen *screen = FEngFindMenuScreen(OL_CHALLENGE_PACKAGE);
        ASSERT_NE(screen, nullptr);
        screen->HandleMessage(FE_MESSAGE_BUTTON_PRESSED, FEngFindObject(OL_CHALLENGE_PACKAGE, button), 0,
                              FEngFindPackage(OL_CHALLENGE_PACKAGE));
    }
    static std::string Text(uint32_t hash)
    {
        FEObject *o = FEngFindObject(OL_CHALLENGE_PACKAGE, hash);
        // A missing object reads as "(none)", so it cannot pass for one whose text is empty.
        return o != nullptr ? FEngTestObjects::Text(o) : "(none)";
    }
    static uint32_t Label(uint32_t hash)
    {
        FEObject *o = FEngFindObject(OL_CHALLENGE_PACKAGE, hash);
        // 0 stands for a missing object as well as for one without a label, so expect a nonzero
        // label when the object must exist.
        return o != nullptr ? o->LabelHash : 0;
    }
    // Every command the game sends from now on, each answered as the server would (the join
    // with the reply given), in the order sent: tag and body.
    static std::vector<std::pair<std::string, std::string>> Sent(uint32_t joinCode, const char *joinReply)
    {
        std::vector<std::pair<std::string, std::string>> sent;
        // The bound ends the loop even if every answer made the game send another command.
        for (int step = 0; step < 8; step++)
        {
            // Update puts the next queued command in flight. If none is in flight afterwards, the
            // queue is drained.
            LobbyCore::Get().Update();
            const LobbyCommand *c = LobbyCore::Get().InFlight();
            if (c == nullptr)
                break;
            // The code holds its four letters with the first in the top byte, so the shift by 24
            // gives 'g' for "gjoi". The closing 0 makes it a string.
            char tag[5] = {(char)(c->Code >> 24), (char)(c->Code >> 16), (char)(c->Code >> 8), (char)c->Code, 0};
            sent.push_back({tag, c->Body != nullptr ? c->Body : ""});
            // Anything but a join is answered as a "mesg", so use this helper where the game sends
            // just these two kinds. The body was copied above, before the reply completes the
            // command.
            if (c->Code == LobbyTag("gjoi"))
                ReplyToOldest("gjoi", joinCode, joinReply);
            else
                ReplyToOldest("mesg", 0, "");
        }
        return sent;
    }
    static uint32_t Flags(const std::string &body)
    {
        // Outgoing messages carry their flags in ATTR, whereas Message writes those of incoming
        // ones in F.
        return TagFieldGetFlags(TagFieldFind(body.c_str(), "ATTR"), 0);
    }
    // Mask 2 is bit number 1, the number the decline test passes to FEngSetMessengerFlag.
    static bool InvitationWaiting() { return (gFEMessengerFlags & 2u) != 0; }
};

TEST_F(OnlineChallengeTest, TheSettingsShowAsTheInvitationTextGivesThem)
{
    const std::string minutes = LabelText(0x542110C3u);
    // OTRPTS and BRKTIME are indexes, not amounts: OTRPTS=0 shows 10 points and 5 shows 100, while
    // BRKTIME=1 shows 2 minutes and 4 shows 10.
    const struct
    {
        const char *Fields;
        uint32_t RankedValue, Banner, Type;
        uint32_t PointsLabel;   // 0: the text below
        const char *Points;
        uint32_t TimeLabel;
        std::string Time;
    } cases[] = {
        // No RANKED: unranked; a circuit race shows its track and laps.
        {"GAMEMODE=0 NUMLAPS=3 MAXPLYS=4", OL_CHALLENGE_UNRANKED, OL_CHALLENGE_UNRANKED_BANNER, 0x93FDEE74u, 0, "", 0,
         "3"},
        {"GAMEMODE=1 RANKED=1 NUMLAPS=7", OL_CHALLENGE_RANKED, OL_CHALLENGE_RANKED_BANNER, 0xDCB9F861u, 0, "", 0, "7"},
        // Breakaway without OTRPTS or BRKTIME: no points limit, no time limit.
        {"GAMEMODE=8", OL_CHALLENGE_UNRANKED, OL_CHALLENGE_UNRANKED_BANNER, 0x613D3106u, OL_CHALLENGE_NO_POINTS_LIMIT,
         "", OL_CHALLENGE_NO_TIME_LIMIT, ""},
        {"GAMEMODE=8 OTRPTS=5 BRKTIME=4", OL_CHALLENGE_UNRANKED, OL_CHALLENGE_UNRANKED_BANNER, 0x613D3106u, 0, "100", 0,
         "10 " + minutes},
        {"GAMEMODE=8 OTRPTS=0 BRKTIME=1 RANKED=1", OL_CHALLENGE_RANKED, OL_CHALLENGE_RANKED_BANNER, 0x613D3106u, 0, "10",
         0, "2 " + minutes},
        // Indexes outside the tables read as no limit.
        {"GAMEMODE=8 OTRPTS=99 BRKTIME=-3", OL_CHALLENGE_UNRANKED, OL_CHALLENGE_UNRANKED_BANNER, 0x613D3106u,
         OL_CHALLENGE_NO_POINTS_LIMIT, "", OL_CHALLENGE_NO_TIME_LIMIT, ""},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Fields);
        Invite("Ann", c.Fields);
        Select("Ann");
        uiOnlineChallengeInvite *screen = OpenChallenge();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Text(FEHashUpper("CHALLENGE_NAME")), "Ann");
        EXPECT_EQ(Label(OL_CHALLENGE_RANKED_VALUE), c.RankedValue);
        EXPECT_EQ(Label(OL_CHALLENGE_BANNER), c.Banner);
        EXPECT_EQ(Label(OL_CHALLENGE_GAME_TYPE), c.Type);
        // A case with neither a label nor a text for the points, such as the two lap races, makes
        // no claim about this row.
        if (c.PointsLabel != 0)
        {
            EXPECT_EQ(Label(OL_CHALLENGE_TRACK_VALUE), c.PointsLabel);
        }
        else if (c.Points[0] != 0)
        {
            EXPECT_EQ(Text(OL_CHALLENGE_TRACK_VALUE), c.Points);
        }
        // One row serves both kinds of game: it holds the laps of a race, "3" for NUMLAPS=3, and
        // the time limit of a breakaway.
        if (c.TimeLabel != 0)
        {
            EXPECT_EQ(Label(OL_CHALLENGE_LAPS_VALUE), c.TimeLabel);
        }
        else
        {
            EXPECT_EQ(Text(OL_CHALLENGE_LAPS_VALUE), c.Time);
        }
        // Nothing made up for a password the invitation does not carry.
        EXPECT_STREQ(screen->Password, "");
        FEngPopPackage(OL_CHALLENGE_PACKAGE);
        Frames(1);
        // The next case invites from Ann to game 41 again, so this invitation is answered and
        // whatever that queued is drained first.
        LobbyChat::Get().AnswerInvite("Ann", 41, 1);
        Sent(0, "");
    }
}

TEST_F(OnlineChallengeTest, AcceptingAfterTheInviterWithdrewSaysSoAndKeepsTheScreen)
{
    Invite("Ann", "GAMEMODE=0");
    Select("Ann");
    uiOnlineChallengeInvite *screen = OpenChallenge();
    ASSERT_NE(screen, nullptr);
    Withdraw("Ann");
    // No frame has run since the withdrawal, so the handler itself removed the invitation. The
    // open screen still shows it, which is the state the press below needs.
    ASSERT_EQ(LobbyChat::Get().ReceivedCount(), 0);
    Press(OL_CHALLENGE_ACCEPT);
    Frames(2);
    EXPECT_TRUE(Showing(OL_CHALLENGE_WITHDRAWN_TEXT)) << DialogText();
    EXPECT_EQ(screen->Accepted, 0);
    EXPECT_TRUE(FEngIsPackageActive(OL_CHALLENGE_PACKAGE));
    // The same pointer shows that the screen stayed up and was not closed and opened anew.
    EXPECT_EQ(FEngFindMenuScreen(OL_CHALLENGE_PACKAGE), screen);
}

TEST_F(OnlineChallengeTest, AStandingInvitationAcceptedClosesTheScreenAndTellsTheFriendDialogue)
{
    Invite("Ann", "GAMEMODE=0");
    Select("Ann");
    uiOnlineChallengeInvite *screen = OpenChallenge();
    ASSERT_NE(screen, nullptr);
    Press(OL_CHALLENGE_ACCEPT);
    Frames(1);
    // From here the results are read from globals, which outlive the screen. The pointer must not
    // be used once the package has closed.
    EXPECT_EQ(gOnlineChallengeAccepted, 1);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(OL_CHALLENGE_PACKAGE));
    EXPECT_EQ(gMessengerRefresh, 1);
    // The invitation stays for the join.
    EXPECT_NE(LobbyChat::Get().FindInvite("Ann", 41), nullptr);
}

TEST_F(OnlineChallengeTest, DecliningTheLastInvitationClearsTheWaitingFlagDecliningOneOfTwoKeepsIt)
{
    // The decline and block answers share 0x10020 and differ in the top bits, 0x20000000 against
    // 0x40000000.
    const struct
    {
        int Invitations;
        uint32_t Button;
        uint32_t Answer;   // the answer's flags
        bool FlagAfter;
    } cases[] = {{1, OL_CHALLENGE_DECLINE, 0x20010020u, false},
                 {2, OL_CHALLENGE_DECLINE, 0x20010020u, true},
                 {1, OL_CHALLENGE_BLOCK, 0x40010020u, false},
                 {2, OL_CHALLENGE_BLOCK, 0x40010020u, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Invitations << " invitations, button " << std::hex << c.Button);
        Invite("Ann", "GAMEMODE=0");
        // Bob's invitation is to another game, so removing Ann's must leave it standing: the count
        // goes from 2 to 1 and the flag stays up.
        if (c.Invitations == 2)
            Invite("Bob", "GAMEMODE=1", 42);
        FEngSetMessengerFlag(1, true);
        Select("Ann");
        ASSERT_NE(OpenChallenge(), nullptr);
        Press(c.Button);
        // Blocking asks first, so nothing is answered until the confirmation arrives. The test
        // sends that message itself instead of pressing the dialog's button. Declining needs no
        // such step.
        if (c.Button == OL_CHALLENGE_BLOCK)
        {
            EXPECT_TRUE(Showing(0x8D0A8371u)) << DialogText();
            FEngSendMessageToPackage(OL_CHALLENGE_BLOCK_CONFIRMED, OL_CHALLENGE_PACKAGE);
            Frames(1);
        }
        EXPECT_EQ(InvitationWaiting(), c.FlagAfter);
        EXPECT_EQ(LobbyChat::Get().FindInvite("Ann", 41), nullptr);
        EXPECT_EQ(LobbyChat::Get().ReceivedCount(), c.Invitations - 1);
        const auto sent = Sent(0, "");
        // The answer must be the first command. Others may follow it, so the number sent is not
        // fixed.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].first, "mesg");
        EXPECT_EQ(Flags(sent[0].second), c.Answer);
        // The exit runs and the screen goes.
        EXPECT_TRUE(FramesUntil([] { return !FEngIsPackageActive(OL_CHALLENGE_PACKAGE); }));
        if (c.Invitations == 2)
        {
            // Bob's invitation outlives the case and would raise the next one's count, so it is
            // answered and drained here.
            LobbyChat::Get().AnswerInvite("Bob", 42, 1);
            Sent(0, "");
        }
        gFEMessengerFlags = 0;
    }
}

TEST_F(OnlineChallengeTest, AnAcceptedInvitationToAPasswordedGameJoinsWithoutTypingThePassword)
{
    InstallOnlineScreenLinks();
    const struct
    {
        // Code is the server's result for the join: the "pass" tag refuses it over the password
        // and 0 admits the player. Text is compared for the refused case.
        uint32_t Code;
        bool Joined;
        uint32_t Text;
    } cases[] = {{LobbyTag("pass"), false, kBadPasswordText}, {0, true, kJoiningText}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Joined ? "admitted" : "refused");
        Invite("Ann", "GAMEMODE=0");
        Select("Ann");
        MenuScreen *host = Host();
        ASSERT_NE(host, nullptr);
        // A known starting state, so that the checks below can tell that the join moved the menu
        // to online and kept this state as the previous one.
        SetOnlineMenuState(OL_STATE_UPLOADS_DONE);
        FEngSendMessageToPackage(FE_MESSAGE_JOIN_INVITATION, host->PackageName);
        Frames(1);
        // The join has not been answered yet, as Sent runs below, so this is the dialog shown
        // while waiting.
        EXPECT_TRUE(Showing(kJoiningText)) << DialogText();
        const auto sent = Sent(c.Code, c.Joined ? "IDENT=41\nNAME=05.Locked\nHOST=Ann\nMAXSIZE=4\nSYSFLAGS=$10000\n"
                                                  "COUNT=2\nOPPO0=Ann\nOPPO1=Me\n"
                                                : "");
        ASSERT_GE(sent.size(), 2u);
        // The acceptance keeps the invitation standing on the server; the join names the game and
        // carries no password.
        EXPECT_EQ(sent[0].first, "mesg");
        EXPECT_EQ(Flags(sent[0].second), 0x10010020u);
        EXPECT_EQ(sent[1].first, "gjoi");
        EXPECT_NE(sent[1].second.find("05.Locked"), std::string::npos) << sent[1].second;
        EXPECT_EQ(TagFieldFind(sent[1].second.c_str(), "PASS"), nullptr) << sent[1].second;
        Frames(2);
        // Even a refusal over the password must not open the password screen; the player gets the
        // message instead.
        EXPECT_FALSE(FEngIsPackageActive(OL_JOIN_PASSWORD_PACKAGE));
        EXPECT_EQ(FEngIsPackageActive(OL_GAME_ROOM_PACKAGE), c.Joined);
        EXPECT_EQ(LobbyGameRoom::Get().GetCurrentGame() != nullptr, c.Joined);
        if (!c.Joined)
            EXPECT_TRUE(Showing(c.Text)) << DialogText();
        EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
        EXPECT_EQ(TheFEDatabase.User.PreviousMenuState, OL_STATE_UPLOADS_DONE);
        // The second case starts over from here: screens and dialogs go, and the room is started
        // again because Reset dropped what the first Start set up.
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        FEResetDialogs();
        LobbyGameRoom::Get().Reset();
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
    }
}

} // namespace
