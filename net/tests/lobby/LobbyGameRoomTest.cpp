/*
 * Plays the server's part for the lobby's game room and checks what the room sends and what it
 * makes of each message. Enter() puts the player into a game through a join and its reply,
 * Deliver() hands over a server message, and the queue readers look at commands not yet sent. A
 * "+ses" message starts the race: it fills the peer tables, the network set-up and the statistics
 * report, and on the host opens a connection slot for each other player. Listening goes to a fake
 * that records its calls. Much of this state is global, so the fixture resets it around each test.
 */
#include "LobbyTestSession.h"

#include "base/Base64.h"
#include "feng/FEDatabase.h"
#include "net/OnlinePeerLinks.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lib/UdpConnectionName.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/peer/PeerLobbyTables.h"
#include "race/online/OnlineNetLinks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// One call for a listening connection, as FakeListen() saw it.
struct Opened
{
    std::string Address;
    unsigned Port;
    std::string Name;  // the connection name the slot's connection carries
};
std::vector<Opened> sOpened;
// Only its address matters: it stands for an opened connection, and in the latency tests for a
// ping channel.
int sDummyConnection;

class LobbyGameRoomTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartTestSession());
        gLobbyGameLinks.GetPlayerName = [] { return "Me"; };
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
        sOpened.clear();
        // All links are emptied before Listen is set, so nothing that an earlier test installed is
        // still called.
        gPeerConnectionLinks = PeerConnectionLinks{};
        gPeerConnectionLinks.Listen = FakeListen;
        PeerResetHostSlots();
    }
    // Notes the connection name in force at the moment of the call, which tells whether it was set
    // before the slots were opened. The result is not null, so the host takes the slot as open.
    static void *FakeListen(const char *address, unsigned port)
    {
        sOpened.push_back({address, port, PeerGameConnectionName()});
        return &sDummyConnection;
    }
    void TearDown() override
    {
        gPeerConnectionLinks = PeerConnectionLinks{};
        PeerResetHostSlots();
        LobbyGameRoom::Get().Reset();
        EndTestSession();
    }

    // The body of the oldest command not yet sent.
    static std::string Queued(int position = 0)
    {
        const LobbyCommand *c = LobbyCore::Get().QueueHead();
        for (int i = 0; c != nullptr && i < position; i++) c = c->Next;
        return c != nullptr && c->Body != nullptr ? c->Body : "";
    }
    static uint32_t QueuedCode(int position = 0)
    {
        const LobbyCommand *c = LobbyCore::Get().QueueHead();
        for (int i = 0; c != nullptr && i < position; i++) c = c->Next;
        return c != nullptr ? c->Code : 0;
    }
    // The default -12345 marks a field that is absent, which a sent 0 could not be told from.
    static int32_t Field(const std::string &body, const char *name)
    {
        return TagFieldReadInt(body.c_str(), name, -12345);
    }
    static std::string Text(const std::string &body, const char *name)
    {
        char out[256] = "";
        TagFieldReadText(body.c_str(), name, out, sizeof(out));
        return out;
    }
    static size_t QueueLength()
    {
        size_t n = 0;
        for (const LobbyCommand *c = LobbyCore::Get().QueueHead(); c != nullptr; c = c->Next) n++;
        return n;
    }

    // Joins (or, with the own name as HOST, creates) the game the body describes.
    static void Enter(const char *body)
    {
        LobbyGameRoom &room = LobbyGameRoom::Get();
        // The name asked for does not matter, since the prepared reply decides which game is
        // entered. A failed assertion returns from this helper only, not from the test.
        ASSERT_GT(room.JoinGame("x", nullptr, nullptr, nullptr), 0);
        LobbyCore::Get().Update();
        ReplyToOldest("gjoi", 0, body);
        ASSERT_NE(room.GetCurrentGame(), nullptr);
    }
    // The array of five takes exactly four letters and the terminator, so a tag of another length
    // does not compile.
    static void Deliver(const char (&tag)[5], const char *body)
    {
        LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag(tag), 0, body, (int)std::strlen(body));
    }
};

// Runs first in its process: the process's first creation is numbered 0.
TEST_F(LobbyGameRoomTest, TheFirstGameMadeIsNamedZeroTwoRandomDigitsAndTheNameWhichTheDisplayNameGivesBack)
{
    LobbyCreateSettings s = {};
    s.MaxSize = 4;
    s.MinSize = 2;
    s.RaceType = 8;
    s.Orp = 3;
    s.Ort = 1;
    s.Ranked = 1;
    s.Collisions = 1;
    s.Track = 12;
    s.Laps = 3;
    s.Direction = 1;
    ASSERT_GT(LobbyGameRoom::Get().CreateGame("Night run", s, 2, nullptr, nullptr), 0);
    EXPECT_EQ(QueuedCode(), LobbyTag("gcre"));
    const std::string body = Queued();
    const std::string name = Text(body, "NAME");
    // The two digits are random, so only the length, the leading 0 and the text from the dot on
    // can be compared.
    ASSERT_EQ(name.size(), std::strlen("012.Night run"));
    EXPECT_EQ(name[0], '0');
    EXPECT_TRUE(isdigit((unsigned char)name[1]) && isdigit((unsigned char)name[2])) << name;
    EXPECT_EQ(name.substr(3), ".Night run");
    LobbyGameRecord record = {};
    std::snprintf(record.Name, sizeof(record.Name), "%s", name.c_str());
    // The shown name is what follows the first dot; a name without a dot has none.
    EXPECT_STREQ(GameDisplayName(&record), "Night run");
    std::strcpy(record.Name, "nodot");
    EXPECT_EQ(GameDisplayName(&record), nullptr);
    // Collisions, race type 8, class 2; ranked; ORP and ORT with race type 8.
    EXPECT_EQ((uint32_t)Field(body, "CUSTFLAGS"), 0x1u | 0x2000000u | 0x40u);
    EXPECT_EQ(Field(body, "SYSFLAGS"), 0x40000);
    EXPECT_EQ(Field(body, "MAXSIZE"), 4);
    const std::string params = Text(body, "PARAMS");
    EXPECT_EQ(Field(params, "TRACK"), 12);
    EXPECT_EQ(Field(params, "ORP"), 3);
    EXPECT_EQ(Field(params, "ORT"), 1);
    EXPECT_EQ(Text(body, "PASS"), "");   // no password wanted
}

