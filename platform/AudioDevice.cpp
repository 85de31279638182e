// The audio device: backend choice, the ring every backend shares, and the
// headless backend whose cursors follow handed time and which can write what
// it plays to a WAV file.

#include "platform/AudioBackend.h"

#include "platform/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Calls on a device go through its Kind: SDL devices pass work on to the AudioSdl calls, headless
// ones are served here from the ring and its ReadFrame. A caller opens a device, makes a ring,
// writes into locked ranges and starts play; on a headless device AudioDeviceAdvance then moves
// ReadFrame and copies the passed frames to the WAV file. The backend choice, the headless
// options, the counters and the WAV writer are shared by the whole process, not kept per device.
// The mutex covers the counters alone, so options and backend should be set before other threads
// use a device.
static AudioBackendKind sChosen = AUDIO_BACKEND_DEFAULT;
static AudioHeadlessOptions sHeadless;
static bool sHeadlessSet;
static AudioHeadlessStats sStats;
static std::mutex sStatsMutex;

void AudioHeadlessDefaults(AudioHeadlessOptions *options)
{
    options->OpenResult = AUDIO_OK;
    options->MaxRate = 48000;
    // Bit n - 1 stands for n channels, so this mask takes 1, 2, 4 and 6; asking for 3 tests bit 2,
    // which is clear, and is refused.
    options->ChannelMask = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 5);
    options->FreezeCursor = false;
    options->WavPath = nullptr;
}

// Fills in the defaults on first use, so the options are valid even when AudioHeadlessSetOptions
// was never called.
static const AudioHeadlessOptions &HeadlessOptions()
{
    if (!sHeadlessSet)
    {
        AudioHeadlessDefaults(&sHeadless);
        sHeadlessSet = true;
    }
    return sHeadless;
}

void AudioHeadlessSetOptions(const AudioHeadlessOptions *options)
{
    // The struct is copied but WavPath stays the caller's pointer, so that string must outlive its
    // use by StartWav.
    if (options != nullptr) sHeadless = *options;
    else AudioHeadlessDefaults(&sHeadless);
    sHeadlessSet = true;
}

void AudioHeadlessGetStats(AudioHeadlessStats *stats)
{
    std::lock_guard<std::mutex> hold(sStatsMutex);
    *stats = sStats;
}

void AudioHeadlessResetStats()
{
    std::lock_guard<std::mutex> hold(sStatsMutex);
    sStats = AudioHeadlessStats{};
}

void AudioDeviceUseBackend(AudioBackendKind kind) { sChosen = kind; }

// A backend set in code wins over the environment, and the environment over the clock. An unknown
// name is reported and then treated as if the variable were unset.
AudioBackendKind AudioDeviceChosenBackend()
{
    if (sChosen != AUDIO_BACKEND_DEFAULT) return sChosen;
    const char *value = std::getenv("VX_AUDIO_DEVICE");
    if (value != nullptr && value[0] != 0)
    {
        if (std::strcmp(value, "none") == 0) return AUDIO_BACKEND_NONE;
        if (std::strcmp(value, "headless") == 0) return AUDIO_BACKEND_HEADLESS;
        if (std::strcmp(value, "sdl") == 0) return AUDIO_BACKEND_SDL;
        std::fprintf(stderr, "audio device: VX_AUDIO_DEVICE=%s names no backend (sdl, headless or none)\n", value);
    }
    return PlatformIsVirtualClock() ? AUDIO_BACKEND_HEADLESS : AUDIO_BACKEND_SDL;
}

// ---------------------------------------------------------------------------
// The WAV file of the headless device. One file serves every headless ring of
// the same format and path, so a device reopened after a stall goes on
// writing where the last one stopped; the header's sizes are brought up to
// date after every write, so the file reads whole at any moment.

struct WavWriter
{
    FILE *File = nullptr;
    char Path[1024] = {};
    int Channels = 0;
    uint32_t Rate = 0;
    uint64_t Frames = 0;
};

static WavWriter sWav;

