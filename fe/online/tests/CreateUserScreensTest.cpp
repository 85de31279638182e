// The account form: the birthday's form by language and territory, the checks before the request,
// the age verification page's way back, the credentials the profile keeps, and a new account
// made against the lobby server, after which the flow reaches the persona page.
#include "fe/online/OnlineMessages.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEObject.h"
#include "feng/screens/ProfileSaveFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
using namespace onlinetest;

TEST(OnlineBirthday, TheDateIsWrittenByLanguageAndTerritory)
{
    struct Case
    {
        int Day, Month, Year, Language, Territory;
        const char *Text;
    };
    // The rows with day and month both 3 can prove the separator and the padding but not the
    // order; the 24 December rows do that. Language 0 with territory 0 puts the month first
    // without padding, "12/24/1995", while language 12 with territory 1 puts the day first,
    // "24/12/1995". A day of 0 counts as no date and gives an empty text, even though month and
    // year are set.
    const Case cases[] = {
        {3, 3, 1990, 0, 0, "3/3/1990"},    {3, 3, 1990, 2, 0, "03.03.1990"}, {3, 3, 1990, 1, 0, "03/03/1990"},
        {3, 3, 1990, 11, 0, "03/03/1990"}, {3, 3, 1990, 0, 1, "03/03/1990"}, {3, 3, 1990, 12, 2, "3/3/1990"},
        {24, 12, 1995, 0, 0, "12/24/1995"}, {24, 12, 1995, 12, 1, "24/12/1995"}, {0, 5, 1990, 2, 0, ""},
    };
    for (const Case &c : cases)
    {
        char text[32];
        FormatBirthday(text, sizeof(text), c.Day, c.Month, c.Year, c.Language, c.Territory);
        EXPECT_STREQ(text, c.Text) << c.Language << " " << c.Territory;
    }
}

class CreateUserScreensTest : public OnlineScreens
{
  protected:
    // Creates the login flow's manager and makes the account form its current entry before the
    // package is opened, so the page finds itself at its place in the flow. Call it before Fill,
    // which writes into the manager's form. The result can be null, so the tests assert it first.
    UICreateUserPart1 *OpenForm()
    {
        OnlineLoginScreenManager *m = OnlineLoginScreenManager::Create(nullptr);
        m->Current = m->Find(OL_CREATE_USER_PACKAGE);
        return Open<UICreateUserPart1>(OL_CREATE_USER_PACKAGE);
    }
    // Writes straight into the form the manager holds, past the rows and their typing limits; a
    // text longer than its field is cut by snprintf. Day 0 also zeroes month and year, which is
    // the state of a birthday that was never entered; another day is completed to March 1990.
    static void Fill(const char *name, const char *password, const char *confirm, const char *mail, int day)
    {
        AccountForm &f = gOnlineLoginScreenManager->Form;
        std::snprintf(f.AccountName, sizeof(f.AccountName), "%s", name);
        std::snprintf(f.Password, sizeof(f.Password), "%s", password);
        std::snprintf(f.PasswordConfirm, sizeof(f.PasswordConfirm), "%s", confirm);
        std::snprintf(f.Email, sizeof(f.Email), "%s", mail);
        f.BirthDay = day;
        f.BirthMonth = day != 0 ? 3 : 0;
        f.BirthYear = day != 0 ? 1990 : 0;
    }
    static void PressDone(UICreateUserPart1 *page)
    {
        page->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED,
                                  FEngFindObject(OL_CREATE_USER_PACKAGE, FEHashUpper("Done_Button")), 1,
                                  FEngFindPackage(OL_CREATE_USER_PACKAGE));
    }
};

