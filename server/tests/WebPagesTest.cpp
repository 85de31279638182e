// The server's web pages: answers chosen from a fixed set, and the terms and
// offer scripts run by the game's web-offer driver against the running
// server on 127.0.0.1.
#include "server/LobbyServer.h"
#include "server/WebPages.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/SecureConnection.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/WebOfferSession.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDataFolder.h"
#include "server/LobbyProbeClient.h"
#include "server/tests/LobbyTestSupport.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
const uint32_t kLoopback = 0x7F000001;

// Returns what follows the blank line that ends the headers; the 4 skips the two line ends
// themselves. An answer without that blank line gives an empty text.
std::string Body(const std::string &answer)
{
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}
}

TEST(WebPages, RequestsChooseAmongTheLoadedPagesOnly)
{
    WebPages pages;
    ASSERT_TRUE(WebPagesLoad(VX_LOBBY_PAGES, "https://127.0.0.1:1", &pages));
    // Loading puts the server's base address into the script but leaves $LANG$ in place, to be
    // filled in when the script runs.
    EXPECT_NE(pages.Offer[0].find("ZEZ-GET=https://127.0.0.1:1/newspage?lang=$LANG$"), std::string::npos);
    struct Case
    {
        const char *Request;
        const char *Status;
        // Points into pages, or at the empty text for refusals, so pages must stay as loaded while
        // the cases run.
        const std::string *Body;
    };
    const std::string empty;
    // Index 0 is the English page and index 1 the German one. The language matches in either case
    // and anywhere in the query, but only as a whole value: "dex" falls back to English, as "fr"
    // does. Paths must match exactly, so a page's file name gives 404, and a request line without
    // a version gives 400.
    const Case cases[] = {
        {"GET /terms HTTP/1.0\r\nHost: a\r\n\r\n", "HTTP/1.0 200 OK\r\n", &pages.Terms[0]},
        {"GET /terms?lang=DE HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\n", &pages.Terms[1]},
        {"GET /offer?x=1&lang=de HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK\r\n", &pages.Offer[1]},
        {"GET /news?lang=fr HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\n", &pages.News[0]},
        {"GET /news?lang=dex HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\n", &pages.News[0]},
        {"GET /../server/pages/terms.en.txt HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found\r\n", &empty},
        {"GET /terms.en.txt HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found\r\n", &empty},
        {"POST /terms HTTP/1.0\r\n\r\n", "HTTP/1.0 405 Method Not Allowed\r\n", &empty},
        {"GET /terms\r\n\r\n", "HTTP/1.0 400 Bad Request\r\n", &empty},
        {"\r\n\r\n", "HTTP/1.0 400 Bad Request\r\n", &empty},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Request);
        const std::string answer = WebPagesAnswer(pages, c.Request);
        // rfind with position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(answer.rfind(c.Status, 0), 0u);
        EXPECT_EQ(Body(answer), *c.Body);
        // Refusals have to state their length too, as "Content-Length: 0".
        EXPECT_NE(answer.find("Content-Length: " + std::to_string(c.Body->size()) + "\r\n"), std::string::npos);
    }
    // Stays last because it loads into the same pages that the cases point at.
    EXPECT_FALSE(WebPagesLoad("/nonexistent-folder", "https://127.0.0.1:1", &pages));
}

namespace
{
// A driver that answers each command from a list of button numbers (6 waits
// for a page's display time), and keeps the titles it was shown.
struct ScriptedSession : WebOfferSession
{
    std::vector<int> Buttons;
    size_t Next = 0;
    std::vector<std::string> Shown;
    // -99 marks a script that has not ended. RunToTheEnd waits for it to change, so it must differ
    // from any status a script ends with; the tests here expect 0, 1 and -1.
    int Status = -99;

