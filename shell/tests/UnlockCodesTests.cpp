/*
 * Types unlock codes into the global TheUnlockCodeManager one character at a time and checks what
 * the query functions report afterwards. The fixture points the sound and cash links at counters,
 * so a confirmation or a payment shows up in sSounds or sCash. Manager and links are global and
 * outlive a test, so SetUp and TearDown both put them back. Order matters in SetUp: the links come
 * first, then ApplyTerritory, and Listening is set last, because typed keys count only while it is
 * on.
 */
#include "shell/UnlockCodes.h"

#include "base/StringHash.h"

#include <gtest/gtest.h>

namespace {

static int sSounds;
static int sCash;

class UnlockCodesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetUnlockCodeLinks();
        ResetUnlockCodes();
        sSounds = 0;
        sCash = 0;
        gUnlockCodeLinks.PlayConfirmSound = [] { sSounds++; };
        gUnlockCodeLinks.AddCash = [](int amount) {
            sCash += amount;
            return true;
        };
        TheUnlockCodeManager.ApplyTerritory();
        TheUnlockCodeManager.Listening = 1;
    }
    void TearDown() override
    {
        ResetUnlockCodes();
        ResetUnlockCodeLinks();
        // Runs after the links are reset, so that a territory a test supplied through GetTerritory
        // does not carry over into the next test.
        TheUnlockCodeManager.ApplyTerritory();
    }

    static void Type(const char *text)
    {
        for (const char *p = text; *p; p++)
            TheUnlockCodeManager.OnTypedKey(*p);
    }
};

TEST_F(UnlockCodesTest, EveryCodeAnswersItsQuery)
{
    // Nothing is reset between the rows, so the bonus cash is a running sum: lowtidejo brings it
    // to 200 and quietlyfern adds 1000 to reach 1200. With those two rows swapped, neither query
    // would hold at its turn.
    struct Case
    {
        const char *Code;
        bool (*Query)();
    } cases[] = {
        {"holdsilverkites1", [] { return IsPerformanceLevelUnlocked(1); }},
        {"holdsilverkites2", [] { return IsPerformanceLevelUnlocked(2); }},
        {"tossquartzy1", [] { return IsVisualLevelUnlocked(2); }},
        {"lendmequilt", [] { return IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[0])); }},
        {"grabhorizon", [] { return IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[1])); }},
        {"fixyour7", [] { return IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[2])); }},
        {"quaintwaterfallsx", [] { return IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[3])); }},
        {"murkylagoons", [] { return IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[4])); }},
        {"brightcaravanqx", [] { return IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[5])); }},
        {"zingle", [] { return IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[6])); }},
        {"wildplums", [] { return IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[7])); }},
        {"pickupmoonrox", [] { return IsAdvertUnlocked((int)bStringHash(UnlockAdvertNames[0])); }},
        {"riverlanternz", [] { return IsAdvertUnlocked((int)bStringHash(UnlockAdvertNames[1])); }},
        {"hopscotch", [] { return IsAdvertUnlocked((int)bStringHash(UnlockAdvertNames[2])); }},
        {"wishforzinc", [] { return IsAdvertUnlocked((int)bStringHash(UnlockAdvertNames[3])); }},
        {"fetchpinwheel", [] { return IsAdvertUnlocked((int)bStringHash(UnlockAdvertNames[4])); }},
        {"lowtidejo", [] { return GetUnlockBonusCash() == 200; }},
        {"tossplank", [] { return IsSpecialModeUnlocked() && IsSpecialModeFor(21) && IsSpecialModeFor(27) &&
                                  !IsSpecialModeFor(20); }},
        {"quietlyfern", [] { return GetUnlockBonusCash() == 1200; }},
    };
    for (const Case &c : cases)
    {
        EXPECT_FALSE(c.Query()) << c.Code << " before";
        // Noise in front of the code shows that a match needs only the end of the typed text to
        // fit.
        Type("xyz");
        Type(c.Code);
        EXPECT_TRUE(c.Query()) << c.Code;
        EXPECT_EQ(TheUnlockCodeManager.TypedCount, 0);
    }
    // The 19 rows plus tossquartzy2, tried on its own below, make 20 entries. Each row sounds
    // once, and the cash is 200 + 1000.
    EXPECT_EQ(TheUnlockCodeManager.Count, 20);
    EXPECT_EQ(sSounds, 19);
    EXPECT_EQ(sCash, 1200);
    // The second visual code shares kind and item with the first.
    ResetUnlockCodes();
    TheUnlockCodeManager.Listening = 1;
    Type("tossquartzy2");
    EXPECT_FALSE(IsVisualLevelUnlocked(2)) << "the query reads the first entry";
}

