/*
 * Runs the messenger overlay, the friend dialogue over it, and the name search with its results
 * page. The screens are separate packages that work together through messages and shared globals:
 * gSelectedUser is the user being dealt with, the search globals carry the typed and the chosen
 * name, and gMessengerRefresh asks for the rows to be built again on a tick. Requests to the
 * messenger client end in static callbacks, which check that their screen is still up before
 * touching it. Normal closing takes two steps: a message sets a flag, then a tick pops the package
 * and tells the screen below.
 */
#include "fe/online/OnlineMessenger.h"
#include "fe/online/RankingsScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/online/OnlineMessages.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/FEKeyboard.h"
#include "feng/widgets/PCNavigationBar.h"
#include "net/lib/MessengerClient.h"
#include "net/lobby/LobbyChat.h"
#include "platform/Input.h"
#include "runstate/FrameClock.h"

#include <cstdio>
#include <cstring>

// Non-zero asks for a rebuild. The overlay and the friend dialogue both look at it on their ticks,
// and the overlay sets it back to 0 one tick after its own rebuild, so the dialogue has had a tick
// in which to see it.
int32_t gMessengerRefresh = 0;
// Written by the name entry and read by the overlay after the entry has closed. The entry takes 12
// characters, which fit with their terminator.
char gMessengerSearchName[16];
// Null when the results page was left without a choice; otherwise it points to sChosenName, not
// into the page's list.
const char *gMessengerSearchChosen = nullptr;
// While this is 1, the friend dialogue offers no invitation row, and the overlay shows the
// invitation icon only at 0.
uint8_t gMessengerHideInvitations = 0;

namespace
{

MessengerClient *RecordClient()
{
    return LobbyMessengerState::Get().Client();
}

// The package that opened the overlay, copied so that it does not depend on the caller's string.
// It is empty while no overlay is up, and Script() and InputMask() ignore an empty name, so they
// can be given it without a test.
char sCaller[64];

void ShowNavigationBar(bool show)
{
    if (PCNavigationBar *bar = GetNavigationBar())
    {
        if (show)
            bar->Show();
        else
            bar->Hide();
    }
}
// The chosen name must outlive the results page, whose list goes with it: the overlay reads the
// name after that page is popped.
char sChosenName[38];

constexpr const char *kDialogPackage = "";          // the dialog kind chosen by the text
constexpr const char *kWaitPackage = "animating";
constexpr const char *kGameRoomPackages[] = {OL_GAME_ROOM_PACKAGE, "UI_OLGameRoom_host.fng",
                                             "UI_OLGameRoom_client.fng"};
constexpr uint32_t kKeyboardWait = 3000; // 0.75 s of the real-time clock

// Language texts of the overlay.
enum : uint32_t
{
    kTitleObject = 0x64AFF8D3u,
    kTitleLabel = 0xB7F74A4Cu,
    kStatusOffline = 0x221E85B4u,
    kStatusInGame = 0x679FD4E9u,
    kStatusAt = 0x8D3EE1AFu,
    kStatusOnline = 0x02D32A79u,
    kSearchWait = 0x2F0CFB04u,
    kSearchNone = 0x8B207E1Au,
    kErrorFull = 0x9A58E01Cu,
    kErrorOther = 0x906B132Au,
    kImageSearch = 0xFA2CA290u,
    kImageGroupFlag = 0x69BA0836u,
    kImageBack = 0x69BA0837u,
    kImageContinue = 0x69BA0838u,
    kImageLeftTrigger = 0xCF6F0439u,
    kImageRightTrigger = 0xABA93D3Fu,
    kImageUp = 0x444969FDu,
    kImageDown = 0x444969FEu,
    kInviteIcon = 0x41E866A2u,
};

// Indexed by the overlay's Group, so the order must match the cases of MessengerGroupHolds().
const uint32_t kGroupLabels[OL_MESSENGER_GROUPS] = {0x8CAC9D6Au, 0xB204477Cu, 0x0B1B1FC4u, 0x7087CE45u, 0xF155AB34u};

// The client comes through a replaceable hook, RecordClient() by default. The result is null when
// the hook is null or returns null, so code that reads the client's members tests it first.
MessengerClient *Client()
{
    LobbyMessengerState::Get();
    return gOnlineMessengerClient != nullptr ? gOnlineMessengerClient() : nullptr;
}

// The unsigned difference stays right when the clock wraps: opened at 0xFFFFFF00 and asked at
// 0x100 gives 512 ticks, which is recent. Opened at 10000, the answer is true up to 12999 and
// false from 13000. An opening time of 0 means that no keyboard was opened.
bool KeyboardRecentlyOpened()
{
    return (uint32_t)(TheFrameClock.RealTime4000 - gFEKeyboardOpenTicks) < kKeyboardWait &&
           gFEKeyboardOpenTicks != 0;
}

// A null, empty or inactive package is skipped, so callers can name the caller or the game room
// without knowing whether it is there.
void Script(const char *package, const char *script)
{
    if (package != nullptr && package[0] != 0 && FEngIsPackageActive(package))
        FEngSetScript(package, OL_MESSENGER_ROOT, script, true);
}

// Used with 0 to shut a package off from input and with 255 to give the input back; absent
// packages are skipped as in Script().
void InputMask(const char *package, uint32_t mask)
{
    if (package != nullptr && package[0] != 0 && FEngIsPackageActive(package))
        FEngSetPackageControlMask(package, mask);
}

// Bit 0 stands for unread messages and bit 1 for waiting invitations, as the callers use them. The
// broadcast lets the screens follow the change.
void SetNotification(int bit, bool on)
{
    FEngSetMessengerFlag(bit, on);
    FEngBroadcastMessage(FE_MESSAGE_MESSENGER_CHANGED, 0);
}

// Row objects "PREFIX_%d".
FEObject *RowObject(const char *package, const char *format, int n)
{
    char name[32];
    FEngSPrintf(name, sizeof(name), format, n);
    return FEngFindObjectByName(package, name);
}

void BuildRows(FEScrollList &list, const char *package, const char *text, const char *highlight, int rows)
{
    // The page's objects are numbered from 1: with "option_%d" and 3 rows these are option_1 to
    // option_3. The text is a member of the group, and the highlight is its main object.
    for (int n = 1; n <= rows; n++)
    {
        FEHighlightGroup *row = new ("FEHighlightGroup") FEHighlightGroup();
        row->AddMember(RowObject(package, text, n));
        row->Main = RowObject(package, highlight, n);
        list.AddItem(row);
    }
}

uint32_t UserFlags(const MessengerBuddy *user)
{
    return user != nullptr && user->Record != nullptr ? user->Record->Flags : 0;
}

} // namespace

MessengerClient *(*gOnlineMessengerClient)() = RecordClient;

// Fills a snapshot of one user. With a null user or one without a record everything stays zero,
// including the name, which is why callers that must keep the name write it back afterwards.
void BuildMessengerUserInfo(MessengerUserInfo *info, MessengerBuddy *user)
{
    std::memset(info, 0, sizeof(*info));
    if (user == nullptr || user->Record == nullptr)
        return;
    const RosterRecord *record = user->Record;
    LobbyChat &chat = LobbyChat::Get();
    // The loop does not stop at a match, so with several invitations from the same user InviteGame
    // is the game of the last one found.
    for (int n = 0; n < kLobbyInvitesMax; n++)
    {
        const LobbyInvite *invite = chat.GetPendingInvite(n);
        if (invite != nullptr && NameCompare(invite->Name, record->Name) == 0)
        {
            info->InvitePending = 1;
            info->InviteGame = invite->GameId;
        }
    }
    info->InvitedByUs = chat.FindSentInvite(record->Name) != nullptr;
    info->Status = BuddyPresenceState(user);
    info->StatusOneFlag = info->Status == 1 && BuddyFlag(user, 13);
    info->OtherContact = BuddyIsPlain(user);
    info->Friend = BuddyIsFriend(user);
    info->RequestReceived = BuddyHasRequestIn(user);
    info->RequestSent = BuddyHasRequestOut(user);
    // A friend has no open request in this snapshot, so the screens need not weigh the three flags
    // against each other.
    if (info->Friend)
        info->RequestReceived = info->RequestSent = 0;
    info->GroupMember = BuddyIsSelected(user);
    info->Presence = BuddyPresence(user);
    info->Blocked = BuddyIsIgnored(user);
    info->PresenceIsFive = info->Presence == 5;
    info->PresenceIsOne = info->Presence == 1;
    info->FlagBit13 = BuddyFlag(user, 13);
    info->FlagBit12 = BuddyFlag(user, 12);
    info->FlagBit25 = BuddyFlag(user, 25);
    info->UnreadMessages = BuddyUnreadCount(user);
    info->Messages = BuddyMessageCount(user);
    info->InviteEvents = BuddyTakeEvents(user);
    info->LocationText = BuddyLocationText(user);
    // The snapshot holds the plain pointer to the user, while the name and the status texts are
    // copies in its own buffers. It is therefore built again after changes rather than kept for
    // long.
    info->User = user;
    FEngSPrintf(info->Name, sizeof(info->Name), "%s", record->Name);
    BuddyStatusText(user, info->StatusText);
    info->StatusText[sizeof(info->StatusText) - 1] = 0;
    BuddyExtraText(user, info->ExtraText, (int)sizeof(info->ExtraText));
}

