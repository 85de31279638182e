/*
 * Keeps the player's view of online games in step with the lobby server and turns a started game
 * into a peer race set-up. Start subscribes to game events and opens the list; commands then send
 * a request and return, and answers arrive in static handlers that recover the room from their
 * context pointer. Current is the shared state: replies and events fill it, and an Ident of -1
 * means no game. Latency entries form a ring beside the list, made by its filter and updated by
 * ping answers. A "play" event fills the peer tables first and notifies the screens last.
 */
#include "net/lobby/LobbyGameRoom.h"

#include "base/core/SysTrace.h"

#include "base/bRandom.h"
#include "feng/FEDatabase.h"
#include "feng/text/LocalisedText.h"
#include "net/OnlinePeerLinks.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/LobbyRaceTypes.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyPersona.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerSession.h"
#include "world/TrackNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

// One shared buffer: OnResults wipes and refills it for each result event it handles, and the
// callback gets a pointer to it. A receiver that needs the values beyond the next event must copy
// them.
LobbyRaceResults gLobbyRaceResults;

// Creations so far in this process: the first game's NAME starts with "0".
static int sCreationCounter;

// An index outside 0 to 6 gives 13, a mode for which RaceTypeBitOfMode returns 0, so it puts no
// race-type bit into CUSTFLAGS.
int RaceTypeFromIndex(int index)
{
    static const int kModes[7] = {0, 1, 2, 3, 10, 4, 8};
    return index >= 0 && index < 7 ? kModes[index] : 13;
}

// kJoinedModes is the reverse of this mapping and must be changed along with it. The way back is
// not exact: mode 5 is sent as 0x40000000 and read back as 10.
uint32_t RaceTypeBitOfMode(int gameMode)
{
    switch (gameMode)
    {
    case 0: return 0x4000000u;
    case 1: return 0x8000000u;
    case 2: return 0x10000000u;
    case 3: return 0x20000000u;
    case 4: return 0x80000000u;
    case 5:
    case 10: return 0x40000000u;
    case 8: return 0x2000000u;
    default: return 0;
    }
}

// The race-type bits in the order a joined game's mode is read from them.
static const struct
{
    uint32_t Bit;
    int Mode;
} kJoinedModes[] = {{0x4000000u, 0}, {0x8000000u, 1}, {0x2000000u, 8}, {0x10000000u, 2},
                    {0x20000000u, 3}, {0x40000000u, 10}, {0x80000000u, 4}};

// CreateGame puts digits and a dot before the player's text, so "012.Fun" gives "Fun". The next
// call overwrites the buffer, so copy the result if two names are needed at once.
const char *GameDisplayName(const LobbyGameRecord *game)
{
    static char sDisplayName[33];
    if (game == nullptr) return nullptr;
    const char *dot = std::strchr(game->Name, '.');
    if (dot == nullptr) return nullptr;
    std::snprintf(sDisplayName, sizeof(sDisplayName), "%s", dot + 1);
    return sDisplayName;
}

// Falls back to an empty string when the link is unset or gives null, because callers pass the
// result straight to strcmp.
static const char *OwnName()
{
    const char *own = gLobbyGameLinks.GetPlayerName != nullptr ? gLobbyGameLinks.GetPlayerName() : nullptr;
    return own != nullptr ? own : "";
}

// Null until there is a client whose own record has an address text. The record belongs to the
// client, so the pointer should not be kept.
static const LobbyUserRecord *SelfRecord()
{
    LobbyClient *client = LobbyCore::Get().Client();
    if (client == nullptr || client->Self.AddressText[0] == 0) return nullptr;
    return &client->Self;
}

// Eight zero-padded lower-case digits follow the "$", so 0x0A000001 becomes "$0a000001". Latency
// entries are matched by this text, so its format has to stay the same everywhere.
static void AddressText(uint32_t address, char out[20])
{
    std::snprintf(out, 20, "$%08x", address);
}

// The CUSTFLAGS of a game's settings: collisions, RBRKR, the race type, the car classes.
static uint32_t CustomFlags(uint8_t collisions, uint8_t rbrkr, int gameMode, bool anyClass, int carClass)
{
    uint32_t flags = 0;
    if (collisions == 1) flags |= kGameCollisions;
    if (rbrkr == 1) flags |= kGameRbrkr;
    flags |= RaceTypeBitOfMode(gameMode);
    // Any class sets all four class bits at once (0xF0). A single class sets one, for example
    // class 2 gives 0x10 << 2 = 0x40, and a class outside 0 to 3 sets none.
    if (anyClass) flags |= kGameAnyClass;
    else if (carClass >= 0 && carClass <= 3) flags |= 0x10u << carClass;
    return flags;
}

// PARAMS is itself a tag record held as text inside the game record. A missing field reads as 0,
// the same as a field sent as 0.
static int32_t ParamOf(const char *params, const char *name)
{
    return TagFieldReadInt(params, name, 0);
}

LobbyGameRoom &LobbyGameRoom::Get()
{
    static LobbyGameRoom sRoom;
    return sRoom;
}

LobbyGameRoom::LobbyGameRoom()
    : Latencies(nullptr), List(nullptr), NotifyCallback(nullptr), NotifyContext(nullptr), ResultsCallback(nullptr),
      ResultsContext(nullptr), Key(kLobbyInitialSortKey), ExpectedCount(0)
{
    // Current has no other initialisation, and InGame reads its Ident, so this has to happen
    // before the room is used.
    ClearCurrentGame();
}

LobbyGameRoom::~LobbyGameRoom()
{
    ClearLatencies();
}

