/*
 * Keeps the user's contacts as records held both in a hash index, for lookup by name, and in a
 * list, for walking them. Adds, removals and friend answers change the records at once and send a
 * command of tagged fields; a request that awaits its answer holds a slot with an id, a callback
 * and a deadline. RosterUpdate drives the rest: it passes each message from the channel to
 * RosterReceive, which updates records, reports through the Note hook or ends a slot, and then it
 * sends a presence that is due and fails slots whose time ran out. A record pointer is good only
 * until its last keeping flag goes, because the record is freed then.
 */
#include "net/lib/MessengerRoster.h"

#include "net/lib/HashIndex.h"
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <cstdio>
#include <cstring>

// What the messenger server sends, besides the replies (tag = the slot's
// reply code, code word 0 for success, "full" for a full list, any other
// code for a failure; body ID = the request id where the command had one):
//   "auth"  the login's answer (code 0 accepted)
//   "+rst"  USER, FLAG: the server's flag bits of that user's record
//   "+prs"  USER, SHOW, STAT (EX inside), PROD, EXTR, LOCN: a presence
//   "+msg"  USER, BODY: a chat message from that user
//   "+inv"  USER, ANSW (Y, N, R or V for revoked): a game-invitation event
//   "user"  (the search's reply) USER0 .. USER19

static const uint32_t kReplyCodes[ROSTER_SLOTS] = {
    LobbyTag("addu"), LobbyTag("delu"), LobbyTag("send"), LobbyTag("user"),
    LobbyTag("brdc"), 0,                LobbyTag("epst"), LobbyTag("ginv"),
};

// The position is the presence index that callers and records use, so the order must stay as it
// is.
static const char *const kShowTexts[6] = {"DISC", "CHAT", "AWAY", "XA", "DND", "PASS"};

enum
{
    // Size of the buffers in which command bodies are built; a message for RosterSend or
    // RosterBroadcast goes out from the caller's own text instead.
    kBodyRoom = 1024,
    kMessageRoom = 4456,
};

// A Clock set on the roster has to count milliseconds, since OpenSlot adds seconds times 1000 to
// it.
static uint32_t Now(const MessengerRoster *roster)
{
    return roster->Clock != nullptr ? roster->Clock() : NetTickCount();
}

static void *DefaultAllocate(int size)
{
    return NetAlloc(size);
}

// An index outside 0 to 5 gives the text of index 0.
const char *RosterShowText(int index)
{
    return index >= 0 && index < 6 ? kShowTexts[index] : kShowTexts[0];
}

// The reverse of RosterShowText: "XA" gives 3, while null or an unknown text gives 0, the same as
// "DISC".
int RosterShowIndex(const char *text)
{
    for (int i = 0; i < 6; ++i)
        if (text != nullptr && std::strcmp(text, kShowTexts[i]) == 0) return i;
    return 0;
}

// The roster starts with no channel traffic and no login; the caller fills in resources, rules and
// hooks afterwards.
MessengerRoster *RosterCreate(LobbyChannel *channel, void *(*allocate)(int), void (*release)(void *))
{
    // Each hook falls back on its own, so pass both or neither: blocks from one allocator must go
    // back to its own release function.
    if (allocate == nullptr) allocate = DefaultAllocate;
    if (release == nullptr) release = FreeMemoryThunk;
    MessengerRoster *roster = (MessengerRoster *)allocate((int)sizeof(MessengerRoster));
    if (roster == nullptr) return nullptr;
    // The zero fill carries meaning: id 0 marks a free slot and presence time 0 means that nothing
    // is scheduled. RosterDestroy also relies on it when only one of index and list could be made.
    std::memset(roster, 0, sizeof(*roster));
    roster->Allocate = allocate;
    roster->Free = release;
    roster->Channel = channel;
    // No valid index equals -1, so the first RosterUpdatePresence counts as a change and is not
    // delayed.
    roster->LastPresenceIndex = -1;
    roster->Index = HashIndexCreate(64, 128);
    roster->List = NetListCreate(32, 32, 0);
    if (roster->Index == nullptr || roster->List == nullptr)
    {
        RosterDestroy(roster);
        return nullptr;
    }
    return roster;
}

// Takes a record out of index and list; the removal callback sees it before it is freed.
static void DropRecord(MessengerRoster *roster, RosterRecord *record)
{
    // The key is read from the record itself, so this has to come before the record is freed.
    HashIndexRemoveText(roster->Index, record->Name);
    for (int i = 0; i < NetListCount(roster->List); ++i)
        if (NetListGet(roster->List, i) == record)
        {
            NetListRemoveAt(roster->List, i);
            break;
        }
    // By now RosterFind and the list no longer give the record, so the callback sees a roster
    // without it.
    if (roster->RemovalCallback != nullptr) roster->RemovalCallback(roster, record, roster->RemovalArgument);
    roster->Free(record);
}