TEST_F(LobbyGameRoomTest, ASearchSendsTheFlagsAndMasksOfItsFilter)
{
    struct Case
    {
        uint8_t AnyClass;
        int RaceType;
        int CarClass;
        uint8_t Ranked, Collisions;
        uint32_t Flags, Mask, SysFlags;
    };
    // Any class sets all four class bits, 0xF0. The mask is 0x1F3 plus the bit of the race type:
    // type 8 makes 0x20001F3, while type 7 has no bit and leaves 0x1F3. The mask holds the
    // collisions bit 0x1 even when the filter has collisions off.
    const Case cases[] = {
        {1, 8, 0, 0, 0, 0x20000F0u, 0x20001F3u, 0},
        {0, 0, 2, 1, 1, 0x4000041u, 0x40001F3u, 0x40000u},
        {0, 7, 3, 0, 0, 0x80u, 0x1F3u, 0},   // a mode without a race-type bit
    };
    LobbyGameRoom &room = LobbyGameRoom::Get();
    for (const Case &c : cases)
    {
        LobbySearchFilter f = {};
        f.Count = 20;
        f.AnyClass = c.AnyClass;
        f.RaceType = c.RaceType;
        f.Ranked = c.Ranked;
        f.Collisions = c.Collisions;
        ASSERT_GT(room.SearchGames(f, c.CarClass, nullptr, nullptr), 0);
        // One search at a time. The pending one is cancelled at the end of each round, or the next
        // round's search would be refused as well.
        EXPECT_EQ(room.SearchGames(f, c.CarClass, nullptr, nullptr), -1) << "a search is pending";
        const std::string body = Queued();
        EXPECT_EQ((uint32_t)Field(body, "CUSTFLAGS"), c.Flags) << c.RaceType;
        EXPECT_EQ((uint32_t)Field(body, "CUSTMASK"), c.Mask) << c.RaceType;
        EXPECT_EQ((uint32_t)Field(body, "SYSFLAGS"), c.SysFlags);
        EXPECT_EQ(Field(body, "SYSMASK"), 0xC0000);
        EXPECT_EQ(Field(body, "COUNT"), 20);
        LobbyCore::Get().CancelAllCommands();
    }
    LobbySearchFilter cancel = {};
    cancel.Cancel = 1;
    ASSERT_GT(room.SearchGames(cancel, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Field(Queued(), "CANCEL"), 1);
    EXPECT_EQ(Field(Queued(), "CUSTFLAGS"), -12345) << "a cancel carries nothing else";
}

// A ping table answering from set results: the test gives the table a
// channel it never sends on (no update runs meanwhile).
class LobbyLatencyTest : public LobbyGameRoomTest
{
  protected:
    void SetUp() override
    {
        LobbyGameRoomTest::SetUp();
        Table = LobbyCore::Get().Pinger();
        ASSERT_NE(Table, nullptr);
        SavedChannel = Table->Channel;
        if (Table->Channel == nullptr) Table->Channel = (IcmpChannel *)&sDummyConnection;
    }
    void TearDown() override
    {
        // Restored before the base class ends the session, so that nothing there meets the false
        // channel.
        Table->Channel = SavedChannel;
        LobbyGameRoomTest::TearDown();
    }
    PingEntry *Entry(const char *address)
    {
        for (int i = 0; i < Table->Count; i++)
            if (std::strcmp(Table->Entries[i].Address, address) == 0) return &Table->Entries[i];
        return nullptr;
    }
    // The query makes the table's entry for this address, and the result is then written into it
    // as if the host had answered.
    void Answer(const char *address, int ms)
    {
        PingTableQuery(Table, address, nullptr, nullptr);
        Entry(address)->Result = (uint16_t)ms;
    }
    // A one-player game whose name has the usual form: number 3 gives "003.g3".
    static LobbyGameRecord Game(int32_t id, uint32_t address)
    {
        LobbyGameRecord g = {};
        g.Ident = id;
        std::snprintf(g.Name, sizeof(g.Name), "0%02d.g%d", (int)id, (int)id);
        g.Count = 1;
        g.Opponents[0].Address = address;
        return g;
    }
    PingTable *Table = nullptr;
    IcmpChannel *SavedChannel = nullptr;
};

TEST_F(LobbyLatencyTest, AnAnswerAboveOneHundredSeventyFiveIsMeasuredAgainAndOneAtItStands)
{
    struct Case
    {
        int Answer;
        int Latency;
        bool Wanted;
    };
    // The limit is 175. An answer of 176 is not accepted: the latency stays -1 and the entry is
    // marked to be measured once more. Exactly 175 is kept.
    const Case cases[] = {{176, -1, true}, {175, 175, false}, {40, 40, false}};
    LobbyGameRoom &room = LobbyGameRoom::Get();
    int32_t id = 1;
    for (const Case &c : cases)
    {
        const uint32_t address = 0x0A000000u + (uint32_t)id;
        char text[20];
        std::snprintf(text, sizeof(text), "$%08x", address);
        // The answer is in the table before the game is listed, because OnGameListed() looks it up
        // by the host's address.
        Answer(text, c.Answer);
        LobbyGameRecord g = Game(id, address);
        EXPECT_EQ(LobbyGameRoom::OnGameListed(&room, nullptr, &g), 1);
        const GameLatencyEntry *e = room.FindLatencyEntry(id);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->AddressText, text);
        EXPECT_EQ(e->Latency, c.Latency) << c.Answer;
        ASSERT_NE(Entry(text), nullptr);
        EXPECT_EQ((Entry(text)->Result & PING_WANTED) != 0, c.Wanted) << c.Answer;
        // A new number gives the next case its own address and its own entries, so no answer
        // carries over.
        id++;
    }
}

