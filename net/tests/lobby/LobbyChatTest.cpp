// The lobby chat on the game side: lines for the screens, the invitations
// sent and received with their limits, answers, withdrawals and expiry, and
// player reports.
#include "LobbyTestSession.h"

#include "feng/text/LocalisedText.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyPersona.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The clock the chat reads through FakeTicks. It runs at 4000 ticks a second, so a test that needs
// time to pass adds to it by hand. SetUp() puts it back to 1000 for each test.
uint32_t sTicks = 1000;
uint32_t FakeTicks() { return sTicks; }

struct Line
{
    std::string Text;
    int Private;
    uint32_t Extra;
};
std::vector<Line> sLines;
// One call of the invitation callback. The tests clear the list just before the step they look at,
// so its size also proves that nothing else was reported.
struct Told
{
    std::string Player;
    int32_t GameId;
    int Code;
};
std::vector<Told> sTold;
// Only its address is used, as the user value of the line callback, which ignores it.
int sLineContext;

class LobbyChatTest : public ::testing::Test
{
  protected:
    // The session must exist first, because the own name is written straight into its client. The
    // clock is set before the chat starts, so no invitation is ever stamped with the real time.
    void SetUp() override
    {
        ASSERT_TRUE(StartTestSession());
        std::snprintf(LobbyCore::Get().Client()->Self.Name, 16, "Me");
        // Player reports carry this code in their LANG field.
        gLobbyGameLinks.RegionCode = [] { return "EU"; };
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
        sTicks = 1000;
        LobbyChat::SetClock(FakeTicks);
        LobbyChat &chat = LobbyChat::Get();
        ASSERT_EQ(chat.Start(), 0);
        sLines.clear();
        sTold.clear();
        chat.SetLineCallback(
            [](void *, const char *line, int privateFlag, int, uint32_t extra) {
                sLines.push_back({line, privateFlag, extra});
            },
            &sLineContext);
        chat.SetInviteCallback(
            [](const char *player, int32_t gameId, int code, void *) { sTold.push_back({player, gameId, code}); },
            nullptr);
    }
    // Shutdown() queues withdrawals and declines for the invitations still open, so it runs while
    // the room and the session are there. The session ends last.
    void TearDown() override
    {
        LobbyChat::Get().Shutdown();
        LobbyGameRoom::Get().Reset();
        LobbyChat::SetClock(nullptr);
        EndTestSession();
    }

    // Hands the body to the client's handler as if the server had sent it. The callbacks run
    // inside this call, so a test can check their effect on its next line.
    static void Deliver(const char *body)
    {
        LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+msg"), 0, body, (int)std::strlen(body));
    }
    // Builds a chat message from sender, text and flags. In the flags 0x80 marks a line for the
    // room and 0x10000 a private one; without either of them no line reaches the screen.
    static void Message(const char *sender, const char *text, uint32_t flags)
    {
        char body[1400] = "";
        TagFieldSetString(body, sizeof(body), "N", sender);
        TagFieldSetString(body, sizeof(body), "T", text);
        TagFieldSetFlags(body, sizeof(body), "F", flags);
        Deliver(body);
    }
    // The text of an invitation is a tag record of its own, nested in the T field. The flags
    // 0x30020 already include the private bit 0x10000, so the last OR changes nothing.
    static void Invite(const char *inviter, int32_t gameId)
    {
        char text[128] = "";
        TagFieldSetInt(text, sizeof(text), "GAMEID", gameId);
        TagFieldSetString(text, sizeof(text), "GAMENAME", "05.Night run");
        Message(inviter, text, 0x30020 | 0x10000);
    }
    static const LobbyCommand *Queued(int position) { return QueuedCommand(position); }
    static int QueueLength() { return QueuedCount(); }
    // Reads a field decoded. A null command, a command without a body or an absent field gives an
    // empty string, so a wrong queue position fails a comparison instead of crashing the test.
    static std::string Text(const LobbyCommand *c, const char *name)
    {
        char out[1100] = "";
        if (c != nullptr && c->Body != nullptr) TagFieldReadText(c->Body, name, out, sizeof(out));
        return out;
    }
    // Reads a field as it stands in the body, which shows the flag letters of ATTR undecoded. The
    // found value runs on into the rest of the body, so it is cut at the first space or newline.
    static std::string Raw(const LobbyCommand *c, const char *name)
    {
        const char *value = c != nullptr && c->Body != nullptr ? TagFieldFind(c->Body, name) : nullptr;
        if (value == nullptr) return "";
        const char *end = value;
        while (*end != 0 && *end != '\n' && *end != ' ') ++end;
        return std::string(value, end);
    }
    static uint32_t Flags(const LobbyCommand *c)
    {
        return c != nullptr && c->Body != nullptr ? TagFieldGetFlags(TagFieldFind(c->Body, "ATTR"), 0) : 0;
    }
    // Joins a game of two players (Me and Ann) with id 41.
    static void EnterGame()
    {
        LobbyGameRoom &room = LobbyGameRoom::Get();
        // A failed assertion here returns from EnterGame() only; the calling test goes on.
        ASSERT_GT(room.JoinGame("x", nullptr, nullptr, nullptr), 0);
        LobbyCore::Get().Update();
        // The reply can only be given once Update() has sent the join. The quotes keep the space
        // inside PARAMS from ending its value. IDENT and MAXSIZE come back later as GAMEID 41 and
        // MAXPLYS 4 in the invitations sent from this game.
        ReplyToOldest("gjoi", 0,
                      "IDENT=41\nNAME=05.Night%20run\nHOST=Ann\nMAXSIZE=4\nSYSFLAGS=$10000\nCOUNT=2\nOPPO0=Ann\n"
                      "OPPO1=Me\nPARAMS=\"TRACK=1201 LAPS=3\"\n");
        ASSERT_NE(room.GetCurrentGame(), nullptr);
    }
};

