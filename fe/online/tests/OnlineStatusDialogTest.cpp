// The status object's sequence: targets outside the sequence, the target already reached, the
// upload state that waits for its request, the failed login that is reverted and retried against
// the lobby server, the quit question that stops the polling; and the login flow's rules.
#include "fe/online/OnlineMessages.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyGameRoom.h"

namespace
{
using namespace onlinetest;

// Adds nothing to the base, but gives these tests a suite of their own and so one lobby server and
// data folder shared by all of them. Tests that create accounts therefore use different names,
// Ranker and Retrier.
class OnlineStatusDialogTest : public OnlineScreens
{
};

// Step answers -1 for a target outside the sequence and leaves the menu state alone. This holds
// even for state 2 with target 2: being at such a target does not count as having reached it.
TEST_F(OnlineStatusDialogTest, TargetsOutsideTheSequenceNeverAdvanceIt)
{
    MenuScreen *host = Host();
    for (int state : {2, 3})
        for (int target : {-1, 0, 1, 2, 18, 40})
        {
            SetOnlineMenuState(state);
            OnlineStatusDialog status;
            status.Begin(host, 0);
            EXPECT_EQ(status.Step(target), -1) << state << " " << target;
            EXPECT_EQ(OnlineMenuState(), state) << target;
        }
    // Through the tick: the object is marked failed and stays where it was.
    SetOnlineMenuState(3);
    OnlineStatusDialog status;
    status.Begin(host, 1);
    EXPECT_EQ(status.Poll(18), -1);
    EXPECT_EQ(status.Failed, 1);
    // The failure is reported once. A failed object answers 0 on later polls and takes no step, so
    // a page that polls each tick reacts to the -1 a single time.
    for (int tick = 0; tick < 3; tick++)
        EXPECT_EQ(status.Poll(18), 0);
    EXPECT_EQ(OnlineMenuState(), 3);
}

TEST_F(OnlineStatusDialogTest, AtItsTargetThePollDismissesAndAnswersOnceWithoutARequest)
{
    MenuScreen *host = Host();
    SetOnlineMenuState(OL_STATE_CONNECTED);
    OnlineStatusDialog status;
    status.Begin(host, 1);
    // Begin with 1 as its second argument puts up the wait dialog, which the poll below has to
    // take down.
    ASSERT_NE(status.Dialog, 0);
    EXPECT_TRUE(Showing(OL_TEXT_WAIT)) << DialogText();
    EXPECT_EQ(status.Poll(OL_STATE_CONNECTED), 1);
    EXPECT_EQ(status.Dialog, 0);
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    // Nothing in flight and nothing queued: the answer came from the menu state alone.
    EXPECT_EQ(LobbyCore::Get().InFlight(), nullptr);
    EXPECT_EQ(LobbyCore::Get().QueueHead(), nullptr);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECTED);
}

TEST_F(OnlineStatusDialogTest, TheUploadStateWaitsForItsRequestAndTheDoneStateGoesOnline)
{
    MenuScreen *host = Host();
    SetOnlineMenuState(OL_STATE_AUX_INFO);
    OnlineStatusDialog status;
    status.Begin(host, 0);
    // Without a connection the upload cannot be sent: the state stays for the next tick.
    for (int tick = 0; tick < 4; tick++)
    {
        EXPECT_EQ(status.Poll(OL_STATE_ONLINE), 0);
        EXPECT_EQ(OnlineMenuState(), OL_STATE_AUX_INFO) << tick;
    }
    // Waiting for the upload is no failure: the object stays active and tries again on the next
    // poll.
    EXPECT_EQ(status.Failed, 0);
    SetOnlineMenuState(OL_STATE_UPLOADS_DONE);
    // The poll that makes the last step still answers 0; only the next one finds the state at its
    // target and answers 1. Callers must keep polling until they get a result other than 0.
    EXPECT_EQ(status.Poll(OL_STATE_ONLINE), 0);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
    EXPECT_EQ(status.Poll(OL_STATE_ONLINE), 1);
}