// The groups overlap: a friend who is ignored appears in group 0, which takes everybody, and in
// group 3, but not among the friends of group 1. Group 2 takes requests in both directions.
bool MessengerGroupHolds(int group, MessengerBuddy *user)
{
    switch (group)
    {
    case 0:
        return true;
    case 1:
        return BuddyIsFriend(user) && !BuddyIsIgnored(user);
    case 2:
        return BuddyHasRequestIn(user) || BuddyHasRequestOut(user);
    case 3:
        return BuddyIsIgnored(user) != 0;
    case 4:
        return BuddyIsPlain(user) != 0;
    default:
        return false;
    }
}

void ShowMessengerError(const char *package, int code, uint32_t message)
{
    // The player's own cancelling needs no notice.
    if (code == MESSENGER_CANCELLED)
        return;
    uint32_t label = kErrorOther;
    // The special text for a full list is used only when the loaded language has it; otherwise the
    // general error text stands in.
    if (code == MESSENGER_FULL && FindLanguageString(kErrorFull) != nullptr)
        label = kErrorFull;
    // The same message is sent for both ways of closing the notice, so the screen that asked gets
    // one answer to handle.
    ShowDialogOneButtonLang(package, kDialogPackage, FE_LABEL_OK, message, message, label);
}

bool OpenOnlineMessenger(const char *callingPackage)
{
    // False when the overlay is already up or its package cannot be shown. The caller's name is
    // left as it was then, so an open overlay keeps its own caller.
    if (FEngIsPackageActive(OL_MESSENGER_OVERLAY_PACKAGE) || !FECanShowPackage(OL_MESSENGER_OVERLAY_PACKAGE))
        return false;
    // Must come before the push: the overlay's constructor already uses sCaller to shut off the
    // caller's input.
    FEngSPrintf(sCaller, sizeof(sCaller), "%s", callingPackage != nullptr ? callingPackage : "");
    return FEngPushPackage(OL_MESSENGER_OVERLAY_PACKAGE, nullptr, 255, nullptr);
}

const char *OnlineMessengerCaller()
{
    return sCaller;
}

// ---------------------------------------------------------------------------------------------
// The messenger overlay.

UIOnlineZJ_Messenger::UIOnlineZJ_Messenger(const FEScreenCreateData *data)
    : MenuScreen(data), List(data->PackageName, nullptr, "ScrollBar", true, false, false, false)
{
    Byte = 0;
    BuildRows(List, PackageName, "OPTION_NAME_%d", "HIGH_LIGHT_%d", OL_MESSENGER_ROWS);
    FEngSetStringLabel(PackageName, kTitleObject, kTitleLabel);
    Script(OL_GAME_ROOM_PACKAGE, "DIM");
    FEngSetScriptByName(PackageName, "option_header", "HIGHLIGHT", true);
    for (int n = 1; n <= OL_MESSENGER_STATUS_ROWS; n++)
    {
        if (FEObject *name = RowObject(PackageName, "OPTION_NAME_%d", n))
            FEngPrintfObject(name, "%s", "");
        if (FEObject *status = RowObject(PackageName, "STATUS_%d", n))
            FEngHideObject(status);
    }
    MessengerClient *client = Client();
    Unread = client != nullptr ? client->MessageCount : 0;
    // The unread flag is cleared when there is nothing to read, but not raised here.
    if (Unread == 0)
        SetNotification(0, false);
    BuildList(true);
    BuildTime = (int32_t)TheFrameClock.RealTime4000;
    // The caller and the game room stay on screen below the overlay, so their input is shut off
    // until the destructor gives it back.
    InputMask(sCaller, 0);
    InputMask(OL_GAME_ROOM_PACKAGE, 0);
    ShowNavigationBar(false);
    // A click on a row then arrives as a button press and takes the same path as accept.
    List.ClickMessage = FE_MESSAGE_BUTTON_PRESSED;
}

UIOnlineZJ_Messenger::~UIOnlineZJ_Messenger()
{
    if (WaitDialog != 0)
        DismissDialog(WaitDialog);
    // The caller must get its input back before sCaller is emptied below, because InputMask()
    // ignores an empty name. The room may be up under one of three package names, so the loop
    // tries them and the inactive ones are skipped.
    InputMask(sCaller, 255);
    for (const char *room : kGameRoomPackages)
        InputMask(room, 255);
    sCaller[0] = 0;
    ShowNavigationBar(true);
}

int UIOnlineZJ_Messenger::GetSoundEvent(uint32_t message, FEObject *, uint32_t, FEPackage *, int suggested)
{
    switch (message)
    {
    // Silent here because NotificationMessage() plays its own sounds for back and for the two
    // triggers; naming one here as well would sound twice.
    case FE_MESSAGE_PAD_BACK:
    case FE_PAD_LTRIGGER:
    case FE_PAD_RTRIGGER:
        return FE_SOUND_NONE;
    case FE_MESSAGE_PAD_LEFT:
        return FE_SOUND_LEFT;
    case FE_MESSAGE_PAD_RIGHT:
        return FE_SOUND_RIGHT;
    case OL_MSG_SEARCH:
        return FE_SOUND_SELECT;
    default:
        return FESoundEventNoLeftRight(suggested);
    }
}

// Draws the status icon and the group flag of one row. The icon is chosen by letting later tests
// overwrite earlier ones, so the order of the tests is the order of importance: blocked, request
// sent, unread mail, request received, invitation. A blocked user with 2 unread messages shows the
// mail icon, and a pending invitation replaces even that.
void UIOnlineZJ_Messenger::RenderRow(int row, MessengerBuddy *user)
{
    char name[32];
    FEngSPrintf(name, sizeof(name), "STATUS_%d", row);
    FEObject *status = FEngFindObjectByName(PackageName, name);
    // Hidden first, so that a row whose user needs no icon does not keep the one drawn for the
    // user before.
    if (status != nullptr)
        FEngHideObject(status);
    MessengerUserInfo info;
    BuildMessengerUserInfo(&info, user);
    const char *texture = nullptr;
    if (info.Blocked)
        texture = "UI_OLX_BLOCK";
    if (info.RequestSent)
        texture = "UI_OLX_Friend_List";
    if (info.UnreadMessages > 0)
    {
        texture = "UI_OLX_MAIL";
        // Remembered even when a later test replaces this row's icon: BuildList() uses it to show
        // the mail sign of the whole page.
        MailIcon = 1;
    }
    if (info.RequestReceived)
        texture = "UI_OLX_FRIEND";
    uint32_t hash = texture != nullptr ? bStringHash(texture) : 0;
    const uint32_t flags = UserFlags(user);
    // The bit tested here is the one named kFlagInvited further down. It counts as an invitation
    // only while FlagBit13 is clear; a pending lobby invitation counts either way.
    if (gMessengerHideInvitations == 0 && (info.InvitePending || ((flags & 0x400000u) && !info.FlagBit13)))
        hash = kInviteIcon;
    if (status != nullptr && hash != 0)
    {
        FEngSetTextureHash(status, hash);
        FEngShowObject(status);
    }
    FEngSPrintf(name, sizeof(name), "Group_Flag_%d", row);
    FEngSetScriptByName(PackageName, name, info.GroupMember ? "Show" : "Hide", true);
}

// Describes gSelectedUser, so that record must be rebuilt first. Presence 0 wins over everything
// and 5 has its own text with the location in it. Any other presence names the location when there
// is one, and is otherwise plainly online.
void UIOnlineZJ_Messenger::WriteStatusLine()
{
    const MessengerUserInfo &user = gSelectedUser;
    const char *location = user.LocationText != nullptr ? user.LocationText : "";
    char text[256];
    if (user.Presence == 0)
        FEngSPrintf(text, sizeof(text), "%s", GetLanguageString(kStatusOffline));
    else if (user.Presence == 5)
        FEngSPrintf(text, sizeof(text), GetLanguageString(kStatusInGame), location);
    else if (location[0] != 0)
        FEngSPrintf(text, sizeof(text), GetLanguageString(kStatusAt), location);
    else
        FEngSPrintf(text, sizeof(text), "%s", GetLanguageString(kStatusOnline));
    FEngPrintfByName(PackageName, "option_header(70)", "%s", text);
}