// Pending requests are forgotten without their callbacks being called, and the channel is left to
// its owner. The removal callback still runs for each record, while the roster itself is intact.
void RosterDestroy(MessengerRoster *roster)
{
    if (roster == nullptr) return;
    if (roster->List != nullptr)
    {
        // Taking the last entry each time keeps the position valid while the list shrinks.
        while (NetListCount(roster->List) > 0)
        {
            RosterRecord *record = (RosterRecord *)NetListGet(roster->List, NetListCount(roster->List) - 1);
            if (roster->Index != nullptr) HashIndexRemoveText(roster->Index, record->Name);
            NetListRemoveAt(roster->List, NetListCount(roster->List) - 1);
            if (roster->RemovalCallback != nullptr) roster->RemovalCallback(roster, record, roster->RemovalArgument);
            roster->Free(record);
        }
        NetListDestroy(roster->List);
    }
    if (roster->Index != nullptr) HashIndexDestroy(roster->Index);
    roster->Free(roster);
}

// Orders names the way the messenger tells them apart: letter case and skipped characters do not
// count, and null is the same as an empty name. "Ann Lee" and "annlee" give 0; "Bob" against
// "bobby" gives 0 - 'B' = -66, because the shorter name ends first. The terminator is not among
// the skipped characters, which is what stops the loop.
int NameCompare(const char *a, const char *b)
{
    // Blanks, controls and every character outside ASCII are not part of a name.
    auto skipped = [](unsigned char c) { return (c >= 1 && c <= 32) || c >= 127; };
    auto mapped = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
    const unsigned char *p = (const unsigned char *)(a != nullptr ? a : "");
    const unsigned char *q = (const unsigned char *)(b != nullptr ? b : "");
    for (;;)
    {
        while (skipped(*p)) ++p;
        while (skipped(*q)) ++q;
        const int x = mapped(*p), y = mapped(*q);
        if (x != y) return x - y;
        if (x == 0) return 0;
        ++p;
        ++q;
    }
}

// '/' and '@' are refused under either rule; '.' passes only when a roster is given and its
// NameRule is not 0.
bool RosterCheckName(const MessengerRoster *roster, const char *name)
{
    if (name == nullptr || name[0] == 0) return false;
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '@') != nullptr) return false;
    if (std::strchr(name, '.') != nullptr && (roster == nullptr || roster->NameRule == 0)) return false;
    return true;
}

// The result belongs to the roster and is valid until a call drops the record; null means no such
// contact.
RosterRecord *RosterFind(MessengerRoster *roster, const char *name)
{
    if (roster == nullptr || name == nullptr || roster->Index == nullptr) return nullptr;
    RosterRecord *record = (RosterRecord *)HashIndexFindText(roster->Index, name);
    // The index folds more than names do (characters above 127): confirm.
    return record != nullptr && NameCompare(record->Name, name) == 0 ? record : nullptr;
}

NetSortedList *RosterList(MessengerRoster *roster)
{
    return roster != nullptr ? roster->List : nullptr;
}

const char *RosterOwnResource(MessengerRoster *roster)
{
    return roster != nullptr ? roster->OwnResource : nullptr;
}

// A slot for a request: its reply code, the next request id, the deadline.
static int32_t OpenSlot(MessengerRoster *roster, int timeoutSeconds, int slot, RosterReplyCallback callback,
                        void *context)
{
    // One request per slot: a request still waiting here is replaced and its callback is not
    // called.
    RosterSlot &s = roster->Slots[slot];
    s.ReplyCode = kReplyCodes[slot];
    s.Id = ++roster->RequestCounter;
    // Ids stay positive, since 0 marks a free slot and RosterRequestRemove sends -1 for a command
    // nobody waits on.
    if (s.Id <= 0) s.Id = roster->RequestCounter = 1;
    uint32_t deadline = 0;
    if (timeoutSeconds >= 1)
    {
        deadline = Now(roster) + (uint32_t)timeoutSeconds * 1000u;
        // Deadline 0 means no time limit, so a sum that wraps to exactly 0 becomes 1. With a clock
        // of 4294937296 and 30 seconds the sum is 4294967296, which is 0 in 32 bits. A timeout
        // below 1 second leaves the limit off.
        if (deadline == 0) deadline = 1;
    }
    s.Deadline = deadline;
    s.Context = context;
    s.Callback = callback;
    return s.Id;
}

// The command must be a literal of four characters: the cast reads it as an array of five,
// terminator included.
static void Send(MessengerRoster *roster, const char *command, const char *body)
{
    LobbyChannelSend(roster->Channel, LobbyTag(*(const char(*)[5])command), 0, body, -1);
}

// A copy of the record entered in the roster, or the existing one with the new flags ORed in.
static RosterRecord *Merge(MessengerRoster *roster, const RosterRecord *record)
{
    RosterRecord *existing = RosterFind(roster, record->Name);
    if (existing != nullptr)
    {
        // Only the flags are taken over; the other fields of the passed record are ignored for a
        // contact that already exists.
        existing->Flags |= record->Flags;
        return existing;
    }
    RosterRecord *copy = (RosterRecord *)roster->Allocate((int)sizeof(RosterRecord));
    if (copy == nullptr) return nullptr;
    *copy = *record;
    copy->Name[sizeof(copy->Name) - 1] = 0;
    // These two belong to the entry, not to the caller's record, which may itself be a copy of
    // another entry: nothing has been added by a request yet, and a Buddy must not be shared by
    // two records.
    copy->AddedFlags = 0;
    copy->Buddy = nullptr;
    if (HashIndexAddText(roster->Index, copy->Name, copy) < 0 || NetListAdd(roster->List, copy) == nullptr)
    {
        // Undoes the index entry when it was the list that failed, so the index does not keep a
        // pointer to the freed copy.
        HashIndexRemoveText(roster->Index, copy->Name);
        roster->Free(copy);
        return nullptr;
    }
    NetListMarkChanged(roster->List, 1);
    return copy;
}

