// The web-offer screens: the script the terms page runs, where its address comes from, the
// dialogs of the script's steps, CANCEL on the terms wait, and the news page's buttons.
#include "fe/online/OnlineMessages.h"
#include "fe/online/WebOfferScreens.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using namespace onlinetest;

// A TCP port on 127.0.0.1 that takes connections (into its backlog) and never answers: a fetch
// from it waits until the script's own time limit.
struct SilentPort
{
    int Socket = -1;
    uint16_t Port = 0;
    SilentPort()
    {
        Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (Socket >= 0 && ::bind(Socket, (sockaddr *)&address, sizeof(address)) == 0 && ::listen(Socket, 4) == 0 &&
            ::getsockname(Socket, (sockaddr *)&address, &length) == 0)
            Port = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (Socket >= 0)
            ::close(Socket);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port) + "/terms"; }
};

class WebOfferScreensTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        sSavedDefault = gWebOfferDefaultAddress;
        gWebOfferDefaultAddress = sDefault.c_str();
        gWebOfferScriptText[0] = 0;
    }
    void TearDown() override
    {
        gWebOfferDefaultAddress = sSavedDefault;
        OnlineScreens::TearDown();
    }
    static void Send(MenuScreen *page, uint32_t message)
    {
        page->NotificationMessage(message, nullptr, 1, FEngFindPackage(page->PackageName));
    }
    static std::string ZezOf(const char *script)
    {
        const char *at = std::strstr(script, "ZEZ-GET=");
        if (at == nullptr)
            return "";
        at += 8;
        return std::string(at, std::strcspn(at, "\n"));
    }
    SilentPort Silent;
    std::string sDefault = Silent.Address();
    const char *sSavedDefault = nullptr;
};

// The script is the fixed text with the numbers in hexadecimal, thirty seconds and -1.
TEST(WebOfferScript, TheScriptIsTheFixedTextWithItsValues)
{
    struct Case
    {
        const char *Zez;
        uint32_t Wait, Title, Text, Button;
        const char *Expected;
    };
    const Case cases[] = {
        {"www.example.org/tos", 0x780207CAu, 0, 0x9016A670u, 1593,
         "%{ CMD=http\nTIME=30\nMESG=0x780207ca\nZEZ-GET=www.example.org/tos\nSUCCESS-GOTO=$http\n"
         "BTN1-GOTO=$exit=-1\n%}\n%{FAILURE CMD=alrt\nTITLE=0x0\nMESG=0x9016a670\nBTN1=0x639\n"
         "BTN1-GOTO=$exit=-1\n%}"},
        {"https://h/p?x=1", 1, 0xABCDEF01u, 2, 3,
         "%{ CMD=http\nTIME=30\nMESG=0x1\nZEZ-GET=https://h/p?x=1\nSUCCESS-GOTO=$http\n"
         "BTN1-GOTO=$exit=-1\n%}\n%{FAILURE CMD=alrt\nTITLE=0xabcdef01\nMESG=0x2\nBTN1=0x3\n"
         "BTN1-GOTO=$exit=-1\n%}"},
    };
    for (const Case &c : cases)
    {
        BuildWebOfferScript(c.Zez, c.Wait, c.Title, c.Text, c.Button);
        EXPECT_STREQ(gWebOfferScriptText, c.Expected);
    }
    // No address: the default one.
    const char *saved = gWebOfferDefaultAddress;
    gWebOfferDefaultAddress = "default.example/terms";
    for (const char *none : {(const char *)nullptr, ""})
    {
        gWebOfferScriptText[0] = 0;
        BuildWebOfferScript(none, 1, 0, 2, 3);
        EXPECT_NE(std::strstr(gWebOfferScriptText, "\nZEZ-GET=default.example/terms\n"), nullptr) << gWebOfferScriptText;
    }
    gWebOfferDefaultAddress = saved;
}

