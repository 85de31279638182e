/*
 * Checks the reader that gathers one lobby message from a byte stream, and the append that builds
 * one. Bytes enter through LobbyFrameFeed, or by asking LobbyFrameSpace for room and reporting the
 * count to LobbyFrameCommit. The state stays partial until the declared length is held, then turns
 * complete, or broken on a bad length or count. The reader holds one message at a time and needs a
 * reset before the next.
 */
#include "net/lib/LobbyFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Writes a header with whatever length is asked for, including lengths the reader must refuse.
std::vector<uint8_t> Header(uint32_t tag, uint32_t code, uint32_t length)
{
    LobbyMessageHeader header;
    LobbyMessageHeaderWrite(&header, tag, code, length);
    const uint8_t *bytes = (const uint8_t *)&header;
    return std::vector<uint8_t>(bytes, bytes + sizeof(header));
}

// The declared length counts the 12-byte header itself. So 12 is a whole message with no body, 13
// still waits for one byte, and 11 cannot be true.
TEST(LobbyFrame, DeclaredLengthsOutsideTwelveTo32768BreakTheStream)
{
    struct Case
    {
        uint32_t Length;
        LobbyFrameState AfterHeader;
    };
    const Case cases[] = {
        {11, LOBBY_FRAME_BROKEN},   {0, LOBBY_FRAME_BROKEN},          {12, LOBBY_FRAME_COMPLETE},
        {13, LOBBY_FRAME_PARTIAL},  {32768, LOBBY_FRAME_PARTIAL},     {32769, LOBBY_FRAME_BROKEN},
        {0xFFFFFFFF, LOBBY_FRAME_BROKEN},
    };
    auto reader = std::make_unique<LobbyFrameReader>();
    for (const Case &c : cases)
    {
        LobbyFrameReset(reader.get());
        const std::vector<uint8_t> header = Header(LobbyTag("auth"), 0, c.Length);
        LobbyFrameState state;
        // The length is judged once the header is in, so all 12 bytes are taken even when it turns
        // out bad.
        EXPECT_EQ(LobbyFrameFeed(reader.get(), header.data(), 12, &state), 12u) << c.Length;
        EXPECT_EQ(state, c.AfterHeader) << c.Length;
        EXPECT_EQ(LobbyFrameDone(reader.get()), c.AfterHeader == LOBBY_FRAME_COMPLETE) << c.Length;
        if (c.AfterHeader != LOBBY_FRAME_BROKEN) continue;
        // A broken stream takes nothing more and never reads as done until a reset.
        const uint8_t more[4] = {1, 2, 3, 4};
        EXPECT_EQ(LobbyFrameFeed(reader.get(), more, 4, &state), 0u) << c.Length;
        EXPECT_EQ(state, LOBBY_FRAME_BROKEN) << c.Length;
        EXPECT_EQ(LobbyFrameCommit(reader.get(), 0), LOBBY_FRAME_BROKEN) << c.Length;
        EXPECT_FALSE(LobbyFrameDone(reader.get())) << c.Length;
    }
}

// A read that reports more bytes than the space asked for (a hostile or
// damaged recording played back, or more bytes committed to a message already
// whole) breaks the stream: the count is never added to what is held.
TEST(LobbyFrame, ACommitBeyondTheSpaceAskedForBreaksTheStream)
{
    struct Case
    {
        const char *Name;
        uint32_t Declared; // the length in the header fed first (0: no header)
        uint32_t Fed;      // bytes of that message fed before the commit
        uint32_t Count;    // the count committed
    };
    // Each count is larger than the space left. With 20 declared and 12 fed, 8 bytes are wanted
    // and 9 is one too many. In the wrapping case 5 + 0xFFFFFFFF comes to 4 in 32 bits, so a check
    // on the sum would let it through; the count itself must be compared with the space.
    const Case cases[] = {
        {"a header read claiming 13 bytes", 0, 0, 13},
        {"a body read claiming one byte more", 20, 12, 9},
        {"a byte more after a whole header-only message", 12, 12, 1},
        {"a byte more after a whole message", 20, 20, 1},
        {"a count that would wrap what is held", 20, 5, 0xFFFFFFFFu},
        {"a count past the buffer", 32768, 12, 40000},
    };
    auto reader = std::make_unique<LobbyFrameReader>();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        LobbyFrameReset(reader.get());
        std::vector<uint8_t> stream = Header(LobbyTag("auth"), 0, c.Declared != 0 ? c.Declared : 12);
        // Cuts the header short when fewer than 12 bytes are to be fed, or pads it with body bytes
        // when more are.
        stream.resize(c.Fed, 'x');
        LobbyFrameState state = LOBBY_FRAME_PARTIAL;
        ASSERT_EQ(LobbyFrameFeed(reader.get(), stream.data(), c.Fed, &state), c.Fed);
        uint32_t wanted = 0;
        LobbyFrameSpace(reader.get(), &wanted);
        // Makes sure the case really oversteps the space before the commit is judged.
        ASSERT_LT(wanted, c.Count);
        const uint32_t held = reader->Used;

        EXPECT_EQ(LobbyFrameCommit(reader.get(), c.Count), LOBBY_FRAME_BROKEN);
        EXPECT_EQ(reader->Used, held);
        EXPECT_FALSE(LobbyFrameDone(reader.get()));
        // Nothing more is taken until a reset, and then a message reads whole.
        const uint8_t more[4] = {1, 2, 3, 4};
        EXPECT_EQ(LobbyFrameFeed(reader.get(), more, 4, &state), 0u);
        EXPECT_EQ(state, LOBBY_FRAME_BROKEN);
        LobbyFrameReset(reader.get());
        std::vector<uint8_t> good;
        ASSERT_TRUE(LobbyFrameAppend(&good, LobbyTag("news"), 7, "ok"));
        EXPECT_EQ(LobbyFrameFeed(reader.get(), good.data(), (uint32_t)good.size(), &state), good.size());
        EXPECT_EQ(state, LOBBY_FRAME_COMPLETE);
        EXPECT_STREQ(LobbyFrameBody(reader.get()), "ok");
    }
}

