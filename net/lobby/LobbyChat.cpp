/*
 * Runs the lobby's chat lines and game invitations. Outgoing messages, invitations, answers and
 * withdrawals are mesg commands that differ in their TEXT, PRIV and ATTR fields; incoming ones
 * arrive in OnChatMessage, which sorts them by flag bits and reports through the line or invite
 * callback. Open invitations live in two rings, Sent and Received, whose counts must match their
 * contents because the walks are counted. ExpireInvites clears old ones from the idle list, which
 * WatchExpiry joins with the first invitation. Start adds the listener; Shutdown settles both
 * rings and drops the callbacks.
 */
#include "net/lobby/LobbyChat.h"

#include "feng/FEDatabase.h"
#include "feng/text/LocalisedText.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyMessenger.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyPersona.h"
#include "world/TrackNames.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static uint32_t (*sTicks)() = nullptr;

// A replacement clock must count in 1/4000 s too, since expiry times are made and compared in that
// unit; null brings back the NetTickCount clock.
void LobbyChat::SetClock(uint32_t (*ticks)())
{
    sTicks = ticks;
}

// Real time in 1/4000 s ticks.
static uint32_t RealTimeTicks()
{
    // NetTickCount is scaled by 4 to reach 4000 ticks a second: a count of 1000 becomes 4000, one
    // second.
    return sTicks != nullptr ? sTicks() : NetTickCount() * 4u;
}

// All six values share the bits 0x10020; the rest tells the types apart. OnChatMessage tests for
// 0x10000000, 0x20000000, 0x40000000, 0x40 and 0x4000000, which belong to types 0 to 4 in that
// order, while type 5 has the shared bits alone. A type out of range gives 0.
uint32_t InviteAnswerFlags(int type)
{
    static const uint32_t kFlags[6] = {0x10010020, 0x20010020, 0x40010020, 0x10060, 0x4010020, 0x10020};
    return type >= 0 && type <= 5 ? kFlags[type] : 0;
}

LobbyChat &LobbyChat::Get()
{
    static LobbyChat chat;
    return chat;
}

LobbyChat::~LobbyChat()
{
    while (Sent != nullptr)
    {
        LobbyInvite *i = Sent;
        Unlink(&Sent, &SentTotal, i);
        FreeInvite(i);
    }
    while (Received != nullptr)
    {
        LobbyInvite *i = Received;
        Unlink(&Received, &ReceivedTotal, i);
        FreeInvite(i);
    }
}

// Without a client this is an empty string, which matches no player in SendInvite because empty
// names are refused there first.
static const char *OwnName()
{
    LobbyClient *client = LobbyCore::Get().Client();
    return client != nullptr ? client->Self.Name : "";
}

static bool InGame()
{
    return LobbyGameRoom::Get().GetCurrentGame() != nullptr;
}

// Can be called again: the old listener is removed first, so a chat event is not handled twice. A
// failure to listen runs Shutdown, which also drops the callbacks and invitations, so the
// callbacks must then be set anew.
int LobbyChat::Start()
{
    LobbyClient *client = LobbyCore::Get().Client();
    if (client == nullptr) return -1;
    // A handle of an earlier client (one since destroyed) names nothing on this one.
    if (ListenerHandle >= 0 && ListenerClient == client) LobbyClientRemoveListener(client, ListenerHandle);
    ListenerHandle = LobbyClientAddListener(client, LOBBY_EVENT_CHAT, OnChatMessage, this);
    ListenerClient = client;
    if (ListenerHandle < 0)
    {
        Shutdown();
        return -1;
    }
    return 0;
}

void LobbyChat::Shutdown()
{
    // Withdrawals go first, while the connection may still be up; without one this returns -1 and
    // leaves Sent for the loop further down.
    WithdrawAllInvites();
    while (Received != nullptr)
    {
        LobbyInvite *head = Received;
        // AnswerInvite unlinks and frees the entry itself when the decline (type 1) is queued, so
        // head may be used afterwards just on failure, and then while it is still at the front of
        // the ring.
        if (AnswerInvite(head->Name, head->GameId, 1) <= 0 && Received == head)
        {
            Unlink(&Received, &ReceivedTotal, head);
            FreeInvite(head);
        }
    }
    // Sent invitations that could not be withdrawn (no connection) go too.
    while (Sent != nullptr)
    {
        LobbyInvite *head = Sent;
        Unlink(&Sent, &SentTotal, head);
        FreeInvite(head);
    }
    LobbyCore &core = LobbyCore::Get();
    core.RemoveIdleCallback(ExpireInvites, this);
    // The handle belongs to the client it was made on, so it is removed just when that client is
    // still the current one.
    if (ListenerHandle >= 0 && core.Client() != nullptr && core.Client() == ListenerClient)
        LobbyClientRemoveListener(core.Client(), ListenerHandle);
    ListenerHandle = -1;
    ListenerClient = nullptr;
    LineCallback = nullptr;
    LineContext = nullptr;
    InviteCallback = nullptr;
    InviteContext = nullptr;
}

