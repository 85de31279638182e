#include "base/core/BigEndian.h"

#include <gtest/gtest.h>

// Numbers of 1 to 4 bytes go out and come back most significant byte first; other counts touch
// nothing and read 0.
TEST(BigEndianTest, WritesAndReadsOneToFourBytesMostSignificantFirst)
{
    const struct
    {
        int count;
        uint32_t value, read;
        uint8_t bytes[5];
    } cases[] = {
        {4, 0x61757468u, 0x61757468u, {0x61, 0x75, 0x74, 0x68, 0xEE}},
        {2, 0x12345678u, 0x5678u, {0x56, 0x78, 0xEE, 0xEE, 0xEE}},
        {1, 0x1FFu, 0xFFu, {0xFF, 0xEE, 0xEE, 0xEE, 0xEE}},
        {0, 0x12u, 0u, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {5, 0x12u, 0u, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto &c : cases)
    {
        uint8_t bytes[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        WriteBigEndianNumber(bytes, c.value, c.count);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(c.bytes[i], bytes[i]) << c.count << " byte " << i;
        EXPECT_EQ(c.read, ReadBigEndianNumber(bytes, c.count)) << c.count;
    }
}
