// The messenger beside the login flow, against the lobby server program: the
// login sequence reaching its online state opens the messenger with the
// lobby's ticket; a friend (a messenger client of its own) sees the player's
// presence, and sees it go to disconnected after LobbyShutdown; the ticket
// the game used is refused afterwards.
#include "fe/online/tests/OnlineScreensFixture.h"
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"
#include "net/lib/SecureConnection.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyMessenger.h"
#include "server/LobbyProbeClient.h"

namespace
{
using namespace onlinetest;

const uint32_t kLoopback = 0x7F000001;

// The presence indexes the friend's roster takes for the player, in order, seen
// on the way to the client's own handling.
std::vector<int> gPresencesSeen;
RosterNoteCallback gClientNote;

void WatchPresence(MessengerRoster *roster, void *argument, int kind, RosterRecord *record, const char *text,
                   int32_t value)
{
    if (kind == ROSTER_NOTE_CHANGED && record != nullptr && std::strcmp(record->Name, "Ashgrove") == 0 &&
        (gPresencesSeen.empty() || gPresencesSeen.back() != record->PresenceIndex))
        gPresencesSeen.push_back(record->PresenceIndex);
    gClientNote(roster, argument, kind, record, text, value);
}

class OnlineMessengerTest : public OnlineScreens
{
  protected:
    // The lobby's login answer to a probe: the messenger ticket and port.
    static bool ProbeLogin(const char *account, std::string *ticket, uint16_t *port)
    {
        LobbyProbeClient *probe =
            LobbyProbeConnect(gServer->Authority.c_str(), kLoopback, gServer->Program.LobbyPort, 5000);
        if (probe == nullptr)
            return false;
        const std::string login = std::string("NAME=") + account + "\nPASS=Pass-" + account + "\n";
        bool ok = LobbyProbeSend(probe, LobbyTag("auth"), 0, login.c_str());
        uint32_t tag = 0, code = 0;
        char body[1024] = "";
        while (ok && (ok = LobbyProbeReceive(probe, &tag, &code, body, sizeof(body))) && tag != LobbyTag("auth"))
        {
        }
        LobbyProbeClose(probe);
        char text[64];
        TagFieldReadText(body, "MTIC", text, sizeof(text));
        *ticket = text;
        *port = (uint16_t)TagFieldReadInt(body, "MPRT", 0);
        return ok && code == 0 && !ticket->empty();
    }
    // The answer code of a messenger login with the ticket.
    static uint32_t TicketAnswer(const char *user, const std::string &ticket, uint16_t port)
    {
        LobbyProbeClient *probe = LobbyProbeConnect(gServer->Authority.c_str(), kLoopback, port, 5000);
        if (probe == nullptr)
            return 1;
        const std::string login = std::string("USER=") + user + "\nTICK=" + ticket + "\n";
        uint32_t tag = 0, code = 1;
        char body[256];
        bool ok = LobbyProbeSend(probe, LobbyTag("auth"), 0, login.c_str());
        while (ok && (ok = LobbyProbeReceive(probe, &tag, &code, body, sizeof(body))) && tag != LobbyTag("auth"))
        {
        }
        LobbyProbeClose(probe);
        return ok ? code : 1;
    }
};

TEST_F(OnlineMessengerTest, OnlineTheMessengerLogsInAndAfterShutdownTheFriendSeesThePlayerGo)
{
    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Host();
    ASSERT_TRUE(MakePlayer(host, "Fernwood"));
    LobbyShutdown(true);
    ASSERT_TRUE(MakePlayer(host, "Ashgrove"));

    // The friend's own messenger, logged in with a ticket of its own login.
    std::string friendTicket;
    uint16_t port = 0;
    ASSERT_TRUE(ProbeLogin("Fernwood", &friendTicket, &port));
    SecureSetAuthorityFile(gServer->Authority.c_str());
    LobbyChannel *channel = LobbyChannelCreate();
    MessengerClientSetup setup;
    setup.Channel = channel;
    MessengerClient *fern = MessengerClientCreate(setup);
    ASSERT_NE(fern, nullptr);
    ASSERT_EQ(LobbyChannelConnect(channel, "localhost", kLoopback, port), 0);
    LobbyChannelSetSecure(channel, 1);
    MessengerLogin(fern, "Fernwood", friendTicket.c_str());
    auto until = [&](const std::function<bool()> &done) {
        return FramesUntil([&] {
            MessengerUpdate(fern);
            return done();
        });
    };
    ASSERT_TRUE(until([&] { return fern->OnlineWord == MESSENGER_ONLINE; }));

    // The player's login runs on to its online state: the messenger is online within 5 s.
    EXPECT_EQ(LobbyMessengerState::Get().Client(), nullptr);
    TheFEDatabase.SetPlayerName("Ashgrove");
    OnlineStatusDialog status;
    status.Begin(host, 0);
    ASSERT_TRUE(FramesUntil([&] { return status.Poll(OL_STATE_ONLINE) == 1; }));
    ASSERT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
    MessengerClient *own = LobbyMessengerState::Get().Client();
    ASSERT_NE(own, nullptr);
    const uint32_t start = NetTickCount();
    ASSERT_TRUE(until([&] { return own->OnlineWord == MESSENGER_ONLINE; }));
    EXPECT_LT(NetTickCount() - start, 5000u);
    // Asked again for the same login, the open messenger stays (its ticket is spent).
    EXPECT_EQ(LobbyMessengerOpen(), 0);
    EXPECT_EQ(LobbyMessengerClient(), own);
    char used[64];
    TagFieldReadText((const char *)LobbyClientGetRecord(LobbyCore::Get().Client(), LobbyTag("autd")), "MTIC", used,
                     sizeof(used));

    // Friends, and the player's presence reaches the friend.
    ASSERT_EQ(MessengerRequestFriend(own, "Fernwood", nullptr, nullptr), 0);
    ASSERT_TRUE(until([&] { return BuddyHasRequestIn(MessengerFindBuddy(fern, "Ashgrove")) != 0; }));
    ASSERT_EQ(MessengerAnswerFriend(fern, "Ashgrove", 0, nullptr, nullptr), 0);
    ASSERT_TRUE(until([&] { return BuddyIsFriend(MessengerFindBuddy(own, "Fernwood")) != 0; }));
    ASSERT_EQ(MessengerSetPresence(own, 1, -1, nullptr, 0), 0);
    ASSERT_TRUE(until([&] { return BuddyPresence(MessengerFindBuddy(fern, "Ashgrove")) == 1; }));

    // Leaving online play (forced): the leaving presence, then the friend sees the player disconnected.
    gPresencesSeen.clear();
    gClientNote = fern->Roster->Note;
    fern->Roster->Note = WatchPresence;
    LobbyShutdown(true);
    EXPECT_EQ(LobbyMessengerState::Get().Client(), nullptr);
    ASSERT_TRUE(until([&] { return BuddyPresence(MessengerFindBuddy(fern, "Ashgrove")) == 0; }));
    EXPECT_EQ(gPresencesSeen, (std::vector<int>{5, 0}));

    // The game's ticket served once.
    EXPECT_EQ(TicketAnswer("Ashgrove", used, port), LobbyTag("tick"));
    MessengerClientDestroy(fern);
    LobbyChannelDestroy(channel);
}

// Without a lobby login there is nothing to open, and the accessor answers no client.
TEST_F(OnlineMessengerTest, WithoutALobbyLoginNoMessengerOpens)
{
    EXPECT_EQ(LobbyMessengerOpen(), -1);
    EXPECT_EQ(LobbyMessengerClient(), nullptr);
    EXPECT_EQ(MessengerSetPresence(LobbyMessengerClient(), 5, -1, "gone", 0), -4);
}

} // namespace
