/*
 * Exercises the lobby's player-record cache through its one shared LobbyPersona instance, and at
 * the end the opening and closing of the network. Because that instance outlives a single test,
 * the persona tests start a session and call Clear before asking, then Clear and end the session
 * again. The usual path is QueryOnline, which returns a request id, then LobbyCore's Update, then
 * ReplyToOldest, which plays the server by supplying a status and a tagged text. QueryOnline's
 * result tells the state: a positive id while a request is pending, 0 once the record is held, -1
 * when an asker is refused.
 */
#include "LobbyTestSession.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyNetOpen.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lib/NetLibrary.h"

#include <gtest/gtest.h>

#include <string>

// Asks for one name more than the cache holds, so P32 has to take over the entry of P0, the first
// one asked for.
TEST(LobbyPersona, TheUserCacheKeepsThirtyTwoNamesAndReusesTheOldest)
{
    ASSERT_TRUE(StartTestSession());
    LobbyPersona &persona = LobbyPersona::Get();
    persona.Clear();
    int ids[33];
    for (int i = 0; i < 33; i++)
    {
        ids[i] = persona.QueryOnline(("P" + std::to_string(i)).c_str());
        ASSERT_GT(ids[i], 0);
    }
    EXPECT_EQ(persona.QueryOnline("P32"), ids[32]);   // pending: the same request
    // P1 is checked before P0 is asked for again, since that new request needs an entry too and
    // could push out another name.
    EXPECT_EQ(persona.QueryOnline("P1"), ids[1]);
    const int again = persona.QueryOnline("P0");      // its entry went to P32
    // Request ids grow, so an id above the last one handed out shows that a new request was made
    // rather than an old one found.
    EXPECT_GT(again, ids[32]);
    persona.Clear();
    EndTestSession();
}

// Follows one record from pending to held: GetUserRecord gives null until the reply is in, and
// afterwards QueryOnline returns 0 because nothing is left to ask.
TEST(LobbyPersona, AnOnlineReplyCompletesTheEntryWithItsRecord)
{
    ASSERT_TRUE(StartTestSession());
    LobbyPersona &persona = LobbyPersona::Get();
    persona.Clear();
    ASSERT_GT(persona.QueryOnline("Ann"), 0);
    EXPECT_EQ(persona.GetUserRecord("Ann"), nullptr);
    LobbyCore::Get().Update();
    ReplyToOldest("onln", 0, "N=Ann\nS=5,1,2\nX=\"R=gA==\"");
    const LobbyUserRecord *record = persona.GetUserRecord("Ann");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->Stats, "5,1,2");
    EXPECT_EQ(persona.QueryOnline("Ann"), 0);
    // The overall stat is the first number of the S field, so "5,1,2" gives 5.
    int32_t overall = 0;
    EXPECT_TRUE(persona.GetOverallStat("Ann", &overall));
    EXPECT_EQ(overall, 5);
    // last starts at 1 so that the 0 expected below proves GetReputation wrote it.
    uint8_t flags[7] = {}, last = 1;
    ASSERT_TRUE(persona.GetReputation("Ann", flags, &last));
    EXPECT_EQ(flags[0], 1);   // 0x80: the first category
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(last, 0);
    persona.Clear();
    EndTestSession();
}

// The one who asked for a record hears when it arrives, with the record already readable; a
// second ask while the first is pending sends nothing more.
TEST(LobbyPersona, TheAskerOfAnOnlineRecordHearsWhenItArrives)
{
    ASSERT_TRUE(StartTestSession());
    LobbyPersona &persona = LobbyPersona::Get();
    persona.Clear();
    struct Heard
    {
        int Calls = 0;
        bool Readable = false;
    } heard;
    // A lambda without captures converts to a plain function pointer, so its state has to travel
    // through the value pointer. The record is looked up inside the callback because the test is
    // about what is readable at that moment, not later.
    const LobbyUserCallback listen = [](const LobbyEvent *, void *value) {
        Heard *h = (Heard *)value;
        h->Calls++;
        h->Readable = LobbyPersona::Get().GetUserRecord("Bea") != nullptr;
        return 0;
    };
    const int id = persona.QueryOnline("Bea", listen, &heard);
    ASSERT_GT(id, 0);
    EXPECT_EQ(persona.QueryOnline("Bea", listen, &heard), id);
    LobbyCore::Get().Update();
    // Update on its own must not call the listener; only the reply does.
    EXPECT_EQ(heard.Calls, 0);
    ReplyToOldest("onln", 0, "N=Bea\nS=3,1,2\nX=\"R=gA==\"");
    LobbyCore::Get().Update();
    EXPECT_EQ(heard.Calls, 1);
    EXPECT_TRUE(heard.Readable);
    persona.Clear();
    EndTestSession();
}

// What one asker heard. Status starts at 1, which differs from the 0 of a good reply, so an asker
// never called cannot pass for one that heard success.
struct OnlineAsker
{
    int Calls = 0;
    uint32_t Status = 1;
    bool Readable = false;
};

