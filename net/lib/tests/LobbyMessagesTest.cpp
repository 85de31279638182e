#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/LobbyRecords.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

static LobbyClient *IdleClient()
{
    LobbyClient *client = LobbyClientCreate("VERS=test", nullptr, nullptr);
    client->State = LobbyTag("idle");
    client->Deadline = NetTickCount() + 600000;
    return client;
}

static void Handle(LobbyClient *client, const char (&tag)[5], const std::string &body, uint32_t code = 0)
{
    LobbyClientHandleMessage(client, LobbyTag(tag), code, body.c_str(), (int)body.size());
}

TEST(LobbyMessages, RoomsAreInsertedRemovedAndShowTheirPing)
{
    LobbyClient *client = IdleClient();
    NetSortedList *rooms = LobbyClientOpenList(client, LOBBY_SLOT_ROOMS, nullptr, nullptr);
    struct Case
    {
        const char *Body;
        const char *Ping;
    };
    const Case cases[] = {{"I=3\nN=Docks\nP=0", "---"}, {"I=3\nN=Docks\nP=45", "~45ms"}, {"I=3\nN=Docks", ""},
                          {"I=3\nN=Docks\nP=-4", ""}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Body);
        Handle(client, "+rom", c.Body);
        const LobbyRoomRecord *room = (const LobbyRoomRecord *)LobbyClientFindInList(client, LOBBY_SLOT_ROOMS, 3);
        ASSERT_NE(room, nullptr);
        EXPECT_STREQ(room->Name, "Docks");
        EXPECT_STREQ(room->Ping, c.Ping);
        EXPECT_EQ(NetListCount(rooms), 1);
    }
    Handle(client, "+rom", "I=3");
    EXPECT_EQ(LobbyClientFindInList(client, LOBBY_SLOT_ROOMS, 3), nullptr);
    EXPECT_EQ(NetListCount(rooms), 0);
    LobbyClientDestroy(client);
}

TEST(LobbyMessages, PopulationPairsSetRoomCountsExceptTheCurrentRoom)
{
    LobbyClient *client = IdleClient();
    LobbyClientOpenList(client, LOBBY_SLOT_ROOMS, nullptr, nullptr);
    for (const char *body : {"I=3\nN=Docks\nT=1", "I=5\nN=Hills\nT=1", "I=7\nN=Port\nT=1"}) Handle(client, "+rom", body);
    char record[128] = "";
    TagFieldSetString(record, sizeof(record), "Z", "3:12,5:0,7:9");
    client->Room.Id = 7;
    Handle(client, "+pop", record);
    const int32_t expected[][2] = {{3, 12}, {5, 0}, {7, 1}};
    for (const auto &e : expected)
    {
        const LobbyRoomRecord *room = (const LobbyRoomRecord *)LobbyClientFindInList(client, LOBBY_SLOT_ROOMS, e[0]);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->Users, e[1]) << "room " << e[0];
    }
    EXPECT_STREQ(((const LobbyRoomRecord *)LobbyClientFindInList(client, LOBBY_SLOT_ROOMS, 3))->UsersText, "12");
    LobbyClientDestroy(client);
}

struct Chat
{
    std::vector<LobbyEvent> Events;
};

static void RecordChat(LobbyClient *, const LobbyEvent *event, void *argument)
{
    ((Chat *)argument)->Events.push_back(*event);
}

TEST(LobbyMessages, ChatFlagsChooseTheEventCodeAndPrivateWins)
{
    struct Case
    {
        uint32_t Flags;
        const char (&Code)[5];
    };
    const Case cases[] = {{0, "chat"}, {1u << 2, "cast"}, {1u << 16, "priv"}, {(1u << 2) | (1u << 16), "priv"}};
    LobbyClient *client = IdleClient();
    Chat chat;
    LobbyClientAddListener(client, LOBBY_EVENT_CHAT, RecordChat, &chat);
    for (const Case &c : cases)
    {
        char record[128] = "";
        TagFieldSetFlags(record, sizeof(record), "F", c.Flags);
        TagFieldSetString(record, sizeof(record), "T", "hello");
        chat.Events.clear();
        Handle(client, "+msg", record);
        ASSERT_EQ(chat.Events.size(), 1u);
        EXPECT_EQ(chat.Events[0].Code, LobbyTag(c.Code)) << c.Flags;
        EXPECT_EQ(chat.Events[0].Status, c.Flags);
    }
    LobbyClientDestroy(client);
}