// Without a configuration record the terms page fetches the default address; with the lobby's
// record, the record's "TOSURL". The login flow builds the script before it shows the terms.
TEST_F(WebOfferScreensTest, TheTermsAddressIsTheRecordsOrTheDefault)
{
    ASSERT_NE(gOnlinePrepareTerms, nullptr) << "installed with the online links";
    OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
    m->Current = m->Find(OL_LOGIN_PACKAGE);
    m->Choice = OL_CHOICE_CREATE;
    m->Next();
    EXPECT_EQ(ZezOf(gWebOfferScriptText), sDefault);
    EXPECT_NE(std::strstr(gWebOfferScriptText, "MESG=0x780207ca\n"), nullptr) << gWebOfferScriptText;
    EXPECT_NE(std::strstr(gWebOfferScriptText, "MESG=0x9016a670\nBTN1=0x639\n"), nullptr) << gWebOfferScriptText;
    OnlineLoginScreenManager::Destroy();
    Frames(2);
    FEngPopPackageWithJoy(nullptr);

    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Open<UIOLAgeTooYoung>(OL_AGE_TOO_YOUNG_PACKAGE);
    SetOnlineMenuState(OL_STATE_READY);
    OnlineStatusDialog status;
    status.Begin(host, 0);
    ASSERT_TRUE(FramesUntil([&] { return status.Poll(OL_STATE_CONNECTED) == 1; }));
    const char *record = LobbyCore::Get().GetConfigRecord();
    ASSERT_NE(record, nullptr);
    char expected[256] = {};
    const char *value = TagFieldFind(record, "TOSURL");
    ASSERT_NE(value, nullptr) << record;
    TagFieldGetString(value, expected, sizeof(expected), "");
    ShowTermsOfService();
    EXPECT_EQ(ZezOf(gWebOfferScriptText), expected[0] != 0 ? std::string(expected) : sDefault);
}

