/*
 * Each test drives a MessengerRoster on a channel that is never connected, so nothing leaves the
 * process. Requests go in through the Roster calls, and the messages they queue are taken out with
 * TakeSent, which also empties the queue for the next check. Server traffic goes the other way,
 * through the fixture's Receive into RosterReceive. Time moves only when a test adds to sNow, and
 * RosterUpdate then acts on delays and deadlines that have come due. Outcomes are read from the
 * records, the queued fields and the ReplySeen that a callback fills.
 */
#include "MessengerWire.h"

#include "net/lib/MessengerRoster.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// The roster's clock in milliseconds: a timeout argument of 5 ends when this has grown by 5000.
// SetUp puts it back to 1000, so no test inherits time from another.
static uint32_t sNow = 1000;
static uint32_t TestClock()
{
    return sNow;
}

// Collects what a reply callback was given. It usually sits on the test's stack and is gone before
// TearDown, so a request that holds its address should be answered or run out before the test body
// ends.
struct ReplySeen
{
    int Calls = 0;
    uint32_t Code = 0;
    // 99 differs from both success (0) and timeout (-1), so a callback that never ran cannot pass
    // for either.
    int32_t Result = 99;
};

// The context is used without a null check, so a request made with OnReply needs a live ReplySeen
// unless the test never lets it be answered or time out.
static void OnReply(MessengerRoster *, void *context, uint32_t code, int32_t result)
{
    ReplySeen *seen = (ReplySeen *)context;
    ++seen->Calls;
    seen->Code = code;
    seen->Result = result;
}

// Clearing the whole record first gives every field not set here a zero value. A name longer than
// the field is cut and still terminated by snprintf.
static RosterRecord Named(const char *name, uint32_t flags)
{
    RosterRecord r;
    std::memset(&r, 0, sizeof(r));
    std::snprintf(r.Name, sizeof(r.Name), "%s", name);
    r.Flags = flags;
    return r;
}

class MessengerRosterTest : public ::testing::Test
{
protected:
    LobbyChannel *Channel = nullptr;
    MessengerRoster *Roster = nullptr;

    void SetUp() override
    {
        sNow = 1000;
        Channel = LobbyChannelCreate();
        ASSERT_NE(Channel, nullptr);
        Roster = RosterCreate(Channel, nullptr, nullptr);
        ASSERT_NE(Roster, nullptr);
        // Replaced before any request is made, so each deadline a test sets counts from sNow and
        // not from real time.
        Roster->Clock = TestClock;
        // Outgoing messages carry this text as LRSC, which the friend request test checks.
        std::snprintf(Roster->LocalResource, sizeof(Roster->LocalResource), "local");
    }
    void TearDown() override
    {
        // The roster was created on the channel, so it goes first.
        RosterDestroy(Roster);
        LobbyChannelDestroy(Channel);
    }
    // LobbyTag takes an array of five chars, which a plain pointer no longer is, hence the cast.
    // The tag must therefore be exactly four characters and a terminator.
    void Receive(const char *tag, uint32_t code, const char *body)
    {
        RosterReceive(Roster, LobbyTag(*(const char(*)[5])tag), code, body);
    }
};

TEST_F(MessengerRosterTest, AFriendRequestSendsAddThenRequestWithTheSameIdAndMarksTheRecord)
{
    const RosterRecord bob = Named("Bob", ROSTER_FRIEND);
    ASSERT_EQ(RosterRequestFriend(Roster, &bob, OnReply, nullptr, 30), 0);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Command, "RADD");
    EXPECT_EQ(sent[1].Command, "RADM");
    // Added as "Bob" and found as "bob": lookup ignores case, while the USER field below keeps the
    // spelling of the request.
    const RosterRecord *record = RosterFind(Roster, "bob");
    ASSERT_NE(record, nullptr);
    // No reply has been received, so the add is still waiting.
    EXPECT_TRUE(record->Flags & ROSTER_ADD_PENDING);
    EXPECT_EQ(record->Flags & (ROSTER_FRIEND | ROSTER_REQUEST_OUT), (uint32_t)(ROSTER_FRIEND | ROSTER_REQUEST_OUT));
    // Both messages carry the id stored in the record, which is the id a later reply is matched
    // by.
    for (const WireMessage &m : sent)
    {
        EXPECT_EQ(m.Field("ID"), std::to_string(record->RequestId)) << m.Command;
        EXPECT_EQ(m.Field("LIST"), "B") << m.Command;
        EXPECT_EQ(m.Field("PRES"), "Y") << m.Command;
        EXPECT_EQ(m.Field("USER"), "Bob") << m.Command;
        EXPECT_EQ(m.Field("LRSC"), "local") << m.Command;
    }
}

