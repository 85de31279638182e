/*
 * Runs web offer scripts and the news fetcher frame by frame, partly against a small local web
 * server. RecordingSession notes the order of the hooks and gives the answer a test sets, so a
 * script's path can be read from its list of calls. The link tests move client and server forward
 * in the same loop, so both need a step in each turn. News goes through one shared fetcher and
 * ends in the global gNews, which each news test clears first.
 */
#include "HttpTestPeer.h"
#include "LobbyTestSession.h"

#include "net/lib/HttpFetch.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/SecureConnection.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/NewsFetcher.h"
#include "net/lobby/WebOfferSession.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A session that records its hooks and answers what the test sets.
struct RecordingSession : WebOfferSession
{
    std::vector<std::string> Calls;
    // Returned by all four answer hooks: kWebOfferNoAnswerYet keeps a command open, 0 ends the
    // script, and a positive number presses that button.
    int Answer = 0;
    int Polls = 0;
    bool Confirm = false;
    const char *Entered = "SPRING";
    // A value that stands for "not ended yet", so that an end with status 0 can be told apart.
    int EndStatus = -99;

    void OnAlert(const WebOfferAlertData *alert) override { Calls.push_back(std::string("alert:") + alert->Title); }
    void OnPromo(const WebOfferPromoData *) override { Calls.push_back("promo"); }
    void OnHttp(const WebOfferWaitData *) override { Calls.push_back("http"); }
    void OnNews(const char *body, const WebOfferMenuData *) override { Calls.push_back(std::string("news:") + body); }
    int GetAlertAnswer() override { return Poll(); }
    int GetPromoAnswer() override { return Poll(); }
    int GetHttpAnswer() override { return Poll(); }
    int GetNewsAnswer() override { return Poll(); }
    void OnAlertDone() override { Calls.push_back("alert done"); }
    void OnPromoDone() override { Calls.push_back("promo done"); }
    void OnHttpDone() override { Calls.push_back("http done"); }
    // Fills in the code even when it then refuses, so a test can show that a refused code is not
    // put into the block.
    bool ConfirmPromoInput(char *code, int capacity) override
    {
        Calls.push_back("confirm");
        std::snprintf(code, (size_t)capacity, "%s", Entered);
        return Confirm;
    }
    void OnScriptEnd(int status) override
    {
        Calls.push_back("end");
        EndStatus = status;
    }
    int Poll()
    {
        Polls++;
        return Answer;
    }
};

// The last field takes either script text or an address; the others stay the same for all tests.
WebOfferSource Source(const char *script)
{
    return WebOfferSource{"racer1", "PROD", "PC", "en", "GB", "VX01", "", script};
}
}

TEST(WebOfferSession, AnUnansweredCommandWaitsOnePollAFrameAndZeroEndsTheScript)
{
    RecordingSession session;
    ASSERT_TRUE(session.Open(0));
    ASSERT_TRUE(session.Start(Source("%{ CMD=alrt\nTITLE=Hi\nBTN1-GOTO=$next\n%}%{ CMD=alrt\nTITLE=Two\n%}")));
    session.Answer = kWebOfferNoAnswerYet;
    for (int frame = 0; frame < 10; frame++) session.Update();
    // Ten frames are one that shows the alert and nine that poll for its answer.
    EXPECT_EQ(session.Polls, 9);   // the first frame shows the command
    EXPECT_EQ(session.Calls, std::vector<std::string>{"alert:Hi"});
    // With 0 the first alert closes and the script ends, although its button leads to $next; the
    // second alert is not shown.
    session.Answer = 0;
    session.Update();
    session.Update();
    session.Update();
    const std::vector<std::string> calls = {"alert:Hi", "alert done", "end"};
    EXPECT_EQ(session.Calls, calls);
    EXPECT_EQ(session.EndStatus, 0);

    WebOfferSession base;   // answers 0 to everything
    // The base class needs no overrides: its 0 answer ends the script after the first command.
    ASSERT_TRUE(base.Open(4096));
    ASSERT_TRUE(base.Start(Source("%{ CMD=alrt\nTITLE=Hi\n%}%{ CMD=alrt\nTITLE=Two\n%}")));
    for (int frame = 0; frame < 3; frame++) base.Update();
    EXPECT_EQ(base.Current, nullptr);
}