// After the persona the statistics report of the last online race goes out when one is kept:
// the sequence waits for its reply and then goes on to the uploads; with nothing kept it goes on
// at once; the report is emptied by the reply.
TEST_F(OnlineStatusDialogTest, AKeptRaceReportIsSentAndItsReplyLeadsToTheUploads)
{
    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Host();
    // A real login is needed because the report goes out over the lobby connection. Both rounds
    // share it, and only the menu state is set back by hand.
    ASSERT_TRUE(LogInNewAccount(host, "Ranker"));
    for (const bool kept : {false, true})
    {
        SCOPED_TRACE(kept);
        LobbyStatReportReset();
        if (kept)
        {
            // A report counts as kept here with both its Auth and its Result text filled; the
            // round without one leaves them as the reset made them.
            std::snprintf(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth), "auth-1");
            std::snprintf(gLobbyStatReport.Result, sizeof(gLobbyStatReport.Result), "result-text");
        }
        SetOnlineMenuState(OL_STATE_USER_INFO);
        OnlineStatusDialog status;
        status.Begin(host, 0);
        EXPECT_EQ(status.Poll(OL_STATE_UPLOADS_DONE), 0);
        EXPECT_EQ(OnlineMenuState(), kept ? OL_STATE_RANK_REPORT : OL_STATE_AUX_INFO);
        if (kept)
        {
            // The number is the command's four letters as ASCII bytes: 72 r, 61 a, 6E n, 6B k.
            EXPECT_TRUE(LobbyCore::Get().IsPending(0x72616E6Bu)) << "rank";
            // The status object is not polled during this wait, only the front end and the lobby
            // run. The change of state therefore comes from the reply's own handling and not from
            // another step.
            ASSERT_TRUE(FramesUntil([] { return OnlineMenuState() != OL_STATE_RANK_REPORT; }));
            EXPECT_EQ(OnlineMenuState(), OL_STATE_AUX_INFO);
            EXPECT_EQ(gLobbyStatReport.Result[0], 0) << "the reply empties the report";
        }
        status.Dismiss();
    }
}

// Without a connection a kept report cannot go out: the step fails.
TEST_F(OnlineStatusDialogTest, AKeptRaceReportWithoutAConnectionFailsTheStep)
{
    MenuScreen *host = Host();
    LobbyStatReportReset();
    std::snprintf(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth), "auth-1");
    std::snprintf(gLobbyStatReport.Result, sizeof(gLobbyStatReport.Result), "result-text");
    SetOnlineMenuState(OL_STATE_USER_INFO);
    OnlineStatusDialog status;
    status.Begin(host, 0);
    // Step is called directly to see its negative answer. The menu state stays at the user info,
    // so the sequence does not pass over a report it could not send.
    EXPECT_LT(status.Step(OL_STATE_UPLOADS_DONE), 0);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_USER_INFO);
    // The report is a global, so it is emptied here lest a later test find one kept.
    LobbyStatReportReset();
}

// The failure takes two stages: the reply only sets the revert flag and shows the dialog, and the
// next poll puts the state back from logging in to connected and answers -2. A retry then repeats
// the step with whatever password the database holds at that time.
TEST_F(OnlineStatusDialogTest, AFailedLoginRevertsOnTheNextTickAndRetrySendsItAgain)
{
    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Host();
    SetOnlineMenuState(OL_STATE_READY);
    OnlineStatusDialog status;
    status.Begin(host, 1);
    int result = 0;
    // Waits for any result other than 0, so that a failed connection ends the loop at once and
    // shows its code in the assertion below.
    ASSERT_TRUE(FramesUntil([&] { return (result = status.Poll(OL_STATE_CONNECTED)) != 0; }));
    ASSERT_EQ(result, 1);
    ASSERT_EQ(OnlineMenuState(), OL_STATE_CONNECTED);

    LobbyAccountForm form = {};
    std::snprintf(form.Name, sizeof(form.Name), "Retrier");
    std::snprintf(form.Password, sizeof(form.Password), "Right-Pass");
    std::snprintf(form.Mail, sizeof(form.Mail), "retrier@example.org");
    form.Day = 2;
    form.Month = 3;
    form.Year = 1990;
    bool created = false;
    // The callback notes only that the reply has arrived. It writes through the pointer to the
    // local variable, which the wait below keeps alive until then.
    ASSERT_GT(LobbyAccount::Get().CreateAccount(form, [](const LobbyEvent *, void *done) {
        *(bool *)done = true;
        return 0;
    }, &created), 0);
    ASSERT_TRUE(FramesUntil([&] { return created; }));

    TheFEDatabase.SetAccountName("Retrier");
    TheFEDatabase.SetPassword("Wrong-Pass");
    // Polled until the reply has set the revert flag (before the next poll uses it).
    ASSERT_TRUE(FramesUntil([&] {
        // The flag is looked at before polling because the reply arrives in the frame between two
        // calls of this lambda. Polling first would use the flag up and hide the state checked
        // below.
        if (OnlineRevertFlag())
            return true;
        status.Poll(OL_STATE_LOGGED_IN);
        return false;
    }));
    EXPECT_EQ(OnlineMenuState(), OL_STATE_LOGGING_IN);
    EXPECT_TRUE(Showing(0xC042C11Cu)) << DialogText();
    EXPECT_EQ(gFECurrentDialog.Message[2], OL_LOGIN_FAILED);
    // The second word of the last reply holds the server's code, here the tag "pass" for the wrong
    // password.
    EXPECT_EQ(status.LastReply[1], LobbyTag("pass"));
    // The next tick puts the connected state back and reports the failure once.
    EXPECT_EQ(status.Poll(OL_STATE_LOGGED_IN), -2);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECTED);
    EXPECT_EQ(status.Poll(OL_STATE_LOGGED_IN), 0) << "failed: no step until a retry";
    EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECTED);

    TheFEDatabase.SetPassword("Right-Pass");
    uint8_t answered = 0;
    // The retry message makes the failed object active again but sends nothing itself; the login
    // goes out on the tick that follows. It leaves answered at 0, unlike OL_RESTART.
    status.HandleMessage(OL_RETRY, nullptr, &answered, 0, OL_STATE_LOGGED_IN);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(status.HandleMessage(FE_MESSAGE_TICK, nullptr, &answered, 0, OL_STATE_LOGGED_IN), 0);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_LOGGING_IN) << "the login is sent again";
    ASSERT_TRUE(FramesUntil([&] { return (result = status.Poll(OL_STATE_LOGGED_IN)) != 0; }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_LOGGED_IN);
}

