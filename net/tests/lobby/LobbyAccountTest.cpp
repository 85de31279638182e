/*
 * Checks the lobby's account and persona requests: which forms are refused before anything is
 * queued, what body an accepted form becomes, and how the server's replies change the persona
 * slots. A request goes into LobbyCore's queue, core.Update runs, and ReplyToOldest then plays the
 * answer. Core and account are shared singletons, so these tests run between StartTestSession and
 * EndTestSession. The car field test at the end needs no session.
 */
#include "LobbyTestSession.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyPersona.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A form inside all the limits. Each case changes one field of it, so a refusal can only come from
// that field.
static LobbyAccountForm GoodForm()
{
    LobbyAccountForm form = {};
    std::strcpy(form.Name, "racer");
    std::strcpy(form.Password, "secret1");
    std::strcpy(form.Mail, "racer@example.org");
    form.Day = 4;
    form.Month = 7;
    form.Year = 1990;
    form.Gender = 1;
    form.Offers = 1;
    form.PartnerOffers = 0;
    return form;
}

static std::string Field(const char *body, const char *name)
{
    char value[128] = "";
    TagFieldGetString(TagFieldFind(body, name), value, sizeof(value), "");
    return value;
}

TEST(LobbyAccount, AccountFormsOutsideTheLimitsSendNothing)
{
    ASSERT_TRUE(StartTestSession());
    LobbyCore &core = LobbyCore::Get();
    LobbyAccount &account = LobbyAccount::Get();
    struct Case
    {
        const char *Label;
        void (*Change)(LobbyAccountForm &);
        bool Sent;
    };
    // The address pair fixes the limit between 50 and 51 characters. The 50 are all 'm', so an
    // address without an @ is still sent.
    const Case cases[] = {
        {"three-character name", [](LobbyAccountForm &f) { std::strcpy(f.Name, "abc"); }, false},
        {"sixteen-character name", [](LobbyAccountForm &f) { std::strcpy(f.Name, "abcdefghijklmnop"); }, true},
        {"51-character address", [](LobbyAccountForm &f) { std::memset(f.Mail, 'm', 51); f.Mail[51] = 0; }, false},
        {"50-character address", [](LobbyAccountForm &f) { std::memset(f.Mail, 'm', 50); f.Mail[50] = 0; }, true},
        {"day 0", [](LobbyAccountForm &f) { f.Day = 0; }, false},
        {"month 13", [](LobbyAccountForm &f) { f.Month = 13; }, false},
        {"short parent address", [](LobbyAccountForm &f) { f.ParentMail = "a@b"; }, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Label);
        // Without this the command of a case that was sent would still be queued, and the next
        // refused case would not find the queue empty.
        core.CancelAllCommands();
        LobbyAccountForm form = GoodForm();
        c.Change(form);
        const int id = account.CreateAccount(form, nullptr, nullptr);
        if (c.Sent)
        {
            EXPECT_GT(id, 0);
            EXPECT_NE(core.QueueHead(), nullptr);
        }
        else
        {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(core.QueueHead(), nullptr);
        }
    }
    EndTestSession();
}

TEST(LobbyAccount, TheAccountBodyCarriesBirthGenderAndOffers)
{
    ASSERT_TRUE(StartTestSession());
    LobbyCore &core = LobbyCore::Get();
    for (int gender : {0, 1, 2, 255})
    {
        SCOPED_TRACE(gender);
        core.CancelAllCommands();
        LobbyAccountForm form = GoodForm();
        form.Gender = (uint8_t)gender;
        ASSERT_GT(LobbyAccount::Get().CreateAccount(form, nullptr, nullptr), 0);
        const char *body = core.QueueHead()->Body;
        EXPECT_EQ(core.QueueHead()->Code, LobbyTag("acct"));
        // Only 1 gives M; 0, 2 and 255 all give F.
        EXPECT_EQ(Field(body, "GEND"), gender == 1 ? "M" : "F");
        // Four digits of year, then month and day padded to two: 1990, 7 and 4.
        EXPECT_EQ(Field(body, "BORN"), "19900704");
        // One letter per choice, Offers first: 1 gives Y, and PartnerOffers 0 gives N.
        EXPECT_EQ(Field(body, "SPAM"), "YN");
        EXPECT_EQ(Field(body, "PASS"), "secret1");
        EXPECT_EQ(Field(body, "TOS"), "1");
        // Asks for the tag itself, since the text from Field could not tell a missing tag from an
        // empty one.
        EXPECT_EQ(TagFieldFind(body, "PMAIL"), nullptr);
    }
    EndTestSession();
}

TEST(LobbyAccount, PersonaSlotsFollowCreateAndDeleteReplies)
{
    ASSERT_TRUE(StartTestSession());
    LobbyCore &core = LobbyCore::Get();
    LobbyAccount &account = LobbyAccount::Get();
    const char *names[] = {"Ann", "Bob", "Cat", "Dan"};
    for (const char *name : names)
    {
        ASSERT_GT(account.CreatePersona(name, nullptr, nullptr), 0);
        EXPECT_EQ(account.CreatePersona("Eve", nullptr, nullptr), -1);   // one request at a time
        core.Update();
        ReplyToOldest("cper", 0, "");
    }
    ASSERT_GT(account.CreatePersona("Eve", nullptr, nullptr), 0);   // a fifth: the server takes it, no slot does
    core.Update();
    ReplyToOldest("cper", 0, "");
    // Each accepted name took the next free slot, and the fifth, though accepted, pushed none of
    // them out.
    for (int i = 0; i < 4; i++) EXPECT_STREQ(core.GetPersonaName(i), names[i]);

    // The last used slot fills the gap instead of the rest moving down: Ann, Bob, Cat, Dan becomes
    // Ann, Dan, Cat and an empty slot. A slot number kept across a delete may therefore name
    // another persona.
    ASSERT_GT(account.DeletePersona(1, nullptr, nullptr), 0);
    core.Update();
    ReplyToOldest("dper", 0, "");
    EXPECT_STREQ(core.GetPersonaName(0), "Ann");
    EXPECT_STREQ(core.GetPersonaName(1), "Dan");
    EXPECT_STREQ(core.GetPersonaName(2), "Cat");
    EXPECT_STREQ(core.GetPersonaName(3), "");
    EXPECT_EQ(account.DeletePersona(3, nullptr, nullptr), -1);   // empty slot

    ASSERT_GT(account.DeletePersonaByName("Cat", nullptr, nullptr), 0);
    core.Update();
    ReplyToOldest("dper", LobbyTag("fail"), "");
    EXPECT_STREQ(core.GetPersonaName(2), "Cat");   // a refusal changes nothing
    // The refusal still ends the request, so nothing is left pending to block the next one.
    EXPECT_STREQ(account.Pending(), "");
    EndTestSession();
}

TEST(LobbyPersona, CarFieldsAreTakenIgnoredOrRejectedByFormatAndLength)
{
    struct Case
    {
        const char *Field;
        int Result;
    };
    // The three characters after the format act as a hex length: 00A is 10 and fits the ten that
    // follow, 00B claims 11 and is rejected, and zzz is no number. Another format, 07, is ignored
    // with 0 rather than rejected.
    const Case cases[] = {
        {"06" "00A" "AAAAAAAAAA", 1},
        {"07" "00A" "AAAAAAAAAA", 0},
        {"06" "00B" "AAAAAAAAAA", -1},
        {"0600", -1},
        {"06" "zzz" "AAAAAAAAAA", -1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Field);
        EXPECT_EQ(ReadCarDescriptionField(c.Field, nullptr), c.Result);
    }
}
