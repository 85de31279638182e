#pragma once
// The audio output device: one looping ring of interleaved 16-bit frames that
// the sound library writes ahead of the device's write cursor, with the calls
// the library's output needs of it: open (with the codes the library reports),
// the formats the device takes, the ring, its status, cursors, lock and unlock
// of a range, play and close.
//
// Three backends stand behind it, chosen by VX_AUDIO_DEVICE:
// - "sdl": the system's audio through SDL2; its callback pulls the frames
//   behind the write cursor out of the ring;
// - "headless": a device without sound whose play cursor moves only when the
//   caller hands it time (AudioDeviceAdvance), so a run on the virtual clock
//   hears the same frames every time; VX_AUDIO_WAV=path writes every frame
//   that passes its play cursor to a WAV file;
// - "none": no device at all; opening answers AUDIO_ERR_NO_DEVICE.
// Unset, the headless device serves while the virtual clock runs, else SDL,
// falling back to the headless device when SDL opens no device.

#include <cstdint>

enum AudioDeviceCode
{
    AUDIO_OK = 0,
    AUDIO_ERR_FAILED = -1,     // any other failure
    AUDIO_ERR_NO_DEVICE = -10, // no sound driver or device
    AUDIO_ERR_BUSY = -18,      // the device is held by another program
};

enum AudioBackendKind
{
    AUDIO_BACKEND_DEFAULT = 0, // from VX_AUDIO_DEVICE and the clock
    AUDIO_BACKEND_NONE = 1,
    AUDIO_BACKEND_HEADLESS = 2,
    AUDIO_BACKEND_SDL = 3,
};

enum
{
    AUDIO_STATUS_PLAYING = 1,
    AUDIO_STATUS_LOST = 2,
    AUDIO_MAX_CHANNELS = 8,
};

struct AudioDevice;

// Chooses the backend of later opens (AUDIO_BACKEND_DEFAULT returns to the
// environment's choice); tests pick the headless device this way.
void AudioDeviceUseBackend(AudioBackendKind kind);
// The backend the next open tries first.
AudioBackendKind AudioDeviceChosenBackend();

// Opens the default device; AUDIO_OK with *out set, or an AudioDeviceCode.
int AudioDeviceOpen(AudioDevice **out);
// Stops and releases the device with its ring.
void AudioDeviceClose(AudioDevice *device);
AudioBackendKind AudioDeviceKind(const AudioDevice *device);
// The device's highest output rate in Hz; 0 when it does not say.
uint32_t AudioDeviceMaxRate(AudioDevice *device);
// Whether the device takes 16-bit frames of the given channel count at the
// rate: AUDIO_OK or AUDIO_ERR_FAILED.
int AudioDeviceTryFormat(AudioDevice *device, int channels, uint32_t rate);
// Makes the ring (replacing any old one): frames of 16-bit samples, channels
// interleaved, stopped and silent.
int AudioDeviceCreateRing(AudioDevice *device, int channels, uint32_t rate, uint32_t frames);
// AUDIO_STATUS_* bits of the ring.
int AudioDeviceGetStatus(AudioDevice *device, uint32_t *status);
// Brings a lost ring back (silent, stopped).
int AudioDeviceRestore(AudioDevice *device);
// Starts the ring playing in a loop.
int AudioDevicePlay(AudioDevice *device);
// Byte offsets in the ring of the play cursor and of the write cursor (the
// first byte that may be written).
int AudioDeviceGetCursors(AudioDevice *device, uint32_t *playByte, uint32_t *writeByte);
// Locks bytes of the ring from offset on: one or two pieces (the second from
// the ring's start when the range wraps; null and 0 otherwise).
int AudioDeviceLock(AudioDevice *device, uint32_t offset, uint32_t bytes, void **first, uint32_t *firstBytes,
                    void **second, uint32_t *secondBytes);
int AudioDeviceUnlock(AudioDevice *device, void *first, uint32_t firstBytes, void *second, uint32_t secondBytes);
// True when the device's cursors move only with time handed over through
// AudioDeviceAdvance (the headless device).
bool AudioDeviceIsPaced(const AudioDevice *device);
// Plays frames of handed time on a paced device: its cursors move on by that
// many frames (while it plays and is not stalled), and the frames that pass
// go to the WAV file when one is written. Nothing on other devices.
void AudioDeviceAdvance(AudioDevice *device, uint32_t frames);

// What the headless device answers; tests set it to play a particular device.
struct AudioHeadlessOptions
{
    int OpenResult;        // AUDIO_OK, or the code that opening answers
    uint32_t MaxRate;      // the rate the device reports (0: it does not say)
    uint32_t ChannelMask;  // bit n - 1 set: n channels are taken
    bool FreezeCursor;     // the cursors stand still whatever time passes
    const char *WavPath;   // the WAV file written; null: VX_AUDIO_WAV
};

void AudioHeadlessDefaults(AudioHeadlessOptions *options);
// Null restores the defaults.
void AudioHeadlessSetOptions(const AudioHeadlessOptions *options);

// What the headless devices have been asked, for tests.
struct AudioHeadlessStats
{
    uint32_t Opens;           // successful opens
    uint32_t Locks;           // locks since the last reset
    uint32_t LockOffsets[16]; // the first locks' offsets and lengths in bytes
    uint32_t LockBytes[16];
    uint64_t FramesPlayed;    // frames that passed a play cursor
    uint32_t LastTrialRate;   // the rate of the last format asked about
};

void AudioHeadlessGetStats(AudioHeadlessStats *stats);
void AudioHeadlessResetStats();
