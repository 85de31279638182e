// The game room against the lobby server program on 127.0.0.1: the room's own player is the game's
// lobby (host or client), the other players are lobby clients of the test that sign in, join, get
// ready and start as the server sees them.
#include "fe/online/GameRoom.h"
#include "fe/online/OnlineCarLot.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/RaceOptions.h"
#include "feng/screens/FEngFunctions.h"
#include "net/OnlinePeerLinks.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyPersona.h"
#include "platform/Input.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyProbeClient.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace onlinetest;

const uint32_t kLoopback = 0x7F000001;
const char kRoom[] = "PC_OL_GameRoom.fng";

// The last script started on each object of the room, by the object's name hash.
std::map<uint32_t, uint32_t> gScripts;
void RecordScript(FEObject *object, uint32_t script)
{
    if (object != nullptr)
        gScripts[object->NameHash] = script;
}
bool LastScript(const char *object, const char *script)
{
    auto it = gScripts.find(FEHashUpper(object));
    return it != gScripts.end() && it->second == FEHashUpper(script);
}

// Another player: a lobby client of the test's own, signed in as a persona of its name.
struct Player
{
    LobbyProbeClient *Probe = nullptr;
    std::string Name;
    std::string Game;

    explicit Player(const std::string &name) : Name(name) {}
    ~Player()
    {
        if (Probe != nullptr)
            LobbyProbeClose(Probe);
    }
    // The answer code of one command (the pushes before it passed over); the body into out.
    uint32_t Command(const char (&tag)[5], const std::string &body, std::string *out = nullptr)
    {
        uint32_t got = 0, code = 1;
        char reply[4096] = "";
        bool ok = LobbyProbeSend(Probe, LobbyTag(tag), 0, body.c_str());
        while (ok && (ok = LobbyProbeReceive(Probe, &got, &code, reply, sizeof(reply))) && got != LobbyTag(tag))
        {
        }
        if (out != nullptr)
            *out = reply;
        return ok ? code : 1;
    }
    bool SignIn()
    {
        Probe = LobbyProbeConnect(gServer->Authority.c_str(), kLoopback, gServer->Program.LobbyPort, 5000);
        return Probe != nullptr && Command("auth", "NAME=" + Name + "\nPASS=Pass-" + Name + "\n") == 0 &&
               Command("pers", "PERS=" + Name + "\n") == 0;
    }
    bool Join(const std::string &game)
    {
        Game = game;
        return Command("gjoi", "NAME=" + game + "\n") == 0;
    }
    // A circuit game of two laps of track 1 for up to four, hosted by this player.
    bool Create(const std::string &game)
    {
        char body[512] = "", params[128] = "";
        TagFieldSetString(body, sizeof(body), "NAME", game.c_str());
        TagFieldSetInt(body, sizeof(body), "MAXSIZE", 4);
        TagFieldSetInt(body, sizeof(body), "MINSIZE", 2);
        TagFieldSetInt(body, sizeof(body), "CUSTFLAGS", (int32_t)0x4000010u);   // a circuit, the first class
        TagFieldSetInt(body, sizeof(body), "SYSFLAGS", 0);
        TagFieldSetInt(params, sizeof(params), "TRACK", 1);
        TagFieldSetInt(params, sizeof(params), "LAPS", 2);
        TagFieldSetString(body, sizeof(body), "PARAMS", params);
        std::string created;
        const uint32_t code = Command("gcre", body, &created);
        EXPECT_EQ(code, 0u) << created;
        Game = game;
        return code == 0;
    }
    bool SetFlags(uint32_t userFlags)
    {
        return Command("gset", "NAME=" + Game + "\nUSERFLAGS=" + std::to_string((int32_t)userFlags) + "\n") == 0;
    }
    // A car and career flags in the persona's record, as a game's login sends them: with them a
    // room reads the player's whole record (car, reputation and statistics).
    bool SendWholeRecord()
    {
        RideInfo ride;
        TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
        if (!LobbyPersona::Get().SetCarDescription(&ride))
            return false;
        char aux[kLobbyAuxCapacity + 4] = "", body[1024] = "";
        std::snprintf(aux, sizeof(aux), "%s", LobbyPersona::Get().AuxText());
        TagFieldSetString(aux, sizeof(aux), "R", "gA==");
        TagFieldSetString(body, sizeof(body), "TEXT", aux);
        return Command("auxi", body) == 0;
    }
    // The persona's overall points (the first statistic), written into the server's store as a
    // race report would leave them.
    bool SetPoints(int32_t points)
    {
        LobbyDatabase *db = LobbyDatabaseOpen((gServer->Folder.Path + "/" + kLobbyDatabaseFile).c_str());
        LobbyPersonaRecord persona = {};
        LobbyStatsRecord stats = {};
        bool ok = db != nullptr && LobbyDatabaseFindPersona(db, Name.c_str(), &persona) == LOBBY_DB_OK &&
                  LobbyDatabaseGetStats(db, persona.Id, &stats) == LOBBY_DB_OK;
        if (ok)
        {
            std::snprintf(stats.Stat, sizeof(stats.Stat), "%d", (int)points);
            ok = LobbyDatabaseSetStats(db, persona.Id, stats) == LOBBY_DB_OK;
        }
        if (db != nullptr)
            LobbyDatabaseClose(db);
        return ok;
    }
    // The body of the next push of the tag (the others passed over); empty when none came.
    std::string Await(const char (&tag)[5])
    {
        uint32_t got = 0, code = 0;
        char body[4096] = "";
        while (LobbyProbeReceive(Probe, &got, &code, body, sizeof(body)))
            if (got == LobbyTag(tag))
                return body;
        return "";
    }
};

