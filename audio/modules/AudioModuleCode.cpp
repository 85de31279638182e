/*
 * Supplies the per-tick code of the front-end, camera and stitched sounds. A tick reads the words
 * posted in its instance's data, writes them into the instance's voice node and runs that node
 * through the module runtime table. One-shots run the node first and finish once they are both
 * released and silent; the loop and the purge test for their end first, then stop the node and
 * finish. RegisterAudioModuleCode has to run before these classes can be found by name.
 */
#include "audio/modules/AudioModuleCode.h"

#include "medialib/sound/modules/AudioModules.h"
#include "medialib/sound/voices/Voices.h"

#include <cstring>

const char kAudioCodeFrontEnd[] = "fesample";
const char kAudioCodeCamera[] = "camerafx";
const char kAudioCodeStitch[] = "stitch";

// Assembles the value byte by byte, so p needs no alignment and the order is little-endian on any
// host.
static int32_t Word(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

static void SetWord(uint8_t *p, int32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// The posted word k of the instance's data, or of the instance.
int32_t AudioModulePosted(const uint8_t *data, int k)
{
    // Posted words begin 20 bytes into the message block, so word 2 lies at byte 28 of it. The
    // index is not checked; callers keep it inside the block.
    return Word(data + AUDIO_MODULE_MESSAGE_BLOCK + 20 + 4 * k);
}

int32_t AudioModulePosted(const SndModuleInstance *i, int k)
{
    return AudioModulePosted(SndInstanceData(const_cast<SndModuleInstance *>(i)), k);
}

static int32_t Posted(const uint8_t *data, int k)
{
    return AudioModulePosted(data, k);
}

// Stores all four settings before the node runs, so a tick passes its full state every time. The
// one-shot ticks take a result of 0 to mean that nothing is playing any more.
int32_t AudioModuleRunNode(SndModuleInstance *i, uint32_t nodeOffset, int32_t choice, int32_t request, int32_t pitch,
                           int32_t volume)
{
    uint8_t *node = SndInstanceData(i) + nodeOffset;
    SetWord(node + 20, choice);
    SetWord(node + 24, request);
    // The value sits 8 bytes into a 12-byte parameter: pitch at 28 + 8 and volume at 40 + 8.
    SetWord(node + 28 + 8, pitch);
    SetWord(node + 40 + 8, volume);
    SndOpBlock block{nodeOffset};
    return gSndModuleRuntime[27](i, &block);
}

int32_t AudioModuleRunNode(SndModuleInstance *i, int32_t choice, int32_t request, int32_t pitch, int32_t volume)
{
    return AudioModuleRunNode(i, (uint32_t)AUDIO_MODULE_NODE, choice, request, pitch, volume);
}

static int32_t RunNode(SndModuleInstance *i, int32_t choice, int32_t request, int32_t pitch, int32_t volume)
{
    return AudioModuleRunNode(i, choice, request, pitch, volume);
}

// Sets every pan parameter the node lists. Node header and parameters are checked against the
// instance size, so a short instance ends the walk early.
void AudioModulePanNode(SndModuleInstance *i, uint32_t nodeOffset, int32_t pan)
{
    const uint32_t size = SndInstanceSize(i);
    if (nodeOffset + SND_VOICE_NODE_HEADER > size) return;
    uint8_t *node = SndInstanceData(i) + nodeOffset;
    for (uint32_t k = 0; k < node[14]; k++)
    {
        uint8_t *parameter = node + SND_VOICE_NODE_HEADER + 12 * k;
        if (nodeOffset + SND_VOICE_NODE_HEADER + 12 * (k + 1) > size) return;
        // Only the low 16 bits count, as a signed number: 65535 is stored as -1.
        if (parameter[0] == SND_VOICE_OP_PAN) SetWord(parameter + 8, (int16_t)(uint16_t)pan);
    }
}

void AudioModulePanNode(SndModuleInstance *i, int32_t pan)
{
    AudioModulePanNode(i, (uint32_t)AUDIO_MODULE_NODE, pan);
}

bool AudioModuleReleased(SndModuleInstance *i)
{
    SndOpBlock release{AUDIO_MODULE_RELEASE_BLOCK};
    return gSndModuleRuntime[0](i, &release) != 0;
}

static bool Released(SndModuleInstance *i)
{
    return AudioModuleReleased(i);
}

// The ticks call this last and do not touch the instance afterwards.
void AudioModuleFinish(SndModuleInstance *i)
{
    gSndModuleRuntime[4](i, nullptr);
}

static void Finish(SndModuleInstance *i)
{
    AudioModuleFinish(i);
}

// Reads the state left in the node by earlier runs, so the ticks ask before they run it again.
bool AudioModuleEnded(SndModuleInstance *i)
{
    const uint8_t *node = SndInstanceData(i) + AUDIO_MODULE_NODE;
    return node[12] == 0 && node[13] == 1;
}

// A one-shot: starts with the first tick, plays to its end even after the
// game let go of it. Words: sample, volume, pitch (4096 recorded), fourth.
static void SampleTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    // The node runs before the release test, so a sound released before its first tick still
    // starts. A posted pitch of 0 counts as unset and becomes 4096.
    const int32_t playing = RunNode(i, Posted(d, 0), 1, Posted(d, 2) == 0 ? 4096 : Posted(d, 2), Posted(d, 1));
    // Both conditions are needed: a sample that has ended stays until the game releases it, and a
    // released one stays until it falls silent.
    if (Released(i) && playing == 0) Finish(i);
}

// The looping sample: plays while held; a release stops it. Words: sample, volume, pitch.
static void LoopTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    if (Released(i) || AudioModuleEnded(i))
    {
        // Runs the node once more with request 0 and volume 0, so the voice is told to stop before
        // the instance finishes.
        RunNode(i, Posted(d, 0), 0, 4096, 0);
        Finish(i);
        return;
    }
    RunNode(i, Posted(d, 0), 1, Posted(d, 2) == 0 ? 4096 : Posted(d, 2), Posted(d, 1));
}

