#pragma once
// The wheel wrapper: the two game-controller channels with their devices and
// joystick states, and the force-feedback effects played on them. The car's
// force-feedback driver asks for forces by kind (centring spring, constant
// force, damper, bump, vibrations, waveforms); the wrapper creates, updates,
// starts, stops, pauses and resumes the device effects behind them and never
// repeats a device call for an unchanged request.

#include "platform/Input.h"

#include <cstdint>

enum
{
    INPUT_WRAPPER_CHANNELS = 2,
    INPUT_WRAPPER_SLOTS = 8,
};

// Force types of IsForceEffectPlaying and StopForce.
enum
{
    FORCE_SPRING = 0,
    FORCE_CONSTANT = 1,
    FORCE_DAMPER = 2,
    FORCE_BUMP = 4,
    FORCE_SINE = 5,
    FORCE_SQUARE = 6,
    FORCE_NEGATIVE_DAMPER = 7,
    FORCE_WAVEFORM = 8,
    FORCE_PAUSED = 9,
};

// Channel kinds of IsChannelKind.
enum
{
    CHANNEL_KIND_DRIVING = 0,
    CHANNEL_KIND_JOYSTICK = 1,
    CHANNEL_KIND_GAMEPAD = 2,
};

struct InputWrapperChannel
{
    InputDevice *Device;       // null = closed
    InputGuid Instance;
    InputGuid Product;
    InputDeviceInfo Info;
    uint8_t Driving;
    uint8_t Joystick;
    uint8_t Gamepad;
    int32_t Actuators;         // force-feedback actuator axes, 0..2
    uint8_t ActuatorsOn;
    InputJoyState State;
};

struct EffectGroup
{
    uint8_t Playing[INPUT_WRAPPER_CHANNELS * INPUT_WRAPPER_SLOTS];
    InputEffect *Effects[INPUT_WRAPPER_CHANNELS * INPUT_WRAPPER_SLOTS];
};

struct ForceChannelState
{
    // Last parameters of every kind, so that an unchanged request does nothing.
    int32_t SpringOffset, SpringSaturation, SpringCoefficient;
    int32_t ConstantMagnitude, ConstantAngle;
    int32_t DamperCoefficient;
    int32_t BumpMagnitude;
    int32_t SineMagnitude;
    int32_t SquareMagnitude;
    int32_t NegativeDamperCoefficient;
    int32_t WaveformKind, WaveformMagnitude, WaveformPeriod;
    uint8_t DamperSuspended;
    uint8_t SpringSuspended;
    uint8_t Paused;
    uint8_t Resume[INPUT_WRAPPER_SLOTS + 1]; // by force type 0..8
    uint32_t LastBumpSeconds;
    uint32_t LastBumpMilliseconds;
};

struct InputWrapper
{
    InputWrapperChannel Channels[INPUT_WRAPPER_CHANNELS];
    InputJoyState Previous[INPUT_WRAPPER_CHANNELS];
    EffectGroup Condition;
    EffectGroup Constant;
    EffectGroup Periodic;
    EffectGroup Spare[2];      // cleared and released only
    ForceChannelState Force[INPUT_WRAPPER_CHANNELS];
    int32_t SineTable[360];
    void *Window;
    bool Verbose;

    // Creates the wrapper, enumerates the attached controllers (opening them
    // through the device layer's filter) and prints the banner.
    static InputWrapper *Create(void *window);
    void Destroy();

    // Opens the device on the first closed channel unless a channel already
    // holds it; false when nothing was opened.
    bool OpenChannel(const InputDeviceInfo &device);
    void CloseChannel(int channel);
    // Reads a channel's state (keeping the previous one); returns 0 or the
    // failure code, INPUT_ERR_INPUTLOST when the device went away.
    int32_t ReadChannel(int channel);

    bool IsChannelOpen(int channel) const;
    bool IsChannelKind(int channel, int kind) const;
    const InputJoyState *GetState(int channel) const;
    const InputJoyState *GetPreviousState(int channel) const;

    void PlaySpring(int channel, int offset, int saturation, int coefficient);
    void PlayConstantForce(int channel, int magnitude);
    void PlayConstantForceAtAngle(int channel, int magnitude, int degrees);
    void PlayDamper(int channel, int coefficient);
    void PlayBump(int channel, int magnitude);
    void PlaySineVibration(int channel, int magnitude);
    void PlaySquareVibration(int channel, int magnitude);
    void PlayNegativeDamper(int channel, int coefficient);
    void PlayWaveform(int channel, int kind, int magnitude, int periodMs);

    void StopForce(int channel, int type);
    void StopSpring(int channel);
    void StopDamper(int channel);
    void StopConstantForce(int channel);
    void StopSineVibration(int channel);
    void StopSquareVibration(int channel);
    void StopWaveform(int channel);
    void StopNegativeDamper(int channel);
    bool IsForceEffectPlaying(int channel, int type);

    void PauseForces(int channel);
    void ResumeForces(int channel);
    void SetGain(int channel, int percent);
    int GetGain(int channel);

    // Once a frame: one-frame forces stop, paused channels resume, and the
    // centring spring plays on everything but game pads.
    void ServiceForceChannels();

    // Releases every effect of a channel (all groups) and clears its flags.
    void ReleaseChannelEffects(int channel);
};

extern InputWrapper *gInputWrapper;

// Filter of the enumeration: false for the products that are never opened.
bool IsControllerProductAllowed(uint16_t vendor, uint16_t product);
// The device kind with the product overrides applied (INPUT_DEVTYPE_*).
int GetControllerKind(const InputDeviceInfo &info);

// Seconds and milliseconds of the clock the bump limiter reads.
void GetInputWrapperTime(uint32_t *seconds, uint32_t *milliseconds);