void LobbyChat::SetLineCallback(LobbyChatLineCallback callback, void *context)
{
    LineCallback = callback;
    LineContext = context;
}

void LobbyChat::SetInviteCallback(LobbyInviteCallback callback, void *context)
{
    InviteCallback = callback;
    InviteContext = context;
}

void LobbyChat::Tell(const char *player, int32_t gameId, int code)
{
    if (InviteCallback != nullptr) InviteCallback(player, gameId, code, InviteContext);
}

// Makes an unlinked invitation with its own copy of text; the caller owns it until it is in a
// ring. Null means no memory, with nothing left allocated.
LobbyInvite *LobbyChat::NewInvite(const char *name, int32_t gameId, const char *text)
{
    LobbyInvite *invite = (LobbyInvite *)NetAllocClient(sizeof(LobbyInvite));
    if (invite == nullptr) return nullptr;
    std::memset(invite, 0, sizeof(*invite));
    const size_t length = std::strlen(text);
    invite->Text = (char *)NetAllocClient((int)length + 1);
    if (invite->Text == nullptr)
    {
        FreeMemoryThunk(invite);
        return nullptr;
    }
    std::memcpy(invite->Text, text, length + 1);
    std::snprintf(invite->Name, sizeof(invite->Name), "%s", name);
    invite->GameId = gameId;
    // Each second of lifetime adds 4000 ticks: made at tick 8000 (2 s), an invitation with a life
    // of 10 s would expire at 48000.
    invite->Expiry = RealTimeTicks() + kLobbyInviteSeconds * 4000u;
    return invite;
}

void LobbyChat::FreeInvite(LobbyInvite *invite)
{
    if (invite == nullptr) return;
    FreeMemoryThunk(invite->Text);
    FreeMemoryThunk(invite);
}

bool LobbyChat::Append(LobbyInvite **head, int *count, LobbyInvite *invite)
{
    if (*head == nullptr)
    {
        invite->Next = invite->Previous = invite;
        *head = invite;
    }
    else
    {
        // The head's Previous is the last entry, so adding at the end needs no walk. With A and B
        // in the ring, C goes between B and A and the head stays A.
        LobbyInvite *last = (*head)->Previous;
        invite->Previous = last;
        invite->Next = *head;
        last->Next = invite;
        (*head)->Previous = invite;
    }
    ++*count;
    return true;
}

void LobbyChat::Unlink(LobbyInvite **head, int *count, LobbyInvite *invite)
{
    // An entry that points to itself is the last one left, so the ring becomes empty. Otherwise
    // the head moves on if it was the entry removed. The memory stays with the caller.
    if (invite->Next == invite) *head = nullptr;
    else
    {
        invite->Previous->Next = invite->Next;
        invite->Next->Previous = invite->Previous;
        if (*head == invite) *head = invite->Next;
    }
    invite->Next = invite->Previous = nullptr;
    --*count;
}

// Appends the invitation; with the first of both lists the expiry routine
// joins the idle list. False (the invitation removed, not freed) when it cannot.
bool LobbyChat::WatchExpiry(LobbyInvite **head, int *count, LobbyInvite *invite)
{
    Append(head, count, invite);
    // Counted after the append, so 1 means that both rings were empty before; ExpireInvites
    // returns -1 once they are empty again.
    if (SentTotal + ReceivedTotal == 1 && LobbyCore::Get().AddIdleCallback(ExpireInvites, this) < 0)
    {
        Unlink(head, count, invite);
        return false;
    }
    return true;
}

