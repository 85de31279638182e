/*
 * Pins the 12-byte message header: tag, code and length are written as four big-endian bytes each,
 * and lengths from 12 to 32768 are accepted.
 */
#include "net/lib/LobbyMessageHeader.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LobbyMessageHeaderTest, WritesTagCodeAndLengthBigEndian)
{
    LobbyMessageHeader header;
    LobbyMessageHeaderWrite(&header, LobbyTag("auth"), 0, 18);
    const uint8_t expected[12] = {0x61, 0x75, 0x74, 0x68, 0, 0, 0, 0, 0, 0, 0, 0x12};
    EXPECT_EQ(0, std::memcmp(&header, expected, sizeof expected));

    // Four different bytes in the length come back wrong if writer and reader disagree on byte
    // order; the code's equal bytes would hide it.
    LobbyMessageHeaderWrite(&header, LobbyTag("pers"), 0xFEFEFEFEu, 0x01020304u);
    EXPECT_EQ(LobbyTag("pers"), LobbyMessageHeaderTag(header));
    EXPECT_EQ(0xFEFEFEFEu, LobbyMessageHeaderCode(header));
    EXPECT_EQ(0x01020304u, LobbyMessageHeaderLength(header));
}

TEST(LobbyMessageHeaderTest, AcceptsLengthsFromTheHeaderAloneTo32768)
{
    const struct
    {
        uint32_t length;
        bool accepted;
    } cases[] = {{0, false}, {11, false}, {12, true}, {18, true}, {32768, true}, {32769, false}, {0xFFFFFFFFu, false}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(c.accepted, LobbyMessageLengthAccepted(c.length)) << c.length;
    }
}