static int HearOnline(const LobbyEvent *event, void *value)
{
    OnlineAsker *asker = (OnlineAsker *)value;
    asker->Calls++;
    asker->Status = event != nullptr ? event->Status : 1;
    asker->Readable = LobbyPersona::Get().GetUserRecord("Cy") != nullptr;
    return 0;
}

// Does the same as HearOnline but is a separate function, so that waiters with different callbacks
// can share one request.
static int HearOnlineToo(const LobbyEvent *event, void *value)
{
    return HearOnline(event, value);
}

// Everyone who asks for a record while its request is pending hears the one reply, once each,
// with the record readable when it came; only one request goes to the server.
TEST(LobbyPersona, EveryAskerOfAPendingRecordHearsTheOneReply)
{
    // Both cases send the same reply text. With the "fail" status the askers are still called, but
    // the record in the text must not become readable.
    const struct
    {
        uint32_t Status;
        bool Readable;
    } cases[] = {{0, true}, {LobbyTag("fail"), false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Status);
        ASSERT_TRUE(StartTestSession());
        LobbyPersona &persona = LobbyPersona::Get();
        persona.Clear();
        OnlineAsker first, second, third;
        const int id = persona.QueryOnline("Cy", HearOnline, &first);
        ASSERT_GT(id, 0);
        EXPECT_EQ(persona.QueryOnline("Cy", HearOnline, &second), id);
        EXPECT_EQ(persona.QueryOnline("Cy", HearOnlineToo, &third), id);
        EXPECT_EQ(persona.QueryOnline("Cy", HearOnline, &second), id);   // asked twice: told once
        EXPECT_EQ(persona.QueryOnline("Cy"), id);
        // Counted before Update, while the request is still queued: five calls to QueryOnline have
        // left one request.
        EXPECT_EQ(QueuedCount(), 1);
        LobbyCore::Get().Update();
        ReplyToOldest("onln", c.Status, "N=Cy\nS=4,1,2\nX=\"R=gA==\"");
        LobbyCore::Get().Update();
        for (const OnlineAsker *asker : {&first, &second, &third})
        {
            EXPECT_EQ(asker->Calls, 1);
            EXPECT_EQ(asker->Status, c.Status);
            EXPECT_EQ(asker->Readable, c.Readable);
        }
        EXPECT_EQ(QueuedCount(), 0);
        EXPECT_EQ(LobbyCore::Get().InFlight(), nullptr);
        persona.Clear();
        EndTestSession();
    }
}

// The waiting askers belong to the request, not to the cache entry: a record the cache lets go
// while its request is on the way (the room's players changed) still tells everyone who asked.
TEST(LobbyPersona, AskersOfARecordTheCacheLetGoStillHearTheReply)
{
    // Two ways for the cache to lose Cy: emptying it, or keeping a list of names that holds only
    // Dee.
    const struct
    {
        const char *Case;
        void (*Drop)();
    } cases[] = {
        {"emptied", [] { LobbyPersona::Get().ClearUsers(); }},
        {"kept others", [] {
             const char *const kept[] = {"Dee"};
             LobbyPersona::Get().KeepUsers(kept, 1);
         }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Case);
        ASSERT_TRUE(StartTestSession());
        LobbyPersona &persona = LobbyPersona::Get();
        persona.Clear();
        OnlineAsker first, second;
        const int id = persona.QueryOnline("Cy", HearOnline, &first);
        ASSERT_GT(id, 0);
        EXPECT_EQ(persona.QueryOnline("Cy", HearOnlineToo, &second), id);
        LobbyCore::Get().Update();
        // The drop comes after Update and before the reply, so the entry is gone when the answer
        // arrives and the callbacks have to be found through the request.
        c.Drop();
        ReplyToOldest("onln", 0, "N=Cy\nS=4,1,2");
        EXPECT_EQ(first.Calls, 1);
        EXPECT_EQ(second.Calls, 1);
        persona.Clear();
        EndTestSession();
    }
}