TEST_F(UnlockCodesTest, TheSponsorAndAdvertCodesListTheKeysTheyUnlock)
{
    for (const char *name : UnlockSponsorNames)
        EXPECT_TRUE(IsKeyListedAsUnlockable(bStringHash(name))) << name;
    for (const char *name : UnlockAdvertNames)
        EXPECT_TRUE(IsKeyListedAsUnlockable(bStringHash(name))) << name;
    // Levels, rewards and other keys are no part keys of the lists, typed or not.
    EXPECT_FALSE(IsKeyListedAsUnlockable(1));
    EXPECT_FALSE(IsKeyListedAsUnlockable(2));
    EXPECT_FALSE(IsKeyListedAsUnlockable(bStringHash("PAINT_GLOSS")));
    Type("lendmequilt");
    EXPECT_TRUE(IsKeyListedAsUnlockable(bStringHash(UnlockSponsorNames[0])));
}

TEST_F(UnlockCodesTest, MatchingIgnoresCaseNeedsListeningAndFreshCharacters)
{
    TheUnlockCodeManager.Listening = 0;
    Type("zingle");
    EXPECT_FALSE(IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[6])));
    TheUnlockCodeManager.Listening = 1;
    Type("ZiNgLe");
    EXPECT_TRUE(IsSponsorUnlocked((int)bStringHash(UnlockSponsorNames[6])));
    EXPECT_EQ(sSounds, 1);
    EXPECT_EQ(TheUnlockCodeManager.CodeEntered, 1);
    // Entering it again: no sound, but the flag and count are set again.
    TheUnlockCodeManager.CodeEntered = 0;
    Type("zingl");
    EXPECT_EQ(TheUnlockCodeManager.CodeEntered, 0) << "the ring was reset by the last code";
    Type("e");
    EXPECT_EQ(TheUnlockCodeManager.CodeEntered, 1);
    EXPECT_EQ(sSounds, 1);
    // Codes longer than the typed text do not match across the ring start.
    Type("lowtide");
    // The code arrives in two pieces; characters collect across calls until the ninth completes
    // it.
    Type("jo");
    EXPECT_EQ(GetUnlockBonusCash(), 200);
}

TEST_F(UnlockCodesTest, FirstAdvertNeedsTerritoryZeroAndGroupsRelock)
{
    // SetUp applied the territory before this link was set, so it has to be applied again for the
    // 2 to count.
    gUnlockCodeLinks.GetTerritory = [] { return 2; };
    TheUnlockCodeManager.ApplyTerritory();
    Type("pickupmoonrox");
    EXPECT_FALSE(IsAdvertUnlocked((int)bStringHash(UnlockAdvertNames[0])));
    EXPECT_EQ(sSounds, 0);
    Type("riverlanternz");
    EXPECT_TRUE(IsAdvertUnlocked((int)bStringHash(UnlockAdvertNames[1])));

    // Indexes follow the order of the code list above with tossquartzy2 as entry 3: grabhorizon is
    // 5, fixyour7 is 6, and riverlanternz, already typed, is 13.
    UnlockCode *t = TheUnlockCodeManager.Table;
    t[5].Group = t[6].Group = 9;
    Type("grabhorizon");
    Type("fixyour7");
    EXPECT_FALSE(t[5].Unlocked) << "same group relocked";
    EXPECT_TRUE(t[6].Unlocked);
    // ApplyPending locks an unlocked entry again once it is not persistent, so 6 falls back while
    // 13 keeps its unlock.
    t[6].Persistent = 0;
    TheUnlockCodeManager.ApplyPending();
    EXPECT_FALSE(t[6].Unlocked);
    EXPECT_TRUE(t[13].Unlocked) << "persistent entries stay";
    // Put back by hand, because the table belongs to the global manager and these edits would
    // otherwise reach later tests.
    t[5].Group = t[6].Group = 0;
    t[6].Persistent = 1;
}

TEST_F(UnlockCodesTest, CashIsNotAddedWhenTheFrontEndForbidsIt)
{
    gUnlockCodeLinks.IsCashForbidden = [] { return true; };
    Type("quietlyfern");
    EXPECT_EQ(sCash, 0);
    EXPECT_EQ(GetUnlockBonusCash(), 1000) << "the bonus is still recorded";
}

} // namespace