// Builds the list again from the sorted roster, keeping the users of the current group. With reset
// the selection goes to the first entry; without it the selection stays at the same index, as near
// as the new length allows.
void UIOnlineZJ_Messenger::BuildList(bool reset)
{
    MessengerClient *client = Client();
    if (client != nullptr)
        MessengerSortRoster(client);
    if (reset)
    {
        if (List.CurrentRow != nullptr)
            List.CurrentRow->SetScript(List.CurrentRow->UnHighlightScript, nullptr);
        FirstRow = 0;
    }
    FEngSetStringLabelByName(PackageName, "OPTION_HEADER", kGroupLabels[Group]);
    // Read before the entries are deleted below, since CurrentEntry points at one of them.
    const int keep = reset || List.CurrentEntry == nullptr ? 0 : List.EntryIndex(List.CurrentEntry);
    List.DeleteAllEntries();
    RowsShown = 0;
    EntryCount = 0;
    MailIcon = 0;
    NetSortedList *roster = client != nullptr ? RosterList(client->Roster) : nullptr;
    const int count = roster != nullptr ? NetListCount(roster) : 0;
    for (int n = 0; n < count && EntryCount < OL_MESSENGER_LIST_MAX; n++)
    {
        RosterRecord *record = (RosterRecord *)NetListGet(roster, n);
        // Records without a user object are passed over, as are users outside the current group.
        // EntryCount therefore counts accepted users and not roster places.
        if (record == nullptr || record->Buddy == nullptr || !MessengerGroupHolds(Group, record->Buddy))
            continue;
        List.AddEntry(record->Name, 0, (uint32_t)EntryCount);
        EntryCount++;
        if (EntryCount <= OL_MESSENGER_STATUS_ROWS)
            RenderRow(EntryCount, record->Buddy);
    }
    // Counts real users and leaves out the blanks added next, so zero is the test for an empty
    // group in the rest of this class.
    RowsShown = EntryCount;
    for (int n = EntryCount + 1; n <= OL_MESSENGER_STATUS_ROWS; n++)
    {
        if (FEObject *status = RowObject(PackageName, "STATUS_%d", n))
            FEngHideObject(status);
        if (n <= OL_MESSENGER_ROWS)
        {
            // Blank entries fill the page up to its row count, which clears names left from a
            // longer list. They are disabled, so accept does not open a dialogue for them.
            ScrollerDatumNode *blank = List.AddEntry("", 0, 0);
            if (blank != nullptr)
                blank->Enabled = 0;
        }
        char name[32];
        FEngSPrintf(name, sizeof(name), "Group_Flag_%d", n);
        FEngSetScriptByName(PackageName, name, "Hide", true);
    }
    // A placeholder for an empty group; WriteStatusLine() replaces it when a user is selected.
    FEngPrintfByName(PackageName, "option_header(70)", "%s", "---");
    if (RowsShown > 0)
    {
        // The kept index is limited to the last user. With index 7 kept and 5 users left, entry 4
        // is selected; with index 2 it stays 2.
        List.SelectIndex(reset ? 0 : (keep < RowsShown ? keep : RowsShown - 1));
        MessengerBuddy *user = client != nullptr ? MessengerFindBuddy(client, List.CurrentEntry->Text) : nullptr;
        BuildMessengerUserInfo(&gSelectedUser, user);
        WriteStatusLine();
    }
    List.Refresh(true);
    if (MailIcon)
    {
        FEngSetImageTexture(PackageName, "STATUS_12", bStringHash("UI_OLX_MAIL"));
        FEngShowByName(PackageName, "STATUS_12");
    }
    const char *groups = RowsShown > 0 ? "Show" : "Hide";
    FEngSetScriptByName(PackageName, "GROUP_FLAG_GROUP", groups, true);
    FEngSetScriptByName(PackageName, "CONTINUE_GROUP", groups, true);
}

void UIOnlineZJ_Messenger::Move(bool down)
{
    // The blank rows of an empty group must not take the selection.
    if (RowsShown == 0)
        return;
    // The step rebuilds the list's rows and moves its bar itself.
    const ScrollerDatumNode *window = List.FirstVisible;
    if (down)
        List.SelectNext();
    else
        List.SelectPrev();
    MessengerClient *client = Client();
    // The friend dialogue and the group keys work on gSelectedUser, so it has to follow the
    // selection at once.
    BuildMessengerUserInfo(&gSelectedUser,
                           client != nullptr && List.CurrentEntry != nullptr
                               ? MessengerFindBuddy(client, List.CurrentEntry->Text)
                               : nullptr);
    WriteStatusLine();
    // The rows' images follow the window: a step inside it leaves every row showing its user.
    if (List.FirstVisible == window)
        return;
    // Runs over the page's rows, not over the entries: when the entries end early, e stays null
    // and the remaining rows are still cleared. A disabled blank gives no user and is cleared in
    // the same way.
    int row = 1;
    for (ScrollerDatumNode *e = List.FirstVisible; row <= OL_MESSENGER_ROWS; row++)
    {
        MessengerBuddy *user = e != nullptr && e->Enabled && client != nullptr ? MessengerFindBuddy(client, e->Text)
                                                                                : nullptr;
        if (user != nullptr)
            RenderRow(row, user);
        else
        {
            if (FEObject *status = RowObject(PackageName, "STATUS_%d", row))
                FEngHideObject(status);
            char name[32];
            FEngSPrintf(name, sizeof(name), "Group_Flag_%d", row);
            FEngSetScriptByName(PackageName, name, "Hide", true);
        }
        if (e != nullptr)
            e = e->Next;
    }
}

// The friend dialogue for the selected row, or for a name the search found.
void UIOnlineZJ_Messenger::OpenFriendDialogue(const char *searchResult)
{
    MessengerClient *client = Client();
    char name[38] = {};
    if (searchResult != nullptr)
    {
        FEngSPrintf(name, sizeof(name), "%s", searchResult);
        // In the game room a found user is first added to the roster as a temporary one, and a
        // refusal ends the attempt with a notice. Elsewhere the dialogue opens with the name
        // alone.
        if (FEngIsPackageActive(OL_GAME_ROOM_PACKAGE))
        {
            const int result = MessengerAddTemporary(client, name, 1);
            if (result < 0)
            {
                ShowMessengerError(PackageName, result);
                return;
            }
        }
    }
    else
    {
        if (RowsShown == 0 || List.CurrentEntry == nullptr || !List.CurrentEntry->Enabled)
            return;
        FEngSPrintf(name, sizeof(name), "%s", List.CurrentEntry->Text);
        // The result is not looked at here: the row was built from the roster, so the name was
        // already known when it was listed.
        MessengerAddTemporary(client, name, 1);
    }
    BuildMessengerUserInfo(&gSelectedUser, client != nullptr ? MessengerFindBuddy(client, name) : nullptr);
    // Written after the rebuild, which leaves the name empty for a user the roster does not hold.
    // The friend dialogue finds its user by this name.
    FEngSPrintf(gSelectedUser.Name, sizeof(gSelectedUser.Name), "%s", name);
    FEngPushPackage(OL_FRIEND_DIALOGUE_PACKAGE, nullptr, 255, nullptr);
}

void UIOnlineZJ_Messenger::RunSearch(const char *name)
{
    FEngSPrintf(gMessengerSearchName, sizeof(gMessengerSearchName), "%s", name);
    MessengerClient *client = Client();
    const int result = MessengerSearch(client, gMessengerSearchName, OnSearchDone, this);
    // A negative result means that no search was started, so no answer would come to close a wait
    // dialog.
    if (result < 0)
    {
        ShowMessengerError(PackageName, result);
        return;
    }
    WaitDialog = ShowDialogMessageLang(PackageName, kWaitPackage, kSearchWait);
}

// Ends a search. The argument is compared with the overlay now on screen before it is used,
// because the player may have closed the overlay in the meantime. The wait dialog goes first, so
// that the error, the results page or the notice of an empty result does not come up under it.
void UIOnlineZJ_Messenger::OnSearchDone(MessengerClient *client, int, int result, void *argument)
{
    UIOnlineZJ_Messenger *self = (UIOnlineZJ_Messenger *)argument;
    if (FEngFindMenuScreen(OL_MESSENGER_OVERLAY_PACKAGE) != self)
        return; // the overlay closed while the search ran
    if (self->WaitDialog != 0)
        self->WaitDialog = DismissDialog(self->WaitDialog);
    if (result < 0)
    {
        ShowMessengerError(self->PackageName, result);
        return;
    }
    const char *first = MessengerSearchResult(client, 0);
    if (first != nullptr && first[0] != 0)
        FEngPushPackage(OL_FIND_RESULTS_PACKAGE, nullptr, 255, nullptr);
    else
        ShowDialogOneButtonLang(self->PackageName, kDialogPackage, FE_LABEL_OK, 0, 0, kSearchNone);
}

