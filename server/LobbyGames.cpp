/*
 * Keeps the lobby's open games in memory and carries out the requests that make, join, change,
 * leave, start and search them. LobbyGamesHandle picks a handler by tag; the handler answers in
 * the acting session's own output buffer and reaches other personas through the post office. The
 * shared state is the Games and Searches of LobbyGames: a change to a game is sent to its players
 * and to the personas with a standing search. Slot 0 of a game's players is the host, so leaving
 * from there ends the game. A start writes the game to the database, removes it from Games and
 * sends its racers the session data.
 */
#include "server/LobbyGames.h"

#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/LobbyRaceTypes.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyChatRelay.h"
#include "server/LobbyHandlers.h"

#include <openssl/crypto.h>

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

enum
{
    // Room for one game's whole field text with its terminator; Start adds AUTH and SEED to the
    // record in a buffer of the same size.
    RECORD_TEXT = 4096,
    // Tries at a fresh AUTH before a start is refused (a repeat of 128 random bits is not expected).
    AUTH_TRIES = 8,
};

// The operating system's random source.
static bool SystemRandom(void *bytes, size_t count)
{
    uint8_t *p = (uint8_t *)bytes;
    while (count > 0)
    {
        // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop
        // advances by what came and retries on EINTR; any other error fails the whole request.
        const ssize_t got = getrandom(p, count, 0);
        if (got < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        count -= (size_t)got;
    }
    return true;
}

// A Random set in games takes the place of the system source. A false result must be honoured,
// since the bytes are then not filled; Start refuses in that case.
static bool Random(const LobbyGames *games, void *bytes, size_t count)
{
    return games->Random != nullptr ? games->Random(bytes, count) : SystemRandom(bytes, count);
}

// The format must take exactly two strings, a and then b. A line longer than 159 characters is
// cut.
static void Log(const LobbyGames *games, const char *format, const char *a, const char *b)
{
    if (games->Log == nullptr) return;
    char line[160];
    std::snprintf(line, sizeof(line), format, a, b);
    // Control characters become '?', so a name cannot break the log line in two; bytes from 128 up
    // pass unchanged.
    for (char *c = line; *c != 0; ++c)
        if ((unsigned char)*c < 32 || (unsigned char)*c == 127) *c = '?';
    games->Log(line);
}

// These tags must stay in step with the dispatch in LobbyGamesHandle, which sends no reply for a
// tag it does not know.
bool LobbyIsGameCommand(uint32_t tag)
{
    return tag == LobbyTag("gcre") || tag == LobbyTag("gjoi") || tag == LobbyTag("glea") || tag == LobbyTag("gdel") ||
           tag == LobbyTag("gset") || tag == LobbyTag("gsta") || tag == LobbyTag("gsea");
}

// Flags outside the class bits must be equal wherever the mask has a bit. With SysMask 6 and
// SysFlags 2, a game with 3 matches (3 ^ 2 = 1, outside the mask) and a game with 6 does not (6 ^
// 2 = 4, inside it). A mask of 0 accepts every game.
bool LobbyGameMatches(const LobbyOpenGame &game, const LobbyGameSearch &search)
{
    const uint32_t plain = search.CustMask & ~kLobbyGameClasses;
    if (((game.CustFlags ^ search.CustFlags) & plain) != 0) return false;
    // Class bits work as a choice instead: one class shared by game and search is enough. The mask
    // only says whether to test classes; the search's CustFlags say which ones.
    if ((search.CustMask & kLobbyGameClasses) != 0 && (game.CustFlags & search.CustFlags & kLobbyGameClasses) == 0)
        return false;
    return ((game.SysFlags ^ search.SysFlags) & search.SysMask) == 0;
}

// The number at the end of a field name is the player's slot, so OPID0 to OPFLAG0 describe the
// host. The numbers close up when a player is removed.
static void WritePlayers(const LobbyOpenGame &game, char *text, int capacity)
{
    char name[32];
    for (unsigned i = 0; i < (unsigned)game.Players.size() && i < 8; ++i)
    {
        const LobbyGamePlayer &p = game.Players[i];
        std::snprintf(name, sizeof(name), "OPID%u", i);
        // The 64-bit id is cut to its low 31 bits, so the number sent is never negative:
        // 0x80000005 is sent as 5.
        TagFieldSetInt(text, capacity, name, int32_t(p.Persona & 0x7FFFFFFF));
        std::snprintf(name, sizeof(name), "OPPO%u", i);
        TagFieldSetString(text, capacity, name, p.Name);
        std::snprintf(name, sizeof(name), "ADDR%u", i);
        TagFieldSetAddress(text, capacity, name, p.Address);
        std::snprintf(name, sizeof(name), "LADDR%u", i);
        TagFieldSetAddress(text, capacity, name, p.LocalAddress);
        std::snprintf(name, sizeof(name), "OPFLAG%u", i);
        TagFieldSetInt(text, capacity, name, (int32_t)p.Flags);
    }
}

// Gives the full record used in replies, "+mgm", "+gam" and, with more fields, "+ses". It reflects
// the game at the moment of the call, so callers build it after their change to the player list or
// flags.
std::string LobbyGameRecordText(const LobbyOpenGame &game)
{
    char text[RECORD_TEXT] = "";
    TagFieldSetInt(text, sizeof(text), "IDENT", game.Id);
    TagFieldSetString(text, sizeof(text), "NAME", game.Name);
    TagFieldSetString(text, sizeof(text), "HOST", game.Players.empty() ? "" : game.Players[0].Name);
    TagFieldSetString(text, sizeof(text), "PARAMS", game.Params);
    TagFieldSetInt(text, sizeof(text), "CUSTFLAGS", (int32_t)game.CustFlags);
    TagFieldSetInt(text, sizeof(text), "SYSFLAGS", (int32_t)game.SysFlags);
    TagFieldSetInt(text, sizeof(text), "MINSIZE", game.MinSize);
    TagFieldSetInt(text, sizeof(text), "MAXSIZE", game.MaxSize);
    TagFieldSetDate(text, sizeof(text), "WHEN", game.Made);
    TagFieldSetInt(text, sizeof(text), "COUNT", (int32_t)game.Players.size());
    WritePlayers(game, text, sizeof(text));
    return text;
}

// An IDENT without further fields tells the receiver that the game is gone, or no longer fits its
// search.
static std::string EndedText(int32_t id)
{
    char text[32] = "";
    TagFieldSetInt(text, sizeof(text), "IDENT", id);
    return text;
}

// A message to a player: the acting session's own stream, or the post office.
static void SendTo(LobbyGames *games, int64_t actor, std::vector<uint8_t> *out, int64_t persona, const char *name,
                   uint32_t tag, const std::string &text)
{
    // The actor's messages go into the same buffer as its reply and so keep their order after it.
    // Without a post office, messages to others are dropped.
    if (persona == actor) LobbyFrameAppend(out, tag, 0, text.c_str());
    else if (games->Post != nullptr) games->Post->ToPersona(games->Post->Context, name, tag, 0, text.c_str());
}

// "+who" with the player's name, addresses and game (0 for none).
static void SendWho(LobbyGames *games, int64_t actor, std::vector<uint8_t> *out, const LobbyGamePlayer &p, int32_t game)
{
    char text[160] = "";
    TagFieldSetString(text, sizeof(text), "N", p.Name);
    TagFieldSetAddress(text, sizeof(text), "A", p.Address);
    TagFieldSetAddress(text, sizeof(text), "LA", p.LocalAddress);
    TagFieldSetInt(text, sizeof(text), "G", game);
    SendTo(games, actor, out, p.Persona, p.Name, LobbyTag("+who"), text);
}

// "+mgm" with the game to each of its players.
static void TellPlayers(LobbyGames *games, int64_t actor, std::vector<uint8_t> *out, const LobbyOpenGame &game)
{
    const std::string text = LobbyGameRecordText(game);
    for (const LobbyGamePlayer &p : game.Players) SendTo(games, actor, out, p.Persona, p.Name, LobbyTag("+mgm"), text);
}

// "+gam" to every searcher: the game when it matches the search, else its IDENT alone.
static void TellSearchers(LobbyGames *games, int64_t actor, std::vector<uint8_t> *out, const LobbyOpenGame *game,
                          int32_t id)
{
    // Both texts are the same for all searchers and are built once. A null game means it has
    // ended, and every searcher then gets the short text.
    const std::string full = game != nullptr ? LobbyGameRecordText(*game) : std::string();
    const std::string ended = EndedText(id);
    for (const auto &entry : games->Searches)
    {
        // The match is tested again on each change, so a searcher whose search the game has
        // stopped fitting hears its IDENT alone.
        const bool listed = game != nullptr && LobbyGameMatches(*game, entry.second);
        SendTo(games, actor, out, entry.first, entry.second.Name, LobbyTag("+gam"), listed ? full : ended);
    }
}

// Scans all games for the persona. Create and Join refuse a persona already in a game, so there is
// at most one hit. The result points into Games and is dead once that entry is erased; index is
// written only on a hit.
static LobbyOpenGame *GameOf(LobbyGames *games, int64_t persona, size_t *index)
{
    for (auto &entry : games->Games)
        for (size_t i = 0; i < entry.second.Players.size(); ++i)
            if (entry.second.Players[i].Persona == persona)
            {
                if (index != nullptr) *index = i;
                return &entry.second;
            }
    return nullptr;
}

// Names compare byte for byte, so case counts here. Create refuses a name already in use, which is
// why the first hit is the only one.
static LobbyOpenGame *GameNamed(LobbyGames *games, const char *name)
{
    for (auto &entry : games->Games)
        if (std::strcmp(entry.second.Name, name) == 0) return &entry.second;
    return nullptr;
}

// Flags start at zero, so a new player is not ready until it says so with "gset". A client that
// gave no local address gets its peer address there too.
static LobbyGamePlayer PlayerOf(const LobbySession &session)
{
    LobbyGamePlayer p = {};
    p.Persona = session.Persona;
    std::snprintf(p.Name, sizeof(p.Name), "%s", session.PersonaName);
    p.Address = session.PeerAddress;
    p.LocalAddress = session.ClientLocalAddress != 0 ? session.ClientLocalAddress : session.PeerAddress;
    return p;
}

// A refusal is the request's own tag with a nonzero code and no body; success carries code 0.
static void Refuse(std::vector<uint8_t> *out, uint32_t tag, uint32_t code)
{
    LobbyFrameAppend(out, tag, code, nullptr);
}

static bool IsPrintable(const char *text)
{
    for (const char *c = text; *c != 0; ++c)
        if ((unsigned char)*c < 32 || (unsigned char)*c == 127) return false;
    return true;
}

// The game ends: its other players hear it closed and are in no game.
static void EndGame(LobbyGames *games, int64_t actor, std::vector<uint8_t> *out, int32_t id)
{
    // The id is passed by value because callers read it from the game that is erased here. An id
    // no longer in Games does nothing.
    auto it = games->Games.find(id);
    if (it == games->Games.end()) return;
    // The copy keeps the players' names and addresses for the messages below, which go out when
    // the game is already gone from Games.
    const LobbyOpenGame game = it->second;
    games->Games.erase(it);
    for (const LobbyGamePlayer &p : game.Players)
    {
        // The actor is skipped: it has had its reply to the request, or its connection is closed.
        if (p.Persona == actor) continue;
        SendWho(games, actor, out, p, 0);
        SendTo(games, actor, out, p.Persona, p.Name, LobbyTag("+mgm"), EndedText(id));
    }
    TellSearchers(games, actor, out, nullptr, id);
}

// Removes player i (never the host), who hears it is in no game.
static void RemovePlayer(LobbyGames *games, int64_t actor, std::vector<uint8_t> *out, LobbyOpenGame *game, size_t i)
{
    // Copied first, because the erase moves the later players down over this slot. Indexes above i
    // are stale afterwards, and the remaining players are not told here.
    const LobbyGamePlayer gone = game->Players[i];
    Log(games, "%s was removed from the game %s", gone.Name, game->Name);
    game->Players.erase(game->Players.begin() + (long)i);
    SendWho(games, actor, out, gone, 0);
    SendTo(games, actor, out, gone.Persona, gone.Name, LobbyTag("+mgm"), LobbyGameRecordText(*game));
}

// Removes the named players (never the host).
static void KickPlayers(LobbyGames *games, int64_t actor, std::vector<uint8_t> *out, LobbyOpenGame *game,
                        const char *list)
{
    // Splits the list at commas: "Ann,Bob" gives "Ann", steps over the comma and then gives "Bob".
    // Names that are not in the game are passed over.
    for (const char *item = list; *item != 0;)
    {
        const char *comma = std::strchr(item, ',');
        const size_t length = comma != nullptr ? (size_t)(comma - item) : std::strlen(item);
        const std::string name(item, length);
        item += length + (comma != nullptr ? 1 : 0);
        // Starting at 1 keeps the host out of reach. The search stops after a removal, since the
        // erase has shifted the list.
        for (size_t i = 1; i < game->Players.size(); ++i)
            if (name == game->Players[i].Name)
            {
                RemovePlayer(games, actor, out, game, i);
                break;
            }
    }
}

// The host and the players who said they are ready.
static int ReadyCount(const LobbyOpenGame &game)
{
    // The host counts without its ready flag: a host with two guests, one of them ready, gives 2.
    int ready = game.Players.empty() ? 0 : 1;
    for (size_t i = 1; i < game.Players.size(); ++i) ready += (game.Players[i].Flags & kLobbyGameReady) != 0 ? 1 : 0;
    return ready;
}

// Every check comes before the first change, so a refused request uses up no id and leaves Games
// as it was.
static void Create(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                   std::vector<uint8_t> *out)
{
    LobbyGames *games = settings.Games;
    const uint32_t tag = LobbyTag("gcre");
    if (GameOf(games, session->Persona, nullptr) != nullptr) return Refuse(out, tag, LobbyTag("ingm"));
    LobbyOpenGame game = {};
    if (LobbyReadText(body, "NAME", game.Name, sizeof(game.Name)) != 1 || game.Name[0] == 0 || !IsPrintable(game.Name))
        return Refuse(out, tag, LobbyTag("inam"));
    if (GameNamed(games, game.Name) != nullptr) return Refuse(out, tag, LobbyTag("dupl"));
    // A missing MAXSIZE reads as 0 and is refused, while a missing MINSIZE means 2. MAXSIZE=4
    // alone gives a game for 2 to 4 players; MAXSIZE=7 is refused. The upper limit also keeps
    // Start within the six player slots of LobbyStartedGame.
    game.MaxSize = TagFieldReadInt(body, "MAXSIZE", 0);
    game.MinSize = TagFieldReadInt(body, "MINSIZE", 2);
    if (game.MaxSize < 2 || game.MaxSize > LOBBY_GAME_PLAYERS || game.MinSize < 2 || game.MinSize > game.MaxSize)
        return Refuse(out, tag, LobbyTag("size"));
    if (LobbyReadText(body, "PARAMS", game.Params, sizeof(game.Params)) < 0 ||
        LobbyReadText(body, "PASS", game.Password, sizeof(game.Password)) < 0)
        return Refuse(out, tag, LobbyTag("elen"));
    if (games->Games.size() >= LOBBY_OPEN_GAMES) return Refuse(out, tag, LobbyTag("full"));
    game.Id = games->NextId++;
    game.CustFlags = (uint32_t)TagFieldReadInt(body, "CUSTFLAGS", 0);
    // Only the ranked bit is taken from the client. The password bit follows from PASS itself, so
    // the flag shown to searchers agrees with what Join checks.
    game.SysFlags = ((uint32_t)TagFieldReadInt(body, "SYSFLAGS", 0) & kLobbyGameRanked) |
                    (game.Password[0] != 0 ? kLobbyGamePassworded : 0);
    game.Made = (uint32_t)LobbyNowSeconds(settings);
    game.Players.push_back(PlayerOf(*session));
    // From here on the stored game is used, not the local copy, and the maker is its slot 0.
    const LobbyOpenGame &kept = games->Games[game.Id] = game;
    LobbyFrameAppend(out, tag, 0, LobbyGameRecordText(kept).c_str());
    SendWho(games, session->Persona, out, kept.Players[0], kept.Id);
    TellSearchers(games, session->Persona, out, &kept, kept.Id);
    Log(games, "%s made the game %s", session->PersonaName, kept.Name);
}

// Whether a player of the game invited the persona to it and the invitation stands.
static bool Invited(const LobbyServerSettings &settings, const LobbyOpenGame &game, const char *persona)
{
    // Holds pointers into the game's players, valid for this call only; the count check keeps the
    // array within its bounds.
    const char *players[LOBBY_GAME_PLAYERS];
    int count = 0;
    for (const LobbyGamePlayer &p : game.Players)
        if (count < LOBBY_GAME_PLAYERS) players[count++] = p.Name;
    return LobbyInvitationAdmits(settings.Invitations, persona, game.Id, players, count, LobbyNowMs(settings));
}

static void Join(const LobbyServerSettings &settings, LobbySession *session, const char *body, std::vector<uint8_t> *out)
{
    LobbyGames *games = settings.Games;
    const uint32_t tag = LobbyTag("gjoi");
    if (GameOf(games, session->Persona, nullptr) != nullptr) return Refuse(out, tag, LobbyTag("ingm"));
    char name[LOBBY_GAME_NAME_TEXT];
    char password[LOBBY_GAME_PASSWORD_TEXT];
    LobbyOpenGame *game = nullptr;
    if (LobbyReadText(body, "NAME", name, sizeof(name)) != 1 || (game = GameNamed(games, name)) == nullptr)
        return Refuse(out, tag, LobbyTag("ugam"));
    // A full game is refused before the password is looked at, so neither a right password nor an
    // invitation gets past the limit.
    if ((int)game->Players.size() >= game->MaxSize) return Refuse(out, tag, LobbyTag("full"));
    if (game->Password[0] != 0)
    {
        const bool given = LobbyReadText(body, "PASS", password, sizeof(password)) == 1;
        const size_t length = std::strlen(game->Password);
        // The order of the tests matters: password is read only when the field was given, and the
        // lengths must agree before CRYPTO_memcmp compares that many bytes. Its time does not
        // depend on where the bytes differ.
        const bool same = given && std::strlen(password) == length && CRYPTO_memcmp(password, game->Password, length) == 0;
        // OPENSSL_cleanse is used because a plain memset of a buffer that is not read again may be
        // optimised away.
        OPENSSL_cleanse(password, sizeof(password));
        // A standing invitation from a player of the game stands in for a missing or wrong
        // password.
        if (!same && !Invited(settings, *game, session->PersonaName)) return Refuse(out, tag, LobbyTag("pass"));
    }
    game->Players.push_back(PlayerOf(*session));
    LobbyFrameAppend(out, tag, 0, LobbyGameRecordText(*game).c_str());
    SendWho(games, session->Persona, out, game->Players.back(), game->Id);
    const std::string text = LobbyGameRecordText(*game);
    // The joiner already has the record as the body of its reply, so only the others are sent
    // "+mgm".
    for (const LobbyGamePlayer &p : game->Players)
        if (p.Persona != session->Persona) SendTo(games, session->Persona, out, p.Persona, p.Name, LobbyTag("+mgm"), text);
    TellSearchers(games, session->Persona, out, game, game->Id);
}

// The player's game when the body names it, else null with the refusal sent.
static LobbyOpenGame *NamedOwnGame(LobbyGames *games, LobbySession *session, const char *body, uint32_t tag,
                                   std::vector<uint8_t> *out, size_t *index)
{
    char name[LOBBY_GAME_NAME_TEXT];
    LobbyOpenGame *game = GameOf(games, session->Persona, index);
    // Being in no game, giving no readable name and naming another game all get the same "ugam".
    // On success index holds the player's slot, by which the callers tell the host.
    if (game == nullptr || LobbyReadText(body, "NAME", name, sizeof(name)) != 1 || std::strcmp(name, game->Name) != 0)
    {
        Refuse(out, tag, LobbyTag("ugam"));
        return nullptr;
    }
    return game;
}

static void Leave(LobbyGames *games, int64_t actor, std::vector<uint8_t> *out, LobbyOpenGame *game, size_t index)
{
    // The host's leaving ends the game for everyone. EndGame erases the entry, so game must not be
    // used after this call.
    if (index == 0)
    {
        EndGame(games, actor, out, game->Id);
        return;
    }
    const LobbyGamePlayer gone = game->Players[index];
    game->Players.erase(game->Players.begin() + (long)index);
    SendWho(games, actor, out, gone, 0);
    TellPlayers(games, actor, out, *game);
    TellSearchers(games, actor, out, game, game->Id);
}

static void LeaveOrDelete(LobbyGames *games, LobbySession *session, uint32_t tag, const char *body,
                          std::vector<uint8_t> *out)
{
    size_t index = 0;
    LobbyOpenGame *game = NamedOwnGame(games, session, body, tag, out, &index);
    if (game == nullptr) return;
    // "gdel" is for the host alone, but a "glea" from the host closes the game as well, through
    // slot 0 in Leave.
    if (tag == LobbyTag("gdel") && index != 0) return Refuse(out, tag, LobbyTag("host"));
    LobbyFrameAppend(out, tag, 0, nullptr);
    // Logged before Leave, which may erase the game and its name with it.
    Log(games, index == 0 ? "%s closed the game %s" : "%s left the game %s", session->PersonaName, game->Name);
    Leave(games, session->Persona, out, game, index);
}

static void Set(LobbyGames *games, LobbySession *session, const char *body, std::vector<uint8_t> *out)
{
    const uint32_t tag = LobbyTag("gset");
    size_t index = 0;
    LobbyOpenGame *game = NamedOwnGame(games, session, body, tag, out, &index);
    if (game == nullptr) return;
    const char *kick = TagFieldFind(body, "KICK");
    const char *system = TagFieldFind(body, "SYSFLAGS");
    // The mere presence of KICK or SYSFLAGS needs the host, whatever their values. This is tested
    // before anything changes, so a guest's USERFLAGS in the same request are not applied either.
    if ((kick != nullptr || system != nullptr) && index != 0) return Refuse(out, tag, LobbyTag("host"));
    LobbyFrameAppend(out, tag, 0, nullptr);
    const char *user = TagFieldFind(body, "USERFLAGS");
    if (user != nullptr)
    {
        const uint32_t flags = (uint32_t)TagFieldGetInt(user, 0);
        uint32_t &own = game->Players[index].Flags;
        // Only the ready bit is taken from the request; the player's other flags stay as they are.
        // This comes before the kicks, which move players to other slots and would leave index and
        // this reference wrong.
        own = (own & ~kLobbyGameReady) | (flags & kLobbyGameReady);
    }
    if (system != nullptr)
    {
        const uint32_t flags = (uint32_t)TagFieldGetInt(system, 0);
        // Only the starting bit can change here; the ranked and password bits stay as Create set
        // them.
        game->SysFlags = (game->SysFlags & ~kLobbyGameStarting) | (flags & kLobbyGameStarting);
    }
    if (kick != nullptr)
    {
        // Six names of 15 characters with five commas take 95 characters, which fit the 102 bytes.
        char list[LOBBY_GAME_PLAYERS * (LOBBY_PERSONA_TEXT + 1)];
        if (LobbyReadText(body, "KICK", list, sizeof(list)) == 1) KickPlayers(games, session->Persona, out, game, list);
    }
    TellPlayers(games, session->Persona, out, *game);
    TellSearchers(games, session->Persona, out, game, game->Id);
}

// Writes two digits per byte, high half first, so 0xA7 becomes "a7". The output needs 2 * count +
// 1 characters: 16 bytes fill the 33 of LOBBY_AUTH_TEXT exactly.
static void HexText(const uint8_t *bytes, size_t count, char *out)
{
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    out[2 * count] = 0;
}

// The order is what keeps this consistent: count the racers, keep the game in the database, and
// only then drop the unready and take the game out of Games. A race is thus announced only once
// its record exists.
static void Start(const LobbyServerSettings &settings, LobbySession *session, const char *body,
                  std::vector<uint8_t> *out)
{
    LobbyGames *games = settings.Games;
    const uint32_t tag = LobbyTag("gsta");
    size_t index = 0;
    LobbyOpenGame *game = NamedOwnGame(games, session, body, tag, out, &index);
    if (game == nullptr) return;
    if (index != 0) return Refuse(out, tag, LobbyTag("host"));
    char list[LOBBY_GAME_PLAYERS * (LOBBY_PERSONA_TEXT + 1)];
    if (LobbyReadText(body, "KICK", list, sizeof(list)) == 1) KickPlayers(games, session->Persona, out, game, list);
    // Only the host and the players who said they are ready race: too few of them refuse the
    // start; once it is kept, the others are dropped as the KICK list drops them.
    const int count = ReadyCount(*game);
    // With MINSIZE=3, a host, one ready guest and one unready guest count 2, and the start is
    // refused.
    if (count < game->MinSize || count < 2)
    {
        // The KICK list has already taken effect even though the start is refused, so the
        // remaining players get the current record.
        TellPlayers(games, session->Persona, out, *game);
        return Refuse(out, tag, LobbyTag("size"));
    }
    LobbyStartedGame started = {};
    started.RaceType = LobbyGameRaceTypeIndex(game->CustFlags);
    started.When = LobbyNowSeconds(settings);
    started.Ranked = (game->SysFlags & kLobbyGameRanked) != 0 ? 1 : 0;
    started.Track = TagFieldReadInt(game->Params, "TRACK", 0);
    started.Laps = TagFieldReadInt(game->Params, "LAPS", 0);
    // Unready players leave no gap: with a host, an unready guest and a ready one, the ready guest
    // becomes Players[1]. Zeroing the record above makes PlayerCount start at 0.
    for (size_t i = 0; i < game->Players.size(); ++i)
        if (i == 0 || (game->Players[i].Flags & kLobbyGameReady) != 0)
            std::snprintf(started.Players[started.PlayerCount++], sizeof(started.Players[0]), "%s",
                          game->Players[i].Name);
    // Starting as an error makes a failure of the random source on the first try end in the
    // refusal below.
    LobbyDatabaseResult kept = LOBBY_DB_ERROR;
    for (int attempt = 0; attempt < AUTH_TRIES; ++attempt)
    {
        uint8_t bits[16];
        if (!Random(games, bits, sizeof(bits))) break;
        HexText(bits, sizeof(bits), started.Auth);
        kept = LobbyDatabaseAddStartedGame(settings.Database, started);
        // Only a repeated AUTH is worth another try; success and any other database error both end
        // the loop.
        if (kept != LOBBY_DB_DUPLICATE) break;
    }
    uint32_t seed = 0;
    if (kept != LOBBY_DB_OK || !Random(games, &seed, sizeof(seed))) return Refuse(out, tag, LobbyTag("dber"));
    // Goes from the last slot down to 1, so an erase moves only players already looked at, and the
    // host in slot 0 is never reached. Four players are visited as 3, 2, 1.
    for (size_t i = game->Players.size(); i-- > 1;)
        if ((game->Players[i].Flags & kLobbyGameReady) == 0) RemovePlayer(games, session->Persona, out, game, i);
    const int32_t id = game->Id;
    char text[RECORD_TEXT] = "";
    // Built after the removals, so the record names only the racers, in the same order as the kept
    // one.
    std::snprintf(text, sizeof(text), "%s", LobbyGameRecordText(*game).c_str());
    TagFieldSetString(text, sizeof(text), "AUTH", started.Auth);
    // The seed is cut to 31 bits so that it is not sent as a negative number. All racers get this
    // one text and so share its SEED and AUTH.
    TagFieldSetInt(text, sizeof(text), "SEED", int32_t(seed & 0x7FFFFFFF));
    // The start time, equal to the one kept in the database, not the time the game was made.
    TagFieldSetDate(text, sizeof(text), "WHEN", (uint32_t)started.When);
    LobbyFrameAppend(out, tag, 0, nullptr);
    // The players and the id are copied out because the erase destroys the game they belong to.
    const std::vector<LobbyGamePlayer> players = game->Players;
    Log(games, "%s started the game %s", session->PersonaName, game->Name);
    games->Games.erase(id);
    for (const LobbyGamePlayer &p : players) SendTo(games, session->Persona, out, p.Persona, p.Name, LobbyTag("+ses"), text);
    TellSearchers(games, session->Persona, out, nullptr, id);
}

static void Search(LobbyGames *games, LobbySession *session, const char *body, std::vector<uint8_t> *out)
{
    const uint32_t tag = LobbyTag("gsea");
    // A cancel removes the standing search, and with it the later "+gam" messages; it succeeds
    // even when there was none.
    if (TagFieldReadInt(body, "CANCEL", 0) == 1)
    {
        games->Searches.erase(session->Persona);
        LobbyFrameAppend(out, tag, 0, "COUNT=0");
        return;
    }
    LobbyGameSearch search = {};
    std::snprintf(search.Name, sizeof(search.Name), "%s", session->PersonaName);
    search.CustFlags = (uint32_t)TagFieldReadInt(body, "CUSTFLAGS", 0);
    search.CustMask = (uint32_t)TagFieldReadInt(body, "CUSTMASK", 0);
    search.SysFlags = (uint32_t)TagFieldReadInt(body, "SYSFLAGS", 0);
    search.SysMask = (uint32_t)TagFieldReadInt(body, "SYSMASK", 0);
    int32_t start = TagFieldReadInt(body, "START", 0);
    int32_t wanted = TagFieldReadInt(body, "COUNT", 0);
    if (start < 0) start = 0;
    if (wanted < 0) wanted = 0;
    // The limit bounds the reply, not the search: with COUNT 0 no game is listed now, but later
    // changes are still sent.
    if (wanted > LOBBY_SEARCH_ITEMS) wanted = LOBBY_SEARCH_ITEMS;
    // A persona has one standing search, and a new one replaces it. It is kept under the persona's
    // id, with the name the post office needs.
    games->Searches[session->Persona] = search;
    std::vector<const LobbyOpenGame *> found;
    int32_t skipped = 0;
    // START counts matching games only: with ten matches, START=2 and COUNT=3 skip two and give
    // the third to the fifth.
    for (const auto &entry : games->Games)
    {
        if ((int32_t)found.size() >= wanted) break;
        if (!LobbyGameMatches(entry.second, search)) continue;
        if (skipped < start)
        {
            ++skipped;
            continue;
        }
        found.push_back(&entry.second);
    }
    char reply[32] = "";
    TagFieldSetInt(reply, sizeof(reply), "COUNT", (int32_t)found.size());
    // COUNT goes first and tells the client how many "+gam" messages follow as the answer.
    LobbyFrameAppend(out, tag, 0, reply);
    for (const LobbyOpenGame *game : found)
        LobbyFrameAppend(out, LobbyTag("+gam"), 0, LobbyGameRecordText(*game).c_str());
}

void LobbyGamesHandle(const LobbyServerSettings &settings, LobbySession *session, uint32_t tag, const char *body,
                      std::vector<uint8_t> *out)
{
    LobbyGames *games = settings.Games;
    // A server without games sends no reply at all, not even a refusal.
    if (games == nullptr) return;
    // Games and searches are keyed by persona, so a session that has none cannot use any of these
    // commands.
    if (session->Persona == 0) return Refuse(out, tag, LobbyTag("iper"));
    if (tag == LobbyTag("gcre")) Create(settings, session, body, out);
    else if (tag == LobbyTag("gjoi")) Join(settings, session, body, out);
    else if (tag == LobbyTag("glea") || tag == LobbyTag("gdel")) LeaveOrDelete(games, session, tag, body, out);
    else if (tag == LobbyTag("gset")) Set(games, session, body, out);
    else if (tag == LobbyTag("gsta")) Start(settings, session, body, out);
    else if (tag == LobbyTag("gsea")) Search(games, session, body, out);
}

int32_t LobbyGameOfPersona(const LobbyGames *games, int64_t persona)
{
    if (games == nullptr || persona == 0) return 0;
    // The cast only lets the shared lookup be used; nothing is changed through it.
    const LobbyOpenGame *game = GameOf(const_cast<LobbyGames *>(games), persona, nullptr);
    return game != nullptr ? game->Id : 0;
}

void LobbyGamesDisconnect(LobbyGames *games, const LobbySession &session)
{
    if (session.Persona == 0) return;
    // The search goes first, so that TellSearchers does not address the closed session when its
    // game changes below.
    games->Searches.erase(session.Persona);
    size_t index = 0;
    LobbyOpenGame *game = GameOf(games, session.Persona, &index);
    std::vector<uint8_t> gone;   // the closed connection's own messages go nowhere
    if (game == nullptr) return;
    Log(games, "%s left the game %s (connection closed)", game->Players[index].Name, game->Name);
    // With the departed persona as actor, Leave puts that persona's own messages into the local
    // buffer, while the other players and searchers are told through the post office.
    Leave(games, session.Persona, &gone, game, index);
}