// Enters the contact before the server has agreed; EndAdd takes it back if the reply is a refusal
// or does not come. Returns -3 for a record without flags or with a refused name. A missing
// roster, list or record returns 0 with nothing sent and no callback to follow.
int RosterRequestAdd(MessengerRoster *roster, const RosterRecord *record, RosterReplyCallback callback, void *context,
                     int timeoutSeconds)
{
    if (roster == nullptr || roster->List == nullptr || record == nullptr) return 0;
    if (record->Flags == 0 || !RosterCheckName(roster, record->Name)) return -3;
    // Only the adds that carry an ID await a reply: a persistent (temporary)
    // add alone takes no slot, so it cannot push out a request still waiting.
    const uint32_t flags = record->Flags;
    const bool awaited = (flags & (ROSTER_FRIEND | ROSTER_IGNORED | ROSTER_REQUEST_OUT)) != 0;
    const int32_t id = awaited ? OpenSlot(roster, timeoutSeconds, ROSTER_SLOT_ADD, callback, context) : 0;
    const RosterRecord *before = RosterFind(roster, record->Name);
    // Has to be read before Merge, which ORs the new flags into the same record and would hide
    // which of them are new.
    const uint32_t had = before != nullptr ? before->Flags : 0;
    RosterRecord *entry = Merge(roster, record);
    char body[kBodyRoom] = "";
    TagFieldSetString(body, kBodyRoom, "LRSC", roster->LocalResource);
    TagFieldSetString(body, kBodyRoom, "USER", record->Name);
    if (awaited)
    {
        TagFieldSetInt(body, kBodyRoom, "ID", id);
        // Without memory for the entry the command still goes out; a later "+rst" can make the
        // record.
        if (entry != nullptr)
        {
            // An add still pending on the record (its slot now this one's) keeps its flags in
            // the account: a refusal of this one takes back both.
            const uint32_t pending = (had & ROSTER_ADD_PENDING) != 0 ? entry->AddedFlags : 0;
            // Only flags the record did not hold before may be taken back. If a record had FRIEND
            // and asks for FRIEND and IGNORED, only IGNORED is noted, so a refusal leaves the
            // friend in place. With a friend add still pending, its FRIEND stays noted beside the
            // new IGNORED.
            entry->AddedFlags = pending | (flags & ~had & kRosterServerFlags);
            entry->Flags |= ROSTER_ADD_PENDING;
            // EndAdd finds the record by this id, not by name.
            entry->RequestId = id;
        }
    }
    // The fields accumulate: each command of the table sends the record as it stands.
    if (flags & ROSTER_FRIEND)
    {
        TagFieldSetString(body, kBodyRoom, "LIST", "B");
        TagFieldSetString(body, kBodyRoom, "PRES", "Y");
        Send(roster, "RADD", body);
    }
    // When several commands go out they share one ID, so the first reply that matches the slot
    // ends the request.
    if (flags & ROSTER_IGNORED)
    {
        TagFieldSetString(body, kBodyRoom, "LIST", "I");
        Send(roster, "RADD", body);
    }
    if (flags & ROSTER_REQUEST_OUT)
    {
        TagFieldSetString(body, kBodyRoom, "PRES", "Y");
        Send(roster, "RADM", body);
    }
    // For a persistent add alone the body has no ID, as no slot was opened.
    if (flags & ROSTER_PERSISTENT) Send(roster, "PADD", body);
    return 0;
}

int RosterRequestFriend(MessengerRoster *roster, const RosterRecord *record, RosterReplyCallback callback,
                        void *context, int timeoutSeconds)
{
    // Null is passed on so that the answer to it is the one RosterRequestAdd gives.
    if (record == nullptr) return RosterRequestAdd(roster, record, callback, context, timeoutSeconds);
    // Works on a copy, so the caller's record does not gain the flag.
    RosterRecord request = *record;
    request.Flags |= ROSTER_REQUEST_OUT;
    return RosterRequestAdd(roster, &request, callback, context, timeoutSeconds);
}

// Clears the bits of mask that are set; a record left without a keeping flag
// goes. Returns the bits that were cleared.
static uint32_t DropFlags(MessengerRoster *roster, RosterRecord *record, uint32_t mask)
{
    const uint32_t cleared = record->Flags & mask;
    record->Flags &= ~cleared;
    // The record may be freed here, so callers must not read it afterwards; the return value is
    // how they learn what was cleared.
    if ((record->Flags & ROSTER_KEEPING) == 0) DropRecord(roster, record);
    return cleared;
}

