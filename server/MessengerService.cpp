/*
 * Serves the messenger protocol: logins by one-time ticket, friend and block lists, presence,
 * messages, invitation answers and persona search. MessengerHandleMessage is the entry for each
 * message: it turns away commands sent before a login and passes the rest to one handler per
 * command. A handler appends its own client's reply to out and reaches other users through Push.
 * Relations and held messages live in the database, while tickets and presence live in maps of the
 * service. Roster flags are worked out from the database at the moment they are sent, so a handler
 * must change the relations before it pushes a roster.
 */
#include "server/MessengerService.h"

#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "server/LobbyHandlers.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstring>

// The flag bits of a user's roster record as the client reads them.
enum
{
    FLAG_FRIEND = 0x4,
    FLAG_IGNORED = 0x200,
    FLAG_REQUEST_IN = 0x40000,
    FLAG_REQUEST_OUT = 0x80000,
};

// LobbyNowMs takes the server's settings, so the service's clock hook is handed over in an
// otherwise empty record.
static uint64_t NowMs(const MessengerService *service)
{
    LobbyServerSettings clock = {};
    clock.NowMs = service->NowMs;
    return LobbyNowMs(clock);
}

static int64_t NowSeconds(const MessengerService *service)
{
    LobbyServerSettings clock = {};
    clock.NowSeconds = service->NowSeconds;
    return LobbyNowSeconds(clock);
}

// Folds ASCII letters only and leaves other bytes as they are, whatever the locale. The result is
// the key of the Presence map, so lookups, stores and erasures there must all go through it.
static std::string Lower(const char *name)
{
    std::string out = name;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return out;
}

// The format is given two strings, so callers with a single name end it in "%s%s" and pass "" for
// the second. Lines longer than 159 characters are cut.
static void Log(const MessengerService *service, const char *format, const char *a, const char *b)
{
    if (service->Log == nullptr) return;
    char line[160];
    std::snprintf(line, sizeof(line), format, a, b);
    service->Log(line);
}

// Makes a random ticket that lets one messenger connection log in as a persona of this account.
// The text is 32 hex digits and a terminator, so out must hold at least 33 characters. Returns
// false, with out untouched and nothing stored, when no random bytes can be had.
bool MessengerIssueTicket(MessengerService *service, int64_t account, char out[MESSENGER_TICKET_TEXT])
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1) return false;
    // Each round writes two digits and a terminator, which the next round overwrites; the last
    // terminator ends the text. A byte of 10 gives "0a", so the length is the same for every
    // ticket.
    for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", bytes[i]);
    const uint64_t now = NowMs(service);
    // Tickets never used are forgotten once stale.
    for (auto it = service->Tickets.begin(); it != service->Tickets.end();)
        it = it->second.Expires <= now ? service->Tickets.erase(it) : std::next(it);
    // The expiry is fixed at issue. A ticket whose Expires equals the present time counts as
    // stale, both in the sweep above and in Login.
    service->Tickets[out] = MessengerTicket{account, now + kMessengerTicketMs};
    return true;
}

// Sends one message to a persona's connection through the Post hook. The tag must be a literal of
// four characters, because the cast reads it as an array of five. False means it was not delivered
// or there is no hook; Deliver then holds the message, while the roster and presence callers
// ignore the result.
static bool Push(MessengerService *service, const char *user, const char *tag, const char *body)
{
    if (service->Post == nullptr || service->Post->ToPersona == nullptr) return false;
    return service->Post->ToPersona(service->Post->Context, user, LobbyTag(*(const char(*)[5])tag), 0, body);
}

// Relations have a direction: this asks about the row from owner to other, not the reverse.
static bool Has(MessengerService *service, int kind, const char *owner, const char *other)
{
    return LobbyDatabaseHasRelation(service->Database, kind, owner, other);
}