bool gOpened = false;
bool gOpenedAsHost = false;

class GameRoomServerTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        // The room's dialogs tell which text they show.
        LanguageDesc language = NumberedLanguage();
        for (uint32_t label : {OL_ROOM_TEXT_LEAVE_CLIENT, OL_ROOM_TEXT_LEAVE_HOST, OL_ROOM_TEXT_TOO_FEW,
                               OL_ROOM_TEXT_START_FAILED, OL_ROOM_TEXT_WAIT_CAR, OL_ROOM_TEXT_STARTING,
                               OL_ROOM_TEXT_GAME_GONE, OL_ROOM_TEXT_COUNTDOWN_REFUSED})
            language.Strings.push_back({label, LabelText(label)});
        language.Strings.push_back({OL_ROOM_TEXT_COUNTDOWN, "%d"});
        Language.reset();
        Language.reset(new LanguageTableFixture(language));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
        for (const char *name : {kRoom, OL_GAME_ROOM_HOST_PACKAGE, OL_GAME_ROOM_CLIENT_PACKAGE, OL_VIEW_CAR_PACKAGE})
            Files.Add(DemoFrontEndPackageDesc(name));
        gLobbyGameLinks.GetPlayerName = [] { return TheFEDatabase.GetPlayerName(); };
        gScripts.clear();
        gFEngScriptStartHook = RecordScript;
        // The room's signals count against waits of a loaded input script.
        InputScriptReset();
        char path[] = "/tmp/vxroomsignalXXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        std::string script = "device keyboard\n";
        for (int i = 0; i < 8; i++)
            script += "wait gameroom\nwait olready\nwait olcountdown\n";
        ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
        close(fd);
        ASSERT_EQ(InputScriptLoadFile(path), 0);
        unlink(path);
        SavedLinks = gOnlineNetLinks;
        gOpened = gOpenedAsHost = false;
        gOnlineNetLinks.OpenNetwork = [] {
            gOpened = true;
            gOpenedAsHost = TheOnlinePeerSetup.Host;
        };
        UserRecord &room = TheFEDatabase.User;
        room.MaxPlayers = 6;
        room.MinPlayers = 2;
        room.OnlineRaceKind = 0;
        room.OnlineTrack = 1;
        room.OnlineLaps = 2;
        room.Ranked = 0;
        room.Passworded = 0;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        gFEngScriptStartHook = nullptr;
        InputScriptReset();
        gGameRoomLatency = SavedLatency;
        TheOnlineRaceManager.Stop(false);
        gOnlineNetLinks = SavedLinks;
        LobbyGameRoom::Get().Reset();
        TheFEDatabase.OnlineJoinFlag = 0;
        OnlineScreens::TearDown();
    }

    // Accounts with personas of the names (made through the game's own lobby), then the game
    // signed in as the last one, its persona chosen and the game room's lobby side started.
    bool SignInAs(const std::vector<std::string> &others, const std::string &self)
    {
        MenuScreen *page = Host();
        for (const std::string &name : others)
        {
            if (!MakePlayer(page, name.c_str()))
                return false;
            LobbyShutdown(true);
        }
        if (!MakePlayer(page, self.c_str()))
            return false;
        bool chosen = false;
        if (LobbyCore::Get().SelectPersona(self.c_str(), [](const LobbyEvent *, void *done) {
                *(bool *)done = true;
                return 0;
            }, &chosen) <= 0 || !FramesUntil([&] { return chosen; }))
            return false;
        TheFEDatabase.SetPlayerName(self.c_str());
        if (LobbyGameRoom::Get().Start() != 0)
            return false;
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        SetOnlineMenuState(OL_STATE_ONLINE);
        return true;
    }

    // The game's own lobby joins the game as a client, as the lobby room's join does.
    bool JoinAsClient(const std::string &game)
    {
        bool joined = false;
        if (LobbyGameRoom::Get().JoinGame(game.c_str(), nullptr, [](const LobbyEvent *, void *done) {
                *(bool *)done = true;
                return 0;
            }, &joined) <= 0)
            return false;
        return FramesUntil([&] { return joined && PlayerCount() == 2; });
    }

    UIOLGameRoom *OpenRoom(int joinFlag)
    {
        TheFEDatabase.OnlineJoinFlag = joinFlag;
        return Open<UIOLGameRoom>(kRoom);
    }

    // The host signs in with a record that carries a car and career flags, as a game's login sends
    // them, and makes the game "100.<host>"; the game's own player joins it as a client. The room
    // is not open yet.
    bool JoinHostWithWholeRecord(Player &host)
    {
        RideInfo ride;
        TheFEDatabase.GetPlayerRideInfo(0, &ride, 0);
        if (!LobbyPersona::Get().SetCarDescription(&ride))
            return false;
        char aux[kLobbyAuxCapacity + 4] = "", body[1024] = "";
        std::snprintf(aux, sizeof(aux), "%s", LobbyPersona::Get().AuxText());
        TagFieldSetString(aux, sizeof(aux), "R", "gA==");
        TagFieldSetString(body, sizeof(body), "TEXT", aux);
        const std::string game = "100." + host.Name;
        return host.SignIn() && host.Command("auxi", body) == 0u && host.Create(game.c_str()) && JoinAsClient(game);
    }

    // As above, then the client's room opened once the host's record has come (null when any step
    // failed).
    UIOLGameRoom *RoomWithHostsWholeRecord(Player &host)
    {
        if (!JoinHostWithWholeRecord(host))
            return nullptr;
        UIOLGameRoom *room = OpenRoom(1);
        const std::string name = host.Name;
        if (room == nullptr || !FramesUntil([&] { return LobbyPersona::Get().GetUserRecord(name.c_str()) != nullptr; }))
            return nullptr;
        return room;
    }

    static int PlayerCount()
    {
        const LobbyGameRecord *game = LobbyGameRoom::Get().GetCurrentGame();
        return game != nullptr ? game->Count : 0;
    }

    // Frames while the countdown runs (each step lasts one run of its "Flash"), at most 60 s.
    static bool CountdownUntil(const std::function<bool()> &done)
    {
        const uint32_t deadline = NetTickCount() + 60000;
        while (!done())
        {
            if ((int32_t)(deadline - NetTickCount()) <= 0)
                return false;
            Frames(1);
            PlatformSleep(1);
        }
        return true;
    }

    static void PressButtonRow(UIOLGameRoom *room)
    {
        room->Players.SelectIndex(0);
        room->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, FEngFindPackage(kRoom));
        Frames(1);
    }

    OnlineNetLinks SavedLinks = {};
    int (*SavedLatency)(const char *) = gGameRoomLatency;
};