void UIOnlineZJ_Messenger::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // The overlay goes at once, without animation or messages to the caller; the destructor still
    // gives the input back.
    if (message == FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG)
    {
        FEngPopPackage(PackageName);
        return;
    }
    // While the challenge page is up the overlay ignores input. It still needs the ticks, the end
    // of animations and the accepted answer, which lead to its own closing.
    if (FEngIsPackageActive(OL_CHALLENGE_PACKAGE) && message != FE_MESSAGE_UNDIM_COMPLETE &&
        message != OL_MSG_CHALLENGE_ACCEPTED && message != FE_MESSAGE_TICK && message != FE_MESSAGE_EXIT_COMPLETE)
        return;
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        Script(sCaller, "DIM");
        Script(OL_GAME_ROOM_PACKAGE, "DIM");
        BuildList(true);
        UpdateMessengerIcons();
        InputScriptSignal("olmessenger");
        break;
    case FE_MESSAGE_UNDIM_COMPLETE:
        // The highlight is set again once the overlay is undimmed, provided a real user is
        // selected.
        if (RowsShown > 0 && List.CurrentRow != nullptr)
            List.CurrentRow->SetScript(List.CurrentRow->HighlightScript, nullptr);
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        // A press while the friend dialogue is already up must not push a second one.
        if (!FEngIsPackageActive(OL_FRIEND_DIALOGUE_PACKAGE))
            OpenFriendDialogue(nullptr);
        break;
    case OL_MSG_SEARCH_CHOSEN:
        if (gMessengerSearchChosen != nullptr && gMessengerSearchChosen[0] != 0)
            OpenFriendDialogue(gMessengerSearchChosen);
        break;
    case FE_PAD_LTRIGGER:
    case FE_PAD_RTRIGGER:
        // Steps round the groups. Going left adds one less than the number of groups instead of
        // subtracting 1, so the value cannot go below zero: with 5 groups, left from 0 gives (0 +
        // 4) % 5 = 4, and right from 4 gives 0.
        Group = (Group + (message == FE_PAD_LTRIGGER ? OL_MESSENGER_GROUPS - 1 : 1)) % OL_MESSENGER_GROUPS;
        BuildList(true);
        FEPlaySoundId(message == FE_PAD_LTRIGGER ? 8 : 9);
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        Move(message == FE_MESSAGE_PAD_DOWN);
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
        if (RowsShown > 0 && List.CurrentEntry != nullptr)
        {
            MessengerClient *client = Client();
            const bool member = gSelectedUser.GroupMember != 0;
            // Right works as a switch, adding a user outside the group and removing a member; left
            // can only remove. Membership is read from gSelectedUser, which the rebuild below
            // refreshes for the next press.
            if (message == FE_MESSAGE_PAD_RIGHT && !member)
                MessengerSelect(client, List.CurrentEntry->Text);
            else if (member)
                MessengerUnselect(client, List.CurrentEntry->Text);
            BuildList(false);
        }
        break;
    case FE_MESSAGE_PAD_BACK:
        FEPlaySoundId(75);
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        Script(OL_GAME_ROOM_PACKAGE, "UNDIM");
        Script(sCaller, "UNDIM");
        // The package is not popped from inside its own message: the next tick does that and tells
        // the caller.
        Closing = 1;
        break;
    case OL_MSG_SEARCH:
        // SearchOpen stops a second entry page while the first is up, and the keyboard test drops
        // a request that follows too soon after a keyboard was opened.
        if (SearchOpen || KeyboardRecentlyOpened())
            break;
        SearchOpen = 1;
        FEngPushPackage(OL_SEARCH_PACKAGE, nullptr, 255, nullptr);
        break;
    case OL_MSG_SEARCH_NAME:
        // The entry page has popped itself before sending this, so a new search may be opened from
        // here on.
        SearchOpen = 0;
        RunSearch(gMessengerSearchName);
        break;
    case FE_TEXT_ENTRY_CANCEL:
        Script(PackageName, "UNDIM");
        SearchOpen = 0;
        break;
    case FE_TEXT_ENTRY_DONE:
    {
        Script(PackageName, "UNDIM");
        const char *typed = GetTextInputBuffer(this);
        if (typed != nullptr && typed[0] != 0)
            RunSearch(typed);
        SearchOpen = 0;
        break;
    }
    case OL_MSG_CHALLENGE_ACCEPTED:
        // The tick that closes the overlay passes this on to the caller as a wish to join.
        ChallengeAccepted = 1;
        Closing = 1;
        break;
    case FE_MESSAGE_MOUSE_NEWS:
    {
        struct Click
        {
            uint32_t Image;
            uint32_t Message;
            const char *Blink;
        };
        // The page's buttons are turned into the pad messages they stand for, so mouse and pad
        // share one handling. The third member names the script object that blinks; null means
        // that an image blinks instead.
        const Click clicks[] = {
            {kImageSearch, OL_MSG_SEARCH, "MESS_SEARCH"},   {kImageGroupFlag, FE_MESSAGE_PAD_RIGHT, "GROUP_FLAG"},
            {kImageBack, FE_MESSAGE_PAD_BACK, "BACK"},      {kImageContinue, FE_MESSAGE_PAD_ACCEPT, "CONTINUE"},
            {kImageLeftTrigger, FE_PAD_LTRIGGER, nullptr}, {kImageRightTrigger, FE_PAD_RTRIGGER, nullptr},
            {kImageUp, FE_MESSAGE_PAD_UP, nullptr},         {kImageDown, FE_MESSAGE_PAD_DOWN, nullptr},
        };
        for (const Click &click : clicks)
        {
            FEObject *image = FEngFindImage(PackageName, click.Image);
            if (image == nullptr || !FEngIsMouseClickOver(image))
                continue;
            if (click.Blink != nullptr)
                FEngSetScriptByName(PackageName, click.Blink, "Blink", true);
            else
                FEngSetScript(PackageName, click.Image == kImageLeftTrigger || click.Image == kImageRightTrigger
                                           ? kImageUp
                                           : click.Image,
                              "Blink", true);
            // The return lets one click work on one button, even where images overlap, and keeps
            // it from the list.
            FEngSendMessageToPackage(click.Message, PackageName);
            return;
        }
        if (RowsShown > 0)
        {
            // The entry before and after is compared because the list handles the click itself.
            // The record and the status line are rebuilt only when the selection really moved.
            ScrollerDatumNode *before = List.CurrentEntry;
            List.HandleMouse();
            if (List.CurrentEntry != before && List.CurrentEntry != nullptr)
            {
                MessengerClient *client = Client();
                BuildMessengerUserInfo(&gSelectedUser,
                                       client != nullptr ? MessengerFindBuddy(client, List.CurrentEntry->Text) : nullptr);
                WriteStatusLine();
            }
        }
        break;
    }
    case FE_MESSAGE_TICK:
    {
        MessengerClient *client = Client();
        RosterSize = client != nullptr && client->Roster != nullptr ? NetListCount(RosterList(client->Roster)) : 0;
        Unread = client != nullptr ? client->MessageCount : 0;
        if (Unread == 0 && (gFEMessengerFlags & 1))
            SetNotification(0, false);
        // Repeated on every tick, because InputMask() skips inactive packages: a game room that
        // comes up after the overlay would otherwise take input below it.
        for (const char *room : kGameRoomPackages)
            InputMask(room, 0);
        // Clears the request one tick late. On the first tick the list is rebuilt and
        // RebuiltLastFrame set, while gMessengerRefresh stays raised for the friend dialogue; on
        // the second it is cleared before the test below, so the list is not rebuilt again.
        if (RebuiltLastFrame)
        {
            gMessengerRefresh = 0;
            RebuiltLastFrame = 0;
        }
        if (gMessengerRefresh)
        {
            BuildList(false);
            RebuiltLastFrame = 1;
        }
        if (Closing)
        {
            Closing = 0;
            // The pop ends this screen, and its destructor empties sCaller. The caller's name and
            // the accepted mark are therefore copied first, and nothing of the object is used
            // afterwards.
            char caller[sizeof(sCaller)];
            FEngSPrintf(caller, sizeof(caller), "%s", sCaller);
            const bool accepted = ChallengeAccepted != 0;
            FEngPopPackage(PackageName);
            if (caller[0] != 0)
            {
                // The wish to join is sent before the news that the messenger has closed.
                if (accepted)
                    FEngSendMessageToPackage(FE_MESSAGE_JOIN_INVITATION, caller);
                FEngSendMessageToPackage(OL_MSG_MESSENGER_CLOSED, caller);
            }
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The friend dialogue.

namespace
{

enum : uint32_t
{
    kSendMessageUnreadGroup = 0x2C248265u,
    kSendMessageUnread = 0x748BC8B9u,
    kSendMessageGroup = 0xB8ED90F3u,
    kSendMessage = 0x12107FFEu,
    kFriendRemove = 0xAB6C5A1Eu,
    kFriendWithdraw = 0xE59BFB1Eu,
    kFriendAnswer = 0xF8BCEE28u,
    kFriendRequest = 0x333F7902u,
    kViewCareer = 0x9633E6C2u,
    kUnblock = 0x452383E7u,
    kBlock = 0x308DB484u,
    kComplain = 0x6353F07Eu,
    kAskRemove = 0xCD787311u,
    kButtonYes = 0xF770u,
    kButtonNo = 0x61Cu,
    kRemoveRefused = 0x713B9C46u,
    kWithdrawWait = 0x4B14AF4Eu,
    kDeclineButton = 0x2C119933u,
    kAcceptButton = 0x4F876B6Fu,
    kRequestWait = 0xA948A646u,
    kAskUnblock = 0x121F05D4u,
    kBlockWait = 0x78300EBFu,
    kAskBlock = 0x8D0A8371u,
    kNoRequest = 0x2106E2FEu,
    kAcceptWait = 0x91070FF2u,
    kDeclineWait = 0xC744B7ABu,
    kBlockAnswerWait = 0x7F1025E7u,
    kUnblockWait = 0xA33AA702u,
    kBlockFull = 0xD7A26411u,
    kBlocked = 0x10600AA4u,
    kUnblocked = 0xA4B092EEu,
    kNoGameRoom = 0xD831EAB3u,
    kRevokeWait = 0xED8E446Bu,
    kNotInGame = 0x97B25A02u,
    kInGameElsewhere = 0xA4CA09C8u,
    kInviteFull = 0xE973EA37u,
    kInviteTooMany = 0x89E3B31Fu,
    kInviteRefused = 0x02AD727Fu,
    kInviteObject = 0x4B4E3889u,
    kCancelInviteText = 0x5632D96Du,
    kSendInviteText = 0x3438B351u,
    kInviteLabel = 0x6729A51Eu,
    kAnswerInviteLabel = 0xC48A4103u,
};

// What a row of the friend dialogue does. The code travels as the row's UserValue and comes back
// to RunAction(), so it does not depend on where the row stands.
enum
{
    kActionMessage = 0,
    kActionInvite = 1,
    kActionFriend = 2,
    kActionCareer = 3,
    kActionBlock = 4,
    kActionComplain = 5,
};

constexpr uint32_t kFlagInvited = 0x400000u; // the user invited us
constexpr uint32_t kFlagInviteOut = 0x20000u; // our invitation to the user is outstanding

// Gives back the callback's argument only while it is the friend dialogue now on screen, and null
// otherwise. The pointer is compared and not followed, so a dialogue that closed before the answer
// came does no harm.
UIOnlineZJM_Options *LiveOptions(void *argument)
{
    MenuScreen *screen = FEngFindMenuScreen(OL_FRIEND_DIALOGUE_PACKAGE);
    return screen == argument ? (UIOnlineZJM_Options *)argument : nullptr;
}

// Looks the user up by name instead of using the pointer in the record, as the roster may have
// changed since the record was built. Null when the roster no longer holds the user.
MessengerBuddy *SelectedBuddy()
{
    MessengerClient *client = Client();
    return client != nullptr ? MessengerFindBuddy(client, gSelectedUser.Name) : nullptr;
}

// Rebuilds the selected user's record, keeping the name (a user not in the roster keeps it too).
void RebuildSelected()
{
    char name[sizeof(gSelectedUser.Name)];
    FEngSPrintf(name, sizeof(name), "%s", gSelectedUser.Name);
    BuildMessengerUserInfo(&gSelectedUser, SelectedBuddy());
    FEngSPrintf(gSelectedUser.Name, sizeof(gSelectedUser.Name), "%s", name);
}

// Every received invitation from the user answered (declined); the waiting flag follows.
void DeclineInvitationsFrom(const char *name)
{
    LobbyChat &chat = LobbyChat::Get();
    // Runs from the last place down, so that an answered invitation dropping out would not move
    // the ones still to be visited.
    for (int n = kLobbyInvitesMax - 1; n >= 0; n--)
    {
        const LobbyInvite *invite = chat.GetPendingInvite(n);
        if (invite != nullptr && NameCompare(invite->Name, name) == 0)
            chat.AnswerInvite(invite->Name, invite->GameId, 1);
    }
    // An empty first place is taken to mean that no invitation from anybody is left.
    if (chat.GetPendingInvite(0) == nullptr)
        SetNotification(1, false);
}

} // namespace

UIOnlineZJM_Options::UIOnlineZJM_Options(const FEScreenCreateData *data)
    : MenuScreen(data), List(data->PackageName, "scroll_area", "scrollbar", true, false, false, false)
{
    Byte = 0;
    Script(OL_MESSENGER_OVERLAY_PACKAGE, "DIM");
    InputMask(OL_MESSENGER_OVERLAY_PACKAGE, 0);
    BuildRows(List, PackageName, "option_%d", "HIGH_LIGHT_%d", OL_FRIEND_ROWS);
    // The rows depend on gSelectedUser, which the opener must have filled before pushing this
    // package.
    BuildActions();
    FEngPrintfByName(PackageName, "OPTION_NAME_1", "%s", gSelectedUser.Name);
    InputMask(sCaller, 0);
    ShowNavigationBar(false);
    List.ClickMessage = FE_MESSAGE_BUTTON_PRESSED;
    BackImage = FEngFindImageByName(PackageName, "UI_PC_BACK");
}

UIOnlineZJM_Options::~UIOnlineZJM_Options()
{
    Destroyed = 1;
    DismissWait();
    // Given back here as well as on the closing tick, so the overlay also recovers when a lost
    // connection pops the dialogue directly.
    InputMask(OL_MESSENGER_OVERLAY_PACKAGE, 255);
}

int UIOnlineZJM_Options::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// One handle is kept, so a wait dialog still up is dismissed before the next replaces it.
void UIOnlineZJM_Options::Wait(uint32_t label)
{
    DismissWait();
    WaitDialog = ShowDialogMessageLang(PackageName, kWaitPackage, label, gSelectedUser.Name);
}

void UIOnlineZJM_Options::DismissWait()
{
    if (WaitDialog != 0)
        WaitDialog = DismissDialog(WaitDialog);
}

// Decides whether the dialogue has an invitation row, and with which text. False leaves the text
// empty and the row out, as for a blocked user or a group member. It also labels the page's invite
// button, so row and button agree.
bool UIOnlineZJM_Options::GetInviteOption(char text[32])
{
    text[0] = 0;
    const MessengerUserInfo &user = gSelectedUser;
    if (gMessengerHideInvitations == 1 || user.Blocked || user.GroupMember)
        return false;
    const uint32_t flags = UserFlags(user.User);
    uint32_t label = 0;
    if (FEngIsPackageActive(OL_GAME_ROOM_PACKAGE))
    {
        // In the game room an outstanding invitation can be taken back, whether the lobby or the
        // roster flag reports it. A new one needs FlagBit13 set and no invitation waiting from
        // that user.
        if ((flags & kFlagInviteOut) || user.InvitedByUs)
        {
            FEngSetStringLabel(PackageName, kInviteObject, FEHashUpper("Cancel Invite"));
            label = kCancelInviteText;
        }
        else
        {
            if (!user.FlagBit13 || user.InvitePending)
                return false;
            FEngSetStringLabel(PackageName, kInviteObject, FEHashUpper("Send Invite"));
            label = kSendInviteText;
        }
    }
    else
    {
        // Outside the game room a user who invited us while FlagBit13 is set gets no row. The
        // other cases choose between answering and inviting.
        if ((flags & kFlagInvited) && user.FlagBit13)
            return false;
        label = (flags & kFlagInvited) || user.InvitePending ? kAnswerInviteLabel : kInviteLabel;
        FEngSetStringLabel(PackageName, kInviteObject, label);
    }
    // The size is written out because an array parameter is really a pointer, and sizeof would
    // give the pointer's size.
    FEngSPrintf(text, 32, "%s", GetLanguageString(label));
    return true;
}

// Builds the rows from gSelectedUser. A blocked user who is no friend gets three: career, unblock
// and complain. The message, invitation and friend rows are left out while the block lasts.
void UIOnlineZJM_Options::BuildActions()
{
    const MessengerUserInfo &user = gSelectedUser;
    List.DeleteAllEntries();
    ActionCount = 0;
    // Keeps Actions[] in step with the list: the same code goes into both at the same position.
    auto add = [&](int code, uint32_t label, const char *text) {
        List.AddEntry(text, label, (uint32_t)code);
        Actions[ActionCount++] = code;
    };
    if (!user.Blocked)
    {
        const uint32_t label = user.UnreadMessages > 0 ? (user.GroupMember ? kSendMessageUnreadGroup : kSendMessageUnread)
                                                       : (user.GroupMember ? kSendMessageGroup : kSendMessage);
        add(kActionMessage, label, "");
    }
    char invite[32];
    if (GetInviteOption(invite))
        add(kActionInvite, 0, invite);
    if (!user.Blocked)
    {
        // The order of these tests is repeated in RunAction(), which must take the same branch as
        // the text the player saw.
        const uint32_t label = user.Friend ? kFriendRemove
                               : user.RequestSent ? kFriendWithdraw
                               : user.RequestReceived ? kFriendAnswer
                                                      : kFriendRequest;
        add(kActionFriend, label, "");
    }
    add(kActionCareer, kViewCareer, "");
    add(kActionBlock, user.Blocked ? kUnblock : kBlock, "");
    if (!user.Friend)
        add(kActionComplain, kComplain, "");
    // Unused rows get the code -1 and a disabled entry, which accept passes over.
    for (int n = ActionCount; n < OL_FRIEND_ROWS; n++)
    {
        Actions[n] = -1;
        if (ScrollerDatumNode *blank = List.AddEntry("", 0, 0))
            blank->Enabled = 0;
    }
    // A rebuild takes the selection back to the first row.
    List.SelectIndex(0);
    List.Refresh(true);
}

void UIOnlineZJM_Options::OpenChallenge()
{
    RebuildSelected();
    // While this is set the dialogue ignores input; the end of the undim animation clears it.
    ChildOpen = 1;
    FEngPushChildPackage(OL_CHALLENGE_PACKAGE, PackageName, 255, nullptr);
}

void UIOnlineZJM_Options::SendOrWithdrawInvite()
{
    // The state may have changed since the rows were built, so the decision below uses a fresh
    // record.
    RebuildSelected();
    const MessengerUserInfo &user = gSelectedUser;
    const uint32_t flags = UserFlags(user.User);
    if (!FEngIsPackageActive(OL_GAME_ROOM_PACKAGE))
    {
        ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kNoGameRoom);
        return;
    }
    if (user.InvitedByUs || (flags & kFlagInviteOut))
    {
        FEngSendMessageToPackage(OL_MSG_INVITE_CHANGED, OL_GAME_ROOM_PACKAGE);
        // Two ways to take an invitation back. With FlagBit13 set the lobby withdraws it and the
        // dialogue closes at once; otherwise the messenger is asked, and OnInviteRevoked() closes
        // the dialogue when the answer comes.
        if (user.FlagBit13)
        {
            LobbyChat::Get().WithdrawInvite(user.Name);
            gMessengerRefresh = 1;
            FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
            return;
        }
        const int result = MessengerAnswerInvite(Client(), user.Name, 2, OnInviteRevoked, this);
        if (result < 0)
            ShowMessengerError(PackageName, result, FE_DIALOG_OK);
        else
            Wait(kRevokeWait);
        return;
    }
    if (!user.FlagBit13)
    {
        ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kNotInGame);
        gMessengerRefresh = 1;
        return;
    }
    if (user.Presence == 5)
    {
        ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kInGameElsewhere);
        return;
    }
    const int result = LobbyChat::Get().SendInvite(user.Name);
    // Three refusals have their own notice, and its OK closes the dialogue. Any other result
    // starts the closing animation and asks for a rebuild.
    if (result == -13)
        ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kInviteFull, user.Name);
    else if (result == -16)
        ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kInviteTooMany);
    else if (result == -14)
        ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kInviteRefused);
    else
    {
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        gMessengerRefresh = 1;
    }
}

