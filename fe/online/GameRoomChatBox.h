#pragma once
// Two pieces of the game room: the chat box (the room's chat as word-wrapped lines shown four at
// a time over a 4096-byte buffer of lines, with a scroll bar and two arrows) and the player option
// popups "UI_OLGameRoom_host.fng" and "UI_OLGameRoom_client.fng", which list what applies to the
// chosen player and tell the room the chosen action as a small numbered message.
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FEScrollList.h"

#include <cstdint>

struct FEFont;
struct FEObject;

constexpr const char *OL_GAME_ROOM_HOST_PACKAGE = "UI_OLGameRoom_host.fng";
constexpr const char *OL_GAME_ROOM_CLIENT_PACKAGE = "UI_OLGameRoom_client.fng";

enum
{
    OL_CHAT_BOX_SIZE = 4096,
    OL_CHAT_BOX_LINES = 4,       // lines the window shows
    OL_ROOM_POPUP_ROWS = 7,
};

enum : uint32_t
{
    OL_CHAT_BOX_TEXT = 0x4162454Cu,
    OL_CHAT_BOX_WRAP_FLAG = 0x200u,
    // What a popup tells the room ("PC_OL_GameRoom.fng").
    OL_ROOM_VIEW_TRACK = 2,
    OL_ROOM_VIEW_CAR = 3,
    OL_ROOM_PRIVATE_MESSAGE = 4,
    OL_ROOM_KICK_LAST = 5,
    OL_ROOM_KICK = 6,
    OL_ROOM_REPORT = 8,
    OL_ROOM_CAR_CHOSEN = 9,
    OL_ROOM_CHILD_BACK = 10,
    OL_ROOM_CHILD_RETURNED = 11,
    OL_ROOM_POPUP_CLOSED = 12,
    // The popups' item labels and titles.
    OL_ROOM_ITEM_VIEW_TRACK = 0x7A255162u,
    OL_ROOM_ITEM_VIEW_CAR = 0xE2D5AD1Eu,
    OL_ROOM_ITEM_MESSAGE = 0x69B36B15u,
    OL_ROOM_ITEM_KICK = 0x35AAA91Cu,
    OL_ROOM_ITEM_REPORT = 0x6353F07Eu,
    OL_ROOM_HOST_TITLE = 0x04D88D82u,
    OL_ROOM_CLIENT_TITLE = 0x36422263u,
    OL_ROOM_HOST_TEXT_FIRST = 0xBD133F65u,
    OL_ROOM_CLIENT_TEXT_FIRST = 0x09EF01E6u,
};

class GameRoomChatBox
{
  public:
    explicit GameRoomChatBox(const char *package);

    // Wraps the text into lines and appends them; redraws.
    void AddText(const char *text);
    void ScrollUp();
    void ScrollDown();
    void Redraw();
    // How many characters of the text make its first line: the line ends at the last blank
    // before the character whose advance makes the width reached, else before that character;
    // a single character wider than a line is a line of its own.
    int FitLine(const char *text) const;
    // One line of n characters at the end, the oldest lines dropped while it would not fit.
    void AppendLine(const char *text, int n);
    // The mouse over the chat: its scroll bar, the arrows and the wheel (the entry is the room's).
    void HandleMouse();
    // The lines the window shows now, each ended by a line feed.
    int WindowText(char *out, int size) const;
    int Length() const { return BufferLength; }

    // The receiver handed to the lobby's chat: every incoming line.
    static void OnChatLine(void *context, const char *line, int privateFlag, int zero, uint32_t extra);

    const char *PackageName;
    FEObject *UpArrow = nullptr;
    FEObject *DownArrow = nullptr;
    FEScrollBar Bar;
    FEObject *Text = nullptr;
    FEFont *Font = nullptr;
    float LineWidth = 0.0f;
    uint32_t TextFlags = 0;
    int32_t ScrollPosition = OL_CHAT_BOX_LINES;
    int32_t LineCount = 0;
    char Buffer[OL_CHAT_BOX_SIZE] = {};

  private:
    int32_t BufferLength = 0;
};

// The width a character takes when the text object has no font.
constexpr float kChatBoxFallbackAdvance = 8.0f;

// The popups: seven rows of "Host_Option_%d" / "Client_Option_%d" with their highlights.
class UIOLGameRoomPopup : public MenuScreen
{
  public:
    UIOLGameRoomPopup(const FEScreenCreateData *data, bool host);
    ~UIOLGameRoomPopup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // The message an item position (1-based, counted as if the track item were there) sends.
    static uint32_t MessageOfPosition(bool host, int position);
    void Close();
    void ShowCurrent();

    FEScrollList List;
    FEScrollBar Bar;
    uint8_t Host = 0;
};

class UIOLGameRoomHost : public UIOLGameRoomPopup
{
  public:
    explicit UIOLGameRoomHost(const FEScreenCreateData *data) : UIOLGameRoomPopup(data, true) {}
};

class UIOLGameRoomClient : public UIOLGameRoomPopup
{
  public:
    explicit UIOLGameRoomClient(const FEScreenCreateData *data) : UIOLGameRoomPopup(data, false) {}
};

MenuScreen *CreateUIOLGameRoomHost(const FEScreenCreateData *data);
MenuScreen *CreateUIOLGameRoomClient(const FEScreenCreateData *data);
