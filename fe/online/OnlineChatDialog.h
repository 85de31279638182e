#pragma once
// The message dialog of "UI_OLX_Message.fng": the conversation with the selected messenger user
// as a history of lines (never more than 4095 characters; the oldest lines go first) shown twelve
// at a time in one text object, wrapped at the object's width; typed lines go to the user (or to
// every group member).
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollList.h"

#include <cstdint>

struct FEFont;
struct MessengerClient;
struct LobbyEvent;

enum : uint32_t
{
    OL_CHAT_TEXT_OBJECT = 0x6D851451u,
    OL_CHAT_WRITE = 0xB8A7C6CCu,
    OL_CHAT_COMPLAIN = 0xB8A7C6CDu,
    OL_CHAT_CLOSE = 0xB8A7C6CEu,
};

enum
{
    OL_CHAT_HISTORY = 4096,
    OL_CHAT_VIEW_LINES = 12,
    OL_CHAT_INPUT_LENGTH = 236,
};

class UIOnlineChatDialog : public MenuScreen
{
  public:
    explicit UIOnlineChatDialog(const FEScreenCreateData *data);
    ~UIOnlineChatDialog() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // Wraps the text into lines at the text object's width and adds them; redraws.
    void AppendText(const char *text);
    // One line at the end (the oldest lines dropped first while it would not fit).
    void AddLine(const char *line, int length);
    // How many characters of the text start one line (at least one while text remains).
    int FitLine(const char *text) const;
    void DrawView();
    // The list's mouse, then the bar's: a step or page back scrolls as PAD_UP, forward as PAD_DOWN.
    void HandleMouse();
    void ShowNextUnread();
    void SendTyped(const char *text);
    void OpenInput();
    static void OnMessageSent(MessengerClient *client, int replyCode, int result, void *argument);

    char History[OL_CHAT_HISTORY] = {};
    int32_t HistoryLength = 0;
    int32_t LineCount = 0;
    int32_t ViewOffset = OL_CHAT_VIEW_LINES;
    FEObject *Text = nullptr;
    FEFont *Font = nullptr;
    float Width = 0.0f;
    uint32_t TextFlags = 0;
    FEScrollList List;
    // The conversation's own bar: 12 of the line count; its arrows and backing scroll the view.
    FEScrollBar Bar;
    uint8_t Sending = 0;
    uint8_t Closing = 0;
    uint32_t CurrentButton = OL_CHAT_CLOSE;
    uint8_t CharacterTable[256] = {};
};

// The complaint about the selected user ("UI_OL_Feedback.fng"): seven categories, each with its
// name and description; the name's text in the current language is what the lobby server stores.
class UIOnlineZJM_Feedback : public MenuScreen
{
  public:
    explicit UIOnlineZJM_Feedback(const FEScreenCreateData *data);
    ~UIOnlineZJM_Feedback() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void ShowSelected();
    void SendComplaint();
    static int OnReportSent(const LobbyEvent *event, void *argument);

    int32_t WaitDialog = 0;
    uint8_t Closing = 0;
    uint8_t Sending = 0;
    FEScrollList List;
    FEObject *BackImage = nullptr;
};

enum
{
    OL_COMPLAINT_ROWS = 7,
};
// The name and description labels of complaint category n (1 to 7).
uint32_t OnlineComplaintName(int n);
uint32_t OnlineComplaintDescription(int n);
// The package undimmed when the complaint closes (the message dialog's, when it opened it).
extern const char *gFeedbackReturnPackage;

void RegisterOnlineChatScreens();