bool LobbyChat::BuildInviteText(char *out, int capacity)
{
    out[0] = 0;
    const LobbyGameRecord *game = LobbyGameRoom::Get().GetCurrentGame();
    if (game == nullptr) return false;
    const UserRecord &u = TheFEDatabase.User;
    // ProcessInvite on the receiving side reads GAMEID back to identify the invitation, and later
    // answers and withdrawals carry the same number.
    TagFieldSetInt(out, capacity, "GAMEID", game->Ident);
    TagFieldSetString(out, capacity, "GAMENAME", game->Name);
    TagFieldSetInt(out, capacity, "GAMEMODE", u.OnlineRaceKind);
    TagFieldSetInt(out, capacity, "RANKED", u.Ranked != 0 ? 1 : 0);
    TagFieldSetInt(out, capacity, "MAXPLYS", game->MaxSize);
    TagFieldSetInt(out, capacity, "COLLON", u.CollisionsOn != 0 ? 1 : 0);
    TagFieldSetInt(out, capacity, "CCLASS", (int32_t)(((uint32_t)game->CustFlags & kGameAnyClass) >> 4));
    TagFieldSetInt(out, capacity, "RBRKR", u.Rbrkr);
    TagFieldSetInt(out, capacity, "NUMLAPS", u.OnlineLaps);
    // No PASSWORD: the server lets the invited player in while the invitation stands.
    TagFieldSetInt(out, capacity, "OTRPTS", u.OnlinePointsIndex);
    TagFieldSetInt(out, capacity, "BRKTIME", u.OnlineTimeLimitIndex);
    TagFieldSetInt(out, capacity, "TRKHASH", (int32_t)GetTrackNameStringHash(u.OnlineTrack, false));
    TagFieldSetInt(out, capacity, "TRKDIR", u.OnlineDirection);
    return true;
}

int LobbyChat::SendMessage(const char *text, const char *recipient, LobbyUserCallback callback, void *userValue)
{
    if (text == nullptr || text[0] == 0) return -1;
    char body[512] = "";
    TagFieldSetString(body, sizeof(body), "TEXT", text);
    // A recipient makes the message private and null sends it to the room. An empty but non-null
    // recipient still takes the private path.
    if (recipient != nullptr) TagFieldSetString(body, sizeof(body), "PRIV", recipient);
    else TagFieldSetFlags(body, sizeof(body), "ATTR", kChatRoomMessage);
    LobbyCore &core = LobbyCore::Get();
    return core.SendCommand(LobbyTag("mesg"), body, LobbyCore::ForwardReply, &core, callback, userValue, false);
}

// Each refusal has its own code: -1 not connected, -11 no current game, -20 no name, -12 the
// user's own name, -13 already in the game, -14 already invited, -16 list full; -2 means the
// invitation could not be stored. Otherwise the result is that of SendCommand.
int LobbyChat::SendInvite(const char *player)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected()) return -1;
    const LobbyGameRecord *game = LobbyGameRoom::Get().GetCurrentGame();
    if (game == nullptr) return -11;
    if (player == nullptr || player[0] == 0) return -20;
    if (strcasecmp(player, OwnName()) == 0) return -12;
    for (int i = 0; i < game->Count && i < 8; ++i)
        if (strcasecmp(player, game->Opponents[i].Name) == 0) return -13;
    // The ring has no null end, so SentTotal stops the walk; with an empty ring it is 0 and s is
    // not read.
    const LobbyInvite *s = Sent;
    for (int i = 0; i < SentTotal; ++i, s = s->Next)
        if (strcasecmp(s->Name, player) == 0) return -14;
    if (SentTotal >= kLobbyInvitesMax) return -16;
    char text[kLobbyInviteTextSize];
    BuildInviteText(text, sizeof(text));
    LobbyInvite *invite = NewInvite(player, game->Ident, text);
    if (invite == nullptr) return -2;
    // The invitation is stored before it is sent, so that an answer finds it in Sent.
    if (!WatchExpiry(&Sent, &SentTotal, invite))
    {
        FreeInvite(invite);
        return -2;
    }
    char body[512] = "";
    TagFieldSetString(body, sizeof(body), "TEXT", text);
    TagFieldSetString(body, sizeof(body), "PRIV", player);
    TagFieldSetFlags(body, sizeof(body), "ATTR", kChatInvite);
    return core.SendCommand(LobbyTag("mesg"), body, LobbyCore::ForwardReply, &core, nullptr, nullptr, false);
}