// Removes the flags set both in the passed record and in the entry, and returns -2 when there are
// none. The entry changes at once, and unlike an add it is not put back on a refusal: only the
// callback hears of it.
int RosterRequestRemove(MessengerRoster *roster, const RosterRecord *record, RosterReplyCallback callback,
                        void *context, int timeoutSeconds)
{
    if (roster == nullptr || record == nullptr) return -2;
    if (!RosterCheckName(roster, record->Name)) return -3;
    RosterRecord *entry = RosterFind(roster, record->Name);
    if (entry == nullptr || (entry->Flags & record->Flags) == 0) return -2;
    // As with adds, removing only the persistent (temporary) flags takes no slot.
    const bool awaited = (entry->Flags & record->Flags & (ROSTER_FRIEND | ROSTER_IGNORED)) != 0;
    const int32_t id = awaited ? OpenSlot(roster, timeoutSeconds, ROSTER_SLOT_REMOVE, callback, context) : 0;
    // DropFlags may free the entry, and the caller's record may be that same entry, so the name is
    // copied for the commands below.
    char name[33];
    std::snprintf(name, sizeof(name), "%s", entry->Name);
    const uint32_t removed = DropFlags(roster, entry, record->Flags);
    char body[kBodyRoom] = "";
    if (removed & ROSTER_FRIEND)
    {
        TagFieldSetInt(body, kBodyRoom, "ID", id);
        TagFieldSetString(body, kBodyRoom, "LRSC", roster->LocalResource);
        TagFieldSetString(body, kBodyRoom, "LIST", "B");
        TagFieldSetString(body, kBodyRoom, "PRES", "Y");
        TagFieldSetString(body, kBodyRoom, "USER", name);
        Send(roster, "RDEM", body);
        // A friend takes two commands but one reply may end the slot. Slot ids are positive, so a
        // reply that carries -1 matches none.
        TagFieldSetInt(body, kBodyRoom, "ID", -1);
        Send(roster, "RDEL", body);
    }
    if (removed & ROSTER_IGNORED)
    {
        // Starts the body afresh, so that PRES and the ID of -1 from the friend commands do not go
        // along.
        body[0] = 0;
        TagFieldSetInt(body, kBodyRoom, "ID", id);
        TagFieldSetString(body, kBodyRoom, "LRSC", roster->LocalResource);
        TagFieldSetString(body, kBodyRoom, "LIST", "I");
        TagFieldSetString(body, kBodyRoom, "USER", name);
        Send(roster, "RDEL", body);
    }
    if (removed & ROSTER_PERSISTENT)
    {
        body[0] = 0;
        TagFieldSetString(body, kBodyRoom, "LRSC", roster->LocalResource);
        TagFieldSetString(body, kBodyRoom, "USER", name);
        Send(roster, "PDEL", body);
    }
    return 0;
}

// Progress is read from SearchState: ROSTER_SEARCH_RUNNING until the reply, then the number of
// names found, or 0 after a failure or a timeout.
int RosterRequestSearch(MessengerRoster *roster, const char *pattern, RosterReplyCallback callback, void *context,
                        int timeoutSeconds)
{
    if (roster == nullptr) return -3;
    if (pattern == nullptr || pattern[0] == 0) return -3;
    // Old results go when the new search starts, so a failed search does not leave them behind.
    std::memset(roster->SearchResults, 0, sizeof(roster->SearchResults));
    OpenSlot(roster, timeoutSeconds, ROSTER_SLOT_SEARCH, callback, context);
    roster->SearchState = ROSTER_SEARCH_RUNNING;
    char body[kBodyRoom] = "";
    TagFieldSetInt(body, kBodyRoom, "ID", 3);
    TagFieldSetString(body, kBodyRoom, "RSRC", roster->LocalResource);
    TagFieldSetString(body, kBodyRoom, "USER", pattern);
    TagFieldSetInt(body, kBodyRoom, "MAXR", ROSTER_SEARCH_RESULTS);
    Send(roster, "USCH", body);
    return 0;
}

// Whether a message record may go out: a BODY of at most 255 characters (decoded) and no SUBJ.
static bool MessageAccepted(const char *message)
{
    if (message == nullptr) return false;
    const char *body = TagFieldFind(message, "BODY");
    if (body != nullptr)
    {
        // With no buffer the call only measures: a BODY of 255 passes, one of 256 is refused. A
        // record with no BODY passes too, as does an empty SUBJ.
        const int length = TagFieldGetString(body, nullptr, 0, "");
        if (length < 0 || length > 255) return false;
    }
    const char *subject = TagFieldFind(message, "SUBJ");
    if (subject != nullptr && TagFieldGetString(subject, nullptr, 0, "") > 0) return false;
    return true;
}

// The message must already be a complete tagged record, as it is sent unchanged. A refused one
// returns -3 without opening a slot, so the callback does not run for it.
int RosterSend(MessengerRoster *roster, const char *message, RosterReplyCallback callback, void *context,
               int timeoutSeconds)
{
    if (roster == nullptr || !MessageAccepted(message)) return -3;
    OpenSlot(roster, timeoutSeconds, ROSTER_SLOT_MESSAGE, callback, context);
    Send(roster, "SEND", message);
    return 0;
}

int RosterBroadcast(MessengerRoster *roster, const char *message, RosterReplyCallback callback, void *context,
                    int timeoutSeconds)
{
    if (roster == nullptr || !MessageAccepted(message)) return -3;
    OpenSlot(roster, timeoutSeconds, ROSTER_SLOT_BROADCAST, callback, context);
    Send(roster, "BRDC", message);
    return 0;
}

