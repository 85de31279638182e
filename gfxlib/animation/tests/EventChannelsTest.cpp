// Timed events (types 1 and 24) fired between two times, across loops and
// again at one time; packed fields; state records stepped by key (type 16).
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/EventChannels.h"
#include "gfxlib/animation/StateChannel.h"

using namespace ZJGL;

namespace
{

// Records the times of the events it gets, or of a packed event its fields.
class Recorder : public AnimEventHandler
{
public:
    // What the pointers mean depends on the kind of channel. A packed event arrives as an
    // UnpackedEvent whose own Payload is the payload pointer, and the caller's context is inside
    // it. For a plain event the payload pointer is the caller's context itself.
    void Handle(float time, const void *event, const void *payload) override
    {
        Calls++;
        LastTime = time;
        if (Packed)
        {
            const UnpackedEvent *e = (const UnpackedEvent *)event;
            Times.push_back(e->Time);
            const PackedEventPayload *p = (const PackedEventPayload *)payload;
            EXPECT_EQ(&e->Payload, p);
            // The fields are copied during the call, so the tests can look at them after
            // FireEvents has returned.
            Fields.assign(p->Fields, p->Fields + p->FieldCount);
            Word = p->Word;
            Context = p->Context;
        }
        else
        {
            Times.push_back(((const EventRecord *)event)->Time);
            Context = const_cast<void *>(payload);
        }
    }
    // Handing out the times also clears them, so each check sees only the events fired since the
    // last one. The other fields keep their last values.
    std::vector<float> Take()
    {
        std::vector<float> t = Times;
        Times.clear();
        return t;
    }

