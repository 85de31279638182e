#include "audio/engine/EngineModuleCode.h"

#include "audio/modules/AudioModuleCode.h"
#include "medialib/sound/modules/AudioModules.h"

const char kAudioCodeEngine[] = "engine";
const int kEngineClassWords[ENGINE_CLASS_COUNT] = {26, 7, 7, 11, 7};

namespace
{

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

uint32_t NodeOf(int cls)
{
    return AudioModuleNodeOffset(kEngineClassWords[cls]);
}

bool NodeRunning(SndModuleInstance *i, int cls)
{
    return SndInstanceData(i)[NodeOf(cls) + 16] != 255;
}

uint8_t *OwnWord(SndModuleInstance *i, int cls, int k)
{
    return SndInstanceData(i) + NodeOf(cls) + ENGINE_MODULE_NODE_BYTES + 4 * k;
}

int32_t Own(SndModuleInstance *i, int cls, int k)
{
    const uint8_t *p = OwnWord(i, cls, k);
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// Silences an instance for good.
void End(SndModuleInstance *i, int cls)
{
    if (Own(i, cls, 2) == 0) AudioModuleRunNode(i, NodeOf(cls), 0, 0, 4096, 0);
    OwnWord(i, cls, 2)[0] = 1;
    AudioModuleFinish(i);
}

// An instance that ended, or that another bank serves, stays silent; true then.
bool Silent(SndModuleInstance *i, int cls, int32_t engineId, bool racing)
{
    if (Own(i, cls, 2) != 0 || engineId != Own(i, cls, 0) || racing != (Own(i, cls, 1) != 0))
    {
        End(i, cls);
        return true;
    }
    return false;
}

// Ends a held sound when the game lets go.
bool EndIfReleased(SndModuleInstance *i, int cls)
{
    if (!AudioModuleReleased(i)) return false;
    End(i, cls);
    return true;
}

void CarTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    if (Silent(i, ENGINE_CLASS_CAR, AudioModulePosted(d, 0), AudioModulePosted(d, 12) != 0)) return;
    if (EndIfReleased(i, ENGINE_CLASS_CAR)) return;
    const int32_t speed = AudioModulePosted(d, 1);
    // The registry volume (word 4, an attenuation); in a racing bank the rev
    // limiter's reference level (word 25) comes on top as the layers fade.
    int32_t volume = Clamp(32767 + AudioModulePosted(d, 4), 0, 32767);
    if (AudioModulePosted(d, 12) != 0) volume = Clamp(volume + Clamp(AudioModulePosted(d, 25), 0, 32767), 0, 32767);
    AudioModulePanNode(i, NodeOf(ENGINE_CLASS_CAR), AudioModulePosted(d, 15));
    AudioModuleRunNode(i, NodeOf(ENGINE_CLASS_CAR), 0, 1, EngineLoopPitch(speed), volume);
}

// A one-shot at a pan that plays to its end even after the game let go of it.
void OneShot(SndModuleInstance *i, int cls, int32_t patch, int32_t pitch, int32_t volume, int32_t pan)
{
    if (Own(i, cls, 2) != 0) return;
    AudioModulePanNode(i, NodeOf(cls), pan);
    const int32_t playing = AudioModuleRunNode(i, NodeOf(cls), patch, 1, pitch, volume);
    if (AudioModuleReleased(i)) OwnWord(i, cls, 3)[0] = 1;
    if (Own(i, cls, 3) != 0 && playing == 0) End(i, cls);
}

// Words: engage flag, engine id, speed, volume, pan.
void ClutchTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    if (Silent(i, ENGINE_CLASS_CLUTCH, AudioModulePosted(d, 1), Own(i, ENGINE_CLASS_CLUTCH, 1) != 0)) return;
    const int32_t pitch = 3072 + Clamp(AudioModulePosted(d, 2), 0, 10000) * 2048 / 10000;
    OneShot(i, ENGINE_CLASS_CLUTCH, AudioModulePosted(d, 0) != 0 ? 1 : 0, pitch, Clamp(AudioModulePosted(d, 3), 0, 32767),
            AudioModulePosted(d, 4));
}