// The answers are 0 to accept, 1 to decline, 2 to withdraw the user's own request and 3 to decline
// and ignore the sender. Only the roster's own entry is changed, and only after the command is
// sent; an unknown contact is still answered.
int RosterAnswerFriend(MessengerRoster *roster, const RosterRecord *record, int answer, RosterReplyCallback callback,
                       void *context, int timeoutSeconds)
{
    if (answer < 0 || answer > 3) return -3;
    if (roster == nullptr || record == nullptr) return -3;
    if (!RosterCheckName(roster, record->Name)) return -3;
    // Withdrawing sends RDEM, the command that also starts a friend removal, so it waits in the
    // removal slot for that reply code.
    const int32_t id = OpenSlot(roster, timeoutSeconds, answer == 2 ? ROSTER_SLOT_REMOVE : ROSTER_SLOT_FRIEND_ANSWER,
                                callback, context);
    char body[kBodyRoom] = "";
    TagFieldSetString(body, kBodyRoom, "LRSC", roster->LocalResource);
    TagFieldSetInt(body, kBodyRoom, "ID", id);
    TagFieldSetString(body, kBodyRoom, "USER", record->Name);
    if (answer == 2)
        Send(roster, "RDEM", body);
    else
    {
        // The blank at 2 only keeps the positions right, since that answer took the other branch.
        static const char *const kAnswers[4] = {"Y", "N", "", "B"};
        TagFieldSetString(body, kBodyRoom, "ANSW", kAnswers[answer]);
        if (answer == 0) TagFieldSetString(body, kBodyRoom, "PRES", "Y");
        Send(roster, "RRSP", body);
    }
    // Comes after the body is built, because the passed record may be this entry and DropFlags may
    // free it.
    RosterRecord *entry = RosterFind(roster, record->Name);
    if (entry == nullptr) return 0;
    switch (answer)
    {
    case 0:
        // Accepting settles requests in both directions, so neither flag may stay beside FRIEND.
        entry->Flags = (entry->Flags & ~(uint32_t)(ROSTER_REQUEST_IN | ROSTER_REQUEST_OUT)) | ROSTER_FRIEND;
        break;
    case 1:
        DropFlags(roster, entry, ROSTER_REQUEST_IN);
        break;
    case 2:
        DropFlags(roster, entry, ROSTER_REQUEST_OUT);
        break;
    default:
        // Only answer 3 gets here, given the range check at the top.
        entry->Flags = (entry->Flags & ~(uint32_t)ROSTER_REQUEST_IN) | ROSTER_IGNORED;
        break;
    }
    return 0;
}

// Answers 0, 1 and 4 reply to an invitation that came in; 2 revokes one the user sent and may come
// without a record, which leaves out USER. The session number is used only by the revocation.
// Flags are changed on the passed record itself, so it must be the roster's entry for the change
// to show there.
int RosterAnswerInvite(MessengerRoster *roster, RosterRecord *record, int answer, RosterReplyCallback callback,
                       void *context, int timeoutSeconds, int32_t sess)
{
    if (answer < 0 || answer == 3 || answer > 4) return -3;
    if (roster == nullptr) return -3;
    if (record == nullptr && answer != 2) return -3;
    if (record != nullptr && !RosterCheckName(roster, record->Name)) return -3;
    const int32_t id = OpenSlot(roster, timeoutSeconds, ROSTER_SLOT_INVITE_ANSWER, callback, context);
    char body[kBodyRoom] = "";
    if (answer == 2)
    {
        if (record != nullptr)
        {
            TagFieldSetString(body, kBodyRoom, "USER", record->Name);
            record->Flags &= ~(uint32_t)ROSTER_INVITE_EVENTS;
        }
        TagFieldSetString(body, kBodyRoom, "RSRC", roster->OwnResource);
        TagFieldSetInt(body, kBodyRoom, "ID", id);
        TagFieldSetString(body, kBodyRoom, "TITL", roster->Title);
        TagFieldSetInt(body, kBodyRoom, "SESS", sess);
        Send(roster, "GRVK", body);
        return 0;
    }
    static const char *const kAnswers[5] = {"Y", "N", "", "", "R"};
    TagFieldSetString(body, kBodyRoom, "LRSC", roster->LocalResource);
    TagFieldSetString(body, kBodyRoom, "RSRC", roster->OwnResource);
    TagFieldSetInt(body, kBodyRoom, "ID", id);
    TagFieldSetString(body, kBodyRoom, "USER", record->Name);
    TagFieldSetString(body, kBodyRoom, "ANSW", kAnswers[answer]);
    Send(roster, "GRSP", body);
    // Accepting adds its flag and keeps the other event bits; declining or refusing clears the
    // event bits.
    if (answer == 0)
        record->Flags |= ROSTER_INVITE_ACCEPTED;
    else
        record->Flags &= ~(uint32_t)ROSTER_INVITE_EVENTS;
    return 0;
}

// Sends PSET now: the presence record, STAT (EX and P), PROD, EXTR, ATTR.
static void SendPresence(MessengerRoster *roster)
{
    // Stat lives on between sends, so EX is written afresh each time, 0 included.
    TagFieldSetInt(roster->Stat, (int)sizeof(roster->Stat), "EX", roster->ExValue);
    if (roster->PCode != 0) TagFieldSetTag(roster->Stat, (int)sizeof(roster->Stat), "P", roster->PCode);
    char body[kBodyRoom];
    // The optional fields go into a copy, so a product or extra text emptied later is simply
    // absent from the next presence.
    std::snprintf(body, sizeof(body), "%s", roster->Presence);
    TagFieldSetString(body, kBodyRoom, "STAT", roster->Stat);
    if (roster->Product[0] != 0) TagFieldSetString(body, kBodyRoom, "PROD", roster->Product);
    if (roster->Extra[0] != 0) TagFieldSetString(body, kBodyRoom, "EXTR", roster->Extra);
    if (roster->AttributeFlag == 1) TagFieldSetString(body, kBodyRoom, "ATTR", "D");
    Send(roster, "PSET", body);
    // Nothing is scheduled any more until RosterUpdatePresence is called again.
    roster->NextPresenceTime = 0;
}