// The quit question holds the sequence still. The state chosen shows this clearly: from
// OL_STATE_READY_AGAIN a single polled tick moves on to OL_STATE_CONNECT, as the last check
// proves.
TEST_F(OnlineStatusDialogTest, WhileTheQuitQuestionShowsTicksDoNotPollAndNoBringsTheWaitBack)
{
    MenuScreen *host = Host();
    SetOnlineMenuState(OL_STATE_READY_AGAIN);
    OnlineStatusDialog status;
    status.Begin(host, 1);
    uint8_t answered = 0;
    status.HandleMessage(OL_WAIT_CANCEL, nullptr, &answered, 0, OL_STATE_CONNECTED);
    EXPECT_EQ(status.Confirming, 1);
    EXPECT_TRUE(Showing(OL_TEXT_QUIT_QUESTION)) << DialogText();
    EXPECT_EQ(gFECurrentDialog.Message[0], OL_ABANDON);
    EXPECT_EQ(gFECurrentDialog.Message[1], OL_WAIT_RESUME);
    // Going back sends the same message as the second button, so it resumes the wait and does not
    // abandon the login.
    EXPECT_EQ(gFECurrentDialog.BackMessage, OL_WAIT_RESUME);
    for (int tick = 0; tick < 3; tick++)
        EXPECT_EQ(status.HandleMessage(FE_MESSAGE_TICK, nullptr, &answered, 0, OL_STATE_CONNECTED), 0);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);

    status.HandleMessage(OL_WAIT_RESUME, nullptr, &answered, 0, OL_STATE_CONNECTED);
    EXPECT_EQ(status.Confirming, 0);
    EXPECT_TRUE(Showing(OL_TEXT_WAIT)) << DialogText();
    EXPECT_EQ(gFECurrentDialog.Label[2], FE_LABEL_CANCEL);
    EXPECT_EQ(gFECurrentDialog.Message[2], OL_WAIT_CANCEL);
    // Back is off in the wait dialog; its cancel button is the way to the quit question.
    EXPECT_EQ(gFECurrentDialog.BackAllowed, 0);
    status.HandleMessage(FE_MESSAGE_TICK, nullptr, &answered, 0, OL_STATE_CONNECTED);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECT) << "polling again";
}

// After OL_STATUS_STOP a tick answers 0 and changes nothing. OL_RESTART makes the object active
// again and sets answered to 1, and the step itself waits for the next tick.
TEST_F(OnlineStatusDialogTest, TheStopMessageDeactivatesAndRestartAnswersTheMessage)
{
    MenuScreen *host = Host();
    SetOnlineMenuState(OL_STATE_READY_AGAIN);
    OnlineStatusDialog status;
    status.Begin(host, 0);
    uint8_t answered = 0;
    status.HandleMessage(OL_STATUS_STOP, nullptr, &answered, 0, OL_STATE_CONNECTED);
    EXPECT_EQ(status.HandleMessage(FE_MESSAGE_TICK, nullptr, &answered, 0, OL_STATE_CONNECTED), 0);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
    status.HandleMessage(OL_RESTART, nullptr, &answered, 0, OL_STATE_CONNECTED);
    EXPECT_EQ(answered, 1);
    status.HandleMessage(FE_MESSAGE_TICK, nullptr, &answered, 0, OL_STATE_CONNECTED);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECT);
}

