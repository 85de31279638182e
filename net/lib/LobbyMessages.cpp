// What the lobby client does with each message its channel delivers: the
// keep-alive answer, reply matching, events for the listeners, the redirector
// and lobby server steps of the session, and the lists the server fills.
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyFrame.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <cctype>
#include <cstring>

// strncpy adds no terminator when the body fills the space, so the last byte is set by hand: a
// 256-byte buffer keeps at most 255 characters and cuts the rest. The capacity must be at least 1.
static void Store(char *out, int capacity, const char *body)
{
    std::strncpy(out, body, (size_t)capacity - 1);
    out[capacity - 1] = 0;
}

// Gives a zeroed record from the client's memory, or null when the allocation fails, so callers
// test the pointer before parsing into it. The cast suits plain data only, since no constructor
// runs.
template <typename Record> static Record *NewRecord()
{
    Record *record = (Record *)NetAllocClient(sizeof(Record));
    if (record != nullptr) std::memset(record, 0, sizeof(Record));
    return record;
}

// A slot without a list is closed, and messages for it are dropped before a record is allocated.
// The index is used unchecked, so a slot number taken from a message has to be range-checked
// first.
static bool SlotOpen(const LobbyClient *client, int slot)
{
    return client->Slots[slot].List != nullptr;
}

// The keep-alive: answered at once with the body as it came, or with TIME
// added once the server's round trip is known; REF sets the server clock.
static void KeepAlive(LobbyClient *client, const char *body, int length)
{
    // The server's time and the local tick at which it arrived are stored as a pair, and the rest
    // is cleared with them. Changing one without the others would mix two different moments.
    client->ServerSeconds = TagFieldGetDate(TagFieldFind(body, "REF"), 0);
    client->ServerClockTick = NetTickCount();
    client->ServerClockRest = 0;
    // A negative round trip means there is no measurement to report yet, so the body goes back
    // unchanged with its own length.
    if (client->ServerRoundTrip >= 0)
    {
        // TIME is added to a copy because the body is read-only here. Whatever does not fit in 255
        // characters is lost from the answer.
        char record[256];
        Store(record, sizeof(record), body);
        TagFieldSetInt(record, sizeof(record), "TIME", client->ServerRoundTrip);
        LobbyChannelSend(client->Channel, LobbyTag("~png"), 0, record, -1);
        return;
    }
    LobbyChannelSend(client->Channel, LobbyTag("~png"), 0, body, length);
}

// Runs as the callback of the "news" request that ServerMessage sends on connecting. A "new7"
// status with a body replaces Config; the connected event goes out whatever the reply was, so
// listeners are not left waiting when the configuration is refused.
static void NewsReply(LobbyClient *client, const LobbyEvent *event, void *)
{
    if (event->Status == LobbyTag("new7") && event->Body != nullptr)
        Store(client->Config, sizeof(client->Config), (const char *)event->Body);
    LobbyClientNotify(client, LOBBY_EVENT_CONNECTION, LobbyTag("conn"), 0, nullptr, 0);
}