// Words: up-shift flag, volume, pitch, pan, shift profile, in-car flag. A
// gear bank plays the sounds of its own profile only.
void ShiftTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    if (Silent(i, ENGINE_CLASS_SHIFT, AudioModulePosted(d, 4), Own(i, ENGINE_CLASS_SHIFT, 1) != 0)) return;
    const int32_t pitch = AudioModulePosted(d, 2) != 0 ? AudioModulePosted(d, 2) : 4096;
    OneShot(i, ENGINE_CLASS_SHIFT, AudioModulePosted(d, 0) != 0 ? 0 : 1, pitch, Clamp(AudioModulePosted(d, 1), 0, 32767),
            AudioModulePosted(d, 3));
}

void SetWord(uint8_t *p, int32_t v)
{
    for (int b = 0; b < 4; b++)
        p[b] = (uint8_t)((uint32_t)v >> (8 * b));
}

// The output object of a burst: made naming its owner, then carrying the
// spark value, 0 at the burst's end, then let go.
void SputOutput(SndModuleInstance *i, bool burst, int32_t owner, int32_t spark)
{
    const uint32_t offset = NodeOf(ENGINE_CLASS_SPUTTER) + ENGINE_SPUT_OUTPUT_AT;
    if (offset + ENGINE_SPUT_OUTPUT_BLOCK_BYTES > SndInstanceSize(i)) return;
    uint8_t *block = SndInstanceData(i) + offset;
    const bool made = Own(i, ENGINE_CLASS_SPUTTER, 4) != 0;
    int32_t request = 1, value = spark < 1 ? 1 : spark;
    if (!burst) value = 0, request = made && Own(i, ENGINE_CLASS_SPUTTER, 5) != 0 ? 0 : (made ? 1 : 0);
    else if (!made) value = owner;
    SetWord(block + 8, request);
    SetWord(block + 16 + 8, value);
    SndOpBlock op{offset};
    const bool exists = gSndModuleRuntime[38](i, &op) > 0;
    // Own words 4 and 5: the object is made; its 0 has been sent.
    SetWord(OwnWord(i, ENGINE_CLASS_SPUTTER, 4), exists ? 1 : 0);
    SetWord(OwnWord(i, ENGINE_CLASS_SPUTTER, 5), exists && !burst ? 1 : 0);
}

// Words: engine id, owner, speed, volume, pan, -, -, load, trigger, bank
// kind (1 racing, 0 alternate), shifting. A trigger starts a burst that plays
// out; a new one needs the trigger to drop first.
void SputterTick(SndModuleInstance *i)
{
    const uint8_t *d = SndInstanceData(i);
    if (Silent(i, ENGINE_CLASS_SPUTTER, AudioModulePosted(d, 0), AudioModulePosted(d, 9) != 0)) return;
    if (AudioModuleReleased(i)) SputOutput(i, false, 0, 0);
    if (EndIfReleased(i, ENGINE_CLASS_SPUTTER)) return;
    const bool trigger = AudioModulePosted(d, 8) != 0 && AudioModulePosted(d, 10) == 0;
    const int32_t request = trigger || NodeRunning(i, ENGINE_CLASS_SPUTTER) ? 1 : 0;
    const int32_t pitch = 3584 + Clamp(AudioModulePosted(d, 2), 0, 10000) * 1024 / 10000;
    const int32_t volume = Clamp(AudioModulePosted(d, 3), 0, 32767);
    // Patch 1 of the bank: the burst (patch 0 is the engine's loop).
    AudioModulePanNode(i, NodeOf(ENGINE_CLASS_SPUTTER), AudioModulePosted(d, 4));
    AudioModuleRunNode(i, NodeOf(ENGINE_CLASS_SPUTTER), 1, request, pitch, volume);
    SputOutput(i, request != 0 && NodeRunning(i, ENGINE_CLASS_SPUTTER), AudioModulePosted(d, 1), volume);
}

// The output object plays nothing; it ends when let go.
void SputOutputTick(SndModuleInstance *i)
{
    if (AudioModuleReleased(i)) AudioModuleFinish(i);
}

const SndClassTick kTicks[ENGINE_CLASS_COUNT] = {CarTick, ClutchTick, ShiftTick, SputterTick, SputOutputTick};
const SndModuleCode kCode = {kAudioCodeEngine, ENGINE_CLASS_COUNT, kTicks};

} // namespace

int32_t EngineLoopPitch(int32_t speed)
{
    const float s = speed > 0 ? (float)speed : 1000.0f;
    return Clamp((int32_t)(4096.0f * s / ENGINE_LOOP_SPEED), 1, 65535);
}

void RegisterEngineModuleCode()
{
    SndRegisterModuleCode(&kCode);
}
