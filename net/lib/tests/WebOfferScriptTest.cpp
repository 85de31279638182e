/*
 * Drives offer scripts through the library's calls and checks which block comes next, what a
 * block's record holds and what a request sends. A test loads a script text, steps to a block,
 * reads or presses something there, then steps again to see where that led. The request tests also
 * play the server: script and peer run on one thread, so each moves only when the polling loop
 * gives it a turn. The text and the server's answers are written inside the tests, so the expected
 * titles and codes can be read off beside them.
 */
#include "HttpTestPeer.h"

#include "net/lib/NetClock.h"
#include "net/lib/NetSocket.h"
#include "net/lib/SecureConnection.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lib/WebOfferScript.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Lets the smart pointer end a script's life, so a failed ASSERT that returns from the middle of a
// test still destroys it.
struct ScriptDeleter
{
    void operator()(WebOfferScript *script) const { WebOfferDestroy(script); }
};
using Script = std::unique_ptr<WebOfferScript, ScriptDeleter>;

// Many callers pass a temporary string, which is gone once the calling statement ends, so nothing
// here may hand out a pointer into the text.
Script Load(const std::string &text)
{
    Script script(WebOfferCreate(0));
    WebOfferLoad(script.get(), text.c_str());
    return script;
}

// Unpacks a command word from its highest byte down, so 0x68747470 reads as "http"; zero bytes are
// skipped, which lets a shorter code come out short. A null command, the end of the script,
// becomes "(end)", whose five characters no four-byte code can equal.
std::string Code(const uint32_t *command)
{
    if (command == nullptr) return "(end)";
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((char)(*command >> shift) != 0) text += (char)(*command >> shift);
    return text;
}

// Returns a string of its own because the record is a local that dies with the call.
std::string Title(WebOfferScript *script)
{
    WebOfferAlertData alert;
    WebOfferGetAlert(script, &alert);
    return alert.Title;
}

// Polls the script's request while stepping the server, until the poll
// answers 1 (about 5 s at most). The server answers a whole request and
// closes, or stays silent when the answer is empty; received gets what it
// was sent.
bool PollUntilShown(WebOfferScript *script, HttpTestPeer *peer, const std::string &answer, std::string *received = nullptr)
{
    // Keeps the answer to a single one: the peer is still stepped on later rounds, but must not
    // write again after it has closed.
    bool answered = false;
    for (int i = 0; i < 2500; i++)
    {
        if (WebOfferPollHttp(script) == 1) return true;
        if (peer->Step() && !answered && !answer.empty())
        {
            PlatformSleep(20);   // a posted body follows its header
            // The first step may have seen only the header; this one picks up the body before the
            // request is copied out.
            peer->Step();
            if (received != nullptr) *received = peer->In;
            peer->Write(answer);
            // The answers carry no Content-Length, so under HTTP/1.0 it is the close that marks
            // the end of the body.
            peer->Drop();
            answered = true;
        }
        PlatformSleep(2);
    }
    return false;
}
}

// A text with no block markers is taken whole as the address: it shows up under ZEZ-GET in a
// single http block, and nothing follows it.
TEST(WebOfferScript, AnAddressLoadsAsOnePageBlock)
{
    for (const char *address : {"http://example.org/offer?a=1", "https://example.org/x"})
    {
        SCOPED_TRACE(address);
        Script script = Load(address);
        EXPECT_EQ(Code(WebOfferNextBlock(script.get())), "http");
        char zez[256];
        TagFieldReadText(script->Block, "ZEZ-GET", zez, sizeof(zez));
        EXPECT_STREQ(zez, address);
        EXPECT_EQ(Code(WebOfferNextBlock(script.get())), "(end)");
    }
}