TEST(LobbyFrame, AMessageIsTakenWholeAcrossPiecesAndNeverPastItsEnd)
{
    std::vector<uint8_t> stream;
    // 12 header bytes, 5 letters and the terminating zero make 18, or 0x12 in the last length
    // byte.
    ASSERT_TRUE(LobbyFrameAppend(&stream, LobbyTag("auth"), 0, "abcde"));
    ASSERT_EQ(stream.size(), 18u);
    const uint8_t expected[12] = {0x61, 0x75, 0x74, 0x68, 0, 0, 0, 0, 0, 0, 0, 0x12};
    EXPECT_EQ(std::memcmp(stream.data(), expected, 12), 0);
    // A null body adds no terminator either, so this message is the header alone: 18 + 12 = 30.
    ASSERT_TRUE(LobbyFrameAppend(&stream, LobbyTag("pers"), LobbyTag("iper"), nullptr));
    ASSERT_EQ(stream.size(), 30u);

    auto reader = std::make_unique<LobbyFrameReader>();
    LobbyFrameReset(reader.get());
    LobbyFrameState state;
    size_t at = 0;
    // Three bytes at a time: the first message completes at its 18th byte.
    while (true)
    {
        // 18 and 30 are both multiples of 3, so a fixed piece of 3 ends exactly on the message
        // boundary and does not run past the stream.
        const uint32_t used = LobbyFrameFeed(reader.get(), stream.data() + at, 3, &state);
        at += used;
        if (state != LOBBY_FRAME_PARTIAL) break;
        ASSERT_LT(at, stream.size());
    }
    ASSERT_EQ(state, LOBBY_FRAME_COMPLETE);
    EXPECT_EQ(at, 18u);
    EXPECT_EQ(LobbyFrameTag(reader.get()), LobbyTag("auth"));
    EXPECT_STREQ(LobbyFrameBody(reader.get()), "abcde");

    LobbyFrameReset(reader.get());
    // A complete message must be reset away first; the remaining 12 bytes then form the second
    // one.
    EXPECT_EQ(LobbyFrameFeed(reader.get(), stream.data() + at, uint32_t(stream.size() - at), &state), 12u);
    ASSERT_EQ(state, LOBBY_FRAME_COMPLETE);
    EXPECT_EQ(LobbyFrameCode(reader.get()), LobbyTag("iper"));
    EXPECT_STREQ(LobbyFrameBody(reader.get()), "");
}

// The body is 32768 - 12 = 32756 letters with no zero among them. The reader has to add its own
// terminator past the largest message, or strlen would run on.
TEST(LobbyFrame, ABodyOfExactly32768BytesIsReadAndTerminated)
{
    std::vector<uint8_t> stream = Header(LobbyTag("user"), 0, 32768);
    stream.resize(32768, 'x');
    auto reader = std::make_unique<LobbyFrameReader>();
    LobbyFrameReset(reader.get());
    LobbyFrameState state;
    EXPECT_EQ(LobbyFrameFeed(reader.get(), stream.data(), (uint32_t)stream.size(), &state), 32768u);
    ASSERT_EQ(state, LOBBY_FRAME_COMPLETE);
    EXPECT_EQ(std::strlen(LobbyFrameBody(reader.get())), 32756u);
}

TEST(LobbyFrame, AppendRefusesAMessageBeyond32768Bytes)
{
    std::vector<uint8_t> out;
    // 13 is the header plus the terminating zero, so this text fills the limit exactly and the
    // next, one letter longer, comes to 32769. A refusal must leave the bytes already in the
    // output as they were.
    const std::string fits(32768 - 13, 'a');
    const std::string over(32768 - 12, 'a');
    EXPECT_TRUE(LobbyFrameAppend(&out, LobbyTag("onln"), 0, fits.c_str()));
    EXPECT_EQ(out.size(), 32768u);
    EXPECT_FALSE(LobbyFrameAppend(&out, LobbyTag("onln"), 0, over.c_str()));
    EXPECT_EQ(out.size(), 32768u);
}

} // namespace
