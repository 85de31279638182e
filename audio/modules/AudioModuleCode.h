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
// whose patch list maps the class's sample index to the bank's patches; its
// parameters are the pitch, the volume and, for the classes that are placed,
// the pan.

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

// What the native ticks of any class use: the posted word k of an instance
// (or of its data); the voice node's choice, request (1 play, 0 stop), pitch
// and volume set and the node run (nonzero while its voice plays), the node
// at AUDIO_MODULE_NODE or, for a class whose message block holds other than
// seven words, at AudioModuleNodeOffset(words); whether the game has let go
// of the instance; the instance finished.
inline uint32_t AudioModuleNodeOffset(int words) { return AUDIO_MODULE_MESSAGE_BLOCK + 20 + 4 * (uint32_t)words; }
int32_t AudioModulePosted(const SndModuleInstance *i, int k);
int32_t AudioModulePosted(const uint8_t *data, int k);
int32_t AudioModuleRunNode(SndModuleInstance *i, int32_t choice, int32_t request, int32_t pitch, int32_t volume);
int32_t AudioModuleRunNode(SndModuleInstance *i, uint32_t node, int32_t choice, int32_t request, int32_t pitch,
                           int32_t volume);
// Points the voice node's pan parameter at a posted pan word (a 16-bit angle:
// 0 ahead, 0x4000 to the right, 65536 read as 0); the voice takes it at its
// start and whenever it changes. A node without a pan parameter stays centred.
void AudioModulePanNode(SndModuleInstance *i, uint32_t node, int32_t pan);
void AudioModulePanNode(SndModuleInstance *i, int32_t pan);
bool AudioModuleReleased(SndModuleInstance *i);
void AudioModuleFinish(SndModuleInstance *i);
// The voice node was stopped after it played (its request is 0 and was 1
// before). The release reads once; an instance that lives on after it was
// let go of must not start its voice again.
bool AudioModuleEnded(SndModuleInstance *i);
