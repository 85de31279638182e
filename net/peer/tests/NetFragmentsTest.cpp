// Records cut into fragments and joined again, and the fragments a peer may
// not give: out of order, a changing count, too long a record, short data.
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "net/peer/NetFragments.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A record of `bits` bits whose bytes count up from a seed.
std::vector<uint8_t> MakeRecord(int bits, int seed)
{
    // The buffer is always a full message long and zero filled, so the unused bits after a partial
    // last byte are known when the joined copy is compared with it.
    std::vector<uint8_t> record(NET_MESSAGE_BYTES, 0);
    BitWriter w(record.data(), (int)record.size());
    // Each pass writes one byte, stepping the value by 13, and the last pass writes only the bits
    // left. A length of 1603 gives 200 whole bytes and then 3 bits.
    for (int left = bits, i = 0; left > 0; left -= 8, i++)
        w.WriteBits((uint32_t)(seed + i * 13), left >= 8 ? 8 : left);
    return record;
}

// One record length in bits and the bit length expected of each fragment, in sending order.
struct FragmentCase
{
    int Bits;
    std::vector<int> BitLengths;
};

TEST(NetFragmentsTest, RecordsAreCutIntoWhole95ByteFragmentsAndJoinedBackBitForBit)
{
    // A full fragment carries 95 bytes, which is 760 bits, and the last one takes the rest: 1603
    // is 760 + 760 + 83. An empty record still makes one fragment, of length 0. The largest
    // record, 8192 bits, needs ten full fragments and one of 592 bits.
    const FragmentCase cases[] = {
        {0, {0}},
        {95 * 8, {760}},
        {96 * 8, {760, 8}},
        {1603, {760, 760, 83}},
        {NET_MESSAGE_BYTES * 8, {760, 760, 760, 760, 760, 760, 760, 760, 760, 760, 592}},
    };
    // Taken before any list is filled, so the check at the end shows that both the sent and the
    // received lists gave all their nodes back.
    const int freeBefore = NetFragmentNodesFree();
    for (const FragmentCase &c : cases)
    {
        SCOPED_TRACE(c.Bits);
        const std::vector<uint8_t> record = MakeRecord(c.Bits, c.Bits);
        FragmentList sent;
        ASSERT_TRUE(NetFragmentMessage(NET_R_BI_DRIVERFINISH, record.data(), c.Bits, &sent));
        ASSERT_EQ(sent.Count(), (int)c.BitLengths.size());
        FragmentList received;
        int i = 0;
        for (FragmentNode *node = sent.First(); node != sent.End(); node = node->Next, i++)
        {
            // id, index, count, bit length (16), then the data bytes.
            EXPECT_EQ(node->Data[0], NET_R_BI_DRIVERFINISH);
            EXPECT_EQ(node->Data[1], i + 1);
            EXPECT_EQ(node->Data[2], (int)c.BitLengths.size());
            EXPECT_EQ(node->Data[3] << 8 | node->Data[4], c.BitLengths[i]);
            // Five header bytes come before the data, and a partial byte takes a whole one: 83
            // bits need 11 bytes, so that fragment is 16 bytes long.
            EXPECT_EQ(node->Bytes, 5 + (c.BitLengths[i] + 7) / 8);
            EXPECT_LE(node->Bytes, NET_FRAGMENT_MESSAGE_BYTES);
            BitReader r(node->Data, node->Bytes);
            uint32_t id;
            // The id is read off first because NetReceiveFragment expects the reader to stand at
            // the fragment index.
            r.ReadBits(&id, 8);
            const NetFragmentResult result = NetReceiveFragment(r, &received);
            EXPECT_EQ(result, i + 1 == (int)c.BitLengths.size() ? NET_FRAGMENT_COMPLETE : NET_FRAGMENT_MORE);
        }
        // The sent nodes go back before the join, so the record has to come from what the received
        // list holds itself.
        NetFreeFragments(&sent);
        uint8_t joined[NET_MESSAGE_BYTES];
        // Joining returns the record's length in bits and empties the list, which the next check
        // relies on.
        ASSERT_EQ(NetReassembleMessage(joined, &received), c.Bits);
        EXPECT_TRUE(received.IsEmpty());
        // The byte count is rounded up, so the padding bits of a partial last byte are compared
        // too.
        for (int b = 0; b < (c.Bits + 7) / 8; b++)
            ASSERT_EQ(joined[b], record[b]) << "byte " << b;
    }
    EXPECT_EQ(NetFragmentNodesFree(), freeBefore);
}

TEST(NetFragmentsTest, ARecordLongerThanAMessageBufferIsNotCut)
{
    // One byte more than a message holds, so the extra bit asked for below, bit 8193, lies inside
    // the source buffer.
    const std::vector<uint8_t> record(NET_MESSAGE_BYTES + 1, 0x55);
    FragmentList list;
    EXPECT_FALSE(NetFragmentMessage(NET_R_BI_CARDESCRIPTION, record.data(), NET_MESSAGE_BYTES * 8 + 1, &list));
    EXPECT_TRUE(list.IsEmpty());
}

