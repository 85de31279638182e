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
    EXPECT_EQ(persona.QueryOnline("P1"), ids[1]);
    const int again = persona.QueryOnline("P0");      // its entry went to P32
    EXPECT_GT(again, ids[32]);
    persona.Clear();
    EndTestSession();
}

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
    int32_t overall = 0;
    EXPECT_TRUE(persona.GetOverallStat("Ann", &overall));
    EXPECT_EQ(overall, 5);
    uint8_t flags[7] = {}, last = 1;
    ASSERT_TRUE(persona.GetReputation("Ann", flags, &last));
    EXPECT_EQ(flags[0], 1);   // 0x80: the first category
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(last, 0);
    persona.Clear();
    EndTestSession();
}

// The caller of an "onln" hears the reply once the record is in the cache, so that it can show it.
TEST(LobbyPersona, TheQuerysCallbackHearsTheReplyWithTheRecordInPlace)
{
    ASSERT_TRUE(StartTestSession());
    LobbyPersona &persona = LobbyPersona::Get();
    persona.Clear();
    struct Heard
    {
        int Calls = 0;
        bool RecordThere = false;
    } heard;
    ASSERT_GT(persona.QueryOnline("Bea", [](const LobbyEvent *, void *value) {
        Heard *h = (Heard *)value;
        h->Calls++;
        h->RecordThere = LobbyPersona::Get().GetUserRecord("Bea") != nullptr;
        return 0;
    }, &heard), 0);
    LobbyCore::Get().Update();
    EXPECT_EQ(heard.Calls, 0);
    ReplyToOldest("onln", 0, "N=Bea\nS=7\nX=\"R=gA==\"");
    EXPECT_EQ(heard.Calls, 1);
    EXPECT_TRUE(heard.RecordThere);
    persona.Clear();
    EndTestSession();
}

static void CategoryTwoEmpty(int category, int *completed, int *events)
{
    *events = category == 2 ? 0 : 3;
    *completed = *events;
}

TEST(LobbyPersona, AnEmptyCategoryCountsAsDoneForTheOwnFlagsButNotForOthers)
{
    ASSERT_TRUE(StartTestSession());
    gLobbyGameLinks.CountEvents = CategoryTwoEmpty;
    gLobbyGameLinks.GetPlayerName = [] { return "Me"; };
    LobbyPersona &persona = LobbyPersona::Get();
    persona.Clear();
    ASSERT_TRUE(persona.SetCarDescription(nullptr));
    ASSERT_GT(persona.SendAuxInfo(nullptr, nullptr), 0);
    char r[16] = "";
    TagFieldGetString(TagFieldFind(persona.AuxText(), "R"), r, sizeof(r), "");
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

TEST(LobbyNetOpen, OpensOnceAndFindsALocalAddress)
{
    NetCloseIfOpen();
    ASSERT_TRUE(NetOpenAndGetLocalAddress());
    EXPECT_TRUE(NetIsOpen());
    EXPECT_TRUE(NetOpenAndGetLocalAddress());
    NetCloseIfOpen();
    EXPECT_FALSE(NetIsOpen());
}
