#pragma once
// The screens in which the player chooses how to log in, types an existing account's name and
// password, asks for a forgotten account name, picks, creates or deletes a persona, and types the
// password of a protected game. All but the last are steps of the login flow: they move on with
// the login manager's Next and back with its Back, and each owns a status object that connects
// and logs in.
#include <cstdint>

#include "fe/online/EmailAddress.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/widgets/UIWidgetMenu.h"

struct FEScreenCreateData;

// The text modes of the persona and account-name rows (letters and digits only).
constexpr uint32_t OL_TEXT_MODE_PERSONA = 1;
constexpr uint32_t OL_TEXT_MODE_ACCOUNT = 2;


// A text row of the online pages: its label, the text it edits (kept in `Text`) and its value:
// the text, stars for a password, or REQUIRED when empty.
class OnlineTextRow : public FETextEntryWidget
{
  public:
    OnlineTextRow(uint32_t label, uint32_t maxLength, uint32_t mode, const char *text, bool stars);
    void Refresh() override;
    uint32_t RowLabel;
    bool Stars;
};

// A button row with a language text (formatted with one text argument when given).
class OnlineButtonRow : public FEButtonWidget
{
  public:
    OnlineButtonRow(uint32_t label, const char *argument = nullptr);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;
    // What pressing the row does (nothing by default).
    virtual void Pressed() {}
    uint32_t RowLabel;
    char Argument[32] = {};
};

// The screens' common way with the status object's result: 1 moves the flow on once (0 re-arms);
// -1 replaces the dialog by the connection question.
class OnlineFlowScreen : public UIWidgetMenu
{
  public:
    explicit OnlineFlowScreen(const FEScreenCreateData *data);
    ~OnlineFlowScreen() override;
    // Blinks the scroll arrows on up and down.
    void BlinkArrows(uint32_t message);
    // Hands the message to the status object towards the target: 1 moves the flow on once (0
    // re-arms), -1 calls NotStarted. Returns the status object's result.
    int FollowStatus(uint32_t message, FEObject *object, int target);
    // The sequence did not start: the connection question by default.
    virtual void NotStarted() { Status.ShowConnectionQuestion(); }

    OnlineStatusDialog Status;
    uint8_t Reached = 0;
};

class UIZJLogin : public OnlineFlowScreen
{
  public:
    explicit UIZJLogin(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;
    int Target() const;

    uint8_t StoredCredentials = 0;
};

class UIUseExisting : public OnlineFlowScreen
{
  public:
    explicit UIUseExisting(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;
    void StartLogin();

    char EntryAccountName[17] = {};
    char EntryPassword[17] = {};
    OnlineTextRow *NameRow = nullptr;
    OnlineTextRow *PasswordRow = nullptr;
};

class uiGetUserEmailAddress : public UIWidgetMenu
{
  public:
    explicit uiGetUserEmailAddress(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Close();

    char Email[51] = {};
    int32_t Check = 0; // 0 none, 1 invalid, 2 valid
    uint8_t Done = 0;
    OnlineTextRow *Row = nullptr;
};

class UISelectPersona : public OnlineFlowScreen
{
  public:
    explicit UISelectPersona(const FEScreenCreateData *data);
    ~UISelectPersona() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;
    void ShowWaitMessage(uint32_t text, const char *name);
    void DismissWaitMessage();

    void NotStarted() override;
    static int OnCreatePersonaReply(const LobbyEvent *event, void *context);
    static int OnDeletePersonaReply(const LobbyEvent *event, void *context);

    FEDialogHandle WaitMessage = 0;
    uint8_t DeleteMode = 0;
    // The help-bar buttons last sent: the bar keeps a request until it can show it, so the page
    // sends its buttons again only when delete mode or the first persona changes them.
    uint32_t SentHelpBarMask = 0;
    bool HelpBarMaskSent = false;
};

class UIOLLobbyJoinGamePassword : public UIWidgetMenu
{
  public:
    explicit UIOLLobbyJoinGamePassword(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    OnlineTextRow *Row = nullptr;
    char Password[13] = {};
};

// Opens the update web page in the player's browser (the program installs it at start-up); false
// when it could not be opened, as while it is null.
extern bool (*gOnlineOpenPatchWebSite)();

// The password the player typed for a protected game, and where the lobby reads it from (null
// until one was typed).
extern char LobbyJoinPassword[13];
extern const char *gLobbyJoinPassword;

MenuScreen *CreateUIZJLogin(const FEScreenCreateData *data);
MenuScreen *CreateUIUseExisting(const FEScreenCreateData *data);
MenuScreen *CreateUIGetUserEmailAddress(const FEScreenCreateData *data);
MenuScreen *CreateUISelectPersona(const FEScreenCreateData *data);
MenuScreen *CreateUIOLLobbyJoinGamePassword(const FEScreenCreateData *data);