// Notices about players coming and going are dropped, but a text counts as one only when it
// matches to its end: "by Zed" is dropped, "by Zed again" is shown. Texts from "Server" are
// dropped too.
TEST_F(LobbyChatTest, ChatMessagesBecomeLinesExceptTheRoomsNotices)
{
    struct Case
    {
        const char *Sender;
        const char *Text;
        uint32_t Flags;
        const char *Line; // null: no line
        int Private;
    } cases[] = {
        {"Bob", "hi all", 0x80, "Bob> hi all", 0},
        {"Bob", "HAS LEFT THE ROOM", 0x80, nullptr, 0},
        {"Bob", "has entered the room", 0x80, nullptr, 0},
        {"Bob", "has been kicked out of the room by Zed", 0x80, nullptr, 0},
        {"Bob", "has been kicked out of the room by Zed again", 0x80, "Bob> has been kicked out of the room by Zed again", 0},
        {"Bob", "You have been kicked out of the room by Zed", 0x80, nullptr, 0},
        {"Server", "maintenance at noon", 0x80, nullptr, 0},
        {"Bob", "psst", 0x10000, "Bob PRIVATE> psst", 1},
        {"To Bob", "psst", 0x10000, "PRIVATE> psst", 1},
        // A broadcast is neither a room nor a private line.
        {"Bob", "everyone", 0x4, nullptr, 0},
    };
    const char *label = GetLanguageString(kChatOwnPrivateLabel);
    for (const Case &c : cases)
    {
        sLines.clear();
        Message(c.Sender, c.Text, c.Flags);
        if (c.Line == nullptr)
        {
            EXPECT_TRUE(sLines.empty()) << c.Sender << ": " << c.Text;
            continue;
        }
        std::string expected = c.Line;
        const size_t at = expected.find("PRIVATE");
        // The table writes PRIVATE where the game puts its localised label. A language without
        // that text leaves nothing in its place, and room lines hold no such word and stay as they
        // are.
        if (at != std::string::npos) expected.replace(at, 7, label != nullptr ? label : "");
        ASSERT_EQ(sLines.size(), 1u) << c.Text;
        EXPECT_EQ(sLines[0].Text, expected);
        EXPECT_EQ(sLines[0].Private, c.Private) << c.Text;
        // The name shows only when the sender is exactly "Bob". An own private message comes back
        // from "To Bob", and its line starts with the label alone.
        EXPECT_EQ(sLines[0].Text.find("Bob") != std::string::npos, std::strcmp(c.Sender, "Bob") == 0) << c.Text;
    }
    // The extra bits are the status's bits 21.. masked with 0x701 (bits 29
    // and 30 would make the message an answer, bit 31 has no flag letter).
    sLines.clear();
    // Shifted down by 21 these flags give 0x9, and the mask 0x701 leaves 0x1: bit 21 passes and
    // bit 24 is cut.
    Message("Bob", "hi", 0x80 | (1u << 21) | (1u << 24));
    ASSERT_EQ(sLines.size(), 1u);
    EXPECT_EQ(sLines[0].Extra, 0x1u);
}