TEST_F(GameRoomServerTest, TheHostsStartWaitsForReadyPlayersAndTheCountdownKicksTheUnreadyAndHandsOver)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(SignInAs({"RoomBob", "RoomCarl"}, "RoomAnn"));
    const int rooms = InputScriptSignalCount("gameroom");
    UIOLGameRoom *room = OpenRoom(0);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return InputScriptSignalCount("gameroom") > rooms; }));
    const LobbyGameRecord *game = LobbyGameRoom::Get().GetCurrentGame();
    ASSERT_NE(game, nullptr);
    const std::string name = game->Name;
    EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);

    // Alone with MINSIZE 2: the start row is greyed and cannot be taken.
    EXPECT_EQ(room->StartEnabled, 0);
    EXPECT_EQ(room->Players.EntryHead->Enabled, 0);
    room->Players.SelectIndex(0);
    room->UpdateButtonStates(false);
    EXPECT_TRUE(LastScript("Option_Button_1", "GreyedOut"));
    PressButtonRow(room);
    EXPECT_EQ(InputScriptSignalCount("olcountdown"), 0);

    // Bob joins and is ready, Carl joins and is not.
    Player bob("RoomBob"), carl("RoomCarl");
    ASSERT_TRUE(bob.SignIn());
    ASSERT_TRUE(carl.SignIn());
    ASSERT_TRUE(bob.Join(name));
    ASSERT_TRUE(FramesUntil([] { return PlayerCount() == 2; }));
    EXPECT_EQ(room->StartEnabled, 0) << "Bob is not ready yet";
    ASSERT_TRUE(bob.SetFlags(kGamePlayerReady));
    ASSERT_TRUE(FramesUntil([&] { return room->StartEnabled == 1; }));
    ASSERT_TRUE(carl.Join(name));
    ASSERT_TRUE(FramesUntil([] { return PlayerCount() == 3; }));
    EXPECT_EQ(room->StartEnabled, 1);
    EXPECT_EQ(room->Players.EntryCount, OL_ROOM_ROWS);

    // The room's track and laps, which the hand-over's race set-up takes.
    TheFEDatabase.User.OnlineTrack = 4021;
    TheFEDatabase.User.OnlineLaps = 2;
    TheRaceParameters.TrackNumber = -1;
    TheRaceParameters.LapCount = 0;

    // The start with Carl unready begins the ten-step countdown.
    const int countdowns = InputScriptSignalCount("olcountdown");
    PressButtonRow(room);
    ASSERT_TRUE(FramesUntil([&] { return InputScriptSignalCount("olcountdown") > countdowns; }));
    EXPECT_EQ(room->CountdownActive, 1);
    EXPECT_TRUE(LobbyGameRoom::Get().IsStarting(-1));
    // Ten steps, going down one a run of "Flash"; Carl is still unready at the end.
    std::vector<int> steps = {room->Countdown};
    ASSERT_TRUE(CountdownUntil([&] {
        if (room->Countdown != steps.back())
            steps.push_back(room->Countdown);
        return room->HandedOver != 0;
    })) << "countdown at " << room->Countdown;
    ASSERT_GE(steps.size(), 2u);
    EXPECT_GE(steps.front(), OL_ROOM_COUNTDOWN_STEPS - 1) << "the first step seen";
    EXPECT_EQ(OL_ROOM_COUNTDOWN_STEPS, 10);
    for (size_t i = 1; i < steps.size(); i++)
        EXPECT_EQ(steps[i], steps[i - 1] - 1) << "step " << i;
    EXPECT_LE(steps.back(), 0);

    // Carl was kicked; the race starts with Ann and Bob, in game order, with the game's seed.
    const std::string play = bob.Await("+ses");
    ASSERT_FALSE(play.empty());
    const char *seedField = TagFieldFind(play.c_str(), "SEED");
    ASSERT_NE(seedField, nullptr) << play;
    const int32_t seed = TagFieldGetInt(seedField, -1);
    EXPECT_STREQ(TheOnlineRaceManager.SkinNames[0], "RoomAnn");
    EXPECT_STREQ(TheOnlineRaceManager.SkinNames[1], "RoomBob");
    EXPECT_STREQ(TheOnlineRaceManager.SkinNames[2], "");
    EXPECT_EQ(TheOnlineRaceManager.RematchSeed, seed);
    Frames(5);
    EXPECT_FALSE(LobbyCore::Get().IsConnected());
    EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
    EXPECT_TRUE(gOpened);
    EXPECT_TRUE(gOpenedAsHost);
    EXPECT_TRUE(TheOnlineRaceManager.Online);
    // The race is set up from the room before the link opens: the host's welcome carries it.
    EXPECT_EQ(TheRaceParameters.Online, 1);
    EXPECT_EQ(TheRaceParameters.TrackNumber, 4021);
    EXPECT_EQ(TheRaceParameters.LapCount, 2);

    // The race takes over (its set-up begins) after the start's give-up time: the room stands
    // down and stops nothing.
    EXPECT_EQ(room->GiveUpArmed, 1);
    TheOnlineRaceManager.State = ONLINE_STATE_SETUP;
    room->GiveUpAt -= OL_ROOM_HOST_GIVE_UP_SECONDS * 4000 * 2;
    Frames(3);
    EXPECT_EQ(room->GiveUpArmed, 0);
    EXPECT_TRUE(TheOnlineRaceManager.Online) << "the room gave the running race up";
    TheOnlineRaceManager.State = ONLINE_STATE_MATCH;
}