TEST_F(CreateUserScreensTest, TheFormIsCheckedBeforeTheConfirmationQuestion)
{
    UICreateUserPart1 *page = OpenForm();
    ASSERT_NE(page, nullptr);
    // Type goes through the row, unlike Fill, so the row's own limit is at work: of the 17 letters
    // "A" to "q" the last is refused and the form ends in "p".
    Type(page, page->NameRow, "Abcdefghijklmnopq");
    EXPECT_STREQ(gOnlineLoginScreenManager->Form.AccountName, "Abcdefghijklmnop") << "a 17th character cannot be typed";
    struct Case
    {
        const char *Name, *Password, *Confirm, *Mail;
        int Day;
        uint32_t Text;
    };
    // Each row meets the check that stopped the row before it and fails the next one, until the
    // last row reaches the question. A missing birthday has a text of its own and is not reported
    // as an empty required field.
    const Case cases[] = {
        {"Driver", "", "", "a@bc.de", 3, 0xA5CF4291u},                 // a required field is empty
        {"Driver", "Secret1", "secret1", "ab@cd.ef", 3, 0xFF99D845u},  // passwords differ in case
        {"Driver", "Secret1", "Secret1", "ab@cd.ef", 0, 0xA8DA51CFu},  // the birthday was never entered
        {"Driver", "Secret1", "Secret1", "ab@cd.ef", 3, 0x7E630FACu},  // the confirmation question
    };
    for (const Case &c : cases)
    {
        // Without this a dialog left by the previous row could satisfy or disturb the check of
        // this one.
        FEResetDialogs();
        Fill(c.Name, c.Password, c.Confirm, c.Mail, c.Day);
        PressDone(page);
        EXPECT_TRUE(Showing(c.Text)) << c.Password << "/" << c.Confirm << " day " << c.Day << ": " << DialogText();
    }
    // The question of the last row is still up. Its first message is the one that starts the
    // account request when the page receives it, as the new account test does directly.
    EXPECT_EQ(gFECurrentDialog.Message[0], OL_ACCOUNT_CONFIRM);
    // An unset birthday shows REQUIRED.
    Fill("Driver", "Secret1", "Secret1", "ab@cd.ef", 0);
    // Fill changed the form behind the row's back, so the row has to read it again before its
    // label is compared.
    page->BirthdayRow->Refresh();
    ASSERT_NE(page->BirthdayRow->Value, nullptr);
    EXPECT_EQ(page->BirthdayRow->Value->LabelHash, OL_TEXT_REQUIRED);
}

TEST_F(CreateUserScreensTest, TheAccountNameAndPasswordAreCheckedForLength)
{
    UICreateUserPart1 *page = OpenForm();
    ASSERT_NE(page, nullptr);
    // ValidateForm also looks at the connection, so the state must be connected and not logged in,
    // or the first row could not pass.
    SetOnlineMenuState(OL_STATE_CONNECTED);
    struct Case
    {
        const char *Name, *Password, *Mail;
        uint32_t Text; // 0: passes
    };
    // The limits are taken from both sides: a name of 16 characters passes and one of 3 fails. In
    // the last row the 4-letter name and the 4-letter password get as far as the address check, so
    // 4 is enough for both.
    const Case cases[] = {
        {"Abcdefghijklmnop", "Secret1", "ab@cd.ef", 0},  // 16 characters
        {"Abc", "Secret1", "ab@cd.ef", 0x4DA10F66u},      // 3 characters
        {"7Abcd", "Secret1", "ab@cd.ef", 0x536C452Du},    // a leading digit
        {"Abcd", "abc", "ab@cd.ef", 0xD29A1A18u},         // a short password
        {"Abcd", "abcd", "abc@cdef", 0x7E77208Cu},        // no dot after the "@"
    };
    for (const Case &c : cases)
    {
        FEResetDialogs();
        // The password is also given as its confirmation, so a mismatch can't be what stops a row.
        Fill(c.Name, c.Password, c.Password, c.Mail, 3);
        EXPECT_EQ(page->ValidateForm(), c.Text == 0) << c.Name;
        if (c.Text != 0)
            EXPECT_TRUE(Showing(c.Text)) << c.Name << ": " << DialogText();
    }
    SetOnlineMenuState(OL_STATE_LOGGED_IN);
    // This form has nothing wrong with it: a 4-letter name and password, a complete address and a
    // birthday. The refusal can therefore come from the logged-in state alone.
    Fill("Abcd", "abcd", "abcd", "ab@cd.ef", 3);
    EXPECT_FALSE(page->ValidateForm()) << "only a connection that is not logged in makes an account";
    EXPECT_TRUE(Showing(0x91C92A94u)) << DialogText();
}