TEST_F(LobbyLatencyTest, TheFirstKeyListsGamesByRisingLatencyWithUnmeasuredOnesLast)
{
    LobbyGameRoom &room = LobbyGameRoom::Get();
    // The room starts out sorted by latency, the key used below for Compare() as well.
    ASSERT_EQ(room.SortKey(), (int32_t)0x80000000);
    Answer("$0a000001", 90);
    Answer("$0a000003", 20);
    // Game 2's host is never answered; game 4's host is measured slowest.
    Answer("$0a000004", 150);
    for (int32_t id : {1, 2, 3, 4})
    {
        char body[256];
        std::snprintf(body, sizeof(body), "IDENT=%d\nNAME=0%02d.g%d\nCOUNT=1\nOPPO0=h%d\nADDR0=10.0.0.%d", id, id, id, id,
                      id);
        Deliver("+gam", body);
    }
    NetSortedList *list = room.GameList();
    ASSERT_NE(list, nullptr);
    // Games 3, 1 and 4 have 20, 90 and 150. Game 2 was never answered, and its -1 must not put it
    // first, so it goes to the end.
    NetListRefresh(list);
    ASSERT_EQ(NetListVisibleCount(list), 4);
    std::vector<int32_t> order;
    for (int i = 0; i < 4; i++) order.push_back(((const LobbyGameRecord *)NetListGet(list, i))->Ident);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 4, 2}));
    // Neither record holds an address, so the latencies come from what the room noted for games 2
    // and 4. The sort key is passed as a number inside a pointer.
    LobbyGameRecord unmeasured = Game(2, 0), measured = Game(4, 0);
    EXPECT_GT(LobbyGameRoom::Compare(&room, (void *)(uintptr_t)0x80000000u, &unmeasured, &measured), 0);
    EXPECT_LT(LobbyGameRoom::Compare(&room, (void *)(uintptr_t)0x80000000u, &measured, &unmeasured), 0);
    // By name, falling: the texts after the first dot.
    room.SetSort(1, false);
    order.clear();
    for (int i = 0; i < 4; i++) order.push_back(((const LobbyGameRecord *)NetListGet(list, i))->Ident);
    EXPECT_EQ(order, (std::vector<int32_t>{4, 3, 2, 1}));
}

// The ready flag is 134217728, or 0x8000000, and only Ann has it. The host needs none to stay.
TEST_F(LobbyGameRoomTest, LaunchDroppingTheUnreadyKicksThemAndStopsWhenTooFewRemain)
{
    Enter("IDENT=7\nNAME=012.Race\nHOST=Me\nMINSIZE=3\nMAXSIZE=4\nCOUNT=4\nOPPO0=Me\nOPPO1=Ann\nOPFLAG1=134217728\n"
          "OPPO2=Bob\nOPPO3=Cid");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    EXPECT_EQ(room.AllReady(), 0);
    EXPECT_EQ(room.Launch(nullptr, nullptr, false), -1) << "not everyone is ready";
    // Without Bob and Cid two players remain, below the MINSIZE of 3. The kick is sent all the
    // same, but no start follows and the result is 0 instead of a command id.
    EXPECT_EQ(room.Launch(nullptr, nullptr, true), 0);
    ASSERT_EQ(QueueLength(), 1u);
    EXPECT_EQ(QueuedCode(), LobbyTag("gset"));
    EXPECT_EQ(Text(Queued(), "KICK"), "Bob,Cid");
    EXPECT_EQ(Text(Queued(), "NAME"), "012.Race");
}

TEST_F(LobbyGameRoomTest, LaunchWithEnoughLeftSendsTheStartCarryingTheKick)
{
    Enter("IDENT=7\nNAME=012.Race\nHOST=Me\nMINSIZE=2\nCOUNT=3\nOPPO0=Me\nOPPO1=Ann\nOPFLAG1=134217728\nOPPO2=Bob");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    // Only Bob goes, and the two who stay are enough for a MINSIZE of 2. The start follows as the
    // second command and names the kicked player too.
    EXPECT_GT(room.Launch(nullptr, nullptr, true), 0);
    ASSERT_EQ(QueueLength(), 2u);
    EXPECT_EQ(QueuedCode(1), LobbyTag("gsta"));
    EXPECT_EQ(Text(Queued(1), "KICK"), "Bob");
    EXPECT_EQ(room.Launch(nullptr, nullptr, true), -1) << "a start is pending";
}