// How owner's roster shows other.
static uint32_t ViewFlags(MessengerService *service, const char *owner, const char *other)
{
    // After A asks B, A's view of B is 0x4 | 0x80000 = 0x80004, and B's view of A is 0x40000. With
    // no relation left the result is 0, which is how a roster entry is taken away.
    uint32_t flags = 0;
    if (Has(service, LOBBY_RELATION_FRIEND, owner, other)) flags |= FLAG_FRIEND;
    if (Has(service, LOBBY_RELATION_REQUESTED, owner, other)) flags |= FLAG_FRIEND | FLAG_REQUEST_OUT;
    if (Has(service, LOBBY_RELATION_REQUESTED, other, owner)) flags |= FLAG_REQUEST_IN;
    if (Has(service, LOBBY_RELATION_BLOCKED, owner, other)) flags |= FLAG_IGNORED;
    return flags;
}

// Tells one user how their roster now shows another. The flags are seen from the receiver's side,
// so swapping the two names gives a different record.
static void PushRoster(MessengerService *service, const char *to, const char *about)
{
    char body[128] = "";
    TagFieldSetString(body, sizeof(body), "USER", about);
    TagFieldSetInt(body, sizeof(body), "FLAG", (int32_t)ViewFlags(service, to, about));
    Push(service, to, "+rst", body);
}

// A user's presence as friends see it, or their disconnection when none is known.
static std::string PresenceOf(MessengerService *service, const char *user)
{
    // The stored text is a complete "+prs" body, built by SetPresence, and is passed on as it is.
    auto it = service->Presence.find(Lower(user));
    if (it != service->Presence.end()) return it->second;
    char body[128] = "";
    TagFieldSetString(body, sizeof(body), "USER", user);
    TagFieldSetString(body, sizeof(body), "SHOW", "DISC");
    return body;
}

// Reads the presence as it stands now, so the map must be changed before this call. The receivers
// are the user's own friend rows, which match the other side's because BecomeFriends writes both
// directions.
static void PushPresenceToFriends(MessengerService *service, const char *user)
{
    const std::string presence = PresenceOf(service, user);
    std::vector<std::string> friends;
    LobbyDatabaseListRelations(service->Database, LOBBY_RELATION_FRIEND, user, &friends);
    for (const std::string &f : friends) Push(service, f.c_str(), "+prs", presence.c_str());
}

// Answers the command's sender; a code of 0 means success, otherwise it is a four-letter reason.
// The command's ID is echoed so that the client can match the reply, and is left out when it is 0.
static void Reply(std::vector<uint8_t> *out, const char *tag, uint32_t code, int32_t id)
{
    char body[32] = "";
    if (id != 0) TagFieldSetInt(body, sizeof(body), "ID", id);
    LobbyFrameAppend(out, LobbyTag(*(const char(*)[5])tag), code, body);
}

// The named user of a command: a persona's name (read whole), else empty.
static bool ReadUser(const char *body, char out[LOBBY_PERSONA_TEXT])
{
    // Larger than a persona name, so that a name with its resource fits before the cut: "Ann/home"
    // becomes "Ann".
    char text[64];
    if (LobbyReadText(body, "USER", text, sizeof(text)) != 1) return false;
    // A recipient may carry a resource after '/'.
    char *slash = std::strchr(text, '/');
    if (slash != nullptr) *slash = 0;
    // A name that is too long is refused instead of cut, since its first part could be another
    // persona's name. The output is written on success alone.
    if (text[0] == 0 || std::strlen(text) >= LOBBY_PERSONA_TEXT) return false;
    std::snprintf(out, LOBBY_PERSONA_TEXT, "%s", text);
    return true;
}

// The persona's name as stored (its own letter case), or false when there is none.
static bool Known(MessengerService *service, char name[LOBBY_PERSONA_TEXT])
{
    // The name is replaced in place, so callers go on with the stored spelling in relations and
    // messages. A failed lookup leaves it unchanged.
    LobbyPersonaRecord persona;
    if (LobbyDatabaseFindPersona(service->Database, name, &persona) != LOBBY_DB_OK) return false;
    std::snprintf(name, LOBBY_PERSONA_TEXT, "%s", persona.Name);
    return true;
}

