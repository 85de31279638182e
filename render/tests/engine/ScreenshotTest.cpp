// Screenshot files: the TGA header, pixels and footer byte for byte, the
// series of names and its end.
#include "render/engine/Screenshot.h"

#include "render/tests/WorkFolder.h"

#include <cstring>

namespace
{

// Each case works in a folder of its own, the working directory while it runs.
class ScreenshotTest : public ::testing::Test
{
protected:
    WorkFolder Work;

    void SetUp() override { Work.Enter(); }
    void TearDown() override { Work.Leave(); }
    static std::vector<uint8_t> ReadFile(const char *name) { return WorkFolder::Read(name); }

    static void Touch(const char *name)
    {
        FILE *f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
};

} // namespace

TEST_F(ScreenshotTest, TheFileByteForByte)
{
    // Three by two pixels read from rows 16 bytes apart, alpha anything.
    uint8_t pixels[2 * 16];
    for (int i = 0; i < 32; i++) pixels[i] = (uint8_t)(i * 7);
    ASSERT_TRUE(eWriteScreenshotTga(pixels, 16, 3, 2, "shot.tga"));
    const std::vector<uint8_t> f = ReadFile("shot.tga");
    ASSERT_EQ(f.size(), 18u + 3 * 2 * 4 + 26);
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0x28};
    EXPECT_EQ(std::memcmp(f.data(), header, 18), 0);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            for (int c = 0; c < 4; c++)
                EXPECT_EQ(f[18 + (y * 3 + x) * 4 + c], c == 3 ? 255 : pixels[y * 16 + x * 4 + c]) << x << "," << y;
    const uint8_t *footer = f.data() + f.size() - 26;
    for (int i = 0; i < 8; i++) EXPECT_EQ(footer[i], 0);
    EXPECT_EQ(std::memcmp(footer + 8, "TRUEVISION-XFILE.", 17), 0);
    EXPECT_EQ(footer[25], 0);
}

TEST_F(ScreenshotTest, TheNextNumberOfTheSeries)
{
    char name[32];
    ASSERT_TRUE(eNextScreenshotName(name, sizeof(name)));
    EXPECT_STREQ(name, "qrvh2000.tga");
    for (int i = 0; i < 5; i++)
    {
        std::snprintf(name, sizeof(name), "qrvh2%03d.tga", i);
        Touch(name);
    }
    uint32_t pixel = 0xFF102030u;
    ASSERT_TRUE(eWriteScreenshotTga((const uint8_t *)&pixel, 4, 1, 1, nullptr));
    EXPECT_STREQ(eLastScreenshotName(), "qrvh2005.tga");
    EXPECT_EQ(ReadFile("qrvh2005.tga").size(), 18u + 4 + 26);
    // Every name taken: the series ends with a message, nothing written.
    for (int i = 6; i <= 999; i++)
    {
        std::snprintf(name, sizeof(name), "qrvh2%03d.tga", i);
        Touch(name);
    }
    EXPECT_FALSE(eNextScreenshotName(name, sizeof(name)));
    EXPECT_FALSE(eWriteScreenshotTga((const uint8_t *)&pixel, 4, 1, 1, nullptr));
    EXPECT_TRUE(ReadFile("qrvh21000.tga").empty());
}

TEST_F(ScreenshotTest, BadSizesWriteNothing)
{
    uint32_t pixel = 0;
    EXPECT_FALSE(eWriteScreenshotTga(nullptr, 4, 1, 1, "a.tga"));
    EXPECT_FALSE(eWriteScreenshotTga((const uint8_t *)&pixel, 4, 0, 1, "b.tga"));
    EXPECT_FALSE(eWriteScreenshotTga((const uint8_t *)&pixel, 4, 70000, 1, "c.tga"));
    EXPECT_TRUE(ReadFile("a.tga").empty() && ReadFile("b.tga").empty() && ReadFile("c.tga").empty());
}