TEST(WebOfferScript, ButtonsFollowTheirTargets)
{
    const std::string text = "%{start\nCMD=alrt\nTITLE=first\nBTN1=Yes\nBTN1-GOTO=second\nDEFAULT-GOTO=third\n%}\n"
                             "%{second\nCMD=alrt\nTITLE=second\nBTN1-GOTO=$EXIT=5\nBTN2-GOTO=$quit\nBTN3-GOTO=$Next\n"
                             "BTN4-GOTO=nowhere\n%}\n"
                             "%{third\nCMD=alrt\nTITLE=third\nBTN1-GOTO=$HOME\nBTN2-GOTO=$http\n%}";
    struct Case
    {
        // Buttons are pressed in turn, one per block; a 0 ends the list early.
        int Buttons[2];
        const char *After;   // title of the block after the presses, or "(end)"
        int Exit;
    };
    // The $ words in the text vary in case and still match. Button 2 of the first block has no
    // target of its own and takes DEFAULT-GOTO to "third", while button 5 ends the script although
    // that default is there.
    const Case cases[] = {
        {{1, 1}, "(end)", 5},      // $EXIT=5 in capitals
        {{1, 2}, "(end)", 0},      // $quit
        {{1, 3}, "third", 0},      // $next: the block after the current one
        {{1, 4}, "(end)", 0},      // a label that is not there
        {{2, 1}, "first", 0},      // DEFAULT-GOTO, then $home without a response: the script restarts
        {{2, 2}, "(end)", 0},      // $http without a response
        {{5, 0}, "(end)", 0},      // no button 5: the script ends
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Buttons[0] << "," << c.Buttons[1]);
        Script script = Load(text);
        ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "alrt");
        for (int i = 0; i < 2 && c.Buttons[i] != 0; i++)
        {
            WebOfferPressButton(script.get(), c.Buttons[i]);
            const uint32_t *next = WebOfferNextBlock(script.get());
            if (next == nullptr)
            {
                EXPECT_STREQ(c.After, "(end)");
                break;
            }
            // Only the landing after the second press is compared. A script that should have ended
            // but still runs fails here too, as no block is titled "(end)".
            if (i == 1) { EXPECT_EQ(Title(script.get()), c.After); }
        }
        EXPECT_EQ(WebOfferExitCode(script.get()), c.Exit);
    }
}

TEST(WebOfferScript, ScreenRecordsAreFilledFromTheBlock)
{
    // Covers the value forms as well as the records: quotes around a value are dropped, %0a
    // becomes a line break, and the text after the news block's closing mark belongs to that
    // block.
    Script script = Load("%{ CMD=alrt\nTITLE=\"Hello there\"\nMESG=Line%0aTwo\nMESG-RGB=128.255.0.0\n%}\n"
                         "%{ CMD=prom\nBTN2=^Redeem\nBTN3=Later\nPROMO=ABC\n%}\n"
                         "%{ CMD=news\nTITLE=News\nBTN1=Back\n%}\n  Today: rain.\n"
                         "%{ CMD=http\nZEZ=https://a/\n%}");
    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "alrt");
    WebOfferAlertData alert;
    WebOfferGetAlert(script.get(), &alert);
    EXPECT_STREQ(alert.Title, "Hello there");
    EXPECT_STREQ(alert.Message, "Line\nTwo");
    EXPECT_EQ(alert.Colour.Red, 255);   // the message colour comes from its own key
    EXPECT_EQ(alert.Colour.Green, 0);
    EXPECT_EQ(alert.Colour.Blue, 0);
    EXPECT_EQ(alert.Colour.Alpha, 128);
    EXPECT_EQ(alert.Buttons[0].Kind, ' ');   // no BTN1: one plain "OK" button
    EXPECT_STREQ(alert.Buttons[0].Label, "OK");
    EXPECT_EQ(alert.Buttons[1].Kind, 0);
    // The block names no target for button 1 and no default, so the press simply moves on to the
    // next block in the text.
    WebOfferPressButton(script.get(), 1);

    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "prom");
    WebOfferPromoData promo;
    WebOfferGetPromo(script.get(), &promo);
    // Slot 0 stands for BTN1. It stays empty here because other buttons are given; the plain "OK"
    // seen above stood in a block with no button at all.
    EXPECT_EQ(promo.Buttons[0].Kind, 0);
    // A leading ^ is split off the label into Kind; a label without a mark gets a space there.
    EXPECT_EQ(promo.Buttons[1].Kind, '^');
    EXPECT_STREQ(promo.Buttons[1].Label, "Redeem");
    EXPECT_EQ(promo.Buttons[2].Kind, ' ');
    EXPECT_STREQ(promo.Promo, "ABC");
    WebOfferPressButton(script.get(), 3);

    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "news");
    WebOfferMenuData menu;
    // The line break and the two spaces before the text are skipped, but its own final line break
    // is kept.
    EXPECT_STREQ(WebOfferGetMenu(script.get(), &menu), "Today: rain.\n");
    EXPECT_STREQ(menu.Title, "News");
    WebOfferPressButton(script.get(), 1);

    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "http");
    WebOfferWaitData wait;
    WebOfferGetWait(script.get(), &wait);
    // The block has no MESG, so the wait record falls back to this text.
    EXPECT_STREQ(wait.Message, "PLEASE WAIT");
}