TEST_F(GameRoomServerTest, ACountdownThatEndsWithTooFewReadyPlayersIsCancelled)
{
    ASSERT_TRUE(ServerUp());
    TheFEDatabase.User.MinPlayers = 3;
    ASSERT_TRUE(SignInAs({"FewBob", "FewCarl", "FewDan"}, "FewAnn"));
    UIOLGameRoom *room = OpenRoom(0);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(FramesUntil([] { return LobbyGameRoom::Get().GetCurrentGame() != nullptr; }));
    const std::string name = LobbyGameRoom::Get().GetCurrentGame()->Name;
    Player bob("FewBob"), carl("FewCarl"), dan("FewDan");
    ASSERT_TRUE(bob.SignIn() && carl.SignIn() && dan.SignIn());
    ASSERT_TRUE(bob.Join(name) && carl.Join(name) && dan.Join(name));
    ASSERT_TRUE(bob.SetFlags(kGamePlayerReady) && carl.SetFlags(kGamePlayerReady));
    // Ann, Bob and Carl make MINSIZE; Dan is not ready: the start counts down.
    ASSERT_TRUE(FramesUntil([&] { return PlayerCount() == 4 && room->StartEnabled == 1; }));
    const int countdowns = InputScriptSignalCount("olcountdown");
    PressButtonRow(room);
    ASSERT_TRUE(FramesUntil([&] { return InputScriptSignalCount("olcountdown") > countdowns; }));
    // Carl goes back on his ready while it runs: at its end Carl and Dan go, two are left.
    ASSERT_TRUE(carl.SetFlags(0));
    ASSERT_TRUE(CountdownUntil([&] { return room->CountdownActive == 0; })) << "countdown at " << room->Countdown;
    EXPECT_TRUE(Showing(OL_ROOM_TEXT_TOO_FEW)) << DialogText();
    EXPECT_EQ(room->HandedOver, 0);
    EXPECT_FALSE(FEngIsObjectVisible(FEngFindObject(kRoom, OL_ROOM_COUNTDOWN_OBJECT)));
    EXPECT_TRUE(LobbyCore::Get().IsConnected());
}