// A repeated invitation, with the same game and inviter, is ignored. Outside a game a new one is
// stored and announced, or answered with type 3 if the list is full; during a game it is answered
// with type 4 and not stored.
void LobbyChat::ProcessInvite(const char *inviter, const char *text)
{
    if (inviter == nullptr || inviter[0] == 0 || text == nullptr || text[0] == 0) return;
    const int32_t gameId = TagFieldReadInt(text, "GAMEID", 0);
    for (int i = 0; i < ReceivedTotal; ++i)
    {
        const LobbyInvite *r = GetPendingInvite(i);
        if (r->GameId == gameId && std::strcmp(r->Name, inviter) == 0) return;
    }
    LobbyCore &core = LobbyCore::Get();
    if (!InGame())
    {
        if (ReceivedTotal >= kLobbyInvitesMax)
        {
            SendInviteAnswer(inviter, gameId, 3);
            return;
        }
        LobbyInvite *invite = NewInvite(inviter, gameId, text);
        if (invite == nullptr) return;
        if (!WatchExpiry(&Received, &ReceivedTotal, invite))
        {
            FreeInvite(invite);
            return;
        }
        Tell(inviter, gameId, kInviteArrived);
        return;
    }
    if (!core.IsConnected()) return;
    char body[128] = "";
    char id[16];
    std::snprintf(id, sizeof(id), "%d", gameId);
    TagFieldSetString(body, sizeof(body), "TEXT", id);
    TagFieldSetString(body, sizeof(body), "PRIV", inviter);
    TagFieldSetFlags(body, sizeof(body), "ATTR", InviteAnswerFlags(4));
    core.SendCommand(LobbyTag("mesg"), body, LobbyCore::ForwardReply, &core, nullptr, nullptr, false);
}

int LobbyChat::SendInviteAnswer(const char *player, int32_t gameId, int type)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected()) return -1;
    if (player == nullptr || player[0] == 0 || type < 0 || type > 5) return -20;
    char body[128] = "";
    char id[16];
    std::snprintf(id, sizeof(id), "%d", gameId);
    TagFieldSetString(body, sizeof(body), "TEXT", id);
    TagFieldSetString(body, sizeof(body), "PRIV", player);
    TagFieldSetFlags(body, sizeof(body), "ATTR", InviteAnswerFlags(type));
    return core.SendCommand(LobbyTag("mesg"), body, LobbyCore::ForwardReply, &core, nullptr, nullptr, false);
}

// An answer must be queued (a positive result) to remove the invitation; after a failure it stays
// and can be answered again. inviter may point into the invitation itself, as in Shutdown, so it
// must not be read after FreeInvite.
int LobbyChat::AnswerInvite(const char *inviter, int32_t gameId, int type)
{
    if (!LobbyCore::Get().IsConnected()) return -1;
    if (inviter == nullptr || inviter[0] == 0 || type < 0 || type > 5) return -20;
    LobbyInvite *invite = (LobbyInvite *)FindInvite(inviter, gameId);
    if (invite == nullptr) return -15;
    const int result = SendInviteAnswer(inviter, gameId, type);
    if (result > 0)
    {
        Unlink(&Received, &ReceivedTotal, invite);
        FreeInvite(invite);
    }
    return result;
}

// Takes an invitation that is in Sent and removes and frees it even if the command fails;
// WithdrawAllInvites relies on this to end its loop. The caller must not use the pointer
// afterwards.
int LobbyChat::SendWithdrawal(LobbyInvite *invite)
{
    LobbyCore &core = LobbyCore::Get();
    char body[128] = "";
    char id[16];
    std::snprintf(id, sizeof(id), "%d", invite->GameId);
    TagFieldSetString(body, sizeof(body), "TEXT", id);
    TagFieldSetString(body, sizeof(body), "PRIV", invite->Name);
    TagFieldSetFlags(body, sizeof(body), "ATTR", kChatWithdraw);
    const int result = core.SendCommand(LobbyTag("mesg"), body, LobbyCore::ForwardReply, &core, nullptr, nullptr, false);
    Unlink(&Sent, &SentTotal, invite);
    FreeInvite(invite);
    return result;
}

int LobbyChat::WithdrawInvite(const char *player)
{
    if (!LobbyCore::Get().IsConnected()) return -1;
    if (player == nullptr || player[0] == 0) return -20;
    LobbyInvite *s = Sent;
    for (int i = 0; i < SentTotal; ++i, s = s->Next)
        if (strcasecmp(s->Name, player) == 0) return SendWithdrawal(s);
    return 0;
}