struct Fragment
{
    // DataBytes stands apart from BitLength so that a case can carry less data than its header
    // declares.
    int Index, Count, BitLength, DataBytes;
};

struct RefusalCase
{
    const char *What;
    std::vector<Fragment> Fragments;  // the last one is refused, the ones before taken
};

std::vector<uint8_t> FragmentMessage(const Fragment &f)
{
    // The header has the layout the cutting test checks: id, index, count, then the bit length
    // with its high byte first.
    std::vector<uint8_t> m = {NET_R_BI_CARDESCRIPTION, (uint8_t)f.Index, (uint8_t)f.Count, (uint8_t)(f.BitLength >> 8),
                              (uint8_t)f.BitLength};
    for (int i = 0; i < f.DataBytes; i++)
        m.push_back((uint8_t)(i + 1));
    return m;
}

TEST(NetFragmentsTest, AFragmentThatDoesNotContinueTheListInOrderDropsTheList)
{
    // Each case breaks one rule. Twelve fragments are one more than the largest record needs; 94
    // bytes hold only 752 of the 760 bits declared; ten full fragments and one of 600 bits make
    // 8200 bits, 8 more than the buffer holds.
    const RefusalCase cases[] = {
        {"a list that starts past 1", {{2, 3, 760, 95}}},
        {"index 0", {{0, 3, 760, 95}}},
        {"index above the count", {{4, 3, 760, 95}}},
        {"count 0", {{1, 0, 0, 0}}},
        {"more fragments than a record needs", {{1, 12, 760, 95}}},
        {"an index skipped", {{1, 3, 760, 95}, {3, 3, 8, 1}}},
        {"an index repeated", {{1, 3, 760, 95}, {1, 3, 760, 95}}},
        {"the count changed", {{1, 3, 760, 95}, {2, 4, 760, 95}}},
        {"a short fragment before the last", {{1, 3, 700, 95}}},
        {"a last fragment over 95 bytes", {{1, 1, 768, 96}}},
        {"data shorter than its bit length", {{1, 2, 760, 94}}},
        {"a record past the message buffer",
         {{1, 11, 760, 95}, {2, 11, 760, 95}, {3, 11, 760, 95}, {4, 11, 760, 95}, {5, 11, 760, 95},
          {6, 11, 760, 95}, {7, 11, 760, 95}, {8, 11, 760, 95}, {9, 11, 760, 95}, {10, 11, 760, 95},
          {11, 11, 600, 75}}},
        {"no header", {{1, 1, 0, 0}}},
    };
    const int freeBefore = NetFragmentNodesFree();
    for (const RefusalCase &c : cases)
    {
        SCOPED_TRACE(c.What);
        FragmentList list;
        for (size_t i = 0; i < c.Fragments.size(); i++)
        {
            std::vector<uint8_t> m = FragmentMessage(c.Fragments[i]);
            // Cutting to 3 bytes leaves id, index and count but no bit length. The case is found
            // by its text, so the two strings must stay the same; uncut, this would be a valid
            // empty record in one fragment.
            if (std::string(c.What) == "no header") m.resize(3);
            BitReader r(m.data(), (int)m.size());
            uint32_t id;
            r.ReadBits(&id, 8);
            const NetFragmentResult result = NetReceiveFragment(r, &list);
            if (i + 1 < c.Fragments.size())
                ASSERT_EQ(result, NET_FRAGMENT_MORE);
            else
                EXPECT_EQ(result, NET_FRAGMENT_REFUSED);
        }
        // A refusal also discards the fragments taken before it, and their nodes return to the
        // store, so every case starts from the same free count.
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(NetFragmentNodesFree(), freeBefore);
    }
}

TEST(NetFragmentsTest, ThePeersOfAHostCannotRunTheNodeStoreDry)
{
    // Every list a host keeps, each one fragment short of complete: all fit.
    std::vector<FragmentList> lists(12);
    // Fragments 1 to 10 of 11 go into each of the 12 lists, so 120 fragments are held at once and
    // no list can complete.
    for (FragmentList &list : lists)
        for (int i = 1; i < NET_FRAGMENT_MAX_COUNT; i++)
        {
            const std::vector<uint8_t> m = FragmentMessage({i, NET_FRAGMENT_MAX_COUNT, 760, 95});
            BitReader r(m.data(), (int)m.size());
            uint32_t id;
            r.ReadBits(&id, 8);
            ASSERT_EQ(NetReceiveFragment(r, &list), NET_FRAGMENT_MORE);
        }
    // A record of the largest size can still be sent meanwhile.
    const std::vector<uint8_t> record = MakeRecord(NET_MESSAGE_BYTES * 8, 3);
    // The largest record takes 11 more nodes on top of those held by the unfinished lists.
    FragmentList out;
    EXPECT_TRUE(NetFragmentMessage(NET_R_BI_DRIVERFINISH, record.data(), NET_MESSAGE_BYTES * 8, &out));
    EXPECT_EQ(out.Count(), NET_FRAGMENT_MAX_COUNT);
}

} // namespace
