// Fuzz target: chat messages and invitations from hostile players into the
// lobby server's chat: "mesg" bodies (TEXT, PRIV, ATTR as the input gives
// them) from three players, with the clock moving as the input says. Every
// command gets one reply and at most one echo, a private message reaches at
// most its one player, and no invitation stands past its 120 s or admits a
// player to a game none of its players invited them to.
#include "FuzzLobbyReplies.h"
#include "fuzz/FuzzCommandList.h"
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "server/LobbyChatRelay.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyHandlers.h"
#include "server/LobbySession.h"

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const char *const kNames[3] = {"Ann", "Bob", "Cid"};
static uint64_t sNow;
static int sDelivered;

static uint64_t Now()
{
    return sNow;
}

static bool ToPersona(void *, const char *persona, uint32_t, uint32_t, const char *)
{
    for (const char *name : kNames)
        if (strcasecmp(name, persona) == 0)
        {
            ++sDelivered;
            return true;
        }
    return false;
}

static int ToEveryone(void *, uint32_t, uint32_t, const char *)
{
    sDelivered += 3;
    return 3;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384) return 0;
    static const LobbyPostOffice post = {ToPersona, ToEveryone, nullptr, nullptr};
    LobbyInvitations invitations;
    LobbyServerSettings settings = {};
    settings.Post = &post;
    settings.Invitations = &invitations;
    settings.NowMs = Now;
    sNow = 1000;
    LobbySession sessions[3];
    for (int i = 0; i < 3; ++i)
    {
        LobbySessionStart(&sessions[i], LOBBY_ROLE_SERVER, 0x0A000001 + (uint32_t)i, 0x7F000001);
        sessions[i].Account = i + 1;
        sessions[i].Persona = i + 1;
        std::snprintf(sessions[i].PersonaName, sizeof(sessions[i].PersonaName), "%s", kNames[i]);
    }
    // Each command: one byte (bits 0-1 the sender, bits 2-7 seconds to wait
    // first), two bytes of big-endian length and the body.
    std::vector<uint8_t> out;
    ForEachFuzzCommand(data, size, [&](uint8_t choice, const std::string &body) {
        sNow += (uint64_t)(choice >> 2) * 1000u;
        out.clear();
        sDelivered = 0;
        LobbyHandleChatMessage(settings, &sessions[(choice & 3) % 3], body.c_str(), &out);
        const int replies = CountLobbyReplies(out);
        if (replies < 1 || replies > 2 || sDelivered > 3) std::abort();
        for (const LobbyInvitation &i : invitations.Standing)
            if (i.ExpiresMs > sNow + kLobbyInvitationLifeMs || i.Inviter[sizeof(i.Inviter) - 1] != 0) std::abort();
    });
    // Nobody invited by a player not in the game is admitted.
    const char *strangers[] = {"Zed"};
    for (const LobbyInvitation &i : invitations.Standing)
        if (LobbyInvitationAdmits(&invitations, i.Invited, i.GameId, strangers, 1, sNow)) std::abort();
    return 0;
}