// Trades a ticket for a logged-in session, then sends everything the client needs to fill its
// lists. The replies are appended to out in order, so the "auth" answer comes before the roster,
// presence and held messages.
static void Login(MessengerService *service, MessengerSession *session, const char *body, std::vector<uint8_t> *out)
{
    char ticket[MESSENGER_TICKET_TEXT + 1] = "";
    char user[LOBBY_PERSONA_TEXT] = "";
    const bool read = LobbyReadText(body, "TICK", ticket, sizeof(ticket)) == 1 && ReadUser(body, user);
    auto it = read ? service->Tickets.find(ticket) : service->Tickets.end();
    bool accepted = false;
    if (it != service->Tickets.end())
    {
        // Copied, because erasing the entry ends the iterator's life and the checks below still
        // need its values.
        const MessengerTicket t = it->second;
        // A ticket is tried once, whatever the outcome.
        service->Tickets.erase(it);
        LobbyPersonaRecord persona;
        // The ticket must be unexpired and the persona must belong to the account it was issued
        // to. Any persona of that account may be named, but none of another account.
        accepted = t.Expires > NowMs(service) &&
                   LobbyDatabaseFindPersona(service->Database, user, &persona) == LOBBY_DB_OK &&
                   persona.Account == t.Account;
        if (accepted) std::snprintf(user, sizeof(user), "%s", persona.Name);
    }
    // A session already logged in is refused too, even with a good ticket, and that ticket is
    // spent. Each refusal counts, and the third asks for the connection to be closed.
    if (!accepted || session->LoggedIn)
    {
        if (++session->FailedLogins >= 3) session->Close = true;
        Log(service, "messenger login refused for %s%s", user[0] != 0 ? user : "(no name)", "");
        LobbyFrameAppend(out, LobbyTag("auth"), LobbyTag("tick"), "");
        return;
    }
    session->LoggedIn = true;
    std::snprintf(session->User, sizeof(session->User), "%s", user);
    LobbyReadText(body, "RSRC", session->Resource, sizeof(session->Resource));
    char reply[64] = "";
    TagFieldSetString(reply, sizeof(reply), "USER", user);
    LobbyFrameAppend(out, LobbyTag("auth"), 0, reply);
    Log(service, "messenger login of %s%s", user, "");

    // The roster, the friends' presence, then what was held.
    std::vector<std::string> names;
    for (int kind : {LOBBY_RELATION_FRIEND, LOBBY_RELATION_REQUESTED, LOBBY_RELATION_BLOCKED})
        LobbyDatabaseListRelations(service->Database, kind, user, &names);
    // These rows point the other way: they are the users who asked this one and still wait for an
    // answer.
    LobbyDatabaseListRelationsTo(service->Database, LOBBY_RELATION_REQUESTED, user, &names);
    for (const std::string &name : names)
    {
        char record[128] = "";
        TagFieldSetString(record, sizeof(record), "USER", name.c_str());
        // The flags cover all relations of the pair, so the record does not depend on which list
        // the name came from.
        TagFieldSetInt(record, sizeof(record), "FLAG", (int32_t)ViewFlags(service, user, name.c_str()));
        LobbyFrameAppend(out, LobbyTag("+rst"), 0, record);
    }
    std::vector<std::string> friends;
    LobbyDatabaseListRelations(service->Database, LOBBY_RELATION_FRIEND, user, &friends);
    for (const std::string &f : friends)
    {
        // Friends with no stored presence are passed over here, whereas PresenceOf would report
        // them as "DISC". The user's own presence is not announced at login; that waits for the
        // client's "PSET".
        auto presence = service->Presence.find(Lower(f.c_str()));
        if (presence != service->Presence.end()) LobbyFrameAppend(out, LobbyTag("+prs"), 0, presence->second.c_str());
    }
    std::vector<LobbyHeldMessage> held;
    LobbyDatabaseTakeHeldMessages(service->Database, user, &held);
    for (const LobbyHeldMessage &m : held)
    {
        char message[1024] = "";
        TagFieldSetString(message, sizeof(message), "USER", m.Sender.c_str());
        TagFieldSetString(message, sizeof(message), "BODY", m.Body.c_str());
        LobbyFrameAppend(out, LobbyTag("+msg"), 0, message);
    }
}

// Blocks other: the friendship and the requests between them end; other's roster loses the user.
static void Block(MessengerService *service, const char *user, const char *other)
{
    LobbyDatabase *db = service->Database;
    LobbyDatabaseAddRelation(db, LOBBY_RELATION_BLOCKED, user, other);
    LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_FRIEND, user, other);
    LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_FRIEND, other, user);
    LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_REQUESTED, user, other);
    LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_REQUESTED, other, user);
    // Sent after the deletions, so that the flags no longer hold the friendship. The result is 0,
    // or 0x200 if other has blocked the user as well, since that row is left alone.
    PushRoster(service, other, user);
}