void LobbyGameRoom::ClearLatencies()
{
    // Unlinks and frees the head on each pass. A node that is its own Next is the last one, and
    // Latencies moves on before the delete so that it never points at freed memory.
    while (Latencies != nullptr)
    {
        GameLatencyEntry *e = Latencies;
        if (e->Next == e) Latencies = nullptr;
        else
        {
            e->Previous->Next = e->Next;
            e->Next->Previous = e->Previous;
            Latencies = e->Next;
        }
        delete e;
    }
}

// Zeroing alone would not do: InGame compares Ident with -1, so an Ident of 0 would count as being
// in game 0.
void LobbyGameRoom::ClearCurrentGame()
{
    std::memset(&Current, 0, sizeof(Current));
    Current.Ident = -1;
}

void LobbyGameRoom::Notify(int code, const LobbyGameRecord *game)
{
    if (NotifyCallback != nullptr) NotifyCallback(code, game, NotifyContext);
}

// The test for an empty Host matters because OwnName gives "" when no name is known, and that
// would otherwise match a record without a host.
bool LobbyGameRoom::IsHost() const
{
    return InGame() && std::strcmp(OwnName(), Current.Host) == 0 && Current.Host[0] != 0;
}

// Returns 0 at once if the list is already open, and -1 without a client or when the list can't be
// opened. It does not touch the callbacks on success, so a screen may register before or after it.
int LobbyGameRoom::Start()
{
    if (List != nullptr) return 0;
    LobbyCore &core = LobbyCore::Get();
    if (core.Client() == nullptr) return -1;
    core.Subscribe(kLobbyGameEventKind, OnGameEvent, this);
    List = LobbyClientOpenList(core.Client(), kLobbyGameListSlot, OnListChanged, this);
    if (List == nullptr)
    {
        // Takes back the subscription made just above. Reset also drops both callbacks, so a
        // screen that registered before a failed Start has to register again.
        Reset();
        return -1;
    }
    ClearLatencies();
    Key = kLobbyInitialSortKey;
    // The sort key travels as a pointer value, not as a pointer to Key. Compare casts it back to
    // 32 bits, so each change of Key has to be followed by another NetListSetCompare.
    NetListSetCompare(List, this, (void *)(intptr_t)Key, Compare);
    NetListSetFilter(List, this, nullptr, OnGameListed);
    return 0;
}

// The list is closed through the client only while one exists; otherwise the pointer is just
// dropped. Both callbacks and the current game go too, without a notification.
void LobbyGameRoom::Reset()
{
    ClearLatencies();
    LobbyCore &core = LobbyCore::Get();
    core.Unsubscribe(kLobbyGameEventKind, OnGameEvent, this);
    if (core.Client() != nullptr && List != nullptr) LobbyClientCloseList(core.Client(), kLobbyGameListSlot, List);
    List = nullptr;
    NotifyCallback = nullptr;
    NotifyContext = nullptr;
    ResultsCallback = nullptr;
    ResultsContext = nullptr;
    Key = kLobbyInitialSortKey;
    ClearCurrentGame();
    ExpectedCount = 0;
}

void LobbyGameRoom::ClearNotifyCallbackOf(const void *context)
{
    if (NotifyContext != context) return;
    NotifyCallback = nullptr;
    NotifyContext = nullptr;
}

// Replays the present state to the new callback at once, first the current game and then the list,
// so a screen need not wait for the next event. The callback can therefore run before this
// returns, and its context must be ready by then. Nothing is replayed without a connection.
void LobbyGameRoom::SetNotifyCallback(LobbyGameNotify callback, void *context)
{
    NotifyCallback = callback;
    NotifyContext = context;
    if (!LobbyCore::Get().IsConnected() || callback == nullptr) return;
    if (InGame()) callback(kGameNotifyChanged, &Current, context);
    if (List != nullptr) callback(kGameNotifyList, nullptr, context);
}

// While no callback is set, OnGameEvent drops result events without parsing them, so it has to be
// set before the results arrive.
void LobbyGameRoom::SetResultCallback(LobbyResultsCallback callback, void *context)
{
    ResultsCallback = callback;
    ResultsContext = context;
}

// Returns -1 without a connection or while an earlier "gsea" is pending. On a new search the old
// list and its latency entries are dropped before the request goes out, so results of two searches
// don't mix.
int LobbyGameRoom::SearchGames(const LobbySearchFilter &filter, int carClass, LobbyUserCallback callback, void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected() || core.IsPending(LobbyTag("gsea"))) return -1;
    char body[512] = "";
    if (filter.Cancel == 1)
        TagFieldSetInt(body, sizeof(body), "CANCEL", 1);
    else
    {
        TagFieldSetInt(body, sizeof(body), "START", filter.Start);
        TagFieldSetInt(body, sizeof(body), "COUNT", filter.Count);
        const uint32_t flags = CustomFlags(filter.Collisions, filter.Rbrkr, filter.RaceType, filter.AnyClass != 0, carClass);
        // The mask covers the wanted race-type bit, collisions and RBRKR (0x3), and the class bits
        // with kGameExtraOption (0x1F0). For mode 0 it is 0x40001F3; with collisions on and class
        // 2 the flags beside it are 0x4000041. A mode without a bit leaves 0x1F3.
        const uint32_t mask = RaceTypeBitOfMode(filter.RaceType) | 0x3u | 0x1F0u;
        TagFieldSetInt(body, sizeof(body), "CUSTFLAGS", (int32_t)flags);
        TagFieldSetInt(body, sizeof(body), "CUSTMASK", (int32_t)mask);
        TagFieldSetInt(body, sizeof(body), "SYSFLAGS", filter.Ranked == 1 ? (int32_t)kGameRanked : 0);
        // This is kGameRanked | kGameShutdownFlag. SYSFLAGS above sets at most the ranked bit, so
        // the shutdown bit is sent as masked but clear.
        TagFieldSetInt(body, sizeof(body), "SYSMASK", 0xC0000);
        PingTableReset(core.Pinger());
        if (List != nullptr) LobbyClientCloseList(core.Client(), kLobbyGameListSlot, List);
        List = LobbyClientOpenList(core.Client(), kLobbyGameListSlot, OnListChanged, this);
        ClearLatencies();
        if (List != nullptr)
        {
            // The reopened list is a new one, so the comparison and the filter have to be
            // installed again. Key is kept, so the player's chosen order survives a new search.
            NetListSetCompare(List, this, (void *)(intptr_t)Key, Compare);
            NetListSetFilter(List, this, nullptr, OnGameListed);
        }
    }
    return core.SendCommand(LobbyTag("gsea"), body, OnSearchReply, this, callback, userValue, false);
}