TEST_F(GameRoomServerTest, AReadyClientCannotLeaveNorUnreadyOnceTheCountdownRuns)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(SignInAs({"HostDee"}, "ClientEve"));
    // Dee hosts a game; Eve's room joins it.
    Player dee("HostDee");
    ASSERT_TRUE(dee.SignIn());
    ASSERT_TRUE(dee.Create("100.HostDee"));
    ASSERT_TRUE(JoinAsClient("100.HostDee"));
    UIOLGameRoom *room = OpenRoom(1);
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->IsHost());
    EXPECT_EQ(room->StartEnabled, 1);

    // Not ready: back asks whether to leave.
    room->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, FEngFindPackage(kRoom));
    EXPECT_TRUE(Showing(OL_ROOM_TEXT_LEAVE_CLIENT)) << DialogText();
    FEResetDialogs();

    // Ready: the server's record says so; back asks nothing.
    const int readies = InputScriptSignalCount("olready");
    PressButtonRow(room);
    ASSERT_TRUE(FramesUntil([&] { return InputScriptSignalCount("olready") > readies; }));
    EXPECT_TRUE(LobbyGameRoom::Get().IsSelfReady());
    EXPECT_EQ(room->ClientLocked, 1);
    room->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, FEngFindPackage(kRoom));
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << DialogText();

    // The host starts the countdown: the button no longer takes the ready back.
    ASSERT_EQ(dee.Command("gset", "NAME=100.HostDee\nSYSFLAGS=" + std::to_string((int32_t)kGameStartRequested) +
                                      "\nUSERFLAGS=" + std::to_string((int32_t)kGamePlayerReady) + "\n"),
              0u);
    ASSERT_TRUE(FramesUntil([&] { return room->CountdownActive == 1; }));
    PressButtonRow(room);
    Frames(20);
    EXPECT_TRUE(LobbyGameRoom::Get().IsSelfReady());
    // Before the countdown a second press takes it back (what the countdown forbids).
    EXPECT_EQ(room->ClientLocked, 1);
}

TEST_F(GameRoomServerTest, AClientStaysInTheHostsGameOnceTheHostsRecordHasComeAndHandsOverAtTheStart)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(SignInAs({"HostFay"}, "ClientGus"));
    // Fay's record carries a car and career flags: with them the client's room reads the whole
    // record and checks the host's game in it.
    Player fay("HostFay");
    UIOLGameRoom *room = RoomWithHostsWholeRecord(fay);
    ASSERT_NE(room, nullptr);

    // Gus's ready refreshes the room with Fay's whole record: her row has her car, and the game
    // stands.
    const int readies = InputScriptSignalCount("olready");
    PressButtonRow(room);
    ASSERT_TRUE(FramesUntil([&] { return InputScriptSignalCount("olready") > readies; }));
    Frames(5);
    const PlayerScrollerDatum *fayRow = (const PlayerScrollerDatum *)room->Players.EntryHead->Next;
    ASSERT_NE(fayRow, nullptr);
    EXPECT_STREQ(fayRow->Name, "HostFay");
    EXPECT_EQ(fayRow->CarReceived, 1);
    EXPECT_FALSE(Showing(OL_ROOM_TEXT_GAME_GONE)) << DialogText();
    EXPECT_EQ(PlayerCount(), 2);

    // Fay starts: Gus is still in her game and hands over to the race as a client.
    ASSERT_EQ(fay.Command("gsta", "NAME=100.HostFay\n"), 0u);
    ASSERT_TRUE(FramesUntil([&] { return room->HandedOver != 0; })) << DialogText();
    EXPECT_TRUE(gOpened);
    EXPECT_FALSE(gOpenedAsHost);
    EXPECT_STREQ(TheOnlineRaceManager.SkinNames[0], "HostFay");
    EXPECT_STREQ(TheOnlineRaceManager.SkinNames[1], "ClientGus");
}

// The room asks for each player's record it lacks and refreshes the player's row when the record
// arrives, with no change of the game in between: the host's row gets the car of her record.
TEST_F(GameRoomServerTest, AnArrivingPlayersRecordRefreshesTheRoomsRowsAtOnce)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(SignInAs({"HostIda"}, "ClientJon"));
    Player ida("HostIda");
    UIOLGameRoom *room = RoomWithHostsWholeRecord(ida);
    ASSERT_NE(room, nullptr);
    Frames(2);
    const PlayerScrollerDatum *idaRow = (const PlayerScrollerDatum *)room->Players.EntryHead->Next;
    ASSERT_NE(idaRow, nullptr);
    EXPECT_STREQ(idaRow->Name, "HostIda");
    EXPECT_EQ(idaRow->CarReceived, 1);
    EXPECT_FALSE(Showing(OL_ROOM_TEXT_GAME_GONE)) << DialogText();
}

} // namespace

