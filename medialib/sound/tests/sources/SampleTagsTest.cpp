// The sample tag lists and the "GSTR" header reader: element forms, values,
// and lists or headers whose bytes end early.
#include "medialib/sound/sources/SampleTags.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SampleTags, ElementsAndTheirValues)
{
    const std::vector<uint8_t> list = {0xFC, 0xFC, 0x05, 0x01, 0x80,             // tag 5: -128
                                       0x06, 0x02, 0x01, 0x02,                   // tag 6: 258
                                       0x07, 0x03, 0xFF, 0xFF, 0xFE,             // tag 7: -2
                                       0x08, 0xFF, 0x00, 0x00, 0x00, 0x05, 1, 2, 3, 4, 5, // long form: 5 bytes, no value
                                       0xFD, 0x09, 0x00, 0xFF, 0x0A, 0x01, 0x01};
    SndTagCursor c;
    StartSampleTags(&c, list.data(), (int)list.size());
    struct Expect
    {
        uint8_t Tag;
        uint32_t Length;
        uint8_t HasValue;
        int32_t Value;
    };
    const Expect expected[] = {{5, 1, 1, -128}, {6, 2, 1, 258}, {7, 3, 1, -2}, {8, 5, 0, 0}, {0xFD, 0, 0, 0}, {9, 0, 0, 0}};
    for (const Expect &e : expected)
    {
        ASSERT_TRUE(ReadSampleTag(&c)) << (int)e.Tag;
        EXPECT_EQ(c.Tag, e.Tag);
        EXPECT_EQ(c.Length, e.Length);
        EXPECT_EQ(c.HasValue, e.HasValue);
        EXPECT_EQ(c.Value, e.Value);
        if (e.Tag == 8) EXPECT_EQ(c.Payload, list.data() + 20);
    }
    EXPECT_FALSE(ReadSampleTag(&c)); // 0xFF ends the list; the element after it is not read
}

TEST(SampleTags, ElementsPastTheBytesEndTheList)
{
    const std::vector<std::vector<uint8_t>> lists = {
        {0x05},                         // no length byte
        {0x05, 0x04, 1, 2, 3},          // 4 bytes announced, 3 there
        {0x05, 0xFF, 0x00, 0x00},       // long length cut
        {0x05, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 1}, // a length far past the end
        {0xFC, 0xFC},                   // padding to the end
    };
    for (const auto &list : lists)
    {
        SndTagCursor c;
        StartSampleTags(&c, list.data(), (int)list.size());
        EXPECT_FALSE(ReadSampleTag(&c)) << list.size();
        EXPECT_LE(c.At, list.data() + list.size());
    }
}

TEST(SampleTags, GstrHeaderTakesItsTagsAndDefaults)
{
    std::vector<uint8_t> h = {'G', 'S', 'T', 'R', 0, 0, 0, 0,
                              130, 1, 2,               // two channels
                              132, 2, 0x56, 0x22,      // 22050 Hz
                              160, 1, 10,
                              160, 1, 23,              // the last element of a tag counts
                              133, 3, 0x01, 0x00, 0x00, // 65536 frames
                              20, 2, 0xAA, 0xBB,
                              20, 1, 0xCC,
                              0xFE,
                              133, 1, 5};             // after the end marker: not read
    SndSampleFormat format;
    SndSampleParams params;
    SndSampleData data;
    ASSERT_TRUE(ReadGstrHeader(h.data(), (int)h.size(), &format, &params, &data));
    EXPECT_EQ(format.Channels, 2);
    EXPECT_EQ(format.SampleRate, 22050);
    EXPECT_EQ(format.Codec, 23);
    EXPECT_EQ(data.LengthFrames, 65536);
    EXPECT_EQ(params.Fixed[0], 2);
    EXPECT_EQ(params.Fixed[1], 4);
    ASSERT_EQ(params.BlockCount, 2);
    EXPECT_EQ(params.Blocks[0].Data, h.data() + 28);
    EXPECT_EQ(params.Blocks[0].Length, 2u);
    EXPECT_EQ(params.Blocks[1].Data, h.data() + 32);

    // Only the magic: every default; a header cut inside an element keeps what came before it.
    const std::vector<uint8_t> bare = {'G', 'S', 'T', 'R', 0, 0, 0, 0};
    ASSERT_TRUE(ReadGstrHeader(bare.data(), (int)bare.size(), &format, &params, &data));
    EXPECT_EQ(format.Channels, 1);
    EXPECT_EQ(format.SampleRate, 48000);
    EXPECT_EQ(format.Codec, 10);
    EXPECT_EQ(data.LengthFrames, 0);
    ASSERT_TRUE(ReadGstrHeader(h.data(), 17, &format, &params, &data));
    EXPECT_EQ(format.Channels, 2);
    EXPECT_EQ(format.Codec, 10);
    // Not a "GSTR" header, or too short for one.
    EXPECT_FALSE(ReadGstrHeader((const uint8_t *)"PT\0\0\0\0\0\0", 8, &format, &params, &data));
    EXPECT_FALSE(ReadGstrHeader(h.data(), 6, &format, &params, &data));
}