// No Update() runs here, so the commands stay queued in the order they were made. The refused
// empty text takes no place, which is why "hello" is at position 0.
TEST_F(LobbyChatTest, RoomAndPrivateMessagesAndReportsCarryTheirFields)
{
    LobbyChat &chat = LobbyChat::Get();
    EXPECT_EQ(chat.SendMessage("", nullptr, nullptr, nullptr), -1);
    ASSERT_GT(chat.SendMessage("hello", nullptr, nullptr, nullptr), 0);
    ASSERT_GT(chat.SendMessage("psst", "Bob", nullptr, nullptr), 0);
    ASSERT_GT(LobbyPersona::Get().ReportPlayer("Bob", "cheat", nullptr, nullptr), 0);
    ASSERT_GT(LobbyPersona::Get().ReportPlayer("Cid", "", nullptr, nullptr), 0);
    EXPECT_EQ(LobbyPersona::Get().ReportPlayer("", "cheat", nullptr, nullptr), -1);
    EXPECT_EQ(Queued(0)->Code, LobbyTag("mesg"));
    EXPECT_EQ(Text(Queued(0), "TEXT"), "hello");
    EXPECT_EQ(Raw(Queued(0), "ATTR"), "G");
    EXPECT_EQ(TagFieldFind(Queued(0)->Body, "PRIV"), nullptr);
    // A private message is marked by its PRIV field alone; only the room message carries ATTR,
    // with the letter G.
    EXPECT_EQ(Text(Queued(1), "PRIV"), "Bob");
    EXPECT_EQ(TagFieldFind(Queued(1)->Body, "ATTR"), nullptr);
    EXPECT_EQ(Queued(2)->Code, LobbyTag("rept"));
    EXPECT_EQ(Text(Queued(2), "PERS"), "Bob");
    EXPECT_EQ(Text(Queued(2), "LANG"), "EU");
    EXPECT_EQ(Text(Queued(2), "TYPE"), "cheat");
    // An empty report type leaves the field out rather than sending it empty, while an empty
    // player name is refused with -1.
    EXPECT_EQ(TagFieldFind(Queued(3)->Body, "TYPE"), nullptr);
}

TEST_F(LobbyChatTest, ASixthInvitationIsAnsweredWithTypeThreeAndTheSameOneTwiceIsStoredOnce)
{
    LobbyChat &chat = LobbyChat::Get();
    const char *inviters[] = {"P1", "P2", "P3", "P4", "P5"};
    for (int i = 0; i < 5; i++) Invite(inviters[i], 10 + i);
    // The same inviter with the same game number is a repeat: it is not stored, not reported to
    // the screen and not answered.
    Invite("P1", 10);
    EXPECT_EQ(chat.ReceivedCount(), 5);
    EXPECT_EQ(QueueLength(), 0);
    ASSERT_EQ(sTold.size(), 5u);
    EXPECT_EQ(sTold[4].Player, "P5");
    EXPECT_EQ(sTold[4].Code, kInviteArrived);
    // Both the name and the game number must match. P3 invited to game 12, so asking for 13 finds
    // nothing.
    ASSERT_NE(chat.FindInvite("P3", 12), nullptr);
    EXPECT_EQ(chat.FindInvite("P3", 13), nullptr);
    EXPECT_STREQ(chat.GetPendingInvite(4)->Name, "P5");
    EXPECT_EQ(chat.GetPendingInvite(5), nullptr);

    // Five is the limit for received invitations. The sixth is turned down at once with the game
    // number as text, and 0x10060 is the flag value that the inviter's side reads as
    // kInviteAnswer3.
    Invite("P6", 99);
    EXPECT_EQ(chat.ReceivedCount(), 5);
    EXPECT_EQ(chat.FindInvite("P6", 99), nullptr);
    ASSERT_EQ(QueueLength(), 1);
    EXPECT_EQ(Text(Queued(0), "PRIV"), "P6");
    EXPECT_EQ(Text(Queued(0), "TEXT"), "99");
    EXPECT_EQ(Flags(Queued(0)), 0x10060u);
}

TEST_F(LobbyChatTest, AnInvitationWhileInAGameIsAnsweredWithTypeFourAndNotStored)
{
    EnterGame();
    Invite("Zed", 7);
    EXPECT_EQ(LobbyChat::Get().ReceivedCount(), 0);
    EXPECT_TRUE(sTold.empty());
    // The answer is the newest command, so it is taken from the end of the queue, whatever joining
    // the game left in front of it.
    const LobbyCommand *answer = Queued(QueueLength() - 1);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(Text(answer, "PRIV"), "Zed");
    EXPECT_EQ(Text(answer, "TEXT"), "7");
    EXPECT_EQ(Flags(answer), 0x4010020u);
}

