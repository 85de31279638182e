/*
 * Runs the chat window with the selected messenger user and the complaint form that can be opened
 * from it. Received and typed text both go through AppendText, which has FitLine cut it to the
 * window's width, AddLine store it in one bounded history buffer, and DrawView show a part of that
 * buffer. Sending and reporting finish in callbacks that first check that their screen is still
 * the one open. Both screens close in two steps, FE_MESSAGE_EXIT_COMPLETE setting Closing and the
 * next tick popping the package. The two share gSelectedUser and gFeedbackReturnPackage.
 */
#include "fe/online/OnlineChatDialog.h"

#include "base/MemoryPool.h"
#include "base/bString.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/OnlineMessenger.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/FETextLayout.h"
#include "feng/widgets/FEKeyboard.h"
#include "net/lib/MessengerClient.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyPersona.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"

#include <cstring>

namespace
{
enum : uint32_t
{
    kHeaderLabel = 0x53F9FD5Cu,
    kPromptLabel = 0x9A2E5F7Bu,
    kRateText = 0xDF834843u,
    kFullText = 0x205B2BF8u,
};
// One less than the buffer size, which keeps a place for the terminating zero.
constexpr int kLineLimit = OL_CHAT_HISTORY - 1;  // characters the history may hold
// SendTyped cuts a longer text here, while the player's own history line is made from the text
// before this cut.
constexpr int kSendLimit = 200;                   // bytes of a sent line
constexpr float kMargin = 16.0f;
constexpr float kFallbackAdvance = 8.0f;          // a character's width when the object has no font
// Counted in ticks of TheFrameClock.RealTime4000.
constexpr uint32_t kKeyboardWait = 3000;

MessengerClient *Client()
{
    return gOnlineMessengerClient != nullptr ? gOnlineMessengerClient() : nullptr;
}

// A callback may arrive after the window has closed, so the argument is first compared, as a bare
// address, with the screen now open under the package. Only a match is cast and used.
UIOnlineChatDialog *Live(void *argument)
{
    return FEngFindMenuScreen(OL_MESSAGE_PACKAGE) == argument ? (UIOnlineChatDialog *)argument : nullptr;
}

// Tolerates a null, empty or inactive package, so callers can pass names without checking which
// screens are up.
void Root(const char *package, const char *script)
{
    if (package != nullptr && package[0] != 0 && FEngIsPackageActive(package))
        FEngSetScript(package, OL_MESSENGER_ROOT, script, true);
}
} // namespace

UIOnlineChatDialog::UIOnlineChatDialog(const FEScreenCreateData *data)
    : MenuScreen(data), List(data->PackageName, "scroll_area", "junk", true, false, false, false)
{
    // The font, width and flags of the text object are what FitLine measures with. They are taken
    // before any text is added, since ShowNextUnread below already breaks lines.
    Text = FEngFindObject(PackageName, OL_CHAT_TEXT_OBJECT);
    if (Text != nullptr)
    {
        Font = FEngFindFont(Text->ResourceHandle);
        Width = (float)Text->MaxWidth;
        TextFlags = Text->Flags;
    }
    Bar.Init(PackageName, "scrollbar", true, false, false);
    Root(OL_FRIEND_DIALOGUE_PACKAGE, "DIM");
    FEHighlightGroup *row = new ("FEHighlightGroup") FEHighlightGroup();
    row->Main = Text;
    List.AddItem(row);
    MessengerClient *client = Client();
    // The user need not be on the buddy list, so a temporary entry is made before the lookup by
    // name further down.
    if (client != nullptr)
        MessengerAddTemporary(client, gSelectedUser.Name, 1);
    // BuildMessengerUserInfo rewrites gSelectedUser, so the name is kept aside and put back. It
    // stays valid for sending even when no buddy is found.
    char name[sizeof(gSelectedUser.Name)];
    FEngSPrintf(name, sizeof(name), "%s", gSelectedUser.Name);
    BuildMessengerUserInfo(&gSelectedUser, client != nullptr ? MessengerFindBuddy(client, name) : nullptr);
    FEngSPrintf(gSelectedUser.Name, sizeof(gSelectedUser.Name), "%s", name);
    // Starts as the identity, so ShowNextUnread's mapping changes no character unless an entry is
    // altered.
    for (int i = 0; i < 256; i++)
        CharacterTable[i] = (uint8_t)i;
    // With a message waiting the window opens on it; otherwise it goes straight to typing.
    if (gSelectedUser.UnreadMessages > 0)
        ShowNextUnread();
    else
        OpenInput();
    FEngSetStringLabelByName(PackageName, "Header", kHeaderLabel);
    FEngSetPackageControlMask(OnlineMessengerCaller(), 0);
    if (FEngIsPackageActive(OL_MESSENGER_OVERLAY_PACKAGE))
        FEngSetPackageControlMask(OL_MESSENGER_OVERLAY_PACKAGE, 0);
}

