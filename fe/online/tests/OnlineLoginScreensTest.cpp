// The login pages: the e-mail check, the login page's rows and choice, the connection it drops,
// the persona rows, the join password, and where leaving online play takes each page.
#include "fe/online/OnlineMessages.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "runstate/GameFlowLinks.h"

namespace
{
using namespace onlinetest;

TEST(OnlineEmailCheck, AddressesAreCheckedForLengthOneAtAndADotAfterIt)
{
    struct Case
    {
        const char *Address;
        bool Valid;
    };
    const Case cases[] = {
        {"ab@cd.ef", true},
        {"a@cd.ef", true},          // 7 characters
        {"a@b.cde", true},
        {"first.last@mail.example.org", true},
        {"a@bc.d", false},          // 6 characters, well formed
        {"abcd@.efgh", false},      // the only dot right after "@"
        {"ab.cd@efgh", false},      // dots only before "@"
        {"abcdefgh", false},        // no "@"
        {"@abc.def", false},        // "@" first
        {".ab@cd.ef", false},       // "." first
        {"ab@cd.ef.", false},       // "." last
        {"abcd.ef@", false},        // "@" last
        {"ab@c@d.ef", false},       // two "@"
        {"", false},
        {nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsEmailAddressValid(c.Address), c.Valid) << (c.Address != nullptr ? c.Address : "(null)");
    // The length limit: 50 characters pass, 51 do not.
    std::string longest = std::string(44, 'a') + "@b.cde";
    ASSERT_EQ(longest.size(), 50u);
    EXPECT_TRUE(IsEmailAddressValid(longest.c_str()));
    longest.insert(0, "a");
    EXPECT_FALSE(IsEmailAddressValid(longest.c_str()));
}

class OnlineLoginScreensTest : public OnlineScreens
{
  protected:
    // A row's press, as the page hears it.
    static void Press(UIWidgetMenu *page, int row)
    {
        FEWidget *w = page->GetRow(row);
        ASSERT_NE(w, nullptr);
        page->Current = w;
        page->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, FEngFindPackage(page->PackageName));
    }
    static void Send(MenuScreen *page, uint32_t message, FEObject *object = nullptr)
    {
        page->NotificationMessage(message, object, 1, FEngFindPackage(page->PackageName));
    }
};

TEST_F(OnlineLoginScreensTest, WithNothingStoredTheLoginPageHasTwoLoginRowsAndTheLanRowAndTheChoiceWaitsForAPress)
{
    OnlineLoginScreenManager::Create(nullptr);
    UIZJLogin *login = Open<UIZJLogin>(OL_LOGIN_PACKAGE);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->RowCount(), 3);
    EXPECT_EQ(login->StoredCredentials, 0);
    Frames(5);
    EXPECT_EQ(gOnlineLoginScreenManager->Choice, OL_CHOICE_EXISTING);
    Press(login, 1);
    EXPECT_EQ(gOnlineLoginScreenManager->Choice, OL_CHOICE_CREATE);
    EXPECT_TRUE(Showing(OL_TEXT_LOGGING_IN)) << "the press starts the connection";
    FEngPopPackage(OL_LOGIN_PACKAGE);

    // A stored account name and password add the row that logs in with them.
    TheFEDatabase.SetAccountName("Stored1");
    TheFEDatabase.SetPassword("secret");
    login = Open<UIZJLogin>(OL_LOGIN_PACKAGE);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->RowCount(), 4);
    EXPECT_EQ(login->StoredCredentials, 1);
    Press(login, 1);
    EXPECT_EQ(gOnlineLoginScreenManager->Choice, OL_CHOICE_STORED);
    EXPECT_EQ(login->Target(), OL_STATE_LOGGED_IN);
    Press(login, 3);
    EXPECT_EQ(gOnlineLoginScreenManager->Choice, OL_CHOICE_EXISTING);
    EXPECT_EQ(login->Target(), OL_STATE_CONNECTED);
}

