// Fuzz target: what a hostile lobby server sends the game room. Each input is a list of messages,
// each one byte choosing the message ("+ses", the start of a race; "+mgm", a change of the own
// game; "$rup" and "$rfn", the race results; "+gam", a game of the searched list, which is then
// filtered and sorted by a key from the byte; "+who", the own user record; or a reply to the own
// "gjoi", the game record of a join), two bytes of big-endian length and the body. The room is
// in a game made by the player before each input. Whatever arrives, the current game holds at
// most eight players with terminated texts, the peer tables and the statistics report stay
// within their entries, the host opens at most one slot per other player (five at most), and
// the race results keep their names terminated.
#include "fuzz/FuzzCommandList.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetSortedList.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/peer/PeerLobbyTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

int sOpened;
int sConnection;

void CheckText(const char *text, size_t capacity)
{
    if (std::memchr(text, 0, capacity) == nullptr) std::abort();
}

void OnResults(const LobbyRaceResults *r, void *)
{
    for (const auto &name : r->Names) CheckText(name, sizeof(name));
    if (r->Kind > 1) std::abort();
}

void CheckRoom()
{
    const LobbyGameRecord *g = LobbyGameRoom::Get().GetCurrentGame();
    if (g != nullptr)
    {
        if (g->Count < 0 || g->Count > kLobbyGamePlayers) std::abort();
        CheckText(g->Name, sizeof(g->Name));
        CheckText(g->Host, sizeof(g->Host));
        CheckText(g->Params, sizeof(g->Params));
        CheckText(g->Auth, sizeof(g->Auth));
        for (const LobbyOpponent &o : g->Opponents) CheckText(o.Name, sizeof(o.Name));
    }
    for (int i = 0; i < kLobbyGamePlayers; i++)
    {
        CheckText(gPeerAddressTable[i], sizeof(gPeerAddressTable[i]));
        CheckText(gPeerNameTable[i], sizeof(gPeerNameTable[i]));
    }
    CheckText(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth));
    CheckText(gLobbyStatReport.Reporter, sizeof(gLobbyStatReport.Reporter));
    for (const auto &name : gLobbyStatReport.Names) CheckText(name, sizeof(name));
    if (sOpened > PEER_HOST_CLIENTS) std::abort();
}

bool Start()
{
    ResetLobbyGameLinks();
    gLobbyGameLinks.GetPlayerName = [] { return "Me"; };
    gPeerConnectionLinks = PeerConnectionLinks{};
    gPeerConnectionLinks.Listen = [](const char *, unsigned) -> void * {
        sOpened++;
        return &sConnection;
    };
    LobbyCore &core = LobbyCore::Get();
    if (core.Init() != 0) return false;
    // The client takes server messages without a connection: nothing is sent or received here.
    core.Client()->State = LobbyTag("idle");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started) std::abort();
    if (size > 65536) return 0;
    LobbyGameRoom &room = LobbyGameRoom::Get();
    LobbyClient *client = LobbyCore::Get().Client();
    // A fresh list each input (its games and latencies would pile up), and a game the player made.
    room.Reset();
    if (room.Start() != 0) std::abort();
    room.SetResultCallback(OnResults, nullptr);
    const char *made = "IDENT=7\nNAME=012.Race\nHOST=Me\nMINSIZE=2\nMAXSIZE=4\nCOUNT=2\nOPPO0=Me\nOPPO1=Ann";
    const LobbyEvent reply = {0, LOBBY_EVENT_MESSAGE, LobbyTag("gcre"), 0, made};
    LobbyGameRoom::OnGameReply(client, &reply, &room);
    static const uint32_t kTags[] = {LobbyTag("+ses"), LobbyTag("+mgm"), LobbyTag("$rup"), LobbyTag("$rfn"),
                                     LobbyTag("+gam"), LobbyTag("+who"), LobbyTag("gjoi")};
    ForEachFuzzCommand(data, size, [&](uint8_t choice, const std::string &body) {
        sOpened = 0;
        const uint32_t tag = kTags[(choice & 7) % 7];
        if (tag == LobbyTag("gjoi"))
        {
            const LobbyEvent joined = {0, LOBBY_EVENT_MESSAGE, tag, 0, body.c_str()};
            LobbyGameRoom::OnGameReply(client, &joined, &room);
        }
        else
            LobbyClientHandleMessage(client, tag, 0, body.c_str(), (int)body.size());
        if (tag == LobbyTag("+gam") && room.GameList() != nullptr)
        {
            room.SetSort((choice >> 3) & 7, (choice & 0x80) != 0);
            NetListRefresh(room.GameList());
            for (int i = 0; i < NetListVisibleCount(room.GameList()); i++)
                if (NetListGet(room.GameList(), i) == nullptr) std::abort();
        }
        CheckRoom();
    });
    // Leave whatever game the input left the player in, and forget the peer slots.
    LobbyCore::Get().CancelAllCommands();
    const LobbyEvent gone = {0, LOBBY_EVENT_NOTICE, LobbyTag("game"), 0, "IDENT=7"};
    LobbyGameRoom::OnGameEvent(client, &gone, &room);
    PeerResetHostSlots();
    return 0;
}
