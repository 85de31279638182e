#pragma once
// The record behind an AudioDevice and the SDL backend's calls on it. Used
// inside platform/ only.

#include "platform/AudioDevice.h"

#include <atomic>
#include <cstdint>

struct AudioDevice
{
    AudioBackendKind Kind = AUDIO_BACKEND_NONE;
    int Channels = 0;
    uint32_t Rate = 0;
    uint32_t Frames = 0;         // ring length in frames
    uint32_t BlockAlign = 0;     // bytes a frame
    int16_t *Ring = nullptr;
    bool Playing = false;
    bool Lost = false;
    // The frame the device plays next; what lies before it has been taken.
    std::atomic<uint32_t> ReadFrame{0};
    uint32_t SdlDevice = 0;      // SDL's device id, 0 while none is open
};

// SDL backend: the same calls as the interface; Open starts SDL's audio.
int AudioSdlOpen(AudioDevice *device);
// Why SDL's audio last failed, in SDL's words.
const char *AudioSdlLastError();
void AudioSdlClose(AudioDevice *device);
int AudioSdlTryFormat(AudioDevice *device, int channels, uint32_t rate);
int AudioSdlCreateRing(AudioDevice *device);
void AudioSdlCloseRing(AudioDevice *device);
uint32_t AudioSdlStatus(AudioDevice *device);
int AudioSdlPlay(AudioDevice *device);