void UIOnlineZJM_Options::RunAction(int code)
{
    const MessengerUserInfo &user = gSelectedUser;
    MessengerClient *client = Client();
    switch (code)
    {
    case kActionMessage:
        if (!KeyboardRecentlyOpened())
            FEngPushChildPackage(OL_MESSAGE_PACKAGE, PackageName, 255, nullptr);
        break;
    case kActionInvite:
        // An invitation from the user is answered on the challenge page; without one, the same row
        // sends ours or takes it back.
        if ((UserFlags(user.User) & kFlagInvited) || user.InvitePending)
            OpenChallenge();
        else
            SendOrWithdrawInvite();
        break;
    case kActionFriend:
        if (user.Friend)
        {
            if (LobbyMessengerState::Get().Closing[0] != 0 && !FEngIsPackageActive(OL_GAME_ROOM_PACKAGE))
                ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kRemoveRefused);
            else
                ShowDialogTwoButtonLang(PackageName, kDialogPackage, kButtonYes, kButtonNo, 5, 0, 0, 0, kAskRemove);
        }
        else if (user.RequestSent)
        {
            const int result = MessengerAnswerFriend(client, user.Name, 2, OnGeneric, this);
            if (result < 0)
                ShowMessengerError(PackageName, result, FE_DIALOG_OK);
            else
                Wait(kWithdrawWait);
        }
        else if (user.RequestReceived)
            ShowDialogThreeButtonLang(PackageName, "3button", kBlock, kDeclineButton, kAcceptButton,
                                      10, 3, 2, 0, 0, kFriendAnswer);
        else if (!user.Blocked)
        {
            const int result = MessengerRequestFriend(client, user.Name, OnFriendRequested, this);
            if (result < 0)
                ShowMessengerError(PackageName, result, FE_DIALOG_OK);
            else
                Wait(kRequestWait);
        }
        break;
    case kActionCareer:
        ChildOpen = 1;
        FEngPushChildPackage(OL_VIEW_CAREER_PACKAGE, PackageName, 255, nullptr);
        break;
    case kActionBlock:
        if (user.Blocked)
            ShowDialogTwoButtonLang(PackageName, kDialogPackage, kButtonYes, kButtonNo, 9, 0, 0, 0, kAskUnblock,
                                    user.Name);
        else if (user.RequestReceived)
        {
            const int result = MessengerAnswerFriend(client, user.Name, 3, OnGeneric, this);
            if (result < 0)
                ShowMessengerError(PackageName, result, FE_DIALOG_OK);
            else
                Wait(kBlockWait);
        }
        else
            ShowDialogTwoButtonLang(PackageName, kDialogPackage, kButtonYes, kButtonNo, 8, 0, 0, 0, kAskBlock,
                                    user.Name);
        break;
    case kActionComplain:
        ChildOpen = 1;
        FEngPushPackage(OL_FEEDBACK_PACKAGE, nullptr, 255, nullptr);
        break;
    default:
        break;
    }
}