// Stores the low byte first whatever the machine's own byte order, as WAV fields require.
static void PutU32(uint8_t *at, uint32_t v)
{
    at[0] = (uint8_t)v;
    at[1] = (uint8_t)(v >> 8);
    at[2] = (uint8_t)(v >> 16);
    at[3] = (uint8_t)(v >> 24);
}

// Rewrites the whole 44-byte header from the frame count so far. For 48000 Hz stereo, align is 4
// and the byte rate 192000. The fields set as single bytes fit because channels are at most 8,
// which makes align at most 16.
static void WriteWavHeader()
{
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
    const uint32_t align = (uint32_t)sWav.Channels * 2;
    const uint32_t data = (uint32_t)(sWav.Frames * align);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    PutU32(header + 4, 36 + data);
    header[22] = (uint8_t)sWav.Channels;
    PutU32(header + 24, sWav.Rate);
    PutU32(header + 28, sWav.Rate * align);
    header[32] = (uint8_t)align;
    header[34] = 16;
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 40, data);
    std::fseek(sWav.File, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), sWav.File);
    // Back to the end, or the next samples would overwrite those already in the file.
    std::fseek(sWav.File, 0, SEEK_END);
}

// The options' path comes before the environment's; an empty path in the options therefore turns
// the file off even when VX_AUDIO_WAV is set.
static void StartWav(int channels, uint32_t rate)
{
    const char *path = HeadlessOptions().WavPath;
    if (path == nullptr) path = std::getenv("VX_AUDIO_WAV");
    if (path == nullptr || path[0] == 0)
    {
        if (sWav.File != nullptr) std::fclose(sWav.File);
        sWav = WavWriter{};
        return;
    }
    // Same path and format: the open file is kept, because opening it again with "wb" would cut it
    // to nothing.
    if (sWav.File != nullptr && std::strcmp(sWav.Path, path) == 0 && sWav.Channels == channels && sWav.Rate == rate)
        return;
    if (sWav.File != nullptr) std::fclose(sWav.File);
    sWav = WavWriter{};
    sWav.File = std::fopen(path, "wb");
    // The writer was reset just above, so after a failed open File is null and AppendWav skips its
    // work while the device plays on.
    if (sWav.File == nullptr)
    {
        std::fprintf(stderr, "audio device: cannot write %s\n", path);
        return;
    }
    std::snprintf(sWav.Path, sizeof(sWav.Path), "%s", path);
    sWav.Channels = channels;
    sWav.Rate = rate;
    WriteWavHeader();
    std::fflush(sWav.File);
}

// Writes in runs that stop at the ring's end. With 1000 frames in the ring, from 900 and 250 to
// write, the runs are 100 frames at 900 and 150 at 0; a count longer than the ring goes round
// again.
static void AppendWav(const AudioDevice *device, uint32_t from, uint32_t frames)
{
    // The file follows the ring made last, so a device of another format adds nothing to it.
    if (sWav.File == nullptr || sWav.Channels != device->Channels || sWav.Rate != device->Rate) return;
    while (frames > 0)
    {
        uint32_t run = device->Frames - from;
        if (run > frames) run = frames;
        std::fwrite(device->Ring + (size_t)from * device->Channels, device->BlockAlign, run, sWav.File);
        sWav.Frames += run;
        frames -= run;
        from = 0;
    }
    WriteWavHeader();
    std::fflush(sWav.File);
}

// ---------------------------------------------------------------------------
// The device calls

int AudioDeviceOpen(AudioDevice **out)
{
    *out = nullptr;
    AudioBackendKind kind = AudioDeviceChosenBackend();
    if (kind == AUDIO_BACKEND_NONE) return AUDIO_ERR_NO_DEVICE;
    AudioDevice *device = new AudioDevice();
    if (kind == AUDIO_BACKEND_SDL)
    {
        int result = AudioSdlOpen(device);
        if (result == AUDIO_OK)
        {
            device->Kind = AUDIO_BACKEND_SDL;
            *out = device;
            return AUDIO_OK;
        }
        // The headless device serves in its place (the library keeps its
        // time, no sound is heard); the run says so once.
        static bool sSaid = false;
        if (!sSaid)
        {
            std::fprintf(stderr,
                         "audio device: SDL audio cannot open (%s); the headless device plays in its place, "
                         "and no sound is heard\n",
                         AudioSdlLastError());
            sSaid = true;
        }
    }
    // Reached for the headless choice and after a failed SDL open, with the same device record; in
    // the second case the caller gets the headless OpenResult, not SDL's code.
    const AudioHeadlessOptions &options = HeadlessOptions();
    if (options.OpenResult != AUDIO_OK)
    {
        delete device;
        return options.OpenResult;
    }
    device->Kind = AUDIO_BACKEND_HEADLESS;
    {
        std::lock_guard<std::mutex> hold(sStatsMutex);
        sStats.Opens++;
    }
    *out = device;
    return AUDIO_OK;
}

