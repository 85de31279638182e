#pragma once
// The messenger overlay over the lobby and game room packages: the roster in five groups with a
// status image per row ("UI_OLZJMessenger.fng"), the friend dialogue of one user
// ("UI_OL_FriendDialogue.fng"), and the user search (name entry "PC_OL_SEARCH.fng", results
// "UI_OLX_FindResults.fng"). The screens drive the messenger client of the game's messenger
// record; every screen acts on one user, gSelectedUser.
#include "fe/online/MessengerUserInfo.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollList.h"

#include <cstdint>

struct MessengerBuddy;
struct MessengerClient;

constexpr const char *OL_MESSENGER_OVERLAY_PACKAGE = "UI_OLZJMessenger.fng";
constexpr const char *OL_FRIEND_DIALOGUE_PACKAGE = "UI_OL_FriendDialogue.fng";
constexpr const char *OL_SEARCH_PACKAGE = "PC_OL_SEARCH.fng";
constexpr const char *OL_FIND_RESULTS_PACKAGE = "UI_OLX_FindResults.fng";
constexpr const char *OL_MESSAGE_PACKAGE = "UI_OLX_Message.fng";
constexpr const char *OL_FEEDBACK_PACKAGE = "UI_OL_Feedback.fng";
constexpr const char *OL_CHALLENGE_PACKAGE = "UI_OL_Challenge.fng";
constexpr const char *OL_GAME_ROOM_PACKAGE = "PC_OL_GameRoom.fng";

enum : uint32_t
{
    OL_MSG_SEARCH = 0xC519BFC0u,        // open the name entry
    OL_MSG_SEARCH_NAME = 0x1C6D9C35u,   // the name entry holds a name: search for it
    OL_MSG_CHALLENGE_ACCEPTED = 0x4FBEE42Au,
    OL_MSG_MESSENGER_CLOSED = 0x5D1A570Fu,
    OL_MSG_INVITE_CHANGED = 0xF9E94D58u,
    OL_MSG_SEARCH_CHOSEN = 100,         // the results screen chose a name
    OL_MSG_DECLINE_INVITE = 0x97C1B72Fu,
    OL_MSG_WAIT_DONE = 0x1CAD26E2u,
    OL_MSG_WAIT_DISMISS = 0xCA4CB0DDu,
    OL_MESSENGER_ROOT = 0x47FF4E7Cu,    // the root object of every messenger package
};

enum
{
    OL_MESSENGER_GROUPS = 5,
    OL_MESSENGER_LIST_MAX = 100,   // list entries
    OL_MESSENGER_ROWS = 10,        // rows of the list
    OL_MESSENGER_STATUS_ROWS = 11, // rows with a status image and a group flag
    OL_FRIEND_ROWS = 7,
    OL_SEARCH_ROWS = 8,
};

// Set after a change of roster state: the messenger rebuilds its list on the next frame.
extern int32_t gMessengerRefresh;
// The client the screens drive: the game's messenger record's unless a test gives its own.
extern MessengerClient *(*gOnlineMessengerClient)();
// The 16-character name of the last search, and the result the results screen chose (null: none).
extern char gMessengerSearchName[16];
extern const char *gMessengerSearchChosen;
// The front end's option that hides invitation rows and icons (nothing sets it: 0).
extern uint8_t gMessengerHideInvitations;

// Rebuilds the record from a roster user (null clears it).
void BuildMessengerUserInfo(MessengerUserInfo *info, MessengerBuddy *user);
// The messenger's groups: which users group n lists.
bool MessengerGroupHolds(int group, MessengerBuddy *user);
// The error dialog of the messenger screens over a package: -108 shows nothing. The friend
// dialogue's dialogs answer with a message that closes it (the dialog's button and back).
void ShowMessengerError(const char *package, int code, uint32_t message = 0);

// Opens the overlay over a lobby or game room package (the navigation bar's online icon group);
// false when the overlay is up already or cannot be shown.
bool OpenOnlineMessenger(const char *callingPackage);
// The package the overlay was opened over ("" when none).
const char *OnlineMessengerCaller();

class UIOnlineZJ_Messenger : public MenuScreen
{
  public:
    explicit UIOnlineZJ_Messenger(const FEScreenCreateData *data);
    ~UIOnlineZJ_Messenger() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    void BuildList(bool reset);
    void RenderRow(int row, MessengerBuddy *user);
    void WriteStatusLine();
    void Move(bool down);
    void OpenFriendDialogue(const char *searchResult);
    void RunSearch(const char *name);
    static void OnSearchDone(MessengerClient *client, int replyCode, int result, void *argument);

    int32_t WaitDialog = 0;
    uint8_t Closing = 0;
    int32_t RosterSize = 0;
    uint8_t SearchOpen = 0;
    FEScrollList List;
    uint8_t MailIcon = 0;
    int32_t Group = 0;
    int32_t RowsShown = 0;
    int32_t FirstRow = 0;
    uint8_t ChallengeAccepted = 0;
    int32_t BuildTime = 0;
    uint8_t RebuiltLastFrame = 0;
    int32_t Unread = 0;
    int32_t EntryCount = 0; // list entries of the last build (at most 100)
};

class UIOnlineZJM_Options : public MenuScreen
{
  public:
    explicit UIOnlineZJM_Options(const FEScreenCreateData *data);
    ~UIOnlineZJM_Options() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;

    // The action codes of the rows, in order (-1: a blank row).
    void BuildActions();
    void RunAction(int code);
    void ActionMessage(uint32_t message);
    bool GetInviteOption(char text[32]);
    void OpenChallenge();
    void SendOrWithdrawInvite();
    void RemoveFriend();
    void Wait(uint32_t label);
    void DismissWait();
    static void OnGeneric(MessengerClient *client, int replyCode, int result, void *argument);
    static void OnBlocked(MessengerClient *client, int replyCode, int result, void *argument);
    static void OnUnblocked(MessengerClient *client, int replyCode, int result, void *argument);
    static void OnFriendRequested(MessengerClient *client, int replyCode, int result, void *argument);
    static void OnInviteRevoked(MessengerClient *client, int replyCode, int result, void *argument);

    int32_t WaitDialog = 0;
    FEScrollList List;
    uint8_t Closing = 0;
    uint8_t ChallengeAccepted = 0;
    uint8_t ChildOpen = 0;
    uint8_t Destroyed = 0;
    uint8_t Removing = 0;
    uint8_t InviteFlags[3] = {};
    FEObject *BackImage = nullptr;
    int32_t Actions[OL_FRIEND_ROWS] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t ActionCount = 0;
};

class PCSearchEnterName : public MenuScreen
{
  public:
    explicit PCSearchEnterName(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    uint32_t Answer = 0; // what the messenger is told on the next frame (0: the entry is open)
};

class UIOnlineSearchResult : public MenuScreen
{
  public:
    explicit UIOnlineSearchResult(const FEScreenCreateData *data);
    ~UIOnlineSearchResult() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package,
                      int suggested) override;
    void Fill();

    int32_t WaitDialog = 0;
    uint8_t Closing = 0;
    FEScrollList List;
    int32_t FirstResult = 0;
    int32_t RowsListed = 0;
};

void RegisterOnlineMessengerScreens();
