/*
 * Relays chat between personas, keeps the game invitations that travel inside it and files player
 * reports. A private message goes through settings.Post to one persona; once delivered, it is
 * passed to LobbyInvitationsNote, which updates the Standing list from its flags.
 * LobbyInvitationAdmits reads that list to tell whether a persona holds a live invitation from one
 * of the given players. A message without a recipient goes to everyone, with its private and
 * invitation flags removed. Both handlers answer by appending frames to out, with a four-letter
 * code when they refuse.
 */
#include "server/LobbyChatRelay.h"

#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyHandlers.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum
{
    CHAT_TEXT = 1024,     // TEXT: at most 1023 characters
    CHAT_MESSAGE = 4096,  // a "+msg" body: the text escaped, the name and the flags
};

static bool SameName(const char *a, const char *b)
{
    // Case is ignored, so an invitation from "Racer" is also found under "RACER".
    return strcasecmp(a, b) == 0;
}

static void Copy(char *dst, const char *src)
{
    // A longer name is cut to LOBBY_PERSONA_TEXT - 1 characters and still terminated.
    std::snprintf(dst, LOBBY_PERSONA_TEXT, "%s", src);
}

static void DropExpired(LobbyInvitations *invitations, uint64_t nowMs)
{
    std::vector<LobbyInvitation> &list = invitations->Standing;
    // The index moves on only when nothing was erased, since an erase brings the next entry to the
    // same place. An entry that expires exactly now is dropped, matching the test in
    // LobbyInvitationAdmits.
    for (size_t i = 0; i < list.size();)
        if (list[i].ExpiresMs <= nowMs) list.erase(list.begin() + (long)i);
        else ++i;
}

// Removes the invitation from inviter to invited for the game; false when none.
static bool Remove(LobbyInvitations *invitations, const char *inviter, const char *invited, int32_t gameId)
{
    std::vector<LobbyInvitation> &list = invitations->Standing;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].GameId == gameId && SameName(list[i].Inviter, inviter) && SameName(list[i].Invited, invited))
        {
            // One match is enough: LobbyInvitationsNote removes an equal entry before it adds one.
            list.erase(list.begin() + (long)i);
            return true;
        }
    return false;
}

void LobbyInvitationsNote(LobbyInvitations *invitations, const char *sender, const char *recipient, uint32_t flags,
                          const char *text, uint64_t nowMs)
{
    if (invitations == nullptr || sender == nullptr || recipient == nullptr || text == nullptr) return;
    // Done before counting, so that expired invitations do not use up the inviter's allowance.
    DropExpired(invitations, nowMs);
    if ((flags & LOBBY_CHAT_INVITE) != 0)
    {
        const int32_t gameId = TagFieldReadInt(text, "GAMEID");
        // Repeating an invitation replaces the old one: its lifetime starts again and it does not
        // count twice.
        Remove(invitations, sender, recipient, gameId);
        std::vector<LobbyInvitation> &list = invitations->Standing;
        int held = 0;
        for (const LobbyInvitation &i : list) held += SameName(i.Inviter, sender) ? 1 : 0;
        // New entries go to the end, so erasing from the front drops this inviter's oldest first
        // and passes over those of others. It stops one below the limit, leaving room for the new
        // entry: with held equal to the limit, one goes.
        for (size_t i = 0; held >= kLobbyInvitationsPerInviter && i < list.size();)
            if (SameName(list[i].Inviter, sender))
            {
                list.erase(list.begin() + (long)i);
                --held;
            }
            else
                ++i;
        LobbyInvitation invitation = {};
        Copy(invitation.Inviter, sender);
        Copy(invitation.Invited, recipient);
        invitation.GameId = gameId;
        invitation.ExpiresMs = nowMs + kLobbyInvitationLifeMs;
        list.push_back(invitation);
        return;
    }
    // Withdrawals and answers carry the game id as their whole text.
    const int32_t gameId = (int32_t)std::strtol(text, nullptr, 10);
    // The inviter sends a withdrawal and the invited persona sends an answer, hence the swapped
    // names in the second call. An accepting answer removes nothing, so the invitation still
    // stands when LobbyInvitationAdmits is asked about the game.
    if ((flags & LOBBY_CHAT_WITHDRAW) != 0) Remove(invitations, sender, recipient, gameId);
    else if ((flags & LOBBY_CHAT_ANSWERS) != 0 && (flags & LOBBY_CHAT_ACCEPT) == 0)
        Remove(invitations, recipient, sender, gameId);
}

bool LobbyInvitationAdmits(const LobbyInvitations *invitations, const char *persona, int32_t gameId,
                           const char *const *players, int playerCount, uint64_t nowMs)
{
    if (invitations == nullptr || persona == nullptr || persona[0] == 0 || players == nullptr) return false;
    for (const LobbyInvitation &i : invitations->Standing)
    {
        // The list is read-only here and may hold expired entries, so the time is tested again.
        if (i.GameId != gameId || i.ExpiresMs <= nowMs || !SameName(i.Invited, persona)) continue;
        // The inviter must be among the given players; an invitation from someone who is not does
        // not admit.
        for (int p = 0; p < playerCount; ++p)
            if (players[p] != nullptr && SameName(players[p], i.Inviter)) return true;
    }
    return false;
}

