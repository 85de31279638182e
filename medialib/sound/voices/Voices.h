#pragma once
// Voices: the voice table, handles, allocation with priorities and stealing,
// and the control of playing sounds. A sound of n channels takes n slots;
// its first slot is the master and carries the handle (low 8 bits the slot,
// the rest a serial), so a handle kept after its slot was reused answers -8.

#include "medialib/sound/mix/MixFrame.h"

#include <cstdint>

// Operations by handle: -10 before start-up, -8 for a bad or stale handle.
int SndVoiceIndex(int32_t handle);
int SndStopVoice(int32_t handle);
int SndGetVoiceVolume(int32_t handle);
// The longest time left of the sound's members in hundredths of a second;
// -7 when none can tell.
int SndGetVoiceTimeLeft(int32_t handle);
int SndSetVoiceSend(int32_t handle, int bus, int level);
int SndSetVoiceLevel(int32_t handle, int level);
int SndRampVoiceVolume(int32_t handle, int ticks, int level);
int SndSetVoicePitch(int32_t handle, int multiplier);
int SndSetVoiceLowPass(int32_t handle, int frequency);
int SndSetVoicePan(int32_t handle, int angle, int spread);
int SndSetVoiceVolume(int32_t handle, int level);
int SndSetVoiceEffect(int32_t handle, const SndStagePreset *preset);

// Adds a preset's stage to every channel of the voice whose master is slot.
int AddPresetStages(int masterSlot, const SndStagePreset *preset);

// The voice setters by slot of the audio code modules (operation 0 to 8).
enum
{
    SND_VOICE_OP_PITCH = 0,
    SND_VOICE_OP_STRETCH = 1,
    SND_VOICE_OP_VOLUME = 2,
    SND_VOICE_OP_PAN = 3,
    SND_VOICE_OP_SPREAD = 4,
    SND_VOICE_OP_SEND = 5,
    SND_VOICE_OP_LOWPASS = 6,
    SND_VOICE_OP_HIGHPASS = 7,
    SND_VOICE_OP_LEVEL = 8,
    SND_VOICE_OPS = 9,
};
int SndSetVoiceBySlot(int slot, int operation, int32_t value);

// Inside the library.
// Takes n slots of [first, end) at priority; the master index, or -9 with
// nothing changed. *handle gets the sound's handle.
int SndAllocVoices(int n, int priority, int32_t *handle, int first, int end);
void SndVoiceFinished(int slot);
// The per-tick service of the voices (the render loop's tick).
void SndServiceVoices();
void SndUpdateVoiceGain(int slot);
void SndUpdateVoicePitch(int slot);
void SndUpdateVoicePan(int slot);
// Applies the resampling step of every slot of the group.
void SndApplyVoiceRate(int master);
int SndCentsToRatio(int cents);
uint8_t SndNewSetId();
int SndCountActiveVoices();
struct SndVoiceSlot;
// Starts a slot's envelope at its first point.
void SndStartVoiceEnvelope(SndVoiceSlot *slot);
// The output layout code (0 mono, 1 stereo, 2 quadraphonic, 3 5.1) and the
// pan tables; built at start-up and after reconfiguration.
void SndBuildPanTables(int outputChannels);
int SndLayoutCode();
// A pan table entry: speaker's gain 0..255 at angle index 0..255.
int SndPanTableEntry(int speaker, int index);
// The default angle (65536 a turn) of channel of a sound of channels.
int SndDefaultChannelAngle(int channels, int channel);
// Voice class matching: the class bits a configured class gives the sound's
// class bits, 0 when it does not match.
int SndMatchVoiceClass(int classMask, int soundBits);