// Limits how often presence goes out: a new index is sent at once, while a repeated one waits for
// the delay and is then sent by this function or by RosterUpdate.
int RosterUpdatePresence(MessengerRoster *roster, const char *resource, int index, int delayMs)
{
    if (roster == nullptr) return 0;
    const int cap = (int)sizeof(roster->Presence);
    TagFieldSetString(roster->Presence, cap, "RSRC", resource);
    TagFieldSetString(roster->Presence, cap, "SHOW", RosterShowText(index));
    const uint32_t now = Now(roster);
    // Only the first call sets the time. At clock 1000 with a delay of 5000 it becomes 6000, and
    // later calls with the same index do not push it back.
    if (roster->NextPresenceTime == 0)
    {
        roster->NextPresenceTime = now + (uint32_t)(delayMs > 0 ? delayMs : 0);
        if (roster->NextPresenceTime == 0) roster->NextPresenceTime = 1;
    }
    if (index != roster->LastPresenceIndex)
    {
        roster->LastPresenceIndex = index;
        // 0 would mean nothing scheduled, so a clock of exactly 0 becomes 1 and the next
        // RosterUpdate sends the presence.
        roster->NextPresenceTime = now != 0 ? now : 1;
    }
    // The signed difference survives the wrap of the 32-bit clock: now 10 against a time of
    // 4294967290 gives 16, which is due.
    if (int32_t(now - roster->NextPresenceTime) >= 0) SendPresence(roster);
    return 0;
}

// Has no effect while ProductEnable is 0, the value RosterCreate leaves. The text goes out with
// the next presence, not by itself.
void RosterSetProduct(MessengerRoster *roster, const char *text)
{
    if (roster == nullptr || roster->ProductEnable == 0) return;
    std::snprintf(roster->Product, sizeof(roster->Product), "%s", text != nullptr ? text : "");
}

// The value goes out as EX inside STAT; the EXTR field comes from roster->Extra instead.
void RosterSetExtra(MessengerRoster *roster, int32_t value)
{
    if (roster != nullptr) roster->ExValue = value;
}

// Takes no slot and has no deadline: the outcome arrives as ROSTER_NOTE_LOGIN when the server
// answers "auth".
int RosterLogin(MessengerRoster *roster, const char *user, const char *ticket)
{
    if (roster == nullptr || !RosterCheckName(roster, user) || ticket == nullptr) return -3;
    char body[kBodyRoom] = "";
    TagFieldSetString(body, kBodyRoom, "USER", user);
    TagFieldSetString(body, kBodyRoom, "TICK", ticket);
    TagFieldSetString(body, kBodyRoom, "RSRC", roster->OwnResource);
    Send(roster, "auth", body);
    return 0;
}

// Record and text are good only during the call: a message text lies in a local buffer of
// RosterReceive, so a listener that keeps it must copy it.
static void Note(MessengerRoster *roster, int kind, RosterRecord *record, const char *text, int32_t value)
{
    if (roster->Note != nullptr) roster->Note(roster, roster->NoteArgument, kind, record, text, value);
}

// The record of a user the server names; made (as a temporary contact with
// no keeping flag yet) only when make is set. Names that could not be sent
// back are refused.
static RosterRecord *Named(MessengerRoster *roster, const char *body, bool make)
{
    char name[33];
    if (TagFieldGetString(TagFieldFind(body, "USER"), name, (int)sizeof(name), "") <= 0) return nullptr;
    if (!RosterCheckName(roster, name)) return nullptr;
    RosterRecord *record = RosterFind(roster, name);
    if (record != nullptr || !make) return record;
    RosterRecord fresh;
    // Flags start at 0, so the caller that asked for the record has to give it a keeping flag or
    // drop it.
    std::memset(&fresh, 0, sizeof(fresh));
    std::snprintf(fresh.Name, sizeof(fresh.Name), "%s", name);
    return Merge(roster, &fresh);
}

static void ReceiveRoster(MessengerRoster *roster, const char *body)
{
    // The mask keeps the server to its own bits, so local ones in the record are not touched.
    // Without any such bit an unknown user gets no record.
    const uint32_t flags = (uint32_t)TagFieldReadInt(body, "FLAG", 0) & kRosterServerFlags;
    RosterRecord *record = Named(roster, body, flags != 0);
    if (record == nullptr) return;
    record->Flags = (record->Flags & ~kRosterServerFlags) | flags;
    record->AddedFlags = 0; // the server's own word on the record: nothing is left to take back
    // While a request is still out, or the record is not a friend, the pending mark stays until
    // the reply ends it; with AddedFlags at 0, EndAdd then takes nothing back.
    if ((record->Flags & ROSTER_REQUEST_OUT) == 0 && (record->Flags & ROSTER_FRIEND) != 0)
        record->Flags &= ~(uint32_t)ROSTER_ADD_PENDING;
    if ((record->Flags & ROSTER_KEEPING) == 0)
    {
        DropRecord(roster, record);
        // The record is already freed, so the listener gets null and has to read the roster again.
        Note(roster, ROSTER_NOTE_CHANGED, nullptr, nullptr, 0);
        return;
    }
    Note(roster, ROSTER_NOTE_CHANGED, record, nullptr, 0);
}

