// The track maps of the demo's listed tracks: every road of the region drawn light on a dark
// ground, the listed circuit's course in amber with a chequered start line and its map window round
// the course; free roam's map has the roads and no course. And the tracks' names and comments. Set VX_TRACKMAP_PNG_DIR to a folder to
// have the maps written there as PNG files for a look.
#include "base/StringHash.h"
#include "tools/DemoData.h"
#include "tools/DemoRaceData.h"
#include "tools/DemoTrack.h"
#include "tools/DemoTrackMap.h"
#include "tools/ImageFile.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct Rgb
{
    int R, G, B;
};

Rgb At(const std::vector<uint32_t> &texels, int x, int y)
{
    const uint32_t c = texels[(size_t)y * DEMO_MAP_TEXELS + (size_t)x];
    return {(int)(c >> 16 & 0xFF), (int)(c >> 8 & 0xFF), (int)(c & 0xFF)};
}

// The texel under a world point.
Rgb AtWorld(const std::vector<uint32_t> &texels, float x, float y)
{
    const DemoTrackMapPlacement p = GetDemoTrackMapPlacement();
    const int tx = (int)std::floor((x - p.OriginX) / p.Size * DEMO_MAP_TEXELS);
    const int ty = (int)std::floor((p.OriginY - y) / p.Size * DEMO_MAP_TEXELS);
    return At(texels, tx, ty);
}

bool Amber(const Rgb &c) { return c.R >= 200 && c.G >= 120 && c.G <= 200 && c.B <= 80; }
bool LightGrey(const Rgb &c) { return c.R >= 170 && std::abs(c.R - c.G) <= 12 && std::abs(c.G - c.B) <= 12; }
bool Dark(const Rgb &c) { return c.R <= 70 && c.G <= 70 && c.B <= 90; }

void WritePng(const std::vector<uint32_t> &texels, const char *name)
{
    const char *dir = std::getenv("VX_TRACKMAP_PNG_DIR");
    if (dir == nullptr) return;
    ImageData image;
    image.Width = image.Height = DEMO_MAP_TEXELS;
    for (uint32_t c : texels)
        for (int shift : {16, 8, 0, 24})
            image.Rgba.push_back((uint8_t)(c >> shift));
    std::string error;
    EXPECT_TRUE(WritePngFile((std::string(dir) + "/" + name + ".png").c_str(), image, &error)) << error;
}

} // namespace

TEST(DemoTrackMap, TheListedMapsDrawTheRoadsAndOnlyTheCircuitsMapItsCourse)
{
    const std::vector<uint32_t> circuit = DrawDemoTrackMapTexels(true), roam = DrawDemoTrackMapTexels(false);
    WritePng(circuit, "TRACKMAP4021");
    WritePng(roam, "TRACKMAP4000");
    for (float d = 12.5f; d < DEMO_TRACK_LENGTH; d += 25.0f)
    {
        const bVector2 q = GetDemoTrackPoint(d, 0.0f);
        EXPECT_TRUE(Amber(AtWorld(circuit, q.x, q.y))) << "the course at " << d;
        EXPECT_TRUE(LightGrey(AtWorld(roam, q.x, q.y))) << "the course as a road at " << d;
        // Well off the road, either side: the ground (away from the roads that meet the course).
        for (float side : {-20.0f, 20.0f})
        {
            if (std::fabs(d - 60.0f) < 45.0f || std::fabs(d - 510.0f) < 45.0f) continue;
            const bVector2 off = GetDemoTrackPoint(d, side);
            EXPECT_TRUE(Dark(AtWorld(circuit, off.x, off.y))) << d << " " << side;
        }
    }
    // The side road south of the course is a road on both maps, not part of the course.
    for (float y : {-12.0f, -25.0f, -45.0f})
    {
        const bVector2 q = GetDemoTrackPoint(60.0f, 0.0f);
        EXPECT_TRUE(LightGrey(AtWorld(circuit, q.x, q.y + y))) << y;
        EXPECT_TRUE(LightGrey(AtWorld(roam, q.x, q.y + y))) << y;
    }
    int amber = 0, roads = 0, light = 0, dark = 0;
    for (int y = 0; y < DEMO_MAP_TEXELS; y++)
        for (int x = 0; x < DEMO_MAP_TEXELS; x++)
        {
            amber += Amber(At(roam, x, y)) ? 1 : 0;
            roads += LightGrey(At(roam, x, y)) ? 1 : 0;
        }
    EXPECT_EQ(amber, 0) << "free roam marks no course";
    // Roads are a legible share of the map: neither hairlines nor a flood.
    EXPECT_GT(roads, DEMO_MAP_TEXELS * DEMO_MAP_TEXELS / 50);
    EXPECT_LT(roads, DEMO_MAP_TEXELS * DEMO_MAP_TEXELS / 4);
    // The start line: white and dark squares across the course at distance 0.
    for (float lateral = -5.0f; lateral <= 5.0f; lateral += 0.5f)
        for (float along : {-1.0f, 0.0f, 1.0f})
        {
            const bVector2 q = GetDemoTrackPoint(along, lateral);
            const Rgb c = AtWorld(circuit, q.x, q.y);
            light += c.R >= 240 && c.G >= 240 && c.B >= 240 ? 1 : 0;
            dark += Dark(c) ? 1 : 0;
        }
    EXPECT_GT(light, 2);
    EXPECT_GT(dark, 2);
    // Only there: across the opposite straight, level with the start, the course is plain.
    for (float lateral = -5.0f; lateral <= 5.0f; lateral += 0.5f)
    {
        const bVector2 q = GetDemoTrackPoint(0.0f, lateral), far = GetDemoTrackPoint(500.0f, 0.0f);
        EXPECT_TRUE(Amber(AtWorld(circuit, q.x, far.y + lateral))) << lateral;
    }
}

