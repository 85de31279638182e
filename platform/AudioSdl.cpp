// The SDL2 backend of the audio device: SDL's audio callback pulls the frames
// behind the write cursor out of the ring and moves the cursor on.

#include "platform/AudioBackend.h"

#include <SDL2/SDL.h>

#include <cstring>

// Plays a device's ring through SDL's default output. AudioSdlOpen takes a share in SDL's audio
// subsystem and proves with a trial that a device opens; AudioSdlTryFormat probes further formats
// the same way. AudioSdlCreateRing then opens the lasting device, whose callback reads the ring,
// and AudioSdlPlay starts it. AudioSdlClose undoes both steps. The count of users is shared by all
// devices.
static int sSdlAudioUsers;

// SDL's audio starts with the first device and stops with the last.
static int StartSdlAudio()
{
    if (sSdlAudioUsers == 0)
    {
        // Set before the init so that SDL leaves the program's SIGINT and SIGTERM handling alone.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return AUDIO_ERR_NO_DEVICE;
        if (SDL_GetCurrentAudioDriver() == nullptr)
        {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return AUDIO_ERR_NO_DEVICE;
        }
    }
    sSdlAudioUsers++;
    return AUDIO_OK;
}

static void StopSdlAudio()
{
    // The test for a positive count keeps an unmatched stop from driving it below zero.
    if (sSdlAudioUsers > 0 && --sSdlAudioUsers == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The code of a refused open: a device in use reads as busy.
static int OpenFailure()
{
    const char *error = SDL_GetError();
    if (error != nullptr && (std::strstr(error, "busy") != nullptr || std::strstr(error, "Busy") != nullptr))
        return AUDIO_ERR_BUSY;
    return AUDIO_ERR_FAILED;
}

// Runs on SDL's audio thread. With 1000 frames in the ring, the cursor at 900 and 512 wanted, it
// copies 100 frames from 900, then 412 from the start, and leaves the cursor at 412.
static void PullFrames(void *user, Uint8 *stream, int length)
{
    AudioDevice *device = (AudioDevice *)user;
    uint32_t frames = (uint32_t)length / device->BlockAlign;
    uint32_t read = device->ReadFrame.load(std::memory_order_acquire);
    uint8_t *out = stream;
    while (frames > 0)
    {
        uint32_t run = device->Frames - read;
        if (run > frames) run = frames;
        std::memcpy(out, (const uint8_t *)device->Ring + (size_t)read * device->BlockAlign, (size_t)run * device->BlockAlign);
        out += (size_t)run * device->BlockAlign;
        frames -= run;
        read += run;
        if (read >= device->Frames) read = 0;
    }
    // Stored after the copies with release order, so a thread that acquires the new position knows
    // these frames have been read.
    device->ReadFrame.store(read, std::memory_order_release);
}

static SDL_AudioDeviceID OpenSdlDevice(AudioDevice *device, int channels, uint32_t rate, bool withCallback)
{
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = (int)rate;
    want.format = AUDIO_S16SYS;
    want.channels = (Uint8)channels;
    want.samples = 512;
    if (withCallback)
    {
        want.callback = PullFrames;
        want.userdata = device;
    }
    SDL_AudioSpec have;
    // Allowing no changes makes SDL convert to the hardware's format, so the callback's frames
    // keep the wanted layout and the returned spec can be ignored.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

int AudioSdlOpen(AudioDevice *device)
{
    int result = StartSdlAudio();
    if (result != AUDIO_OK) return result;
    // A trial of the common format tells whether any device opens at all.
    SDL_AudioDeviceID id = OpenSdlDevice(device, 2, 44100, false);
    if (id == 0)
    {
        // The reason is read before StopSdlAudio, as later SDL calls may replace the error text.
        result = OpenFailure();
        StopSdlAudio();
        return result == AUDIO_ERR_FAILED ? AUDIO_ERR_NO_DEVICE : result;
    }
    SDL_CloseAudioDevice(id);
    return AUDIO_OK;
}

const char *AudioSdlLastError()
{
    const char *error = SDL_GetError();
    return error != nullptr && error[0] != 0 ? error : "no reason given";
}

void AudioSdlClose(AudioDevice *device)
{
    AudioSdlCloseRing(device);
    StopSdlAudio();
}

int AudioSdlTryFormat(AudioDevice *device, int channels, uint32_t rate)
{
    SDL_AudioDeviceID id = OpenSdlDevice(device, channels, rate, false);
    if (id == 0) return AUDIO_ERR_FAILED;
    SDL_CloseAudioDevice(id);
    return AUDIO_OK;
}

int AudioSdlCreateRing(AudioDevice *device)
{
    // SDL opens a device paused, so no frames are pulled until AudioSdlPlay.
    device->SdlDevice = OpenSdlDevice(device, device->Channels, device->Rate, true);
    return device->SdlDevice != 0 ? AUDIO_OK : OpenFailure();
}

void AudioSdlCloseRing(AudioDevice *device)
{
    if (device->SdlDevice != 0) SDL_CloseAudioDevice(device->SdlDevice);
    // A zero id marks a closed ring, which makes a second close do nothing.
    device->SdlDevice = 0;
}

uint32_t AudioSdlStatus(AudioDevice *device)
{
    if (device->SdlDevice == 0) return AUDIO_STATUS_LOST;
    switch (SDL_GetAudioDeviceStatus(device->SdlDevice))
    {
    case SDL_AUDIO_PLAYING: return AUDIO_STATUS_PLAYING;
    case SDL_AUDIO_PAUSED: return 0;
    default: return AUDIO_STATUS_LOST;
    }
}

int AudioSdlPlay(AudioDevice *device)
{
    if (device->SdlDevice == 0) return AUDIO_ERR_FAILED;
    SDL_PauseAudioDevice(device->SdlDevice, 0);
    return AUDIO_OK;
}