TEST_F(CreateUserScreensTest, BackingOutOfTheAgePageKeepsTheFormButEmptiesTheParentalAddress)
{
    UICreateUserPart1 *page = OpenForm();
    ASSERT_NE(page, nullptr);
    Fill("Youngster", "Secret1", "Secret1", "kid@cd.ef", 3);
    // Setting the flag by hand reaches the age page without a request to the server. The page acts
    // on it in its tick, so frames must run before the age page can be found.
    page->AgeVerificationNeeded = 1;
    Frames(3);
    UIOLAgeVerf *age = dynamic_cast<UIOLAgeVerf *>(FEngFindMenuScreen(OL_AGE_VERIFY_PACKAGE));
    ASSERT_NE(age, nullptr) << "the form page switches to the age page on its tick";
    // The address must be filled before going back, otherwise finding it empty at the end would
    // prove nothing.
    Type(age, age->Row, "parent@cd.ef");
    EXPECT_STREQ(gOnlineLoginScreenManager->Form.ParentalEmail, "parent@cd.ef");
    age->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, FEngFindPackage(OL_AGE_VERIFY_PACKAGE));
    Frames(2);
    // The form page is looked up again by its package, because the package was switched away in
    // between and the earlier page pointer can't be relied on.
    ASSERT_NE(dynamic_cast<UICreateUserPart1 *>(FEngFindMenuScreen(OL_CREATE_USER_PACKAGE)), nullptr);
    // The form belongs to the manager and not to a page, which is how it outlives the two package
    // switches.
    const AccountForm &f = gOnlineLoginScreenManager->Form;
    EXPECT_STREQ(f.AccountName, "Youngster");
    EXPECT_STREQ(f.Password, "Secret1");
    EXPECT_STREQ(f.Email, "kid@cd.ef");
    EXPECT_EQ(f.BirthDay, 3);
    EXPECT_STREQ(f.ParentalEmail, "");
    EXPECT_EQ(gCreateUserKeepForm, 0) << "the form page took the flag";
}

TEST_F(CreateUserScreensTest, AValidParentalAddressSendsTheFormAgainAndABadOneIsRefused)
{
    UICreateUserPart1 *page = OpenForm();
    ASSERT_NE(page, nullptr);
    Fill("Youngster", "Secret1", "Secret1", "kid@cd.ef", 3);
    ASSERT_TRUE(FEngSwitchPackage(OL_CREATE_USER_PACKAGE, OL_AGE_VERIFY_PACKAGE, nullptr));
    Frames(2);
    UIOLAgeVerf *age = dynamic_cast<UIOLAgeVerf *>(FEngFindMenuScreen(OL_AGE_VERIFY_PACKAGE));
    ASSERT_NE(age, nullptr);
    // The button is looked up after the switch, since it is an object of the age page's package.
    FEObject *done = FEngFindObject(OL_AGE_VERIFY_PACKAGE, FEHashUpper("Done_Button"));
    // "parent@cd" has no dot after the "@", so it is refused with the same text as the account's
    // own address, and the age page stays open for another try.
    std::snprintf(gOnlineLoginScreenManager->Form.ParentalEmail, 64, "parent@cd");
    age->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, done, 1, FEngFindPackage(OL_AGE_VERIFY_PACKAGE));
    EXPECT_TRUE(Showing(0x7E77208Cu)) << DialogText();
    EXPECT_TRUE(FEngIsPackageActive(OL_AGE_VERIFY_PACKAGE));
    std::snprintf(gOnlineLoginScreenManager->Form.ParentalEmail, 64, "parent@cd.ef");
    age->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, done, 1, FEngFindPackage(OL_AGE_VERIFY_PACKAGE));
    // Checked before the next frames, while the press has just set the flag. The frames that
    // follow carry out the switch back.
    EXPECT_EQ(gCreateUserParentalEmailGiven, 1);
    Frames(3);
    // The form page is back with the form and asks the confirmation again.
    EXPECT_TRUE(FEngIsPackageActive(OL_CREATE_USER_PACKAGE));
    EXPECT_STREQ(gOnlineLoginScreenManager->Form.AccountName, "Youngster");
    // The resubmit request is used up once the form page has acted on it. The question below
    // appears although nobody pressed the done button again.
    EXPECT_EQ(gCreateUserResubmit, 0);
    EXPECT_TRUE(Showing(0x7E630FACu)) << DialogText();
}