// The redirector's part: ask where the lobby server is and go there.
static bool RedirectorMessage(LobbyClient *client, uint32_t tag, uint32_t code, const char *body)
{
    // First step: once the channel reports the connection, the version text is sent as the body of
    // the "@dir" question. The address comes with a later message.
    if (tag == kLobbyPseudoTag && code == kLobbyConnected)
    {
        LobbyChannelSend(client->Channel, LobbyTag("@dir"), 0, client->Version, -1);
        return true;
    }
    // Other tags are no business of this step, but true is returned so that the caller still
    // checks them for the "auth" code.
    if (tag != LobbyTag("@dir")) return true;
    client->OwnLocalAddress = LobbyChannelControl(client->Channel, LobbyTag("ladr"));
    // A reply with DIRECT leaves LobbyAddress and LobbyPort as they already stand; without it,
    // ADDR and PORT from the reply replace them.
    if (TagFieldFind(body, "DIRECT") == nullptr)
    {
        client->LobbyAddress = TagFieldGetAddress(TagFieldFind(body, "ADDR"), 0);
        client->LobbyPort = TagFieldReadInt(body, "PORT");
    }
    client->Session = TagFieldReadInt(body, "SESS");
    // Asked before the disconnect, while the channel still has its connection to the redirector.
    // The answer is applied to the new connection below, so the lobby server is reached with the
    // same setting.
    const bool secure = LobbyChannelControl(client->Channel, LobbyTag("secu")) != 0;
    LobbyChannelDisconnect(client->Channel);
    // The address must be nonzero and the port within 1..65535. Otherwise the session does not
    // move on, and listeners get a disconnect event carrying the DOWN text.
    if (client->LobbyAddress != 0 && client->LobbyPort > 0 && client->LobbyPort < 65536)
    {
        // Leaving "rdir" makes LobbyClientHandleMessage route the following messages to
        // ServerMessage. The state is set before connecting, so the connected message already
        // finds it in place.
        client->State = LobbyTag("conn");
        client->NextServerMeasure = NetTickCount();
        // Zero is kept out of this field: a tick count of exactly 0 is stored as 1. The other
        // places that set it use "| 1" for the same purpose, at the cost of at most one tick.
        if (client->NextServerMeasure == 0) client->NextServerMeasure = 1;
        LobbyChannelConnect(client->Channel, nullptr, client->LobbyAddress, client->LobbyPort);
        if (secure) LobbyChannelSetSecure(client->Channel, 1);
        // False ends the handling of this message: the caller then skips its "auth" check and the
        // notice for "$" tags.
        return false;
    }
    char down[256];
    TagFieldReadText(body, "DOWN", down, sizeof(down));
    LobbyClientNotify(client, LOBBY_EVENT_CONNECTION, LobbyTag("disc"), LobbyTag("down"), down, 0);
    return true;
}

// A body without a usable id is ignored, one with an id but no N puts null in the room's place,
// and one with N puts a freshly parsed record there.
static void RoomMessage(LobbyClient *client, const char *body)
{
    const int32_t id = TagFieldReadInt(body, "I", -1);
    if (id < 0) return;
    if (TagFieldFind(body, "N") == nullptr)
    {
        LobbyListPutInt(client, LOBBY_SLOT_ROOMS, id, nullptr);
        return;
    }
    LobbyRoomRecord *room = NewRecord<LobbyRoomRecord>();
    if (room == nullptr) return;
    ParseLobbyRoom(body, room);
    // The old record is looked up before the new one is put under the same id, because its ping
    // may have to be carried over.
    const LobbyRoomRecord *old = (const LobbyRoomRecord *)LobbyClientFindInList(client, LOBBY_SLOT_ROOMS, id);
    // ParseLobbyRoom leaves the ping empty or writes "---" or a text such as "~45ms", none of
    // which starts with a digit. A text that does start with one came from elsewhere and is kept
    // across the update.
    if (old != nullptr && std::isdigit((unsigned char)old->Ping[0])) std::memcpy(room->Ping, old->Ping, sizeof(room->Ping));
    LobbyListPutInt(client, LOBBY_SLOT_ROOMS, id, room);
}

// "+pop": pairs of room id and user count, each number followed by one separator.
static void PopulationMessage(LobbyClient *client, const char *body)
{
    char pairs[512];
    TagFieldReadText(body, "Z", pairs, sizeof(pairs));
    // With "12:5 13:0" the walk sets room 12 to 5 users and room 13 to 0, then stops at the end of
    // the text. The separators may be any character, but two in a row end the walk.
    const char *at = pairs;
    for (;;)
    {
        if (*at < '0' || *at > '9') break;
        // Digits are taken only while the value is below 100000000, so it can reach 999999999 at
        // most and stays within int32_t. The count below is limited in the same way.
        int32_t id = 0;
        while (*at >= '0' && *at <= '9' && id < 100000000) id = id * 10 + (*at++ - '0');
        // An id of 0, or a text that ends right after the id, has no pair to apply and ends the
        // walk.
        if (id == 0 || *at == 0) break;
        at++;
        if (*at < '0' || *at > '9') break;
        int32_t count = 0;
        while (*at >= '0' && *at <= '9' && count < 100000000) count = count * 10 + (*at++ - '0');
        // The current room is left out here; UserMessage sets its count from the T field.
        if (id != client->Room.Id) LobbyClientSetRoomCount(client, id, count);
        if (*at == 0) break;
        at++;
    }
}