TEST_F(LobbyGameRoomTest, ReadyAndStartRequestsCarryTheFlags)
{
    Enter("IDENT=7\nNAME=012.Race\nHOST=Me\nMINSIZE=2\nCOUNT=2\nOPPO0=Me\nOPFLAG0=5\nOPPO1=Ann");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    EXPECT_EQ(room.RequestStart(nullptr, nullptr), -1) << "nobody else is ready";
    EXPECT_EQ(room.CancelStart(nullptr, nullptr), -1) << "no start requested";
    ASSERT_GE(room.SetReady(true), 0);
    // The ready flag is added to the flags the player already has, here 5, so nothing else in them
    // is lost.
    EXPECT_EQ((uint32_t)Field(Queued(), "USERFLAGS"), 5u | 0x8000000u);
    // Emptied so that the start request below is the oldest command when it is read.
    LobbyCore::Get().CancelAllCommands();
    // The server first says which game the player is in; without that the game message would be
    // taken as news of having been removed from it.
    Deliver("+who", "N=Me\nG=7");
    Deliver("+mgm", "IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=2\nOPPO0=Me\nOPFLAG0=5\nOPPO1=Ann\nOPFLAG1=134217728");
    // A game number of -1 asks about the current game.
    EXPECT_TRUE(room.IsPlayerReady("Ann", -1));
    EXPECT_FALSE(room.IsSelfReady());
    ASSERT_GT(room.RequestStart(nullptr, nullptr), 0);
    // 0x1000 asks for the start. The same command also makes the player ready, again keeping the
    // 5.
    EXPECT_EQ((uint32_t)Field(Queued(), "SYSFLAGS"), 0x1000u);
    EXPECT_EQ((uint32_t)Field(Queued(), "USERFLAGS"), 5u | 0x8000000u);
}

TEST_F(LobbyGameRoomTest, AChangeOfTheOwnGameDoesNotCompleteARunningSearch)
{
    Enter("IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    int notified = 0;
    room.SetNotifyCallback([](int, const LobbyGameRecord *, void *n) { ++*(int *)n; }, &notified);
    // Anything reported while the callback was being set is left out of the count.
    notified = 0;
    LobbySearchFilter f = {};
    f.Count = 10;
    ASSERT_GT(room.SearchGames(f, 0, nullptr, nullptr), 0);
    LobbyCore &core = LobbyCore::Get();
    core.Update();
    ReplyToOldest("gsea", 0, "COUNT=1");
    // The reply only tells how many games will follow. The search stays in flight until the list
    // has them.
    EXPECT_EQ(room.ExpectedGames(), 1);
    Deliver("+gam", "IDENT=7\nNAME=012.Race\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me");
    NetListRefresh(room.GameList());
    // The list now holds the one game expected, so the search could complete. What follows
    // therefore depends only on which kind of event arrives.
    ASSERT_EQ(NetListVisibleCount(room.GameList()), 1);
    ASSERT_NE(core.InFlight(), nullptr);
    const int before = notified;
    // A notice about the own game comes through the same handler as list changes, but must not
    // count as the end of the search.
    const LobbyEvent own = {0, LOBBY_EVENT_NOTICE, LobbyTag("game"), 0, "IDENT=7\nNAME=012.Race"};
    LobbyGameRoom::OnListChanged(core.Client(), &own, &room);
    EXPECT_NE(core.InFlight(), nullptr) << "the own game's change completed the search";
    EXPECT_EQ(notified, before);
    const LobbyEvent list = {0, LOBBY_EVENT_LIST, kLobbyGameListSlot, 0, room.GameList()};
    LobbyGameRoom::OnListChanged(core.Client(), &list, &room);
    EXPECT_EQ(core.InFlight(), nullptr);
    EXPECT_EQ(notified, before + 1);
}

// A screen that goes after the next one set its callback (the lobby room after the game room a
// join opened) clears only its own: the game room goes on hearing of its game.
TEST_F(LobbyGameRoomTest, ClearingAnEarlierScreensCallbackLeavesTheLaterOnesInPlace)
{
    Enter("IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    std::vector<int> lobbyRoom, gameRoom;
    // Both screens share this function and differ only in their user value, so that value is what
    // tells whose callback is to be cleared.
    const LobbyGameNotify note = [](int code, const LobbyGameRecord *, void *v) {
        ((std::vector<int> *)v)->push_back(code);
    };
    room.SetNotifyCallback(note, &lobbyRoom);
    room.SetNotifyCallback(note, &gameRoom);
    lobbyRoom.clear();
    gameRoom.clear();
    // The first screen's callback was already replaced, so this clears nothing.
    room.ClearNotifyCallbackOf(&lobbyRoom);
    Deliver("+who", "N=Me\nG=7");
    Deliver("+mgm", "IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me\nREADY1=1");
    EXPECT_EQ(gameRoom, std::vector<int>{kGameNotifyChanged});
    EXPECT_TRUE(lobbyRoom.empty());
    room.ClearNotifyCallbackOf(&gameRoom);
    Deliver("+mgm", "IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me");
    EXPECT_EQ(gameRoom.size(), 1u) << "a cleared callback was called";
}

// A listed game is found by its number as the list holds it: its name, start request and
// players' readiness read from the listed record; a number not listed finds nothing.
TEST_F(LobbyGameRoomTest, AListedGameIsFoundByItsNumber)
{
    LobbyGameRoom &room = LobbyGameRoom::Get();
    // Bob has the ready flag 0x8000000, and SYSFLAGS 4096 is the start request 0x1000.
    Deliver("+gam", "IDENT=7\nNAME=012.Race\nCOUNT=2\nOPPO0=Ann\nOPPO1=Bob\nOPFLAG1=134217728\nSYSFLAGS=4096");
    Deliver("+gam", "IDENT=9\nNAME=013.Other\nCOUNT=1\nOPPO0=Cat");
    NetListRefresh(room.GameList());
    struct Case
    {
        int32_t Id;
        const char *Name;  // null: not found
        bool Starting;
        const char *Ready;
    };
    const Case cases[] = {{7, "012.Race", true, "Bob"}, {9, "013.Other", false, nullptr}, {8, nullptr, false, nullptr}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Id);
        // FindGame() reads the list, not the current game; the player has joined none here.
        const LobbyGameRecord *game = room.FindGame(c.Id);
        if (c.Name == nullptr)
        {
            EXPECT_EQ(game, nullptr);
            EXPECT_FALSE(room.IsStarting(c.Id));
            continue;
        }
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->Ident, c.Id);
        EXPECT_STREQ(game->Name, c.Name);
        EXPECT_EQ(room.IsStarting(c.Id), c.Starting);
        EXPECT_FALSE(room.IsPlayerReady(game->Opponents[0].Name, c.Id));
        if (c.Ready != nullptr)
            EXPECT_TRUE(room.IsPlayerReady(c.Ready, c.Id));
    }
}