TEST(WebOfferSession, APromotionSubmitsOnlyWhenItsButtonSubmitsAndTheScreenAgrees)
{
    struct Case
    {
        const char *Button2;
        bool Confirm;
        bool Asked;
        const char *Promo;   // what the block holds afterwards
    };
    // A label starting with '^' makes the button submit. Only then is the screen asked for the
    // code, and only its consent puts the code into the block; the promotion itself closes in all
    // three cases.
    const Case cases[] = {
        {"^Redeem", true, true, "SPRING"},
        {"^Redeem", false, true, ""},
        {"Later", true, false, ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Button2 << " " << c.Confirm);
        RecordingSession session;
        ASSERT_TRUE(session.Open(0));
        const std::string script = std::string("%{offer\nCMD=prom\nBTN2=") + c.Button2 +
                                   "\nBTN2-GOTO=$next\n%}%{ CMD=alrt\nTITLE=after\n%}";
        ASSERT_TRUE(session.Start(Source(script.c_str())));
        session.Confirm = c.Confirm;
        // Presses the second button, whose target $next leads on to the alert.
        session.Answer = 2;
        // The first update shows the promotion and the second takes the answer and closes it.
        session.Update();
        session.Update();
        const std::vector<std::string> expected =
            c.Asked ? std::vector<std::string>{"promo", "confirm", "promo done"} : std::vector<std::string>{"promo", "promo done"};
        EXPECT_EQ(session.Calls, expected);
        // The block in the script holds what was pressed and submitted.
        const char *block = std::strstr(session.Engine->Script, "%{offer");
        ASSERT_NE(block, nullptr);
        // The marker "%{offer" has 7 characters, so the fields start at block + 7.
        EXPECT_EQ(TagFieldReadInt(block + 7, "ACTION", 0), 2);
        char promo[64];
        TagFieldReadText(block + 7, "PROMO", promo, sizeof(promo));
        EXPECT_STREQ(promo, c.Promo);
        // Leaves the alert that follows unanswered, so it remains the last call.
        session.Answer = kWebOfferNoAnswerYet;
        session.Update();
        EXPECT_EQ(session.Calls.back(), "alert:after");
    }
}

// Each test gets its own local server, and Base holds the address where it can be reached.
struct WebOfferSessionLink : testing::Test
{
    HttpTestPeer Peer;
    std::string Base;
    void SetUp() override { ASSERT_TRUE(Peer.Serve(&Base)); }
};

TEST_F(WebOfferSessionLink, AnAddressRunsAsOnePageWhoseAnswerIsTheScript)
{
    RecordingSession session;
    ASSERT_TRUE(session.Open(0));
    // An address in place of a script is fetched first, and the answer then runs as the script.
    const std::string address = Base + "/offer";
    ASSERT_TRUE(session.Start(Source(address.c_str())));
    session.Answer = kWebOfferNoAnswerYet;
    bool answered = false;
    // The bound of 2500 turns, each at least 2 ms, leaves room for the page's display time.
    for (int i = 0; i < 2500 && session.EndStatus == -99 && session.Calls.size() < 3; i++)
    {
        session.Update();
        if (Peer.Step() && !answered)
        {
            // rfind with position 0 returns 0 only when the request starts with this text, so
            // further headers do not matter.
            EXPECT_EQ(Peer.TakeRequest().rfind("GET /offer HTTP/1.0\r\nHost: localhost:" + std::to_string(Peer.Peer.Port) + "\r\n", 0), 0u);
            Peer.Write("HTTP/1.0 200 OK\r\n\r\n%{ CMD=alrt\nTITLE=From the page\n%}");
            // The answer gives no length, so closing the link marks the end of the page.
            Peer.Drop();
            answered = true;
        }
        PlatformSleep(2);
    }
    // The page waits its display time (3 s by default) before it is done.
    const std::vector<std::string> calls = {"http", "http done", "alert:From the page"};
    EXPECT_EQ(session.Calls, calls);
}

TEST_F(WebOfferSessionLink, AnOrderFormEndsTheScriptAndNothingIsSent)
{
    RecordingSession session;
    ASSERT_TRUE(session.Open(0));
    const std::string script = "%{ CMD=card\nTITLE=Order\nBTN1=^Buy\nBTN1-GOTO=send\nCARDNUMBER=4111111111111111\n%}"
                               "%{send\nCMD=http\nZEZ-POST=" + Base + "/order\nPARM1=order.CARDNUMBER\n%}";
    ASSERT_TRUE(session.Start(Source(script.c_str())));
    // Would press the Buy button if the form were shown and polled.
    session.Answer = 1;
    // Gives a connection time to arrive, so that the count of 0 below means something.
    for (int i = 0; i < 50; i++)
    {
        session.Update();
        Peer.Step();
        PlatformSleep(2);
    }
    // None of the show hooks is called, so the form ends the script before its button can lead to
    // the posting block.
    EXPECT_EQ(session.Calls, std::vector<std::string>{"end"});
    EXPECT_EQ(Peer.Peer.Accepted, 0);
    EXPECT_TRUE(Peer.In.empty());
}

namespace
{
std::vector<std::string> gNews;

// Notes label and text, with "(null)" for a missing text, so that an empty body can be told from
// the fallback message.
void TakeNews(const NewsRecord *record, void *context)
{
    EXPECT_EQ(record->Code, kNewsRecordCode);
    EXPECT_EQ(record->Reserved[0] | record->Reserved[1] | record->Reserved[2], 0);
    gNews.push_back(std::string((const char *)context) + ":" + (record->Text != nullptr ? record->Text : "(null)"));
}

// Polls the fetcher while the server answers the first request (about 5 s at most).
void PollNews(HttpTestPeer *peer, const std::string &answer)
{
    // Reaches the same fetcher that the test opened through the lobby's core.
    NewsFetcher &news = NewsFetcher::Get(nullptr);
    bool answered = false;
    // Fetch goes back to null when the request has ended, whether it succeeded or not.
    for (int i = 0; i < 2500 && news.Fetch != nullptr; i++)
    {
        NewsFetcher::Poll(&news);
        if (peer->Step() && !answered)
        {
            peer->Write(answer);
            peer->Drop();
            answered = true;
        }
        PlatformSleep(2);
    }
}
}