TEST(WebOfferScript, ColoursAreDottedNumbers)
{
    struct Case
    {
        const char *Text;
        WebOfferColour Colour;
    };
    // Expected values run red, green, blue, alpha, but in a text of four numbers alpha comes
    // first. Three numbers give alpha 255, except that 0.0.0 gives the same all-zero colour as an
    // empty text.
    const Case cases[] = {
        {"255.0.0", {255, 0, 0, 255}},
        {"128.255.0.0", {255, 0, 0, 128}},
        {"1.2.3", {1, 2, 3, 255}},
        {"", {0, 0, 0, 0}},
        {"0.0.0", {0, 0, 0, 0}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Text);
        const WebOfferColour colour = WebOfferReadColour(c.Text);
        EXPECT_EQ(colour.Red, c.Colour.Red);
        EXPECT_EQ(colour.Green, c.Colour.Green);
        EXPECT_EQ(colour.Blue, c.Colour.Blue);
        EXPECT_EQ(colour.Alpha, c.Colour.Alpha);
    }
}

TEST(WebOfferScript, VariablesAreSubstitutedOnceAndWithinTheLength)
{
    struct Case
    {
        const char *Zez;
        const char *Record;
        const char *After;
    };
    // An unknown name is replaced by nothing, which would leave "ab" here; an unchanged result
    // therefore shows that the length of the name stopped it.
    const std::string longName = "a$" + std::string(64, 'N') + "$b";
    const std::string longValue = "V=" + std::string(60, 'v') + "\n";
    // 200 characters plus a value of 60 make 260, more than the 255 that fit before the
    // terminator; the address is then left whole, not cut short.
    const std::string longZez = std::string(200, 'z') + "$V$";
    const Case cases[] = {
        {"https://h/p?u=$PERS$&l=$LANG$", "PERS=racer1\nLANG=en\n", "https://h/p?u=racer1&l=en"},
        {"x$A$y", "A=$A$\n", "x$A$y"},          // the value is not substituted again
        {"x$A$$A$y", "A=$A$\n", "x$A$$A$y"},
        {"q=$MISSING$", "A=1\n", "q="},
        {"s=$S$", "S=\"a b\"\n", "s=a b"},
        {longName.c_str(), "A=1\n", longName.c_str()},     // a name of 64 characters stops it
        {longZez.c_str(), longValue.c_str(), longZez.c_str()},   // the address would pass 255
        {"only $one", "one=1\n", "only $one"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Zez);
        char zez[256];
        std::snprintf(zez, sizeof(zez), "%s", c.Zez);
        WebOfferSubstitute(zez, sizeof(zez), c.Record);
        EXPECT_STREQ(zez, c.After);
    }
}

TEST(WebOfferScript, TimeAndDisplayKeysAreClamped)
{
    struct Case
    {
        const char *Keys;
        uint32_t Timeout, Display;
    };
    // Keys are in seconds, results in milliseconds. TIME is held between 2000 and 60000 and is
    // 10000 when missing; DISP is held between 0 and 60000 and is 3000 when missing.
    const Case cases[] = {
        {"TIME=1\n", 2000, 3000},
        {"TIME=100\nDISP=100\n", 60000, 60000},
        {"DISP=-5\n", 10000, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Keys);
        // The request is started but never polled, so nothing has to answer at this address.
        Script script = Load(std::string("%{ CMD=http\nZEZ-GET=https://127.0.0.1:1/x\n") + c.Keys + "%}");
        ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "http");
        const uint32_t before = NetTickCount();
        WebOfferStartHttp(script.get());
        const uint32_t after = NetTickCount();
        EXPECT_EQ(script->RequestState, WEBOFFER_REQUEST_HEADER);
        // The start lies somewhere between the two clock readings, so each deadline is bracketed
        // rather than matched. With before 100, start 103, after 105 and a timeout of 2000, the
        // deadline is 2103 and the differences are 2003 and 1998. Subtracting unsigned and then
        // casting keeps this right when the tick count wraps.
        EXPECT_GE((int32_t)(script->TimeoutDeadline - before), (int32_t)c.Timeout);
        EXPECT_LE((int32_t)(script->TimeoutDeadline - after), (int32_t)c.Timeout);
        EXPECT_GE((int32_t)(script->DisplayDeadline - before), (int32_t)c.Display);
        EXPECT_LE((int32_t)(script->DisplayDeadline - after), (int32_t)c.Display);
    }
}