UIOnlineChatDialog::~UIOnlineChatDialog() {}

int UIOnlineChatDialog::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoUpDown(suggested, true);
}

// The prompt is written into the same object that shows the history, so the history is covered
// until DrawView runs again. Finishing the entry does that through AppendText, and cancelling
// calls it directly.
void UIOnlineChatDialog::OpenInput()
{
    FEngSetStringLabel(PackageName, OL_CHAT_TEXT_OBJECT, kPromptLabel);
    BeginTextInput(OL_CHAT_TEXT_OBJECT, 255, "", OL_CHAT_INPUT_LENGTH);
}

// Returns how many characters of text make up the next line, 0 when it is empty or begins with a
// line feed. With no font and a width of 116, the room is 100 and 12 characters fit (96). "hello
// big world" is then cut back from 12 to the blank at 9, giving "hello big", and "world" is left
// for the next call.
int UIOnlineChatDialog::FitLine(const char *text) const
{
    // A line feed in the text (a message's body may hold them) ends the line there, so that every
    // line feed in the history ends one counted line.
    const int length = (int)std::strcspn(text, "\n");
    if (length == 0)
        return 0;
    wchar16 wide[OL_CHAT_HISTORY];
    const int n = length < OL_CHAT_HISTORY - 1 ? length : OL_CHAT_HISTORY - 1;
    auto widthOf = [&](int count) {
        // Widened through uint8_t so that characters above 127 do not turn into negative values.
        for (int i = 0; i < count; i++)
            wide[i] = (wchar16)(uint8_t)text[i];
        wide[count] = 0;
        return Font != nullptr ? FEngLineWidth(Font, wide, TextFlags, 0, nullptr) : kFallbackAdvance * (float)count;
    };
    const float room = Width - kMargin;
    if (widthOf(n) < room)
        return n;
    int fit = n;
    // Stops at 1 even if a single character is too wide, so that AppendText always moves forward.
    while (fit > 1 && widthOf(fit) >= room)
        fit--;
    // Back to the last blank before the break; the line ends before the run of blanks.
    int blank = fit;
    // The search starts at the character just after the fitting part: if that is a blank, the last
    // word fits whole and nothing is given up.
    while (blank > 0 && text[blank] != ' ')
        blank--;
    if (blank <= 0)
        return fit; // one word wider than the line: cut at the width
    while (blank > 0 && text[blank - 1] == ' ')
        blank--;
    // A run of blanks reaching back to the start would give an empty line, so the text is cut at
    // the width instead.
    return blank > 0 ? blank : fit;
}

