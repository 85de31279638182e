// The career's mailbox: adding, reading and deleting messages, the texts a message shows, the
// task messages' numbered texts, the zone messages' cash and the intro's timed steps.
#include "fe/career/SMSMailbox.h"
#include "fe/career/CareerIntro.h"
#include "fe/career/CareerMapLinks.h"
#include "fe/career/MagazineShoot.h"

#include "customization/magazines/SpeechCue.h"
#include "fe/career/tests/CareerProgressFixture.h"
#include "tools/LanguageWriter.h"
#include "world/paths/TrackPathRecords.h"

#include <string>

namespace
{

// Exercises the mailbox inside the global career save data. Each test describes its messages in
// Data, calls Load to build the career from them, then fires triggers or adds task messages and
// compares the mailbox counts and text keys. The intro test drives CareerIntro by hand with tick
// values and watches its state number. Text counters, map links and the speech sink are global, so
// TearDown resets them for the next test.
class SMSMailboxTest : public CareerProgressTest
{
  protected:
    void TearDown() override
    {
        // The numbered texts would otherwise go on from where the last test stopped, and the tests
        // expect them to start at 1.
        ResetSMSTextCounters();
        ResetCareerMapLinks();
        // The sink is a local of the test body, so the pointer to it must not be kept.
        SetSpeechCueSink(nullptr);
        CareerProgressTest::TearDown();
    }
    // Gives the record that Mailbox().Find takes; Find returns its index in the mailbox or -1.
    static const CareerSMSRecord *Message(const char *name) { return FindSMSRecordByName(bStringHash(name)); }
    static SMSMailbox &Mailbox() { return TheCareerSaveData.Mailbox; }
};

TEST_F(SMSMailboxTest, AMessageIsDeliveredOnceEvenAfterItWasDeleted)
{
    Data.AddMessage("SMS_ONE", SMS_TRIGGER_REQUEST, 0, 0);
    Data.AddMessage("SMS_TWO", SMS_TRIGGER_REQUEST, 0, 0);
    Load();
    SMSMailboxEntry *one = Mailbox().AddByName(bStringHash("SMS_ONE"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(Mailbox().Count, 1);
    EXPECT_EQ(Mailbox().UnreadCount, 1);
    EXPECT_EQ(Mailbox().NewMessage, 1);
    EXPECT_EQ(Mailbox().AddByName(bStringHash("SMS_ONE")), nullptr) << "already in the mailbox";
    // Deleting an unread message takes it out of the unread count but keeps its entry, which is
    // what blocks a second delivery.
    Mailbox().Delete(one);
    EXPECT_EQ(Mailbox().UnreadCount, 0);
    Mailbox().Delete(one);
    EXPECT_EQ(Mailbox().UnreadCount, 0) << "a second delete lowers nothing";
    EXPECT_EQ(Mailbox().CountUnread(false), 0);
    EXPECT_EQ(Mailbox().AddByName(bStringHash("SMS_ONE")), nullptr) << "deleted, still in the mailbox";
    EXPECT_EQ(Mailbox().Count, 1);
    Mailbox().OnRequest();
    EXPECT_EQ(Mailbox().Count, 2) << "the request trigger adds only the missing message";
    // Entry 0 is the deleted message, so the search skips it and lands on index 1.
    EXPECT_EQ(Mailbox().FirstUnread(), Mailbox().GetEntry(1));
    // Valid indexes run from 0 to Count - 1; with two entries, 2 is already out of range.
    EXPECT_EQ(Mailbox().GetEntry(2), nullptr);
    EXPECT_EQ(Mailbox().GetEntry(-1), nullptr);
    // While the intro runs the same call returns the message's name hash, as the intro test
    // checks.
    EXPECT_EQ(Mailbox().MarkRead(Mailbox().GetEntry(1)), 0u) << "no intro running";
    EXPECT_EQ(Mailbox().UnreadCount, 0);
    EXPECT_EQ(Mailbox().FirstUnread(), nullptr);
}

TEST_F(SMSMailboxTest, AFullMailboxRefusesNewMessages)
{
    std::vector<std::string> names;
    // The loop's <= makes one message more than the mailbox can hold.
    for (int i = 0; i <= SMS_MAILBOX_ENTRIES; i++)
        names.push_back("SMS_MANY_" + std::to_string(i));
    for (const std::string &name : names)
        Data.AddMessage(name.c_str(), SMS_TRIGGER_REQUEST, 0, 0);
    Load();
    Mailbox().OnRequest();
    EXPECT_EQ(Mailbox().Count, SMS_MAILBOX_ENTRIES);
    EXPECT_EQ(Mailbox().CountUnread(false), SMS_MAILBOX_ENTRIES);
    // Messages are added in record order, so the last one is the one that found no room.
    EXPECT_EQ(Mailbox().Find(Message(names.back().c_str())), -1);
}

TEST_F(SMSMailboxTest, TextsComeFromTheNameOrTheSharedCarUnlockTexts)
{
    Data.AddMessage("SMS_CAR_UNLOCK_7", SMS_TRIGGER_KEY, 1, 0);
    Data.AddMessage("SMS_WELCOME", SMS_TRIGGER_KEY, 1, 0);
    Data.AddMessage("ENGAGE_TIPS_AUTO_3", SMS_TRIGGER_KEY, 1, 0);
    Load();
    LanguageDesc language;
    // There are no texts for number 7: each car unlock message uses those of number 1.
    // ENGAGE_TIPS_AUTO_3 likewise drops its number, and has no subject text at all.
    language.Strings = {{bStringHash("SMS_CAR_UNLOCK_1_SUBJECT"), "New ride"},
                        {bStringHash("SMS_CAR_UNLOCK_1_BODY"), "A car is yours"},
                        {bStringHash("SMS_WELCOME_SUBJECT"), "Welcome"},
                        {bStringHash("SMS_WELCOME_BODY"), "Hello"},
                        {bStringHash("ENGAGE_TIPS_AUTO_BODY"), "Tip"}};
    LanguageTableFixture table(language);
    ASSERT_TRUE(table.Loaded());
    Mailbox().OnKey(1);
    ASSERT_EQ(Mailbox().Count, 3);
    struct Case
    {
        int Entry;
        const char *Subject;
        const char *Body;
    };
    const Case cases[] = {{0, "New ride", "A car is yours"}, {1, "Welcome", "Hello"}, {2, "", "Tip"}};
    for (const Case &c : cases)
    {
        // The buffers start non-empty, so the missing subject has to be written as an empty string
        // to pass.
        char subject[64] = "x", body[64] = "x";
        Mailbox().GetEntry(c.Entry)->GetSubject(subject, sizeof(subject));
        Mailbox().GetEntry(c.Entry)->GetBody(body, sizeof(body));
        EXPECT_STREQ(subject, c.Subject) << c.Entry;
        EXPECT_STREQ(body, c.Body) << c.Entry;
    }
}

TEST_F(SMSMailboxTest, MagazineTaskTextsAlternateAndTakeTheSubjectTitle)
{
    Data.AddMessage("SMS_MAG_A", 0, 0, 0);
    Data.AddMessage("SMS_MAG_B", 0, 0, 0);
    Data.AddMessage("SMS_MAG_C", 0, 0, 0);
    CareerShowcaseItem &item = Data.AddItem("DEMO_MAGAZINE", 0, 1);
    // The item holds just the hash of COVER_CAR, yet the entry's argument has to be the hash of
    // COVER_CAR_TITLE.
    item.SubjectKey = bStringHash("COVER_CAR");
    const char *messages[3] = {"SMS_MAG_A", "SMS_MAG_B", "SMS_MAG_C"};
    for (const char *name : messages)
        Data.AddTask(name, 0, 0, 0).SMSKey = bStringHash(name);
    // The tasks are linked to the magazine before Load; this link is what gives their messages the
    // magazine texts.
    for (CareerTaskRecord &task : Data.Tasks)
        task.ShowcaseKey = bStringHash("DEMO_MAGAZINE");
    Load();
    LanguageDesc language;
    language.Strings = {{bStringHash("SMS_MAG_GENERIC_SUBJ_1"), "Look: %s %d%%"},
                        {bStringHash("COVER_CAR_TITLE"), "The Cover"}};
    LanguageTableFixture table(language);
    // Two numbered texts take turns, so the third message is back at 1.
    const int expected[3] = {1, 2, 1};
    for (int i = 0; i < 3; i++)
    {
        const SMSMailboxEntry *entry = Mailbox().AddTaskMessage(&Data.Tasks[i]);
        ASSERT_NE(entry, nullptr) << i;
        char label[32];
        snprintf(label, sizeof(label), "SMS_MAG_GENERIC_BODY_%d", expected[i]);
        // Only the keys are compared, so most of these texts need not exist in the language table.
        EXPECT_EQ((uint32_t)entry->BodyKey, bStringHash(label)) << i;
        snprintf(label, sizeof(label), "SMS_MAG_GENERIC_SUBJ_%d", expected[i]);
        EXPECT_EQ((uint32_t)entry->SubjectKey, bStringHash(label)) << i;
        EXPECT_EQ((uint32_t)entry->ArgumentKey, bStringHash("COVER_CAR_TITLE")) << i;
    }
    // The text is not treated as a printf format: %d and %% come out as they stand.
    char subject[64];
    Mailbox().GetEntry(0)->GetSubject(subject, sizeof(subject));
    EXPECT_STREQ(subject, "Look: The Cover %d%%") << "only the first %s is filled in";
}

TEST_F(SMSMailboxTest, PerformanceAndVisualTaskTextsShareOneCounter)
{
    struct Case
    {
        const char *Name;
        int Kind;
        int Category;
        const char *Body;
        uint32_t Argument;
    };
    // The number in the name rises by one with each message, whether performance or visual, so the
    // visual ones get 2 and 4. Kind 5 has no generic text and keeps key 0. Of the two visual
    // categories, 12 gives an argument text and 40 gives none.
    const Case cases[] = {
        {"SMS_PERF_A", 2, 0, "SMS_PERF_GENERIC_1_BODY", 0},
        {"SMS_VIS_A", 1, 12, "SMS_VISUAL_GENERIC_2_BODY", 0xbb034ea6u},
        {"SMS_PERF_B", 2, 0, "SMS_PERF_GENERIC_3_BODY", 0},
        {"SMS_VIS_B", 1, 40, "SMS_VISUAL_GENERIC_4_BODY", 0},
        {"SMS_OTHER", 5, 0, nullptr, 0},
    };
    for (const Case &c : cases)
    {
        Data.AddMessage(c.Name, 0, 0, 0);
        CareerTaskRecord &task = Data.AddTask(c.Name, 0, 0, 0);
        task.SMSKey = bStringHash(c.Name);
        task.MessageKind = (uint8_t)c.Kind;
        task.Categories[0] = (uint8_t)c.Category;
    }
    Load();
    for (size_t i = 0; i < Data.Tasks.size(); i++)
    {
        const SMSMailboxEntry *entry = Mailbox().AddTaskMessage(&Data.Tasks[i]);
        ASSERT_NE(entry, nullptr);
        // Key 0 stands for no generic body.
        EXPECT_EQ((uint32_t)entry->BodyKey, cases[i].Body != nullptr ? bStringHash(cases[i].Body) : 0u) << i;
        EXPECT_EQ((uint32_t)entry->ArgumentKey, cases[i].Argument) << i;
    }
}

TEST_F(SMSMailboxTest, AZoneMessagePaysItsCashOnce)
{
    Data.AddMessage("SMS_ZONE_CASH", SMS_TRIGGER_ZONE, 0x2222, 750);
    Load();
    TrackPathZone zone = {};
    zone.Type = ZONE_SMS_TRIGGER;
    zone.Key = 0x2222;
    // Same type, different key: the key alone decides whether a message is pending.
    TrackPathZone other = zone;
    other.Key = 0x3333;
    // Cash is compared with its value after Load, so the test does not depend on the starting
    // amount.
    const int cash = TheCareerSaveData.Cash;
    EXPECT_TRUE(Mailbox().IsZoneMessagePending(&zone));
    EXPECT_FALSE(Mailbox().IsZoneMessagePending(&other));
    TheCareerSaveData.OnZoneEntered(&zone);
    EXPECT_EQ(TheCareerSaveData.Cash, cash + 750);
    EXPECT_FALSE(Mailbox().IsZoneMessagePending(&zone));
    // The message is already in the mailbox, so it is not added again, and the cash comes only
    // with an added message.
    TheCareerSaveData.OnZoneEntered(&zone);
    TheCareerSaveData.OnZoneEntered(&other);
    EXPECT_EQ(TheCareerSaveData.Cash, cash + 750) << "paid once";
    EXPECT_EQ(Mailbox().Count, 1);
}

TEST_F(SMSMailboxTest, TriggersMatchTheirKeysAndStageCounts)
{
    Data.AddMessage("SMS_WON_A", SMS_TRIGGER_EVENT_WON, 0x10, 0);
    // For a won event both numbers of a message are matched as keys. Event 0x10 therefore brings
    // SMS_WON_A through the first and SMS_WON_B through the second.
    Data.AddMessage("SMS_WON_B", SMS_TRIGGER_EVENT_WON, 0, 0x10);
    // The stage sits in the upper 16 bits and the wins needed in the lower: stage 1, two wins.
    Data.AddMessage("SMS_TWO_WINS", SMS_TRIGGER_REGULAR_WINS, (1 << 16) | 2, 0);
    Data.AddMessage("SMS_SHOP", SMS_TRIGGER_SHOP, 0x20, 0);
    Data.AddMessage("SMS_ANY_SHOP", SMS_TRIGGER_ANY_SHOP, 0, 0);
    Data.AddMessage("SMS_LATE", SMS_TRIGGER_PLAY_TIME, 100, 0);
    Data.AddMessage("SMS_BONUS", SMS_TRIGGER_BONUS_SET, 0, 0);
    Data.AddMessage("SMS_NO_BONUS", SMS_TRIGGER_BONUS_CLEAR, 0, 0);
    Load();
    struct Case
    {
        // A plain function pointer suffices because the lambdas capture nothing; they reach the
        // mailbox through a static method.
        void (*Fire)();
        const char *Arrives;
        int Count;
    };
    // The cases run in order on one mailbox, so Count is the running total. One filled race slot
    // in stage 1 brings nothing, the second brings SMS_TWO_WINS; event 0x99 matches no key, so
    // only the stage count can be the cause. Shop 0x21 brings just the any-shop message, and shop
    // 0x20 then adds its own without repeating that one. A play time of exactly 100 is not enough.
    const Case cases[] = {
        {[] { Mailbox().OnEventWon(0x99); }, nullptr, 0},
        {[] { Mailbox().OnEventWon(0x10); }, "SMS_WON_B", 2},
        {[] { TheCareerSaveData.Stages[1].RegularRaces[0] = 1; Mailbox().OnEventWon(0x99); }, nullptr, 2},
        {[] { TheCareerSaveData.Stages[1].RegularRaces[1] = 2; Mailbox().OnEventWon(0x99); }, "SMS_TWO_WINS", 3},
        {[] { Mailbox().OnShopEntered(0x21); }, "SMS_ANY_SHOP", 4},
        {[] { Mailbox().OnShopEntered(0x20); }, "SMS_SHOP", 5},
        {[] { Mailbox().OnPlayTime(100.0f); }, nullptr, 5},
        {[] { Mailbox().OnPlayTime(100.5f); }, "SMS_LATE", 6},
        {[] { Mailbox().OnStageBonus(false); }, "SMS_NO_BONUS", 7},
        {[] { Mailbox().OnStageBonus(true); }, "SMS_BONUS", 8},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        cases[i].Fire();
        // The exact count also shows that no other message arrived with the expected one.
        EXPECT_EQ(Mailbox().Count, cases[i].Count) << i;
        if (cases[i].Arrives != nullptr)
            EXPECT_GE(Mailbox().Find(Message(cases[i].Arrives)), 0) << i;
    }
}

TEST_F(SMSMailboxTest, DoneCoversAreCountedByKind)
{
    // Kinds 1 and 3 count together as magazines, 2 and 4 together as the other group. With the
    // first four done, each group has two.
    const int kinds[5] = {1, 3, 2, 4, 1};
    const char *names[5] = {"MAG_A", "MAG_B", "SHOW_A", "SHOW_B", "MAG_OPEN"};
    for (int i = 0; i < 5; i++)
        Data.AddItem(names[i], 0, kinds[i]);
    Load();
    for (int i = 0; i < 4; i++)
        Complete(names[i]);
    // An open offer has an entry in the career but is not done, so it must not count until
    // Complete below.
    TheCareerSaveData.FindOrAddEventEntry(bStringHash("MAG_OPEN"))->OfferState = CAREER_OFFER_OPEN;
    EXPECT_EQ(CountDoneShowcaseItems(1), 2);
    EXPECT_EQ(CountDoneShowcaseItems(2), 2);
    EXPECT_EQ(CountDoneShowcaseItems(0), 2);
    Complete("MAG_OPEN");
    EXPECT_EQ(CountDoneShowcaseItems(1), 3);
}

// A speech sink that is busy while told so and records nothing else.
class BusySink : public SpeechCueSink
{
  public:
    void Post(const SpeechCue &) override {}
    bool IsPlaying() const override { return Busy; }
    // Nothing is ever queued, so playing speech is the only thing that can hold the intro back.
    bool IsQueued() const override { return false; }
    bool Busy = false;
};

// The lambdas stored in the map links capture nothing, so what they note down has to live outside
// the test.
static uint32_t sTarget;
static int sRebuilds;

TEST_F(SMSMailboxTest, TheIntroWaitsItsStepsThenForSpeechAndTheReadFlags)
{
    Data.AddMessage("SMS_INSTRUCTION", 0, 0, 0);
    Load();
    sTarget = 0;
    sRebuilds = 0;
    gCareerMapLinks.SetNavigationTarget = [](uint32_t hash) { sTarget = hash; };
    gCareerMapLinks.RebuildMarkers = [] { sRebuilds++; };
    BusySink sink;
    SetSpeechCueSink(&sink);
    CareerIntro::Start();
    EXPECT_EQ(TheCareerSaveData.IntroState, 1);
    EXPECT_TRUE(CareerIntro::IsRunning());
    // The first update moves on at once and its time, 1000, becomes the start of the wait: 9000 -
    // 1000 is exactly 8000, and 9001 is the first value past it.
    CareerIntro::Update(1000);
    EXPECT_EQ(TheCareerSaveData.IntroState, 2);
    CareerIntro::Update(9000);
    EXPECT_EQ(TheCareerSaveData.IntroState, 2) << "exactly 8000 ticks is not more than 8000";
    CareerIntro::Update(9001);
    EXPECT_EQ(TheCareerSaveData.IntroState, 3);
    sink.Busy = true;
    CareerIntro::Update(20000);
    EXPECT_EQ(TheCareerSaveData.IntroState, 3) << "waits for idle speech";
    sink.Busy = false;
    // One update goes from 3 straight to 5 and adds the instruction message on the way.
    CareerIntro::Update(20001);
    EXPECT_EQ(TheCareerSaveData.IntroState, 5);
    EXPECT_EQ(Mailbox().Count, 1) << "the instruction arrives";
    CareerIntro::Update(40000);
    EXPECT_EQ(TheCareerSaveData.IntroState, 5) << "neither flag set";
    // Reading the message during the intro sets the first of the two flags that state 5 waits for.
    EXPECT_EQ(Mailbox().MarkRead(Mailbox().GetEntry(0)), bStringHash("SMS_INSTRUCTION"));
    EXPECT_EQ(TheCareerSaveData.IntroMessageRead, 1);
    CareerIntro::Update(40001);
    EXPECT_EQ(TheCareerSaveData.IntroState, 5) << "the second flag still clear";
    // Set by hand, as nothing in this test does what would raise it.
    TheCareerSaveData.IntroFlag2 = 1;
    CareerIntro::Update(40002);
    EXPECT_EQ(TheCareerSaveData.IntroState, 6);
    // 48003 - 40002 = 8001 ticks, just over the wait; 56004 repeats the same step from 48003.
    CareerIntro::Update(48003);
    EXPECT_EQ(TheCareerSaveData.IntroState, 7);
    EXPECT_EQ(sTarget, bStringHash("DDAY_EVENT_A"));
    CareerIntro::Update(56004);
    EXPECT_EQ(TheCareerSaveData.IntroState, 8);
    // Cleared so that the last step has to set the target a second time to pass.
    sTarget = 0;
    CareerIntro::Update(56005);
    EXPECT_EQ(TheCareerSaveData.IntroState, CAREER_INTRO_DONE);
    EXPECT_FALSE(CareerIntro::IsRunning());
    EXPECT_EQ(sTarget, bStringHash("DDAY_EVENT_A"));
    // One rebuild for each of the two times the target was set.
    EXPECT_EQ(sRebuilds, 2);
    EXPECT_EQ(Mailbox().Count, 1) << "the instruction is added once";
    // Finishing an intro that is already done must not deliver the instruction again.
    CareerIntro::Finish();
    EXPECT_EQ(Mailbox().Count, 1);
}

} // namespace