struct WebOfferRequest : testing::Test
{
    HttpTestPeer Peer;
    std::string Base;
    // Base is filled before the test body runs, and the tests append paths beginning with a slash
    // to it. If serving fails, the body is skipped.
    void SetUp() override { ASSERT_TRUE(Peer.Serve(&Base)); }
};

TEST_F(WebOfferRequest, AResponseJoinsTheScriptAndItsFirstBlockComesNext)
{
    // DISP=0 removes the default display time of 3000 ms, which would otherwise hold the poll
    // back.
    Script script = Load("%{ CMD=http\nZEZ-GET=" + Base + "/offer?u=$PERS$\nDISP=0\n%}\n%{ CMD=alrt\nTITLE=dropped\n%}");
    WebOfferAccount account = {};
    std::snprintf(account.Persona, sizeof(account.Persona), "racer1");
    // Must come before the request starts, since the persona set here is what replaces $PERS$ in
    // the address.
    WebOfferSetParams(script.get(), &account);
    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "http");
    WebOfferStartHttp(script.get());
    std::string request;
    ASSERT_TRUE(PollUntilShown(script.get(), &Peer,
                               "HTTP/1.0 200 OK\r\n\r\n%{ CMD=alrt\r\nTITLE=From server\r\n%}\r\n", &request));
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(request.rfind("GET /offer?u=racer1 HTTP/1.0\r\n", 0), 0u);
    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "alrt");
    EXPECT_EQ(Title(script.get()), "From server");   // carriage returns dropped
    WebOfferPressButton(script.get(), 1);
    EXPECT_EQ(Code(WebOfferNextBlock(script.get())), "(end)");   // what followed the request was given up
}

TEST_F(WebOfferRequest, APostCarriesTheBlockTheParametersAndWhatWasPressedBefore)
{
    // The request block stands last so that the blocks it refers to come before it.
    // PARM1=menu.ACTION posts the button pressed in "menu" as ACTION, and INCL=extra adds that
    // block's keys, here COLOR. The label "done" exists only in the server's answer.
    Script script = Load("%{menu\nCMD=alrt\nBTN2=Take\nBTN2-GOTO=post\n%}\n%{extra\nCOLOR=red\n%}\n"
                         "%{failed\nCMD=alrt\nTITLE=failed\n%}\n%{post\nCMD=http\nZEZ-POST=" + Base +
                         "/take\nPARM1=menu.ACTION\nINCL=extra\nDISP=0\nSUCCESS-GOTO=done\nFAILURE-GOTO=failed\n%}\n");
    WebOfferAccount account = {};
    std::snprintf(account.Language, sizeof(account.Language), "de");
    WebOfferSetParams(script.get(), &account);
    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "alrt");
    WebOfferPressButton(script.get(), 2);
    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "http");
    WebOfferStartHttp(script.get());
    std::string request;
    ASSERT_TRUE(PollUntilShown(script.get(), &Peer, "HTTP/1.0 200 OK\r\n\r\n%{done\nCMD=alrt\nTITLE=thanks\n%}", &request));
    EXPECT_EQ(request.rfind("POST /take HTTP/1.0\r\n", 0), 0u);
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    // Checked apart from the value, because the read below gives 0 for a missing key as well as
    // for a wrong one.
    EXPECT_STREQ(TagFieldFind(body.c_str(), "ACTION") != nullptr ? "found" : "missing", "found");
    EXPECT_EQ(TagFieldReadInt(body.c_str(), "ACTION", 0), 2);
    EXPECT_EQ(TagFieldReadInt(body.c_str(), "MAXLEN", 0) > 256, true);
    char text[32];
    TagFieldReadText(body.c_str(), "LANG", text, sizeof(text));
    EXPECT_STREQ(text, "de");
    TagFieldReadText(body.c_str(), "COLOR", text, sizeof(text));
    EXPECT_STREQ(text, "red");
    ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "alrt");
    EXPECT_EQ(Title(script.get()), "thanks");
}

