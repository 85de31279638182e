// Fuzz target: hostile messenger clients' commands into the lobby server's
// messenger service over a database in memory: three users logged in with
// their tickets, each entry a command of one of them (or one logging out and
// in again). Every command gets at most one reply, nothing reaches a user
// that is not one of the three, and no user ever holds more friends and
// requests, blocks or held messages than the limits.
#include "fuzz/FuzzCommandList.h"
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "server/LobbyDatabase.h"
#include "server/MessengerService.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static const char *const kNames[3] = {"Ann", "Bob", "Cid"};
static const uint32_t kCommands[] = {LobbyTag("RADD"), LobbyTag("RADM"), LobbyTag("RDEM"), LobbyTag("RDEL"),
                                     LobbyTag("RRSP"), LobbyTag("GRSP"), LobbyTag("GRVK"), LobbyTag("SEND"),
                                     LobbyTag("BRDC"), LobbyTag("PSET"), LobbyTag("USCH"), LobbyTag("PADD"),
                                     LobbyTag("auth"), LobbyTag("~png"), LobbyTag("ZZZZ")};
static bool sOnline[3];

static bool ToUser(void *, const char *user, uint32_t, uint32_t, const char *)
{
    for (int i = 0; i < 3; ++i)
        if (strcasecmp(kNames[i], user) == 0) return sOnline[i];
    std::abort();
}

static int CountReplies(const std::vector<uint8_t> &out)
{
    LobbyFrameReader reader;
    LobbyFrameReset(&reader);
    int count = 0;
    size_t at = 0;
    while (at < out.size())
    {
        LobbyFrameState state;
        at += LobbyFrameFeed(&reader, out.data() + at, (uint32_t)(out.size() - at), &state);
        if (state == LOBBY_FRAME_BROKEN) std::abort();
        if (state == LOBBY_FRAME_COMPLETE)
        {
            ++count;
            LobbyFrameReset(&reader);
        }
    }
    return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 13) return 0;
    LobbyDatabase *db = LobbyDatabaseOpen(":memory:");
    if (db == nullptr) return 0;
    static const LobbyPostOffice post = {ToUser, nullptr, nullptr, nullptr};
    MessengerService service;
    service.Database = db;
    service.Post = &post;
    MessengerSession sessions[3] = {};
    int64_t accounts[3];
    for (int i = 0; i < 3; ++i)
    {
        LobbyAccountRecord account = {};
        std::snprintf(account.Name, sizeof(account.Name), "acc%s", kNames[i]);
        LobbyDatabaseAddAccount(db, account);
        LobbyDatabaseFindAccount(db, account.Name, &account);
        LobbyDatabaseAddPersona(db, account.Id, kNames[i]);
        accounts[i] = account.Id;
    }
    auto login = [&](int i) {
        char ticket[MESSENGER_TICKET_TEXT];
        sessions[i] = MessengerSession{};
        if (!MessengerIssueTicket(&service, accounts[i], ticket)) return;
        std::vector<uint8_t> out;
        MessengerHandleMessage(&service, &sessions[i], LobbyTag("auth"), 0,
                               (std::string("USER=") + kNames[i] + "\nTICK=" + ticket).c_str(), &out);
        sOnline[i] = sessions[i].LoggedIn;
    };
    for (int i = 0; i < 3; ++i) login(i);
    // Each entry: bits 0-1 the user, bit 7 logs that user out and in first,
    // the byte over 4 picks the command; the body as given.
    std::vector<uint8_t> out;
    ForEachFuzzCommand(data, size, [&](uint8_t choice, const std::string &body) {
        const int user = (choice & 3) % 3;
        if (choice & 0x80)
        {
            sOnline[user] = false;
            MessengerSessionEnd(&service, &sessions[user]);
            login(user);
        }
        const uint32_t command = kCommands[((choice >> 2) & 0x1F) % (sizeof(kCommands) / sizeof(kCommands[0]))];
        out.clear();
        MessengerHandleMessage(&service, &sessions[user], command, 0, body.c_str(), &out);
        // A login answers once and, when it passes, sends the roster and what was held.
        if (command != LobbyTag("auth") && CountReplies(out) > 1) std::abort();
        for (const char *name : kNames)
        {
            const int friends = LobbyDatabaseListRelations(db, LOBBY_RELATION_FRIEND, name, nullptr) +
                                LobbyDatabaseListRelations(db, LOBBY_RELATION_REQUESTED, name, nullptr);
            if (friends > MESSENGER_FRIEND_LIMIT ||
                LobbyDatabaseListRelations(db, LOBBY_RELATION_BLOCKED, name, nullptr) > MESSENGER_IGNORE_LIMIT ||
                LobbyDatabaseCountHeldMessages(db, name) > MESSENGER_HELD_LIMIT)
                std::abort();
        }
    });
    LobbyDatabaseClose(db);
    return 0;
}