TEST_F(LobbyGameRoomTest, JoiningCopiesTheGamesSettingsIntoTheProfile)
{
    struct Case
    {
        const char *Body;
        uint8_t Ranked, Collisions, Rbrkr;
        int32_t Kind, Points, Time;
        int16_t Track, Laps;
        int32_t Direction;
    };
    // The profile holds points 9 and time 9 before each join.
    const Case cases[] = {
        {"IDENT=3\nNAME=012.A\nHOST=Ann\nCUSTFLAGS=33554433\nSYSFLAGS=262144\nPARAMS=\"TRACK=5 DIR=1 LAPS=4 ORP=2 ORT=3\"",
         1, 1, 0, 8, 2, 3, 5, 4, 1},
        {"IDENT=4\nNAME=012.B\nHOST=Ann\nCUSTFLAGS=268435458\nSYSFLAGS=0\nPARAMS=\"TRACK=6 DIR=0 LAPS=2 ORP=2 ORT=3\"", 0,
         0, 1, 2, 9, 9, 6, 2, 0},
    };
    LobbyGameRoom &room = LobbyGameRoom::Get();
    for (const Case &c : cases)
    {
        UserRecord &u = TheFEDatabase.User;
        u.OnlinePointsIndex = 9;
        u.OnlineTimeLimitIndex = 9;
        // A value no game gives, so a 0 or 1 afterwards shows that the join wrote it.
        u.Ranked = 7;
        Enter(c.Body);
        EXPECT_EQ(u.Ranked, c.Ranked) << c.Body;
        EXPECT_EQ(u.CollisionsOn, c.Collisions);
        EXPECT_EQ(u.Rbrkr, c.Rbrkr);
        EXPECT_EQ(u.OnlineRaceKind, c.Kind);
        EXPECT_EQ(u.OnlinePointsIndex, c.Points);
        EXPECT_EQ(u.OnlineTimeLimitIndex, c.Time);
        EXPECT_EQ(u.OnlineTrack, c.Track);
        EXPECT_EQ(u.OnlineLaps, c.Laps);
        EXPECT_EQ(u.OnlineDirection, c.Direction);
        EXPECT_EQ(gLobbyGameHost, 0);
        EXPECT_EQ(room.GetRaceTypeIndex(nullptr), c.Kind == 8 ? 6 : 2);
        ASSERT_GT(room.LeaveGame(nullptr, nullptr), 0);
        // A player who is not the host leaves with "glea"; a host would send "gdel". Once the
        // reply is in, the record is gone and the next case can join.
        EXPECT_EQ(QueuedCode(), LobbyTag("glea"));
        LobbyCore::Get().Update();
        ReplyToOldest("glea", 0, "");
        EXPECT_EQ(room.GetCurrentGame(), nullptr);
    }
}

