// Fuzz target: race reports ("rank") from hostile players into the lobby
// server, over a database in memory with three personas and three started
// games. Each input is a list of reports, each one byte choosing the reporter
// (bits 0-1) and the game (bits 2-3), two bytes of big-endian length and the
// RESU text. Every report gets exactly one reply and the server's reader of
// the results message never reads outside it; a game's result is recorded
// at most once, and only with reports of more than half of its players and
// never from one report alone.
#include "FuzzLobbyReplies.h"
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyHandlers.h"
#include "server/LobbySession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

static const char *const kNames[3] = {"Ann", "Bob", "Cid"};
static const char *const kAuths[3] = {"a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0", "b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1",
                                      "c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2"};

static bool Posted(void *, const char *, uint32_t, uint32_t, const char *)
{
    return true;
}

static int PostedToAll(void *, uint32_t, uint32_t, const char *)
{
    return 3;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384) return 0;
    LobbyDatabase *db = LobbyDatabaseOpen(":memory:");
    if (db == nullptr) return 0;
    static const LobbyPostOffice post = {Posted, PostedToAll, nullptr, nullptr};
    LobbyServerSettings settings = {};
    settings.Database = db;
    settings.Post = &post;
    LobbySession sessions[3];
    for (int i = 0; i < 3; ++i)
    {
        LobbyAccountRecord account = {};
        std::snprintf(account.Name, sizeof(account.Name), "acc%s", kNames[i]);
        if (LobbyDatabaseAddAccount(db, account) != LOBBY_DB_OK ||
            LobbyDatabaseFindAccount(db, account.Name, &account) != LOBBY_DB_OK ||
            LobbyDatabaseAddPersona(db, account.Id, kNames[i]) != LOBBY_DB_OK)
            std::abort();
        LobbyPersonaRecord persona;
        if (LobbyDatabaseFindPersona(db, kNames[i], &persona) != LOBBY_DB_OK) std::abort();
        LobbySessionStart(&sessions[i], LOBBY_ROLE_SERVER, 0x0A000001 + (uint32_t)i, 0x7F000001);
        sessions[i].Account = account.Id;
        sessions[i].Persona = persona.Id;
        std::snprintf(sessions[i].PersonaName, sizeof(sessions[i].PersonaName), "%s", kNames[i]);
    }
    // Games of one, two and three players.
    for (int g = 0; g < 3; ++g)
    {
        LobbyStartedGame game = {};
        std::snprintf(game.Auth, sizeof(game.Auth), "%s", kAuths[g]);
        game.RaceType = g;
        game.When = (int64_t)time(nullptr) - 86400; // over before the reports
        game.PlayerCount = g + 1;
        for (int p = 0; p <= g; ++p) std::snprintf(game.Players[p], sizeof(game.Players[p]), "%s", kNames[p]);
        if (LobbyDatabaseAddStartedGame(db, game) != LOBBY_DB_OK) std::abort();
    }

    size_t at = 0;
    std::string results;
    std::vector<uint8_t> out;
    while (at + 3 <= size)
    {
        const uint8_t choice = data[at];
        const size_t length = (size_t(data[at + 1]) << 8) | data[at + 2];
        at += 3;
        const size_t take = length < size - at ? length : size - at;
        results.assign((const char *)data + at, take);
        at += take;
        char body[4096] = "";
        TagFieldSetString(body, sizeof(body), "AUTH", kAuths[((choice >> 2) & 3) % 3]);
        TagFieldSetString(body, sizeof(body), "RESU", results.c_str());
        out.clear();
        LobbyHandleMessage(settings, &sessions[(choice & 3) % 3], LobbyTag("rank"), 0, body, &out);
        if (CountLobbyReplies(out) != 1) std::abort();
    }
    for (int g = 0; g < 3; ++g)
        if (LobbyDatabaseResultRecorded(db, kAuths[g]) &&
            (LobbyDatabaseCountRankReports(db, kAuths[g]) < 2 || LobbyDatabaseCountRankReports(db, kAuths[g]) * 2 <= g + 1))
            std::abort();
    LobbyDatabaseClose(db);
    return 0;
}
