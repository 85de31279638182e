/*
 * Stores a game room's chat as wrapped lines in one fixed buffer with a four-line window on it,
 * and runs the popup that offers actions on a player. Incoming text goes from OnChatLine to
 * AddText, which cuts lines with FitLine, stores them with AppendLine and ends in Redraw.
 * ScrollPosition counts lines back from the newest to the top of the window, so 4 is the bottom.
 * The popup turns the chosen list entry into a message for the room's package, then closes.
 */
#include "fe/online/GameRoomChatBox.h"

#include "base/MemoryPool.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/FETextLayout.h"
#include "fe/online/OnlineStatusDialog.h"

#include <cstring>

namespace
{
constexpr const char *kRoomPackage = "PC_OL_GameRoom.fng";
constexpr int kLongestLine = OL_CHAT_BOX_SIZE - 1;  // a fitted line this long is never kept

int Positive(int n)
{
    return n < 1 ? 1 : n;
}
} // namespace

// The package name is kept as a pointer, so the caller's string must outlive the box. With no text
// object LineWidth stays 0 and Font null: FitLine then gives each character a line of its own, as
// 8.0 already reaches 0.
GameRoomChatBox::GameRoomChatBox(const char *package) : PackageName(package)
{
    UpArrow = FEngFindObjectByName(package, "Chat_ScrollBar_Arrow_1");
    DownArrow = FEngFindObjectByName(package, "Chat_ScrollBar_Arrow_2");
    Bar.Init(package, "Chat_ScrollBar", true, false, false);
    Text = FEngFindString(package, OL_CHAT_BOX_TEXT);
    if (Text != nullptr)
    {
        Font = FEngFindFont(Text->ResourceHandle);
        LineWidth = (float)Text->MaxWidth;
        // The flags are read before the wrap flag is added, so FitLine measures with the object's
        // original ones.
        TextFlags = Text->Flags;
        Text->Flags |= OL_CHAT_BOX_WRAP_FLAG;
    }
    Buffer[0] = 0;
}

// Adds up character advances until the line width is reached. With a width of 40 and the fallback
// advance of 8, the fifth character reaches it: "abcdefgh" gives 4, and "ab cdefg" gives 2, the
// index of the blank. The result is 0 only when the text is empty or starts with a line feed.
int GameRoomChatBox::FitLine(const char *text) const
{
    float sum = 0.0f;
    int blank = 0;
    uint32_t previous = 0;
    for (int i = 0; text[i] != 0; i++)
    {
        // A line feed in the text (another player may send one) ends the line: the buffer's line
        // feeds are its line ends alone.
        if (text[i] == '\n')
            return i;
        const uint32_t c = (uint8_t)text[i];
        sum += Font != nullptr ? FEngCharAdvance(Font, c, previous, TextFlags) : kChatBoxFallbackAdvance;
        previous = c;
        // A blank that reaches the width is the last blank seen: what stands before it fits.
        if (text[i] == ' ')
            blank = i;
        if (sum >= LineWidth)
        {
            if (blank > 0)
                return blank;
            // No blank to break at: the line ends before this character, and a character wider
            // than a whole line still makes a line of its own.
            return i > 0 ? i : 1;
        }
    }
    return (int)std::strlen(text);
}

