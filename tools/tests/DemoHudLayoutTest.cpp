// The demo HUD's race-end frame as its package lays it out: the top bands along the screen's top
// edge and the bottom ones along its bottom edge, and none of them over the race-over message's
// backing in the middle of the screen.
#include "tools/DemoHudData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

struct Rect
{
    float Left, Top, Right, Bottom;
};

float Word(const FEngObjectDesc &o, size_t i)
{
    float f = 0;
    std::memcpy(&f, &o.Start.at(i), sizeof(f));
    return f;
}

// An image's rectangle on the 640 x 480 layout (its start block holds its centre at words 7 and
// 8 and its size at words 14 and 15, the origin at the screen's middle).
bool RectOf(const FEngPackageDesc &p, const char *name, Rect *out)
{
    for (const FEngObjectDesc &o : p.Objects)
        if (o.Name == name && o.Type == 1)
        {
            const float x = Word(o, 7) + 320.0f, y = Word(o, 8) + 240.0f, w = Word(o, 14), h = Word(o, 15);
            *out = {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
            return true;
        }
    return false;
}

bool Overlap(const Rect &a, const Rect &b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

TEST(DemoHudLayoutTest, TheRaceEndBandsFrameTheScreensEdgesClearOfTheRaceOverMessage)
{
    const FEngPackageDesc hud = DemoHudPackage("HUD_SingleRace.fng");
    Rect backing{};
    ASSERT_TRUE(RectOf(hud, "RaceOverBacking", &backing));
    const struct
    {
        const char *Band;
        bool Top;
    } bands[] = {{"TopVignette", true}, {"TopVignetteLine", true}, {"BottomVignette", false}, {"BottomVignetteLine", false}};
    Rect outer[2] = {};
    for (const auto &b : bands)
    {
        SCOPED_TRACE(b.Band);
        Rect r{};
        ASSERT_TRUE(RectOf(hud, b.Band, &r));
        EXPECT_FALSE(Overlap(r, backing)) << "over the race-over message";
        EXPECT_EQ(r.Left, 0.0f);
        EXPECT_EQ(r.Right, 640.0f);
        EXPECT_TRUE(b.Top ? r.Bottom <= 240.0f : r.Top >= 240.0f) << "in its half of the screen";
        if (std::string(b.Band).find("Line") == std::string::npos)
            outer[b.Top ? 0 : 1] = r;
    }
    EXPECT_EQ(outer[0].Top, 0.0f) << "the top band along the top edge";
    EXPECT_EQ(outer[1].Bottom, 480.0f) << "the bottom band along the bottom edge";
}
