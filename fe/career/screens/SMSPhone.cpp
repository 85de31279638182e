/*
 * Opens and closes the text-message phone through one shared state, ThePhone. OpenPhone chooses
 * the first screen by the number of unread messages and notes it in FirstPackage, which ClosePhone
 * reads back to know which package to pop last. ClosePhone also archives the read messages, while
 * ExitPhone only pops the mailbox.
 */
#include "fe/career/screens/SMSPhone.h"

#include "base/core/SysTrace.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerIntro.h"
#include "fe/career/CareerSaveData.h"
#include "feng/FEngine.h"
#include "feng/screens/ScreenFactory.h"
#include "race/coordinator/RaceCoordinator.h"

const char *const kSMSMailboxPackage = "UI_SMS_Mailbox.fng";
const char *const kSMSMessagePackage = "UI_EngageMessageDialog.fng";

PhoneState ThePhone = {PHONE_CLOSED, nullptr, 1, nullptr};

namespace
{

MenuScreen *CreateMailbox(const FEScreenCreateData *data) { return new SMSMailboxViewer(data); }
MenuScreen *CreateMessageViewer(const FEScreenCreateData *data) { return new SMSMessageViewer(data); }

} // namespace

int SMSMailboxCategory(const SMSMailboxEntry &entry)
{
    // Both the archived flag and a record are needed: an archived entry whose record says 3 gives
    // 3, the same entry before archiving gives 1.
    return entry.Archived != 0 && entry.Message != nullptr ? entry.Message->Category : 1;
}

void OpenPhone()
{
    SMSMailbox &mailbox = TheCareerSaveData.Mailbox;
    SysTracePrint(SYS_TRACE_CAREER, "CAREER: phone opens, %d unread\n", mailbox.CountUnread(false));
    // Exactly one unread message skips the list; zero or several open the mailbox.
    if (mailbox.CountUnread(false) == 1)
    {
        ThePhone.Mode = PHONE_SINGLE_MESSAGE;
        ThePhone.FirstPackage = kSMSMessagePackage;
        FEngPushPackageWithJoy(kSMSMessagePackage, mailbox.FirstUnread());
        return;
    }
    ThePhone.Mode = PHONE_MAILBOX;
    ThePhone.FirstPackage = kSMSMailboxPackage;
    // The mailbox starts at category 1 with no message remembered from an earlier opening.
    ThePhone.RememberedCategory = 1;
    ThePhone.RememberedMessage = nullptr;
    FEngPushPackageWithJoy(kSMSMailboxPackage, nullptr);
}

void ClosePhone()
{
    SysTracePrint(SYS_TRACE_CAREER, "CAREER: phone closes\n");
    ThePhone.Mode = PHONE_CLOSED;
    TheCareerSaveData.Mailbox.ArchiveRead();
    if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueScreenExit(1);
    const char *first = ThePhone.FirstPackage;
    FEngPopPackage(kSMSMailboxPackage);
    FEngPopPackage(kSMSMessagePackage);
    if (first != nullptr) FEngPopPackageWithJoy(first);
}

void ExitPhone()
{
    if (CareerIntro::IsRunning()) TheCareerSaveData.IntroFlag2 = 1;
    FEngPopPackageWithJoy(kSMSMailboxPackage);
}

void RegisterPhoneScreens()
{
    static const FEScreenRow kRows[] = {{kSMSMailboxPackage, CreateMailbox}, {kSMSMessagePackage, CreateMessageViewer}};
    // The count must match the rows of the table.
    FERegisterScreenRows(kRows, 2);
}