// Makes room first, then adds the text, a line feed and the terminator. The total stays at 4095 or
// less so that the zero still fits: with 4000 bytes held, 94 characters go in as they are, while
// 95 make 4096 and push out the oldest line. The text must not lie in Buffer, which is shifted
// before the copy.
void GameRoomChatBox::AppendLine(const char *text, int n)
{
    while (BufferLength > 0 && BufferLength + n + 1 >= OL_CHAT_BOX_SIZE)
    {
        const char *feed = (const char *)std::memchr(Buffer, '\n', (size_t)BufferLength);
        const int drop = feed != nullptr ? (int)(feed - Buffer) + 1 : BufferLength;
        std::memmove(Buffer, Buffer + drop, (size_t)(BufferLength - drop));
        BufferLength -= drop;
        Buffer[BufferLength] = 0;
        if (LineCount > 0)
            LineCount--;
    }
    if (BufferLength + n + 1 >= OL_CHAT_BOX_SIZE)
        return;
    std::memcpy(Buffer + BufferLength, text, (size_t)n);
    BufferLength += n;
    Buffer[BufferLength++] = '\n';
    Buffer[BufferLength] = 0;
    LineCount++;
    // A reader who has scrolled up keeps seeing the same lines: position 10 of 20 lines becomes 11
    // of 21. At 4 the window follows the newest line. The clamp covers the case where old lines
    // were dropped above.
    if (ScrollPosition > OL_CHAT_BOX_LINES)
    {
        ScrollPosition++;
        if (ScrollPosition > LineCount)
            ScrollPosition = LineCount;
    }
}

void GameRoomChatBox::AddText(const char *text)
{
    if (text == nullptr)
        return;
    while (*text != 0)
    {
        const int n = FitLine(text);
        // Gives up the rest of the text, not just this line: even an empty buffer could not hold
        // 4095 characters with a feed and the terminator.
        if (n >= kLongestLine)
            break;
        // Zero comes from a leading line feed; the skip below moves past it, so the loop still
        // advances and empty lines are not stored.
        if (n > 0)
            AppendLine(text, n);
        text += n;
        while (*text == ' ' || *text == '\n')
            text++;
    }
    Redraw();
}

int GameRoomChatBox::WindowText(char *out, int size) const
{
    // Back from the end over (scroll position) line feeds; up to four lines from there.
    int at = BufferLength;
    for (int feeds = 0; at > 0; at--)
        if (Buffer[at - 1] == '\n' && ++feeds > ScrollPosition)
            break;
    int end = at;
    for (int lines = 0; end < BufferLength && lines < OL_CHAT_BOX_LINES;)
        if (Buffer[end++] == '\n')
            lines++;
    int n = end - at;
    if (n > size - 1)
        n = size - 1;
    std::memcpy(out, Buffer + at, (size_t)n);
    out[n] = 0;
    return n;
}

void GameRoomChatBox::Redraw()
{
    char window[OL_CHAT_BOX_SIZE];
    const int n = WindowText(window, (int)sizeof(window));
    if (Text != nullptr)
    {
        uint16_t wide[OL_CHAT_BOX_SIZE];
        for (int i = 0; i < n; i++)
            wide[i] = (uint8_t)window[i];
        wide[n] = 0;
        FEngSetObjectText(Text, wide);
    }
    // The bar is given the first shown line counted from 1: 10 lines at position 4 give 7. An
    // empty chat gives -3, which Positive raises to 1.
    Bar.Update(OL_CHAT_BOX_LINES, LineCount, Positive(LineCount - ScrollPosition + 1));
}

void GameRoomChatBox::ScrollUp()
{
    if (ScrollPosition >= LineCount)
        return;
    if (UpArrow != nullptr)
        FEngSetScript(PackageName, UpArrow->NameHash, "Blink", true);
    ScrollPosition++;
    Redraw();
}

void GameRoomChatBox::ScrollDown()
{
    if (ScrollPosition <= OL_CHAT_BOX_LINES)
        return;
    if (DownArrow != nullptr)
        FEngSetScript(PackageName, DownArrow->NameHash, "Blink", true);
    ScrollPosition--;
    Redraw();
}

