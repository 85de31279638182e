#pragma once
// The lobby server's chat: room messages ("mesg" without PRIV) go to every
// player in the lobby, private ones to the named player, both as "+msg" with
// the sender N, the text T and the flags F; a plain private message is echoed
// to its sender as from "To <name>". Invitations to a game ride on private
// messages: the server keeps each one that reached its player for 120 s, or
// until the inviter withdraws it or the invited player declines, so that the
// invited player may join a passworded game without its password meanwhile
// (the invitation's text no longer carries the password). "rept" (a player
// reported) is stored for the operators.
#include "server/LobbyDatabase.h"
#include "server/LobbySession.h"

#include <cstdint>
#include <vector>

struct LobbyServerSettings;

// The flag bits of a chat message.
enum : uint32_t
{
    LOBBY_CHAT_ROOM = 0x80,
    LOBBY_CHAT_BROADCAST = 0x4,
    LOBBY_CHAT_PRIVATE = 0x10000,
    LOBBY_CHAT_INVITE = 0x20000,
    LOBBY_CHAT_WITHDRAW = 0x8000000,
    LOBBY_CHAT_ANSWERS = 0x74000040,
    LOBBY_CHAT_ACCEPT = 0x10000000, // answer type 0
};

constexpr uint64_t kLobbyInvitationLifeMs = 120000;
// Invitations one persona may hold out at once (the game sends at most five).
constexpr int kLobbyInvitationsPerInviter = 5;

struct LobbyInvitation
{
    char Inviter[LOBBY_PERSONA_TEXT];
    char Invited[LOBBY_PERSONA_TEXT];
    int32_t GameId;
    uint64_t ExpiresMs;
};

struct LobbyInvitations
{
    std::vector<LobbyInvitation> Standing; // oldest first
};

// Notes a private message that reached its player: an invitation (kept, the
// oldest of the inviter's dropped beyond five), a withdrawal by the inviter,
// or an answer of the invited player other than acceptance (both end it).
void LobbyInvitationsNote(LobbyInvitations *invitations, const char *sender, const char *recipient, uint32_t flags,
                          const char *text, uint64_t nowMs);
// True when an invitation from one of the game's players to the persona for
// that game stands at nowMs (names compared ignoring case). The game's
// join handler calls it for a passworded game.
bool LobbyInvitationAdmits(const LobbyInvitations *invitations, const char *persona, int32_t gameId,
                           const char *const *players, int playerCount, uint64_t nowMs);

// "mesg" and "rept" of a client with a persona; replies appended to out.
void LobbyHandleChatMessage(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                            std::vector<uint8_t> *out);
void LobbyHandlePlayerReport(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                             std::vector<uint8_t> *out);