// Stores one line and its line feed, dropping the oldest lines until both fit. Afterwards
// HistoryLength is at most kLineLimit, LineCount equals the number of line feeds, and the buffer
// ends in a zero. The line itself must hold no line feed, which FitLine sees to.
void UIOnlineChatDialog::AddLine(const char *line, int length)
{
    // Leaves room for the line feed, so that even an overlong line fits once the history is empty.
    if (length > kLineLimit - 1)
        length = kLineLimit - 1;
    while (LineCount > 0 && HistoryLength + length + 1 > kLineLimit)
    {
        const char *end = (const char *)std::memchr(History, '\n', (size_t)HistoryLength);
        // The line feed goes with its line. Should none be found, everything is dropped, so the
        // loop still ends.
        const int drop = end != nullptr ? (int)(end - History) + 1 : HistoryLength;
        // The two ranges overlap, which memmove allows and memcpy does not.
        std::memmove(History, History + drop, (size_t)(HistoryLength - drop));
        HistoryLength -= drop;
        LineCount--;
    }
    std::memcpy(History + HistoryLength, line, (size_t)length);
    HistoryLength += length;
    History[HistoryLength++] = '\n';
    History[HistoryLength] = 0;
    LineCount++;
    if (ViewOffset >= OL_CHAT_VIEW_LINES + 1 && ViewOffset < LineCount)
        ViewOffset++;
}

// Breaks the text into lines and draws once at the end. Empty lines are dropped: "a", two line
// feeds and "b" become two lines, not three. Blanks after a break are skipped too, so a wrapped
// line does not begin with one.
void UIOnlineChatDialog::AppendText(const char *text)
{
    while (*text != 0)
    {
        if (*text == '\n')
        {
            text++;
            continue;
        }
        const int take = FitLine(text);
        // A line that could not be stored ends the loop, since going on without taking any
        // characters would never finish.
        if (take <= 0 || take >= kLineLimit)
            break;
        AddLine(text, take);
        text += take;
        while (*text == ' ')
            text++;
    }
    DrawView();
}

void UIOnlineChatDialog::DrawView()
{
    // From the end, back over view-offset + 1 line feeds; twelve lines from there.
    int at = HistoryLength;
    for (int feeds = 0; at > 0;)
    {
        if (History[at - 1] == '\n' && ++feeds > ViewOffset)
            break;
        at--;
    }
    int end = at, lines = 0;
    while (end < HistoryLength && lines < OL_CHAT_VIEW_LINES)
        if (History[end++] == '\n')
            lines++;
    // Copied out because the history has no zero at the end of the visible part.
    char view[OL_CHAT_HISTORY];
    const int n = end - at;
    std::memcpy(view, History + at, (size_t)n);
    view[n] = 0;
    if (Text != nullptr)
        FEngPrintfObject(Text, "%s", view);
    // The bar (its parts "scrollbar_...") only while the history holds more than the view.
    for (const char *part : {"scrollbar", "scrollbar_Backing", "scrollbar_Handle", "scrollbar_Arrow_1",
                             "scrollbar_Arrow_2", "scrollbar_Backing_End_1", "scrollbar_Backing_End_2"})
        if (FEObject *o = FEngFindObjectByName(PackageName, part))
        {
            if (LineCount > OL_CHAT_VIEW_LINES)
                FEngShowObject(o);
            else
                FEngHideObject(o);
        }
    if (LineCount > OL_CHAT_VIEW_LINES)
    {
        // The 1-based number of the first visible line, for example 20 - 12 + 1 = 9. It is held at
        // 1 or more for the bar.
        const int position = LineCount - ViewOffset + 1;
        Bar.Update(OL_CHAT_VIEW_LINES, LineCount, position > 0 ? position : 1);
    }
}

// The bar's steps are turned into pad messages so that the limits on ViewOffset are kept in one
// place. A page step therefore moves by a single line, just like an arrow.
void UIOnlineChatDialog::HandleMouse()
{
    List.HandleMouse();
    switch (Bar.Tick())
    {
    case FE_SCROLL_PAGE_BACK:
    case FE_SCROLL_BACK:
        NotificationMessage(FE_MESSAGE_PAD_UP, nullptr, 0, nullptr);
        break;
    case FE_SCROLL_FORWARD:
    case FE_SCROLL_PAGE_FORWARD:
        NotificationMessage(FE_MESSAGE_PAD_DOWN, nullptr, 0, nullptr);
        break;
    default:
        break;
    }
}