// Turns a pending request, from either side, into a friendship stored as one row in each
// direction. The transaction makes the four changes appear together, and the pushes come after the
// commit so that both rosters are worked out from the finished state.
static void BecomeFriends(MessengerService *service, const char *a, const char *b)
{
    LobbyDatabase *db = service->Database;
    LobbyDatabaseTransaction(db, "BEGIN IMMEDIATE");
    LobbyDatabaseAddRelation(db, LOBBY_RELATION_FRIEND, a, b);
    LobbyDatabaseAddRelation(db, LOBBY_RELATION_FRIEND, b, a);
    LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_REQUESTED, a, b);
    LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_REQUESTED, b, a);
    LobbyDatabaseTransaction(db, "COMMIT");
    PushRoster(service, a, b);
    PushRoster(service, b, a);
    // Each sees the other's presence at once.
    const std::string pa = PresenceOf(service, a), pb = PresenceOf(service, b);
    Push(service, b, "+prs", pa.c_str());
    Push(service, a, "+prs", pb.c_str());
}

static void EndFriendship(MessengerService *service, const char *user, const char *other)
{
    LobbyDatabase *db = service->Database;
    // LOBBY_DB_OK is taken to mean that there was a row to delete. The other user is told only if
    // a friendship or the user's own request ended; a request from the other user stays pending.
    const bool was = LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_FRIEND, user, other) == LOBBY_DB_OK;
    LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_FRIEND, other, user);
    const bool asked = LobbyDatabaseDeleteRelation(db, LOBBY_RELATION_REQUESTED, user, other) == LOBBY_DB_OK;
    if (was || asked) PushRoster(service, other, user);
}

// RADD and RADM: a friend request (LIST=B, or RADM) or a block (LIST=I).
static void Add(MessengerService *service, MessengerSession *session, uint32_t tag, const char *body,
                std::vector<uint8_t> *out)
{
    const int32_t id = TagFieldReadInt(body, "ID", 0);
    char other[LOBBY_PERSONA_TEXT];
    char list[4] = "";
    LobbyReadText(body, "LIST", list, sizeof(list));
    const char *user = session->User;
    // The comparison with the user's own name ignores case, so a user cannot befriend or block
    // themselves by spelling the name differently.
    if (!ReadUser(body, other) || !Known(service, other) || Lower(other) == Lower(user))
        return Reply(out, "addu", LobbyTag("user"), id);
    LobbyDatabase *db = service->Database;
    if (tag == LobbyTag("RADD") && std::strcmp(list, "I") == 0)
    {
        // A null list makes the call serve as a count. The limit applies to new blocks alone:
        // repeating an existing one succeeds even when the list is full.
        if (!Has(service, LOBBY_RELATION_BLOCKED, user, other) &&
            LobbyDatabaseListRelations(db, LOBBY_RELATION_BLOCKED, user, nullptr) >= MESSENGER_IGNORE_LIMIT)
            return Reply(out, "addu", LobbyTag("full"), id);
        Block(service, user, other);
        return Reply(out, "addu", 0, id);
    }
    if (Has(service, LOBBY_RELATION_FRIEND, user, other)) return Reply(out, "addu", 0, id);
    // Friends and unanswered requests share one limit: with one request open and the limit less
    // one in friends, a new request gets "full". Repeating an open request adds nothing to the
    // count, so it skips the test.
    if (!Has(service, LOBBY_RELATION_REQUESTED, user, other) &&
        LobbyDatabaseListRelations(db, LOBBY_RELATION_FRIEND, user, nullptr) +
                LobbyDatabaseListRelations(db, LOBBY_RELATION_REQUESTED, user, nullptr) >=
            MESSENGER_FRIEND_LIMIT)
        return Reply(out, "addu", LobbyTag("full"), id);
    // Asked by the other already: the two are friends.
    if (Has(service, LOBBY_RELATION_REQUESTED, other, user))
    {
        // The other user's limit needs no test here: their request already took a place, and the
        // friend row replaces it.
        BecomeFriends(service, user, other);
        return Reply(out, "addu", 0, id);
    }
    // A user who blocked the asker never hears the request, now or at a later login.
    if (!Has(service, LOBBY_RELATION_BLOCKED, other, user))
    {
        LobbyDatabaseAddRelation(db, LOBBY_RELATION_REQUESTED, user, other);
        PushRoster(service, other, user);
    }
    // The reply is the same whether or not the request was recorded, so the asker cannot tell that
    // they are blocked.
    Reply(out, "addu", 0, id);
}