TEST(LobbyMessages, AGameWithoutSessionGetsOneFromItsFirstTwoOpponentsAndWhen)
{
    LobbyGameRecord game;
    ParseLobbyGame("IDENT=9\nNAME=race\nCOUNT=2\nOPPO0=Ann\nOPPO1=Bob\nWHEN=6699\nNUMPART=5", &game, 1);
    EXPECT_STREQ(game.Session, "Ann-Bob-00001a2b");
    EXPECT_EQ(game.Count, 2);
    EXPECT_EQ(game.PartCount, 2);   // limited
    ParseLobbyGame("NAME=race\nCOUNT=12\nSESS=given", &game, 1);
    EXPECT_STREQ(game.Session, "given");
    EXPECT_EQ(game.Count, 8);
    EXPECT_EQ(game.Ident, -1);

    LobbyClient *client = IdleClient();
    LobbyClientOpenList(client, LOBBY_SLOT_GAMES, nullptr, nullptr);
    Handle(client, "+gam", "IDENT=9\nNAME=race\nCOUNT=2\nOPPO0=Ann\nOPPO1=Bob\nWHEN=6699");
    const LobbyGameRecord *kept = (const LobbyGameRecord *)LobbyClientFindInList(client, LOBBY_SLOT_GAMES, 9);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->Session, "Ann-Bob-00001a2b");
    Handle(client, "+gam", "IDENT=9");
    EXPECT_EQ(LobbyClientFindInList(client, LOBBY_SLOT_GAMES, 9), nullptr);
    LobbyClientDestroy(client);
}

TEST(LobbyMessages, UsersFillTheListAndTheOwnOneIsKeptAsSelf)
{
    LobbyClient *client = IdleClient();
    LobbyClientOpenList(client, LOBBY_SLOT_USERS, nullptr, nullptr);
    char record[256] = "";
    TagFieldSetInt(record, sizeof(record), "I", 4);
    TagFieldSetString(record, sizeof(record), "N", "Ann");
    TagFieldSetFlags(record, sizeof(record), "F", kLobbyOwnUserFlag);
    TagFieldSetInt(record, sizeof(record), "CL", 7 << 6);
    Handle(client, "+usr", record);
    const LobbyUserRecord *self = (const LobbyUserRecord *)LobbyClientGetRecord(client, LobbyTag("self"));
    EXPECT_STREQ(self->Name, "Ann");
    EXPECT_EQ(self->WT, -1);
    const uint8_t colour[4] = {255, 0, 0, 255};
    EXPECT_EQ(std::memcmp(self->Colour, colour, 4), 0);
    EXPECT_STREQ(self->AddressText, "$00000000");
    EXPECT_NE(LobbyClientFindInList(client, LOBBY_SLOT_USERS, 4), nullptr);
    LobbyClientDestroy(client);
}

TEST(LobbyMessages, ReplyStepsMoveTheSessionAlong)
{
    LobbyClient *client = IdleClient();
    Handle(client, "auth", "NAME=racer\nADDR=10.0.0.2");
    EXPECT_EQ(client->State, LobbyTag("auth"));
    EXPECT_EQ(client->OwnAddress, 0x0A000002u);
    Handle(client, "pers", "PERS=Ann", LobbyTag("pend"));
    EXPECT_STREQ(client->Self.Name, "");
    Handle(client, "pers", "PERS=Ann");
    EXPECT_STREQ((const char *)LobbyClientGetRecord(client, LobbyTag("pers")), "Ann");
    Handle(client, "acct", "");
    EXPECT_EQ(client->State, LobbyTag("acct"));
    Handle(client, "sele", "MORE=3\nSLOTS=4\nSTATS=5000");
    EXPECT_EQ(client->More, 3);
    EXPECT_EQ(client->ServerStats.Enabled, 1);
    LobbyClientDestroy(client);
}

static std::vector<LobbyEvent> gNotices;
static std::vector<std::string> gNoticeBodies;

