// Event tables and sentence building: table checks, alternative order by
// weight, conditions, argument masks and keys, the bank history, links
// between slots, table variables, repeats and the named call entries.
#include "medialib/speech/tests/SpeechFixture.h"

#include "medialib/speech/SpeechInternal.h"

#include <cstring>

namespace
{

// Answer ignores its arguments, so whatever a test puts here is the reply to each condition asked.
// It must be set before the request is served.
int32_t sAnswer;
int32_t Answer(uint32_t, int32_t, int32_t, uint8_t) { return sAnswer; }

struct SetCall
{
    int32_t Variable, Value;
};
// This outlives a single test, so a test that counts the calls has to clear it first.
std::vector<SetCall> sSets;
void RecordSet(uint32_t, int32_t variable, int32_t value, uint8_t) { sSets.push_back({variable, value}); }

} // namespace

TEST_F(SpeechTest, TablesAreCheckedAgainstTheirSize)
{
    ASSERT_GE(AddBank(Plain(1, 2)), 0);
    const std::vector<uint8_t> bytes = WriteSpeechTable(Table({Event({OneSlot(1), OneSlot(1)})})).Bytes();
    // Every cut short of the whole block leaves something outside it.
    for (size_t size = 0; size < bytes.size(); size++)
    {
        // A copy of its own, not just a smaller size given with the whole block, so the bytes past
        // the cut are really missing.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)size);
        EXPECT_EQ(SPCH_registertable(cut.data(), cut.size(), 0), 0) << size;
    }
    std::vector<uint8_t> badMarker = bytes;
    // Just the marker byte differs from a block that is otherwise whole, so nothing else can cause
    // the refusal.
    badMarker[1] = 18;
    EXPECT_EQ(SPCH_registertable(badMarker.data(), badMarker.size(), 0), 0);
    // The table itself is good and is refused for its kind of 8. It must leave nothing registered,
    // since the next line adds a table with the same identifying bytes and expects success.
    EXPECT_EQ(AddTable(Table({Event({OneSlot(1)})}), 8), 0);
    EXPECT_EQ(AddTable(Table({Event({OneSlot(1)})})), 1);
    EXPECT_EQ(AddTable(Table({Event({OneSlot(1)})})), 0);  // the same identifying bytes
}

TEST_F(SpeechTest, WeightsThreeAndOneTryTheFirstThreeTimesInFour)
{
    ASSERT_GE(AddBank(Plain(1, 4)), 0);
    ASSERT_GE(AddBank(Plain(2, 4)), 0);
    // A weight-0 alternative on bank 3 comes only after the weighted ones.
    ASSERT_GE(AddBank(Plain(3, 4)), 0);
    // The weight-0 alternative is listed first on purpose: taking them in table order would play
    // bank 3 and fail the last check.
    ASSERT_EQ(AddTable(Table({Event({OneSlot(3, 0), OneSlot(1, 3), OneSlot(2, 1)})})), 1);
    int first = 0, third = 0;
    const int builds = 4000;
    for (int i = 0; i < builds; i++)
    {
        ASSERT_EQ(Post(0), 1);
        ASSERT_EQ(SPCH_service(0), 1);
        // A play record holds a handle, not a bank id. SpchFindHandle turns it into a position in
        // BankEntries, and SpchU16 reads the id stored there.
        const int bank = SpchU16(BankEntries[SpchFindHandle(sPlayed.back().BankHandle)].Bank);
        first += bank == 1;
        third += bank == 3;
    }
    // The expected share is 3 / (3 + 1) = 0.75. Over 4000 builds the standard deviation is about
    // 0.007, so 0.02 allows nearly three of them.
    EXPECT_NEAR(first / (double)builds, 0.75, 0.02);
    // The alternative tried first can be played each time, so the build never gets down to weight
    // 0.
    EXPECT_EQ(third, 0);
}

TEST_F(SpeechTest, UnknownConditionsAreNotCompared)
{
    ASSERT_GE(AddBank(Plain(1, 2)), 0);
    SpeechAlternativeDesc needsTrue = OneSlot(1);
    // Condition 0 is the top bit. Care says that it is compared and Required that it must be true,
    // so an answer of 0 rules the alternative out, while -1 means unknown and lets it through.
    needsTrue.Required = 1u << 31;
    needsTrue.Care = 1u << 31;
    SpeechEventDesc event = Event({needsTrue});
    event.Conditions.push_back(SpeechConditionDesc{4, 0, 1});
    ASSERT_EQ(AddTable(Table({event})), 1);
    SPCH_setquery(Answer, nullptr);
    for (const auto &[answer, phrases] : std::vector<std::pair<int32_t, int>>{{-1, 1}, {0, 0}, {1, 1}})
    {
        sAnswer = answer;
        ASSERT_EQ(Post(0), 1);
        EXPECT_EQ(SPCH_service(0), phrases) << answer;
    }
}