TEST_F(OnlineLoginScreensTest, EnteringTheLoginPageWithAConnectionDropsItAndReadiesTheSequence)
{
    struct Case
    {
        int Before;
        int After;
    };
    const Case cases[] = {{0, 0}, {2, 2}, {3, 3}, {6, 3}, {8, 3}, {17, 3}};
    for (const Case &c : cases)
    {
        SetOnlineMenuState(c.Before);
        ASSERT_NE(Open<UIZJLogin>(OL_LOGIN_PACKAGE), nullptr);
        EXPECT_EQ(OnlineMenuState(), c.After) << c.Before;
        EXPECT_FALSE(LobbyCore::Get().IsConnected());
        FEngPopPackage(OL_LOGIN_PACKAGE);
        Frames(1);
    }
}

TEST_F(OnlineLoginScreensTest, ThePersonaPageOffersANewPersonaOnlyInAFreeSlotAndNeverInDeleteMode)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(LogInNewAccount(Open<UIOLAgeTooYoung>(OL_AGE_TOO_YOUNG_PACKAGE), "Personas"));
    struct Case
    {
        int Used;
        int Rows;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {3, 4}, {4, 4}};
    int made = 0;
    for (const Case &c : cases)
    {
        // The account's personas, made on the server up to the count.
        while (made < c.Used)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "Racer%d", made);
            bool done = false;
            ASSERT_GT(LobbyAccount::Get().CreatePersona(name, [](const LobbyEvent *, void *flag) {
                *(bool *)flag = true;
                return 0;
            }, &done), 0);
            ASSERT_TRUE(FramesUntil([&] { return done; }));
            made++;
        }
        UISelectPersona *page = Open<UISelectPersona>(OL_SELECT_PERSONA_PACKAGE);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->RowCount(), c.Rows) << c.Used;
        int fresh = 0;
        for (int n = 1; n <= page->RowCount(); n++)
            fresh += page->GetRow(n)->AsTextEntry() != nullptr ? 1 : 0;
        EXPECT_EQ(fresh, c.Used < 4 ? 1 : 0) << c.Used;
        // Delete mode needs a persona in the first slot; its rows are the personas only.
        page->NotificationMessage(FE_MESSAGE_PAD_BUTTON1, nullptr, 1, FEngFindPackage(OL_SELECT_PERSONA_PACKAGE));
        Frames(2);
        EXPECT_EQ(page->DeleteMode, c.Used > 0 ? 1 : 0) << c.Used;
        EXPECT_EQ(page->RowCount(), c.Used > 0 ? c.Used : c.Rows) << c.Used;
        FEngPopPackage(OL_SELECT_PERSONA_PACKAGE);
        Frames(1);
    }
}

// The persona page's help-bar buttons go to the bar once and again only when they change: delete
// mode and its end take the delete button away and give it back.
std::vector<uint32_t> gPersonaHelpMasks;