static void UserMessage(LobbyClient *client, const char *body)
{
    const int32_t id = TagFieldReadInt(body, "I", -1);
    if (id >= 0)
    {
        if (TagFieldFind(body, "N") == nullptr)
            LobbyListPutInt(client, LOBBY_SLOT_USERS, id, nullptr);
        else
        {
            LobbyUserRecord *user = NewRecord<LobbyUserRecord>();
            if (user != nullptr)
            {
                ParseLobbyUser(body, user);
                // Self is a full copy taken before the record is handed to the list, so it does
                // not depend on what later happens to the list's entry.
                if ((user->Flags & kLobbyOwnUserFlag) != 0) client->Self = *user;
                LobbyListPutInt(client, LOBBY_SLOT_USERS, id, user);
            }
        }
    }
    // Done even when the body has no user id, so a message can refresh the current room's user
    // count without touching the list.
    LobbyClientSetRoomCount(client, client->Room.Id, TagFieldReadInt(body, "T"));
}

// Serves both "+agm" and "+gam"; the slot decides which list changes. As in RoomMessage, a body
// without the name field puts null under the id.
static void GameMessage(LobbyClient *client, int slot, const char *body)
{
    const int32_t id = TagFieldReadInt(body, "IDENT", -1);
    // A room game needs an id. In the other list a missing IDENT is let through and the entry is
    // keyed by -1.
    if (slot == LOBBY_SLOT_ROOM_GAMES && id < 0) return;
    if (TagFieldFind(body, "NAME") == nullptr)
    {
        LobbyListPutInt(client, slot, id, nullptr);
        return;
    }
    LobbyGameRecord *game = NewRecord<LobbyGameRecord>();
    if (game == nullptr) return;
    ParseLobbyGame(body, game, NetClockSeconds());
    // The key equals id, since ParseLobbyGame reads the same IDENT field with the same default of
    // -1.
    LobbyListPutInt(client, slot, game->Ident, game);
}

static void RankMessage(LobbyClient *client, const char *body)
{
    // A D of -2 empties the whole ranking list and ends the message; no row is read from it.
    if (TagFieldReadInt(body, "D") == -2)
    {
        LobbyListEmpty(client, LOBBY_SLOT_RANKS);
        return;
    }
    LobbyRankRecord *rank = NewRecord<LobbyRankRecord>();
    if (rank == nullptr) return;
    ParseLobbyRank(body, rank);
    // Ranks count from 1, so a row with a lower one takes the name out of the list instead of
    // adding it.
    if (rank->Rank >= 1)
    {
        LobbyListPutText(client, LOBBY_SLOT_RANKS, rank->Name, rank);
        return;
    }
    // The record is not needed for a removal and is freed here, but its name is still the key. The
    // name is therefore copied out before the free.
    char name[sizeof(rank->Name)];
    std::memcpy(name, rank->Name, sizeof(name));
    FreeMemoryThunk(rank);
    LobbyListPutText(client, LOBBY_SLOT_RANKS, name, nullptr);
}