// A presence does not make a contact: one for a user not in the roster is ignored.
static void ReceivePresence(MessengerRoster *roster, const char *body)
{
    RosterRecord *record = Named(roster, body, false);
    if (record == nullptr) return;
    char show[8];
    TagFieldReadText(body, "SHOW", show, (int)sizeof(show));
    record->PresenceIndex = (uint8_t)RosterShowIndex(show);
    char stat[256];
    TagFieldReadText(body, "STAT", stat, (int)sizeof(stat));
    // EX is nested inside the STAT text, so it is read from there and not from the body; when
    // absent it counts as 0.
    record->PresenceState = TagFieldReadInt(stat, "EX", 0);
    TagFieldReadText(body, "PROD", record->Status, (int)sizeof(record->Status));
    TagFieldReadText(body, "EXTR", record->Extra, (int)sizeof(record->Extra));
    TagFieldReadText(body, "LOCN", record->Location, (int)sizeof(record->Location));
    Note(roster, ROSTER_NOTE_CHANGED, record, nullptr, 0);
}

static void ReceiveInvitation(MessengerRoster *roster, const char *body)
{
    RosterRecord *record = Named(roster, body, false);
    if (record == nullptr) return;
    char answer[4];
    TagFieldReadText(body, "ANSW", answer, (int)sizeof(answer));
    uint32_t bits = 0;
    if (std::strcmp(answer, "Y") == 0) bits = 0x8000;       // accepted
    else if (std::strcmp(answer, "N") == 0) bits = 0x800;   // declined
    else if (std::strcmp(answer, "R") == 0) bits = 0x20000; // refused
    else if (std::strcmp(answer, "V") == 0) bits = 0x400;   // revoked
    else return;
    // The bit is added to earlier ones, which stay until they are cleared, for instance by
    // RosterAnswerInvite. An answer letter not listed above changes nothing.
    record->Flags |= bits | ROSTER_INVITE_PENDING;
    Note(roster, ROSTER_NOTE_CHANGED, record, nullptr, 0);
}

static void ReceiveSearch(MessengerRoster *roster, const char *body)
{
    int found = 0;
    for (int i = 0; i < ROSTER_SEARCH_RESULTS; ++i)
    {
        char *out = roster->SearchResults[found];
        // Results are packed: if USER0 and USER2 hold names and USER1 is empty, they land in
        // entries 0 and 1 and the state becomes 2. An empty field leaves its entry free for the
        // next name.
        if (TagFieldGetString(TagFieldFindIndexed(body, "USER", i), out, 38, "") > 0) ++found;
        else out[0] = 0;
    }
    roster->SearchState = found;
}

// Ends the add of a request on the records that await it: taken, the flags it set stand; refused
// or unanswered, they are taken back (a record that held nothing else goes), so that the roster
// shows what the server keeps rather than what was asked for.
static void EndAdd(MessengerRoster *roster, int32_t id, bool taken)
{
    // The position advances only when the record stays, because a removal moves the next one into
    // its place.
    for (int i = 0; i < NetListCount(roster->List);)
    {
        RosterRecord *record = (RosterRecord *)NetListGet(roster->List, i);
        if ((record->Flags & ROSTER_ADD_PENDING) == 0 || record->RequestId != id)
        {
            ++i;
            continue;
        }
        record->Flags &= ~(uint32_t)ROSTER_ADD_PENDING;
        const uint32_t added = record->AddedFlags;
        record->AddedFlags = 0;
        // Nothing is left to take back when the flags were there before the request, or when a
        // "+rst" has meanwhile given the server's own flags.
        if (taken || added == 0)
        {
            ++i;
            continue;
        }
        // DropFlags may free the record, so whether it went is told from the list's count and not
        // from the record.
        const int count = NetListCount(roster->List);
        DropFlags(roster, record, added);
        const bool gone = NetListCount(roster->List) < count;
        Note(roster, ROSTER_NOTE_CHANGED, gone ? nullptr : record, nullptr, 0);
        if (!gone) ++i;
    }
}

// A reply ends its slot's request: matched by reply code, and by ID where
// the command carried the slot's id (message, search and broadcast carry none).
static void ReceiveReply(MessengerRoster *roster, int slot, uint32_t code, const char *body)
{
    RosterSlot &s = roster->Slots[slot];
    // The slot is free when its request has already timed out, so a late reply is ignored.
    if (s.Id == 0) return;
    const bool carriesId = slot != ROSTER_SLOT_MESSAGE && slot != ROSTER_SLOT_SEARCH && slot != ROSTER_SLOT_BROADCAST;
    // A reply without an ID reads as 0, which no open slot has, so it is ignored as well.
    if (carriesId && TagFieldReadInt(body, "ID", 0) != s.Id) return;
    if (slot == ROSTER_SLOT_SEARCH && code == 0) ReceiveSearch(roster, body);
    else if (slot == ROSTER_SLOT_SEARCH) roster->SearchState = 0;
    // Done before the callback, which then finds the roster as the reply left it.
    if (slot == ROSTER_SLOT_ADD) EndAdd(roster, s.Id, code == 0);
    // Callers see three results: 0, the full-list code, and -1 for any other failure.
    const int32_t result = code == 0 ? 0 : code == (uint32_t)kRosterResultFull ? kRosterResultFull : -1;
    RosterReplyCallback callback = s.Callback;
    void *context = s.Context;
    const uint32_t replyCode = s.ReplyCode;
    // The slot is emptied before the callback, so that the callback can start a new request of the
    // same kind. What the call needs was copied first, as s refers to the slot itself.
    s = RosterSlot{};
    if (callback != nullptr) callback(roster, context, replyCode, result);
}

