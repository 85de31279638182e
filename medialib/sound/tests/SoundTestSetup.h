// The fixture of the sound library's tests: a headless audio device with its
// default answers, a fresh library (no settings, no probe) and an arena.
#pragma once

#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/SoundOutput.h"
#include "medialib/sound/SoundState.h"
#include "platform/AudioDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

class SoundTest : public testing::Test
{
public:
    void SetUp() override
    {
        SndForgetSettings();
        AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
        AudioHeadlessSetOptions(nullptr);
        AudioHeadlessResetStats();
        Arena.assign(ArenaSize + 16, 0);
    }

    void TearDown() override
    {
        SndForgetSettings();
        AudioDeviceUseBackend(AUDIO_BACKEND_DEFAULT);
        AudioHeadlessSetOptions(nullptr);
    }

    // The arena block, 16-byte aligned inside the buffer.
    uint8_t *ArenaBlock() { return (uint8_t *)(((uintptr_t)Arena.data() + 15) & ~(uintptr_t)15); }

    // Hands the arena over and starts the library as the game does.
    int Start()
    {
        SndSetArena(0, ArenaBlock(), ArenaSize);
        return SndStart(SND_VERSION);
    }

    // A headless device with the given answers.
    static void UseDevice(uint32_t maxRate, uint32_t channelMask, bool freeze = false, const char *wav = nullptr)
    {
        AudioHeadlessOptions options;
        AudioHeadlessDefaults(&options);
        options.MaxRate = maxRate;
        options.ChannelMask = channelMask;
        options.FreezeCursor = freeze;
        options.WavPath = wav;
        AudioHeadlessSetOptions(&options);
    }

    int ArenaSize = 65536;
    std::vector<uint8_t> Arena;
};