    bool Packed = false;
    int Calls = 0;
    float LastTime = 0;
    std::vector<float> Times;
    std::vector<int32_t> Fields;
    uint16_t Word = 0;
    void *Context = nullptr;
};

using EventTest = ClipTest;

TEST_F(EventTest, EventsFireWhenTheirTimeIsCrossedAcrossLoopsAndAgainAtOneTime)
{
    AnimImageWriter w;
    // Each event gives its index in the handler table, its time and its data words.
    AnimChannel *c = Load(&w, w.AddEventChannel({{0, 1, {11, 12}}, {0, 2, {21, 22}}, {0, 3, {31, 32}}}));
    ASSERT_NE(c, nullptr);
    Recorder r;
    AnimEventHandler *table[1] = {&r};
    const AnimEventHandlers handlers = {table, 1};
    int context;
    // The start of a span is excluded and its end included, so 0 to 2 fires 1 and 2, and 2 to 2.5
    // does not fire 2 again. A second time below the first means a loop: 2.5 to 0.5 fires what
    // follows 2.5, then what comes up to 0.5. Two equal times fire the events at exactly that
    // time, so 2 to 2 fires 2 and 5 to 5 nothing.
    const struct
    {
        float T0, T1;
        std::vector<float> Fired;
    } steps[] = {{0, 2, {1, 2}}, {2, 2.5f, {}}, {2.5f, 0.5f, {3}}, {2, 2, {2}}, {5, 5, {}}, {0.5f, 1, {1}}};
    for (const auto &s : steps)
    {
        EXPECT_TRUE(c->FireEvents(s.T0, s.T1, &handlers, &context));
        EXPECT_EQ(r.Take(), s.Fired) << s.T0 << " to " << s.T1;
    }
    EXPECT_EQ(r.Context, &context);
    EXPECT_EQ(r.LastTime, 1.0f); // handlers get the second time

    // A range evaluation fires through the output's handler table, with no context.
    AnimPose pose = {nullptr, 0, &handlers, nullptr};
    c->EvaluateRange(1, 3, &pose);
    EXPECT_EQ(r.Take(), (std::vector<float>{2, 3}));
    // The steps above left &context here, so null shows that the handler was called again and
    // given no context.
    EXPECT_EQ(r.Context, nullptr);
    float length;
    // An event channel reports no length, so the variable must not be read.
    EXPECT_FALSE(c->GetLength(&length));
}

TEST_F(EventTest, HandlersOutsideTheTableOrNullAreSkippedAndNoEventsFireNothing)
{
    AnimImageWriter w;
    // With the two-entry table below, index 1 finds a null entry and index 5 lies past the end.
    // Just the event at time 3 reaches the recorder, and the skipped ones do not stop it.
    const int few = w.AddEventChannel({{1, 1, {}}, {5, 2, {}}, {0, 3, {}}});
    const int none = w.AddEventChannel({});
    AddGroupClip(&w, {few, none});
    LoadedImage image(w.Build());
    AnimChannel *clip = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(clip, nullptr);
    Recorder r;
    AnimEventHandler *table[2] = {&r, nullptr};
    const AnimEventHandlers handlers = {table, 2};
    EXPECT_TRUE(clip->FireEvents(0, 10, &handlers, nullptr));
    EXPECT_EQ(r.Take(), (std::vector<float>{3}));
    EXPECT_TRUE(ChildOf(clip, 1)->FireEvents(0, 10, &handlers, nullptr));
    // Equal times take the path that looks for events at one exact time, which must cope with an
    // empty list as well.
    EXPECT_TRUE(ChildOf(clip, 1)->FireEvents(10, 10, &handlers, nullptr));
    EXPECT_TRUE(ChildOf(clip, 0)->FireEvents(0, 10, nullptr, nullptr));
    EXPECT_EQ(r.Calls, 1);
    DestroyAnimChannel(clip);
}

TEST(PackedBits, AFieldTakesTheBitsLeftInEachByteLowestFirst)
{
    // A 12-bit field at bit 6: 2 bits of byte 0 (the top two: 3), 8 of byte 1,
    // the lowest 2 of byte 2 (2).
    const uint8_t stream[5] = {0xC0, 0xA5, 0xFE, 0x12, 0x34};
    uint32_t bit = 6;
    // Later bytes land above the bits already read: 3, then 0xA5 shifted by 2, then 2 shifted by
    // 10, which makes 0xA97.
    EXPECT_EQ(ReadPackedBits(stream, &bit, 12), 0x2u << 10 | 0xA5u << 2 | 0x3u);
    EXPECT_EQ(bit, 18u);
    bit = 0;
    EXPECT_EQ(ReadPackedBits(stream, &bit, 40), 0x12FEA5C0u); // bits past 32 are dropped
    // The position moves by the full 40 bits although the value keeps 32, so a field that follows
    // would still start at the right bit.
    EXPECT_EQ(bit, 40u);
}

TEST_F(EventTest, PackedEventsUnpackTheirFieldsWithBiases)
{
    AnimImageWriter w;
    // A kind holds its handler index, its word, the bit width of each field and the bias added to
    // each. With a bias of -100 the 12-bit field holds 1000 as 1100 and -100 as 0, so an unsigned
    // field can give negative values.
    const std::vector<PackedEventKindDesc> kinds = {{0, 77, {3, 12, 1}, {0, -100, 0}}, {0, 88, {}, {}}};
    AnimChannel *c =
        Load(&w, w.AddPackedEventChannel(kinds, {{0, 1.0f, {5, 1000, 1}}, {1, 2.0f, {}}, {0, 3.0f, {7, -100, 0}}}));
    ASSERT_NE(c, nullptr);
    Recorder r;
    r.Packed = true;
    AnimEventHandler *table[1] = {&r};
    const AnimEventHandlers handlers = {table, 1};
    int context;
    EXPECT_TRUE(c->FireEvents(0, 1.5f, &handlers, &context));
    EXPECT_EQ(r.Fields, (std::vector<int32_t>{5, 1000, 1}));
    EXPECT_EQ(r.Word, 77);
    EXPECT_EQ(r.Context, &context);
    EXPECT_TRUE(c->FireEvents(1.5f, 2.5f, &handlers, &context));
    // The second kind has no fields, so the handler is still called but with a field count of 0.
    EXPECT_TRUE(r.Fields.empty());
    EXPECT_EQ(r.Word, 88);
    EXPECT_TRUE(c->FireEvents(2.5f, 3.5f, &handlers, &context));
    EXPECT_EQ(r.Fields, (std::vector<int32_t>{7, -100, 0}));
    EXPECT_EQ(r.Take(), (std::vector<float>{1, 2, 3}));
}

TEST_F(EventTest, AKindOfMoreThan252FieldsIsNotFired)
{
    AnimImageWriter w;
    // 253 fields of one bit are one more than the limit. The channel loads and FireEvents answers
    // true; just the event is left out.
    PackedEventKindDesc big{0, 1, std::vector<uint8_t>(253, 1), {}};
    AnimChannel *c = Load(&w, w.AddPackedEventChannel({big}, {{0, 1.0f, std::vector<int32_t>(253, 1)}}));
    ASSERT_NE(c, nullptr);
    Recorder r;
    r.Packed = true;
    AnimEventHandler *table[1] = {&r};
    const AnimEventHandlers handlers = {table, 1};
    EXPECT_TRUE(c->FireEvents(0, 2, &handlers, nullptr));
    EXPECT_EQ(r.Calls, 0);
}

TEST(StateFields, DescriptorsReadBitsOrBytesAndStoreThemAtTheirOffsets)
{
    // 0x0801: one bit stored as 16 bits at offset 1; 0x6004: a byte stored as a
    // byte at 4; 0xC000: no read, the previous value stored as a byte at 0.
    const uint16_t fields[] = {0x0801, 0x6004, 0xC000};
    const uint8_t packed[] = {0x80, 0x5A};
    uint8_t record[ANIM_STATE_RECORD_SIZE];
    std::memset(record, 0xEE, sizeof(record));
    UnpackStateKey(fields, 3, packed, record);
    // Single bits are taken from the top of the byte, so 0x80 gives 1. The byte read that follows
    // starts at the next whole byte, which is why the key takes 2 bytes.
    EXPECT_EQ(record[1], 1);
    EXPECT_EQ(record[2], 0);
    EXPECT_EQ(record[4], 0x5A);
    EXPECT_EQ(record[0], 0x5A);
    EXPECT_EQ(record[3], 0xEE); // bytes no field writes stay
    EXPECT_EQ(StateKeyBytes(fields, 3), 2u);

    // Stores that would reach past the 80-byte record are dropped.
    const uint16_t edge[] = {StateField(STATE_READ_32, STATE_STORE_32, 78), StateField(STATE_READ_BYTE, STATE_STORE_16, 79),
                             StateField(STATE_READ_BYTE, STATE_STORE_BYTE, 79)};
    // A dropped store still uses up its input: the first field takes 1 to 4 and the second takes
    // 9, so the last one, which just fits at offset 79, gets 7.
    const uint8_t values[] = {1, 2, 3, 4, 9, 7};
    std::memset(record, 0xEE, sizeof(record));
    UnpackStateKey(edge, 3, values, record);
    EXPECT_EQ(record[78], 0xEE);
    EXPECT_EQ(record[79], 7);
}

TEST_F(EventTest, AStateChannelGivesTheKeyInForceAndFindsLaterKeysByTest)
{
    const std::vector<uint16_t> fields = {StateField(STATE_READ_BIT, STATE_STORE_BYTE, 0),
                                          StateField(STATE_READ_2_BITS, STATE_STORE_BYTE, 1),
                                          StateField(STATE_READ_16, STATE_STORE_32, 4)};
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddStateChannel(30, fields, {{0, {0, 2, 500}}, {10, {1, 3, 600}}, {20, {0, 1, 700}}}));
    ASSERT_NE(c, nullptr);
    // The key in force is the last one at or before the time, without blending: 19.5 still gives
    // the key at 10. Times before the first key give the first. The times jump back and forth, so
    // an answer must not depend on the one before.
    const struct
    {
        float Time;
        uint8_t Bit, Two;
        uint32_t Word;
    } cases[] = {{5, 0, 2, 500}, {25, 0, 1, 700}, {10, 1, 3, 600}, {-3, 0, 2, 500}, {19.5f, 1, 3, 600}};
    for (const auto &k : cases)
    {
        uint8_t record[ANIM_STATE_RECORD_SIZE] = {};
        ASSERT_TRUE(c->EvaluateState(k.Time, record));
        EXPECT_EQ(record[0], k.Bit) << k.Time;
        EXPECT_EQ(record[1], k.Two) << k.Time;
        uint32_t word;
        std::memcpy(&word, record + 4, 4);
        EXPECT_EQ(word, k.Word) << k.Time;
    }
    struct BitSet : AnimStatePredicate
    {
        bool Test(const uint8_t *record) const override { return record[0] == 1; }
    } bitSet;
    float time = -1;
    EXPECT_TRUE(c->FindStateTime(&bitSet, 0, &time));
    EXPECT_EQ(time, 10.0f);
    // The search starts after the given time, so the key at 10 itself does not count, and the key
    // at 20 has its bit clear.
    EXPECT_FALSE(c->FindStateTime(&bitSet, 10, &time));
    float length = 0;
    ASSERT_TRUE(c->GetLength(&length));
    // The length is the one given to the channel, not the time of its last key, 20.
    EXPECT_EQ(length, 30.0f);

    // Through the group, a range evaluation fills the output's state record.
    uint8_t record[ANIM_STATE_RECORD_SIZE] = {};
    AnimPose pose = {nullptr, 0, nullptr, record};
    // The state is taken at the second time: 12 falls under the key at 10, whose two-bit field is
    // 3.
    mClip->EvaluateRange(0, 12, &pose);
    EXPECT_EQ(record[1], 3);
}

TEST_F(EventTest, AStateChannelReadingPastItsKeyRecordIsRefused)
{
    AnimImageWriter w;
    const int channel = w.AddStateChannel(10, {StateField(STATE_READ_32, STATE_STORE_32, 0)}, {{0, {1}}, {5, {2}}});
    w.Data().PatchU8((size_t)channel + 9, 6); // a key record of 6 bytes cannot hold 4 + 4
    // The patch has to come before Build, so that the loaded image already holds the bad size when
    // it is checked.
    AddGroupClip(&w, {channel});
    LoadedImage image(w.Build());
    EXPECT_FALSE(AnimationBank::IsClipAccepted(image.Bank(), 0));
}

} // namespace