TEST_F(LobbyChatTest, SendInviteRefusesWhatItMustAndTheTextHoldsNoPassword)
{
    LobbyChat &chat = LobbyChat::Get();
    // Without a current game there is nothing to invite to.
    EXPECT_EQ(chat.SendInvite("Bob"), -11);
    EnterGame();
    const int before = QueueLength();
    struct Case
    {
        const char *Name;
        int Result;
    } refusals[] = {{"", -20}, {nullptr, -20}, {"ME", -12}, {"ann", -13}};
    // Names are compared without regard to case: "ME" is the player and "ann" is already in the
    // game. None of the refusals queues anything, which the count of exactly five new commands
    // below confirms.
    for (const Case &c : refusals) EXPECT_EQ(chat.SendInvite(c.Name), c.Result) << (c.Name ? c.Name : "(null)");
    const char *names[] = {"Bob", "Cid", "Dee", "Eve", "Fay"};
    for (const char *name : names) EXPECT_GT(chat.SendInvite(name), 0) << name;
    EXPECT_EQ(chat.SendInvite("BOB"), -14);
    EXPECT_EQ(chat.SendInvite("Gus"), -16);
    EXPECT_EQ(chat.SentCount(), 5);
    ASSERT_EQ(QueueLength(), before + 5);
    const LobbyCommand *first = Queued(before);
    EXPECT_EQ(Text(first, "PRIV"), "Bob");
    // E, P and Q are the letters for bits 5, 16 and 17, the same 0x30020 that Invite() uses for a
    // received invitation.
    EXPECT_EQ(Raw(first, "ATTR"), "EPQ");
    const std::string text = Text(first, "TEXT");
    EXPECT_EQ(TagFieldReadInt(text.c_str(), "GAMEID", -1), 41);
    EXPECT_EQ(TagFieldReadInt(text.c_str(), "MAXPLYS", -1), 4);
    EXPECT_EQ(text.find("PASSWORD"), std::string::npos);
    for (int i = 0; i < 5; i++) EXPECT_EQ(Text(Queued(before + i), "TEXT").find("PASSWORD"), std::string::npos);
    ASSERT_NE(chat.FindSentInvite("Cid"), nullptr);
    // FindSentInvite() wants the exact spelling, unlike SendInvite(), which took "BOB" for the Bob
    // already invited.
    EXPECT_EQ(chat.FindSentInvite("cid"), nullptr);
}

TEST_F(LobbyChatTest, AnswersAndWithdrawalsRemoveTheirInvitationWithTheirCode)
{
    LobbyChat &chat = LobbyChat::Get();
    EnterGame();
    struct Case
    {
        uint32_t Flags;
        int Code;
    } answers[] = {{0x10010020, kInviteAnswer0}, {0x20010020, kInviteAnswer1}, {0x40010020, kInviteAnswer2},
                   {0x10060, kInviteAnswer3},    {0x4010020, kInviteAnswer4}};
    for (const Case &a : answers)
    {
        // Each answer removes the invitation, so every round sends a new one. Five rounds
        // therefore never reach the limit of five open invitations.
        ASSERT_GT(chat.SendInvite("Bob"), 0);
        sTold.clear();
        // The text of an answer is the game number. 40 is not the current game 41, so the
        // invitation stays, and the single entry in sTold after the second message shows that this
        // one reported nothing.
        Message("Bob", "40", a.Flags | 0x10000); // another game: nothing
        EXPECT_NE(chat.FindSentInvite("Bob"), nullptr);
        Message("Bob", "41", a.Flags | 0x10000);
        EXPECT_EQ(chat.FindSentInvite("Bob"), nullptr) << a.Flags;
        ASSERT_EQ(sTold.size(), 1u) << a.Flags;
        EXPECT_EQ(sTold[0].Code, a.Code) << a.Flags;
        EXPECT_EQ(sTold[0].GameId, 41);
    }
    // The inviter withdraws a received invitation.
    LobbyGameRoom::Get().Reset();
    ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
    Invite("Zed", 3);
    sTold.clear();
    Message("Zed", "3", 0x8010020 | 0x10000);
    EXPECT_EQ(chat.ReceivedCount(), 0);
    ASSERT_EQ(sTold.size(), 1u);
    EXPECT_EQ(sTold[0].Code, kInviteWithdrawn);
}