namespace
{
int gPing = 0;

TEST(GameRoomLooks, RankValuesChooseTheirHighlightTier)
{
    const struct
    {
        int Rank;
        const char *On;
        const char *Off;
    } cases[] = {{0, "Highlight", "UnHighlight"},         {25, "Highlight", "UnHighlight"},
                 {26, "D1_Highlight", "D1_UnHighlight"},   {75, "D1_Highlight", "D1_UnHighlight"},
                 {76, "D2_Highlight", "D2_UnHighlight"},   {150, "D2_Highlight", "D2_UnHighlight"},
                 {151, "D3_Highlight", "D3_UnHighlight"},  {300, "D3_Highlight", "D3_UnHighlight"},
                 {301, "D4_Highlight", "D4_UnHighlight"}};
    for (const auto &c : cases)
    {
        const char *on = nullptr, *off = nullptr;
        GameRoomRankScripts(c.Rank, &on, &off);
        EXPECT_STREQ(on, c.On) << c.Rank;
        EXPECT_STREQ(off, c.Off) << c.Rank;
    }
}

// The tiers reach the rows: in a ranked game each player's row lights by the tier of the points
// the server holds for the player; in an unranked game every row lights alike.
TEST_F(GameRoomServerTest, InARankedGameEachPlayersRowLightsByTheTierOfItsPoints)
{
    ASSERT_TRUE(ServerUp());
    TheFEDatabase.User.Ranked = 1;
    ASSERT_TRUE(SignInAs({"TierBob", "TierCid", "TierDan"}, "TierAnn"));
    UIOLGameRoom *room = OpenRoom(0);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(FramesUntil([] { return LobbyGameRoom::Get().GetCurrentGame() != nullptr; }));
    const std::string game = LobbyGameRoom::Get().GetCurrentGame()->Name;
    const struct
    {
        const char *Name;
        int32_t Points;
        const char *On, *Off;
    } cases[] = {{"TierBob", 25, "Highlight", "UnHighlight"},
                 {"TierCid", 26, "D1_Highlight", "D1_UnHighlight"},
                 {"TierDan", 301, "D4_Highlight", "D4_UnHighlight"}};
    std::vector<std::unique_ptr<Player>> players;
    for (const auto &c : cases)
    {
        players.emplace_back(new Player(c.Name));
        Player &player = *players.back();
        ASSERT_TRUE(player.SignIn()) << c.Name;
        ASSERT_TRUE(player.SendWholeRecord()) << c.Name;
        ASSERT_TRUE(player.SetPoints(c.Points)) << c.Name;
        ASSERT_TRUE(player.Join(game)) << c.Name;
    }
    // The list: the button row, Ann, then the three in the order they joined.
    auto entry = [&](int position) {
        ScrollerDatumNode *e = room->Players.EntryHead;
        for (int i = 0; e != nullptr && i < position; i++)
            e = e->Next;
        return (PlayerScrollerDatum *)e;
    };
    ASSERT_TRUE(FramesUntil([&] {
        if (PlayerCount() != 4)
            return false;
        for (int position = 2; position <= 4; position++)
            if (entry(position) == nullptr || entry(position)->CarReceived == 0)
                return false;
        return true;
    }));
    Frames(2);
    EXPECT_FALSE(Showing(OL_ROOM_TEXT_GAME_GONE)) << DialogText();
    for (int ranked : {1, 0})
    {
        TheFEDatabase.User.Ranked = ranked;
        gScripts.clear();
        room->RefreshPlayers(nullptr, false);
        for (int i = 0; i < 3; i++)
        {
            const auto &c = cases[i];
            SCOPED_TRACE(std::string(c.Name) + (ranked ? " ranked" : " unranked"));
            ASSERT_STREQ(entry(i + 2)->Name, c.Name);
            const FEHighlightGroup *row = room->Players.GetRow(i + 2);
            ASSERT_NE(row, nullptr);
            EXPECT_STREQ(row->HighlightScript, ranked ? c.On : "Highlight");
            EXPECT_STREQ(row->UnHighlightScript, ranked ? c.Off : "UnHighlight");
            const std::string light = "High_Light_" + std::to_string(i + 2);
            EXPECT_TRUE(LastScript(light.c_str(), ranked ? c.Off : "UnHighlight")) << light;
        }
    }
}

TEST_F(GameRoomServerTest, ThePingCirclesFollowTheChosenPlayersPingAndTheCarViewWaitsForTheCar)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(SignInAs({"PingBob"}, "PingAnn"));
    UIOLGameRoom *room = OpenRoom(0);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(FramesUntil([] { return LobbyGameRoom::Get().GetCurrentGame() != nullptr; }));
    Player bob("PingBob");
    ASSERT_TRUE(bob.SignIn());
    ASSERT_TRUE(bob.Join(LobbyGameRoom::Get().GetCurrentGame()->Name));
    ASSERT_TRUE(FramesUntil([] { return PlayerCount() == 2; }));
    gGameRoomLatency = [](const char *) { return gPing; };
    // Bob's row: the button row, Ann, Bob.
    room->Players.SelectIndex(2);
    ASSERT_NE(room->Selected(), nullptr);
    ASSERT_STREQ(room->Selected()->Name, "PingBob");