// Arrows, bar and wheel are tested one after another, so one call can scroll up to three lines. A
// page result from the bar moves one line, like a single step.
void GameRoomChatBox::HandleMouse()
{
    Bar.Tick();
    if (UpArrow != nullptr && FEngIsMouseClickOver(UpArrow))
        ScrollUp();
    else if (DownArrow != nullptr && FEngIsMouseClickOver(DownArrow))
        ScrollDown();
    if (Bar.Result == FE_SCROLL_FORWARD || Bar.Result == FE_SCROLL_PAGE_FORWARD)
        ScrollDown();
    else if (Bar.Result == FE_SCROLL_PAGE_BACK || Bar.Result == FE_SCROLL_BACK)
        ScrollUp();
    const float wheel = FEngGetMouseWheel();
    if (wheel > 0.0f)
        ScrollUp();
    else if (wheel < 0.0f)
        ScrollDown();
}

void GameRoomChatBox::OnChatLine(void *context, const char *line, int, int, uint32_t)
{
    if (context != nullptr && line != nullptr)
        ((GameRoomChatBox *)context)->AddText(line);
}

// The popups.

UIOLGameRoomPopup::UIOLGameRoomPopup(const FEScreenCreateData *data, bool host)
    : MenuScreen(data), List(data->PackageName, nullptr, nullptr, true, false, false, false), Host(host ? 1 : 0)
{
    Bar.Init(PackageName, "ScrollBar", true, false, false);
    const char *option = host ? "Host_Option_%d" : "Client_Option_%d";
    const char *light = host ? "Host_High_Light_%d" : "Client_High_Light_%d";
    for (int n = 1; n <= OL_ROOM_POPUP_ROWS; n++)
    {
        char name[32];
        FEHighlightGroup *row = new ("FEHighlightGroup") FEHighlightGroup();
        FEngSPrintf(name, sizeof(name), option, n);
        row->AddMember(FEngFindObjectByName(PackageName, name));
        FEngSPrintf(name, sizeof(name), light, n);
        row->Main = FEngFindObjectByName(PackageName, name);
        List.AddItem(row);
    }
    // Race kind 8 has no track item, which moves the later entries up by one; the accept handler
    // adds one back.
    const bool breakaway = TheFEDatabase.User.OnlineRaceKind == 8;
    const bool lan = TheFEDatabase.GameMode == OL_GAME_MODE_LAN;
    struct Item
    {
        uint32_t Label;
        bool Shown;
    } items[] = {{OL_ROOM_ITEM_VIEW_TRACK, !breakaway},
                 {OL_ROOM_ITEM_VIEW_CAR, true},
                 {OL_ROOM_ITEM_MESSAGE, true},
                 {OL_ROOM_ITEM_KICK, host},
                 {OL_ROOM_ITEM_REPORT, !lan}};
    // Row texts have consecutive ids, so the shown items are packed without gaps: a LAN host with
    // the track item fills offsets 0 to 3, and 4 to 6 are blanked.
    const uint32_t firstText = host ? OL_ROOM_HOST_TEXT_FIRST : OL_ROOM_CLIENT_TEXT_FIRST;
    int position = 0;
    for (const Item &item : items)
    {
        if (!item.Shown)
            continue;
        List.AddEntry("", item.Label, 0);
        FEngSetStringLabel(PackageName, firstText + (uint32_t)position, item.Label);
        position++;
    }
    for (; position < OL_ROOM_POPUP_ROWS; position++)
        FEngPrintf(PackageName, firstText + (uint32_t)position, "%s", " ");
    FEngSetStringLabelByName(PackageName, "Title", host ? OL_ROOM_HOST_TITLE : OL_ROOM_CLIENT_TITLE);
    List.SelectIndex(0);
    ShowCurrent();
    if (FEPackage *package = FEngFindPackage(PackageName))
        package->SetOption0(false);
    for (const char *hidden : {"ScrollBar_Arrow_1", "ScrollBar_Arrow_2", "ScrollBar_Backing"})
        FEngHideByName(PackageName, hidden);
    FEngHide(PackageName, 0x3FBB7A4Eu);
    FEngHide(PackageName, 0x9C7C3C73u);
}