TEST_F(MessengerRosterTest, AddsSendTheirCommandsByFlag)
{
    struct Case
    {
        uint32_t Flags;
        const char *Commands;
        const char *List;
        bool Id;
    };
    // RosterRequestAdd sends a single message, where RosterRequestFriend follows RADD with RADM.
    // Id covers two things at once: the message has an ID field, and the record waits for an
    // answer. PADD has neither.
    const Case cases[] = {
        {ROSTER_FRIEND, "RADD", "B", true},
        {ROSTER_IGNORED, "RADD", "I", true},
        {ROSTER_TEMPORARY | ROSTER_PERSISTENT, "PADD", "", false},
    };
    int n = 0;
    for (const Case &c : cases)
    {
        char name[16];
        // A new name for each case, so flags left on an earlier record cannot affect the result.
        std::snprintf(name, sizeof(name), "user%d", n++);
        const RosterRecord r = Named(name, c.Flags);
        ASSERT_EQ(RosterRequestAdd(Roster, &r, nullptr, nullptr, 0), 0);
        const std::vector<WireMessage> sent = TakeSent(Channel);
        std::string commands;
        // Joining the commands also catches extra messages: RADD followed by RADM would read
        // "RADDRADM" and fail.
        for (const WireMessage &m : sent) commands += m.Command;
        EXPECT_EQ(commands, c.Commands) << name;
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].Field("LIST"), c.List) << name;
        EXPECT_EQ(sent[0].Has("ID"), c.Id) << name;
        EXPECT_EQ((RosterFind(Roster, name)->Flags & ROSTER_ADD_PENDING) != 0, c.Id) << name;
    }
}

TEST_F(MessengerRosterTest, RemovingAFriendSendsRdemThenRdelAndTheRecordGoesWithItsLastKeepingFlag)
{
    const RosterRecord ann = Named("ann", ROSTER_FRIEND);
    const RosterRecord cy = Named("cy", ROSTER_FRIEND | ROSTER_TEMPORARY);
    RosterRequestAdd(Roster, &ann, nullptr, nullptr, 0);
    RosterRequestAdd(Roster, &cy, nullptr, nullptr, 0);
    // Drops the two adds, so that only the removal is counted below.
    TakeSent(Channel);

    const RosterRecord drop = Named("ann", ROSTER_FRIEND);
    ASSERT_EQ(RosterRequestRemove(Roster, &drop, nullptr, nullptr, 0), 0);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Command, "RDEM");
    EXPECT_EQ(sent[1].Command, "RDEL");
    // Only RDEM carries a real request id; RDEL goes out with -1.
    EXPECT_NE(sent[0].Field("ID"), "-1");
    EXPECT_EQ(sent[1].Field("ID"), "-1");
    for (const WireMessage &m : sent)
    {
        EXPECT_EQ(m.Field("LIST"), "B");
        EXPECT_EQ(m.Field("PRES"), "Y");
        EXPECT_EQ(m.Field("USER"), "ann");
    }
    // The record goes at once, without waiting for the server. Its add was never answered either,
    // so a pending add does not keep a record alive.
    EXPECT_EQ(RosterFind(Roster, "ann"), nullptr);

    // A record that holds another keeping flag stays.
    const RosterRecord dropCy = Named("cy", ROSTER_FRIEND);
    ASSERT_EQ(RosterRequestRemove(Roster, &dropCy, nullptr, nullptr, 0), 0);
    ASSERT_NE(RosterFind(Roster, "cy"), nullptr);
    // The mask leaves out the pending flag that the unanswered add set on cy.
    EXPECT_EQ(RosterFind(Roster, "cy")->Flags & (ROSTER_FRIEND | ROSTER_TEMPORARY), (uint32_t)ROSTER_TEMPORARY);
    TakeSent(Channel);

    // Flags that are not set: -2 and nothing sent.
    EXPECT_EQ(RosterRequestRemove(Roster, &dropCy, nullptr, nullptr, 0), -2);
    EXPECT_TRUE(TakeSent(Channel).empty());
}