int LobbyChat::WithdrawAllInvites()
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected()) return -1;
    // Holds the last positive result, or -1 if there was none: results of 5, -1 and 7 give 7.
    int last = -1;
    core.GroupFlag = 1;
    while (Sent != nullptr)
    {
        const int result = SendWithdrawal(Sent);
        if (result > 0) last = result;
    }
    core.GroupFlag = 0;
    return last;
}

const LobbyInvite *LobbyChat::GetPendingInvite(int index) const
{
    if (Received == nullptr || index < 0 || index >= ReceivedTotal) return nullptr;
    const LobbyInvite *i = Received;
    for (int n = 0; n < index; ++n) i = i->Next;
    return i;
}

const LobbyInvite *LobbyChat::FindInvite(const char *inviter, int32_t gameId) const
{
    if (inviter == nullptr) return nullptr;
    const LobbyInvite *r = Received;
    for (int i = 0; i < ReceivedTotal; ++i, r = r->Next)
        if (r->GameId == gameId && std::strcmp(r->Name, inviter) == 0) return r;
    return nullptr;
}

const LobbyInvite *LobbyChat::FindSentInvite(const char *player) const
{
    if (player == nullptr) return nullptr;
    const LobbyInvite *s = Sent;
    for (int i = 0; i < SentTotal; ++i, s = s->Next)
        if (std::strcmp(s->Name, player) == 0) return s;
    return nullptr;
}

// The first invitation of a ring whose expiry (in seconds) is before now.
static LobbyInvite *FirstExpired(LobbyInvite *head, int count, double now)
{
    LobbyInvite *i = head;
    for (int n = 0; n < count; ++n, i = i->Next)
        if ((double)i->Expiry * 0.00025 < now) return i;
    return nullptr;
}

int LobbyChat::ExpireInvites(void *context)
{
    LobbyChat *self = (LobbyChat *)context;
    const double now = (double)RealTimeTicks() * 0.00025;
    // The search starts again from the head after each removal, since Tell may run code that
    // changes the ring and would leave a saved Next pointer stale.
    for (LobbyInvite *i; (i = FirstExpired(self->Sent, self->SentTotal, now)) != nullptr;)
    {
        char name[16];
        // Name and id are copied because the invitation is freed before Tell uses them.
        std::memcpy(name, i->Name, sizeof(name));
        const int32_t gameId = i->GameId;
        self->Unlink(&self->Sent, &self->SentTotal, i);
        self->FreeInvite(i);
        self->Tell(name, gameId, kInviteExpired);
    }
    for (LobbyInvite *i; (i = FirstExpired(self->Received, self->ReceivedTotal, now)) != nullptr;)
    {
        char name[16];
        std::memcpy(name, i->Name, sizeof(name));
        const int32_t gameId = i->GameId;
        // The decline removes it once queued; one that cannot be answered goes all the same.
        if (self->AnswerInvite(name, gameId, 1) <= 0)
        {
            self->Unlink(&self->Received, &self->ReceivedTotal, i);
            self->FreeInvite(i);
        }
        self->Tell(name, gameId, kInviteExpired);
    }
    return self->SentTotal + self->ReceivedTotal == 0 ? -1 : 0;
}

// A text equal to one of these (ignoring case) is a room notice.
static const char *const kNotices[] = {"has entered the room",         "has created the room",
                                       "has left the room",            "has disconnected from server",
                                       "is now the room host",         "is now the assistant room host",
                                       "Disconnected due to inactivity", "Maximum connection time exceeded"};
static const char *const kKickNotices[] = {"You have been kicked out of the room by ",
                                           "has been kicked out of the room by "};

bool LobbyChat::IsSystemNotice(const char *sender, const char *text)
{
    if (sender != nullptr && std::strcmp(sender, "Server") == 0) return true;
    if (text == nullptr) return false;
    for (const char *notice : kNotices)
        if (strcasecmp(text, notice) == 0) return true;
    for (const char *kick : kKickNotices)
    {
        const size_t length = std::strlen(kick);
        if (strncasecmp(text, kick, length) != 0) continue;
        const char *word = text + length;
        // After the prefix there must be exactly one word: a text ending in "by Ann" is a notice,
        // one ending in "by Ann and Bob" is not.
        if (word[0] != 0 && std::strchr(word, ' ') == nullptr) return true;
    }
    return false;
}