// Each alert step is a dialog with as many buttons as the step has (a step that names none gets
// the script's own OK); a "0x" text is the language text, another is shown as UTF-8; each button
// sends its number.
TEST_F(WebOfferScreensTest, AnAlertStepShowsADialogWithItsButtons)
{
    struct Case
    {
        const char *Script;
        int Buttons;
        std::string Text;
        uint8_t UTF8;
    };
    const Case cases[] = {
        {"%{ CMD=alrt\nMESG=Hello there\n%}", 1, "Hello there", 1},
        {"%{ CMD=alrt\nMESG=0x0023E142\nBTN1=Go\nBTN1-GOTO=$exit=0\n%}", 1, LabelText(0x0023E142u), 0},
        {"%{ CMD=alrt\nMESG=two\nBTN1=A\nBTN2=B\n%}", 2, "two", 1},
        {"%{ CMD=alrt\nMESG=three\nBTN1=A\nBTN2=B\nBTN3=C\n%}", 3, "three", 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Script);
        FEResetDialogs();
        std::snprintf(gWebOfferScriptText, sizeof(gWebOfferScriptText), "%s", c.Script);
        UIOnlineWebOffer *page = Open<UIOnlineWebOffer>(OL_WEB_OFFER_PACKAGE);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(gFECurrentDialog.Handle, 0);
        EXPECT_EQ(gFECurrentDialog.Handle, page->Session.Dialog);
        EXPECT_EQ(gFECurrentDialog.ButtonCount, c.Buttons);
        EXPECT_EQ(gFECurrentDialog.BackAllowed, 0);
        EXPECT_EQ(std::string(gFECurrentDialog.Text), c.Text);
        EXPECT_EQ(gFECurrentDialog.UTF8, c.UTF8);
        for (int i = 0; i < c.Buttons; i++)
            EXPECT_EQ(gFECurrentDialog.Message[i], OL_WEB_OFFER_BUTTON + (uint32_t)(i + 1)) << i;
        // The step waits for its answer; a button gives its number.
        Frames(5);
        EXPECT_EQ(page->Session.Ended, false);
        EXPECT_EQ(page->Session.Pending, kWebOfferNoAnswerYet);
        Send(page, OL_WEB_OFFER_BUTTON + (uint32_t)c.Buttons);
        EXPECT_EQ(page->Session.Pending, c.Buttons) << "the button's number";
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

// CANCEL on the terms page's wait ends the script with -1: the flow goes back to the login page
// and the terms are not accepted.
TEST_F(WebOfferScreensTest, CancelOnTheTermsWaitGoesBackToTheLoginPage)
{
    ASSERT_NE(Silent.Port, 0);
    OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
    m->Current = m->Find(OL_LOGIN_PACKAGE);
    m->Choice = OL_CHOICE_CREATE;
    ShowTermsOfService();
    m->Current = m->Find(OL_TERMS_PACKAGE);
    UIZJTerms *terms = Open<UIZJTerms>(OL_TERMS_PACKAGE);
    ASSERT_NE(terms, nullptr);
    Frames(3);
    ASSERT_NE(gFECurrentDialog.Handle, 0) << "the wait";
    EXPECT_EQ(gFECurrentDialog.ButtonCount, 1);
    EXPECT_EQ(gFECurrentDialog.Label[0], FE_LABEL_CANCEL);
    ASSERT_EQ(gFECurrentDialog.Message[0], OL_WEB_OFFER_BUTTON + 1);
    Frames(5);
    EXPECT_TRUE(FEngIsPackageActive(OL_TERMS_PACKAGE)) << "the fetch waits";
    Send(terms, gFECurrentDialog.Message[0]);
    ASSERT_TRUE(FramesUntil([] { return FEngIsPackageActive(OL_LOGIN_PACKAGE); }));
    EXPECT_FALSE(FEngIsPackageActive(OL_TERMS_PACKAGE));
    ASSERT_NE(gOnlineLoginScreenManager, nullptr);
    EXPECT_STREQ(gOnlineLoginScreenManager->Current->Package, OL_LOGIN_PACKAGE);
    EXPECT_EQ(gOnlineLoginScreenManager->TermsAccepted, 0);
}

// An alert without any button is a text-only dialog: nothing answers it but the script's own
// navigation (the page's pending result stays empty); four buttons show no dialog.
TEST_F(WebOfferScreensTest, AnAlertWithoutButtonsIsTextOnlyAndFourShowNone)
{
    std::snprintf(gWebOfferScriptText, sizeof(gWebOfferScriptText), "%s", "%{ CMD=alrt\nMESG=x\n%}");
    UIOnlineWebOffer *page = Open<UIOnlineWebOffer>(OL_WEB_OFFER_PACKAGE);
    ASSERT_NE(page, nullptr);
    WebOfferAlertData alert = {};
    std::snprintf(alert.Message, sizeof(alert.Message), "%s", "Only text");
    page->Session.OnAlert(&alert);
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(gFECurrentDialog.ButtonCount, 0);
    EXPECT_STREQ(gFECurrentDialog.Text, "Only text");
    EXPECT_EQ(page->Session.GetAlertAnswer(), kWebOfferNoAnswerYet);
    for (WebOfferButtonData &button : alert.Buttons)
        button.Kind = ' ';
    page->Session.OnAlert(&alert);
    EXPECT_EQ(page->Session.Dialog, 0);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "the earlier dialog was dismissed";
}

// A script that ends with 0 on the terms page accepts the terms and moves the flow on.
TEST_F(WebOfferScreensTest, ATermsScriptEndingWithZeroAcceptsAndMovesOn)
{
    OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
    m->Choice = OL_CHOICE_CREATE;
    m->TermsRequired = 0;
    m->Current = m->Find(OL_TERMS_PACKAGE);
    std::snprintf(gWebOfferScriptText, sizeof(gWebOfferScriptText), "%s",
                  "%{ CMD=alrt\nMESG=Accept?\nBTN1=0x639\nBTN1-GOTO=$exit=0\nBTN2=No\nBTN2-GOTO=$exit=1\n%}");
    UIZJTerms *terms = Open<UIZJTerms>(OL_TERMS_PACKAGE);
    ASSERT_NE(terms, nullptr);
    ASSERT_EQ(gFECurrentDialog.ButtonCount, 2);
    Send(terms, OL_WEB_OFFER_BUTTON + 1);
    ASSERT_TRUE(FramesUntil([] { return FEngIsPackageActive(OL_CREATE_USER_PACKAGE); }));
    ASSERT_NE(gOnlineLoginScreenManager, nullptr);
    EXPECT_EQ(gOnlineLoginScreenManager->TermsAccepted, 1);
}

// A news step opens the news page over the web-offer page; its button answers the step, and the
// step's end closes the page.
TEST_F(WebOfferScreensTest, TheNewsPageAnswersTheStepAndClosesAtItsEnd)
{
    struct Case
    {
        const char *Script;
        int Buttons;
        uint32_t Word;
        int Exit;
    };
    const Case cases[] = {
        {"%{ CMD=news\nTITLE=Today\nBTN1=Fine\nBTN1-GOTO=$exit=7\n%}\nLine one\nLine two\n", 1, OL_NEWS_ONE_BUTTON, 7},
        {"%{ CMD=news\nTITLE=Today\nBTN1=Yes\nBTN1-GOTO=$exit=3\nBTN2=No\nBTN2-GOTO=$exit=4\n%}\nBody\n", 2,
         OL_NEWS_TWO_BUTTONS, 4},
    };
    std::snprintf(gWebOfferFailedPackage, sizeof(gWebOfferFailedPackage), "%s", OL_AGE_TOO_YOUNG_PACKAGE);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Script);
        std::snprintf(gWebOfferScriptText, sizeof(gWebOfferScriptText), "%s", c.Script);
        UIOnlineWebOffer *page = Open<UIOnlineWebOffer>(OL_WEB_OFFER_PACKAGE);
        ASSERT_NE(page, nullptr);
        Frames(2);
        auto *news = dynamic_cast<UIOnlineNews *>(FEngFindMenuScreen(OL_NEWS_PACKAGE));
        ASSERT_NE(news, nullptr);
        EXPECT_EQ(page->News, news);
        EXPECT_EQ(news->ButtonCount, c.Buttons);
        EXPECT_EQ(news->Words[0], c.Word);
        // The last button (the only one, or the second).
        FEObject *button = FEngFindObject(OL_NEWS_PACKAGE, news->Buttons[c.Buttons - 1].ObjectHash);
        ASSERT_NE(button, nullptr);
        news->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, button, 1, FEngFindPackage(OL_NEWS_PACKAGE));
        ASSERT_TRUE(FramesUntil([] { return FEngIsPackageActive(OL_AGE_TOO_YOUNG_PACKAGE); }));
        EXPECT_FALSE(FEngIsPackageActive(OL_NEWS_PACKAGE));
        EXPECT_FALSE(FEngIsPackageActive(OL_WEB_OFFER_PACKAGE));
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
    std::snprintf(gWebOfferFailedPackage, sizeof(gWebOfferFailedPackage), "%s", OL_MAIN_PACKAGE);
}

} // namespace

namespace
{
using namespace onlinetest;

// When the connection-lost message is about to show, the web-offer page drops its dialog and
// ends its script: later ticks show nothing.
TEST_F(WebOfferScreensTest, AComingDisconnectMessageEndsTheScript)
{
    std::snprintf(gWebOfferScriptText, sizeof(gWebOfferScriptText), "%s",
                  "%{ CMD=alrt\nMESG=one\nBTN1=A\nBTN1-GOTO=$next\n%}\n%{ CMD=alrt\nMESG=two\n%}");
    UIOnlineWebOffer *page = Open<UIOnlineWebOffer>(OL_WEB_OFFER_PACKAGE);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    Send(page, FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG);
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(page->Session.Engine, nullptr);
    Send(page, OL_WEB_OFFER_BUTTON + 1);
    Frames(5);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "no later step shows";
    EXPECT_TRUE(FEngIsPackageActive(OL_WEB_OFFER_PACKAGE));
}

} // namespace