TEST_F(MessengerRosterTest, BadNamesAreRefusedWithNothingSent)
{
    struct Case
    {
        const char *Name;
        int Rule;
        int Expected;
    };
    // Rule 0 refuses the dot that rule 1 accepts. The slash, the at sign and the empty name are
    // refused even under rule 1.
    const Case cases[] = {
        {"bob.smith", 0, -3}, {"bob.smith", 1, 0}, {"bob/x", 1, -3}, {"bob@x", 1, -3}, {"", 1, -3}, {"bob", 0, 0},
    };
    for (const Case &c : cases)
    {
        Roster->NameRule = c.Rule;
        const RosterRecord r = Named(c.Name, ROSTER_FRIEND);
        EXPECT_EQ(RosterRequestAdd(Roster, &r, nullptr, nullptr, 0), c.Expected) << c.Name << " rule " << c.Rule;
        // Checks both directions: an accepted name must queue something and a refused one nothing.
        // Taking the queue here also clears it for the next case.
        EXPECT_EQ(TakeSent(Channel).empty(), c.Expected != 0) << c.Name;
    }
    // The name is valid here, so the missing flags alone cause the refusal.
    const RosterRecord noFlags = Named("dave", 0);
    EXPECT_EQ(RosterRequestAdd(Roster, &noFlags, nullptr, nullptr, 0), -3);
    EXPECT_EQ(RosterRequestSearch(Roster, "", nullptr, nullptr, 0), -3);
    EXPECT_TRUE(TakeSent(Channel).empty());
}

TEST_F(MessengerRosterTest, PresenceIndexSevenSendsDisc)
{
    RosterUpdatePresence(Roster, nullptr, 7, 0);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command, "PSET");
    EXPECT_EQ(sent[0].Field("SHOW"), "DISC");
    // A null resource leaves the field out altogether.
    EXPECT_FALSE(sent[0].Has("RSRC"));
    // The value of STAT is itself a list of tag fields, so it is read out as text first and then
    // searched for EX.
    char stat[256];
    TagFieldReadText(sent[0].Body.c_str(), "STAT", stat, (int)sizeof(stat));
    EXPECT_NE(TagFieldFind(stat, "EX"), nullptr);
}

TEST_F(MessengerRosterTest, TwoUpdatesWithOneIndexWithinTheDelaySendOnePset)
{
    RosterUpdatePresence(Roster, "home", 2, 500);
    sNow += 100;
    RosterUpdatePresence(Roster, "home", 2, 500);
    RosterUpdate(Roster);
    std::vector<WireMessage> sent = TakeSent(Channel);
    // At 1100 the second update is only 100 ms behind the first, so the RosterUpdate above must
    // not send it yet.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("SHOW"), "AWAY");
    EXPECT_EQ(sent[0].Field("RSRC"), "home");

    // The second falls due once the delay has passed.
    sNow += 500;
    // The clock now stands at 1600. That is 500 after the held update and 600 after the first, so
    // the delay is over whichever of the two it counts from.
    RosterUpdate(Roster);
    sent = TakeSent(Channel);
    EXPECT_EQ(sent.size(), 1u);
    // A new index goes out at once.
    RosterUpdatePresence(Roster, "home", 4, 500);
    // No RosterUpdate ran and the clock did not move, so the change of index from 2 to 4 is what
    // lets this one skip the delay.
    sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Field("SHOW"), "DND");
}

TEST(MessengerNameCompare, IgnoresBlanksControlsAndCase)
{
    struct Case
    {
        const char *A;
        const char *B;
        int Sign;
    };
    // Blanks, control characters and bytes above 127 are skipped before comparing, so the two
    // bytes of the accented letter in the third case vanish and "bob" is left. A name that is a
    // prefix of another sorts first.
    const Case cases[] = {
        {"bob smith", "BOBSMITH", 0}, {"Bob\x01", "bob", 0}, {"b\xC3\xA9ob", "BOB", 0},
        {"bob", "bobsmith", -1},      {"alice", "bob", -1},  {"zed", "Bob", 1},
    };
    for (const Case &c : cases)
    {
        const int r = NameCompare(c.A, c.B);
        // Only the sign counts, so NameCompare may return any magnitude.
        EXPECT_EQ((r > 0) - (r < 0), c.Sign) << c.A << " / " << c.B;
    }
}