void LobbyChat::OnChatMessage(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyChat *self = (LobbyChat *)context;
    const char *body = (const char *)event->Body;
    if (body == nullptr) body = "";
    char sender[64] = "";
    TagFieldReadText(body, "N", sender, sizeof(sender));
    if (std::strncmp(sender, "To ", 3) == 0)
    {
        // Overwriting two characters keeps the length: "To Ann" becomes "-> Ann", the form tested
        // below for private lines.
        sender[0] = '-';
        sender[1] = '>';
    }
    const uint32_t flags = TagFieldGetFlags(TagFieldFind(body, "F"), 0);
    char text[kLobbyInviteTextSize] = "";
    TagFieldReadText(body, "T", text, sizeof(text));
    if ((flags & kChatInviteBit) != 0)
    {
        self->ProcessInvite(sender, text);
        return;
    }
    if ((flags & kChatWithdrawBit) != 0)
    {
        // The text carries the game id as decimal digits; a text without digits gives 0.
        const int32_t gameId = (int32_t)std::strtol(text, nullptr, 10);
        LobbyInvite *invite = (LobbyInvite *)self->FindInvite(sender, gameId);
        if (invite == nullptr) return;
        self->Unlink(&self->Received, &self->ReceivedTotal, invite);
        self->FreeInvite(invite);
        self->Tell(sender, gameId, kInviteWithdrawn);
        return;
    }
    if ((flags & kChatAnswerBits) != 0)
    {
        const int32_t gameId = (int32_t)std::strtol(text, nullptr, 10);
        LobbyInvite *invite = (LobbyInvite *)self->FindSentInvite(sender);
        // The game id must match too, so an answer about an earlier game does not remove a newer
        // invitation to the same player.
        if (invite == nullptr || invite->GameId != gameId) return;
        self->Unlink(&self->Sent, &self->SentTotal, invite);
        self->FreeInvite(invite);
        // The first bit found decides, in the order of types 0 to 4; the flags of type 5 hold none
        // of them and give kInviteAnswerUnknown.
        const int code = (flags & 0x10000000) != 0   ? kInviteAnswer0
                         : (flags & 0x20000000) != 0 ? kInviteAnswer1
                         : (flags & 0x40000000) != 0 ? kInviteAnswer2
                         : (flags & 0x40) != 0       ? kInviteAnswer3
                         : (flags & 0x4000000) != 0  ? kInviteAnswer4
                                                     : kInviteAnswerUnknown;
        self->Tell(sender, gameId, code);
        return;
    }
    LobbyMessengerState::Get();
    char line[1200] = "";
    int privateFlag = 0;
    if (event->Code == LobbyTag("chat"))
    {
        // This status bit picks the form without the bracket: Ann and waves give "Ann waves" with
        // it and "Ann> waves" without.
        if ((event->Status & 0x8000000) != 0) std::snprintf(line, sizeof(line), "%s %s", sender, text);
        else std::snprintf(line, sizeof(line), "%s%s> %s", sender, "", text);
    }
    else if (event->Code == LobbyTag("priv"))
    {
        const char *own = GetLanguageString(kChatOwnPrivateLabel);
        if (own == nullptr) own = "";
        // A sender that began with "To " is left out, giving the label and text alone; otherwise
        // the sender's name stands before the label.
        if (std::strncmp(sender, "-> ", 3) == 0) std::snprintf(line, sizeof(line), "%s> %s", own, text);
        else std::snprintf(line, sizeof(line), "%s%s %s> %s", sender, "", own, text);
        privateFlag = 1;
    }
    // Both the callback and its context must be set: a line callback registered with a null
    // context gets nothing.
    if (line[0] == 0 || IsSystemNotice(sender, text) || self->LineCallback == nullptr || self->LineContext == nullptr)
        return;
    // After the shift, the mask 0x701 keeps status bit 21 as bit 0 and status bits 29 to 31 as
    // bits 8 to 10.
    self->LineCallback(self->LineContext, line, privateFlag, 0, (event->Status >> 21) & 0x701);
}

LobbyMessengerState::LobbyMessengerState()
{
    std::memset(Texts, 0, sizeof(Texts));
    std::memset(Words, 0, sizeof(Words));
    Marker = -1;
    std::memset(Entries, 0, sizeof(Entries));
    std::memset(Closing, 0, sizeof(Closing));
}

MessengerClient *LobbyMessengerState::Client() const
{
    // Asked for on each call rather than stored, so the state holds no client pointer that could
    // go stale.
    return LobbyMessengerClient();
}

LobbyMessengerState &LobbyMessengerState::Get()
{
    static LobbyMessengerState state;
    return state;
}