// Removes the friend along with what is left between the two: our invitation, theirs, and the
// messages. The messages are deleted before the removal, because SelectedBuddy() needs the user to
// be in the roster still.
void UIOnlineZJM_Options::RemoveFriend()
{
    // While this is set the tick does not add the user back as a temporary one.
    Removing = 1;
    LobbyChat &chat = LobbyChat::Get();
    chat.WithdrawInvite(gSelectedUser.Name);
    DeclineInvitationsFrom(gSelectedUser.Name);
    if (MessengerBuddy *user = SelectedBuddy())
        BuddyDeleteMessages(user, 0);
    MessengerRemove(Client(), gSelectedUser.Name, MESSENGER_ADD_FRIEND, nullptr, nullptr);
    MessengerDropTemporary(Client(), gSelectedUser.Name);
    Removing = 0;
    gMessengerRefresh = 1;
    FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
}

void UIOnlineZJM_Options::ActionMessage(uint32_t message)
{
    const MessengerUserInfo &user = gSelectedUser;
    MessengerClient *client = Client();
    // Common end of the requests: a negative result is shown as an error, and otherwise the wait
    // dialog stays up until the callback dismisses it.
    auto run = [&](int result, uint32_t wait) {
        if (result < 0)
            ShowMessengerError(PackageName, result, FE_DIALOG_OK);
        else if (wait != 0)
            Wait(wait);
    };
    // Messages 2 to 4 answer a friend request that may have been withdrawn while the question was
    // on screen, so it is looked at again before anything is sent.
    if (message >= 2 && message <= 4 && !user.RequestReceived)
    {
        ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kNoRequest);
        return;
    }
    switch (message)
    {
    case 2:
        run(MessengerAnswerFriend(client, user.Name, 0, OnGeneric, this), kAcceptWait);
        break;
    case 3:
        run(MessengerAnswerFriend(client, user.Name, 1, OnGeneric, this), kDeclineWait);
        break;
    case 4:
        run(MessengerAnswerFriend(client, user.Name, 3, OnBlocked, this), kBlockAnswerWait);
        break;
    case 5:
        RemoveFriend();
        break;
    case 6:
        DismissWait();
        break;
    case 7:
    case 11:
        // Voice chat has no screen in this game.
        break;
    case 8:
        run(MessengerIgnore(client, user.Name, OnBlocked, this), kBlockWait);
        break;
    case 9:
        run(MessengerUnignore(client, user.Name, OnUnblocked, this), kUnblockWait);
        break;
    case 10:
        ShowDialogTwoButtonLang(PackageName, kDialogPackage, kButtonYes, kButtonNo, 4, 0, 0, 0, kAskBlock, user.Name);
        break;
    default:
        break;
    }
}