static void SettingsEntry(LobbyClient *client, const char *body)
{
    const int32_t id = TagFieldReadInt(body, "I");
    if (TagFieldFind(body, "N") != nullptr)
    {
        // An entry with the same id is overwritten; failing that, a free one is used, which is one
        // whose Id is 0. The loops do not stop at a match, so the last free entry is taken. When
        // the table is full the entry is dropped, yet the notice below still goes out.
        LobbySettingsRecord *entry = nullptr;
        for (LobbySettingsRecord &e : client->UserSettings)
            if (e.Id == id) entry = &e;
        if (entry == nullptr)
            for (LobbySettingsRecord &e : client->UserSettings)
                if (e.Id == 0) entry = &e;
        if (entry != nullptr) ParseLobbySettings(body, entry);
    }
    else
    {
        // Zeroing the entry also sets its Id to 0, which marks it free for a later SettingsEntry
        // call.
        for (LobbySettingsRecord &e : client->UserSettings)
            if (e.Id == id) std::memset(&e, 0, sizeof(e));
    }
    LobbyClientNotify(client, LOBBY_EVENT_NOTICE, LobbyTag("uset"), 0, body, 0);
}

// A room change when the body names a room other than the current one, by
// the fields that carry its id, user count, name and flags.
static void ChangeRoomIfOther(LobbyClient *client, const char *body, const char *idField, const char *countField,
                              const char *nameField, const char *flagsField)
{
    const int32_t id = TagFieldReadInt(body, idField);
    // Messages may repeat the room the client is already in; without this test each repeat would
    // count as a room change.
    if (id == client->Room.Id) return;
    char name[36];
    TagFieldReadText(body, nameField, name, sizeof(name));
    LobbyClientChangeRoom(client, TagFieldReadInt(body, countField), id, name,
                          TagFieldGetFlags(TagFieldFind(body, flagsField), 0));
}