// RDEM and RDEL: the end of a friendship, a request withdrawn (RDEM), a block lifted (LIST=I).
static void Remove(MessengerService *service, MessengerSession *session, const char *body, std::vector<uint8_t> *out)
{
    const int32_t id = TagFieldReadInt(body, "ID", 0);
    char other[LOBBY_PERSONA_TEXT];
    char list[4] = "";
    LobbyReadText(body, "LIST", list, sizeof(list));
    // The name is not looked up among the personas, unlike in Add. One with no relation to the
    // user changes nothing and still gets a reply of 0.
    if (!ReadUser(body, other))
    {
        if (id != -1) Reply(out, "delu", LobbyTag("user"), id);
        return;
    }
    // Lifting a block brings back neither the friendship nor the requests that Block deleted, and
    // the other user is not told.
    if (std::strcmp(list, "I") == 0)
        LobbyDatabaseDeleteRelation(service->Database, LOBBY_RELATION_BLOCKED, session->User, other);
    else
        EndFriendship(service, session->User, other);
    // The second command of a pair carries ID=-1 and gets no reply.
    if (id != -1) Reply(out, "delu", 0, id);
}

// RRSP: the answer to a friend request from USER.
static void Answer(MessengerService *service, MessengerSession *session, const char *body, std::vector<uint8_t> *out)
{
    const int32_t id = TagFieldReadInt(body, "ID", 0);
    char other[LOBBY_PERSONA_TEXT];
    char answer[4] = "";
    LobbyReadText(body, "ANSW", answer, sizeof(answer));
    const char *user = session->User;
    if (!ReadUser(body, other) || !Known(service, other)) return Reply(out, "epst", LobbyTag("user"), id);
    const bool asked = Has(service, LOBBY_RELATION_REQUESTED, other, user);
    // A block is accepted whether or not a request is pending; the other answers need one and get
    // "none" without it.
    if (std::strcmp(answer, "B") == 0)
    {
        Block(service, user, other);
        return Reply(out, "epst", 0, id);
    }
    if (!asked) return Reply(out, "epst", LobbyTag("none"), id);
    if (std::strcmp(answer, "Y") == 0)
    {
        // Counts the friends of the user who answers, without their open requests. On "full" the
        // request stays pending and can be answered again later.
        if (LobbyDatabaseListRelations(service->Database, LOBBY_RELATION_FRIEND, user, nullptr) >=
            MESSENGER_FRIEND_LIMIT)
            return Reply(out, "epst", LobbyTag("full"), id);
        BecomeFriends(service, user, other);
    }
    else
    {
        // Any answer other than "B" or "Y", an empty one included, refuses the request. The
        // asker's view then goes from 0x80004 to 0, provided nothing else links the two.
        LobbyDatabaseDeleteRelation(service->Database, LOBBY_RELATION_REQUESTED, other, user);
        PushRoster(service, other, user);
    }
    Reply(out, "epst", 0, id);
}

// GRSP and GRVK: a game-invitation answer or revocation for USER, unless USER blocked the sender.
static void Invitation(MessengerService *service, MessengerSession *session, uint32_t tag, const char *body,
                       std::vector<uint8_t> *out)
{
    const int32_t id = TagFieldReadInt(body, "ID", 0);
    char other[LOBBY_PERSONA_TEXT];
    // A revocation may name nobody (then it reaches nobody); an answer names its inviter.
    if (TagFieldFind(body, "USER") == nullptr && tag == LobbyTag("GRVK")) return Reply(out, "ginv", 0, id);
    if (!ReadUser(body, other) || !Known(service, other)) return Reply(out, "ginv", LobbyTag("user"), id);
    // "V" is what the receiver sees for a revocation; an answer puts its own ANSW text here, at
    // most three characters.
    char answer[4] = "V";
    if (tag == LobbyTag("GRSP")) LobbyReadText(body, "ANSW", answer, sizeof(answer));
    if (!Has(service, LOBBY_RELATION_BLOCKED, other, session->User))
    {
        char event[96] = "";
        TagFieldSetString(event, sizeof(event), "USER", session->User);
        TagFieldSetString(event, sizeof(event), "ANSW", answer);
        // The result is ignored, so an invitation event for an offline user is lost, whereas
        // Deliver holds a message. The sender gets 0 in either case, and also when blocked.
        Push(service, other, "+inv", event);
    }
    Reply(out, "ginv", 0, id);
}