TEST_F(OnlineLoginScreensTest, ThePersonaPageSendsItsHelpBarButtonsOnlyWhenTheyChange)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(LogInNewAccount(Open<UIOLAgeTooYoung>(OL_AGE_TOO_YOUNG_PACKAGE), "HelpBar"));
    bool made = false;
    ASSERT_GT(LobbyAccount::Get().CreatePersona("Lantern", [](const LobbyEvent *, void *flag) {
        *(bool *)flag = true;
        return 0;
    }, &made), 0);
    ASSERT_TRUE(FramesUntil([&] { return made; }));

    void (*const kept)(const char *, uint32_t) = gFEScreenLinks.ShowNavigationButtons;
    gPersonaHelpMasks.clear();
    gFEScreenLinks.ShowNavigationButtons = [](const char *package, uint32_t mask) {
        if (package != nullptr && std::strcmp(package, OL_SELECT_PERSONA_PACKAGE) == 0)
            gPersonaHelpMasks.push_back(mask);
    };
    UISelectPersona *page = Open<UISelectPersona>(OL_SELECT_PERSONA_PACKAGE);
    ASSERT_NE(page, nullptr);
    // The buttons of the page's own factory row (accept, back and delete), given to the screen
    // table's row, which names none, by the page's registration.
    EXPECT_EQ(page->Data.HelpBarMask, 0x2405u);
    const uint32_t full = page->Data.HelpBarMask;
    const uint32_t deleting = full & ~0x2000u;
    struct Step
    {
        uint32_t Message; // 0: frames only
        std::vector<uint32_t> Sent;
    };
    const Step steps[] = {
        {0, {full}},
        {FE_MESSAGE_PAD_DOWN, {full}},
        {FE_MESSAGE_PAD_BUTTON1, {full, deleting}},
        {0, {full, deleting}},
        {FE_MESSAGE_PAD_BACK, {full, deleting, full}},
    };
    for (const Step &step : steps)
    {
        if (step.Message != 0)
            Send(page, step.Message);
        Frames(10);
        EXPECT_EQ(gPersonaHelpMasks, step.Sent) << std::hex << step.Message;
    }
    EXPECT_EQ(page->DeleteMode, 0);
    gFEScreenLinks.ShowNavigationButtons = kept;
    FEngPopPackage(OL_SELECT_PERSONA_PACKAGE);
    Frames(1);
}

TEST_F(OnlineLoginScreensTest, AJoinPasswordOfOneCharacterPassesAndAnEmptyOneIsRefused)
{
    std::memset(LobbyJoinPassword, 0, sizeof(LobbyJoinPassword));
    gLobbyJoinPassword = nullptr;
    UIOLLobbyJoinGamePassword *page = Open<UIOLLobbyJoinGamePassword>(OL_JOIN_PASSWORD_PACKAGE);
    ASSERT_NE(page, nullptr);
    FEObject *done = FEngFindObject(OL_JOIN_PASSWORD_PACKAGE, FEHashUpper("Done_Button"));
    ASSERT_NE(done, nullptr);
    Send(page, FE_MESSAGE_BUTTON_PRESSED, done);
    EXPECT_TRUE(Showing(0xD29A1A18u)) << DialogText();
    EXPECT_EQ(gLobbyJoinPassword, nullptr);
    EXPECT_TRUE(FEngIsPackageActive(OL_JOIN_PASSWORD_PACKAGE));

    Type(page, page->Row, "x");
    Send(page, FE_MESSAGE_BUTTON_PRESSED, done);
    EXPECT_STREQ(LobbyJoinPassword, "x");
    EXPECT_EQ(gLobbyJoinPassword, LobbyJoinPassword);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(OL_JOIN_PASSWORD_PACKAGE));
}

TEST_F(OnlineLoginScreensTest, LeavingOnlinePlayTakesThePagesToTheMainMenuButTheExistingAccountPageStays)
{
    struct Case
    {
        const char *Package;
        bool ToMainMenu;
    };
    const Case cases[] = {{OL_LOGIN_PACKAGE, true},
                          {OL_FORGOT_NAME_PACKAGE, true},
                          {OL_SELECT_PERSONA_PACKAGE, true},
                          {OL_USE_EXISTING_PACKAGE, false}};
    for (const Case &c : cases)
    {
        OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
        m->Current = m->Find(c.Package);
        SetOnlineMenuState(OL_STATE_CONNECTED);
        MenuScreen *page = Open<MenuScreen>(c.Package);
        ASSERT_NE(page, nullptr) << c.Package;
        // The quit question's YES: the message reaches the page through the screen base.
        page->HandleMessage(OL_ABANDON, nullptr, 0, FEngFindPackage(c.Package));
        Frames(2);
        EXPECT_EQ(FEngIsPackageActive("UI_Main.fng"), c.ToMainMenu) << c.Package;
        EXPECT_EQ(FEngIsPackageActive(c.Package), !c.ToMainMenu) << c.Package;
        if (c.ToMainMenu)
        {
            EXPECT_EQ(OnlineMenuState(), 0) << c.Package;
            EXPECT_EQ(gOnlineLoginScreenManager, nullptr) << "leaving ends the flow";
        }
        else
        {
            // Back goes to the login page.
            Send(page, FE_MESSAGE_PAD_BACK);
            Frames(2);
            EXPECT_FALSE(FEngIsPackageActive(c.Package));
            EXPECT_TRUE(FEngIsPackageActive(OL_LOGIN_PACKAGE));
        }
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        OnlineLoginScreenManager::Destroy();
    }
}

