/*
 * Lists the phone's messages one category at a time and lets the player open or delete them.
 * BuildList collects pointers to the matching mailbox entries into Rows, and ShowRows and
 * UpdateIconsAndArrows draw the window of rows that starts at Top. Both must run after a change of
 * Current or Top, or texts, icons and arrows disagree. Input that leaves the screen only sets
 * State, and the next tick does the closing or the switch. ThePhone remembers the category and
 * message, so the list can reopen where the player left it.
 */
#include "fe/career/screens/SMSPhone.h"

#include "base/StringHash.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/SMSSenderIcons.h"
#include "fe/career/screens/CareerShowroom.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEFormat.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"

namespace
{

// Categories count from 1, so category 1 takes the first label here.
const uint32_t kCategoryLabels[SMS_MAILBOX_CATEGORIES] = {0xC06E138A, 0xF8CB19A3, 0x06F8E5BF, 0xE2442059, 0xEA33E5B6};
const uint32_t kSubjectFormat = 0x4B5DE3E9, kCategoryText = 0x980822B3;
const uint32_t kNotFirstCategory = 0x54049A3D, kNotLastCategory = 0xD506A970;
const uint32_t kListShown[2] = {0x31CF7EC2, 0x7D8C9EE7};
const uint32_t kReadIcon = 0xEE28AC57, kUnreadIcon = 0x4B9B8F5A;

FEObject *Numbered(const char *package, const char *format, int n)
{
    return FEngFindObject(package, FEHashUpperFormat(format, n));
}

void ShowOrHide(const char *package, uint32_t hash, bool show)
{
    FEngSetScript(package, hash, show ? "Show" : "Hide", true);
}

} // namespace

// The arrows are looked up before BuildList because it already shows or hides them. A remembered
// category out of range, such as 0, becomes 1, which keeps the label index in ShowCategory within
// its table.
SMSMailboxViewer::SMSMailboxViewer(const FEScreenCreateData *data)
    : MenuScreen(data), CreationFrame(TheFrameClock.RealFrameCounter), Category(ThePhone.RememberedCategory)
{
    PushHelpBar();
    if (gFEScreenLinks.ShowNavigationButtons != nullptr) gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    UpArrow = FEngFindObject(PackageName, FEHashUpper("UP_ARROW"));
    DownArrow = FEngFindObject(PackageName, FEHashUpper("DOWN_ARROW"));
    if (Category < 1 || Category > SMS_MAILBOX_CATEGORIES) Category = 1;
    ShowCategory();
    BuildList();
}

SMSMailboxViewer::~SMSMailboxViewer()
{
    PopHelpBar();
}

// True during the frame in which the screen was built. Most input is dropped then, so a press
// still being delivered from the previous screen does not act on this one.
bool SMSMailboxViewer::InCreationFrame() const { return TheFrameClock.RealFrameCounter == CreationFrame; }

void SMSMailboxViewer::ShowCategory()
{
    FEngSetLanguageHash(FEngFindObject(PackageName, kCategoryText), kCategoryLabels[Category - 1]);
    FEngSetScript(PackageName, kCategoryText, "Highlight", true);
}

// The rows of the current category, newest first, the remembered message current when listed.
void SMSMailboxViewer::BuildList()
{
    ShowOrHide(PackageName, kNotFirstCategory, Category != 1);
    ShowOrHide(PackageName, kNotLastCategory, Category != SMS_MAILBOX_CATEGORIES);
    SMSMailbox &mailbox = TheCareerSaveData.Mailbox;
    RowCount = 0;
    for (int i = mailbox.Count - 1; i >= 0; i--)
    {
        SMSMailboxEntry *e = mailbox.GetEntry(i);
        // Deleted entries can still sit in the mailbox, so they are filtered here and do not count
        // as rows.
        if (e == nullptr || e->Deleted != 0 || SMSMailboxCategory(*e) != Category) continue;
        Rows[RowCount++] = e;
    }
    Current = 0;
    Top = 0;
    // Without a match Current stays 0, the newest message.
    for (int i = 0; i < RowCount; i++)
        if (Rows[i] == ThePhone.RememberedMessage) Current = i;
    // Scrolls just far enough to put the current row last in the window: if five rows were
    // visible, Current 7 would give Top 3 and show rows 3 to 7.
    if (Current >= SMS_MAILBOX_VISIBLE_ROWS) Top = Current - SMS_MAILBOX_VISIBLE_ROWS + 1;
    ShowRows();
    UpdateIconsAndArrows();
    for (uint32_t hash : kListShown) ShowOrHide(PackageName, hash, RowCount > 0);
}

void SMSMailboxViewer::ShowRows()
{
    const char *format = GetLanguageString(kSubjectFormat);
    for (int i = 1; i <= SMS_MAILBOX_VISIBLE_ROWS; i++)
    {
        FEObject *text = Numbered(PackageName, "MESSAGE_TEXT_%d", i);
        FEObject *highlight = Numbered(PackageName, "HIGH_LIGHT_%d", i);
        // Widgets are numbered from 1 and rows from 0, so with Top 3 the first widget shows row 3.
        // Widgets past the last row are hidden, as they may still hold text from a longer list.
        const int row = Top + i - 1;
        if (row >= RowCount)
        {
            FEngHideObject(text);
            FEngHideObject(highlight);
            continue;
        }
        char subject[128], line[160];
        Rows[row]->GetSubject(subject, (int)sizeof(subject));
        const FEFormatArg args[] = {FEFormatArg(subject), FEFormatArg()};
        // A missing format string falls back to the bare subject. The finished line is then
        // printed through "%s", so a percent sign in a message is not read as a format.
        FEFormatArgs(line, (int)sizeof(line), format != nullptr ? format : "%s", args, 1);
        FEngShowObject(text);
        FEngPrintfObject(text, "%s", line);
        FEngShowObject(highlight);
        FEngSetObjectScript(highlight, row == Current ? "Highlight" : "UnHighlight", true);
    }
}