static void RecordNotice(LobbyClient *, const LobbyEvent *event, void *)
{
    gNotices.push_back(*event);
    gNoticeBodies.push_back(event->Body != nullptr ? (const char *)event->Body : "");
}

TEST(LobbyMessages, MovesChangeTheRoomAndEmptyItsUsersAndGames)
{
    LobbyClient *client = IdleClient();
    LobbyClientOpenList(client, LOBBY_SLOT_ROOMS, nullptr, nullptr);
    NetSortedList *users = LobbyClientOpenList(client, LOBBY_SLOT_USERS, nullptr, nullptr);
    LobbyClientAddListener(client, LOBBY_EVENT_NOTICE, RecordNotice, nullptr);
    gNotices.clear();
    gNoticeBodies.clear();
    Handle(client, "+rom", "I=3\nN=Docks\nT=1");
    Handle(client, "+usr", "I=4\nN=Ann\nT=1");
    ASSERT_EQ(NetListCount(users), 1);
    Handle(client, "move", "IDENT=3\nCOUNT=9\nNAME=Docks");
    EXPECT_EQ(client->Room.Id, 3);
    EXPECT_STREQ(client->Room.Name, "Docks");
    EXPECT_EQ(((const LobbyRoomRecord *)LobbyClientFindInList(client, LOBBY_SLOT_ROOMS, 3))->Users, 9);
    EXPECT_EQ(NetListCount(users), 0);
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].Code, LobbyTag("move"));
    EXPECT_EQ(gNoticeBodies[0], "Docks");
    Handle(client, "move", "IDENT=3\nCOUNT=2\nNAME=Docks");   // the same room: no change
    EXPECT_EQ(gNotices.size(), 1u);
    Handle(client, "+who", "N=Ann\nRI=5\nRT=4\nRM=Hills");
    EXPECT_EQ(client->Room.Id, 5);
    EXPECT_STREQ(client->Room.Name, "Hills");
    LobbyClientDestroy(client);
}

TEST(LobbyMessages, TheRedirectorWithoutAServerReportsDownAndStaysPut)
{
    LobbyClient *client = IdleClient();
    client->State = LobbyTag("rdir");
    LobbyClientAddListener(client, LOBBY_EVENT_CONNECTION, RecordNotice, nullptr);
    gNotices.clear();
    gNoticeBodies.clear();
    Handle(client, "@dir", "DOWN=\"back soon\"");
    EXPECT_EQ(client->State, LobbyTag("rdir"));
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].Code, LobbyTag("disc"));
    EXPECT_EQ(gNotices[0].Status, LobbyTag("down"));
    EXPECT_EQ(gNoticeBodies[0], "back soon");
    Handle(client, "@dir", "ADDR=127.0.0.1\nPORT=20992\nSESS=44");
    EXPECT_EQ(client->State, LobbyTag("conn"));
    EXPECT_EQ(client->LobbyAddress, 0x7F000001u);
    EXPECT_EQ(client->LobbyPort, 20992);
    EXPECT_EQ(client->Session, 44);
    LobbyClientDestroy(client);
}

TEST(LobbyMessages, KeepAlivesAreAnsweredAndRaiseNoEvent)
{
    LobbyClient *client = IdleClient();
    LobbyClientAddListener(client, LOBBY_EVENT_MESSAGE, RecordNotice, nullptr);
    gNotices.clear();
    LobbyClientSend(client, LobbyTag("user"), "PERS=a", nullptr, nullptr);
    const uint32_t queuedBefore = client->Channel->OutputUsed;
    Handle(client, "~png", "REF=1000000");
    EXPECT_TRUE(gNotices.empty());
    EXPECT_NE(client->Requests, nullptr);   // matched nothing
    EXPECT_EQ(client->ServerSeconds, 1000000u);
    EXPECT_EQ(client->Channel->OutputUsed - queuedBefore, 12u + 11u);   // the body as it came, at its length
    client->ServerRoundTrip = 80;
    Handle(client, "~png", "REF=1000000");
    const std::string queued((const char *)client->Channel->Output, (size_t)client->Channel->OutputUsed);
    EXPECT_NE(queued.find("REF=1000000\nTIME=80"), std::string::npos);
    LobbyClientDestroy(client);
}
