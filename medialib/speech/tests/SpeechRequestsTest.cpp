// Speech requests, banks and playing: the generator, probabilities, request
// rows and priorities, lifetimes, the order of serving, the bank registry and
// its checks, availability groups and the play records.
#include "medialib/speech/tests/SpeechFixture.h"

#include "medialib/speech/SpeechInternal.h"

#include <set>

TEST(SpeechRandomTest, SeedWordsAndSmallRanges)
{
    // The routine writes six words, so the array must hold six. Seed 0 pins the first of them and
    // seed 1 the last, 65537 + 1876900708 = 1876966245, which still fits in 32 bits.
    uint32_t words[6];
    SpchSeedWords(0, words);
    EXPECT_EQ(words[0], 0xF22D0E56u);
    SpchSeedWords(1, words);
    EXPECT_EQ(words[5], 65537u + 1876900708u);

    // Seeding again with the same value must replay the draws exactly. Tests below that seed twice
    // rest on this.
    SPCH_seed(7);
    std::vector<uint32_t> first;
    for (int i = 0; i < 8; i++) first.push_back(SPCH_next());
    SPCH_seed(7);
    for (int i = 0; i < 8; i++) EXPECT_EQ(SPCH_next(), first[i]);

    // A range of one has no other value to offer, so a key that avoids its recent values must
    // still give 0 here.
    for (int key : {-1, 0, 5})
        for (int i = 0; i < 50; i++) EXPECT_EQ(SPCH_random(1, key), 0);
}

TEST(SpeechRandomTest, KeyAvoidsItsRecentValuesAndMinusOneIgnoresThem)
{
    SPCH_seed(3);
    std::vector<int32_t> given;
    for (int i = 0; i < 300; i++)
    {
        const int32_t value = SPCH_random(4, 9);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 4);
        // n = 4 looks back at the key's last two values.
        if (given.size() >= 2) EXPECT_TRUE(value != given[given.size() - 1] && value != given[given.size() - 2]) << i;
        given.push_back(value);
        SPCH_random(4, 2);  // another key between does not count
    }
    // Plain draws repeat now and then.
    int repeats = 0, previous = -1;
    // With four values about a quarter of plain draws, some 75 of 300, equal the one before. The
    // bound of 30 leaves wide room, and previous starts at -1 so that the first draw can't count.
    for (int i = 0; i < 300; i++)
    {
        const int32_t value = SPCH_random(4, -1);
        repeats += value == previous;
        previous = value;
    }
    EXPECT_GT(repeats, 30);
}

TEST_F(SpeechTest, DataRates)
{
    // The last argument changes the result: 22050 * 16 / 8 is 44100 with 0 and a tenth of that
    // with 1. With 2 the line below works out as 22050 * 4 / 8 * 2 = 22050, divided by 7 = 3150.
    EXPECT_EQ(SPCH_datarate(22050, 16, 1), 4410);
    EXPECT_EQ(SPCH_datarate(22050, 4, 2), (22050 * 4 / 8 * 2) / 7);
    EXPECT_EQ(SPCH_datarate(22050, 16, 0), 44100);
}

TEST_F(SpeechTest, ProbabilityHundredAlwaysPassesZeroOnlyOnADrawOfZero)
{
    ASSERT_GE(AddBank(Plain(1, 4)), 0);
    SpeechEventDesc always = Event({OneSlot(1)});
    SpeechEventDesc never = Event({OneSlot(1)});
    never.Probability = 0;
    ASSERT_EQ(AddTable(Table({always, never})), 1);
    int zeroPosted = 0;
    for (int seed = 0; seed < 1000; seed++)
    {
        // This draw shows the test what the probability check in Post is going to see. The second
        // seeding rewinds the generator, so the check must take the first draw after it and draw
        // from the same range of 100.
        SPCH_seed(seed);
        const bool drawIsZero = SPCH_random(100, -1) == 0;
        SPCH_seed(seed);
        EXPECT_EQ(Post(1), drawIsZero ? 1 : 0) << seed;
        zeroPosted += drawIsZero;
        // Nothing is served in this loop, so stopping after each post keeps requests from piling
        // up over the thousand seeds.
        SPCH_stopall();
        EXPECT_EQ(Post(0), 1);
        SPCH_stopall();
    }
    // About ten of the thousand seeds should draw a zero. Without one, the loop would never have
    // shown that probability 0 can pass.
    EXPECT_GT(zeroPosted, 0);
}