static void FreeRing(AudioDevice *device)
{
    // SDL's callback reads from this memory, so the backend gives up the ring before it is freed.
    if (device->Kind == AUDIO_BACKEND_SDL) AudioSdlCloseRing(device);
    std::free(device->Ring);
    device->Ring = nullptr;
    device->Frames = 0;
    device->Playing = false;
}

// The ring goes first, while the SDL device is still there to close it. The WAV file is left open
// for a later device to continue.
void AudioDeviceClose(AudioDevice *device)
{
    if (device == nullptr) return;
    FreeRing(device);
    if (device->Kind == AUDIO_BACKEND_SDL) AudioSdlClose(device);
    delete device;
}

AudioBackendKind AudioDeviceKind(const AudioDevice *device) { return device->Kind; }

uint32_t AudioDeviceMaxRate(AudioDevice *device)
{
    // SDL converts any rate it is given; the usual top rate of a sound card stands for it.
    return device->Kind == AUDIO_BACKEND_SDL ? 48000 : HeadlessOptions().MaxRate;
}

int AudioDeviceTryFormat(AudioDevice *device, int channels, uint32_t rate)
{
    // This range also keeps the shift by channels - 1 below within 0 to 7.
    if (channels < 1 || channels > AUDIO_MAX_CHANNELS || rate == 0) return AUDIO_ERR_FAILED;
    if (device->Kind == AUDIO_BACKEND_SDL) return AudioSdlTryFormat(device, channels, rate);
    {
        std::lock_guard<std::mutex> hold(sStatsMutex);
        sStats.LastTrialRate = rate;
    }
    return (HeadlessOptions().ChannelMask >> (channels - 1)) & 1 ? AUDIO_OK : AUDIO_ERR_FAILED;
}

// The format is tested before the old ring is freed, so a refused format or a zero length leaves
// that ring as it was. A later failure leaves the device with no ring, and calls that need one
// then answer AUDIO_ERR_FAILED.
int AudioDeviceCreateRing(AudioDevice *device, int channels, uint32_t rate, uint32_t frames)
{
    if (AudioDeviceTryFormat(device, channels, rate) != AUDIO_OK || frames == 0) return AUDIO_ERR_FAILED;
    FreeRing(device);
    device->Channels = channels;
    device->Rate = rate;
    device->BlockAlign = (uint32_t)channels * 2;
    // calloc gives zeroed samples, which are silence in signed 16-bit audio.
    device->Ring = (int16_t *)std::calloc(frames, device->BlockAlign);
    if (device->Ring == nullptr) return AUDIO_ERR_FAILED;
    device->Frames = frames;
    device->ReadFrame.store(0);
    device->Lost = false;
    if (device->Kind == AUDIO_BACKEND_SDL)
    {
        int result = AudioSdlCreateRing(device);
        if (result != AUDIO_OK)
        {
            FreeRing(device);
            return result;
        }
    }
    else
    {
        StartWav(channels, rate);
    }
    return AUDIO_OK;
}

int AudioDeviceGetStatus(AudioDevice *device, uint32_t *status)
{
    *status = 0;
    if (device->Ring == nullptr) return AUDIO_ERR_FAILED;
    if (device->Kind == AUDIO_BACKEND_SDL)
    {
        *status = device->Playing ? AudioSdlStatus(device) : (AudioSdlStatus(device) & AUDIO_STATUS_LOST);
        return AUDIO_OK;
    }
    if (device->Lost) *status |= AUDIO_STATUS_LOST;
    else if (device->Playing) *status |= AUDIO_STATUS_PLAYING;
    return AUDIO_OK;
}