// The nitrous purge: its third word set ends it. Words: volume, pan, stop, pitch.
static void PurgeTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    if (Released(i) || Posted(d, 2) != 0 || AudioModuleEnded(i))
    {
        RunNode(i, 0, 0, 4096, 0);
        Finish(i);
        return;
    }
    // The pan goes in before the run, so it applies in the same tick.
    AudioModulePanNode(i, Posted(d, 1));
    RunNode(i, 0, 1, Posted(d, 3) == 0 ? 4096 : Posted(d, 3), Posted(d, 0));
}

// A camera effect: a one-shot of patch 0. Words: volume first.
static void CameraTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    const int32_t playing = RunNode(i, 0, 1, 4096, Posted(d, 0));
    if (Released(i) && playing == 0) Finish(i);
}

// A stitched-sound layer. Words: class, sample, volume, tone, pitch (a
// signed 16-bit offset, 0 = the recorded pitch), delay.
static void StitchTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    const int32_t offset = (int16_t)(uint16_t)Posted(d, 4);
    // Eight offset units make one pitch unit: 8192 gives 5120. Only -32768 brings the sum down to
    // 0, which the next line lifts to 1.
    int32_t pitch = 4096 + offset / 8;
    if (pitch < 1) pitch = 1;
    const int32_t playing = RunNode(i, Posted(d, 1), 1, pitch, Posted(d, 2));
    if (Released(i) && playing == 0) Finish(i);
}

static const SndClassTick kFrontEndTicks[3] = {SampleTick, LoopTick, PurgeTick};
static const SndClassTick kCameraTicks[1] = {CameraTick};
static const SndClassTick kStitchTicks[1] = {StitchTick};
// The count in each row must equal the length of its tick table.
static const SndModuleCode kCodes[3] = {
    {kAudioCodeFrontEnd, 3, kFrontEndTicks},
    {kAudioCodeCamera, 1, kCameraTicks},
    {kAudioCodeStitch, 1, kStitchTicks},
};

// Passes pointers to static tables, which stay valid for the whole run.
void RegisterAudioModuleCode()
{
    for (const SndModuleCode &code : kCodes)
        SndRegisterModuleCode(&code);
}