TEST(DemoTrackMap, TheCircuitsWindowHoldsItsCourseWithinTheMap)
{
    float left = 0, top = 0, size = 0;
    GetDemoCourseMapWindow(&left, &top, &size);
    EXPECT_GT(size, 64.0f);
    EXPECT_LT(size, 512.0f) << "a window, not the whole map";
    EXPECT_GE(left, 0.0f);
    EXPECT_GE(top, 0.0f);
    EXPECT_LE(left + size, 512.0f);
    EXPECT_LE(top + size, 512.0f);
    const DemoTrackMapPlacement p = GetDemoTrackMapPlacement();
    for (float d = 0.0f; d < DEMO_TRACK_LENGTH; d += 10.0f)
    {
        const bVector2 q = GetDemoTrackPoint(d, 0.0f);
        const float mx = (q.x - p.OriginX) / p.Size * 512.0f, my = (p.OriginY - q.y) / p.Size * 512.0f;
        EXPECT_GT(mx, left) << d;
        EXPECT_LT(mx, left + size) << d;
        EXPECT_GT(my, top) << d;
        EXPECT_LT(my, top + size) << d;
    }
}

TEST(DemoTrackMap, TheRaceFilesCarryAMapBundlePerListedTrack)
{
    const std::vector<DemoFile> files = BuildDemoRaceFiles();
    for (int number : {DEMO_TRACK_NUMBER, DEMO_LISTED_TRACK_NUMBER, DEMO_FREE_ROAM_TRACK_NUMBER, DEMO_SECOND_LISTED_TRACK_NUMBER,
                       DEMO_DYNO_TRACK_NUMBER})
    {
        const std::string name = "TRACKS\\TRACKMAP" + std::to_string(number) + ".bin";
        const std::string texture = "TRACKMAP" + std::to_string(number);
        int found = 0;
        for (const DemoFile &f : files)
            if (f.Name == name)
            {
                found++;
                const std::string bytes(f.Data.begin(), f.Data.end());
                EXPECT_NE(bytes.find(texture), std::string::npos) << name << " names its texture";
                EXPECT_GT(f.Data.size(), (size_t)DEMO_MAP_TEXELS * DEMO_MAP_TEXELS * 4) << name;
            }
        EXPECT_EQ(found, 1) << name;
    }
    // The listed circuit carries the event's drawing, free roam the lists' drawing of the roads.
    auto holds = [&files](int number, const std::vector<uint32_t> &texels) {
        const std::string name = "TRACKS\\TRACKMAP" + std::to_string(number) + ".bin";
        const std::string drawing((const char *)texels.data(), texels.size() * 4);
        for (const DemoFile &f : files)
            if (f.Name == name) return std::string(f.Data.begin(), f.Data.end()).find(drawing) != std::string::npos;
        return false;
    };
    EXPECT_TRUE(holds(DEMO_LISTED_TRACK_NUMBER, DrawDemoMinimapTexels()));
    EXPECT_FALSE(holds(DEMO_LISTED_TRACK_NUMBER, DrawDemoTrackMapTexels(false)));
    EXPECT_TRUE(holds(DEMO_FREE_ROAM_TRACK_NUMBER, DrawDemoTrackMapTexels(false)));
    EXPECT_FALSE(holds(DEMO_FREE_ROAM_TRACK_NUMBER, DrawDemoMinimapTexels()));
}

// Each listed track has a name and a track-select comment in both languages, the German ones its own.
TEST(DemoTrackMap, TheListedTracksAreNamedAndCommentedInEnglishAndGerman)
{
    const LanguageDesc english = DemoLanguage("ENGLISH"), german = DemoLanguage("GERMAN");
    auto text = [](const LanguageDesc &l, const std::string &label) {
        int found = 0;
        std::string at;
        for (const LanguageStringDesc &s : l.Strings)
            if (s.Label == FEHashUpper(label.c_str()))
            {
                found++;
                at = s.Text;
            }
        EXPECT_EQ(found, 1) << label;
        return at;
    };
    for (int number : {DEMO_LISTED_TRACK_NUMBER, DEMO_FREE_ROAM_TRACK_NUMBER, DEMO_SECOND_LISTED_TRACK_NUMBER})
        for (const std::string &label : {"TRACK_NAME_" + std::to_string(number),
                                         "QR_TRACK_" + std::to_string(number) + "_COMMENT"})
        {
            const std::string en = text(english, label), de = text(german, label);
            EXPECT_FALSE(en.empty()) << label;
            EXPECT_FALSE(de.empty()) << label;
            EXPECT_NE(en, de) << label;
        }
    EXPECT_NE(text(english, "TRACK_NAME_4021"), text(english, "TRACK_NAME_4000")) << "two tracks, two names";
    EXPECT_NE(text(english, "TRACK_NAME_4177"), text(english, "TRACK_NAME_4021"));
}