// Bit 31 of the key holds the direction, which is why a negative key is refused. Key 3 ascending
// is stored as 0x80000003, descending as plain 3.
void LobbyGameRoom::SetSort(int32_t key, bool ascending)
{
    if (List == nullptr || key < 0) return;
    Key = ascending ? (int32_t)((uint32_t)key | 0x80000000u) : key;
    NetListSetCompare(List, this, (void *)(intptr_t)Key, Compare);
    NetListMarkResort(List, 1);
    NetListRefresh(List);
}

// Refused with -1 without a connection or a name, when already in a game, or while a create or
// join is pending, since both replies write the same Current record.
int LobbyGameRoom::CreateGame(const char *name, const LobbyCreateSettings &s, int carClass, LobbyUserCallback callback,
                              void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected() || name == nullptr || name[0] == 0 || InGame() || core.IsPending(LobbyTag("gjoi")) ||
        core.IsPending(LobbyTag("gcre")))
        return -1;
    char body[kLobbyGameBodySize] = "";
    char gameName[64];
    // With the counter at 0, a random 7 and the name "Fun" this gives "007.Fun". The prefix is
    // digits only, so the first dot is this one even if the player's text has dots of its own. The
    // counter advances even if the send fails.
    std::snprintf(gameName, sizeof(gameName), "%d%02d.%s", sCreationCounter++, (int)bRandom(99), name);
    TagFieldSetString(body, sizeof(body), "NAME", gameName);
    TagFieldSetInt(body, sizeof(body), "MAXSIZE", s.MaxSize);
    TagFieldSetInt(body, sizeof(body), "MINSIZE", s.MinSize);
    uint32_t flags = CustomFlags(s.Collisions, s.Rbrkr, s.RaceType, s.AnyClass != 0, carClass);
    if (s.ExtraOption == 1) flags |= kGameExtraOption;
    TagFieldSetInt(body, sizeof(body), "CUSTFLAGS", (int32_t)flags);
    TagFieldSetInt(body, sizeof(body), "SYSFLAGS", s.Ranked == 1 ? (int32_t)kGameRanked : 0);
    // Both the switch and a non-empty text are needed; an empty password creates an open game
    // rather than sending an empty PASS.
    if (s.PasswordWanted == 1 && s.Password[0] != 0) TagFieldSetString(body, sizeof(body), "PASS", s.Password);
    char params[132] = "";
    TagFieldSetInt(params, sizeof(params), "TRACK", s.Track);
    TagFieldSetInt(params, sizeof(params), "DIR", s.Direction);
    TagFieldSetInt(params, sizeof(params), "LAPS", s.Laps);
    // ORP and ORT go out for mode 8 alone, and OnGameReply reads them back under the same
    // condition, so the two must change together.
    if (s.RaceType == 8)
    {
        TagFieldSetInt(params, sizeof(params), "ORP", s.Orp);
        TagFieldSetInt(params, sizeof(params), "ORT", s.Ort);
    }
    // The race settings are built as a record of their own and nested here as one string value,
    // which ParamOf later reads from Params.
    TagFieldSetString(body, sizeof(body), "PARAMS", params);
    return core.SendCommand(LobbyTag("gcre"), body, OnGameReply, this, callback, userValue, false);
}

int LobbyGameRoom::JoinGame(const char *name, const char *password, LobbyUserCallback callback, void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected() || InGame() || core.IsPending(LobbyTag("gjoi")) || core.IsPending(LobbyTag("gcre")))
        return -1;
    // The users and the host flag of an earlier game are cleared before the request goes out, so
    // they are gone even if the join then fails. OnGameReply sets the host flag again on success.
    LobbyPersona::Get().ClearUsers();
    gLobbyGameHost = 0;
    char body[96] = "";
    TagFieldSetString(body, sizeof(body), "NAME", name != nullptr ? name : "");
    if (password != nullptr && password[0] != 0) TagFieldSetString(body, sizeof(body), "PASS", password);
    return core.SendCommand(LobbyTag("gjoi"), body, OnGameReply, this, callback, userValue, false);
}