TEST_F(WebOfferSessionLink, TheNewsFetcherHandsOverTheBodyNullOrTheFallback)
{
    struct Case
    {
        const char *Name;
        std::string Answer;
        uint32_t Deadline;
        const char *Delivered;
    };
    // An empty body is delivered as null, while errors give the fallback text. "Race on!" and its
    // newline make the 9 bytes announced; the short case promises 50 bytes but brings 10 and so
    // counts as an error.
    const Case cases[] = {
        {"body", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nRace on!\n", 5000, "t:Race on!\n"},
        {"empty", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 5000, "t:(null)"},
        {"error page", "HTTP/1.0 500 Oops\r\n\r\nstack trace", 5000, "t:I18N:Server news is currently unavailable"},
        {"short", "HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nten bytes.", 5000,
         "t:I18N:Server news is currently unavailable"},
        {"late", "", 100, "t:I18N:Server news is currently unavailable"},
    };
    char tag[] = "t";
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        gNews.clear();
        NewsFetcher &news = NewsFetcher::Get(&LobbyCore::Get());
        ASSERT_TRUE(news.Open((Base + "/news").c_str(), c.Deadline, TakeNews, tag));
        // The refused second call must not disturb the first, which still delivers exactly once
        // below.
        EXPECT_FALSE(news.Open((Base + "/news").c_str(), c.Deadline, TakeNews, tag));   // one at a time
        PollNews(&Peer, c.Answer);
        EXPECT_EQ(gNews, std::vector<std::string>{c.Delivered});
        EXPECT_EQ(news.Fetch, nullptr);
        EXPECT_EQ(news.Result, -1);
        Peer.Drop();
        // The fetcher is shared by the cases, so it is cleared before the next one opens it.
        news.Reset();
    }
}

TEST_F(WebOfferSessionLink, AfterLoginTheServersNewsReachesTheListenerOnce)
{
    ASSERT_TRUE(StartTestSession());
    // Set after StartTestSession, which resets the hooks. This is the value that replaces $LANG$
    // in the address.
    gLobbyGameLinks.LanguageCode = [] { return "de"; };
    ASSERT_EQ(SecureSetAuthorityFile(TestTlsKit().AuthorityFile.c_str()), 0);   // the session set the lobby's own
    LobbyCore &core = LobbyCore::Get();
    const std::string config = "TOSURL=x\nNEWSURL=https://127.0.0.1:" + std::to_string(Peer.Peer.Port) + "/news.txt?lang=$LANG$\n";
    TagFieldCopy(core.Client()->Config, sizeof(core.Client()->Config), config.c_str());
    gNews.clear();
    char tag[] = "listener";
    NewsFetcher::Get(&core).SetListener(TakeNews, tag);
    // A fetch left open from before (nothing answers on port 1) gives way to the login's.
    char stale[] = "stale";
    // Its own label would show up in gNews if the old fetch still delivered anything.
    ASSERT_TRUE(NewsFetcher::Get(&core).Open("https://127.0.0.1:1/old", 30000, TakeNews, stale));
    ASSERT_GT(core.Login("racer", "secret", nullptr, nullptr, false), 0);
    core.Update();
    // The login's success starts the news fetch, with the address taken from the configuration
    // record.
    ReplyToOldest("auth", 0, "NAME=racer\nPERSONAS=Ann");
    int requests = 0;
    for (int i = 0; i < 1500; i++)
    {
        core.Update();
        if (Peer.Step())
        {
            requests++;
            EXPECT_EQ(Peer.TakeRequest().rfind("GET /news.txt?lang=de HTTP/1.0\r\n", 0), 0u);
            Peer.Write("HTTP/1.0 200 OK\r\n\r\nNew tracks tonight.");
            Peer.Drop();
        }
        // Leaves only on every hundredth turn, so the loop usually runs on for a while after the
        // news and would catch a second request.
        if (!gNews.empty() && i % 100 == 0) break;
        PlatformSleep(2);
    }
    for (int i = 0; i < 20; i++) core.Update();   // nothing more comes
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(gNews, std::vector<std::string>{"listener:New tracks tonight."});
    EXPECT_STREQ(NewsFetcher::Get(&core).LastText(), "New tracks tonight.");
    // The label lives on this test's stack, so the shared fetcher must let go of it before the
    // test returns.
    NewsFetcher::Get(&core).SetListener(nullptr, nullptr);
    NewsFetcher::Get(&core).Reset();
    EndTestSession();
}