// The flow's rules: from a page, with the login choice, the terms bytes and the create mode, the
// page the next (or back) rule leads to.
TEST_F(OnlineStatusDialogTest, TheLoginFlowFollowsItsRules)
{
    struct Case
    {
        const char *From;
        bool Forward;
        // What the player chose on the login page. With 0 it leads to the terms and with 1 to the
        // existing account; 2 goes to the persona selection, or to the terms first when those are
        // required.
        int Choice;
        uint8_t TermsRequired;
        // Where the terms page leads once TermsRequired is 1: mode 2 to the existing account, 3 to
        // the login page, 0 to the new account. With TermsRequired 0, mode 2 leads to the new
        // account.
        int CreateMode;
        const char *To;
    };
    const Case cases[] = {
        {OL_ISP_CONNECT_PACKAGE, true, 1, 0, 0, OL_LOGIN_PACKAGE},
        {OL_LOGIN_PACKAGE, true, 0, 0, 0, OL_TERMS_PACKAGE},
        {OL_LOGIN_PACKAGE, true, 2, 1, 0, OL_TERMS_PACKAGE},
        {OL_LOGIN_PACKAGE, true, 2, 0, 0, OL_SELECT_PERSONA_PACKAGE},
        {OL_LOGIN_PACKAGE, true, 1, 1, 0, OL_USE_EXISTING_PACKAGE},
        {OL_TERMS_PACKAGE, true, 0, 0, 2, OL_CREATE_USER_PACKAGE},
        {OL_TERMS_PACKAGE, true, 0, 1, 2, OL_USE_EXISTING_PACKAGE},
        {OL_TERMS_PACKAGE, true, 0, 1, 3, OL_LOGIN_PACKAGE},
        {OL_TERMS_PACKAGE, true, 0, 1, 0, OL_CREATE_USER_PACKAGE},
        {OL_CREATE_USER_PACKAGE, true, 0, 0, 0, OL_SELECT_PERSONA_PACKAGE},
        {OL_USE_EXISTING_PACKAGE, true, 1, 1, 0, OL_TERMS_PACKAGE},
        {OL_USE_EXISTING_PACKAGE, true, 1, 0, 0, OL_SELECT_PERSONA_PACKAGE},
        {OL_TERMS_PACKAGE, false, 0, 0, 0, OL_LOGIN_PACKAGE},
        {OL_SELECT_PERSONA_PACKAGE, false, 0, 0, 0, OL_LOGIN_PACKAGE},
        {OL_CREATE_USER_PACKAGE, false, 0, 0, 0, OL_LOGIN_PACKAGE},
        {OL_USE_EXISTING_PACKAGE, false, 0, 0, 0, OL_LOGIN_PACKAGE},
    };
    for (const Case &c : cases)
    {
        OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
        ASSERT_EQ(m, gOnlineLoginScreenManager);
        // The flow is placed on the page directly, and all the values its rules read are set, so
        // no case depends on the one before it.
        m->Current = m->Find(c.From);
        m->Choice = c.Choice;
        m->TermsRequired = c.TermsRequired;
        m->CreateMode = c.CreateMode;
        // An answer other than 0 means that the flow goes on; the page it moved to is in Current.
        EXPECT_NE(c.Forward ? m->Next() : m->Back(), 0) << c.From;
        ASSERT_NE(m->Current, nullptr) << c.From;
        EXPECT_STREQ(m->Current->Package, c.To) << c.From << " choice " << c.Choice;
    }
    // Each package once.
    OnlineLoginScreenManager *m = gOnlineLoginScreenManager;
    int rows = 0;
    for (LoginFlowRow *row = m->Head; row != nullptr; row = row->Next)
    {
        // Find returns one row for a name, so a second row with the same package would get the
        // first one back and fail here.
        EXPECT_EQ(m->Find(row->Package), row) << row->Package;
        rows++;
    }
    // The six pages of the cases above: connect, login, terms, create user, use existing and
    // select persona.
    EXPECT_EQ(rows, 6);
}

TEST_F(OnlineStatusDialogTest, TheFlowEndsAtItsExitsAndLeavesNoRowOutsideTheTable)
{
    OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
    // Back from the internet-connection page leads out of the table: no current row, and the
    // flow stands still from there.
    EXPECT_NE(m->Back(), 0);
    EXPECT_EQ(m->Current, nullptr);
    // An answer of 0 has two meanings. Here there is no current row to move from and the manager
    // stays; at the exits below the flow has ended and the global pointer is null.
    EXPECT_EQ(m->Next(), 0);
    EXPECT_EQ(gOnlineLoginScreenManager, m);

    m->Current = m->Find("ui_olselectpersona.FNG");
    ASSERT_NE(m->Current, nullptr) << "found without regard to case";
    EXPECT_EQ(m->Next(), 0) << "the online main menu ends the flow";
    EXPECT_EQ(gOnlineLoginScreenManager, nullptr);

    // The manager from before is gone with the flow's end, so its pointer must not be used again
    // and a new one is created.
    m = OnlineLoginScreenManager::Create(nullptr);
    m->Current = m->Find(OL_LOGIN_PACKAGE);
    EXPECT_EQ(m->Back(), 0) << "the main menu ends the flow";
    EXPECT_EQ(gOnlineLoginScreenManager, nullptr);
}

} // namespace