// Serves both create and join. It tells them apart by the record: if HOST is the player's own name
// the game is ours, otherwise its settings are copied into the user record.
void LobbyGameRoom::OnGameReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyGameRoom *room = (LobbyGameRoom *)context;
    if (event != nullptr && event->Status == 0)
    {
        ParseLobbyGame((const char *)event->Body, &room->Current, NetClockSeconds());
        const LobbyGameRecord &g = room->Current;
        if (std::strcmp(g.Host, OwnName()) != 0)
        {
            // Joined another's game: its settings become the front end's.
            UserRecord &u = TheFEDatabase.User;
            u.CollisionsOn = (g.CustFlags & kGameCollisions) != 0 ? 1 : 0;
            u.Rbrkr = (g.CustFlags & kGameRbrkr) != 0 ? 1 : 0;
            u.Ranked = (g.SysFlags & kGameRanked) != 0 ? 1 : 0;
            // The first matching bit in table order wins. If none matches, OnlineRaceKind keeps
            // its earlier value, and the test for 8 below uses that value.
            for (const auto &m : kJoinedModes)
                if (((uint32_t)g.CustFlags & m.Bit) != 0)
                {
                    u.OnlineRaceKind = m.Mode;
                    break;
                }
            u.OnlineTrack = (int16_t)ParamOf(g.Params, "TRACK");
            u.OnlineDirection = ParamOf(g.Params, "DIR");
            u.OnlineLaps = (int16_t)ParamOf(g.Params, "LAPS");
            if (u.OnlineRaceKind == 8)
            {
                u.OnlinePointsIndex = ParamOf(g.Params, "ORP");
                u.OnlineTimeLimitIndex = ParamOf(g.Params, "ORT");
            }
            gLobbyGameHost = 0;
        }
        else
            gLobbyGameHost = 1;
    }
    // Runs for failures as well, so the command ends either way. It comes last so that Current,
    // the user settings and gLobbyGameHost are already up to date.
    LobbyCore::Get().CompleteCommand(event);
}

// Current stays filled until the server answers, so InGame remains true after this returns.
// OnLeaveReply clears it.
int LobbyGameRoom::LeaveGame(LobbyUserCallback callback, void *userValue)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected() || !InGame() || core.IsPending(LobbyTag("gdel")) || core.IsPending(LobbyTag("glea")))
        return -1;
    char body[64] = "";
    TagFieldSetString(body, sizeof(body), "NAME", Current.Name);
    // The host deletes the whole game with "gdel"; another player only leaves it with "glea".
    const uint32_t code = std::strcmp(OwnName(), Current.Host) == 0 ? LobbyTag("gdel") : LobbyTag("glea");
    return core.SendCommand(code, body, OnLeaveReply, this, callback, userValue, false);
}

void LobbyGameRoom::OnLeaveReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyGameRoom *room = (LobbyGameRoom *)context;
    // The "ugam" status clears the game just as success does. Any other error keeps Current, so
    // the player still counts as being in the game. No notification is sent from here.
    if (event != nullptr && (event->Status == 0 || event->Status == LobbyTag("ugam"))) room->ClearCurrentGame();
    LobbyCore::Get().CompleteCommand(event);
}

// A successful reply brings only the number of games, not the games. With COUNT 3 the "gsea"
// command stays open until OnListChanged sees three visible records; a failure ends it at once.
void LobbyGameRoom::OnSearchReply(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyGameRoom *room = (LobbyGameRoom *)context;
    LobbyCore &core = LobbyCore::Get();
    if (event == nullptr || event->Status != 0)
    {
        core.CompleteCommand(event);
        return;
    }
    room->ExpectedCount = TagFieldReadInt((const char *)event->Body, "COUNT", 0);
    room->Notify(kGameNotifyList, nullptr);
    // With no games to come, no list change would complete the command, so it is completed here.
    if (room->ExpectedCount == 0) core.CompleteCommand(event);
}

void LobbyGameRoom::OnListChanged(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyGameRoom *room = (LobbyGameRoom *)context;
    // Acts only when the visible count equals the announced one, so a half-filled list is neither
    // shown nor taken as the end of the search.
    if (room->List == nullptr || NetListVisibleCount(room->List) != room->ExpectedCount) return;
    if (room->NotifyCallback != nullptr)
    {
        // A list event carries the list; a record's text names the game it changed.
        int32_t ident = -2;
        if (event != nullptr && event->Kind != LOBBY_EVENT_LIST && event->Body != nullptr)
            ident = TagFieldReadInt((const char *)event->Body, "IDENT", -2);
        // A change to the player's own game is not reported as a list change; OnGameEvent reports
        // it from the "game" event. This return also skips the completion below.
        if (room->InGame() && ident == room->Current.Ident) return;
        room->Notify(kGameNotifyList, nullptr);
    }
    LobbyCore &core = LobbyCore::Get();
    // List changes also arrive outside a search, so the command in flight must be checked:
    // completing it blindly could end an unrelated command.
    if (core.InFlight() != nullptr && core.InFlight()->Code == LobbyTag("gsea")) core.CompleteCommand(event);
}

// The entries form a ring without a null end, so the walk stops when it is back at the head, and
// an empty ring has to be caught first.
GameLatencyEntry *LobbyGameRoom::FindLatencyEntry(int32_t id) const
{
    GameLatencyEntry *e = Latencies;
    if (e == nullptr) return nullptr;
    do
    {
        if (e->GameId == id) return e;
        e = e->Next;
    } while (e != Latencies);
    return nullptr;
}

// Uses the local address for a racer on the same network and the public one otherwise. The text
// sits in one static buffer, so callers copy or use it before the next call. The player index must
// lie within Opponents.
const char *LobbyGameRoom::PlayerAddress(const LobbyGameRecord &game, int player) const
{
    static char sText[20];
    const LobbyOpponent &o = game.Opponents[player];
    AddressText(IsSameNetwork(player, &game) ? o.LocalAddress : o.Address, sText);
    return sText;
}