// One message to one user: delivered now, held while the user is offline,
// dropped (unseen by the sender) when the user blocked the sender.
static uint32_t Deliver(MessengerService *service, MessengerSession *session, const char *recipient, const char *text)
{
    // Known rewrites the name in place and needs a buffer of full persona size, which the caller's
    // piece of a list may not be.
    char other[LOBBY_PERSONA_TEXT];
    std::snprintf(other, sizeof(other), "%s", recipient);
    if (!Known(service, other)) return LobbyTag("user");
    if (Has(service, LOBBY_RELATION_BLOCKED, other, session->User)) return 0;
    char message[1024] = "";
    TagFieldSetString(message, sizeof(message), "USER", session->User);
    TagFieldSetString(message, sizeof(message), "BODY", text);
    if (Push(service, other, "+msg", message)) return 0;
    // The limit is per recipient and counts the messages of all senders together. A sender gets
    // "full" until the recipient's held messages are fewer again.
    if (LobbyDatabaseCountHeldMessages(service->Database, other) >= MESSENGER_HELD_LIMIT) return LobbyTag("full");
    return LobbyDatabaseHoldMessage(service->Database, other, session->User, text, NowSeconds(service)) == LOBBY_DB_OK
               ? 0
               : LobbyTag("fail");
}

// Delivers one text to one user (SEND) or to a comma-separated list (BRDC) and answers once for
// the whole command.
static void Send(MessengerService *service, MessengerSession *session, uint32_t tag, const char *body,
                 std::vector<uint8_t> *out)
{
    const char *replyCode = tag == LobbyTag("SEND") ? "send" : "brdc";
    char users[1024];
    char text[512];
    if (LobbyReadText(body, "USER", users, sizeof(users)) != 1 || LobbyReadText(body, "BODY", text, 256) != 1)
        return Reply(out, replyCode, LobbyTag("fail"), 0);
    uint32_t result = 0;
    int recipients = 0;
    // Splits the list in place: "ann,bob/x" is cut at the comma to give "ann", then "bob" once the
    // resource is removed. Names beyond MESSENGER_SEARCH_LIMIT are ignored.
    for (char *name = users; name != nullptr && recipients < MESSENGER_SEARCH_LIMIT; ++recipients)
    {
        char *next = std::strchr(name, ',');
        if (next != nullptr) *next++ = 0;
        char *slash = std::strchr(name, '/');
        if (slash != nullptr) *slash = 0;
        // The length is tested here because Deliver would cut a long name, and the rest could name
        // another persona.
        const uint32_t one = name[0] != 0 && std::strlen(name) < LOBBY_PERSONA_TEXT
                                 ? Deliver(service, session, name, text)
                                 : LobbyTag("user");
        // The first failure is kept, and the later recipients are still served. Results of 0,
        // "user" and "full" are answered with "user".
        if (result == 0) result = one;
        // A single message names one user: BRDC carries the lists.
        if (tag == LobbyTag("SEND")) break;
        name = next;
    }
    Reply(out, replyCode, result, 0);
}

