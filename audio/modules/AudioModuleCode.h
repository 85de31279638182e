#pragma once
// The native code modules of the game's own sound classes: the front-end
// sample players and the nitrous purge ("fesample"), the camera effects
// ("camerafx") and the stitched-sound layers ("stitch"). Start-up registers
// them with the sound library before the data is initialised, so that the
// ".abk" images naming them load.
//
// Every class's instance is laid out as the tools' module writer makes it for
// a class with a release block and a message block of the class's words: the
// release block at 24, the message block at 44, and the voice node after it,
// whose patch list maps the class's sample index to the bank's patches.

#include <cstdint>

enum AudioModuleClass
{
    // "fesample"
    AUDIO_CLASS_FE_SAMPLE = 0,       // "PlayFrontEndSample" and "PlayCommonSample": one-shots
    AUDIO_CLASS_FE_LOOP = 1,         // "PlayFrontEndSample_loop"
    AUDIO_CLASS_PURGE = 2,           // "FX_PURGE"
    // "camerafx"
    AUDIO_CLASS_CAMERA = 0,          // "FX_Camera"
    // "stitch"
    AUDIO_CLASS_STITCH = 0,          // "AEMS_StichCollision" and "AEMS_StichWoosh"
};

extern const char kAudioCodeFrontEnd[];
extern const char kAudioCodeCamera[];
extern const char kAudioCodeStitch[];

enum
{
    AUDIO_MODULE_RELEASE_BLOCK = 24,
    AUDIO_MODULE_MESSAGE_BLOCK = 44,
    AUDIO_MODULE_MESSAGE_WORDS = 7,   // every class takes up to seven words
    // The voice node's offset in an instance.
    AUDIO_MODULE_NODE = AUDIO_MODULE_MESSAGE_BLOCK + 20 + 4 * AUDIO_MODULE_MESSAGE_WORDS,
};

// Registers the three code modules (once; later calls do nothing).
void RegisterAudioModuleCode();

struct SndModuleInstance;

// The helpers of the code modules' tick functions, for a class whose
// message block holds `words` words.
inline uint32_t AudioModuleNodeOffset(int words) { return AUDIO_MODULE_MESSAGE_BLOCK + 20 + 4 * (uint32_t)words; }
// The posted word k of an instance's data.
int32_t AudioModulePosted(const uint8_t *data, int k);
// Sets the voice node's choice, request and the values of its first two
// parameters (pitch, volume), then runs it: nonzero while its voice plays.
int32_t AudioModuleRunNode(SndModuleInstance *i, uint32_t node, int32_t choice, int32_t request, int32_t pitch,
                           int32_t volume);
// Whether the game let go of the instance.
bool AudioModuleReleased(SndModuleInstance *i);
// Ends the instance.
void AudioModuleFinish(SndModuleInstance *i);