TEST_F(LobbyGameRoomTest, TheGameEventKeepsTheRecordWhileTheServerSaysThePlayerIsInAGame)
{
    Enter("IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    std::vector<int> codes;
    room.SetNotifyCallback([](int code, const LobbyGameRecord *, void *v) { ((std::vector<int> *)v)->push_back(code); },
                           &codes);
    codes.clear();
    // Tells the room that the player is in game 7, so the message that follows counts as a change.
    Deliver("+who", "N=Me\nG=7");
    Deliver("+mgm", "IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=3\nOPPO0=Ann\nOPPO1=Me\nOPPO2=Bob");
    ASSERT_NE(room.GetCurrentGame(), nullptr);
    EXPECT_EQ(room.GetCurrentGame()->Count, 3);
    // With game number 0 from the server, the next game message means the player is out: the
    // record is dropped and the screen is told so, not given a change.
    Deliver("+who", "N=Me\nG=0");   // kicked
    Deliver("+mgm", "IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Bob");
    EXPECT_EQ(room.GetCurrentGame(), nullptr);
    EXPECT_EQ(codes, (std::vector<int>{kGameNotifyChanged, kGameNotifyLeft}));
    Enter("IDENT=8\nNAME=013.Other\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me");
    // A game message with a number but no name closes the game.
    Deliver("+mgm", "IDENT=8");   // closed
    EXPECT_EQ(room.GetCurrentGame(), nullptr);
    EXPECT_EQ(codes.back(), kGameNotifyClosed);
}

TEST_F(LobbyGameRoomTest, PlayFillsThePeerTablesOpensTheHostsSlotsAndTheReport)
{
    Enter("IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=3\nOPPO0=Me\nOPPO1=Ann\nOPPO2=Bob");
    LobbyGameRoom &room = LobbyGameRoom::Get();
    int played = 0;
    room.SetNotifyCallback(
        [](int code, const LobbyGameRecord *g, void *v) {
            if (code == kGameNotifyPlay && g != nullptr && g->Count == 3) ++*(int *)v;
        },
        &played);
    // The own public address must be known before the start, because it is compared with each
    // player's to choose between public and local address.
    Deliver("+who", "N=Me\nA=81.2.3.4\nG=7");
    // A queued command is dropped without its callback.
    int called = 0;
    // Left in the queue on purpose: the start empties the queue, and this callback must not run.
    ASSERT_GT(LobbyCore::Get().SendCommand(LobbyTag("user"), "PERS=Ann", LobbyCore::ForwardReply, &LobbyCore::Get(),
                                           [](const LobbyEvent *, void *v) { ++*(int *)v; return 0; }, &called, false),
              0);
    char when[64] = "";
    TagFieldSetDate(when, sizeof(when), "WHEN", 1800000000u);
    const std::string play = std::string("IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=3\nAUTH=abc123\nSEED=99\n") + when +
                             "\nOPPO0=Me\nADDR0=81.2.3.4\nLADDR0=192.168.1.2\n"
                             "OPPO1=Ann\nADDR1=81.2.3.4\nLADDR1=192.168.1.3\n"
                             "OPPO2=Bob\nADDR2=90.1.1.1\nLADDR2=10.0.0.9";
    Deliver("+ses", play.c_str());
    EXPECT_EQ(called, 0);
    EXPECT_EQ(LobbyCore::Get().QueueHead(), nullptr);
    EXPECT_EQ(played, 1);
    // The host does not wait for itself: three players make two clients and two slots.
    EXPECT_EQ(ThePeerHost.ExpectedClients, 2);
    ASSERT_EQ(sOpened.size(), 2u);
    EXPECT_EQ(sOpened[0].Address, "$c0a80103") << "Ann shares the public address: her local one";
    EXPECT_EQ(sOpened[1].Address, "$5a010101");
    for (const Opened &o : sOpened) EXPECT_EQ(o.Port, 3658u);
    EXPECT_EQ(ThePeerHost.Slots[0].State, 2);
    EXPECT_EQ(ThePeerHost.Slots[1].State, 2);
    EXPECT_EQ(ThePeerHost.Slots[2].State, 0);
    // These tables follow the order of the game and include the player at 0, while the host's
    // slots count only the others: Ann is entry 1 here but slot 0.
    EXPECT_STREQ(gPeerNameTable[1], "Ann");
    EXPECT_STREQ(gPeerAddressTable[2], "$5a010101");
    EXPECT_STREQ(gLobbyStatReport.Auth, "abc123");
    EXPECT_EQ(gLobbyStatReport.When, 1800000000u);
    EXPECT_STREQ(gLobbyStatReport.Reporter, "Me");
    EXPECT_STREQ(gLobbyStatReport.Names[0], "Me");
    EXPECT_STREQ(gLobbyStatReport.Names[2], "Bob");
    EXPECT_STREQ(gLobbyStatReport.Names[3], "");
    // A report opens with no result; the race stores it later.
    EXPECT_STREQ(gLobbyStatReport.Result, "");
}

// Each game's "play" opens the host's slots under the name of its own AUTH,
// the one the clients call with, not under the name an earlier game left.
TEST_F(LobbyGameRoomTest, EachGamesPlayOpensTheHostsSlotsUnderItsOwnAuthsName)
{
    PeerInstallGameConnections("#0123456789abcdef");  // the name an earlier race left
    // The fake goes back in after the install, so that opening the slots is recorded here and
    // reaches no real connection.
    gPeerConnectionLinks = PeerConnectionLinks{};
    gPeerConnectionLinks.Listen = FakeListen;
    for (const char *auth : {"feed42", "c0ffee77"})
    {
        SCOPED_TRACE(auth);
        sOpened.clear();
        Enter("IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=2\nOPPO0=Me\nOPPO1=Ann");
        const std::string play = std::string("IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=2\nAUTH=") + auth +
                                 "\nOPPO0=Me\nADDR0=81.2.3.4\nOPPO1=Ann\nADDR1=90.1.1.1";
        Deliver("+ses", play.c_str());
        // Room for "#", sixteen digits and the terminator, the form of the name installed above.
        char name[18];
        UdpConnectionName(name, auth, (int)std::strlen(auth));
        ASSERT_EQ(sOpened.size(), 1u);
        EXPECT_EQ(sOpened[0].Name, name);
        // Drops the game without the exchange of leaving it, so the next round can join again.
        LobbyGameRoom::Get().Reset();
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
        PeerResetHostSlots();
    }
}

TEST_F(LobbyGameRoomTest, PlayOpensNoSlotsForAPlayerWhoIsNotTheHost)
{
    Enter("IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me");
    Deliver("+ses", "IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nADDR0=90.1.1.1\nOPPO1=Me\nADDR1=81.2.3.4");
    EXPECT_TRUE(sOpened.empty());
    // A client opens nothing, yet the count and the address table are filled just as on the host.
    EXPECT_EQ(ThePeerHost.ExpectedClients, 1);
    EXPECT_STREQ(gPeerAddressTable[0], "$5a010101");
}

// "play" gives the race's network opening its set-up: a lobby race, hosted
// here only by the game's HOST, the host's and the others' addresses, the game
// port and the game's AUTH (the connections' name), on the host and a client.
TEST_F(LobbyGameRoomTest, PlayFillsTheRacesNetworkSetUp)
{
    const struct
    {
        const char *Host;
        bool Hosting;
    } cases[] = {{"Me", true}, {"Ann", false}};
    for (const auto &c : cases)
    {
        // Ann is first in both cases, so the host has to be found by name and not by position.
        const std::string game = std::string("IDENT=7\nNAME=012.Race\nHOST=") + c.Host + "\nCOUNT=3\nOPPO0=Ann\nOPPO1=Me\nOPPO2=Bob";
        Enter(game.c_str());
        TheOnlinePeerSetup = OnlinePeerSetup{};
        // A wrong port left from before, to show that the start overwrites it.
        TheOnlinePeerSetup.GamePort = 1234;
        Deliver("+ses", (game + "\nAUTH=c0ffee77\nADDR0=90.1.1.1\nADDR1=81.2.3.4\nADDR2=10.0.0.9").c_str());
        const OnlinePeerSetup &s = TheOnlinePeerSetup;
        EXPECT_TRUE(s.LobbyRace) << c.Host;
        EXPECT_EQ(s.Host, c.Hosting) << c.Host;
        EXPECT_EQ(s.GamePort, 3658u) << c.Host;
        EXPECT_STREQ(s.Auth, "c0ffee77") << c.Host;
        EXPECT_EQ(s.ExpectedClients, 2) << c.Host;
        // The host's address, and the others' in game order.
        EXPECT_STREQ(s.HostAddress, c.Hosting ? "$51020304" : "$5a010101") << c.Host;
        // The list leaves out the host and nobody else. When Ann hosts, the player's own address
        // $51020304 is therefore in it, ahead of Bob's.
        EXPECT_STREQ(s.PlayerAddresses[0], c.Hosting ? "$5a010101" : "$51020304") << c.Host;
        EXPECT_STREQ(s.PlayerAddresses[1], "$0a000009") << c.Host;
        EXPECT_STREQ(s.PlayerAddresses[2], "") << c.Host;
        LobbyGameRoom::Get().Reset();
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
        PeerResetHostSlots();
    }
    TheOnlinePeerSetup = OnlinePeerSetup{};
}

// The one statistics report from start to end: "play" opens it, the race's
// result step stores its results there and the rank report sends them.
TEST_F(LobbyGameRoomTest, TheReportPlayOpensCarriesTheRaceResultIntoTheRankReport)
{
    // Connects the race's side to the lobby: SendLobbyResults() used below is one of these links.
    // They are emptied again at the end so that later tests do not find them.
    InstallOnlinePeerLinks();
    Enter("IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nOPPO0=Ann\nOPPO1=Me");
    char when[64] = "";
    TagFieldSetDate(when, sizeof(when), "WHEN", 1800000000u);
    const std::string play = std::string("IDENT=7\nNAME=012.Race\nHOST=Ann\nCOUNT=2\nAUTH=feed42\n") + when +
                             "\nOPPO0=Ann\nADDR0=90.1.1.1\nOPPO1=Me\nADDR1=81.2.3.4";
    Deliver("+ses", play.c_str());
    // One of the bytes is zero, so the results must be handled by their length and not as text.
    // The six bytes become eight Base64 characters, which fit the report's text field.
    const uint8_t results[] = {2, 1, 0x7F, 0x00, 0xC3, 0x11};
    char expected[16] = "";
    bBase64Encode(results, sizeof(results), expected, sizeof(expected), 1);
    ASSERT_TRUE(gOnlineNetLinks.SendLobbyResults(results, sizeof(results)));
    // The report takes its key, date and names from the start message and its result from the
    // race, so this works only after both.
    ASSERT_GT(LobbyCore::Get().SendPendingRankReport(nullptr, nullptr), 0);
    EXPECT_EQ(QueuedCode(), LobbyTag("rank"));
    const std::string body = Queued();
    EXPECT_EQ(Text(body, "AUTH"), "feed42");
    EXPECT_EQ(Text(body, "RESU"), expected);
    EXPECT_EQ(Text(body, "REPT"), "Me");
    EXPECT_EQ(Text(body, "NAME0"), "Ann");
    EXPECT_EQ(Text(body, "NAME1"), "Me");
    EXPECT_EQ(TagFieldGetDate(TagFieldFind(body.c_str(), "WHEN"), 1), 1800000000u);
    // A second game's "play" opens a fresh report: the old result does not go with it.
    Deliver("+ses", play.c_str());
    EXPECT_STREQ(gLobbyStatReport.Result, "");
    std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
}

TEST_F(LobbyGameRoomTest, TheServersResultsReachTheResultsCallback)
{
    LobbyGameRoom &room = LobbyGameRoom::Get();
    std::vector<LobbyRaceResults> seen;
    // The results are copied, because the pointer is only known to hold during the call.
    room.SetResultCallback([](const LobbyRaceResults *r, void *v) { ((std::vector<LobbyRaceResults> *)v)->push_back(*r); },
                           &seen);
    // Results in the middle of the race have Kind 0. The number in a field's name is the player's
    // place, and Bob's absent STAT1 reads as 0.
    Deliver("$rup", "OPPO0=Ann\nSTAT0=3\nOPPO1=Bob\nTIME=4521");
    // Final results have Kind 1, and their values are hexadecimal: "a" is 10, "14" is 20, and of
    // 1ff only the low byte 0xFF is kept. The third value is the flag that decides whether the
    // fourth is stored.
    Deliver("$rfn", "OPPO0=Ann\nDATA0=\"a,14,1,5,1ff\"\nOPPO2=Cid\nDATA2=1,2,0,7,3");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Kind, 0);
    EXPECT_STREQ(seen[0].Names[1], "Bob");
    EXPECT_EQ(seen[0].Stat[0], 3);
    EXPECT_EQ(seen[0].Stat[1], 0);
    EXPECT_EQ(seen[0].Time, 4521);
    const LobbyRaceResults &f = seen[1];
    EXPECT_EQ(f.Kind, 1);
    EXPECT_STREQ(f.Names[0], "Ann");
    // There is no player 1 in this message, and Cid stays at 2 instead of moving up.
    EXPECT_STREQ(f.Names[1], "");
    EXPECT_EQ(f.Data0[0], 10);
    EXPECT_EQ(f.Data1[0], 20);
    EXPECT_EQ(f.Flag[0], 1);
    EXPECT_EQ(f.Data3[0], 0) << "written only where the flag is clear";
    EXPECT_EQ(f.Data4[0], 0xFF);
    EXPECT_EQ(f.Flag[2], 0);
    EXPECT_EQ(f.Data3[2], 7);
    EXPECT_EQ(f.Data4[2], 3);
}

