// The demo's movie: five seconds at 320 x 240 and 30 frames a second of a
// moving test pattern (colour bars sliding left under a box that crosses the
// picture) with a 440 Hz tone, MAD frames interleaved with the tone's ADPCM
// stream chunks. The front end's movie screen plays it as the intro movie.
#pragma once

#include "tools/DemoData.h"
#include "tools/MadEncoder.h"

#include <cstdint>
#include <vector>

enum
{
    DEMO_MOVIE_WIDTH = 320,
    DEMO_MOVIE_HEIGHT = 240,
    DEMO_MOVIE_FRAMES = 150,
    DEMO_MOVIE_SOUND_RATE = 22050,
};
// Milliseconds x 65536 of one frame (30 frames a second).
constexpr int32_t kDemoMovieDuration = 2184533;

// Picture n of the test pattern, as the encoder is given it.
YuvPicture DemoMoviePicture(int n, int width = DEMO_MOVIE_WIDTH, int height = DEMO_MOVIE_HEIGHT);
// The tone, mono at DEMO_MOVIE_SOUND_RATE, as long as the frames.
std::vector<int16_t> DemoMovieSound(int frames = DEMO_MOVIE_FRAMES);
// The movie file of frames pictures (sound off: no "SC" chunks); the pictures the decoder shows
// for each frame go to shown when given.
std::vector<uint8_t> BuildDemoMovie(int frames = DEMO_MOVIE_FRAMES, bool sound = true,
                                    std::vector<YuvPicture> *shown = nullptr);
// The demo's movie files: "MOVIES\\<intro>.vp6", the marketing screen's "MOVIES\\attract.vp6" and
// the drift tutorial "MOVIES\\DriftTut.vp6" (a second).
void AppendDemoMovieFiles(std::vector<DemoFile> &files);