TEST_F(CreateUserScreensTest, ANewAccountLogsInAndTheSavedProfileHoldsNoPassword)
{
    ASSERT_TRUE(ServerUp());
    UICreateUserPart1 *page = OpenForm();
    ASSERT_NE(page, nullptr);
    // Connected, as the login page leaves it.
    SetOnlineMenuState(OL_STATE_READY);
    OnlineStatusDialog connect;
    connect.Begin(page, 0);
    // Poll gives 1 once the wanted state is reached; it is asked again between frames, because the
    // connection makes progress while they run.
    ASSERT_TRUE(FramesUntil([&] { return connect.Poll(OL_STATE_CONNECTED) == 1; }));
    Fill("Newcomer", "Fresh-Pass-1", "Fresh-Pass-1", "newcomer@example.org", 3);
    // The confirmation message goes to the page directly, in place of answering the dialog. The
    // request is marked pending and the wait text is up before another frame runs.
    page->NotificationMessage(OL_ACCOUNT_CONFIRM, nullptr, 1, FEngFindPackage(OL_CREATE_USER_PACKAGE));
    EXPECT_EQ(page->RequestPending, 1);
    EXPECT_TRUE(Showing(0x44345F7Fu)) << DialogText();
    // The reply, the stored credentials, the login, and the flow's next page.
    ASSERT_TRUE(FramesUntil([] { return FEngIsPackageActive(OL_SELECT_PERSONA_PACKAGE); }));
    EXPECT_EQ(OnlineMenuState(), OL_STATE_LOGGED_IN);
    EXPECT_STREQ(TheFEDatabase.GetAccountName(), "Newcomer");
    // The password is kept in memory after the login, so the search of the save file below looks
    // for something the profile really had.
    EXPECT_STREQ(TheFEDatabase.GetPassword(), "Fresh-Pass-1");

    // The profile saved as the game saves it, and the save file searched.
    ScratchFolder data;
    const char *before = std::getenv("XDG_DATA_HOME");
    // The old value is copied because setenv may invalidate the pointer getenv returned.
    // Afterwards that pointer is just compared with null, to tell a variable that was unset from
    // one that was empty.
    const std::string kept = before != nullptr ? before : "";
    // The save path is asked for after the variable points to the scratch folder, so the player's
    // own profile isn't overwritten.
    setenv("XDG_DATA_HOME", data.Path.c_str(), 1);
    char path[512];
    ASSERT_TRUE(GetProfileSavePath(path, sizeof(path)));
    EXPECT_EQ(SaveProfileTo(&TheFEDatabase), PROFILE_SAVE_OK);
    if (before != nullptr)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::ifstream file(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The size and the account name are checked first: they show that the whole file was read and
    // that texts can be found in it as plain bytes. Otherwise an empty or unreadable file would
    // also pass the password check.
    EXPECT_EQ((int)saved.size(), GetProfileSaveFileSize());
    EXPECT_NE(saved.find("Newcomer"), std::string::npos);
    EXPECT_EQ(saved.find("Fresh-Pass-1"), std::string::npos);
}

} // namespace

namespace
{
// The form's rows step clamped, as every option list whose screen sets no wrap mode: up from the
// first row stays there; down past the last row (the spacer rows skipped) reaches the done button,
// further downs stay on it, and up from it comes back to the last row.
TEST_F(CreateUserScreensTest, DownPastTheLastRowReachesDoneAndUpComesBack)
{
    UICreateUserPart1 *page = OpenForm();
    ASSERT_NE(page, nullptr);
    Frames(2);
    ASSERT_NE(page->DoneButton, nullptr) << "the package's done button";
    EXPECT_EQ(page->WrapMode, 0);
    ASSERT_EQ(page->Current, page->Head) << "the first row is selected";
    auto press = [&](uint32_t message) {
        page->NotificationMessage(message, nullptr, 1, FEngFindPackage(OL_CREATE_USER_PACKAGE));
        Frames(1);
    };
    press(FE_MESSAGE_PAD_UP);
    EXPECT_EQ(page->Current, page->Head) << "up from the first row stays";
    // A null Current means that no row has the focus. The limit of 20 ends the loop if the focus
    // never leaves the rows, and the check after it then fails.
    int downs = 0;
    while (page->Current != nullptr && downs < 20)
    {
        press(FE_MESSAGE_PAD_DOWN);
        downs++;
    }
    EXPECT_EQ(page->Current, nullptr) << "the done button has the focus";
    press(FE_MESSAGE_PAD_DOWN);
    EXPECT_EQ(page->Current, nullptr) << "further downs stay on it";
    press(FE_MESSAGE_PAD_UP);
    EXPECT_EQ(page->Current, page->Tail) << "up from the done button: the last row";
}
} // namespace