    // Alerts, promotions and news draw on the same list, so Buttons must be in the order the
    // screens appear. Once the list is used up the answer is 0.
    int Take() { return Next < Buttons.size() ? Buttons[Next++] : 0; }
    void OnAlert(const WebOfferAlertData *alert) override { Shown.push_back(alert->Title); }
    void OnPromo(const WebOfferPromoData *promo) override { Shown.push_back(promo->Title); }
    void OnNews(const char *body, const WebOfferMenuData *menu) override
    {
        Shown.push_back(std::string(menu->Title) + ": " + body);
    }
    void OnHttp(const WebOfferWaitData *) override { Shown.push_back("(page)"); }
    int GetAlertAnswer() override { return Take(); }
    int GetPromoAnswer() override { return Take(); }
    int GetNewsAnswer() override { return Take(); }
    // Nothing is pressed while a page is being fetched, so a "(page)" entry in Shown uses up no
    // button.
    int GetHttpAnswer() override { return kWebOfferNoAnswerYet; }
    void OnScriptEnd(int status) override { Status = status; }
};

struct RunningServer : ::testing::Test
{
    // The order matters: the data folder must exist before the server opens it, and the server
    // before the thread that runs it. The authority file from that same folder lets the sessions
    // accept the server's certificate.
    void SetUp() override
    {
        ASSERT_TRUE(LobbyDataFolderMake(Folder.Path.c_str(), 0, nullptr));
        CaFile = Folder.Path + "/" + kLobbyCaCertificateFile;
        LobbyServerOptions options = {};
        options.DataFolder = Folder.Path.c_str();
        options.ListenAddress = kLoopback;
        options.PasswordCostLog2 = 4;
        options.PagesFolder = VX_LOBBY_PAGES;
        Server = LobbyServerCreate(options);
        ASSERT_NE(Server, nullptr);
        ASSERT_NE(LobbyServerWebPort(Server), 0);
        Thread = std::thread([this] { LobbyServerRun(Server, &Stop); });
        ASSERT_EQ(SecureSetAuthorityFile(CaFile.c_str()), 0);
    }
    void TearDown() override
    {
        // The thread uses Server until it has seen Stop, so it must be joined before the server is
        // destroyed. TearDown also runs after a SetUp that failed early, when there may be no
        // thread to join.
        Stop.store(true);
        if (Thread.joinable()) Thread.join();
        LobbyServerDestroy(Server);
    }
    // The configuration record's field, as the game reads it after connecting.
    std::string ConfigField(const char *name)
    {
        // A failed connection or exchange gives an empty text, which then fails the caller's
        // comparison.
        LobbyProbeClient *probe = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
        if (probe == nullptr) return "";
        uint32_t tag = 0, code = 0;
        char body[4096] = "";
        std::string value;
        // The request names record 7 and the reply must carry the code "new7"; a reply with
        // another code is not read.
        if (LobbyProbeSend(probe, LobbyTag("news"), 0, "NAME=7\n") &&
            LobbyProbeReceive(probe, &tag, &code, body, sizeof(body)) && code == LobbyTag("new7"))
        {
            char text[256];
            TagFieldReadText(body, name, text, sizeof(text));
            value = text;
        }
        LobbyProbeClose(probe);
        return value;
    }
    // Updates the sessions once a frame until each has ended (about 10 s at most).
    static void RunToTheEnd(std::vector<ScriptedSession *> sessions)
    {
        // 2000 frames of 5 ms make the 10 s. Running out of time is not reported here: the session
        // keeps its status of -99 and fails the caller's check.
        for (int frame = 0; frame < 2000; frame++)
        {
            bool running = false;
            for (ScriptedSession *s : sessions)
            {
                s->Update();
                // Read after Update, so a script that ends in this frame no longer counts as
                // running. Sessions that have ended are still updated while another one runs.
                running |= s->Status == -99;
            }
            if (!running) return;
            PlatformSleep(5);
        }
    }

    ScratchFolder Folder;
    std::string CaFile;
    LobbyServer *Server = nullptr;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

// Only the language varies between the tests. The fixed "DE" does not choose the page's language,
// since a source made with "en" shows English titles.
WebOfferSource Source(const char *language, const char *script)
{
    return WebOfferSource{"racer1", "VEXO", "PC", language, "DE", "VX01", "", script};
}
}

TEST_F(RunningServer, TheTermsRunToTheirAcceptAndTheirDecline)
{
    const std::string terms = ConfigField("TOSURL");
    // The address arrives with $LANG$ still in it. Each session puts in its own language, which is
    // why the same text leads to an English and a German title below.
    EXPECT_EQ(terms, "https://127.0.0.1:" + std::to_string(LobbyServerWebPort(Server)) + "/terms?lang=$LANG$");
    EXPECT_EQ(ConfigField("NEWSURL"), "https://127.0.0.1:" + std::to_string(LobbyServerWebPort(Server)) + "/news?lang=$LANG$");
    ScriptedSession accept, decline;
    accept.Buttons = {1};
    decline.Buttons = {2};
    ASSERT_TRUE(accept.Open(0));
    ASSERT_TRUE(decline.Open(0));
    ASSERT_TRUE(accept.Start(Source("en", terms.c_str())));
    ASSERT_TRUE(decline.Start(Source("de", terms.c_str())));
    // Both sessions advance in the same frames, so the server has two clients at once.
    RunToTheEnd({&accept, &decline});
    EXPECT_EQ(accept.Status, 0);
    EXPECT_EQ(decline.Status, -1);
    EXPECT_EQ(accept.Shown, (std::vector<std::string>{"(page)", "Terms of Service"}));
    EXPECT_EQ(decline.Shown, (std::vector<std::string>{"(page)", "Nutzungsbedingungen"}));
}

TEST_F(RunningServer, TheOfferShowsTheNewsPageAndEndsWithItsExitCodes)
{
    // This address carries no language, so the server answers with its English script.
    const std::string offer = "https://127.0.0.1:" + std::to_string(LobbyServerWebPort(Server)) + "/offer";
    ScriptedSession news, promo;
    // The first 1 opens the news from the "Welcome back" menu, the second 1 leaves the news, and 3
    // closes the menu that has come back, ending with status 0.
    news.Buttons = {1, 1, 3};   // news, back, close
    promo.Buttons = {2, 1, 1};  // promotion, redeem, OK
    ASSERT_TRUE(news.Open(0));
    ASSERT_TRUE(promo.Open(0));
    ASSERT_TRUE(news.Start(Source("en", offer.c_str())));
    ASSERT_TRUE(promo.Start(Source("en", offer.c_str())));
    RunToTheEnd({&news, &promo});
    EXPECT_EQ(news.Status, 0);
    EXPECT_EQ(promo.Status, 1);
    // The first "(page)" is the fetch of the script and the second that of the news text. The menu
    // returns at the end without another fetch.
    const std::vector<std::string> newsShown = {"(page)", "Welcome back", "(page)",
                                                "News: New this week: night races in the harbour district, and the "
                                                "drag strip is open again after repairs.\n",
                                                "Welcome back"};
    EXPECT_EQ(news.Shown, newsShown);
    // One button is used for each of the three titles after the fetch: 2 on the menu, 1 on the
    // promotion and 1 on the thanks. This way through the script ends with status 1, which sets it
    // apart from simply closing the menu.
    EXPECT_EQ(promo.Shown, (std::vector<std::string>{"(page)", "Welcome back", "Promotion code", "Thank you"}));
}