TEST_F(LobbyChatTest, WithdrawingSendsTheGameIdAndAGroupForAll)
{
    LobbyChat &chat = LobbyChat::Get();
    EnterGame();
    ASSERT_GT(chat.SendInvite("Bob"), 0);
    ASSERT_GT(chat.SendInvite("Cid"), 0);
    ASSERT_GT(chat.SendInvite("Dee"), 0);
    const int before = QueueLength();
    // Found in any case, but sent with the name as it was stored, "Bob". An unknown name gives 0
    // and an empty one -20, both without a command.
    EXPECT_GT(chat.WithdrawInvite("BOB"), 0);
    EXPECT_EQ(chat.WithdrawInvite("Nobody"), 0);
    EXPECT_EQ(chat.WithdrawInvite(""), -20);
    const LobbyCommand *w = Queued(before);
    EXPECT_EQ(Text(w, "PRIV"), "Bob");
    EXPECT_EQ(Text(w, "TEXT"), "41");
    EXPECT_EQ(Raw(w, "ATTR"), "EP0");
    const int last = chat.WithdrawAllInvites();
    EXPECT_GT(last, 0);
    EXPECT_EQ(chat.SentCount(), 0);
    ASSERT_EQ(QueueLength(), before + 3);
    // Cid's and Dee's withdrawals share one group, so they can be cancelled together. The return
    // value is the id of the last of them, and with nothing left to withdraw it is -1.
    EXPECT_NE(Queued(before + 1)->GroupId, 0);
    EXPECT_EQ(Queued(before + 1)->GroupId, Queued(before + 2)->GroupId);
    EXPECT_EQ(Queued(before + 2)->Id, last);
    EXPECT_EQ(chat.WithdrawAllInvites(), -1);
}

TEST_F(LobbyChatTest, AnUnansweredInvitationGoesAfter120SecondsAndTheExpiryLeavesTheIdleList)
{
    LobbyChat &chat = LobbyChat::Get();
    LobbyCore &core = LobbyCore::Get();
    EXPECT_FALSE(core.HasIdleCallback(LobbyChat::ExpireInvites, &chat));
    // Zed's invitation has to arrive before the game is entered, since one that comes later would
    // not be stored.
    Invite("Zed", 3);
    EnterGame();
    ASSERT_GT(chat.SendInvite("Bob"), 0);
    EXPECT_TRUE(core.HasIdleCallback(LobbyChat::ExpireInvites, &chat));
    sTold.clear();
    const int before = QueueLength();
    // Exactly 120 seconds, or 480000 ticks, is still in time; the invitations go only once more
    // than that has passed. The sent ones are then reported before the received ones.
    sTicks += 120 * 4000;
    core.Update();
    EXPECT_EQ(chat.SentCount(), 1);
    EXPECT_EQ(chat.ReceivedCount(), 1);
    EXPECT_TRUE(sTold.empty());
    sTicks += 4000;
    core.Update();
    EXPECT_EQ(chat.SentCount(), 0);
    EXPECT_EQ(chat.ReceivedCount(), 0);
    ASSERT_EQ(sTold.size(), 2u);
    EXPECT_EQ(sTold[0].Player, "Bob");
    EXPECT_EQ(sTold[0].Code, kInviteExpired);
    EXPECT_EQ(sTold[1].Player, "Zed");
    EXPECT_EQ(sTold[1].Code, kInviteExpired);
    // The received one was declined (answer type 1) on its way out.
    bool declined = false;
    // The whole queue is searched because Update() also sends commands, so the place of the
    // decline is not fixed.
    for (const LobbyCommand *c = core.QueueHead(); c != nullptr; c = c->Next)
        declined = declined || (Text(c, "PRIV") == "Zed" && Flags(c) == 0x20010020u);
    EXPECT_TRUE(declined);
    EXPECT_GE(QueueLength(), before);
    EXPECT_FALSE(core.HasIdleCallback(LobbyChat::ExpireInvites, &chat));
}

TEST_F(LobbyChatTest, ShutdownWithdrawsTheSentAndDeclinesTheReceived)
{
    LobbyChat &chat = LobbyChat::Get();
    Invite("Zed", 3);
    EnterGame();
    ASSERT_GT(chat.SendInvite("Bob"), 0);
    const int before = QueueLength();
    chat.Shutdown();
    EXPECT_EQ(chat.SentCount(), 0);
    EXPECT_EQ(chat.ReceivedCount(), 0);
    ASSERT_EQ(QueueLength(), before + 2);
    // The sent invitation is withdrawn first, then the received one is declined with the flags of
    // answer type 1.
    EXPECT_EQ(Flags(Queued(before)), 0x8010020u);
    EXPECT_EQ(Flags(Queued(before + 1)), 0x20010020u);
    EXPECT_FALSE(LobbyCore::Get().HasIdleCallback(LobbyChat::ExpireInvites, &chat));
    // No callbacks are left.
    sLines.clear();
    chat.Start();
    Message("Bob", "hi", 0x80);
    EXPECT_TRUE(sLines.empty());
}

} // namespace