void UIOnlineZJM_Options::OnGeneric(MessengerClient *, int, int result, void *argument)
{
    // Set before the check, so the overlay shows the new state even when the dialogue has closed
    // in the meantime.
    gMessengerRefresh = 1;
    UIOnlineZJM_Options *self = LiveOptions(argument);
    if (self == nullptr)
        return;
    self->DismissWait();
    if (result < 0)
        ShowMessengerError(self->PackageName, result, FE_DIALOG_OK);
    else
        FEngSetScript(self->PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
}

void UIOnlineZJM_Options::OnBlocked(MessengerClient *, int, int result, void *argument)
{
    UIOnlineZJM_Options *self = LiveOptions(argument);
    if (self == nullptr)
    {
        // By now gSelectedUser may name another user, so nothing is done to it here; only the rows
        // are refreshed.
        gMessengerRefresh = 1;
        return;
    }
    self->DismissWait();
    // A refusal took the block back from the roster: the overlay's rows show that again.
    if (result < 0)
        gMessengerRefresh = 1;
    if (result == MESSENGER_FULL)
        ShowDialogOneButtonLang(self->PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK,
                                kBlockFull);
    else if (result < 0)
        ShowMessengerError(self->PackageName, result, FE_DIALOG_OK);
    else
    {
        // A successful block also declines the user's invitations and deletes the messages. OK of
        // the notice below sends FE_DIALOG_OK, which closes the dialogue.
        DeclineInvitationsFrom(gSelectedUser.Name);
        if (MessengerBuddy *user = SelectedBuddy())
            BuddyDeleteMessages(user, 0);
        ShowDialogOneButtonLang(self->PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kBlocked, gSelectedUser.Name,
                                gSelectedUser.Name);
        SetNotification(0, false);
        gMessengerRefresh = 1;
    }
}

void UIOnlineZJM_Options::OnUnblocked(MessengerClient *, int, int result, void *argument)
{
    UIOnlineZJM_Options *self = LiveOptions(argument);
    if (self == nullptr)
        return;
    self->DismissWait();
    if (result < 0)
        ShowMessengerError(self->PackageName, result, FE_DIALOG_OK);
    else
    {
        ShowDialogOneButtonLang(self->PackageName, kDialogPackage, FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kUnblocked, gSelectedUser.Name);
        gMessengerRefresh = 1;
    }
}

void UIOnlineZJM_Options::OnFriendRequested(MessengerClient *client, int, int result, void *argument)
{
    // Done before the check, so the events are cleared whether or not the dialogue is still up.
    MessengerClearEvents(client, gSelectedUser.Name, 1);
    UIOnlineZJM_Options *self = LiveOptions(argument);
    if (self == nullptr)
        return;
    self->DismissWait();
    if (result < 0)
        ShowMessengerError(self->PackageName, result, FE_DIALOG_OK);
    else
    {
        gMessengerRefresh = 1;
        FEngSetScript(self->PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
    }
}

// The result is not looked at: the dialogue closes and the game room is told in either case. The
// flag set here also keeps OL_MSG_WAIT_DONE from acting afterwards.
void UIOnlineZJM_Options::OnInviteRevoked(MessengerClient *, int, int, void *argument)
{
    UIOnlineZJM_Options *self = LiveOptions(argument);
    if (self == nullptr)
        return;
    self->DismissWait();
    FEngSendMessageToPackage(OL_MSG_INVITE_CHANGED, OL_GAME_ROOM_PACKAGE);
    self->InviteFlags[1] = 1;
    gMessengerRefresh = 1;
    FEngSetScript(self->PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
}

void UIOnlineZJM_Options::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG)
    {
        FEngPopPackage(PackageName);
        return;
    }
    // While a child page is open only the tick, the end of animations and an accepted challenge
    // get through, so a press meant for the child does not work the rows below it.
    if (ChildOpen && message != FE_MESSAGE_TICK && message != FE_MESSAGE_UNDIM_COMPLETE &&
        message != FE_MESSAGE_EXIT_COMPLETE && message != OL_MSG_CHALLENGE_ACCEPTED)
        return;
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_PAD_BACK:
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
    {
        // Input counts only while this package is the top one. With a question or notice above it,
        // the same key would otherwise also run a row here.
        const char *top = GetTopPackageName();
        if (top != nullptr && !FEngIsSamePackageName(top, PackageName))
            return;
        break;
    }
    default:
        break;
    }
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        BuildActions();
        UpdateMessengerIcons();
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        if (List.CurrentEntry != nullptr && List.CurrentEntry->Enabled)
            RunAction((int)List.CurrentEntry->UserValue);
        break;
    case FE_MESSAGE_PAD_UP:
        List.SelectPrev();
        List.Refresh(true);
        break;
    case FE_MESSAGE_PAD_DOWN:
        List.SelectNext();
        List.Refresh(true);
        break;
    case FE_MESSAGE_PAD_BACK:
    case FE_DIALOG_OK:
        // Closing is a chain: this script ends with FE_MESSAGE_EXIT_COMPLETE, which undims the
        // overlay and sets Closing, and the next tick pops the package.
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case OL_MSG_DECLINE_INVITE:
        InviteFlags[2] = 1;
        MessengerAnswerInvite(Client(), gSelectedUser.Name, 1, nullptr, nullptr);
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case OL_MSG_WAIT_DONE:
        if (InviteFlags[0] && !InviteFlags[1] && !InviteFlags[2])
        {
            DismissWait();
            InviteFlags[0] = 0;
        }
        break;
    case OL_MSG_WAIT_DISMISS:
        DismissWait();
        break;
    case FE_TEXT_ENTRY_DONE:
        Script(PackageName, "UNDIM");
        break;
    case FE_MESSAGE_UNDIM_COMPLETE:
        // With a child open, the undim means that the child has gone, and the rows take input
        // again. Without one, it starts this dialogue's own closing.
        if (ChildOpen)
        {
            ChildOpen = 0;
            if (List.CurrentRow != nullptr)
                List.CurrentRow->SetScript(List.CurrentRow->HighlightScript, nullptr);
        }
        else
            FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        Script(OL_MESSENGER_OVERLAY_PACKAGE, "UNDIM");
        Closing = 1;
        break;
    case OL_MSG_CHALLENGE_ACCEPTED:
        // An accepted challenge skips the closing animation and goes straight to the pop on the
        // next tick.
        Closing = 1;
        ChallengeAccepted = 1;
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        if (BackImage != nullptr && FEngIsMouseClickOver(BackImage))
            FEngSendMessageToPackage(FE_MESSAGE_PAD_BACK, PackageName);
        else
            List.HandleMouse();
        break;
    case FE_MESSAGE_TICK:
        if (gMessengerRefresh)
        {
            if (!Removing)
            {
                // Keeps the user in the roster as a temporary one, so that the rebuild finds the
                // name even for somebody who is neither friend nor request.
                MessengerAddTemporary(Client(), gSelectedUser.Name, 1);
                RebuildSelected();
            }
            BuildActions();
        }
        if (Closing)
        {
            Closing = 0;
            // Copied before the pop, which ends this screen. What follows uses only globals, and
            // the return keeps the rest of the tick away from the object.
            const bool accepted = ChallengeAccepted != 0;
            FEngPopPackage(PackageName);
            InputMask(OL_MESSENGER_OVERLAY_PACKAGE, 255);
            if (accepted)
            {
                FEngSendMessageToPackage(OL_MSG_CHALLENGE_ACCEPTED, OL_MESSENGER_OVERLAY_PACKAGE);
                // The overlay closes next because of the message above, so the caller stays shut
                // off until the overlay's destructor gives its input back.
                InputMask(sCaller, 0);
            }
            return;
        }
        InputMask(OL_MESSENGER_OVERLAY_PACKAGE, 0);
        break;
    default:
        // The range of the button messages of this dialogue's questions.
        if (message >= 2 && message <= 11)
            ActionMessage(message);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The search: the name entry and the results.

namespace
{
enum : uint32_t
{
    kSearchEntryObject = 0x5B9D88B9u,
    kSearchPrompt = 0x22729437u,
    kResultsTitleObject = 0xB2980BA8u,
    kResultsTitle = 0x81AB4717u,
};
constexpr int kSearchEntryMode = 6;
constexpr int kSearchEntryLength = 12;
} // namespace

PCSearchEnterName::PCSearchEnterName(const FEScreenCreateData *data) : MenuScreen(data)
{
    // Emptied before the entry begins, so a name from an earlier search cannot be taken for the
    // new one.
    std::memset(gMessengerSearchName, 0, sizeof(gMessengerSearchName));
    FEngSetScriptByName(PackageName, "PC_NAME_ENTRY", "Show", true);
    FEngSetStringLabel(PackageName, kSearchEntryObject, kSearchPrompt);
    BeginTextInput(kSearchEntryObject, kSearchEntryMode, "", kSearchEntryLength);
}

void PCSearchEnterName::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // The entry's end arrives from inside the text input, which is deleted after it returns: the
    // package goes on the next frame.
    switch (message)
    {
    case FE_MESSAGE_PAD_BACK:
    case FE_TEXT_ENTRY_CANCEL:
        // Holds the message to send once the page has gone; 0 means that the entry is still
        // running. Back is treated like a cancelled entry.
        Answer = FE_TEXT_ENTRY_CANCEL;
        break;
    case FE_TEXT_ENTRY_DONE:
    {
        const char *typed = GetTextInputBuffer(this);
        FEngSPrintf(gMessengerSearchName, sizeof(gMessengerSearchName), "%s", typed != nullptr ? typed : "");
        Answer = OL_MSG_SEARCH_NAME;
        break;
    }
    case FE_MESSAGE_TICK:
        if (Answer != 0)
        {
            // Copied because the pop ends this screen. The overlay is told after the pop, so its
            // answer does not come up under the entry page.
            const uint32_t answer = Answer;
            Answer = 0;
            FEngPopPackage(PackageName);
            FEngSendMessageToPackage(answer, OL_MESSENGER_OVERLAY_PACKAGE);
        }
        break;
    default:
        break;
    }
}