// Takes one message apart by its tag: channel events first, then what the server sends unasked,
// and last the replies to slots. An unknown tag is ignored.
void RosterReceive(MessengerRoster *roster, uint32_t tag, uint32_t code, const char *body)
{
    if (roster == nullptr) return;
    if (body == nullptr) body = "";
    if (tag == kLobbyPseudoTag)
    {
        // Connection events come from the channel under a tag of its own; other codes under it are
        // dropped.
        if (code == kLobbyConnected) Note(roster, ROSTER_NOTE_CONNECTED, nullptr, nullptr, 0);
        else if (code == kLobbyLost) Note(roster, ROSTER_NOTE_LOST, nullptr, nullptr, 0);
        return;
    }
    // The server's keep-alive is answered, or it closes a quiet link.
    if (tag == LobbyTag("~png"))
    {
        LobbyChannelSend(roster->Channel, tag, 0, body, -1);
        return;
    }
    if (tag == LobbyTag("auth"))
    {
        Note(roster, ROSTER_NOTE_LOGIN, nullptr, nullptr, code == 0 ? 0 : -1);
        return;
    }
    if (tag == LobbyTag("+rst")) return ReceiveRoster(roster, body);
    if (tag == LobbyTag("+prs")) return ReceivePresence(roster, body);
    if (tag == LobbyTag("+inv")) return ReceiveInvitation(roster, body);
    if (tag == LobbyTag("+msg"))
    {
        char name[33];
        if (TagFieldGetString(TagFieldFind(body, "USER"), name, (int)sizeof(name), "") <= 0) return;
        if (!RosterCheckName(roster, name)) return;
        char text[512];
        // An empty BODY has length 0 and is still delivered; only a negative length stops the
        // message.
        if (TagFieldGetString(TagFieldFind(body, "BODY"), text, (int)sizeof(text), "") < 0) return;
        // With a null record the listener has no other way to learn who wrote, so this must be set
        // before the note.
        std::snprintf(roster->Sender, sizeof(roster->Sender), "%s", name);
        // A stranger's message comes with no record: the client makes its contact.
        Note(roster, ROSTER_NOTE_MESSAGE, RosterFind(roster, name), text, 0);
        return;
    }
    // A slot whose reply code is 0 is passed over here, so a request in it can end only at its
    // deadline or by being replaced.
    for (int slot = 0; slot < ROSTER_SLOTS; ++slot)
        if (kReplyCodes[slot] != 0 && tag == kReplyCodes[slot]) return ReceiveReply(roster, slot, code, body);
}

// Has to be called regularly: replies, delayed presences and timeouts take effect only from here.
// Without a channel the timers still run.
void RosterUpdate(MessengerRoster *roster)
{
    if (roster == nullptr) return;
    if (roster->Channel != nullptr)
    {
        // One buffer serves every call and every roster, so calls must not run on two threads at
        // once.
        static char body[kLobbyMessageMaxLength];
        // At most 64 messages are handled per call, which bounds its length; what remains waits
        // for the next one.
        for (int i = 0; i < 64; ++i)
        {
            uint32_t tag = 0, code = 0;
            const int length = LobbyChannelRead(roster->Channel, &tag, &code, body, (int)sizeof(body) - 1);
            if (length < 0) break;
            // The terminator is kept inside the buffer even if the reported length is larger than
            // the room given.
            body[length < (int)sizeof(body) - 1 ? length : (int)sizeof(body) - 1] = 0;
            RosterReceive(roster, tag, code, body);
        }
    }
    // The clock is read after the messages, so a reply handled above frees its slot before the
    // deadlines are checked.
    const uint32_t now = Now(roster);
    if (roster->NextPresenceTime != 0 && int32_t(now - roster->NextPresenceTime) >= 0) SendPresence(roster);
    for (int slot = 0; slot < ROSTER_SLOTS; ++slot)
    {
        RosterSlot &s = roster->Slots[slot];
        // Skips slots that are free, have no limit or are not yet due; the signed difference again
        // allows for the clock's wrap.
        if (s.Id == 0 || s.Deadline == 0 || int32_t(now - s.Deadline) < 0) continue;
        RosterReplyCallback callback = s.Callback;
        void *context = s.Context;
        const uint32_t replyCode = s.ReplyCode;
        if (slot == ROSTER_SLOT_SEARCH) roster->SearchState = 0;
        // A missing answer counts as a refusal, so the flags the add had set are taken back.
        if (slot == ROSTER_SLOT_ADD) EndAdd(roster, s.Id, false);
        // As with a reply, the slot is free before the callback runs. A request the callback opens
        // with a timeout is not ended in this pass, since its deadline lies after now.
        s = RosterSlot{};
        if (callback != nullptr) callback(roster, context, replyCode, -1);
    }
}