// Adds one waiting message per call and returns without drawing when there is none. The overlay's
// flag is cleared and a messenger refresh asked for in either case.
void UIOnlineChatDialog::ShowNextUnread()
{
    if (FEngIsPackageActive(OL_MESSENGER_OVERLAY_PACKAGE))
        FEngSetMessengerFlag(0, false);
    gMessengerRefresh = 1;
    MessengerBuddy *user = gSelectedUser.User;
    if (user == nullptr || BuddyUnreadCount(user) == 0)
        return;
    const int index = BuddyNextUnread(user, 0, 1);
    const MessengerMessage *message = index >= 0 ? BuddyMessageAt(user, index) : nullptr;
    char body[257];
    FEngSPrintf(body, sizeof(body), "%s", message != nullptr && message->Text != nullptr ? message->Text : "Not Present");
    char line[256];
    // The name and body share 256 bytes, so a long message loses its end here.
    FEngSPrintf(line, sizeof(line), " %s> %s", gSelectedUser.Name, body);
    for (char *c = line; *c != 0; c++)
        *c = (char)CharacterTable[(uint8_t)*c];
    AppendText(line);
}

// A group goes to all selected users in one call, a single user by name. A negative result is a
// refusal on the spot, shown at once; otherwise Sending stays set until OnMessageSent or until the
// player backs out.
void UIOnlineChatDialog::SendTyped(const char *text)
{
    char out[kSendLimit + 1];
    FEngSPrintf(out, sizeof(out), "%s", text);
    MessengerClient *client = Client();
    int result;
    if (gSelectedUser.GroupMember)
        result = MessengerSendToSelected(client, out, 1, OnMessageSent, this);
    else
        result = MessengerSendMessage(client, gSelectedUser.Name, out, OnMessageSent, this);
    if (result < 0)
        ShowMessengerError(PackageName, result);
    else
        Sending = 1;
}