TEST_F(SpeechTest, SameMillisecondRequestsAreNumberedAndServedInOrder)
{
    ASSERT_GE(AddBank(Plain(1, 4)), 0);
    ASSERT_EQ(AddTable(Table({Event({OneSlot(1)}), Event({OneSlot(1)})})), 1);
    // Event 1 goes first so that serving by event number instead of posting order would fail
    // below.
    ASSERT_EQ(Post(1), 1);
    ASSERT_EQ(Post(0), 1);
    std::vector<int> sequences;
    for (const SpchRow &row : gSpch.Rows)
        if (row.Active) sequences.push_back(row.Sequence);
    EXPECT_EQ(sequences, (std::vector<int>{0, 1}));
    EXPECT_EQ(SPCH_service(0), 1);
    EXPECT_EQ(SPCH_service(0), 1);
    ASSERT_EQ(sPlayed.size(), 2u);
    EXPECT_EQ(sPlayed[0].EventWord & 0xFFFF, 1u);
    EXPECT_EQ(sPlayed[1].EventWord & 0xFFFF, 0u);
    EXPECT_EQ(SPCH_pending(0), 0);
    // The next millisecond starts counting again.
    sNow++;
    // Both earlier requests have been served, so the row just posted is the one active row the
    // loop checks.
    ASSERT_EQ(Post(0), 1);
    for (const SpchRow &row : gSpch.Rows)
        if (row.Active) EXPECT_EQ(row.Sequence, 0);
}

TEST_F(SpeechTest, ALifetimeDropsARequestServedTooLate)
{
    ASSERT_GE(AddBank(Plain(1, 4)), 0);
    SpeechEventDesc event = Event({OneSlot(1)});
    event.Lifetime = 500;
    ASSERT_EQ(AddTable(Table({event})), 1);
    // The clock runs on between the rounds: the first request is posted at 1000 and served at
    // 1400, within its 500, the second posted at 1400 and served too late at 2000.
    for (const auto &[after, phrases] : std::vector<std::pair<uint32_t, int>>{{400, 1}, {600, 0}})
    {
        ASSERT_EQ(Post(0), 1);
        sNow += after;
        EXPECT_EQ(SPCH_service(0), phrases) << after;
        EXPECT_EQ(SPCH_pending(0), 0);
    }
}

TEST_F(SpeechTest, AFullTableRefusesALowerPriorityOfAnotherChannel)
{
    ASSERT_GE(AddBank(Plain(1, 4)), 0);
    // The last argument of AddTable is the channel that SPCH_pending counts by. Channel 0 fills
    // the rows at priority 7, and channel 1 then asks with 5.
    ASSERT_EQ(AddTable(Table({Event({OneSlot(1)}, 7)}, 1, 2), 0), 1);
    ASSERT_EQ(AddTable(Table({Event({OneSlot(1)}, 5)}, 1, 3), 1), 1);
    for (int i = 0; i < SPCH_ROWS; i++) ASSERT_EQ(Post(0, {}, 1, 2), 1);
    EXPECT_EQ(Post(0, {}, 1, 3), 0);
    EXPECT_EQ(SPCH_pending(1), 0);
    // A request of the busy channel with the same priority takes a row over.
    EXPECT_EQ(Post(0, {}, 1, 2), 1);
    // The count stays at SPCH_ROWS because the new request replaced one of its own channel.
    EXPECT_EQ(SPCH_pending(0), SPCH_ROWS);
}

TEST_F(SpeechTest, BankRegistryRefusesDuplicatesAndFindsBySubId)
{
    // Sorted, these stand as (3), (5, first sub-id), (5, 1), while handles follow the order of
    // registering. Bank b thus has position 2 but handle 1, and the two must not be mixed up when
    // indexing BankEntries.
    SpeechBankDesc a = Plain(5, 2), b = Plain(5, 2), c = Plain(3, 2);
    b.SubId = 1;
    EXPECT_EQ(AddBank(a), 0);
    EXPECT_EQ(AddBank(b), 1);
    EXPECT_EQ(AddBank(c), 2);
    EXPECT_EQ(AddBank(a), -1);
    // Sorted by id and sub-id; handles stay with their banks.
    EXPECT_EQ(SpchFindBankSub(5, 1), 2);
    EXPECT_EQ(BankEntries[SpchFindBankSub(5, 1)].Handle, 1);
    EXPECT_EQ(SpchFindBank(3), 0);
    EXPECT_EQ(SpchFindBank(4), -1);
}

TEST_F(SpeechTest, BankWhoseTablesPassItsSizeIsRefused)
{
    SpeechBankDesc groups = Plain(1, 9);
    groups.Groups = 3;
    SpeechBankDesc history = Plain(2, 9);
    history.HistorySize = 4;
    SpeechBankDesc copies = Plain(3, 9);
    copies.ArgumentLimit = 3;
    SpeechBankDesc backwards = Plain(4, 3);
    backwards.Starts = {0, 2, 1};
    // The first three banks each carry a different optional table and the last carries none. Their
    // ids differ, so the duplicate check can't be what refuses them.
    for (const SpeechBankDesc &desc : {groups, history, copies, Plain(5, 9)})
    {
        std::vector<uint8_t> bytes = WriteSpeechBank(desc).Bytes();
        // One byte short must fail and leave no entry behind, or the full block registered next
        // would be refused as a duplicate.
        EXPECT_EQ(SPCH_registerbank(bytes.data(), bytes.size() - 1), -1) << desc.Id;
        // A deque doesn't move its elements when it grows at the end, so the address of a
        // registered block holds until the fixture goes.
        Blocks.push_back(bytes);
        EXPECT_GE(SPCH_registerbank(Blocks.back().data(), bytes.size()), 0) << desc.Id;
    }
    // Variant 1 would start at unit 2 and end at unit 1.
    EXPECT_EQ(AddBank(backwards), -1);
    std::vector<uint8_t> header(11, 0);
    EXPECT_EQ(SPCH_registerbank(header.data(), header.size()), -1);
}