    const struct
    {
        int Ping;
        int32_t Mode;
        const char *Circles[3];
    } cases[] = {
        {50, GAME_MODE_ONLINE, {"GoodConnection", "GoodConnection", "GoodConnection"}},
        {51, GAME_MODE_ONLINE, {"RegConnection", "RegConnection", "Off"}},
        {150, GAME_MODE_ONLINE, {"RegConnection", "RegConnection", "Off"}},
        {151, GAME_MODE_ONLINE, {"BadConnection", "Off", "Off"}},
        {-1, GAME_MODE_ONLINE, {"Unknown", "Unknown", "Unknown"}},
        {-2, GAME_MODE_ONLINE, {"Unknown", "Unknown", "Unknown"}},
        {400, OL_GAME_MODE_LAN, {"GoodConnection", "GoodConnection", "GoodConnection"}},
        {-1, OL_GAME_MODE_LAN, {"GoodConnection", "GoodConnection", "GoodConnection"}},
    };
    for (const auto &c : cases)
    {
        gPing = c.Ping;
        TheFEDatabase.GameMode = c.Mode;
        gScripts.clear();
        room->UpdatePlayerInfo(0);
        for (int n = 1; n <= 3; n++)
        {
            const std::string circle = "Ping_Circle_" + std::to_string(n);
            EXPECT_TRUE(LastScript(circle.c_str(), c.Circles[n - 1])) << circle << " ping " << c.Ping << " mode " << c.Mode;
        }
    }
    TheFEDatabase.GameMode = GAME_MODE_ONLINE;
    // The button row shows no ping.
    room->Players.SelectIndex(0);
    gScripts.clear();
    room->UpdatePlayerInfo(0);
    for (const char *circle : {"Ping_Circle_1", "Ping_Circle_2", "Ping_Circle_3"})
        EXPECT_TRUE(LastScript(circle, "Off")) << circle;

    // Bob's car description never came: the view-car action waits, and cancelling ends the wait.
    room->Players.SelectIndex(2);
    ASSERT_EQ(room->Selected()->CarReceived, 0);
    room->NotificationMessage(OL_ROOM_VIEW_CAR, nullptr, 1, FEngFindPackage(kRoom));
    EXPECT_TRUE(Showing(OL_ROOM_TEXT_WAIT_CAR)) << DialogText();
    EXPECT_EQ(room->WaitingForCar, 1);
    Frames(3);
    EXPECT_FALSE(FEngIsPackageActive(OL_VIEW_CAR_PACKAGE));
    room->NotificationMessage(OL_ROOM_CANCEL_CAR_WAIT, nullptr, 1, FEngFindPackage(kRoom));
    Frames(1);
    EXPECT_EQ(room->WaitingForCar, 0);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << DialogText();