void UIOnlineChatDialog::OnMessageSent(MessengerClient *, int, int result, void *argument)
{
    UIOnlineChatDialog *self = Live(argument);
    if (self == nullptr)
        return;
    self->Sending = 0;
    // After a message to a group the window closes, while a chat with one user stays open for the
    // next line. A cancelled send shows no error, because the player caused it by leaving.
    if (result == 0)
    {
        if (gSelectedUser.GroupMember)
            FEngSetScript(self->PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
    }
    else if (result == MESSENGER_CANCELLED)
        return;
    else if (result == MESSENGER_FULL)
        ShowDialogOneButtonLang(self->PackageName, "", FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kFullText);
    else
        ShowMessengerError(self->PackageName, result);
}

void UIOnlineChatDialog::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
    case FE_MESSAGE_UNDIM_COMPLETE:
        DrawView();
        FEngSetScript(PackageName, CurrentButton, "Highlight", true);
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    {
        const uint32_t pressed = object != nullptr ? object->NameHash : CurrentButton;
        if (pressed == OL_CHAT_WRITE)
        {
            // Ignores a press that follows too soon after the keyboard last opened: opened at
            // 10000, a press at 12000 does nothing and one at 13000 opens it. The unsigned
            // difference stays right when the clock wraps, and 0 means no opening time is
            // recorded.
            if ((uint32_t)(TheFrameClock.RealTime4000 - gFEKeyboardOpenTicks) >= kKeyboardWait ||
                gFEKeyboardOpenTicks == 0)
                OpenInput();
        }
        else if (pressed == OL_CHAT_COMPLAIN)
        {
            // Set before the push, because the form uses it both to dim this window and to undim
            // it on closing.
            gFeedbackReturnPackage = OL_MESSAGE_PACKAGE;
            FEngPushPackage(OL_FEEDBACK_PACKAGE, nullptr, 255, nullptr);
        }
        else if (pressed == OL_CHAT_CLOSE)
            NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
        break;
    }
    case FE_MESSAGE_PAD_BACK:
        if (Sending)
        {
            // The wait is cancelled before closing, so the send does not stay pending behind a
            // window that is gone.
            MessengerCancelWait(Client());
            Sending = 0;
        }
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
    {
        // Listed from right to left, so PAD_LEFT raises the index: from Close to Complain to
        // Write. The ends do not wrap, and a button that is not listed counts as Write.
        const uint32_t order[3] = {OL_CHAT_CLOSE, OL_CHAT_COMPLAIN, OL_CHAT_WRITE};
        int at = 0;
        while (at < 2 && order[at] != CurrentButton)
            at++;
        const int next = message == FE_MESSAGE_PAD_LEFT ? (at < 2 ? at + 1 : at) : (at > 0 ? at - 1 : at);
        if (next != at)
        {
            FEngSetScript(PackageName, CurrentButton, "UnHighlight", true);
            CurrentButton = order[next];
            FEngSetScript(PackageName, CurrentButton, "Highlight", true);
            FEngSetCurrentButton(PackageName, CurrentButton);
        }
        break;
    }
    case FE_MESSAGE_PAD_UP:
        // At an offset equal to LineCount the first line is already at the top. A history shorter
        // than the view does not scroll.
        if (ViewOffset < LineCount)
        {
            ViewOffset++;
            DrawView();
        }
        break;
    case FE_MESSAGE_PAD_DOWN:
        // The offset never scrolls below the view's height, where the last lines fill the window.
        if (ViewOffset > OL_CHAT_VIEW_LINES)
        {
            ViewOffset--;
            DrawView();
        }
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        HandleMouse();
        break;
    case FE_TEXT_ENTRY_DONE:
    {
        Root(PackageName, "UNDIM");
        const char *typed = GetTextInputBuffer(this);
        char line[OL_CHAT_INPUT_LENGTH + 64];
        FEngSPrintf(line, sizeof(line), "%s> %s", TheFEDatabase.GetPlayerName(), typed != nullptr ? typed : "");
        char sent[OL_CHAT_INPUT_LENGTH + 1];
        // The typed text is copied before anything else is done with it, and a missing buffer
        // counts as an empty text. The history line is added before the send, so it stays there
        // even when the send fails.
        FEngSPrintf(sent, sizeof(sent), "%s", typed != nullptr ? typed : "");
        AppendText(line);
        SendTyped(sent);
        break;
    }
    case FE_TEXT_ENTRY_CANCEL:
        // With a history to return to, cancelling brings it back over the prompt. With none there
        // is nothing to show, so the window closes.
        if (HistoryLength > 0)
        {
            Root(PackageName, "UNDIM");
            DrawView();
        }
        else
            FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        Root(OnlineMessengerCaller(), "UNDIM");
        Root(OL_FRIEND_DIALOGUE_PACKAGE, "UNDIM");
        Closing = 1;
        break;
    case FE_MESSAGE_TICK:
        if (Closing)
        {
            // Cleared before the pop, which may delete this screen.
            Closing = 0;
            FEngPopPackage(PackageName);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The complaint.

const char *gFeedbackReturnPackage = nullptr;

namespace
{
// One table of label hashes: descriptions at entries 10 to 16, names at 18 to 24.
const uint32_t kComplaintLabels[25] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xC33D7AE7u, 0xDC764D91u, 0xA403C822u, 0xC4C7EDBEu, 0xBAC0F186u, 0x10811591u, 0xD152ED92u,
    0,
    0xC91D620Fu, 0xA5B53F2Bu, 0x0A276384u, 0xA0C5D893u, 0xDBFF7776u, 0x1C775494u, 0x017B2522u,
};
enum : uint32_t
{
    kFeedbackHint = 0x3E10EAB2u,
    kSendingText = 0x5566D903u,
    kReportFailed = 0x04984589u,
    kReportSent = 0xA19617BDu,
};
} // namespace

uint32_t OnlineComplaintName(int n)
{
    // The names start at entry 18, so row 1 reads entry 18 and row 7 entry 24. Any other number
    // gives 0, no label.
    return n >= 1 && n <= OL_COMPLAINT_ROWS ? kComplaintLabels[n + 17] : 0;
}

uint32_t OnlineComplaintDescription(int n)
{
    // The descriptions start at entry 10, eight before the names, so row 1 reads entry 10 and row
    // 7 entry 16.
    return n >= 1 && n <= OL_COMPLAINT_ROWS ? kComplaintLabels[n + 9] : 0;
}

UIOnlineZJM_Feedback::UIOnlineZJM_Feedback(const FEScreenCreateData *data)
    : MenuScreen(data), List(data->PackageName, nullptr, "ScrollBar", true, false, false, false)
{
    Byte = 0;
    for (int n = 1; n <= OL_COMPLAINT_ROWS; n++)
    {
        char text[32], light[32];
        FEngSPrintf(text, sizeof(text), "option_name_%d", n);
        FEngSPrintf(light, sizeof(light), "High_Light_%d", n);
        // Each row joins its text and its highlight in one group, and the entry added with it
        // carries the row number from 1. That number is what ShowSelected and SendComplaint use to
        // find the labels, so items and entries must be added in pairs.
        FEHighlightGroup *row = new ("FEHighlightGroup") FEHighlightGroup();
        row->AddMember(FEngFindObjectByName(PackageName, text));
        row->Main = FEngFindObjectByName(PackageName, light);
        List.AddItem(row);
        List.AddEntry("", OnlineComplaintName(n), (uint32_t)n);
    }
    List.SelectIndex(0);
    FEngSetStringLabelByName(PackageName, "option_name_9", kFeedbackHint);
    FEngPrintfByName(PackageName, "Header_name", "%s", gSelectedUser.Name);
    ShowSelected();
    // A click on a row thus arrives as a button press and sends the complaint for it.
    List.ClickMessage = FE_MESSAGE_BUTTON_PRESSED;
    BackImage = FEngFindImageByName(PackageName, "UI_PC_BACK");
}

UIOnlineZJM_Feedback::~UIOnlineZJM_Feedback()
{
    // Reached with a dialog still up when the screen goes before the report's answer has come.
    if (WaitDialog != 0)
        DismissDialog(WaitDialog);
}

int UIOnlineZJM_Feedback::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// Must follow each change of selection, as the description, the highlight and the bar are not
// updated by the list alone. Without a current entry, row 1 is described.
void UIOnlineZJM_Feedback::ShowSelected()
{
    const int n = List.CurrentEntry != nullptr ? (int)List.CurrentEntry->UserValue : 1;
    FEngSetStringLabelByName(PackageName, "option_name_8", OnlineComplaintDescription(n));
    List.Refresh(true);
    List.ScrollBar.Update(OL_COMPLAINT_ROWS, OL_COMPLAINT_ROWS, n);
}

void UIOnlineZJM_Feedback::SendComplaint()
{
    const int n = List.CurrentEntry != nullptr ? (int)List.CurrentEntry->UserValue : 1;
    // A category without a text in the current language is sent without one (never as "(null)").
    const char *text = GetLanguageString(OnlineComplaintName(n));
    char type[128];
    FEngSPrintf(type, sizeof(type), "%s", text != nullptr ? text : "");
    // A negative result means the report did not go out, so the failure is shown at once and
    // Sending stays clear. Otherwise the wait dialog stays up until OnReportSent.
    if (LobbyPersona::Get().ReportPlayer(gSelectedUser.Name, type, OnReportSent, this) < 0)
    {
        ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kReportFailed);
        return;
    }
    Sending = 1;
    WaitDialog = ShowDialogMessageLang(PackageName, "animating", kSendingText, gSelectedUser.Name);
}