static void SetPresence(MessengerService *service, MessengerSession *session, const char *body)
{
    // Built from nothing each time, so a field missing from this command disappears instead of
    // keeping its earlier value.
    char presence[1024] = "";
    TagFieldSetString(presence, sizeof(presence), "USER", session->User);
    char field[256];
    for (const char *name : {"SHOW", "STAT", "PROD", "EXTR"})
        if (LobbyReadText(body, name, field, sizeof(field)) == 1) TagFieldSetString(presence, sizeof(presence), name, field);
    // The client's RSRC reaches friends under the name LOCN, with a buffer limit of 41: 40
    // characters and the terminator.
    if (LobbyReadText(body, "RSRC", field, 41) == 1) TagFieldSetString(presence, sizeof(presence), "LOCN", field);
    // Stored before the push, which reads the map to find what to send.
    service->Presence[Lower(session->User)] = presence;
    PushPresenceToFriends(service, session->User);
}

// Answers with the personas that match a pattern, numbered from USER0 upwards in a single reply.
// Both outcomes carry the fixed ID 3, not one read from the command.
static void Search(MessengerService *service, const char *body, std::vector<uint8_t> *out)
{
    char pattern[LOBBY_PERSONA_TEXT];
    int most = TagFieldReadInt(body, "MAXR", MESSENGER_SEARCH_LIMIT);
    // Zero, negative and too large values all become the limit, while a value in range, such as 1,
    // is kept.
    if (most > MESSENGER_SEARCH_LIMIT || most < 1) most = MESSENGER_SEARCH_LIMIT;
    // The closing void() gives the expression the type void, so it can be returned from a function
    // that returns nothing.
    if (LobbyReadText(body, "USER", pattern, sizeof(pattern)) != 1 || pattern[0] == 0)
        return LobbyFrameAppend(out, LobbyTag("user"), LobbyTag("fail"), "ID=3"), void();
    std::vector<std::string> names;
    LobbyDatabaseSearchPersonas(service->Database, pattern, most, &names);
    char reply[1024] = "";
    TagFieldSetInt(reply, sizeof(reply), "ID", 3);
    for (size_t i = 0; i < names.size(); ++i)
    {
        // Room for "USER", three digits and the terminator, enough for indexes up to 999.
        char field[8];
        std::snprintf(field, sizeof(field), "USER%d", (int)i);
        TagFieldSetString(reply, sizeof(reply), field, names[i].c_str());
    }
    LobbyFrameAppend(out, LobbyTag("user"), 0, reply);
}

void MessengerHandleMessage(MessengerService *service, MessengerSession *session, uint32_t tag, uint32_t code,
                            const char *body, std::vector<uint8_t> *out)
{
    (void)code;
    if (body == nullptr) body = "";
    // Keep-alives are taken before the login test, so they get no reply in either state. "auth"
    // also comes first, and Login itself refuses a second login.
    if (tag == LobbyTag("~png")) return;
    if (tag == LobbyTag("auth")) return Login(service, session, body, out);
    if (!session->LoggedIn)
    {
        // The refused command's own tag comes back with the code "auth", and the connection stays
        // open for a login.
        LobbyFrameAppend(out, tag, LobbyTag("auth"), "");
        return;
    }
    if (tag == LobbyTag("RADD") || tag == LobbyTag("RADM")) Add(service, session, tag, body, out);
    else if (tag == LobbyTag("RDEM") || tag == LobbyTag("RDEL")) Remove(service, session, body, out);
    else if (tag == LobbyTag("RRSP")) Answer(service, session, body, out);
    else if (tag == LobbyTag("GRSP") || tag == LobbyTag("GRVK")) Invitation(service, session, tag, body, out);
    else if (tag == LobbyTag("SEND") || tag == LobbyTag("BRDC")) Send(service, session, tag, body, out);
    else if (tag == LobbyTag("PSET")) SetPresence(service, session, body);
    else if (tag == LobbyTag("USCH")) Search(service, body, out);
    // Temporary contacts are the client's own: nothing to keep.
    else if (tag == LobbyTag("PADD") || tag == LobbyTag("PDEL")) return;
    else LobbyFrameAppend(out, tag, LobbyTag("unkn"), "");
}

// Takes a user offline when their connection ends. Clearing LoggedIn makes a second call do
// nothing, and a session that never logged in has nothing to announce.
void MessengerSessionEnd(MessengerService *service, MessengerSession *session)
{
    if (!session->LoggedIn) return;
    session->LoggedIn = false;
    // Erased before the push, so that PresenceOf finds no entry and friends receive "DISC".
    service->Presence.erase(Lower(session->User));
    PushPresenceToFriends(service, session->User);
}