TEST_F(SpeechTest, ArgumentMasksAndKeysSelectAlternatives)
{
    ASSERT_GE(AddBank(Plain(1, 2)), 0);
    ASSERT_GE(AddBank(Plain(2, 2)), 0);
    // Weight 31 against 0 puts this one first whenever its mask allows it, so bank 2 shows that
    // the mask refused. Argument 0x6 shares bit 0x4 with the mask and plays bank 1; 0x1 shares
    // nothing and falls to bank 2.
    SpeechAlternativeDesc masked = OneSlot(1, 31);
    masked.ArgumentMasks = {0x4};
    SpeechEventDesc event = Event({masked, OneSlot(2, 0)});
    event.ArgumentMaskArguments = {1};
    SpeechAlternativeDesc keyed = OneSlot(1);
    keyed.Key = 0x1;
    SpeechAlternativeDesc unkeyed = OneSlot(2);
    // The two weights are equal, so the key alone must decide. Argument 5 is not 0 and gives key
    // 1, which must also shut out the unkeyed alternative; argument 0 gives key 0 and leaves just
    // that one.
    SpeechEventDesc byKey = Event({keyed, unkeyed});
    byKey.Flags = SPCH_EVENT_ARGUMENT_KEYS;
    byKey.ArgumentCodes = 1;  // argument 1 counts when it is not 0
    ASSERT_EQ(AddTable(Table({event, byKey})), 1);
    auto bankOf = [&](uint16_t number, int32_t argument) {
        EXPECT_EQ(Post(number, {argument}), 1);
        EXPECT_EQ(SPCH_service(0), 1);
        return SpchU16(BankEntries[SpchFindHandle(sPlayed.back().BankHandle)].Bank);
    };
    EXPECT_EQ(bankOf(0, 0x6), 1);
    EXPECT_EQ(bankOf(0, 0x1), 2);
    EXPECT_EQ(bankOf(1, 5), 1);
    EXPECT_EQ(bankOf(1, 0), 2);
}