// Waiting room is bounded: one asker past it is refused at once and never called.
TEST(LobbyPersona, AnAskerPastTheWaitingRoomIsRefusedAndNeverCalled)
{
    ASSERT_TRUE(StartTestSession());
    LobbyPersona &persona = LobbyPersona::Get();
    persona.Clear();
    // Index 0 starts the request and takes no waiting place, indexes 1 to kLobbyUserWaiters fill
    // the places, and the last one finds none left. Hence the constant plus 2.
    OnlineAsker askers[kLobbyUserWaiters + 2];
    const int id = persona.QueryOnline("Cy", HearOnline, &askers[0]);
    ASSERT_GT(id, 0);
    for (int i = 1; i <= kLobbyUserWaiters; i++) EXPECT_EQ(persona.QueryOnline("Cy", HearOnline, &askers[i]), id) << i;
    EXPECT_EQ(persona.QueryOnline("Cy", HearOnline, &askers[kLobbyUserWaiters + 1]), -1);
    EXPECT_EQ(persona.QueryOnline("Cy"), id);   // without a callback: still the pending id
    EXPECT_EQ(QueuedCount(), 1);
    LobbyCore::Get().Update();
    ReplyToOldest("onln", 0, "N=Cy\nS=4,1,2");
    // No Update is needed in between: the callbacks have already run when ReplyToOldest returns.
    for (int i = 0; i <= kLobbyUserWaiters; i++) EXPECT_EQ(askers[i].Calls, 1) << i;
    EXPECT_EQ(askers[kLobbyUserWaiters + 1].Calls, 0);
    EXPECT_EQ(persona.QueryOnline("Cy", HearOnline, &askers[kLobbyUserWaiters + 1]), 0);   // here now

    // A cancelled request tells none of its waiters, and their places are free again.
    OnlineAsker late[kLobbyUserWaiters + 1];
    const int dee = persona.QueryOnline("Dee", HearOnline, &late[0]);
    ASSERT_GT(dee, 0);
    for (int i = 1; i <= kLobbyUserWaiters; i++) EXPECT_EQ(persona.QueryOnline("Dee", HearOnline, &late[i]), dee);
    // Cancelled before any Update, so the next request to be answered is Eve's and not Dee's.
    persona.CancelQuery(dee);
    const int eve = persona.QueryOnline("Eve", HearOnline, &askers[0]);
    ASSERT_GT(eve, 0);
    // A second asker for Eve needs a waiting place, so getting the pending id instead of -1 shows
    // that Dee's waiters no longer fill them all.
    EXPECT_EQ(persona.QueryOnline("Eve", HearOnline, &askers[1]), eve);
    LobbyCore::Get().Update();
    ReplyToOldest("onln", 0, "N=Eve\nS=4,1,2");
    for (const OnlineAsker &asker : late) EXPECT_EQ(asker.Calls, 0);
    // Once for Cy and once for Eve.
    EXPECT_EQ(askers[1].Calls, 2);
    persona.Clear();
    EndTestSession();
}

// Stands in for the game's event counts: category 2 has 0 of 0 done, the others 3 of 3. Completed
// equals total everywhere, so only the treatment of an empty category can make a difference.
static void CategoryTwoEmpty(int category, int *completed, int *events)
{
    *events = category == 2 ? 0 : 3;
    *completed = *events;
}

// Compares two views of the same counts: the R field of the text made for others leaves the empty
// category out, while GetReputation for the player's own name reports it as done.
TEST(LobbyPersona, AnEmptyCategoryCountsAsDoneForTheOwnFlagsButNotForOthers)
{
    ASSERT_TRUE(StartTestSession());
    // Both links are set before SendAuxInfo, whose text depends on the counts. The name "Me" is
    // what makes the later GetReputation call one about the player's own flags.
    gLobbyGameLinks.CountEvents = CategoryTwoEmpty;
    gLobbyGameLinks.GetPlayerName = [] { return "Me"; };
    LobbyPersona &persona = LobbyPersona::Get();
    persona.Clear();
    ASSERT_TRUE(persona.SetCarDescription(nullptr));
    ASSERT_GT(persona.SendAuxInfo(nullptr, nullptr), 0);
    char r[16] = "";
    TagFieldGetString(TagFieldFind(persona.AuxText(), "R"), r, sizeof(r), "");
    // The bits run from the top down: 0xDE is 11011110, so categories 0 and 1 are set, 2 is clear,
    // 3 to 6 are set, and the lowest bit, left after the seven categories, is 0.
    EXPECT_STREQ(r, "3g==");   // 0xDE: every category but the third
    char c[16] = "";
    TagFieldGetString(TagFieldFind(persona.AuxText(), "C"), c, sizeof(c), "");
    EXPECT_STREQ(c, "06000");
    uint8_t flags[7] = {}, last = 1;
    ASSERT_TRUE(persona.GetReputation("Me", flags, &last));
    for (int i = 0; i < 7; i++) EXPECT_EQ(flags[i], 1) << i;
    EXPECT_EQ(last, 0);
    persona.Clear();
    EndTestSession();
}

// Opening while already open succeeds as well, so callers need not check first.
TEST(LobbyNetOpen, OpensOnceAndFindsALocalAddress)
{
    // Starts from a closed network whatever ran earlier in the same process.
    NetCloseIfOpen();
    ASSERT_TRUE(NetOpenAndGetLocalAddress());
    EXPECT_TRUE(NetIsOpen());
    EXPECT_TRUE(NetOpenAndGetLocalAddress());
    // One close is enough after two successful opens, so opens are not counted and a single close
    // ends it for every user.
    NetCloseIfOpen();
    EXPECT_FALSE(NetIsOpen());
}