TEST_F(OnlineLoginScreensTest, TheExistingAccountPageStoresWhatIsTypedAndGivesItBackOnBack)
{
    TheFEDatabase.SetAccountName("Before");
    TheFEDatabase.SetPassword("OldPass");
    OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
    m->Current = m->Find(OL_USE_EXISTING_PACKAGE);
    ASSERT_TRUE(FEngPushPackage(OL_USE_EXISTING_PACKAGE, nullptr, 1, nullptr));
    Frames(2);
    UIUseExisting *page = dynamic_cast<UIUseExisting *>(FEngFindMenuScreen(OL_USE_EXISTING_PACKAGE));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->RowCount(), 4);
    Type(page, page->NameRow, "Typed");
    Type(page, page->PasswordRow, "NewPass");
    EXPECT_STREQ(TheFEDatabase.GetAccountName(), "Typed");
    EXPECT_STREQ(TheFEDatabase.GetPassword(), "NewPass");
    // Done without a password: the page asks for both.
    TheFEDatabase.SetPassword("");
    Send(page, FE_MESSAGE_BUTTON_PRESSED, FEngFindObject(OL_USE_EXISTING_PACKAGE, FEHashUpper("Done_Button")));
    EXPECT_TRUE(Showing(0x9DA1F76Du)) << DialogText();
    Send(page, FE_MESSAGE_PAD_BACK);
    EXPECT_STREQ(TheFEDatabase.GetAccountName(), "Before");
    EXPECT_STREQ(TheFEDatabase.GetPassword(), "OldPass");
}

} // namespace

namespace
{
using namespace onlinetest;

// A persona typed on the new-persona row is made on the server and listed; choosing it selects it
// and the flow reaches the online main menu, which ends it.
TEST_F(OnlineLoginScreensTest, ANewPersonaIsMadeListedAndChosenAndTheFlowReachesTheOnlineMainMenu)
{
    ASSERT_TRUE(ServerUp());
    ASSERT_TRUE(LogInNewAccount(Open<UIOLAgeTooYoung>(OL_AGE_TOO_YOUNG_PACKAGE), "Chooser"));
    FEngPopPackage(OL_AGE_TOO_YOUNG_PACKAGE);
    OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
    m->Choice = OL_CHOICE_STORED; // no profile save on entry
    m->Current = m->Find(OL_SELECT_PERSONA_PACKAGE);
    UISelectPersona *page = Open<UISelectPersona>(OL_SELECT_PERSONA_PACKAGE);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->RowCount(), 1);
    Type(page, page->GetRow(1), "Nightowl");
    EXPECT_EQ(DialogText(), LabelText(0x17828BEAu) + " Nightowl") << "the wait while it is made";
    ASSERT_TRUE(FramesUntil([&] { return page->RowCount() == 2; })) << "the rows are rebuilt after the reply";
    EXPECT_EQ(page->WaitMessage, 0);
    FEWidget *persona = page->GetRow(1);
    ASSERT_EQ(persona->AsTextEntry(), nullptr) << "the persona's own row first";
    page->Current = persona;
    page->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, FEngFindPackage(OL_SELECT_PERSONA_PACKAGE));
    EXPECT_STREQ(TheFEDatabase.GetPlayerName(), "Nightowl");
    ASSERT_TRUE(FramesUntil([] { return FEngIsPackageActive(OL_MAIN_PACKAGE); }));
    EXPECT_GE(OnlineMenuState(), OL_STATE_USER_INFO);
    EXPECT_EQ(gOnlineLoginScreenManager, nullptr);
    EXPECT_FALSE(FEngIsPackageActive(OL_SELECT_PERSONA_PACKAGE));
}

} // namespace

