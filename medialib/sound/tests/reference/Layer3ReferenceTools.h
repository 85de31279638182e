/*
 * Carries a signal through command-line tools and back into a test. A test asks HaveTool first,
 * names its files with TempPath, fills the input with WriteWav, runs the tools and loads their
 * output with ReadFile. TempPath keeps processes apart by process id alone, so one name used twice
 * in a process gives the same path, and the test removes the files itself.
 */
#pragma once
// What the Layer III reference tests share: the tools' presence, temporary
// files, and the test signal that lame encodes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

inline bool HaveTool(const char *tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string TempPath(const std::string &name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/vx_l3_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened gives the same empty vector as an empty file, so a missing output
// shows up as zero bytes.
inline std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// A 16-bit WAV of tones, a little noise and, every quarter second, a loud
// burst whose attack makes the encoder switch to short blocks.
inline void WriteWav(const std::string &path, int rate, int channels, int frames)
{
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) w.push_back((uint8_t)(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { w.push_back((uint8_t)v); w.push_back((uint8_t)(v >> 8)); };
    const uint32_t dataBytes = (uint32_t)(frames * channels * 2);
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // chunk's head make 36.
    u32(36 + dataBytes);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16((uint16_t)channels);
    u32((uint32_t)rate);
    u32((uint32_t)(rate * channels * 2));
    u16((uint16_t)(channels * 2));
    u16(16);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    // The fixed seed makes the noise, and so the whole file, the same in each run.
    uint32_t x = 7;
    const int burstEvery = rate / 4, burstLength = rate / 100;
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
        {
            x = x * 1664525u + 1013904223u;
            const double t = (double)i / rate;
            double v = 9000.0 * std::sin(2 * M_PI * (c ? 440.0 : 330.0) * t) +
                       3000.0 * std::sin(2 * M_PI * 3100.0 * t) + (double)(int)(x >> 20) - 2048.0;
            // At 44100 Hz this covers the first 441 of every 11025 frames, from frame 0 on, and
            // adds between -15000 and just under 15000.
            if (i % burstEvery < burstLength) v += (double)(int)(x >> 16) / 65536.0 * 30000.0 - 15000.0;
            v = v > 32767.0 ? 32767.0 : v < -32768.0 ? -32768.0 : v;
            u16((uint16_t)(int16_t)std::lround(v));
        }
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(w.data(), 1, w.size(), f);
    std::fclose(f);
}