UIOLGameRoomPopup::~UIOLGameRoomPopup()
{
    FEngSendMessageToPackage(OL_ROOM_POPUP_CLOSED, kRoomPackage);
    List.DeleteAllEntries();
}

int UIOLGameRoomPopup::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// Position 1 is the track item even when the list lacks it. Position 4 gives OL_ROOM_KICK for the
// host but OL_ROOM_REPORT for a client, matching the item order built in the constructor. Outside
// the table the result is 0, which the caller does not send.
uint32_t UIOLGameRoomPopup::MessageOfPosition(bool host, int position)
{
    static const uint32_t kHost[] = {OL_ROOM_VIEW_TRACK, OL_ROOM_VIEW_CAR, OL_ROOM_PRIVATE_MESSAGE,
                                     OL_ROOM_KICK,       OL_ROOM_REPORT,   OL_ROOM_KICK_LAST};
    static const uint32_t kClient[] = {OL_ROOM_VIEW_TRACK, OL_ROOM_VIEW_CAR, OL_ROOM_PRIVATE_MESSAGE, OL_ROOM_REPORT,
                                       OL_ROOM_KICK_LAST};
    if (host)
        return position >= 1 && position <= 6 ? kHost[position - 1] : 0;
    return position >= 1 && position <= 5 ? kClient[position - 1] : 0;
}

void UIOLGameRoomPopup::ShowCurrent()
{
    if (List.CurrentRow != nullptr)
        List.CurrentRow->SetScript("Highlight", nullptr);
    List.Refresh(true);
    Bar.Update(1, List.EntryCount, List.EntryIndex(List.CurrentEntry));
}

void UIOLGameRoomPopup::Close()
{
    FEngPopPackage(PackageName);
    FEngSetScriptByName(kRoomPackage, "Group(72)", "Show", true);
}

void UIOLGameRoomPopup::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        FEngSetScriptByName(PackageName, "Title", "Active", true);
        break;
    case FE_MESSAGE_UNDIM_COMPLETE:
        if (List.CurrentRow != nullptr)
            List.CurrentRow->SetScript("Highlight", nullptr);
        break;
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        if (message == FE_MESSAGE_PAD_UP ? List.SelectPrev() : List.SelectNext())
            ShowCurrent();
        break;
    case FE_MESSAGE_MOUSE_NEWS:
    {
        // ShowCurrent runs only if the mouse changed the entry. A click on the current row's
        // highlight is sent back as a button press, so it takes the same path as the pad.
        const ScrollerDatumNode *before = List.CurrentEntry;
        List.HandleMouse();
        if (List.CurrentEntry != before)
            ShowCurrent();
        if (List.CurrentRow != nullptr && List.CurrentRow->Main != nullptr &&
            FEngIsMouseClickOver(List.CurrentRow->Main))
            FEngSendMessageToPackage(FE_MESSAGE_BUTTON_PRESSED, PackageName);
        break;
    }
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
    {
        if (List.CurrentEntry == nullptr)
            break;
        // For race kind 8 the first entry is the car: index 1 is raised to 2, which gives
        // OL_ROOM_VIEW_CAR.
        int position = List.EntryIndex(List.CurrentEntry);
        if (TheFEDatabase.User.OnlineRaceKind == 8)
            position++;
        const uint32_t sent = MessageOfPosition(Host != 0, position);
        if (sent != 0)
            FEngSendMessageToPackage(sent, kRoomPackage);
        Close();
        break;
    }
    case FE_MESSAGE_PAD_BACK:
        Close();
        break;
    default:
        break;
    }
}

MenuScreen *CreateUIOLGameRoomHost(const FEScreenCreateData *data)
{
    return new ("UIOLGameRoomHost") UIOLGameRoomHost(data);
}

MenuScreen *CreateUIOLGameRoomClient(const FEScreenCreateData *data)
{
    return new ("UIOLGameRoomClient") UIOLGameRoomClient(data);
}