TEST_F(SpeechTest, HistoryRingKeepsRecentVariantsOut)
{
    // Every variant played: the one played longest ago comes back.
    SpeechBankDesc full = Plain(1, 3);
    full.HistorySize = 3;
    // The ring is listed oldest first. Playing 2 makes it the newest, leaving 0 as the oldest and
    // then 1, hence the expected order 2, 0, 1.
    full.History = {2, 0, 1};
    // Two of three played: only the third is offered.
    SpeechBankDesc partial = Plain(2, 3);
    partial.HistorySize = 2;
    partial.History = {0, 1};
    ASSERT_GE(AddBank(full), 0);
    ASSERT_GE(AddBank(partial), 0);
    ASSERT_EQ(AddTable(Table({Event({OneSlot(1)}), Event({OneSlot(2)})})), 1);
    std::vector<int> fromFull, fromPartial;
    for (int i = 0; i < 3; i++)
    {
        ASSERT_EQ(Post(0), 1);
        ASSERT_EQ(SPCH_service(0), 1);
        fromFull.push_back(Variant(sPlayed.back()));
    }
    ASSERT_EQ(Post(1), 1);
    ASSERT_EQ(SPCH_service(0), 1);
    fromPartial.push_back(Variant(sPlayed.back()));
    EXPECT_EQ(fromFull, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(fromPartial, (std::vector<int>{2}));
}

TEST_F(SpeechTest, ThirteenSlotsAndUnusableModesAreNeverChosen)
{
    ASSERT_GE(AddBank(Plain(1, 2)), 0);
    ASSERT_GE(AddBank(Plain(2, 2)), 0);
    SpeechAlternativeDesc thirteen = OneSlot(1, 31);
    // One slot is written but thirteen are claimed. The table still registers, so the alternative
    // has to be passed over when a sentence is built.
    thirteen.SlotCountOverride = 13;
    SpeechAlternativeDesc moded = OneSlot(1, 31);
    moded.Mode = 1;
    ASSERT_EQ(AddTable(Table({Event({thirteen, moded, OneSlot(2, 1)}), Event({thirteen})})), 1);
    // If the weight-31 alternatives took part, bank 2 would come first about once in 63 tries, so
    // forty rounds of it can't be luck.
    for (int i = 0; i < 40; i++)
    {
        ASSERT_EQ(Post(0), 1);
        ASSERT_EQ(SPCH_service(0), 1);
        EXPECT_EQ(SpchU16(BankEntries[SpchFindHandle(sPlayed.back().BankHandle)].Bank), 2);
    }
    // With no other alternative to fall back on, the request is accepted but plays nothing.
    ASSERT_EQ(Post(1), 1);
    EXPECT_EQ(SPCH_service(0), 0);
}

TEST_F(SpeechTest, LinkedSlotsAgreeAndUnsatisfiableLinksGiveUp)
{
    // Slot 0 writes its feature into link word 0; slot 1 must match it.
    SpeechBankDesc words = Plain(1, 8);
    ASSERT_GE(AddBank(words), 0);
    ASSERT_GE(AddBank(Plain(2, 8)), 0);
    SpeechAlternativeDesc linked;
    linked.LinkCount = 1;
    // Banks 1 and 2 both hold the features 0 to 7, one variant for each. Equal features therefore
    // mean equal variants, which is what the test compares. The 0x80 in both entries names link
    // word 0.
    SpeechSlotDesc reader{2, 0, 0, {SpeechEntryDesc{0xFFFFFFFFu, SPCH_SOURCE_MATCH, 255, 0x80}}};
    SpeechSlotDesc writer{1, 0, 0, {SpeechEntryDesc{0xFFFFFFFFu, SPCH_SOURCE_WRITE, 255, 0x80}}};
    linked.Slots = {reader, writer};  // the reader waits a pass for its link
    // Twelve slots whose last can never match: the writer offers 0..15, the
    // reader only 16..31.
    SpeechBankDesc low = Plain(3, 16), high = Plain(4, 16);
    for (int k = 0; k < 16; k++) high.Features[k][0] = (uint8_t)(16 + k);
    ASSERT_GE(AddBank(low), 0);
    ASSERT_GE(AddBank(high), 0);
    SpeechAlternativeDesc hopeless;
    hopeless.LinkCount = 1;
    hopeless.Slots.push_back(SpeechSlotDesc{3, 0, 0, {SpeechEntryDesc{0xFFFFFFFFu, SPCH_SOURCE_WRITE, 255, 0x80}}});
    // These ten slots take no part in the link but multiply the combinations: with the writer
    // there are 16 to the power 11, about 17 trillion. The build has to give up long before trying
    // them all.
    for (int s = 1; s < 11; s++) hopeless.Slots.push_back(SpeechSlotDesc{3, 0, 0, {SpeechEntryDesc{}}});
    hopeless.Slots.push_back(SpeechSlotDesc{4, 0, 0, {SpeechEntryDesc{0xFFFFFFFFu, SPCH_SOURCE_MATCH, 255, 0x80}}});
    // A link nobody writes never resolves.
    SpeechAlternativeDesc unwritten;
    unwritten.LinkCount = 1;
    unwritten.Slots.push_back(reader);
    ASSERT_EQ(AddTable(Table({Event({linked}), Event({hopeless}), Event({unwritten})})), 1);
    for (int i = 0; i < 20; i++)
    {
        ASSERT_EQ(Post(0), 1);
        // One sentence gives two records, so the last two in sPlayed belong to this request.
        ASSERT_EQ(SPCH_service(0), 2);
        const size_t n = sPlayed.size();
        EXPECT_EQ(Variant(sPlayed[n - 2]), Variant(sPlayed[n - 1]));
    }
    for (uint16_t event : {1, 2})
    {
        ASSERT_EQ(Post(event), 1);
        EXPECT_EQ(SPCH_service(0), 0) << event;
    }
}

TEST_F(SpeechTest, TableVariablesAndConditionVariablesAreWritten)
{
    ASSERT_GE(AddBank(Plain(1, 4)), 0);
    // Event 0 writes variant 3's feature into table variable 1 and sets
    // condition 0's variable after playing; event 1 only takes variants whose
    // feature equals table variable 1.
    SpeechAlternativeDesc write = OneSlot(1);
    // The mask leaves variant 3 alone, whose feature is 3. The 0 names the condition whose
    // variable is set, where other entries have 255, and the last 1 is the table variable.
    write.Slots[0].Entries[0] = SpeechEntryDesc{1u << 3, SPCH_SOURCE_WRITE, 0, 1};
    SpeechEventDesc writer = Event({write});
    writer.Conditions.push_back(SpeechConditionDesc{6, 1, 0});
    SpeechAlternativeDesc read = OneSlot(1);
    read.Slots[0].Entries[0] = SpeechEntryDesc{0xFFFFFFFFu, SPCH_SOURCE_MATCH, 255, 1};
    read.Slots[0].Argument = 1;
    SpeechTableDesc table = Table({writer, Event({read})});
    // Two variables are needed for index 1 to exist.
    table.VariableCount = 2;
    ASSERT_EQ(AddTable(table), 1);
    SPCH_setquery(nullptr, RecordSet);
    sSets.clear();
    ASSERT_EQ(Post(0, {42}), 1);
    ASSERT_EQ(SPCH_service(0), 1);
    // Condition 0 (kind 0) has argument 1, which no slot uses: only the
    // condition index of the entry writes.
    ASSERT_EQ(sSets.size(), 1u);
    EXPECT_EQ(sSets[0].Variable, 6);
    // The value is 8, the bit of variant 3, and neither its feature 3 nor the posted argument 42.
    EXPECT_EQ(sSets[0].Value, 1 << 3);
    for (int i = 0; i < 4; i++)
    {
        ASSERT_EQ(Post(1), 1);
        ASSERT_EQ(SPCH_service(0), 1);
        // The entry admits all four variants, so four matches in a row by chance would come once
        // in 256 runs. The variable must also last from one request to the next.
        EXPECT_EQ(Variant(sPlayed.back()), 3);
    }
}

TEST_F(SpeechTest, RepeatLimitAndFollowUps)
{
    ASSERT_GE(AddBank(Plain(1, 4)), 0);
    SpeechEventDesc twice = Event({OneSlot(1)});
    twice.RepeatMax = 2;
    SpeechEventDesc leads = Event({OneSlot(1)});
    leads.Flags = SPCH_EVENT_FOLLOW_UPS;
    leads.FollowUps = {3};
    // Follow-ups name events by their place in this list: 2 has priority 9 and 3, the follow-up of
    // event 1, has priority 1.
    ASSERT_EQ(AddTable(Table({twice, leads, Event({OneSlot(1)}, 9), Event({OneSlot(1)}, 1)})), 1);
    std::vector<int> phrases;
    for (int i = 0; i < 3; i++)
    {
        ASSERT_EQ(Post(0), 1);
        phrases.push_back(SPCH_service(0));
    }
    // The third request is still accepted by Post; the limit of two shows when it is served.
    EXPECT_EQ(phrases, (std::vector<int>{1, 1, 0}));
    // After event 1 its follow-up 3 goes before the higher priority 2.
    ASSERT_EQ(Post(1), 1);
    ASSERT_EQ(SPCH_service(0), 1);
    sNow++;
    SpeechEventDesc dummy;
    // Event 2 is posted first and has the higher priority, so just the follow-up rule can put
    // event 3 ahead of it.
    ASSERT_EQ(Post(2), 1);
    ASSERT_EQ(Post(3), 1);
    ASSERT_EQ(SPCH_service(0), 1);
    EXPECT_EQ(sPlayed.back().EventWord & 0xFFFF, 3u);
}

TEST_F(SpeechTest, NamedCallEntriesPostTheirEvents)
{
    ASSERT_GE(AddBank(Plain(1, 4)), 0);
    SpeechTableDesc table = Table({Event({OneSlot(1)}), Event({OneSlot(1)})});
    table.InterfaceId = 77;
    table.Calls = {{"SayFirst", 0}, {"SaySecond", 1}};
    ASSERT_EQ(AddTable(table), 1);
    CsisHandle handle;
    CsisInitHandle(&handle);
    // The interface id and the name must both agree with the table, and the hash must be that of
    // the same name.
    const CsisNameKey key{"SaySecond", 77, CsisNameHash("SaySecond")};
    ASSERT_EQ(CsisFindFunction(&handle, &key), CSIS_OK);
    SpchCallArguments arguments{1, {5}};
    ASSERT_EQ(CsisCall(&handle, &arguments), CSIS_OK);
    // The call only queues the event, as Post does; playing waits for SPCH_service.
    ASSERT_EQ(SPCH_pending(0), 1);
    ASSERT_EQ(SPCH_service(0), 1);
    // Bytes 1 and 2 are the defaults of Table, and the final 1 is the event that SaySecond is
    // mapped to.
    EXPECT_EQ(sPlayed.back().EventWord, SpchEventWord(1, 2, 1));
    // Shutting down withdraws the named entries, so a handle found earlier must report that it is
    // stale and not post. TearDown shuts down once more, so a second SPCH_shutdown in a row has to
    // be harmless.
    SPCH_shutdown();
    EXPECT_EQ(CsisCall(&handle, &arguments), CSIS_ERR_STALE);
}