namespace
{
using namespace onlinetest;

// The main menu starts the flow through the link: on the internet-connection page when that page
// has its screen, else a notice that online play is not available (and no flow).
TEST_F(OnlineLoginScreensTest, TheMainMenuStartsTheFlowOnlyWhenTheConnectionPageHasItsScreen)
{
    ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
    Frames(2);
    FEScreenSetCreator(OL_ISP_CONNECT_PACKAGE, nullptr);
    EXPECT_FALSE(gFEScreenLinks.StartOnlineLogin("UI_Main.fng"));
    EXPECT_EQ(gOnlineLoginScreenManager, nullptr);
    EXPECT_TRUE(FEngIsPackageActive("UI_Main.fng"));
    EXPECT_NE(gFECurrentDialog.Handle, 0) << "the notice";
    FEResetDialogs();

    FEScreenSetCreator(OL_ISP_CONNECT_PACKAGE, CreateUIOLAgeTooYoung); // any screen will do
    EXPECT_TRUE(gFEScreenLinks.StartOnlineLogin("UI_Main.fng"));
    ASSERT_NE(gOnlineLoginScreenManager, nullptr);
    ASSERT_NE(gOnlineLoginScreenManager->Current, nullptr);
    EXPECT_STREQ(gOnlineLoginScreenManager->Current->Package, OL_ISP_CONNECT_PACKAGE);
    EXPECT_EQ(gOnlineLoginScreenManager->Choice, OL_CHOICE_EXISTING);
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive(OL_ISP_CONNECT_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive("UI_Main.fng"));
    // The main menu, when it comes again, ends a flow that is left.
    gFEScreenLinks.EndOnlineLogin();
    EXPECT_EQ(gOnlineLoginScreenManager, nullptr);
}

} // namespace

namespace
{
using namespace onlinetest;

int sExitRequests;
bool sPageOpens;

// The newer-version message's OK: the update page opens and the game is asked to end; when the
// page cannot be opened the question comes again (OK tries again, CANCEL leaves online play).
TEST_F(OnlineLoginScreensTest, TheUpdatePageEndsTheGameOrTheQuestionComesAgain)
{
    sExitRequests = 0;
    gGameFlowLinks.RequestExit = [] { sExitRequests++; };
    gOnlineOpenPatchWebSite = [] { return sPageOpens; };
    UIZJLogin *login = Open<UIZJLogin>(OL_LOGIN_PACKAGE);
    ASSERT_NE(login, nullptr);
    for (const bool opens : {false, true})
    {
        FEResetDialogs();
        sPageOpens = opens;
        login->NotificationMessage(OL_PATCH_SITE, nullptr, 1, FEngFindPackage(OL_LOGIN_PACKAGE));
        EXPECT_EQ(sExitRequests, opens ? 1 : 0);
        EXPECT_EQ(gFECurrentDialog.Handle != 0, !opens);
        if (!opens)
        {
            EXPECT_TRUE(Showing(0x10073C4Fu)) << DialogText();
            EXPECT_EQ(gFECurrentDialog.Message[0], OL_PATCH_SITE);
            EXPECT_EQ(gFECurrentDialog.Message[1], OL_ABANDON);
            EXPECT_EQ(gFECurrentDialog.BackMessage, OL_ABANDON);
        }
    }
    gOnlineOpenPatchWebSite = nullptr;
    ResetGameFlowLinks();
}

} // namespace