// Everything the lobby server sends after the redirector.
static bool ServerMessage(LobbyClient *client, uint32_t tag, uint32_t code, const char *body)
{
    // Messages with the pseudo tag report what happened to the connection. They end here, so their
    // codes are never compared with "auth" or the server's tags below.
    if (tag == kLobbyPseudoTag)
    {
        if (code == kLobbyConnected)
        {
            char record[128] = "";
            TagFieldSetAddress(record, sizeof(record), "ADDR", LobbyChannelControl(client->Channel, LobbyTag("ladr")));
            TagFieldSetInt(record, sizeof(record), "PORT", (int32_t)LobbyChannelControl(client->Channel, LobbyTag("lprt")));
            LobbyChannelSend(client->Channel, LobbyTag("addr"), 0, record, -1);
            // The same buffer serves the next message; emptying the text keeps ADDR and PORT out
            // of the "skey" record.
            record[0] = 0;
            TagFieldSetBinary(record, sizeof(record), "SKEY", "Public Key", 10);
            LobbyChannelSend(client->Channel, LobbyTag("skey"), 0, record, -1);
            client->More = 1;
            // This state makes the reply recognisable to the key step below. The news request
            // follows at once, and its reply leads to the connected event in NewsReply.
            client->State = LobbyTag("skey");
            LobbyClientSend(client, LobbyTag("news"), "NAME=7", NewsReply, nullptr);
        }
        else if (code == kLobbyLost && client->State != LobbyTag("conn"))
            LobbyClientReset(client, LobbyTag("serv"));
        return true;
    }
    // Either tag with code 0 completes the step and is used up by it. A "sele" arriving here
    // therefore does not reach the switch, and its MORE, SLOTS and STATS fields are not read.
    if (client->State == LobbyTag("skey") && code == 0 && (tag == LobbyTag("skey") || tag == LobbyTag("sele")))
    {
        // The link is TLS; the key exchange only marks the step, and its reply carries no key.
        if (tag == LobbyTag("skey")) std::memset(client->SessionKey, 0, sizeof(client->SessionKey));
        client->State = LobbyTag("idle");
        client->NextServerMeasure = NetTickCount() | 1;
        return true;
    }
    // Tested ahead of the switch, so this code resets the client whatever tag carries it.
    // Returning false also suppresses a "$" notice for the message.
    if (code == LobbyTag("auth"))
    {
        LobbyClientReset(client, LobbyTag("auth"));
        return false;
    }
    switch (tag)
    {
    case LobbyTag("auth"):
        if (code == 0)
        {
            client->State = LobbyTag("auth");
            TagFieldReadText(body, "NAME", client->AccountName, sizeof(client->AccountName));
            client->OwnAddress = TagFieldGetAddress(TagFieldFind(body, "ADDR"), 0);
        }
        // The reply is kept whether or not it succeeded, so a refusal can be read too; state,
        // account name and own address change only with code 0.
        Store(client->AuthReply, sizeof(client->AuthReply), body);
        break;
    case LobbyTag("acct"):
        if (code == 0) client->State = LobbyTag("acct");
        break;
    case LobbyTag("snap"):
        // Only the reply that brings the count to 0 sets the channel. With two requests open, the
        // first reply takes the count from 2 to 1 and its CHAN is ignored; the second takes it to
        // 0 and counts. Rows of "+snp" then go to the list asked for last.
        client->SnapshotsOutstanding--;
        if (client->SnapshotsOutstanding == 0 && code == 0) client->SnapshotChannel = TagFieldReadInt(body, "CHAN");
        break;
    case LobbyTag("pers"):
        Store(client->PersonaReply, sizeof(client->PersonaReply), body);
        if (code == 0)
        {
            // The name stored here is the one ParseLobbySnapshot later compares with the rows to
            // mark the player's own.
            TagFieldReadText(body, "PERS", client->Self.Name, sizeof(client->Self.Name));
            client->NextServerMeasure = NetTickCount() | 1;
        }
        break;
    case LobbyTag("sele"):
        if (code != 0) break;
        client->More = TagFieldReadInt(body, "MORE");
        client->ServerSlots = TagFieldReadInt(body, "SLOTS");
        if (TagFieldReadInt(body, "STATS") != 0)
        {
            // Received is cleared when statistics go from off to on. A repeated "sele" that leaves
            // them on keeps the mark of figures already received.
            if (!client->ServerStats.Enabled) client->ServerStats.Received = 0;
            client->ServerStats.Enabled = 1;
        }
        else
            client->ServerStats.Enabled = client->ServerStats.Received = 0;
        break;
    case LobbyTag("+ses"): LobbyClientNotify(client, LOBBY_EVENT_NOTICE, LobbyTag("play"), code, body, 0); break;
    case LobbyTag("+mgm"): LobbyClientNotify(client, LOBBY_EVENT_NOTICE, LobbyTag("game"), code, body, 0); break;
    case LobbyTag("+msg"):
    {
        // Bit 16 is tested last and wins over bit 2: flags 0x10004 give "priv", 0x4 gives "cast",
        // and neither bit gives "chat".
        const uint32_t flags = TagFieldGetFlags(TagFieldFind(body, "F"), 0);
        uint32_t kind = LobbyTag("chat");
        if ((flags & (1u << 2)) != 0) kind = LobbyTag("cast");
        if ((flags & (1u << 16)) != 0) kind = LobbyTag("priv");
        LobbyClientNotify(client, LOBBY_EVENT_CHAT, kind, flags, body, 0);
        break;
    }
    case LobbyTag("+who"):
    {
        // ParseLobbyUser clears Self before filling it, so a field missing from this body does not
        // keep its earlier value.
        ParseLobbyUser(body, &client->Self);
        const char *numbers = TagFieldFind(body, "C");
        if (numbers != nullptr) TagFieldUnpack(numbers, client->Room.Numbers, sizeof(client->Room.Numbers), "l*");
        LobbyClientNotify(client, LOBBY_EVENT_NOTICE, LobbyTag("user"), code, body, 0);
        ChangeRoomIfOther(client, body, "RI", "RT", "RM", "RF");
        break;
    }
    case LobbyTag("+rom"):
        if (SlotOpen(client, LOBBY_SLOT_ROOMS)) RoomMessage(client, body);
        break;
    case LobbyTag("+pop"):
        if (SlotOpen(client, LOBBY_SLOT_ROOMS)) PopulationMessage(client, body);
        break;
    case LobbyTag("+usr"):
        if (SlotOpen(client, LOBBY_SLOT_USERS)) UserMessage(client, body);
        break;
    case LobbyTag("+uss"):
        if (SlotOpen(client, LOBBY_SLOT_SETTINGS))
        {
            // Settings are keyed by their name, unlike rooms and users, which are keyed by id.
            LobbySettingsRecord *settings = NewRecord<LobbySettingsRecord>();
            if (settings != nullptr)
            {
                ParseLobbySettings(body, settings);
                LobbyListPutText(client, LOBBY_SLOT_SETTINGS, settings->Name, settings);
            }
        }
        break;
    case LobbyTag("+ust"): SettingsEntry(client, body); break;
    case LobbyTag("+usm"):
    {
        const int32_t list = TagFieldReadInt(body, "S", -1);
        // S selects one of four member lists. The range must be tested before SlotOpen, which
        // indexes the slots with it directly.
        if (list < 0 || list > 3 || !SlotOpen(client, LOBBY_SLOT_MEMBERS_FIRST + list)) break;
        const int32_t id = TagFieldReadInt(body, "I");
        // Stays null when the body has no N, and the put below then stores null under the id.
        LobbyMemberRecord *member = nullptr;
        if (TagFieldFind(body, "N") != nullptr && (member = NewRecord<LobbyMemberRecord>()) != nullptr)
            ParseLobbyMember(body, member);
        LobbyListPutInt(client, LOBBY_SLOT_MEMBERS_FIRST + list, id, member);
        break;
    }
    case LobbyTag("+rnk"):
        if (SlotOpen(client, LOBBY_SLOT_RANKS)) RankMessage(client, body);
        break;
    case LobbyTag("+snp"):
    {
        // The channel number from the last "snap" reply is used directly as a slot index, so it is
        // held to the snapshot range before SlotOpen sees it.
        const int slot = client->SnapshotChannel;
        if (slot < LOBBY_SLOT_SNAPSHOT_FIRST || slot > LOBBY_SLOT_SNAPSHOT_LAST || !SlotOpen(client, slot)) break;
        LobbySnapshotRecord *entry = NewRecord<LobbySnapshotRecord>();
        if (entry == nullptr) break;
        ParseLobbySnapshot(body, entry, client->Self.Name);
        LobbyListPutText(client, slot, entry->Name, entry);
        break;
    }
    case LobbyTag("+agm"):
        if (SlotOpen(client, LOBBY_SLOT_ROOM_GAMES)) GameMessage(client, LOBBY_SLOT_ROOM_GAMES, body);
        break;
    case LobbyTag("+gam"):
        if (SlotOpen(client, LOBBY_SLOT_GAMES)) GameMessage(client, LOBBY_SLOT_GAMES, body);
        break;
    case LobbyTag("+sst"):
    {
        // Each figure has its current value as the default, so a message carrying only UIL and GIP
        // leaves the other four as they were.
        LobbyServerStats &s = client->ServerStats;
        s.UIL = TagFieldReadInt(body, "UIL", s.UIL);
        s.UIR = TagFieldReadInt(body, "UIR", s.UIR);
        s.UIG = TagFieldReadInt(body, "UIG", s.UIG);
        s.GIP = TagFieldReadInt(body, "GIP", s.GIP);
        s.GCR = TagFieldReadInt(body, "GCR", s.GCR);
        s.GCM = TagFieldReadInt(body, "GCM", s.GCM);
        s.Received = 1;
        LobbyClientNotify(client, LOBBY_EVENT_NOTICE, LobbyTag("stat"), code, body, 0);
        break;
    }
    case LobbyTag("move"):
    case LobbyTag("room"):
    {
        if (code != 0) break;
        // LIDENT names a room whose count changes along with the move, and it is updated before
        // the room change itself.
        const int32_t listed = TagFieldReadInt(body, "LIDENT", -1);
        if (listed >= 0) LobbyClientSetRoomCount(client, listed, TagFieldReadInt(body, "LCOUNT"));
        ChangeRoomIfOther(client, body, "IDENT", "COUNT", "NAME", "FLAGS");
        break;
    }
    case LobbyTag("+bud"): LobbyClientNotify(client, LOBBY_EVENT_NOTICE, LobbyTag("budd"), code, body, 0); break;
    default: break;
    }
    return true;
}