int AudioDeviceRestore(AudioDevice *device)
{
    if (device->Ring == nullptr) return AUDIO_ERR_FAILED;
    // Frames is passed by value, so the new ring gets the old length although FreeRing sets the
    // field to 0 on the way.
    return AudioDeviceCreateRing(device, device->Channels, device->Rate, device->Frames);
}

int AudioDevicePlay(AudioDevice *device)
{
    if (device->Ring == nullptr) return AUDIO_ERR_FAILED;
    // Playing is set only once SDL has started, so a failed start does not read as playing.
    if (device->Kind == AUDIO_BACKEND_SDL && AudioSdlPlay(device) != AUDIO_OK) return AUDIO_ERR_FAILED;
    device->Playing = true;
    return AUDIO_OK;
}

int AudioDeviceGetCursors(AudioDevice *device, uint32_t *playByte, uint32_t *writeByte)
{
    if (device->Ring == nullptr) return AUDIO_ERR_FAILED;
    // Both cursors are the same byte: at frame 100 of a stereo ring, 100 * 4 = 400.
    const uint32_t at = device->ReadFrame.load(std::memory_order_acquire) * device->BlockAlign;
    if (playByte != nullptr) *playByte = at;
    if (writeByte != nullptr) *writeByte = at;
    return AUDIO_OK;
}

int AudioDeviceLock(AudioDevice *device, uint32_t offset, uint32_t bytes, void **first, uint32_t *firstBytes,
                    void **second, uint32_t *secondBytes)
{
    *first = *second = nullptr;
    *firstBytes = *secondBytes = 0;
    const uint32_t size = device->Frames * device->BlockAlign;
    // The null test comes before the remainders, since BlockAlign is 0 until a first ring is made.
    // Ranges must start and end on whole frames.
    if (device->Ring == nullptr || offset >= size || bytes > size || offset % device->BlockAlign != 0 ||
        bytes % device->BlockAlign != 0)
        return AUDIO_ERR_FAILED;
    uint8_t *ring = (uint8_t *)device->Ring;
    *first = ring + offset;
    *firstBytes = bytes <= size - offset ? bytes : size - offset;
    // The range wraps: in a ring of 4000 bytes, 2000 bytes from 3000 give 1000 at the end and 1000
    // from the start.
    if (*firstBytes < bytes)
    {
        *second = ring;
        *secondBytes = bytes - *firstBytes;
    }
    if (device->Kind == AUDIO_BACKEND_HEADLESS)
    {
        std::lock_guard<std::mutex> hold(sStatsMutex);
        // Only the first 16 locks are stored, while the count goes on rising past them.
        if (sStats.Locks < 16)
        {
            sStats.LockOffsets[sStats.Locks] = offset;
            sStats.LockBytes[sStats.Locks] = bytes;
        }
        sStats.Locks++;
    }
    return AUDIO_OK;
}

int AudioDeviceUnlock(AudioDevice *device, void *, uint32_t, void *, uint32_t)
{
    // Lock hands out pointers into the ring itself, so there is nothing to copy back here.
    return device->Ring != nullptr ? AUDIO_OK : AUDIO_ERR_FAILED;
}

bool AudioDeviceIsPaced(const AudioDevice *device) { return device->Kind == AUDIO_BACKEND_HEADLESS; }

void AudioDeviceAdvance(AudioDevice *device, uint32_t frames)
{
    if (device->Kind != AUDIO_BACKEND_HEADLESS || device->Ring == nullptr || !device->Playing || device->Lost ||
        HeadlessOptions().FreezeCursor)
        return;
    const uint32_t from = device->ReadFrame.load();
    // The frames are written from the old position, before the cursor moves and the caller may
    // overwrite them.
    AppendWav(device, from, frames);
    // The sum is taken in 64 bits so it cannot overflow before the remainder: 900 + 250 in a ring
    // of 1000 gives 150.
    device->ReadFrame.store((uint32_t)(((uint64_t)from + frames) % device->Frames));
    std::lock_guard<std::mutex> hold(sStatsMutex);
    sStats.FramesPlayed += frames;
}