// Takes down the wait dialog before showing the result, and treats a missing event as a failure.
// If the form has closed in the meantime, nothing is touched.
int UIOnlineZJM_Feedback::OnReportSent(const LobbyEvent *event, void *argument)
{
    UIOnlineZJM_Feedback *self =
        FEngFindMenuScreen(OL_FEEDBACK_PACKAGE) == argument ? (UIOnlineZJM_Feedback *)argument : nullptr;
    if (self == nullptr)
        return 0;
    if (self->WaitDialog != 0)
        self->WaitDialog = DismissDialog(self->WaitDialog);
    self->Sending = 0;
    const bool failed = event == nullptr || event->Status != 0;
    ShowDialogOneButtonLang(self->PackageName, "", FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK,
                            failed ? kReportFailed : kReportSent);
    return 0;
}

void UIOnlineZJM_Feedback::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // While a report is under way, or after Back has started the closing, the player's input is
    // dropped. The tick and exit messages must still pass, or the form could never be popped.
    if (Sending && message != FE_DIALOG_OK && message != FE_MESSAGE_INIT_COMPLETE && message != FE_MESSAGE_TICK &&
        message != FE_MESSAGE_EXIT_COMPLETE)
        return;
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        SendComplaint();
        break;
    case FE_MESSAGE_PAD_BACK:
        // Used here as a lock, so that no complaint can be sent while the form is closing.
        Sending = 1;
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case FE_DIALOG_OK:
        // The result dialogs for success and failure both answer with this message, so either one
        // closes the form.
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        for (const char *package : {OnlineMessengerCaller(), OL_MESSENGER_OVERLAY_PACKAGE, OL_FRIEND_DIALOGUE_PACKAGE,
                                    gFeedbackReturnPackage})
            Root(package, "DIM");
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        if (message == FE_MESSAGE_PAD_UP)
            List.SelectPrev();
        else
            List.SelectNext();
        ShowSelected();
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        if (BackImage != nullptr && FEngIsMouseClickOver(BackImage))
            FEngSendMessageToPackage(FE_MESSAGE_PAD_BACK, PackageName);
        else
        {
            // The selection is compared before and after, so the description is redrawn only when
            // the mouse has changed it.
            ScrollerDatumNode *before = List.CurrentEntry;
            List.HandleMouse();
            if (List.CurrentEntry != before)
                ShowSelected();
        }
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        Closing = 1;
        break;
    case FE_MESSAGE_TICK:
        if (Closing)
        {
            Closing = 0;
            FEngPopPackage(PackageName);
            // After the pop only globals are used, as the screen may be gone. The opener is
            // undimmed, or the friend dialogue when none was named, and the name is then cleared
            // so that it does not carry over to the next opening.
            Root(gFeedbackReturnPackage != nullptr ? gFeedbackReturnPackage : OL_FRIEND_DIALOGUE_PACKAGE, "UNDIM");
            gFeedbackReturnPackage = nullptr;
        }
        break;
    default:
        break;
    }
}

namespace
{
MenuScreen *CreateFeedback(const FEScreenCreateData *data)
{
    return new ("UIOnlineZJM_Feedback") UIOnlineZJM_Feedback(data);
}
MenuScreen *CreateChatDialog(const FEScreenCreateData *data)
{
    return new ("UIOnlineChatDialog") UIOnlineChatDialog(data);
}
const FEScreenRow kChatScreens[] = {{OL_MESSAGE_PACKAGE, CreateChatDialog, 0x405},
                                    {OL_FEEDBACK_PACKAGE, CreateFeedback, 0}};
} // namespace

void RegisterOnlineChatScreens()
{
    // The row count is written out, so it has to grow with kChatScreens.
    FERegisterScreenRows(kChatScreens, 2);
}
