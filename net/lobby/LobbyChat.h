#pragma once
// The lobby's chat on the game side: chat events become lines for the lobby
// and game-room screens, room and private messages go out, and invitations
// to the current game ride on private messages (at most five sent and five
// received, each gone after an answer, a withdrawal or 120 seconds). The
// invitation's text describes the game but never carries its password: the
// server admits an invited player without it while the invitation stands.
#include "net/lobby/LobbyCore.h"

#include <cstdint>

struct LobbyInvite
{
    LobbyInvite *Next;
    LobbyInvite *Previous;
    int32_t GameId;
    char Name[16];      // the invited player (sent) or the inviter (received)
    char *Text;         // heap copy of the invitation text
    uint32_t Expiry;    // real-time ticks (1/4000 s)
};

enum
{
    kLobbyInvitesMax = 5,
    kLobbyInviteSeconds = 120,
    kLobbyInviteTextSize = 1024,
};

// The flag bits of the chat messages.
constexpr uint32_t kChatRoomMessage = 0x80;
constexpr uint32_t kChatInvite = 0x30020;
constexpr uint32_t kChatInviteBit = 0x20000;
constexpr uint32_t kChatWithdraw = 0x8010020;
constexpr uint32_t kChatWithdrawBit = 0x8000000;
constexpr uint32_t kChatAnswerBits = 0x74000040;
// The front-end string that stands for one's own name in an echoed private message.
constexpr uint32_t kChatOwnPrivateLabel = 0xDA2B33AF;

// Invite callback codes.
enum
{
    kInviteArrived = 0,
    kInviteWithdrawn = 1,
    kInviteAnswer0 = 2,
    kInviteAnswer1 = 3,
    kInviteAnswer2 = 4,
    kInviteAnswer3 = 5,
    kInviteAnswer4 = 6,
    kInviteExpired = 7,
    kInviteAnswerUnknown = 255,
};

typedef void (*LobbyChatLineCallback)(void *context, const char *line, int privateFlag, int zero, uint32_t extra);
typedef void (*LobbyInviteCallback)(const char *player, int32_t gameId, int code, void *context);

// The ATTR of an answer type 0..5; 0 for another type.
uint32_t InviteAnswerFlags(int type);

class LobbyChat
{
public:
    static LobbyChat &Get();

    int Start();
    void Shutdown();
    void SetLineCallback(LobbyChatLineCallback callback, void *context);
    void SetInviteCallback(LobbyInviteCallback callback, void *context);
    int SendMessage(const char *text, const char *recipient, LobbyUserCallback callback, void *userValue);
    int SendInvite(const char *player);
    void ProcessInvite(const char *inviter, const char *text);
    int AnswerInvite(const char *inviter, int32_t gameId, int type);
    int SendInviteAnswer(const char *player, int32_t gameId, int type);
    int WithdrawInvite(const char *player);
    int WithdrawAllInvites();
    const LobbyInvite *GetPendingInvite(int index) const;
    const LobbyInvite *FindInvite(const char *inviter, int32_t gameId) const;
    const LobbyInvite *FindSentInvite(const char *player) const;
    int SentCount() const { return SentTotal; }
    int ReceivedCount() const { return ReceivedTotal; }

    static void OnChatMessage(LobbyClient *client, const LobbyEvent *event, void *context);
    static int ExpireInvites(void *context);
    // Texts never shown as lines: the room's and server's notices.
    static bool IsSystemNotice(const char *sender, const char *text);
    // The invitation text of the current game (no password); false without one.
    static bool BuildInviteText(char *out, int capacity);
    // The real-time clock in 1/4000 s ticks (tests set their own; null: the system's).
    static void SetClock(uint32_t (*ticks)());

private:
    LobbyChat() = default;
    ~LobbyChat();
    LobbyInvite *NewInvite(const char *name, int32_t gameId, const char *text);
    bool Append(LobbyInvite **head, int *count, LobbyInvite *invite);
    void Unlink(LobbyInvite **head, int *count, LobbyInvite *invite);
    void FreeInvite(LobbyInvite *invite);
    bool WatchExpiry(LobbyInvite **head, int *count, LobbyInvite *invite);
    void Tell(const char *player, int32_t gameId, int code);
    int SendWithdrawal(LobbyInvite *invite);

    LobbyChatLineCallback LineCallback = nullptr;
    void *LineContext = nullptr;
    LobbyInvite *Sent = nullptr;        // ring heads
    LobbyInvite *Received = nullptr;
    int SentTotal = 0;
    int ReceivedTotal = 0;
    LobbyInviteCallback InviteCallback = nullptr;
    void *InviteContext = nullptr;
    int ListenerHandle = -1;
    LobbyClient *ListenerClient = nullptr; // the client the handle belongs to
};

struct MessengerClient;

// The messenger screens' record. The messenger itself (LobbyMessenger.h) is
// reached through Client, which answers null while no connection is open.
struct LobbyMessengerState
{
    char Texts[5][17];
    int32_t Words[4];
    int32_t Marker;        // -1
    char Entries[6][193];
    int32_t Closing[4];

    static LobbyMessengerState &Get();
    MessengerClient *Client() const;

private:
    LobbyMessengerState();
};
