// The personal rankings page against the lobby server program on 127.0.0.1: two players of a
// finished game report the same places, the server records the result once, and the winner's
// page shows what the server recorded.
#include "fe/online/RankingsScreens.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/tests/FEngTestObjects.h"
#include "base/Base64.h"
#include "base/BitWriter.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyRankings.h"
#include "race/online/OnlineResultsLayout.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyProbeClient.h"

#include <ctime>

namespace
{
using namespace onlinetest;

const uint32_t kLoopback = 0x7F000001;
const char kAuth[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

class RankingsServerTest : public OnlineScreens
{
  protected:
    // The answer code of one command over a probe (the pushes before it passed over).
    static uint32_t Command(LobbyProbeClient *probe, const char (&tag)[5], const std::string &body)
    {
        uint32_t got = 0, code = 1;
        char reply[2048] = "";
        bool ok = LobbyProbeSend(probe, LobbyTag(tag), 0, body.c_str());
        while (ok && (ok = LobbyProbeReceive(probe, &got, &code, reply, sizeof(reply))) && got != LobbyTag(tag))
        {
        }
        return ok ? code : 1;
    }
    // A player's statistics report of the game, sent as that player with persona of the same name.
    static uint32_t Report(const char *name, const std::string &results, int64_t when)
    {
        LobbyProbeClient *probe =
            LobbyProbeConnect(gServer->Authority.c_str(), kLoopback, gServer->Program.LobbyPort, 5000);
        if (probe == nullptr)
            return 1;
        uint32_t code = Command(probe, "auth", std::string("NAME=") + name + "\nPASS=Pass-" + name + "\n");
        if (code == 0)
            code = Command(probe, "pers", std::string("PERS=") + name + "\n");
        if (code == 0)
        {
            char body[2408] = "";
            TagFieldSetString(body, sizeof(body), "AUTH", kAuth);
            TagFieldSetDate(body, sizeof(body), "WHEN", (uint32_t)when);
            TagFieldSetString(body, sizeof(body), "RESU", results.c_str());
            TagFieldSetString(body, sizeof(body), "VENUE", "QRVHV2");
            code = Command(probe, "rank", body);
        }
        LobbyProbeClose(probe);
        return code;
    }
    // The results message: racer k is the game's player k at places[k], with a finish time.
    static std::string Results(const std::vector<int> &places)
    {
        OnlineResultsMessage m = {};
        m.Count = (uint8_t)places.size();
        for (size_t i = 0; i < places.size(); ++i)
        {
            m.Racers[i].Skin = (uint8_t)i;
            m.Racers[i].Place = (uint8_t)places[i];
            m.Racers[i].FinishSeconds = 90.0f + (float)places[i];
            m.Racers[i].TopSpeed = 50.0f;
        }
        uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
        BitWriter w(bytes, sizeof(bytes));
        EXPECT_TRUE(WriteOnlineResults(&w, m));
        char text[1100];
        bBase64Encode(bytes, w.GetByteCount(), text, sizeof(text), 1);
        return text;
    }
};

TEST_F(RankingsServerTest, ThePersonalPageShowsTheResultTheServerRecordedForAFinishedGame)
{
    ASSERT_TRUE(ServerUp());
    ChunkWriter w;
    AddDemoFrontEndPackage(w, OL_RANKINGS_PERSONAL_PACKAGE);
    AddDemoFrontEndPackage(w, OL_RANKINGS_PACKAGE);
    AddDemoFrontEndPackage(w, OL_RANKINGS_OVERALL_PACKAGE);
    Files.Register(w);
    MenuScreen *host = Host();
    ASSERT_TRUE(MakePlayer(host, "Kestrel"));
    LobbyShutdown(true);
    ASSERT_TRUE(MakePlayer(host, "Ashgrove"));

    // The game both played, started on the server; each reports Ashgrove first: Kestrel at once,
    // the game when it next goes online (the report it kept).
    const int64_t when = (int64_t)std::time(nullptr) - 600;
    LobbyDatabase *db = LobbyDatabaseOpen((gServer->Folder.Path + "/" + kLobbyDatabaseFile).c_str());
    ASSERT_NE(db, nullptr);
    LobbyStartedGame game = {};
    std::snprintf(game.Auth, sizeof(game.Auth), "%s", kAuth);
    game.RaceType = 0;
    game.When = when;
    game.Ranked = 1;
    game.PlayerCount = 2;
    std::snprintf(game.Players[0], sizeof(game.Players[0]), "Ashgrove");
    std::snprintf(game.Players[1], sizeof(game.Players[1]), "Kestrel");
    ASSERT_EQ(LobbyDatabaseAddStartedGame(db, game), LOBBY_DB_OK);
    LobbyDatabaseClose(db);
    const std::string results = Results({1, 2});
    ASSERT_EQ(Report("Kestrel", results, when), 0u);
    LobbyStatReportReset();
    std::snprintf(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth), "%s", kAuth);
    gLobbyStatReport.When = (uint32_t)when;
    std::snprintf(gLobbyStatReport.Reporter, sizeof(gLobbyStatReport.Reporter), "Ashgrove");
    std::snprintf(gLobbyStatReport.Names[0], sizeof(gLobbyStatReport.Names[0]), "Ashgrove");
    std::snprintf(gLobbyStatReport.Names[1], sizeof(gLobbyStatReport.Names[1]), "Kestrel");
    std::snprintf(gLobbyStatReport.Result, sizeof(gLobbyStatReport.Result), "%s", results.c_str());

    // Ashgrove goes online (the report leaves) and opens the personal page.
    TheFEDatabase.SetPlayerName("Ashgrove");
    OnlineStatusDialog status;
    status.Begin(host, 0);
    ASSERT_TRUE(FramesUntil([&] { return status.Poll(OL_STATE_ONLINE) == 1; }));
    ASSERT_TRUE(FramesUntil([&] { return gLobbyStatReport.Result[0] == 0; }));
    EXPECT_EQ(LobbyCore::Get().ReportAccepted, 1);
    LobbyPersona::Get().Clear();
    // As start-up installs it: the lobby asks for the profile's persona.
    gLobbyGameLinks.GetPlayerName = [] { return TheFEDatabase.GetPlayerName(); };
    UIOnlinePersonalRankings *page = Open<UIOnlinePersonalRankings>(OL_RANKINGS_PERSONAL_PACKAGE);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return page->Pending < 0; }));
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "dialog: [" << DialogText() << "] " << gFECurrentDialog.Text;
    auto text = [](uint32_t hash) {
        FEObject *o = FEngFindObject(OL_RANKINGS_PERSONAL_PACKAGE, hash);
        return o != nullptr ? FEngTestObjects::Text(o) : std::string("(none)");
    };
    EXPECT_EQ(text(0xBC790617u), "1") << "races";
    EXPECT_EQ(text(0xBC790618u), "1") << "wins";
    EXPECT_EQ(text(0xBC790619u), "0") << "losses";
    EXPECT_EQ(text(0xBC79061Au), "100.0%") << "win rate";
    // The points of the one beaten opponent, in the circuit's group.
    EXPECT_EQ(page->Info.Stat[8], 10);
    EXPECT_EQ(page->Info.Stat[0], 10);
    EXPECT_EQ(page->Info.Stat[3], 50000) << "top speed in thousandths";

    // The circuit ladder's own row carries the recorded race: one race, one win, no loss.
    // (Leaving a view cancels the lobby's commands, so the page goes before the ladder opens.)
    FEngPopPackage(OL_RANKINGS_PERSONAL_PACKAGE);
    Frames(1);
    ASSERT_TRUE(FEngPushPackage(OL_RANKINGS_OVERALL_PACKAGE, nullptr, 1, nullptr));
    Frames(2);
    auto *ladder = dynamic_cast<UIOnlineOverallRankings *>(FEngFindMenuScreen(OL_RANKINGS_OVERALL_PACKAGE));
    ASSERT_NE(ladder, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return ladder->Pending < 0 && ladder->WaitDialog == 0; }));
    auto named = [](const char *name) {
        FEObject *o = FEngFindObjectByName(OL_RANKINGS_OVERALL_PACKAGE, name);
        return o != nullptr ? FEngTestObjects::Text(o) : std::string("(none)");
    };
    EXPECT_EQ(named("RANK_NAME_10"), "Ashgrove");
    EXPECT_EQ(named("RANK_POINTS_10"), "10");
    EXPECT_EQ(named("ROW_1_VALUE_10"), "1") << "races";
    EXPECT_EQ(named("ROW_2_VALUE_10"), "1") << "wins";
    EXPECT_EQ(named("ROW_3_VALUE_10"), "0") << "losses";
}

} // namespace