void SMSMailboxViewer::UpdateIconsAndArrows()
{
    for (int i = 1; i <= SMS_MAILBOX_VISIBLE_ROWS; i++)
    {
        FEObject *icon = Numbered(PackageName, "ENGAGE_PHONE_ICON_%d", i);
        const int row = Top + i - 1;
        if (icon == nullptr) continue;
        if (row >= RowCount)
        {
            FEngHideObject(icon);
            continue;
        }
        const SMSMailboxEntry *e = Rows[row];
        FEngShowObject(icon);
        // An entry without its message record takes the colour of kind 0.
        FEngSetObjectColor(icon, GetSMSColourKind(e->Message != nullptr ? e->Message->ColourKind : 0).Colour);
        FEngSetTextureHash(icon, e->Read != 0 ? kReadIcon : kUnreadIcon);
    }
    // An empty list needs its own case: Current is 0 and RowCount - 1 is -1, so the test below
    // would show the down arrow.
    if (RowCount == 0)
    {
        FEngHideObject(UpArrow);
        FEngHideObject(DownArrow);
        return;
    }
    if (Current == 0) FEngHideObject(UpArrow); else FEngShowObject(UpArrow);
    if (Current == RowCount - 1) FEngHideObject(DownArrow); else FEngShowObject(DownArrow);
}

void SMSMailboxViewer::OpenSelected()
{
    SMSMailboxEntry *entry = CurrentEntry();
    if (entry == nullptr) return;
    // Stored before the switch, so that a new mailbox screen selects this message again. The entry
    // itself goes along as the message screen's user data.
    ThePhone.RememberedCategory = Category;
    ThePhone.RememberedMessage = entry;
    FEngSwitchPackage(kSMSMailboxPackage, kSMSMessagePackage, entry);
}

void SMSMailboxViewer::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        FEPlaySoundId(15);
        UpdateIconsAndArrows();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_PAD_ACCEPT:
        if (!InCreationFrame()) State = 2;
        break;
    case FE_PAD_BACK:
        if (InCreationFrame()) break;
        State = 1;
        FEngPlaySoundEvent(10, SoundScheme);
        break;
    case FE_PAD_UP:
    case FE_PAD_DOWN:
    {
        const bool up = message == FE_PAD_UP;
        // The selection stops at both ends and does not wrap.
        if (CurrentEntry() == nullptr || (up ? Current == 0 : Current == RowCount - 1)) break;
        FEngPlaySoundEvent(up ? 6 : 7, 0);
        Current += up ? -1 : 1;
        // The window moves only when the selection leaves it, by one row at a time: with five
        // visible rows and Top 0, going from row 4 to row 5 makes Top 1.
        if (Current < Top) Top = Current;
        if (Current >= Top + SMS_MAILBOX_VISIBLE_ROWS) Top = Current - SMS_MAILBOX_VISIBLE_ROWS + 1;
        ShowRows();
        UpdateIconsAndArrows();
        break;
    }
    case FE_PAD_LEFT:
    case FE_PAD_LTRIGGER:
    case FE_PAD_RIGHT:
    case FE_PAD_RTRIGGER:
    {
        if (InCreationFrame()) break;
        const bool left = message == FE_PAD_LEFT || message == FE_PAD_LTRIGGER;
        if (left ? Category > 1 : Category < SMS_MAILBOX_CATEGORIES)
        {
            Category += left ? -1 : 1;
            FEngPlaySoundEvent(6, 0);
            ShowCategory();
        }
        BuildList();
        break;
    }
    case SMS_MSG_DELETE:
        if (InCreationFrame() || RowCount == 0 || CurrentEntry() == nullptr) break;
        // Input stays off while the question is open; both answers turn it on again.
        InputEnabled = 0;
        ShowDialogTwoButtonLang(PackageName, "", 0xF770u, 0x61Cu, SMS_MSG_DELETE_CONFIRMED, SMS_MSG_DELETE_DECLINED,
                                SMS_MSG_DELETE_DECLINED, 0, 0xF0A6E6B5u);
        FEngPlaySoundEvent(8, SoundScheme);
        break;
    case SMS_MSG_DELETE_CONFIRMED:
        InputEnabled = 1;
        if (SMSMailboxEntry *e = CurrentEntry())
        {
            // The remembered pointer is cleared before the deletion so that it does not go on
            // naming a deleted entry. Rows still holds that entry until BuildList runs.
            if (ThePhone.RememberedMessage == e) ThePhone.RememberedMessage = nullptr;
            TheCareerSaveData.Mailbox.Delete(e);
        }
        BuildList();
        // Emptying the shown category closes the phone on the next tick, even if other categories
        // still have messages.
        if (RowCount == 0) State = 3;
        break;
    case SMS_MSG_DELETE_DECLINED:
        InputEnabled = 1;
        break;
    case FE_MESSAGE_TICK:
        if (State == 1 || State == 3)
        {
            // State moves on before the action, so the following tick does not repeat it. If there
            // was no entry to open, the screen stays and Back can still set State to 1.
            State = 4;
            ClosePhone();
        }
        else if (State == 2)
        {
            State = 4;
            OpenSelected();
        }
        break;
    default:
        break;
    }
}