// Takes one message through a fixed order: the keep-alive shortcut, request matching, listeners,
// the request's callback, the session step, then removal from the channel. Listeners and callbacks
// thus run before the session step has acted on the message. False means the client was destroyed
// or reset, or has moved on to the lobby server.
bool LobbyClientHandleMessage(LobbyClient *client, uint32_t tag, uint32_t code, const char *body, int length)
{
    if (body == nullptr) body = "";
    // Any message counts as a sign of life, keep-alives and pseudo messages included.
    client->Deadline = NetTickCount() + client->ReceiveTimeout;
    if (tag == LobbyTag("~png"))
    {
        KeepAlive(client, body, length);
        // The keep-alive returns early, so it must be taken out of the channel here; listeners
        // never see it.
        LobbyChannelRead(client->Channel, nullptr, nullptr, nullptr, 0);
        return true;
    }
    // The message stays in the channel until handled, so its body may be read throughout.
    client->Busy++;
    int32_t requestId = 0;
    LobbyEventCallback callback = nullptr;
    void *argument = nullptr;
    LobbyRequest *head = client->Requests;
    // Only the oldest request is compared, so replies are expected in the order the requests were
    // sent. "DQUE" answers that request whatever its code is.
    if (head != nullptr && tag != kLobbyPseudoTag && (tag == head->Code || tag == LobbyTag("DQUE")))
    {
        // The request is unlinked and freed before anything is called, with its fields copied out
        // first. A callback can then send new requests without meeting a finished one at the head.
        client->Requests = head->Next;
        requestId = head->Id;
        callback = head->Callback;
        argument = head->Argument;
        FreeMemoryThunk(head);
    }
    LobbyClientNotify(client, LOBBY_EVENT_MESSAGE, tag, code, body, requestId);
    if (callback != nullptr)
    {
        const LobbyEvent event = {requestId, LOBBY_EVENT_MESSAGE, tag, code, body};
        callback(client, &event, argument);
    }

    bool more = true;
    // A listener or the callback above may have asked for destruction, in which case the session
    // step is skipped.
    if (client->DestroyPending)
        more = false;
    else if (client->State == LobbyTag("rdir"))
    {
        more = RedirectorMessage(client, tag, code, body);
        // ServerMessage handles this code itself; RedirectorMessage does not, so it is done here
        // for the redirector's messages.
        if (more && code == LobbyTag("auth") && tag != kLobbyPseudoTag)
        {
            LobbyClientReset(client, LobbyTag("auth"));
            more = false;
        }
    }
    else if (client->State != LobbyTag("offl") && client->State != LobbyTag("term"))
        more = ServerMessage(client, tag, code, body);
    if (more && (tag >> 24) == '$' && !client->DestroyPending)
        LobbyClientNotify(client, LOBBY_EVENT_NOTICE, tag, code, body, 0);
    // Lowered before the test below, so that a count of 0 means no outer call is still using the
    // client.
    client->Busy--;
    // A callback destroyed the client: nothing more of it is touched (a caller that holds it
    // busy frees it when it is done with it).
    if (client->DestroyPending)
    {
        if (client->Busy == 0) LobbyClientDestroy(client);
        return false;
    }
    // A new connection has already dropped the channel's input; otherwise the message leaves now.
    LobbyFrameReader *waiting = client->Channel->Input;
    // The body pointer shows whether the waiting frame is still the one just handled. A different
    // frame, or an unfinished one, must stay in the channel.
    if (LobbyFrameDone(waiting) && LobbyFrameBody(waiting) == body)
        LobbyChannelRead(client->Channel, nullptr, nullptr, nullptr, 0);
    return more;
}
