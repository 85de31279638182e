#include "tools/DemoMovie.h"

#include "tools/DemoShopData.h"
#include "tools/MovieFileWriter.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
struct Rgb
{
    int R, G, B;
};
// White, yellow, cyan, green, magenta, red, blue, black.
const Rgb kBars[8] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                      {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

uint8_t Byte(double v)
{
    return (uint8_t)(v < 0.0 ? 0 : (v > 255.0 ? 255 : std::lround(v)));
}

Rgb PatternAt(int n, int x, int y, int width, int height)
{
    // The box: 48 x 48, crossing left to right and bouncing down and up.
    const int boxX = (n * 4) % (width + 48) - 48;
    const int boxY = height / 4 + (int)(std::sin(n * 0.1) * height / 6);
    if (x >= boxX && x < boxX + 48 && y >= boxY && y < boxY + 48)
        return {128 + ((x - boxX) / 6 % 2) * 100, 64, 32};
    if (y >= height * 3 / 4)
    {
        // A grey ramp along the bottom that slides the other way.
        const int v = ((x + n * 3) % width) * 255 / width;
        return {v, v, v};
    }
    const int bar = ((x + n * 2) * 8 / width) % 8;
    return kBars[bar];
}
// The blank movie: black throughout.
Rgb BlankAt(int, int, int, int, int)
{
    return {16, 16, 16};
}

// The studio logo: an orange chevron with a light bar under it on deep blue, fading in over the
// first half second.
Rgb LogoAt(int n, int x, int y, int width, int height)
{
    const double fade = n >= 15 ? 1.0 : n / 15.0;
    const int cx = width / 2, cy = height * 2 / 5;
    const int dx = std::abs(x - cx), dy = y - cy;
    Rgb c = {20, 28, 64};
    // The chevron: two slanted strokes meeting at the bottom.
    const int along = dy + dx * 3 / 4;
    if (dx < 70 && along > -20 && along < 8 && dy > -60)
        c = {240, 140, 30};
    else if (y > height * 3 / 5 && y < height * 3 / 5 + 6 && dx < 90)
        c = {220, 220, 230};
    return {(int)(c.R * fade), (int)(c.G * fade), (int)(c.B * fade)};
}

// The opening: a road running to the horizon under a sunset, its lane marks rushing at the
// viewer.
Rgb OpeningAt(int n, int x, int y, int width, int height)
{
    const int horizon = height * 2 / 5;
    if (y < horizon)
    {
        const int t = y * 255 / horizon;
        return {120 + t / 2, 40 + t / 3, 90 - t / 4};
    }
    const double depth = (double)(y - horizon + 1) / (height - horizon);
    const double half = depth * width * 0.45;
    const double off = std::abs(x - width / 2.0);
    if (off > half)
        return {30, 60 + (int)(depth * 40), 30};
    // The lane marks: dashes whose phase follows the perspective and the frame.
    const double z = 1.0 / depth;
    const bool dash = ((int)(z * 4.0 - n * 0.6) & 1) == 0;
    if (off < depth * 6.0 && dash)
        return {230, 220, 120};
    if (off > half - depth * 5.0)
        return {220, 220, 220};
    const int g = 50 + (int)(depth * 30);
    return {g, g, g + 6};
}

typedef Rgb (*PatternFunc)(int n, int x, int y, int width, int height);

YuvPicture PictureOf(PatternFunc at, int n, int width, int height)
{
    YuvPicture p = YuvPicture::Make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Rgb c = at(n, x, y, width, height);
            p.Y()[y * width + x] = Byte(0.299 * c.R + 0.587 * c.G + 0.114 * c.B);
        }
    const int cw = width / 2;
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < cw; ++x)
        {
            double u = 0.0, v = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                const Rgb c = at(n, 2 * x + (k & 1), 2 * y + (k >> 1), width, height);
                const double luma = 0.299 * c.R + 0.587 * c.G + 0.114 * c.B;
                u += (c.B - luma) / 1.772 + 128.0;
                v += (c.R - luma) / 1.402 + 128.0;
            }
            p.U()[y * cw + x] = Byte(u / 4.0);
            p.V()[y * cw + x] = Byte(v / 4.0);
        }
    return p;
}
} // namespace

YuvPicture DemoMoviePicture(int n, int width, int height)
{
    return PictureOf(PatternAt, n, width, height);
}

std::vector<int16_t> DemoMovieSound(int frames)
{
    const int count = (int)((int64_t)frames * DEMO_MOVIE_SOUND_RATE / 30);
    std::vector<int16_t> samples((size_t)count);
    for (int i = 0; i < count; ++i)
        samples[(size_t)i] = (int16_t)std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / DEMO_MOVIE_SOUND_RATE));
    return samples;
}

static std::vector<uint8_t> BuildMovieOf(PatternFunc at, int frames, bool sound, std::vector<YuvPicture> *shown)
{
    MadEncoder encoder(DEMO_MOVIE_WIDTH, DEMO_MOVIE_HEIGHT, kDemoMovieDuration, 3);
    MovieFileWriter writer(30.0);
    if (sound)
        writer.SetSound(DemoMovieSound(frames), DEMO_MOVIE_SOUND_RATE);
    for (int n = 0; n < frames; ++n)
    {
        // A key frame each second; between them kept and unkept predicted frames in turn.
        const char kind = n % 30 == 0 ? 'k' : (n % 2 == 0 ? 'm' : 'e');
        writer.AddFrame(encoder.Encode(PictureOf(at, n, DEMO_MOVIE_WIDTH, DEMO_MOVIE_HEIGHT), kind));
        if (shown)
            shown->push_back(encoder.Shown());
    }
    return writer.Finish();
}

std::vector<uint8_t> BuildDemoMovie(int frames, bool sound, std::vector<YuvPicture> *shown)
{
    return BuildMovieOf(PatternAt, frames, sound, shown);
}

void AppendDemoMovieFiles(std::vector<DemoFile> &files)
{
    // The boot sequence's movies, a second each: the blank lead-in, the studio logo and the
    // opening.
    files.push_back({"MOVIES\\blank.vp6", BuildMovieOf(BlankAt, 30, false, nullptr)});
    // The studio logo is a movie per language: the demo's English and German ones.
    const std::vector<uint8_t> logo = BuildMovieOf(LogoAt, 30, true, nullptr);
    for (const char *language : {"en", "gr"})
        files.push_back({std::string("MOVIES\\zjlogo_") + language + ".vp6", logo});
    files.push_back({"MOVIES\\FMVOpening.vp6", BuildMovieOf(OpeningAt, 30, true, nullptr)});
    files.push_back({std::string("MOVIES\\") + kDemoIntroMovie + ".vp6", BuildDemoMovie()});
    // The marketing screen's attract movie: the first second of the same.
    files.push_back({"MOVIES\\attract.vp6", BuildDemoMovie(30)});
    // The drift tutorial that follows the tutorial scene 20 in the in-game movie queue: a second.
    files.push_back({"MOVIES\\DriftTut.vp6", BuildDemoMovie(30)});
}