// Installed as the list's filter, it also keeps one latency entry for each game Ident. It returns
// the entry's Valid, set to 1 on creation, or 0 when no entry can be allocated. Address and
// latency are refreshed on each call, while Passworded is taken once, at creation.
int LobbyGameRoom::OnGameListed(void *context, void *, void *data)
{
    LobbyGameRoom *room = (LobbyGameRoom *)context;
    const LobbyGameRecord *game = (const LobbyGameRecord *)data;
    GameLatencyEntry *e = room->FindLatencyEntry(game->Ident);
    if (e == nullptr)
    {
        e = new (std::nothrow) GameLatencyEntry();
        if (e == nullptr) return 0;
        e->GameId = game->Ident;
        e->Valid = 1;
        e->Passworded = ((uint32_t)game->SysFlags & kGamePassworded) != 0 ? 1 : 0;
        e->Latency = -1;
        if (room->Latencies == nullptr)
        {
            e->Next = e->Previous = e;
            room->Latencies = e;
        }
        else
        {
            GameLatencyEntry *head = room->Latencies;
            // Inserting just before the head of the ring puts the entry at its tail, so no walk is
            // needed and the head stays the same.
            e->Next = head;
            e->Previous = head->Previous;
            head->Previous->Next = e;
            head->Previous = e;
        }
    }
    // Opponent 0 stands for the host here. The text must be stored before the query, because
    // OnLatency finds the entry by comparing addresses.
    std::snprintf(e->AddressText, sizeof(e->AddressText), "%s", room->PlayerAddress(*game, 0));
    PingTable *pinger = LobbyCore::Get().Pinger();
    int latency = PingTableQuery(pinger, e->AddressText, OnLatency, room);
    // A known latency of 176 or more is forgotten and asked for again, while 175 is kept. The
    // entry then takes whatever the second query returns, which may be a negative "not yet
    // measured" value.
    if (latency > kLobbyLatencyRecheck)
    {
        PingTableForget(pinger, e->AddressText);
        latency = PingTableQuery(pinger, e->AddressText, OnLatency, room);
    }
    e->Latency = latency;
    return e->Valid;
}

// The answer carries an address and no game id, so the first entry with the same address text
// takes the latency. List and screens are refreshed even if no entry matches.
void LobbyGameRoom::OnLatency(void *addressRecord, int latency, void *context)
{
    LobbyGameRoom *room = (LobbyGameRoom *)context;
    const char *address = (const char *)addressRecord;
    GameLatencyEntry *e = room->Latencies;
    if (e != nullptr && address != nullptr)
        do
        {
            if (std::strcmp(e->AddressText, address) == 0)
            {
                e->Latency = latency;
                break;
            }
            e = e->Next;
        } while (e != room->Latencies);
    if (room->List != nullptr)
    {
        // The list may be sorted by latency, so a new value can change the order and the list has
        // to be refreshed.
        NetListMarkChanged(room->List, 1);
        NetListRefresh(room->List);
    }
    room->Notify(kGameNotifyList, nullptr);
}