TEST_F(WebOfferRequest, FailuresAndSilenceFollowTheirKeys)
{
    struct Case
    {
        const char *Name;
        const char *Answer;   // null: the server never answers
        const char *Keys;
        const char *Title;
    };
    // Shows the order of preference: a bad status tries FAILURE-GOTO before DEFAULT-GOTO, and
    // silence tries TIMEOUT-GOTO before FAILURE-GOTO.
    const Case cases[] = {
        {"status 404", "HTTP/1.0 404 Not Found\r\n\r\n", "FAILURE-GOTO=f\nDEFAULT-GOTO=d\n", "f"},
        {"status 404, default", "HTTP/1.0 404 Not Found\r\n\r\n", "DEFAULT-GOTO=d\n", "d"},
        {"silence", nullptr, "TIME=1\nTIMEOUT-GOTO=t\nFAILURE-GOTO=f\n", "t"},
        {"silence, failure key", nullptr, "TIME=1\nFAILURE-GOTO=f\n", "f"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The targets stand before the request: what follows it is given up.
        Script script = Load("%{ CMD=alrt\nBTN1-GOTO=go\n%}%{f\nCMD=alrt\nTITLE=f\n%}%{d\nCMD=alrt\nTITLE=d\n%}"
                             "%{t\nCMD=alrt\nTITLE=t\n%}%{go\nCMD=http\nZEZ-GET=" + Base + "/x\nDISP=0\n" + c.Keys + "%}");
        ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "alrt");
        WebOfferPressButton(script.get(), 1);
        ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "http");
        WebOfferStartHttp(script.get());
        // An empty answer keeps the peer silent. TIME=1 is raised to 2000 ms, so the silent cases
        // still end within the polling limit.
        ASSERT_TRUE(PollUntilShown(script.get(), &Peer, c.Answer != nullptr ? c.Answer : ""));
        ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "alrt");
        EXPECT_EQ(Title(script.get()), c.Title);
        // A silent case leaves its connection open, and the next case uses the same peer.
        Peer.Drop();
    }
}

TEST_F(WebOfferRequest, AButtonPressedAfterTheResponseReplacedTheScriptOnlyNavigates)
{
    // The driver may see the user's press in the frame the request ends: the
    // response has then replaced the script ($home) and the block is gone.
    struct Case
    {
        const char *Success;
        const char *Press;   // the http block's button 1 target
        const char *After;   // title of the next block, or "(end)"
    };
    // With $next the result must be "home one": the press must not count as leaving the response's
    // first block, which would lead to "home two". With $quit the press still ends the script.
    const Case cases[] = {
        {"$home", "$quit", "(end)"},
        {"$home", "$next", "home one"},
        {"$http", "$next", "home one"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Success << " " << c.Press);
        Script script = Load(std::string("%{ CMD=alrt\nTITLE=old\nBTN1-GOTO=go\n%}%{go\nCMD=http\nZEZ-GET=") + Base +
                             "/h\nDISP=0\nSUCCESS-GOTO=" + c.Success + "\nBTN1-GOTO=" + c.Press + "\n%}");
        ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "alrt");
        WebOfferPressButton(script.get(), 1);
        ASSERT_EQ(Code(WebOfferNextBlock(script.get())), "http");
        WebOfferStartHttp(script.get());
        ASSERT_TRUE(PollUntilShown(script.get(), &Peer,
                                   "HTTP/1.0 200 OK\r\n\r\n%{ CMD=alrt\nTITLE=home one\n%}%{ CMD=alrt\nTITLE=home two\n%}"));
        // The press has to fall between the end of the request and the next step, as that is the
        // moment under test.
        WebOfferPressButton(script.get(), 1);
        const uint32_t *next = WebOfferNextBlock(script.get());
        // Turned into a string because comparing two character pointers would compare addresses,
        // not text.
        if (std::string(c.After) == "(end)")
        {
            EXPECT_EQ(next, nullptr);
        }
        else
        {
            // Stops the case here, so that a title is not asked for when no block is current.
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(Title(script.get()), c.After);
        }
        Peer.Drop();
    }
}
