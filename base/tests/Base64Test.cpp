#include "base/Base64.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Base64, EncodeKnownVectors)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"", ""}};
    for (const Case &c : cases)
    {
        char out[32];
        memset(out, 'X', sizeof(out));
        int n = bBase64Encode(c.in, (int)strlen(c.in), out, sizeof(out), 1);
        EXPECT_EQ(n, (int)strlen(c.out) + 1) << c.in;
        EXPECT_STREQ(out, c.out);
    }
    char out[8];
    EXPECT_EQ(bBase64Encode("f", 1, out, sizeof(out), 0), 4);
    EXPECT_EQ(bBase64Encode(nullptr, 3, out, sizeof(out), 1), 0);
}

TEST(Base64, EncodeWritesOnlyWholeGroupsThatFit)
{
    char out[6];
    memset(out, 'X', sizeof(out));
    // 6 bytes need 8 characters; only the first group fits, the length still counts both.
    EXPECT_EQ(bBase64Encode("foobar", 6, out, 6, 1), 9);
    EXPECT_EQ(memcmp(out, "Zm9v", 4), 0);
    EXPECT_EQ(out[4], '\0'); // the terminator fits behind what was written
    EXPECT_EQ(out[5], 'X');
}

TEST(Base64, RoundTripAllByteValues)
{
    uint8_t data[256];
    for (int i = 0; i < 256; i++)
        data[i] = (uint8_t)(255 - i);
    for (int len = 0; len <= 256; len += 37)
    {
        char text[400];
        int n = bBase64Encode(data, len, text, sizeof(text), 0);
        uint8_t back[256];
        EXPECT_EQ(bBase64Decode(text, n, back, sizeof(back)), len);
        EXPECT_EQ(memcmp(back, data, (size_t)len), 0);
    }
}

TEST(Base64, DecodeRefusals)
{
    uint8_t out[16];
    struct Case
    {
        const char *text;
        int result;
    } cases[] = {
        {"Zm9vYm", 0},       // length not a multiple of 4
        {"Zg==", 1},         // two '=' give one byte
        {"Zm8=", 2},
        {"Zm9v", 3},
        {"Zm9*", 0},         // outside the alphabet
        {"====", 0},         // padding only
        {"Z=g=", 0},         // '=' in the middle of a group
        {"Zg==Zm9v", 0},     // padding before the last group
    };
    for (const Case &c : cases)
        EXPECT_EQ(bBase64Decode(c.text, (int)strlen(c.text), out, sizeof(out)), c.result) << c.text;
    EXPECT_EQ(bBase64Decode(nullptr, 4, out, sizeof(out)), 0);

    // Bytes beyond the capacity are counted but not written.
    memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(bBase64Decode("Zm9vYmFy", 8, out, 4), 6);
    EXPECT_EQ(memcmp(out, "foob", 4), 0);
    EXPECT_EQ(out[4], 0xEE);
}