// strcasecmp fixes only the sign of its result, not its size, so it is reduced to -1, 0 or 1
// before Compare multiplies it by the direction.
static int Sign(int value)
{
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

// Unlike GameDisplayName it falls back to the whole name, so the result is never null, and it
// points into the given name. Compare can therefore hold two at once.
static const char *AfterDot(const char *name)
{
    const char *dot = std::strchr(name, '.');
    return dot != nullptr ? dot + 1 : name;
}

// Writes to the caller's buffer because Compare needs two track names at the same time. A track
// without a text gives "", so such games sort together.
static const char *TrackName(const LobbyGameRecord *game, char *out, int size)
{
    const uint32_t hash = GetTrackNameStringHash(ParamOf(game->Params, "TRACK"), ParamOf(game->Params, "DIR") != 0);
    const char *text = hash != 0 ? GetLanguageString(hash) : nullptr;
    std::snprintf(out, (size_t)size, "%s", text != nullptr ? text : "");
    return out;
}

int LobbyGameRoom::Compare(void *context, void *key, void *x, void *y)
{
    LobbyGameRoom *room = (LobbyGameRoom *)context;
    const uint32_t k = (uint32_t)(uintptr_t)key;
    // Ascending gives 1 and descending -1, and each result is multiplied by it. The initial key
    // 0x80000000 therefore means latency, lowest first.
    const int s = (k & 0x80000000u) != 0 ? 1 : -1;
    const LobbyGameRecord *a = (const LobbyGameRecord *)x;
    const LobbyGameRecord *b = (const LobbyGameRecord *)y;
    switch (k & 0x0FFFFFFFu)
    {
    case 0:
    {
        const GameLatencyEntry *ea = room->FindLatencyEntry(a->Ident);
        const GameLatencyEntry *eb = room->FindLatencyEntry(b->Ident);
        const int la = ea != nullptr ? ea->Latency : -1;
        const int lb = eb != nullptr ? eb->Latency : -1;
        if (la >= 0 && lb >= 0) return s * (la - lb);
        // A game without a measured latency counts as farther away than any measured one.
        // Ascending, -1 against 40 gives 1 and sorts after it; descending, it sorts before. Two
        // measured games simply compare by difference, so 40 against 90 gives -50.
        if (la < 0 && lb >= 0) return s;
        if (la >= 0 && lb < 0) return -s;
        // Both are negative here, so failed (-2) sorts before not yet measured (-1) when
        // ascending.
        return s * (la - lb);
    }
    case 1: return s * Sign(strcasecmp(AfterDot(a->Name), AfterDot(b->Name)));
    case 3: return s * (a->Count - b->Count);
    case 4:
    {
        char ta[128], tb[128];
        return s * Sign(strcasecmp(TrackName(a, ta, sizeof(ta)), TrackName(b, tb, sizeof(tb))));
    }
    // An unknown key, 2 included, treats all games as equal instead of failing.
    default: return 0;
    }
}

// Takes server events that are not replies to a command. "game" and "play" are ignored when the
// player is in no game, and a missing body is read as an empty one.
void LobbyGameRoom::OnGameEvent(LobbyClient *, const LobbyEvent *event, void *context)
{
    LobbyGameRoom *room = (LobbyGameRoom *)context;
    if (event == nullptr) return;
    const char *body = event->Body != nullptr ? (const char *)event->Body : "";
    if (event->Code == LobbyTag("game"))
    {
        if (!room->InGame()) return;
        // A "game" event without NAME means the game is gone. The notification goes out before the
        // record is cleared, so a callback can still read the old game through GetCurrentGame.
        if (TagFieldFind(body, "NAME") == nullptr)
        {
            room->Notify(kGameNotifyClosed, nullptr);
            room->ClearCurrentGame();
            return;
        }
        ParseLobbyGame(body, &room->Current, NetClockSeconds());
        const char *names[kLobbyGamePlayers];
        // The pointers lead into Current and are valid only until it is parsed again. The array
        // has room for eight, so Count must not exceed kLobbyGamePlayers.
        for (int i = 0; i < room->Current.Count; i++) names[i] = room->Current.Opponents[i].Name;
        LobbyPersona::Get().KeepUsers(names, room->Current.Count);
        LobbyClient *client = LobbyCore::Get().Client();
        if (client != nullptr && client->Self.G != 0)
            room->Notify(kGameNotifyChanged, &room->Current);
        else
        {
            // The record is cleared first here, unlike in the closed case above, so the callback
            // receives an empty record with Ident -1 and GetCurrentGame already returns null.
            room->ClearCurrentGame();
            room->Notify(kGameNotifyLeft, &room->Current);
        }
    }
    else if (event->Code == LobbyTag("play"))
    {
        if (room->InGame()) room->OnPlay(body);
    }
    else if (event->Code == LobbyTag("$rup") || event->Code == LobbyTag("$rfn"))
    {
        // OnResults calls the callback without testing it, so this check has to stay in front.
        if (room->ResultsCallback != nullptr) room->OnResults(body, event->Code == LobbyTag("$rfn"));
    }
}

// The order matters: the record is parsed first, the address and name tables are filled from it,
// host slots and FillPeerSetup then read the address table, and the notification goes out when all
// of it is in place.
void LobbyGameRoom::OnPlay(const char *body)
{
    LobbyCore::Get().CancelAllCommands();
    ParseLobbyGame(body, &Current, NetClockSeconds());
    const char *own = OwnName();
    LobbyStatReportOpen(Current, own);
    // Each racer but the host connects as a client, so a game of four expects three.
    PeerSetExpectedClients(Current.Count - 1);
    // Whole tables are cleared so that no racers of an earlier, larger game remain behind the new
    // ones.
    std::memset(gPeerAddressTable, 0, sizeof(gPeerAddressTable));
    std::memset(gPeerNameTable, 0, sizeof(gPeerNameTable));
    for (int i = 0; i < Current.Count; i++)
    {
        std::snprintf(gPeerAddressTable[i], sizeof(gPeerAddressTable[i]), "%s", PlayerAddress(Current, i));
        std::snprintf(gPeerNameTable[i], sizeof(gPeerNameTable[i]), "%.19s", Current.Opponents[i].Name);
        SysTracePrint(SYS_TRACE_NET, "NET: play: racer %d %s at %s\n", i, gPeerNameTable[i], gPeerAddressTable[i]);
    }
    // Slots of an earlier race are dropped before the loop below opens this race's, so the order
    // can't be swapped.
    PeerResetHostSlots();
    // A lobby game runs on the game port, whatever port an earlier session used,
    // and its connections carry its own AUTH's name, not an earlier game's.
    PeerSetGamePort(PEER_GAME_PORT);
    PeerSetGameAuth(Current.Auth, (int)strnlen(Current.Auth, sizeof(Current.Auth) - 1));
    // Only the host opens slots, one for each racer other than itself, under the address from the
    // table just filled.
    if (std::strcmp(own, Current.Host) == 0)
        for (int i = 0; i < Current.Count; i++)
            if (std::strcmp(Current.Opponents[i].Name, own) != 0) PeerOpenHostSlot(gPeerAddressTable[i]);
    FillPeerSetup();
    SysTracePrint(SYS_TRACE_NET, "NET: play: %s, AUTH %.8s..., SEED %d\n", TheOnlinePeerSetup.Host ? "host" : "client",
                  TheOnlinePeerSetup.Auth, (int)Current.Seed);
    Notify(kGameNotifyPlay, &Current);
}

// The set-up the race's network opening reads: a lobby race, hosted here when
// the own persona is HOST, the host's and the other players' addresses as
// "play" listed them, the game port, and the game's AUTH as the connections'
// name, so that the connections of two games never pair.
void LobbyGameRoom::FillPeerSetup() const
{
    // Starting from a default value makes sure that no address or flag of an earlier session
    // remains in a field not set below.
    OnlinePeerSetup &s = TheOnlinePeerSetup;
    s = OnlinePeerSetup{};
    s.LobbyRace = true;
    s.Host = std::strcmp(OwnName(), Current.Host) == 0;
    s.GamePort = PEER_GAME_PORT;
    std::snprintf(s.Auth, sizeof(s.Auth), "%.*s", (int)sizeof(Current.Auth) - 1, Current.Auth);
    int others = 0;
    for (int i = 0; i < Current.Count && i < PEER_PLAYER_TABLE; i++)
    {
        // The host's address goes to its own field and the others are packed without gaps. If
        // racer 1 of three is the host, PlayerAddresses gets the addresses of racers 0 and 2.
        // Others beyond the array's size are left out.
        if (std::strcmp(Current.Opponents[i].Name, Current.Host) == 0)
            std::snprintf(s.HostAddress, sizeof(s.HostAddress), "%.15s", gPeerAddressTable[i]);
        else if (others < (int)(sizeof(s.PlayerAddresses) / sizeof(s.PlayerAddresses[0])))
            std::snprintf(s.PlayerAddresses[others++], sizeof(s.PlayerAddresses[0]), "%.15s", gPeerAddressTable[i]);
    }
    // An empty game gives 0 here rather than -1.
    s.ExpectedClients = Current.Count > 0 ? Current.Count - 1 : 0;
}

// Reads both kinds of result: running ones carry a STAT for each racer and one TIME, final ones a
// packed DATA field for each racer. Everything is zeroed first, so a field that belongs to the
// other kind reads as 0.
void LobbyGameRoom::OnResults(const char *body, bool final)
{
    LobbyRaceResults &r = gLobbyRaceResults;
    std::memset(&r, 0, sizeof(r));
    char name[16];
    for (int i = 0; i < kLobbyGamePlayers; i++)
    {
        std::snprintf(name, sizeof(name), "OPPO%d", i);
        const char *value = TagFieldFind(body, name);
        if (!final)
        {
            TagFieldGetString(value, r.Names[i], sizeof(r.Names[i]), "");
            std::snprintf(name, sizeof(name), "STAT%d", i);
            r.Stat[i] = TagFieldReadInt(body, name, 0);
            continue;
        }
        // A final result may leave out racers. Their slot is skipped and stays zero with an empty
        // name, so later racers keep their own index.
        if (value == nullptr) continue;
        TagFieldGetString(value, r.Names[i], sizeof(r.Names[i]), "");
        // Zeroed so that values the unpacking does not write read as 0.
        int32_t data[5] = {};
        std::snprintf(name, sizeof(name), "DATA%d", i);
        char packed[128] = "";
        TagFieldReadText(body, name, packed, sizeof(packed));
        TagFieldUnpack(packed, data, sizeof(data), "l*");
        r.Data0[i] = data[0];
        r.Data1[i] = data[1];
        r.Flag[i] = data[2] == 1 ? 1 : 0;
        // When the third value is 1, Data3 stays at the 0 from the memset, so a reader must look
        // at Flag before using it.
        if (r.Flag[i] == 0) r.Data3[i] = data[3];
        r.Data4[i] = (uint8_t)data[4];
    }
    if (!final) r.Time = TagFieldReadInt(body, "TIME", 0);
    r.Kind = final ? 1 : 0;
    ResultsCallback(&r, ResultsContext);
}

// "gset" with the current game's NAME and the fields given.
int LobbyGameRoom::SendGameSet(const char *fields, LobbyEventCallback handler, LobbyUserCallback callback,
                               void *userValue)
{
    char body[128] = "";
    TagFieldSetString(body, sizeof(body), "NAME", Current.Name);
    TagFieldMerge(body, sizeof(body), fields);
    LobbyCore &core = LobbyCore::Get();
    // The handler's context is the LobbyCore, not this room, because the handlers passed in here
    // are LobbyCore::ForwardReply or null. A handler that expects the room would get the wrong
    // object.
    return core.SendCommand(LobbyTag("gset"), body, handler, handler != nullptr ? &core : nullptr, callback, userValue,
                            false);
}

// Gives 0 for a name that is not in the game, the same as for a racer with no flag set.
static int32_t PlayerFlags(const LobbyGameRecord &g, const char *name)
{
    for (int i = 0; i < g.Count; i++)
        if (std::strcmp(g.Opponents[i].Name, name) == 0) return g.Opponents[i].Flags;
    return 0;
}

// Changes just the ready bit and sends the player's other flags back as they were. Current is not
// touched, so IsSelfReady shows the change only after the server's next game record.
int LobbyGameRoom::SetReady(bool ready)
{
    if (!LobbyCore::Get().IsConnected() || !InGame()) return -1;
    uint32_t flags = (uint32_t)PlayerFlags(Current, OwnName());
    flags = ready ? flags | kGamePlayerReady : flags & ~kGamePlayerReady;
    char fields[48] = "";
    TagFieldSetInt(fields, sizeof(fields), "USERFLAGS", (int32_t)flags);
    return SendGameSet(fields, nullptr, nullptr, nullptr);
}

int LobbyGameRoom::Kick(const char *player, LobbyUserCallback callback, void *userValue)
{
    if (!LobbyCore::Get().IsConnected() || player == nullptr || player[0] == 0 || !InGame()) return -1;
    char fields[64] = "";
    TagFieldSetString(fields, sizeof(fields), "KICK", player);
    return SendGameSet(fields, LobbyCore::ForwardReply, callback, userValue);
}

// Only the host may ask, only once, and only if at least one other racer is ready. The loop starts
// at 1 because opponent 0 is taken as the host, whose own ready bit is set in the same message.
// SYSFLAGS 0x40000, for example, goes out as 0x41000.
int LobbyGameRoom::RequestStart(LobbyUserCallback callback, void *userValue)
{
    if (!LobbyCore::Get().IsConnected() || !IsHost() || ((uint32_t)Current.SysFlags & kGameStartRequested) != 0)
        return -1;
    for (int i = 1; i < Current.Count; i++)
        if (((uint32_t)Current.Opponents[i].Flags & kGamePlayerReady) != 0)
        {
            char fields[64] = "";
            TagFieldSetInt(fields, sizeof(fields), "SYSFLAGS", (int32_t)((uint32_t)Current.SysFlags | kGameStartRequested));
            TagFieldSetInt(fields, sizeof(fields), "USERFLAGS",
                           (int32_t)((uint32_t)Current.Opponents[0].Flags | kGamePlayerReady));
            return SendGameSet(fields, LobbyCore::ForwardReply, callback, userValue);
        }
    return -1;
}

// Undoes RequestStart: both the start bit and the host's ready bit are cleared, and all other bits
// are sent back unchanged. Returns -1 if no start was requested.
int LobbyGameRoom::CancelStart(LobbyUserCallback callback, void *userValue)
{
    if (!LobbyCore::Get().IsConnected() || !IsHost() || ((uint32_t)Current.SysFlags & kGameStartRequested) == 0)
        return -1;
    char fields[64] = "";
    TagFieldSetInt(fields, sizeof(fields), "SYSFLAGS", (int32_t)((uint32_t)Current.SysFlags & ~kGameStartRequested));
    TagFieldSetInt(fields, sizeof(fields), "USERFLAGS", (int32_t)((uint32_t)Current.Opponents[0].Flags & ~kGamePlayerReady));
    return SendGameSet(fields, LobbyCore::ForwardReply, callback, userValue);
}

// Without dropUnready each racer but the host must be ready. With it, those who are not are kicked
// in one "gset" and the start goes ahead if enough remain. Returns -1 when refused.
int LobbyGameRoom::Launch(LobbyUserCallback callback, void *userValue, bool dropUnready)
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected() || !IsHost() || core.IsPending(LobbyTag("gsta")) || Current.Count < Current.MinSize)
        return -1;
    char body[512] = "";
    int remaining = Current.Count;
    if (dropUnready)
    {
        char list[kLobbyGamePlayers * 17] = "";
        for (int i = 1; i < Current.Count; i++)
        {
            if (((uint32_t)Current.Opponents[i].Flags & kGamePlayerReady) != 0) continue;
            if (list[0] != 0) std::strcat(list, ",");
            std::strcat(list, Current.Opponents[i].Name);
            remaining--;
        }
        if (list[0] != 0)
        {
            TagFieldSetString(body, sizeof(body), "NAME", Current.Name);
            TagFieldSetString(body, sizeof(body), "KICK", list);
            core.SendCommand(LobbyTag("gset"), body, nullptr, nullptr, nullptr, nullptr, false);
        }
    }
    else if (AllReady() != 1)
        return -1;
    // With five racers, two of them not ready and a minimum of four, three remain: the kick has
    // been sent, but no start follows and the result is 0 instead of -1.
    if (remaining < Current.MinSize) return 0;
    TagFieldSetString(body, sizeof(body), "NAME", Current.Name);
    return core.SendCommand(LobbyTag("gsta"), body, LobbyCore::ForwardReply, &core, callback, userValue, false);
}