TEST_F(MessengerRosterTest, RepliesAreMatchedBySlotAndIdAndTimeOut)
{
    ReplySeen seen;
    // Bob asked first, so his record outlives the refused add below.
    Receive("+rst", 0, "USER=bob\nFLAG=262144");
    const RosterRecord bob = Named("bob", ROSTER_FRIEND);
    RosterRequestAdd(Roster, &bob, OnReply, &seen, 5);
    const int32_t id = RosterFind(Roster, "bob")->RequestId;
    char body[32];
    std::snprintf(body, sizeof(body), "ID=%d", id + 1);
    // An id one too high belongs to no request, so neither kind of reply may reach the callback.
    Receive("addu", 0, body);
    Receive("delu", 0, body);
    EXPECT_EQ(seen.Calls, 0);
    std::snprintf(body, sizeof(body), "ID=%d", id);
    // The code of the reply message becomes the callback's Result, while the callback's Code is
    // the tag of the reply itself.
    Receive("addu", LobbyTag("full"), body);
    EXPECT_EQ(seen.Calls, 1);
    EXPECT_EQ(seen.Code, LobbyTag("addu"));
    EXPECT_EQ(seen.Result, kRosterResultFull);
    // A refusal ends the wait just as an acceptance does.
    EXPECT_FALSE(RosterFind(Roster, "bob")->Flags & ROSTER_ADD_PENDING);
    // Answered once only.
    Receive("addu", 0, body);
    EXPECT_EQ(seen.Calls, 1);

    // Unanswered, it ends at its deadline with -1.
    ReplySeen late;
    // Asked at 1000 with five seconds allowed, so the deadline is 6000. At 5999 nothing happens
    // and at exactly 6000 the request ends.
    RosterRequestSearch(Roster, "bo", OnReply, &late, 5);
    sNow += 4999;
    RosterUpdate(Roster);
    EXPECT_EQ(late.Calls, 0);
    sNow += 1;
    RosterUpdate(Roster);
    EXPECT_EQ(late.Calls, 1);
    // A timeout reports the tag that the real reply would have carried, so a callback can tell
    // which request ended.
    EXPECT_EQ(late.Code, LobbyTag("user"));
    EXPECT_EQ(late.Result, -1);
}

