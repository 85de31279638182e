/*
 * Checks that lobby messages survive being written to a byte stream and read back in pieces. A
 * message is a 12-byte header plus its body, and the declared length counts both. The tests reset
 * the reader before each message, feed it bytes, advance by the count each feed returns and use
 * the state to tell a partial message from a complete or broken one.
 */
#include "server/LobbyFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The tag written first is replaced by the four raw characters of tag, which puts them in reading
// order, while length is passed on as given so that a test can declare an impossible size.
std::vector<uint8_t> Header(const char *tag, uint32_t code, uint32_t length)
{
    std::vector<uint8_t> bytes(12);
    LobbyMessageHeader header;
    LobbyMessageHeaderWrite(&header, LobbyTag("xxxx"), code, length);
    std::memcpy(bytes.data(), &header, 12);
    std::memcpy(bytes.data(), tag, 4);
    return bytes;
}

TEST(LobbyFrame, DeclaredLengthsOutsideTwelveTo32768BreakTheStream)
{
    struct Case
    {
        uint32_t Length;
        LobbyFrameState AfterHeader;
    };
    // 12 is a bare header and complete at once, while 13 still waits for one body byte. Even a
    // length that breaks the stream has its 12 header bytes consumed.
    const Case cases[] = {
        {11, LOBBY_FRAME_BROKEN},   {0, LOBBY_FRAME_BROKEN},          {12, LOBBY_FRAME_COMPLETE},
        {13, LOBBY_FRAME_PARTIAL},  {32768, LOBBY_FRAME_PARTIAL},     {32769, LOBBY_FRAME_BROKEN},
        {0xFFFFFFFF, LOBBY_FRAME_BROKEN},
    };
    auto reader = std::make_unique<LobbyFrameReader>();
    for (const Case &c : cases)
    {
        LobbyFrameReset(reader.get());
        const std::vector<uint8_t> header = Header("auth", 0, c.Length);
        LobbyFrameState state;
        EXPECT_EQ(LobbyFrameFeed(reader.get(), header.data(), 12, &state), 12u) << c.Length;
        EXPECT_EQ(state, c.AfterHeader) << c.Length;
    }
}

TEST(LobbyFrame, AMessageIsTakenWholeAcrossPiecesAndNeverPastItsEnd)
{
    std::vector<uint8_t> stream;
    ASSERT_TRUE(LobbyFrameAppend(&stream, LobbyTag("auth"), 0, "abcde"));
    ASSERT_EQ(stream.size(), 18u);
    const uint8_t expected[12] = {0x61, 0x75, 0x74, 0x68, 0, 0, 0, 0, 0, 0, 0, 0x12};
    EXPECT_EQ(std::memcmp(stream.data(), expected, 12), 0);
    // A null body adds nothing, not even a terminator: 18 + 12 = 30, whereas "abcde" took 12 + 5 +
    // 1.
    ASSERT_TRUE(LobbyFrameAppend(&stream, LobbyTag("pers"), LobbyTag("iper"), nullptr));
    ASSERT_EQ(stream.size(), 30u);

    auto reader = std::make_unique<LobbyFrameReader>();
    LobbyFrameReset(reader.get());
    LobbyFrameState state;
    size_t at = 0;
    // Three bytes at a time: the first message completes at its 18th byte.
    while (true)
    {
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
    EXPECT_EQ(LobbyFrameFeed(reader.get(), stream.data() + at, uint32_t(stream.size() - at), &state), 12u);
    ASSERT_EQ(state, LOBBY_FRAME_COMPLETE);
    EXPECT_EQ(LobbyFrameCode(reader.get()), LobbyTag("iper"));
    EXPECT_STREQ(LobbyFrameBody(reader.get()), "");
}

TEST(LobbyFrame, ABodyOfExactly32768BytesIsReadAndTerminated)
{
    std::vector<uint8_t> stream = Header("user", 0, 32768);
    // The stream holds no zero after the body, so strlen can give 32768 - 12 = 32756 only if the
    // reader terminates the text itself.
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
    // 12 header bytes, 32755 letters and a terminator make exactly 32768. One letter more is
    // refused, and the refusal must leave out at its old size.
    const std::string fits(32768 - 13, 'a');
    const std::string over(32768 - 12, 'a');
    EXPECT_TRUE(LobbyFrameAppend(&out, LobbyTag("onln"), 0, fits.c_str()));
    EXPECT_EQ(out.size(), 32768u);
    EXPECT_FALSE(LobbyFrameAppend(&out, LobbyTag("onln"), 0, over.c_str()));
    EXPECT_EQ(out.size(), 32768u);
}

} // namespace