// Has three results, -1 for no game, 0 for somebody not ready and 1 for all ready, so compare with
// 1 instead of testing for non-zero. The host is not counted, and a game with the host alone gives
// 1.
int LobbyGameRoom::AllReady() const
{
    if (!InGame()) return -1;
    for (int i = 1; i < Current.Count; i++)
        if (((uint32_t)Current.Opponents[i].Flags & kGamePlayerReady) == 0) return 0;
    return 1;
}

// An id of -1 means the current game, and the pointer then leads to Current, which later events
// overwrite. Null covers no connection, no list and an unknown id.
const LobbyGameRecord *LobbyGameRoom::FindGame(int32_t id) const
{
    LobbyCore &core = LobbyCore::Get();
    if (!core.IsConnected()) return nullptr;
    if (id == -1) return GetCurrentGame();
    // The client's index hands back the listed record itself.
    if (List == nullptr) return nullptr;
    return (const LobbyGameRecord *)LobbyClientFindInList(core.Client(), kLobbyGameListSlot, id);
}

const LobbyGameRecord *LobbyGameRoom::GetCurrentGame() const
{
    return InGame() ? &Current : nullptr;
}

bool LobbyGameRoom::IsStarting(int32_t id) const
{
    const LobbyGameRecord *g = FindGame(id);
    return g != nullptr && ((uint32_t)g->SysFlags & kGameStartRequested) != 0;
}

