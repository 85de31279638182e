// Fuzz target: command bodies from a hostile game into the lobby server's
// handlers, without sockets. Each input is a list of commands, each one byte
// choosing the command and the connection (bits 0-4 the command, bits 5-6
// the connection: logged in with a persona, fresh, the redirector, or a
// second persona of the same account, for games of two players), two
// bytes of big-endian length and the body. The whole input is also read as a
// framed stream into a fresh connection. Every reply must be a whole message,
// one reply at most for each command (the notices of the games to the
// players aside), over a database in memory that starts with one account and
// two personas; when both players' connections close no game is left.
#include "fuzz/FuzzCommandList.h"
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyGames.h"
#include "server/LobbyHandlers.h"
#include "server/LobbySession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const uint32_t kTags[] = {
    LobbyTag("@dir"), LobbyTag("@tic"), LobbyTag("addr"), LobbyTag("skey"), LobbyTag("news"), LobbyTag("sele"),
    LobbyTag("auth"), LobbyTag("acct"), LobbyTag("lost"), LobbyTag("pers"), LobbyTag("cper"), LobbyTag("dper"),
    LobbyTag("user"), LobbyTag("onln"), LobbyTag("auxi"), LobbyTag("~png"), LobbyTag("what"), LobbyTag("gcre"),
    LobbyTag("gjoi"), LobbyTag("glea"), LobbyTag("gdel"), LobbyTag("gset"), LobbyTag("gsta"), LobbyTag("gsea")};
static const int kTagCount = int(sizeof(kTags) / sizeof(kTags[0]));

// Counts the whole messages of a reply stream that answer the command (the
// notices a game command adds, "+who", "+mgm", "+gam" and "+ses", are not
// answers); aborts on a broken one.
static int CountReplies(const std::vector<uint8_t> &out, uint32_t tag)
{
    static LobbyFrameReader reader;
    LobbyFrameReset(&reader);
    int count = 0;
    size_t at = 0;
    while (at < out.size())
    {
        LobbyFrameState state;
        at += LobbyFrameFeed(&reader, out.data() + at, uint32_t(out.size() - at), &state);
        if (state == LOBBY_FRAME_BROKEN) std::abort();
        if (state == LOBBY_FRAME_COMPLETE)
        {
            if (LobbyFrameTag(&reader) == tag) ++count;
            LobbyFrameReset(&reader);
        }
        else if (at == out.size()) std::abort(); // a reply cut short
    }
    return count;
}

static void Handle(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag, const char *body,
                   std::vector<uint8_t> *out)
{
    const size_t before = out->size();
    LobbyHandleMessage(settings, session, tag, 0, body, out);
    std::vector<uint8_t> added(out->begin() + (long)before, out->end());
    if (CountReplies(added, tag) > 1) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536) return 0;
    LobbyDatabase *db = LobbyDatabaseOpen(":memory:");
    if (db == nullptr) return 0;
    // What the games send other players must frame as whole messages too.
    static const LobbyPostOffice kPost = {
        [](void *, const char *persona, uint32_t tag, uint32_t code, const char *body) {
            std::vector<uint8_t> bytes;
            if (persona == nullptr || !LobbyFrameAppend(&bytes, tag, code, body)) std::abort();
            CountReplies(bytes, 0);
            return true;
        },
        [](void *, uint32_t, uint32_t, const char *) { return 0; }, nullptr, nullptr};
    LobbyGames games;
    games.Post = &kPost;
    LobbyServerSettings settings = {};
    settings.Database = db;
    settings.LobbyPort = 20992;
    settings.PasswordCostLog2 = 1;
    settings.Games = &games;
    LobbySession sessions[4];
    LobbySessionStart(&sessions[0], LOBBY_ROLE_SERVER, 0x0A000001, 0x7F000001);
    LobbySessionStart(&sessions[1], LOBBY_ROLE_SERVER, 0x0A000002, 0x7F000001);
    LobbySessionStart(&sessions[2], LOBBY_ROLE_REDIRECTOR, 0x0A000003, 0x7F000001);
    LobbySessionStart(&sessions[3], LOBBY_ROLE_SERVER, 0x0A000005, 0x7F000001);
    std::vector<uint8_t> out;
    Handle(settings, &sessions[0], LobbyTag("acct"),
           "NAME=Fuzzer\nPASS=FuzzPass1\nMAIL=fuzz@example.org\nBORN=20000101\nGEND=M\nSPAM=NN\n", &out);
    Handle(settings, &sessions[0], LobbyTag("auth"), "NAME=Fuzzer\nPASS=FuzzPass1\n", &out);
    Handle(settings, &sessions[0], LobbyTag("cper"), "PERS=Fuzzy\n", &out);
    Handle(settings, &sessions[0], LobbyTag("pers"), "PERS=Fuzzy\n", &out);
    if (sessions[0].Persona == 0) std::abort();
    // A second player of the same account, to join the first one's games.
    Handle(settings, &sessions[0], LobbyTag("cper"), "PERS=Fuzzo\n", &out);
    Handle(settings, &sessions[3], LobbyTag("auth"), "NAME=Fuzzer\nPASS=FuzzPass1\n", &out);
    Handle(settings, &sessions[3], LobbyTag("pers"), "PERS=Fuzzo\n", &out);
    if (sessions[3].Persona == 0) std::abort();

    ForEachFuzzCommand(data, size, [&](uint8_t choice, const std::string &body) {
        LobbySession *session = &sessions[(choice >> 5) & 3];
        Handle(settings, session, kTags[(choice & 31) % kTagCount], body.c_str(), &out);
    });

    // The same bytes as a framed stream from a fresh connection.
    static LobbyFrameReader reader;
    LobbyFrameReset(&reader);
    LobbySession stream;
    LobbySessionStart(&stream, LOBBY_ROLE_SERVER, 0x0A000004, 0x7F000001);
    size_t at = 0;
    while (at < size)
    {
        LobbyFrameState state;
        at += LobbyFrameFeed(&reader, data + at, uint32_t(size - at), &state);
        if (state == LOBBY_FRAME_BROKEN) break;
        if (state == LOBBY_FRAME_COMPLETE)
        {
            Handle(settings, &stream, LobbyFrameTag(&reader), LobbyFrameBody(&reader), &out);
            LobbyFrameReset(&reader);
        }
    }
    // Every connection closes: the games end or lose their players, and none is left.
    for (const LobbySession &s : sessions) LobbyGamesDisconnect(&games, s);
    LobbyGamesDisconnect(&games, stream);
    if (!games.Games.empty()) std::abort();
    LobbyDatabaseClose(db);
    return 0;
}