static void Message(char *body, int capacity, const char *sender, const char *text, uint32_t flags)
{
    body[0] = 0;
    TagFieldSetString(body, capacity, "N", sender);
    TagFieldSetString(body, capacity, "T", text);
    TagFieldSetFlags(body, capacity, "F", flags);
}

void LobbyHandleChatMessage(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                            std::vector<uint8_t> *out)
{
    const uint32_t tag = LobbyTag("mesg");
    char text[CHAT_TEXT];
    char recipient[LOBBY_PERSONA_TEXT];
    // A negative result is refused below, so that a recipient that cannot be read is not taken for
    // a missing one and the private text sent to everyone.
    const int privateRead = LobbyReadText(body, "PRIV", recipient, sizeof(recipient));
    if (LobbyReadText(body, "TEXT", text, sizeof(text)) != 1 || text[0] == 0 || privateRead < 0)
    {
        LobbyFrameAppend(out, tag, LobbyTag("text"), nullptr);
        return;
    }
    uint32_t flags = TagFieldGetFlags(TagFieldFind(body, "ATTR"), 0);
    char message[CHAT_MESSAGE];
    if (privateRead == 1 && recipient[0] != 0)
    {
        // Only the server marks a message private.
        flags = (flags & ~LOBBY_CHAT_BROADCAST) | LOBBY_CHAT_PRIVATE;
        // The sender's name comes from the session and not from the message body, so a client
        // cannot write under another name.
        Message(message, sizeof(message), session->PersonaName, text, flags);
        if (settings.Post == nullptr ||
            !settings.Post->ToPersona(settings.Post->Context, recipient, LobbyTag("+msg"), 0, message))
        {
            LobbyFrameAppend(out, tag, LobbyTag("ofln"), nullptr);
            return;
        }
        // Noted only after delivery, so an invitation that reached nobody leaves no entry.
        LobbyInvitationsNote(settings.Invitations, session->PersonaName, recipient, flags, text,
                             LobbyNowMs(settings));
        // Ordinary private text is echoed to its sender as "To" and the recipient; invitation
        // traffic gets only the plain reply.
        if ((flags & (LOBBY_CHAT_INVITE | LOBBY_CHAT_WITHDRAW | LOBBY_CHAT_ANSWERS)) == 0)
        {
            // "To " takes 3 characters, so the 8 extra leave room for the longest recipient.
            char echo[8 + LOBBY_PERSONA_TEXT];
            std::snprintf(echo, sizeof(echo), "To %s", recipient);
            Message(message, sizeof(message), echo, text, flags);
            LobbyFrameAppend(out, LobbyTag("+msg"), 0, message);
        }
        LobbyFrameAppend(out, tag, 0, nullptr);
        return;
    }
    // A room message carries no private, broadcast or invitation meaning.
    flags &= ~(LOBBY_CHAT_PRIVATE | LOBBY_CHAT_BROADCAST | LOBBY_CHAT_INVITE | LOBBY_CHAT_WITHDRAW | LOBBY_CHAT_ANSWERS);
    flags |= LOBBY_CHAT_ROOM;
    Message(message, sizeof(message), session->PersonaName, text, flags);
    // The reply first: the sender's own copy arrives with everyone else's.
    LobbyFrameAppend(out, tag, 0, nullptr);
    if (settings.Post != nullptr) settings.Post->ToEveryone(settings.Post->Context, LobbyTag("+msg"), 0, message);
}

void LobbyHandlePlayerReport(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                             std::vector<uint8_t> *out)
{
    const uint32_t tag = LobbyTag("rept");
    char name[LOBBY_PERSONA_TEXT];
    char language[8];
    char type[64];
    LobbyPersonaRecord reported;
    // An unknown persona and a failed lookup get the same reply.
    if (LobbyReadText(body, "PERS", name, sizeof(name)) != 1 || name[0] == 0 ||
        LobbyDatabaseFindPersona(settings.Database, name, &reported) != LOBBY_DB_OK)
    {
        LobbyFrameAppend(out, tag, LobbyTag("iper"), nullptr);
        return;
    }
    // A language or type that cannot be read becomes empty, and the report is still stored.
    if (LobbyReadText(body, "LANG", language, sizeof(language)) < 0) language[0] = 0;
    if (LobbyReadText(body, "TYPE", type, sizeof(type)) < 0) type[0] = 0;
    // The report is stored under the name the database returned, not the spelling the client sent.
    const LobbyDatabaseResult stored = LobbyDatabaseAddPlayerReport(settings.Database, session->Persona, reported.Name,
                                                                    language, type, LobbyNowSeconds(settings));
    LobbyFrameAppend(out, tag, stored == LOBBY_DB_OK ? 0 : LobbyTag("dber"), nullptr);
}