// False also covers a missing connection, an unknown game and a player who is not in it, so it
// does not prove that the player is there and not ready.
bool LobbyGameRoom::IsPlayerReady(const char *player, int32_t id) const
{
    if (!LobbyCore::Get().IsConnected() || player == nullptr || player[0] == 0) return false;
    const LobbyGameRecord *g = FindGame(id);
    if (g == nullptr) return false;
    for (int i = 0; i < g->Count; i++)
        if (std::strcmp(g->Opponents[i].Name, player) == 0)
            return ((uint32_t)g->Opponents[i].Flags & kGamePlayerReady) != 0;
    return false;
}

bool LobbyGameRoom::IsSelfReady() const
{
    return IsPlayerReady(OwnName(), -1);
}

// Treats a racer as being on the same network when their public address equals our own. Case is
// ignored since the digits made here are lower case while the client's text may not be. Unknown
// data gives false, which makes PlayerAddress use the public address. A null game means the
// current one.
bool LobbyGameRoom::IsSameNetwork(int player, const LobbyGameRecord *game) const
{
    if (game == nullptr) game = GetCurrentGame();
    const LobbyUserRecord *self = SelfRecord();
    if (game == nullptr || self == nullptr || player < 0 || player >= game->Count) return false;
    char text[20];
    AddressText(game->Opponents[player].Address, text);
    return strcasecmp(text, self->AddressText) == 0;
}

// The player's own latency is 0, even outside a game. An unknown name or no game gives -2, the
// value latency entries use for a failed measurement; otherwise the ping table's present value is
// returned.
int LobbyGameRoom::GetPlayerLatency(const char *player, PingCallback callback, void *context)
{
    if (player != nullptr && player[0] != 0 && std::strcmp(player, OwnName()) == 0) return 0;
    if (player == nullptr || player[0] == 0 || !InGame()) return -2;
    for (int i = 0; i < Current.Count; i++)
        if (std::strcmp(Current.Opponents[i].Name, player) == 0)
            return PingTableQuery(LobbyCore::Get().Pinger(), PlayerAddress(Current, i), callback, context);
    return -2;
}

// A null game means the current one, and -1 is returned when there is none.
int LobbyGameRoom::GetRaceTypeIndex(const LobbyGameRecord *game) const
{
    if (game == nullptr) game = GetCurrentGame();
    if (game == nullptr) return -1;
    return LobbyGameRaceTypeIndex((uint32_t)game->CustFlags);
}