// An ignore (a block) the server refuses, or never answers, leaves the roster as the server keeps
// it: the flag the add set at once is taken back, and a record made only for the add goes.
TEST_F(MessengerRosterTest, ARefusedAddTakesBackWhatItSet)
{
    struct Case
    {
        const char *Name;
        const char *Before;     // the server's record before the add ("" none)
        const char *Reply;      // "" no reply: the deadline passes
        uint32_t Code;
        const char *Between;    // a roster update between the add and its reply ("" none)
        bool Kept;              // the record is still there
        uint32_t FlagsAfter;    // its server flags then
    };
    const uint32_t refused = LobbyTag("fail"), full = (uint32_t)kRosterResultFull;
    // FLAG=4 is ROSTER_FRIEND and 516 is 4 + 512, friend and ignored. In the last case the server
    // itself reports the ignore before the refusal arrives, so the flag is now the server's and
    // the refusal must not remove it.
    const Case cases[] = {
        {"stranger refused", "", "addu", refused, "", false, 0},
        {"friend refused", "FLAG=4", "addu", refused, "", true, ROSTER_FRIEND},
        {"friend, list full", "FLAG=4", "addu", full, "", true, ROSTER_FRIEND},
        {"friend taken", "FLAG=4", "addu", 0, "", true, ROSTER_FRIEND | ROSTER_IGNORED},
        {"friend unanswered", "FLAG=4", "", 0, "", true, ROSTER_FRIEND},
        {"stranger unanswered", "", "", 0, "", false, 0},
        {"the server's update first", "FLAG=4", "addu", refused, "FLAG=516", true, ROSTER_FRIEND | ROSTER_IGNORED},
    };
    int n = 0;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        char name[16], body[64];
        std::snprintf(name, sizeof(name), "user%d", n++);
        // With no earlier record, the add below creates one, and a refusal has to remove it again.
        if (c.Before[0] != 0)
        {
            std::snprintf(body, sizeof(body), "USER=%s\n%s", name, c.Before);
            Receive("+rst", 0, body);
        }
        int notes = 0;
        // A lambda without captures converts to a plain function pointer, so the counter has to
        // travel through NoteArgument.
        Roster->Note = [](MessengerRoster *, void *argument, int kind, RosterRecord *, const char *, int32_t) {
            if (kind == ROSTER_NOTE_CHANGED) ++*(int *)argument;
        };
        Roster->NoteArgument = &notes;
        ReplySeen seen;
        const RosterRecord block = Named(name, ROSTER_IGNORED);
        ASSERT_EQ(RosterRequestAdd(Roster, &block, OnReply, &seen, 5), 0);
        const RosterRecord *asked = RosterFind(Roster, name);
        ASSERT_NE(asked, nullptr);
        EXPECT_TRUE(asked->Flags & ROSTER_IGNORED) << "shown blocked while the server is asked";
        const int32_t id = asked->RequestId;
        if (c.Between[0] != 0)
        {
            std::snprintf(body, sizeof(body), "USER=%s\n%s", name, c.Between);
            Receive("+rst", 0, body);
        }
        // Notes caused by the add itself or by the update in between are left out of the count
        // checked below.
        const int notesBefore = notes;
        if (c.Reply[0] != 0)
        {
            std::snprintf(body, sizeof(body), "ID=%d", id);
            Receive(c.Reply, c.Code, body);
        }
        else
        {
            // Exactly the five seconds allowed, which is enough because the deadline itself counts
            // as passed.
            sNow += 5000;
            RosterUpdate(Roster);
        }
        // One callback in each case, whether a reply or the deadline ended the request.
        EXPECT_EQ(seen.Calls, 1);
        const RosterRecord *after = RosterFind(Roster, name);
        ASSERT_EQ(after != nullptr, c.Kept);
        if (after != nullptr)
        {
            EXPECT_EQ(after->Flags & kRosterServerFlags, c.FlagsAfter);
            EXPECT_FALSE(after->Flags & ROSTER_ADD_PENDING);
        }
        // A refusal or a timeout takes the flag back, which is a change. "friend taken" has a
        // reply with code 0, so nothing is undone and no note is due. A timeout also has code 0
        // and is told apart by its empty Reply.
        const bool changed = c.Code != 0 || c.Reply[0] == 0;
        EXPECT_EQ(notes - notesBefore, changed && c.Between[0] == 0 ? 1 : 0) << "the change is told";
        // The counter ends with this pass of the loop, so the roster must not keep a callback that
        // writes to it.
        Roster->Note = nullptr;
    }
}

TEST_F(MessengerRosterTest, TheServersRosterAndPresenceUpdatesFillTheRecords)
{
    Receive("+rst", 0, "USER=carol\nFLAG=262144");
    // This pointer is used across several updates, which relies on the record being changed in
    // place. It must not be used once the record is removed at the end.
    RosterRecord *carol = RosterFind(Roster, "carol");
    ASSERT_NE(carol, nullptr);
    EXPECT_EQ(carol->Flags, (uint32_t)ROSTER_REQUEST_IN);

    // STAT holds a nested field, EX=7, whose number becomes PresenceState. AWAY maps back to index
    // 2, the index that sends AWAY.
    Receive("+prs", 0, "USER=carol\nSHOW=AWAY\nSTAT=EX=7\nPROD=racing\nEXTR=x1\nLOCN=downtown");
    EXPECT_EQ(carol->PresenceIndex, 2);
    EXPECT_EQ(carol->PresenceState, 7);
    EXPECT_STREQ(carol->Status, "racing");
    EXPECT_STREQ(carol->Extra, "x1");
    EXPECT_STREQ(carol->Location, "downtown");

    // Bits the server does not own are not taken from it; a hostile name makes no record.
    Receive("+rst", 0, "USER=carol\nFLAG=-1");
    // -1 sets every bit, so what remains is exactly the set the server may change.
    EXPECT_EQ(carol->Flags, kRosterServerFlags);
    Receive("+rst", 0, "USER=ev/il\nFLAG=4");
    Receive("+prs", 0, "USER=nobody\nSHOW=CHAT");
    // Only carol is left: presence for an unknown name does not create a record either.
    EXPECT_EQ(NetListCount(RosterList(Roster)), 1);

    // No keeping flag left: the record goes.
    Receive("+rst", 0, "USER=carol\nFLAG=0");
    EXPECT_EQ(RosterFind(Roster, "carol"), nullptr);
}

