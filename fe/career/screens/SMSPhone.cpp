#include "fe/career/screens/SMSPhone.h"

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

struct KindLook
{
    uint8_t Red, Green, Blue;
    uint32_t Icon;
};
const KindLook kKinds[8] = {{14, 156, 14, 0x4B9B8F5A},   {200, 200, 45, 0x88C9990A}, {213, 128, 43, 0x8B2F36EE},
                            {202, 244, 138, 0x470222FD}, {207, 48, 48, 0xA9DFE648},  {128, 128, 255, 0x5D9B6555},
                            {50, 130, 200, 0x756B5C1B},  {128, 74, 181, 0x55476A96}};

const KindLook &LookOf(int kind) { return kKinds[kind >= 1 && kind <= 7 ? kind : 0]; }

MenuScreen *CreateMailbox(const FEScreenCreateData *data) { return new SMSMailboxViewer(data); }
MenuScreen *CreateMessageViewer(const FEScreenCreateData *data) { return new SMSMessageViewer(data); }

} // namespace

uint32_t SMSColourOfKind(int kind)
{
    const KindLook &l = LookOf(kind);
    return 0xFF000000u | ((uint32_t)l.Red << 16) | ((uint32_t)l.Green << 8) | l.Blue;
}

uint32_t SMSIconOfKind(int kind) { return LookOf(kind).Icon; }

int SMSMailboxCategory(const SMSMailboxEntry &entry)
{
    return entry.Archived != 0 && entry.Message != nullptr ? entry.Message->Category : 1;
}

void OpenPhone()
{
    SMSMailbox &mailbox = TheCareerSaveData.Mailbox;
    if (mailbox.CountUnread(false) == 1)
    {
        ThePhone.Mode = PHONE_SINGLE_MESSAGE;
        ThePhone.FirstPackage = kSMSMessagePackage;
        FEngPushPackageWithJoy(kSMSMessagePackage, mailbox.FirstUnread());
        return;
    }
    ThePhone.Mode = PHONE_MAILBOX;
    ThePhone.FirstPackage = kSMSMailboxPackage;
    ThePhone.RememberedCategory = 1;
    ThePhone.RememberedMessage = nullptr;
    FEngPushPackageWithJoy(kSMSMailboxPackage, nullptr);
}

void ClosePhone()
{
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
    FERegisterScreenRows(kRows, 2);
}