TEST_F(LobbyGameRoomTest, HostileStartsAndResultsStayWithinTheirTables)
{
    const std::string longName(40, 'N');
    // More of everything than the tables hold: twelve players, a count of 99, names of 40
    // characters and an AUTH of 100.
    std::string manyPlayers = "IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=99\nAUTH=" + std::string(100, 'a');
    for (int i = 0; i < 12; i++)
        manyPlayers += "\nOPPO" + std::to_string(i) + "=" + longName + "\nADDR" + std::to_string(i) + "=10.0.0." +
                       std::to_string(i + 1);
    struct Case
    {
        uint32_t Tag;
        std::string Body;
    };
    const Case cases[] = {
        {LobbyTag("+ses"), manyPlayers},
        {LobbyTag("+ses"), "IDENT=7\nCOUNT=-5\nOPPO0=Me"},
        {LobbyTag("+ses"), "IDENT=7\nNAME=012.Race\nCOUNT=2\nADDR0=999.1.2.3\nLADDR1=x"},
        {LobbyTag("$rup"), "OPPO0=" + longName + "\nSTAT0=abc\nTIME=-1\nOPPO9=x\nSTAT9=5"},
        {LobbyTag("$rfn"), "OPPO0=" + longName + "\nDATA0=" + std::string(600, '1') + "\nOPPO1=b\nDATA1=\"1,2\""},
        {LobbyTag("$rfn"), "OPPO7=z\nDATA7=\"-1,7fff,1,ff,100\""},
        {LobbyTag("+mgm"), "IDENT=7\nNAME=" + longName + "\nCOUNT=100"},
    };
    LobbyGameRoom &room = LobbyGameRoom::Get();
    std::vector<LobbyRaceResults> seen;
    room.SetResultCallback([](const LobbyRaceResults *r, void *v) { ((std::vector<LobbyRaceResults> *)v)->push_back(*r); },
                           &seen);
    for (const Case &c : cases)
    {
        // Each case starts from the same valid game with the player as host, so one bad message
        // does not shape the next case.
        Enter("IDENT=7\nNAME=012.Race\nHOST=Me\nCOUNT=2\nOPPO0=Me\nOPPO1=Ann");
        sOpened.clear();
        Deliver("+who", "N=Me\nG=7");
        LobbyClientHandleMessage(LobbyCore::Get().Client(), c.Tag, 0, c.Body.c_str(), (int)c.Body.size());
        const LobbyGameRecord *g = room.GetCurrentGame();
        // Some of these messages may end the game, so the record is looked at only when there is
        // one.
        if (g != nullptr)
        {
            // Counts of 99, 100 and -5 must all end up in this range, since the count is what
            // loops over the players go by.
            EXPECT_LE(g->Count, kLobbyGamePlayers) << c.Body;
            EXPECT_GE(g->Count, 0) << c.Body;
            EXPECT_LT(std::strlen(g->Name), sizeof(g->Name));
        }
        EXPECT_LE(sOpened.size(), (size_t)PEER_HOST_CLIENTS) << "slots beyond the five";
        for (int i = 0; i < kLobbyGamePlayers; i++)
        {
            // A length below the size of the array means that the terminator was kept when a long
            // text was cut.
            EXPECT_LT(std::strlen(gPeerNameTable[i]), sizeof(gPeerNameTable[i]));
            EXPECT_LT(std::strlen(gPeerAddressTable[i]), sizeof(gPeerAddressTable[i]));
        }
        EXPECT_LT(std::strlen(gLobbyStatReport.Auth), sizeof(gLobbyStatReport.Auth));
        if (room.GetCurrentGame() != nullptr)
        {
            ASSERT_GT(room.LeaveGame(nullptr, nullptr), 0);
            // The message may have changed who hosts the game, so the queued command decides which
            // reply is given.
            const bool host = QueuedCode() == LobbyTag("gdel");
            LobbyCore::Get().Update();
            if (host) ReplyToOldest("gdel", 0, "");
            else ReplyToOldest("glea", 0, "");
        }
        LobbyCore::Get().CancelAllCommands();
        ASSERT_EQ(room.GetCurrentGame(), nullptr) << c.Body;
    }
    // Three of the seven cases are results, one "$rup" and two "$rfn"; the starts and the game
    // change must not reach this callback.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_STREQ(seen[0].Names[0], std::string(19, 'N').c_str()) << "at most 19 characters";
    // "abc" is not a number for STAT0 and reads as 0.
    EXPECT_EQ(seen[0].Stat[0], 0);
    // The sign is read in hexadecimal values too, and 7fff arrives whole.
    EXPECT_EQ(seen[2].Data0[7], -1);
    EXPECT_EQ(seen[2].Data1[7], 0x7FFF);
    EXPECT_EQ(seen[2].Flag[7], 1);
    EXPECT_EQ(seen[2].Data4[7], 0) << "the fifth value's low byte";
}

} // namespace