    // Asked again, the viewer opens on the tick its description arrives, and the wait closes.
    room->NotificationMessage(OL_ROOM_VIEW_CAR, nullptr, 1, FEngFindPackage(kRoom));
    ASSERT_EQ(room->WaitingForCar, 1);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(OL_VIEW_CAR_PACKAGE));
    room->Selected()->CarReceived = 1;
    ASSERT_TRUE(FramesUntil([] { return FEngIsPackageActive(OL_VIEW_CAR_PACKAGE); }));
    EXPECT_GT(FEngGetStackIndex(OL_VIEW_CAR_PACKAGE), FEngGetStackIndex(kRoom)) << "the viewer is drawn over the room";
    EXPECT_EQ(room->WaitingForCar, 0);
    EXPECT_EQ(room->ChildOpen, 1);
    EXPECT_EQ(gOnlineViewedCar, &room->Selected()->Car);
    EXPECT_FALSE(Showing(OL_ROOM_TEXT_WAIT_CAR)) << DialogText();

    // Back from the viewer; asked with the car already there, the viewer opens without a wait.
    FEngPopPackage(OL_VIEW_CAR_PACKAGE);
    room->NotificationMessage(OL_ROOM_CHILD_BACK, nullptr, 1, FEngFindPackage(kRoom));
    Frames(2);
    ASSERT_FALSE(FEngIsPackageActive(OL_VIEW_CAR_PACKAGE));
    room->Players.SelectIndex(2);
    ASSERT_STREQ(room->Selected()->Name, "PingBob");
    room->Selected()->CarReceived = 1;
    room->NotificationMessage(OL_ROOM_VIEW_CAR, nullptr, 1, FEngFindPackage(kRoom));
    EXPECT_EQ(room->WaitingForCar, 0);
    EXPECT_FALSE(Showing(OL_ROOM_TEXT_WAIT_CAR)) << DialogText();
    Frames(1);
    EXPECT_TRUE(FEngIsPackageActive(OL_VIEW_CAR_PACKAGE));
}
TEST_F(GameRoomServerTest, TheHostKicksThePlayerChosenInItsPopup)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(SignInAs({"KickBob"}, "KickAnn"));
    UIOLGameRoom *room = OpenRoom(0);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(FramesUntil([] { return LobbyGameRoom::Get().GetCurrentGame() != nullptr; }));
    Player bob("KickBob");
    ASSERT_TRUE(bob.SignIn());
    ASSERT_TRUE(bob.Join(LobbyGameRoom::Get().GetCurrentGame()->Name));
    ASSERT_TRUE(FramesUntil([] { return PlayerCount() == 2; }));
    // Accept on Bob's row opens the host's popup over the room.
    room->Players.SelectIndex(2);
    room->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, FEngFindPackage(kRoom));
    Frames(2);
    ASSERT_TRUE(FEngIsPackageActive(OL_GAME_ROOM_HOST_PACKAGE));
    EXPECT_EQ(room->HostPopupOpen, 1);
    EXPECT_STREQ(gGameRoomSelectedName, "KickBob");
    // The fourth item removes him.
    MenuScreen *popup = FEngFindMenuScreen(OL_GAME_ROOM_HOST_PACKAGE);
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 3; i++)
        popup->NotificationMessage(FE_MESSAGE_PAD_DOWN, nullptr, 1, nullptr);
    popup->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
    ASSERT_TRUE(FramesUntil([] { return PlayerCount() == 1; }));
    Frames(5);
    EXPECT_FALSE(FEngIsPackageActive(OL_GAME_ROOM_HOST_PACKAGE));
    EXPECT_EQ(room->HostPopupOpen, 0);
    EXPECT_EQ(room->KickDialog, 0);
    EXPECT_EQ(room->Players.EntryCount, OL_ROOM_ROWS);
    EXPECT_EQ(room->Players.EntryHead->Next->Next->Value, OL_ROOM_OPEN_SLOT) << "Bob's row is an open slot";
}
TEST_F(GameRoomServerTest, AnotherPlayersChatLineReachesTheChatBoxAsText)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(SignInAs({"ChatBob"}, "ChatAnn"));
    UIOLGameRoom *room = OpenRoom(0);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(FramesUntil([] { return LobbyGameRoom::Get().GetCurrentGame() != nullptr; }));
    Player bob("ChatBob");
    ASSERT_TRUE(bob.SignIn());
    ASSERT_TRUE(bob.Join(LobbyGameRoom::Get().GetCurrentGame()->Name));
    ASSERT_TRUE(FramesUntil([] { return PlayerCount() == 2; }));
    // Percent signs and a line feed from another player are text, and the count stays right.
    char body[256] = "";
    TagFieldSetString(body, sizeof(body), "TEXT", "ready %s%n when\nyou are");
    TagFieldSetString(body, sizeof(body), "PRIV", "ChatAnn");
    ASSERT_EQ(bob.Command("mesg", body), 0u);
    ASSERT_TRUE(FramesUntil([&] { return room->Chat.LineCount > 0; }));
    Frames(5);
    const std::string shown = room->Chat.Buffer;
    EXPECT_NE(shown.find("ready %s%n when"), std::string::npos) << shown;
    int feeds = 0;
    for (char c : shown)
        feeds += c == '\n';
    EXPECT_EQ(feeds, room->Chat.LineCount) << shown;
}
TEST_F(GameRoomServerTest, ABreakawayGameStartsFromNoPointsUnderTheRoomsPointsAndTime)
{
    ASSERT_TRUE(ServerUp());
    TheFEDatabase.User.OnlineRaceKind = 8;
    TheFEDatabase.User.OnlinePointsIndex = 5;
    TheFEDatabase.User.OnlineTimeLimitIndex = 4;
    RaceOptions options = TheFEDatabase.GetRaceOptions();
    options.SetPointsToWinIndex(0);
    options.SetTimeLimitIndex(0);
    options.SetPlayerPoints(1, 40);
    ASSERT_TRUE(SignInAs({}, "AwayAnn"));
    UIOLGameRoom *room = OpenRoom(1);
    ASSERT_NE(room, nullptr);
    // The server's start of a game of two.
    LobbyGameRecord game = {};
    game.Ident = 7;
    game.Count = 2;
    game.Seed = 12345;
    std::snprintf(game.Opponents[0].Name, sizeof(game.Opponents[0].Name), "HostZed");
    std::snprintf(game.Opponents[1].Name, sizeof(game.Opponents[1].Name), "AwayAnn");
    UIOLGameRoom::OnRoomEvent(kGameNotifyPlay, &game, room);
    EXPECT_EQ(options.GetPlayerPoints(1), 0);
    EXPECT_EQ(options.GetPointsToWin(), 100);
    EXPECT_EQ(options.GetTimeLimitMinutes(), 10);
    EXPECT_EQ(TheOnlineRaceManager.RematchSeed, 12345);
    EXPECT_STREQ(TheOnlineRaceManager.SkinNames[0], "HostZed");
    EXPECT_STREQ(TheOnlineRaceManager.SkinNames[1], "AwayAnn");
    TheFEDatabase.User.OnlineRaceKind = 0;
}
} // namespace