TEST_F(SpeechTest, GroupsOfTenInThreeWithSeedFourOfferFourToSix)
{
    // The second argument of SPCH_init has to be 4 here, where the fixture passes 0. The clock and
    // the bank memory are then set again, in the order SetUp uses.
    SPCH_shutdown();
    ASSERT_EQ(SPCH_init(Play, 4, 4410), 1);
    SPCH_interface()->Time = Now;
    SPCH_setbankmemory(16, BankEntries);
    SpeechBankDesc bank = Plain(1, 10);
    bank.Groups = 3;
    ASSERT_GE(AddBank(bank), 0);
    ASSERT_EQ(AddTable(Table({Event({OneSlot(1)})})), 1);
    std::set<int> played;
    for (int i = 0; i < 3; i++)
    {
        ASSERT_EQ(Post(0), 1);
        EXPECT_EQ(SPCH_service(0), 1);
        played.insert(Variant(sPlayed.back()));
    }
    // Three plays giving three different values also prove that no variant came twice.
    EXPECT_EQ(played, (std::set<int>{4, 5, 6}));
    // Each played variant leaves the group; with all gone nothing qualifies.
    ASSERT_EQ(Post(0), 1);
    EXPECT_EQ(SPCH_service(0), 0);
}

TEST_F(SpeechTest, PlayRecordsCarryRangesCopiesAndTheInterruptFlag)
{
    SpeechBankDesc bank = Plain(1, 3);
    bank.Unit = 1;  // 512-byte units
    bank.ArgumentLimit = 4;
    bank.SubId = 9;
    const int32_t handle = AddBank(bank);
    ASSERT_GE(handle, 0);
    SpeechAlternativeDesc copyOf = OneSlot(1);
    copyOf.Slots[0].Kind = 2;
    // Arguments count from 1 here, so this is the first value given to Post, and it chooses the
    // copy.
    copyOf.Slots[0].Argument = 1;
    copyOf.Slots[0].Entries[0].Mask = 1u << 2;  // variant 2 only
    SpeechEventDesc atOnce = Event({copyOf});
    atOnce.Flags = SPCH_EVENT_AT_ONCE;
    ASSERT_EQ(AddTable(Table({Event({copyOf}), atOnce})), 1);

    ASSERT_EQ(Post(0, {3}), 1);
    ASSERT_EQ(SPCH_service(0), 1);
    ASSERT_EQ(sPlayed.size(), 1u);
    EXPECT_EQ(sPlayed[0].BankHandle, handle);
    // Variant 2 starts at 2 * 512 = 1024. One copy spans 3 variants of 512, or 1536 bytes, so copy
    // 3 begins at 4608 and the sum is 5632.
    EXPECT_EQ(sPlayed[0].Offset, 2u * 512 + 3u * 3 * 512);
    EXPECT_EQ(sPlayed[0].Length, 512u);
    EXPECT_EQ(sPlayed[0].BankSubId, 9);
    EXPECT_EQ(sPlayed[0].TableByte9, 2);
    EXPECT_EQ(sPlayed[0].Interrupt, 0);
    // A copy at or beyond the limit is refused.
    ASSERT_EQ(Post(0, {4}), 1);
    // Post accepted the request; the argument is checked against the limit later, when it is
    // served.
    EXPECT_EQ(SPCH_service(0), 0);
    // Played at once when posted, first phrase interrupting.
    ASSERT_EQ(Post(1, {0}), 1);
    // No service call came in between, and the refused copy left no record, so the second record
    // comes from Post itself.
    ASSERT_EQ(sPlayed.size(), 2u);
    EXPECT_EQ(sPlayed[1].Interrupt, 1);
    EXPECT_EQ(SPCH_pending(0), 0);
}

TEST_F(SpeechTest, AnUnregisteredBankEndsTheSentenceSilently)
{
    ASSERT_GE(AddBank(Plain(1, 2)), 0);
    ASSERT_EQ(AddTable(Table({Event({OneSlot(1)})})), 1);
    ASSERT_EQ(Post(0), 1);
    // The sentence is built while the bank is still registered. Serving then has to notice for
    // itself that the bank has gone.
    ASSERT_EQ(SpchBuildSentence(gSpch.Rows[0].Request, 0), 1);
    SPCH_setbankmemory(16, BankEntries);  // the registry empties
    EXPECT_EQ(SPCH_service(0), 0);
    EXPECT_TRUE(sPlayed.empty());
}
