/*
 * Shows one mailbox entry with its title, sender and wrapped body, and marks it read as soon as
 * the screen is built. Messages go to the text lines first and then to the screen's own switch,
 * where Accept and Back only set State. The next tick closes the phone for Accept or switches to
 * the mailbox for Back.
 */
#include "fe/career/screens/SMSPhone.h"

#include "base/StringHash.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CareerShowroom.h"
#include "fe/career/screens/LabelFormat.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEFormat.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"

namespace
{

const uint32_t kTitle = 0x2C167533, kSender = 0xFECED617;
const uint32_t kSubjectFormat = 0x4B5DE3E9, kSenderFormat = 0x9F29D70D;

} // namespace

// The text lines are set up before the check for a missing entry, because each message is passed
// to them even when there is nothing to show. For 1535 characters the reserved buffer comes to
// 1536 * 6 + 1535 * 2 = 12286 bytes.
SMSMessageViewer::SMSMessageViewer(const FEScreenCreateData *data)
    : MenuScreen(data), Entry(static_cast<SMSMailboxEntry *>(data->UserData))
{
    PushHelpBar();
    if (gFEScreenLinks.ShowNavigationButtons != nullptr) gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    const FEObject *first = FEngFindObject(PackageName, FEHashUpper("Body_Text_1"));
    // The lines fill the first line's box: its wrap width (its measured text is empty here).
    Text.Init(this, FEngGetStringBoxWidth(first), 10, "Body_Text_%d",
              first != nullptr ? FEngFindFont(first->ResourceHandle) : nullptr);
    // The buffer holds the longest body whatever its wrapping: each line takes an offset and a
    // terminator besides its characters, so the worst case is a line per character.
    Text.ReserveBuffer((SMS_BODY_CHARACTERS + 1) * (4 + 2) + SMS_BODY_CHARACTERS * 2);
    if (Entry == nullptr) return;
    TheCareerSaveData.Mailbox.MarkRead(Entry);
    char subject[128];
    Entry->GetSubject(subject, (int)sizeof(subject));
    PrintLabelFormat(PackageName, kTitle, kSubjectFormat, subject);
    const char *sender = GetLanguageString(Entry->GetSenderLabel());
    PrintLabelFormat(PackageName, kSender, kSenderFormat, sender != nullptr ? sender : "");
    // At most 1535 characters.
    char body[SMS_BODY_CHARACTERS + 1];
    // Both buffers have one place more than the longest body, for the terminator. The conversion
    // takes its limit in characters, not bytes, so sizeof would be wrong for the wide one.
    Entry->GetBody(body, (int)sizeof(body));
    wchar16 wide[SMS_BODY_CHARACTERS + 1];
    ConvertTextToFE(wide, SMS_BODY_CHARACTERS + 1, body);
    Text.SetText(wide);
    Text.ShowLines();
}

SMSMessageViewer::~SMSMessageViewer()
{
    PopHelpBar();
}

void SMSMessageViewer::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    Text.HandleMessage(message);
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        FEPlaySoundId(15);
        break;
    case FE_PAD_ACCEPT:
        State = 2;
        FEngPlaySoundEvent(10, 0);
        break;
    case FE_PAD_BACK:
        // In this mode the remembered category and message are set here, since the mailbox's
        // OpenSelected did not choose the entry. Otherwise they stay as the mailbox left them. An
        // entry without a message record keeps the old category.
        if (ThePhone.Mode == PHONE_SINGLE_MESSAGE)
        {
            TheCareerSaveData.Mailbox.ArchiveRead();
            // The mailbox opens on the message's category with the message selected.
            if (Entry != nullptr && Entry->Message != nullptr) ThePhone.RememberedCategory = Entry->Message->Category;
            ThePhone.RememberedMessage = Entry;
        }
        State = 1;
        break;
    case FE_MESSAGE_TICK:
        if (State == 1)
        {
            // State 3 matches neither branch, so the next tick does not switch or close again.
            State = 3;
            FEngSwitchPackage(kSMSMessagePackage, kSMSMailboxPackage, nullptr);
        }
        else if (State == 2)
        {
            State = 3;
            ClosePhone();
        }
        break;
    default:
        break;
    }
}