TEST_F(MessengerRosterTest, ASearchReplyFillsTheResults)
{
    ReplySeen seen;
    ASSERT_EQ(RosterRequestSearch(Roster, "bo", OnReply, &seen, 0), 0);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Command, "USCH");
    // The reply below must repeat this id to be matched to the search.
    EXPECT_EQ(sent[0].Field("ID"), "3");
    EXPECT_EQ(sent[0].Field("MAXR"), "20");
    EXPECT_EQ(sent[0].Field("USER"), "bo");
    EXPECT_EQ(Roster->SearchState, ROSTER_SEARCH_RUNNING);
    Receive("user", 0, "ID=3\nUSER0=bob\nUSER1=bonnie");
    EXPECT_EQ(seen.Calls, 1);
    EXPECT_EQ(Roster->SearchState, 2);
    EXPECT_STREQ(Roster->SearchResults[0], "bob");
    EXPECT_STREQ(Roster->SearchResults[1], "bonnie");
    // The entry after the last result is an empty string, which marks the end of the list.
    EXPECT_STREQ(Roster->SearchResults[2], "");
}

TEST_F(MessengerRosterTest, FriendAnswersSendTheirCommandAndMoveTheFlags)
{
    struct Case
    {
        int Answer;
        const char *Command;
        const char *Answ;
        uint32_t FlagsAfter; // 0: the record is gone
    };
    // Each case starts from an incoming request. Answer 0 turns it into a friend, 1 drops the
    // record, and 3 turns it into an ignore.
    const Case cases[] = {
        {0, "RRSP", "Y", ROSTER_FRIEND},
        {1, "RRSP", "N", 0},
        {3, "RRSP", "B", ROSTER_IGNORED},
    };
    for (const Case &c : cases)
    {
        Receive("+rst", 0, "USER=dora\nFLAG=262144");
        ASSERT_EQ(RosterAnswerFriend(Roster, RosterFind(Roster, "dora"), c.Answer, nullptr, nullptr, 0), 0);
        const std::vector<WireMessage> sent = TakeSent(Channel);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Command, c.Command);
        EXPECT_EQ(sent[0].Field("ANSW"), c.Answ);
        EXPECT_EQ(sent[0].Has("PRES"), c.Answer == 0);
        const RosterRecord *after = RosterFind(Roster, "dora");
        // The flags are compared without a mask, so the incoming request bit must be gone and no
        // pending bit may be set.
        EXPECT_EQ(after != nullptr ? after->Flags : 0, c.FlagsAfter) << c.Answer;
        // Clears what the answer left, so the next case starts without a record.
        Receive("+rst", 0, "USER=dora\nFLAG=0");
    }
    const RosterRecord any = Named("dora", 0);
    EXPECT_EQ(RosterAnswerFriend(Roster, &any, 4, nullptr, nullptr, 0), -3);
    EXPECT_EQ(RosterAnswerInvite(Roster, nullptr, 3, nullptr, nullptr, 0, 0), -3);
}

TEST_F(MessengerRosterTest, MessagesWithALongBodyOrASubjectAreRefused)
{
    // 256 characters is one too many; the same message with 255 is accepted below. The slash that
    // an add refuses in a name is allowed in USER here.
    std::string longBody = "TYPE=C\nUSER=bob/x\nBODY=" + std::string(256, 'a');
    EXPECT_EQ(RosterSend(Roster, longBody.c_str(), nullptr, nullptr, 0), -3);
    EXPECT_EQ(RosterSend(Roster, "USER=bob/x\nBODY=hi\nSUBJ=s", nullptr, nullptr, 0), -3);
    EXPECT_TRUE(TakeSent(Channel).empty());
    std::string fits = "TYPE=C\nUSER=bob/x\nBODY=" + std::string(255, 'a');
    EXPECT_EQ(RosterSend(Roster, fits.c_str(), nullptr, nullptr, 0), 0);
    // An empty SUBJ does not count as a subject, so this broadcast passes.
    EXPECT_EQ(RosterBroadcast(Roster, "USER=a/x,b/x\nBODY=hi\nSUBJ=", nullptr, nullptr, 0), 0);
    const std::vector<WireMessage> sent = TakeSent(Channel);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Command, "SEND");
    // The body is queued exactly as given, with no field added or reordered.
    EXPECT_EQ(sent[0].Body, fits);
    EXPECT_EQ(sent[1].Command, "BRDC");
}