UIOnlineSearchResult::UIOnlineSearchResult(const FEScreenCreateData *data)
    : MenuScreen(data), List(data->PackageName, nullptr, "ScrollBar", true, false, false, false)
{
    Byte = 0;
    // Leaving with back then keeps this null, and the closing tick sends the overlay no choice.
    gMessengerSearchChosen = nullptr;
    FEngSetStringLabel(PackageName, kResultsTitleObject, kResultsTitle);
    InputMask(OL_MESSENGER_OVERLAY_PACKAGE, 0);
    BuildRows(List, PackageName, "option_%d", "High_Light_%d", OL_SEARCH_ROWS);
    Fill();
    List.ClickMessage = FE_MESSAGE_BUTTON_PRESSED;
}

UIOnlineSearchResult::~UIOnlineSearchResult()
{
    if (WaitDialog != 0)
        DismissDialog(WaitDialog);
}

int UIOnlineSearchResult::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// Lists the names found, leaving out the player's own. Rows are numbered by the names kept: for
// the results A, the player, B, the list holds A as 1 and B as 2.
void UIOnlineSearchResult::Fill()
{
    List.DeleteAllEntries();
    RowsListed = 0;
    MessengerClient *client = Client();
    const char *self = TheFEDatabase.GetPlayerName();
    for (int n = FirstResult; n < ROSTER_SEARCH_RESULTS; n++)
    {
        const char *name = client != nullptr ? MessengerSearchResult(client, n) : nullptr;
        // The first null or empty name marks the end of the results.
        if (name == nullptr || name[0] == 0)
            break;
        if (self != nullptr && NameCompare(name, self) == 0)
            continue;
        RowsListed++;
        // Only as many names as the page has rows are written directly to the row objects; the
        // list gets them all and scrolls through the rest.
        if (RowsListed <= OL_SEARCH_ROWS)
            if (FEObject *row = RowObject(PackageName, "option_%d", RowsListed))
                FEngPrintfObject(row, "%s", name);
        List.AddEntry(name, 0, (uint32_t)RowsListed);
    }
    for (int n = RowsListed + 1; n <= OL_SEARCH_ROWS; n++)
    {
        if (FEObject *status = RowObject(PackageName, "STATUS_%d", n))
            FEngHideObject(status);
        if (ScrollerDatumNode *blank = List.AddEntry("", 0, 0))
            blank->Enabled = 0;
    }
    if (RowsListed > 0)
    {
        List.SelectIndex(0);
        List.ScrollBar.Update(1, RowsListed, 1);
    }
    List.Refresh(true);
}

void UIOnlineSearchResult::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        if (RowsListed > 0 && List.CurrentEntry != nullptr && List.CurrentEntry->Enabled)
        {
            // The entry's text goes with this page, so the name is copied to a static buffer that
            // the overlay can read after the pop.
            FEngSPrintf(sChosenName, sizeof(sChosenName), "%s", List.CurrentEntry->Text);
            gMessengerSearchChosen = sChosenName;
        }
        // Accept closes the page even when no row could be chosen; the choice then stays null.
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case FE_MESSAGE_PAD_BACK:
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        Script(sCaller, "DIM");
        Script(OL_MESSENGER_OVERLAY_PACKAGE, "DIM");
        List.Refresh(true);
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        if (RowsListed > 0)
        {
            const bool down = message == FE_MESSAGE_PAD_DOWN;
            if (down)
                List.SelectNext();
            else
                List.SelectPrev();
            FEngSetScript(PackageName, down ? kImageDown : kImageUp, "Blink", true);
            List.Refresh(true);
            // The scroll bar counts positions from 1 and EntryIndex() from 0, hence the added 1;
            // Fill() starts the bar at 1 for entry 0.
            List.ScrollBar.Update(1, RowsListed, List.EntryIndex(List.CurrentEntry) + 1);
        }
        break;
    case FE_MESSAGE_MOUSE_NEWS:
    {
        FEObject *up = FEngFindImage(PackageName, kImageUp), *down = FEngFindImage(PackageName, kImageDown);
        if (up != nullptr && FEngIsMouseClickOver(up))
            FEngSendMessageToPackage(FE_MESSAGE_PAD_UP, PackageName);
        else if (down != nullptr && FEngIsMouseClickOver(down))
            FEngSendMessageToPackage(FE_MESSAGE_PAD_DOWN, PackageName);
        else
            List.HandleMouse();
        break;
    }
    case FE_MESSAGE_EXIT_COMPLETE:
        Script(OL_MESSENGER_OVERLAY_PACKAGE, "UNDIM");
        Closing = 1;
        break;
    case FE_MESSAGE_TICK:
        if (Closing)
        {
            Closing = 0;
            FEngPopPackage(PackageName);
            InputMask(OL_MESSENGER_OVERLAY_PACKAGE, 255);
            // Sent after the pop and only for a real choice; the overlay then opens the friend
            // dialogue for that name.
            if (gMessengerSearchChosen != nullptr)
                FEngSendMessageToPackage(OL_MSG_SEARCH_CHOSEN, OL_MESSENGER_OVERLAY_PACKAGE);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{
MenuScreen *CreateMessenger(const FEScreenCreateData *data)
{
    return new ("UIOnlineZJ_Messenger") UIOnlineZJ_Messenger(data);
}
MenuScreen *CreateFriendDialogue(const FEScreenCreateData *data)
{
    return new ("UIOnlineZJM_Options") UIOnlineZJM_Options(data);
}
MenuScreen *CreateSearchEntry(const FEScreenCreateData *data)
{
    return new ("PCSearchEnterName") PCSearchEnterName(data);
}
MenuScreen *CreateSearchResults(const FEScreenCreateData *data)
{
    return new ("UIOnlineSearchResult") UIOnlineSearchResult(data);
}

// Ties each package to the function that creates its screen. The count below is taken from the
// table's size, so a new screen needs no more than a row here.
const FEScreenRow kMessengerScreens[] = {
    {OL_MESSENGER_OVERLAY_PACKAGE, CreateMessenger, 0},
    {OL_FRIEND_DIALOGUE_PACKAGE, CreateFriendDialogue, 0x405},
    {OL_SEARCH_PACKAGE, CreateSearchEntry, 0},
    {OL_FIND_RESULTS_PACKAGE, CreateSearchResults, 0x405},
};
} // namespace

void RegisterOnlineMessengerScreens()
{
    FERegisterScreenRows(kMessengerScreens, (int)(sizeof(kMessengerScreens) / sizeof(kMessengerScreens[0])));
}
