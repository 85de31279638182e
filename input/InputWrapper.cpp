// The wheel wrapper: controller channels and force-feedback effects.

#include "input/InputWrapper.h"

#include "platform/Clock.h"
#include "input/DebugPrint.h"
#include "input/InputDevices.h"

#include <cmath>
#include <cstring>

// Opens game controllers on two channels, reads their joystick states and plays force effects on
// them. A play method passes CanPlay, compares the request with the values kept in
// ForceChannelState, builds the parameters and hands them to RunSlot, which creates, updates or
// starts the device effect and tells whether the new values may be stored. Effects are indexed by
// channel times 8 plus the slot from SlotOf, each with a Playing flag that the stop, pause and
// suspend logic relies on. Create comes first and Destroy last; in between, ReadChannel refreshes
// the states and ServiceForceChannels does the frame's force housekeeping.
InputWrapper *gInputWrapper;

enum
{
    // Equal to BUMP_DURATION_US, so a bump is not restarted before the one before it has run its
    // length.
    BUMP_INTERVAL_MS = 150,
    BUMP_PERIOD_US = 75000,
    // Two full periods of 75000 us.
    BUMP_DURATION_US = 150000,
    SINE_PERIOD_US = 65000,
    SQUARE_PERIOD_US = 100000,
    WAVEFORM_MAX_PERIOD_MS = 150,
    CENTRE_SATURATION = 7000,
    CENTRE_COEFFICIENT = 7000,
};

// Both ids must match to refuse a device: another product of the same vendor still passes.
bool IsControllerProductAllowed(uint16_t vendor, uint16_t product)
{
    return !(vendor == 0x050D && (product == 0x0802 || product == 0x0805));
}

// The two product overrides are tested before the reported type, so they win over whatever the
// device says. Otherwise the low byte of Type is the kind; the mask drops the higher bits so that
// the result compares directly with the INPUT_DEVTYPE_ values.
int GetControllerKind(const InputDeviceInfo &info)
{
    if (info.Vendor == 0x044F && info.ProductId == 0xB203)
        return INPUT_DEVTYPE_DRIVING;
    if (info.Vendor == 0x06A3 && info.ProductId == 0xFF0C)
        return INPUT_DEVTYPE_GAMEPAD;
    return info.Type & 0xFF;
}

void GetInputWrapperTime(uint32_t *seconds, uint32_t *milliseconds)
{
    // The divisor is the number of ticks in a millisecond, so the counter frequency must be at
    // least 1000. With 10000000 ticks a second it is 10000, and a counter of 123456789 gives 12345
    // ms, which is returned as 12 seconds and 345 milliseconds.
    uint64_t ms = PlatformReadCounter() / (PlatformCounterFrequency() / 1000);
    *seconds = (uint32_t)(ms / 1000);
    *milliseconds = (uint32_t)(ms % 1000);
}

// Where a force type's effect lives.
struct SlotRef
{
    EffectGroup *Group;
    int Slot;
    const char *CreateName;    // "constant", "condition", "periodic"
    const char *UpdateName;    // "constant force", ...
};

// Maps a force type to its group and to its slot within a channel. Callers add channel *
// INPUT_WRAPPER_SLOTS: the square vibration of channel 1 is Periodic entry 1 * 8 + 2 = 10. Two
// types of one group must not share a slot, or one would overwrite the other's effect.
// FORCE_PAUSED and unknown types give false and leave *out untouched.
static bool SlotOf(InputWrapper *w, int type, SlotRef *out)
{
    switch (type)
    {
    case FORCE_SPRING: *out = {&w->Condition, 0, "condition", "condition force"}; return true;
    case FORCE_CONSTANT: *out = {&w->Constant, 0, "constant", "constant force"}; return true;
    case FORCE_DAMPER: *out = {&w->Condition, 1, "condition", "condition force"}; return true;
    case FORCE_BUMP: *out = {&w->Periodic, 0, "periodic", "periodic force"}; return true;
    case FORCE_SINE: *out = {&w->Periodic, 1, "periodic", "periodic force"}; return true;
    case FORCE_SQUARE: *out = {&w->Periodic, 2, "periodic", "periodic force"}; return true;
    case FORCE_NEGATIVE_DAMPER: *out = {&w->Condition, 2, "condition", "condition force"}; return true;
    case FORCE_WAVEFORM: *out = {&w->Periodic, 3, "periodic", "periodic force"}; return true;
    default: return false;
    }
}

static bool ValidChannel(int channel)
{
    return channel >= 0 && channel < INPUT_WRAPPER_CHANNELS;
}

InputWrapper *InputWrapper::Create(void *window)
{
    InputWrapper *w = new InputWrapper;
    // Null devices and effects mean closed and not created, so the channel and slot tests below
    // depend on this clearing. It also leaves Verbose off.
    memset((void *)w, 0, sizeof(*w));
    w->Window = window;
    for (int c = 0; c < INPUT_WRAPPER_CHANNELS; c++)
    {
        InputJoyStateClear(&w->Channels[c].State);
        InputJoyStateClear(&w->Previous[c]);
    }
    // Set before the enumeration, because OnGameControllerFound is handed the device alone and no
    // wrapper.
    gInputWrapper = w;

    InputDeviceInfo found[16];
    int n = InputEnumDevices(INPUT_ENUM_GAMECONTROLLERS, found, 16);
    for (int i = 0; i < n; i++)
        OnGameControllerFound(found[i]);

    uint32_t sec, ms;
    GetInputWrapperTime(&sec, &ms);
    // The limiter starts from the present time, so a bump asked for within the first 150 ms is
    // dropped.
    for (ForceChannelState &f : w->Force)
    {
        f.LastBumpSeconds = sec;
        f.LastBumpMilliseconds = ms;
    }
    DebugPrint("Wheel Wrapper v4.26\n");
    // Sines in thousandths, cut toward zero: entry 45 is 707, entry 90 is 1000 and entry 270 is
    // -1000. PlayConstantForceAtAngle divides by the same 1000.
    for (int d = 0; d < 360; d++)
        w->SineTable[d] = (int32_t)(sin(d * M_PI / 180.0) * 1000.0);
    return w;
}

void InputWrapper::Destroy()
{
    // The gain is a device setting, so it is put back to full while the devices are still open. A
    // failed query gives -1, which also differs from 100, so the reset is tried then too.
    for (int c = 0; c < INPUT_WRAPPER_CHANNELS; c++)
        if (IsChannelOpen(c) && Channels[c].Actuators > 0 && GetGain(c) != 100)
            SetGain(c, 100);
    for (int c = 0; c < INPUT_WRAPPER_CHANNELS; c++)
        CloseChannel(c);
    if (gInputWrapper == this)
        gInputWrapper = nullptr;
    // The object must come from new, as in Create, and no pointer to it may be used after this
    // call.
    delete this;
}

bool InputWrapper::OpenChannel(const InputDeviceInfo &device)
{
    // One physical device is told from another by its instance id, not its product id, so two
    // controllers of the same model can occupy both channels.
    for (const InputWrapperChannel &ch : Channels)
        if (ch.Device && InputGuidEqual(ch.Instance, device.Instance))
            return false;
    for (int c = 0; c < INPUT_WRAPPER_CHANNELS; c++)
    {
        InputWrapperChannel &ch = Channels[c];
        if (ch.Device)
            continue;
        InputDevice *dev = InputCreateDevice(device.Instance);
        if (!dev)
            return false;
        // The kind comes from the caller's device info, with the overrides applied. The range test
        // relies on the joystick, gamepad and driving constants being in sequence; anything
        // outside is released again, and the channel stays closed because ch has not been written
        // yet.
        int kind = GetControllerKind(device);
        if (kind < INPUT_DEVTYPE_JOYSTICK || kind > INPUT_DEVTYPE_DRIVING)
        {
            InputReleaseDevice(dev);
            return false;
        }
        // Clears ActuatorsOn as well, which makes the first successful poll in ReadChannel switch
        // the actuators on.
        memset(&ch, 0, sizeof(ch));
        ch.Device = dev;
        ch.Instance = device.Instance;
        ch.Product = device.Product;
        ch.Info = *InputGetDeviceInfo(dev);
        // A failure here is only logged; the channel opens all the same.
        if (InputSetAxisRange(dev, -10000, 10000) != INPUT_OK)
            DebugPrint("ERROR: SetProperty failed\n");
        // Counts the nonzero actuator axes but stops at two, the most BaseParams drives. A device
        // without force feedback gets 0, and CanPlay then turns down every force on it.
        int actuators = 0;
        for (uint8_t a : ch.Info.ActuatorAxis)
            if (a && actuators < 2)
                actuators++;
        ch.Actuators = ch.Info.ForceFeedback ? actuators : 0;
        ch.Driving = kind == INPUT_DEVTYPE_DRIVING;
        ch.Joystick = kind == INPUT_DEVTYPE_JOYSTICK;
        ch.Gamepad = kind == INPUT_DEVTYPE_GAMEPAD;
        // The device's own centring is switched off on wheels, where ServiceForceChannels plays a
        // centring spring instead.
        if (ch.Driving && InputSetAutoCenter(dev, false) != INPUT_OK)
            DebugPrint("ERROR: failed to disable autocenter property for device %d. OK if non FF wheel plugged in.\n", c);
        InputJoyStateClear(&ch.State);
        InputJoyStateClear(&Previous[c]);
        InputAcquire(dev);
        return true;
    }
    return false;
}

// Drops all of the channel's effects and then its remembered parameters, suspend flags and pause
// state. The parameters have to go with the effects, since they describe what was last sent to
// them.
void InputWrapper::ReleaseChannelEffects(int channel)
{
    if (!ValidChannel(channel))
        return;
    EffectGroup *groups[5] = {&Condition, &Constant, &Periodic, &Spare[0], &Spare[1]};
    for (EffectGroup *g : groups)
    {
        for (int s = 0; s < INPUT_WRAPPER_SLOTS; s++)
        {
            int i = channel * INPUT_WRAPPER_SLOTS + s;
            if (g->Effects[i])
                InputEffectRelease(g->Effects[i]);
            g->Effects[i] = nullptr;
            g->Playing[i] = 0;
        }
    }
    ForceChannelState &f = Force[channel];
    // The bump time is carried across the clearing, so closing and reopening a channel does not
    // shorten the bump interval.
    uint32_t sec = f.LastBumpSeconds, ms = f.LastBumpMilliseconds;
    memset(&f, 0, sizeof(f));
    f.LastBumpSeconds = sec;
    f.LastBumpMilliseconds = ms;
}

// On a channel that is already closed this merely clears the state again. Both joystick states
// return to the cleared form, so readers see no input left over from the old device.
void InputWrapper::CloseChannel(int channel)
{
    if (!ValidChannel(channel))
        return;
    // Effects belong to the device: they go with it, so that a device opened
    // later on this channel never sees a stale effect.
    ReleaseChannelEffects(channel);
    InputWrapperChannel &ch = Channels[channel];
    if (ch.Device)
    {
        InputUnacquire(ch.Device);
        InputReleaseDevice(ch.Device);
    }
    memset(&ch, 0, sizeof(ch));
    InputJoyStateClear(&ch.State);
    InputJoyStateClear(&Previous[channel]);
}

bool InputWrapper::IsChannelOpen(int channel) const
{
    return ValidChannel(channel) && Channels[channel].Device != nullptr;
}

// Answers from the flags set in OpenChannel, which include the product overrides, and gives false
// for a closed channel.
bool InputWrapper::IsChannelKind(int channel, int kind) const
{
    if (!IsChannelOpen(channel))
        return false;
    const InputWrapperChannel &ch = Channels[channel];
    switch (kind)
    {
    case CHANNEL_KIND_DRIVING: return ch.Driving != 0;
    case CHANNEL_KIND_JOYSTICK: return ch.Joystick != 0;
    case CHANNEL_KIND_GAMEPAD: return ch.Gamepad != 0;
    default: return false;
    }
}

// The pointer refers to storage inside the wrapper, so its contents change with the next
// ReadChannel. A valid but closed channel gives a cleared state, not null.
const InputJoyState *InputWrapper::GetState(int channel) const
{
    return ValidChannel(channel) ? &Channels[channel].State : nullptr;
}

const InputJoyState *InputWrapper::GetPreviousState(int channel) const
{
    return ValidChannel(channel) ? &Previous[channel] : nullptr;
}

// Prints the changed values of a channel's state (verbose switch).
static void PrintChanges(int channel, const InputJoyState &was, const InputJoyState &now)
{
    // The order must match the axis numbers that InputJoyStateAxis takes.
    static const char *const kAxisNames[INPUT_AXIS_COUNT] = {"lX", "lY", "lZ", "lRx", "lRy", "lRz", "rglSlider[0]", "rglSlider[1]"};
    if (memcmp(&was, &now, sizeof(was)) == 0)
        return;
    DebugPrint("\nInput changed on channel %d.", channel);
    for (int a = 0; a < INPUT_AXIS_COUNT; a++)
        if (InputJoyStateAxis(was, a) != InputJoyStateAxis(now, a))
            DebugPrint("New %s:\t%d", kAxisNames[a], InputJoyStateAxis(now, a));
    for (int h = 0; h < 4; h++)
        if (was.rgdwPOV[h] != now.rgdwPOV[h])
            DebugPrint("New rgdwPOV[%d]:\t%u", h, now.rgdwPOV[h]);
    for (int b = 0; b < 128; b++)
        if (was.rgbButtons[b] != now.rgbButtons[b])
            DebugPrint("New rgbButtons[%d]:\t%d", b, now.rgbButtons[b]);
}

// Polls, reacquires the device if needed, switches the actuators on once and then moves the
// current state to Previous before storing the new one. A closed channel and a wheel that has just
// been reacquired both return 0 without a reading, so 0 alone does not mean that the state is
// fresh.
int32_t InputWrapper::ReadChannel(int channel)
{
    if (!IsChannelOpen(channel))
    {
        DebugPrint("ERROR: trying to read a wheel on channel %d that doesn't have a handle\n", channel);
        return 0;
    }
    InputWrapperChannel &ch = Channels[channel];
    if (InputPoll(ch.Device) != INPUT_OK)
    {
        // A failed poll is answered by acquiring the device again. A wheel whose actuators then
        // switch on ends the call here, with both states as they were; other devices go on and try
        // to read.
        InputAcquire(ch.Device);
        if (ch.Driving)
        {
            if (InputSendCommand(ch.Device, INPUT_FFCMD_SETACTUATORSON) == INPUT_OK)
            {
                ch.ActuatorsOn = 1;
                return 0;
            }
            DebugPrint("ERROR: ReadChannel %d: failed to set actuators to ON\n", channel);
        }
    }
    else if (!ch.ActuatorsOn && ch.Actuators > 0)
    {
        if (InputSendCommand(ch.Device, INPUT_FFCMD_SETACTUATORSON) == INPUT_OK)
            ch.ActuatorsOn = 1;
        else
            DebugPrint("ERROR: ReadChannel %d: failed to set actuators to ON\n", channel);
    }
    // Done before the read, so after a failed read both states are equal and no change shows
    // between them.
    Previous[channel] = ch.State;
    InputJoyState state;
    int32_t r = InputGetJoyState(ch.Device, &state);
    if (r != INPUT_OK)
    {
        DebugPrint("ERROR: could not retrieve positional information for wheel on channel %d\n", channel);
        // A lost device closes its channel, which releases the effects and frees the channel for a
        // later OpenChannel. The code to return is held in r, so the clearing does not affect it.
        if (r == INPUT_ERR_INPUTLOST)
        {
            DebugPrint("Wheel got unplugged on channel %d!\n", channel);
            CloseChannel(channel);
        }
        return r;
    }
    // This wheel reports all four axes at 10000 on its second channel when
    // idle; those readings are treated as zero.
    if (channel == 1 && ch.Info.Vendor == 0x0B43 && ch.Info.ProductId == 0x0003 && state.lX == 10000 &&
        state.lY == 10000 && state.lZ == 10000 && state.lRz == 10000)
        state.lX = state.lY = state.lZ = state.lRz = 0;
    // Has to run before the store below, while ch.State still holds the former reading.
    if (Verbose)
        PrintChanges(channel, ch.State, state);
    ch.State = state;
    return INPUT_OK;
}

// Common entry test of every play operation.
static bool CanPlay(InputWrapper *w, int channel, bool ignorePause)
{
    // Only a closed channel is logged; a paused channel or one without actuators is turned down
    // silently, as that can happen every frame.
    if (!w->IsChannelOpen(channel))
    {
        DebugPrint("ERROR: trying to play a force on channel %d but no"
                   "wheel/joystick opened.\n",
                   channel);
        return false;
    }
    // PlayBump passes ignorePause, so bumps come through during a pause.
    if (!ignorePause && w->Force[channel].Paused)
        return false;
    return w->Channels[channel].Actuators > 0;
}

// Common ground of all effects: endless duration, full gain and a direction along the first axis.
// An effect therefore runs until StopSlot ends it, unless the caller sets a shorter duration as
// PlayBump does. The second axis is included only when the channel has two actuators.
static InputEffectParams BaseParams(const InputWrapper *w, int channel, int kind)
{
    InputEffectParams p;
    memset(&p, 0, sizeof(p));
    p.Kind = kind;
    p.Duration = INPUT_EFFECT_INFINITE;
    p.Gain = 10000;
    p.NumAxes = w->Channels[channel].Actuators >= 2 ? 2 : 1;
    p.Direction[0] = 1;
    p.Direction[1] = 0;
    return p;
}

// Both sides get the same coefficient and saturation, so the force is symmetric about the offset.
static InputEffectParams ConditionParams(const InputWrapper *w, int channel, int kind, int offset,
                                         int saturation, int coefficient)
{
    InputEffectParams p = BaseParams(w, channel, kind);
    p.CondOffset = offset;
    p.PositiveCoefficient = p.NegativeCoefficient = coefficient;
    p.PositiveSaturation = p.NegativeSaturation = saturation;
    p.DeadBand = 0;
    return p;
}

static InputEffectParams PeriodicParams(const InputWrapper *w, int channel, int kind, int magnitude, int periodUs)
{
    InputEffectParams p = BaseParams(w, channel, kind);
    p.Magnitude = magnitude;
    p.Period = periodUs;
    return p;
}

// Starts a slot's effect once and marks it playing.
static void StartSlot(InputWrapper *w, int channel, EffectGroup *g, int i)
{
    InputAcquire(w->Channels[channel].Device);
    if (!g->Effects[i])
    {
        DebugPrint("ERROR: Trying to start force effect on channel %d but we have an invalid effectid\n", channel);
        return;
    }
    if (InputEffectStart(g->Effects[i], 1) != INPUT_OK)
    {
        DebugPrint("ERROR: Failed to start force effect on channel %d\n", channel);
        return;
    }
    g->Playing[i] = 1;
}

// A slot not marked as playing costs no device call, which lets ServiceForceChannels ask for stops
// every frame. If the device refuses to stop, the mark stays set and the next call tries again.
static void StopSlot(InputWrapper *w, int channel, EffectGroup *g, int i)
{
    if (!g->Playing[i])
        return;
    if (!g->Effects[i])
    {
        DebugPrint("ERROR: Trying to stop force effect on channel %d but we have an invalid effectid\n", channel);
        return;
    }
    InputAcquire(w->Channels[channel].Device);
    if (InputEffectStop(g->Effects[i]) != INPUT_OK)
    {
        DebugPrint("ERROR: Failed to stop force effect on channel %d\n", channel);
        return;
    }
    g->Playing[i] = 0;
}

// Frees the effect itself, so the next RunSlot on this slot has to create it. Playing is cleared
// too, because a mark without an effect would make StopSlot report an error.
static void UnloadSlot(int channel, EffectGroup *g, int i)
{
    if (!g->Effects[i])
    {
        DebugPrint("ERROR: Trying to unload force effect on channel %d but we have an invalid effectid\n", channel);
        return;
    }
    InputEffectRelease(g->Effects[i]);
    g->Effects[i] = nullptr;
    g->Playing[i] = 0;
}

// Creates or updates a force type's effect and starts it when it is not
// playing (restart: start it again even when it plays). An existing effect
// with unchanged parameters is not updated; a playing one then costs no
// device call at all. Returns false when the effect could not be made.
static bool RunSlot(InputWrapper *w, int channel, int type, const InputEffectParams &p, bool unchanged,
                    bool restart)
{
    SlotRef s;
    if (!SlotOf(w, type, &s))
        return false;
    int i = channel * INPUT_WRAPPER_SLOTS + s.Slot;
    // A reference, so that an effect created below lands directly in the group's table.
    InputEffect *&eff = s.Group->Effects[i];
    if (eff)
    {
        if (unchanged && s.Group->Playing[i] && !restart)
            return true;
        if (!unchanged && InputEffectSetParameters(eff, p) != INPUT_OK)
        {
            DebugPrint("ERROR: Failed to update %s on channel %d\n", s.UpdateName, channel);
            return false;
        }
    }
    else
    {
        int32_t r;
        eff = InputCreateEffect(w->Channels[channel].Device, p, &r);
        if (!eff)
        {
            DebugPrint("ERROR: Failed to create %s effect on channel %d\n", s.CreateName, channel);
            return false;
        }
    }
    // A failed start is logged in StartSlot but still returns true: the parameters did reach the
    // device. Playing stays 0, so the next identical request skips the update and tries the start
    // again.
    if (!s.Group->Playing[i] || restart)
        StartSlot(w, channel, s.Group, i);
    return true;
}

static bool SlotExists(InputWrapper *w, int channel, int type)
{
    SlotRef s;
    return SlotOf(w, type, &s) && s.Group->Effects[channel * INPUT_WRAPPER_SLOTS + s.Slot] != nullptr;
}

// Reads the wrapper's own mark and not the device. An effect of limited length keeps its mark
// after it has run out; IsForceEffectPlaying asks the device instead.
static bool SlotPlaying(InputWrapper *w, int channel, int type)
{
    SlotRef s;
    return SlotOf(w, type, &s) && s.Group->Playing[channel * INPUT_WRAPPER_SLOTS + s.Slot] != 0;
}

void InputWrapper::PlaySpring(int channel, int offset, int saturation, int coefficient)
{
    // The negative damper excludes the spring. A request refused here is not remembered, so
    // StopNegativeDamper brings back the spring as it was before.
    if (!CanPlay(this, channel, false) || SlotPlaying(this, channel, FORCE_NEGATIVE_DAMPER))
        return;
    ForceChannelState &f = Force[channel];
    bool unchanged = SlotExists(this, channel, FORCE_SPRING) && f.SpringOffset == offset &&
                     f.SpringSaturation == saturation && f.SpringCoefficient == coefficient;
    InputEffectParams p = ConditionParams(this, channel, INPUT_EFFECT_SPRING, offset, saturation, coefficient);
    // The values are stored only on success. After a failed update the old ones remain, so
    // repeating the request still counts as a change and is sent again.
    if (RunSlot(this, channel, FORCE_SPRING, p, unchanged, false))
    {
        f.SpringOffset = offset;
        f.SpringSaturation = saturation;
        f.SpringCoefficient = coefficient;
    }
}

// The constant force with its final magnitude; angle -1 for the plain form.
static void PlayConstant(InputWrapper *w, int channel, int magnitude, int angle)
{
    if (!CanPlay(w, channel, false))
        return;
    ForceChannelState &f = w->Force[channel];
    // The angle takes part in the comparison although it is not sent to the device: 5000 in plain
    // form followed by 5000 at 90 degrees has the same magnitude but still counts as a change.
    bool unchanged = SlotExists(w, channel, FORCE_CONSTANT) && f.ConstantMagnitude == magnitude &&
                     f.ConstantAngle == angle;
    InputEffectParams p = BaseParams(w, channel, INPUT_EFFECT_CONSTANT);
    p.Magnitude = magnitude;
    if (RunSlot(w, channel, FORCE_CONSTANT, p, unchanged, false))
    {
        f.ConstantMagnitude = magnitude;
        f.ConstantAngle = angle;
    }
}

void InputWrapper::PlayConstantForce(int channel, int magnitude)
{
    PlayConstant(this, channel, magnitude, -1);
}

void InputWrapper::PlayConstantForceAtAngle(int channel, int magnitude, int degrees)
{
    // Brings any angle into 0..359, negative ones included: -90 becomes 270. A magnitude of 5000
    // then gives 5000 * -1000 / 1000 = -5000. The product is formed in 64 bits so that a large
    // magnitude does not overflow.
    int d = ((degrees % 360) + 360) % 360;
    PlayConstant(this, channel, (int)((int64_t)magnitude * SineTable[d] / 1000), d);
}

void InputWrapper::PlayDamper(int channel, int coefficient)
{
    if (!CanPlay(this, channel, false) || SlotPlaying(this, channel, FORCE_NEGATIVE_DAMPER))
        return;
    ForceChannelState &f = Force[channel];
    bool unchanged = SlotExists(this, channel, FORCE_DAMPER) && f.DamperCoefficient == coefficient;
    InputEffectParams p = ConditionParams(this, channel, INPUT_EFFECT_DAMPER, 0, 10000, coefficient);
    if (RunSlot(this, channel, FORCE_DAMPER, p, unchanged, false))
        f.DamperCoefficient = coefficient;
}

// Plays a short square wave at most once per BUMP_INTERVAL_MS; requests that come sooner are
// dropped, not queued.
void InputWrapper::PlayBump(int channel, int magnitude)
{
    if (!CanPlay(this, channel, true))
        return;
    ForceChannelState &f = Force[channel];
    uint32_t sec, ms;
    GetInputWrapperTime(&sec, &ms);
    bool pass = false;
    // The time since the last bump is worked out from the two parts. With the last bump at 10 s
    // 950 ms, a request at 11 s 100 ms gives 1100 - 950 = 150 and passes, while one at 11 s 99 ms
    // gives 149 and is dropped. Two or more steps of the seconds mean over 1000 ms. A clock that
    // reads earlier than the last bump does not pass.
    if (sec == f.LastBumpSeconds)
        pass = ms >= f.LastBumpMilliseconds && ms - f.LastBumpMilliseconds >= BUMP_INTERVAL_MS;
    else if (sec == f.LastBumpSeconds + 1)
        pass = ms + 1000 >= f.LastBumpMilliseconds && ms + 1000 - f.LastBumpMilliseconds >= BUMP_INTERVAL_MS;
    else if (sec > f.LastBumpSeconds + 1)
        pass = true;
    if (!pass)
        return;
    // Recorded before the effect runs, so a bump that fails on the device uses up the interval as
    // well.
    f.LastBumpSeconds = sec;
    f.LastBumpMilliseconds = ms;
    bool unchanged = SlotExists(this, channel, FORCE_BUMP) && f.BumpMagnitude == magnitude;
    InputEffectParams p = PeriodicParams(this, channel, INPUT_EFFECT_SQUARE, magnitude, BUMP_PERIOD_US);
    p.Duration = BUMP_DURATION_US;
    // Restart is needed because the bump ends by itself while its Playing mark stays set; without
    // it a second bump of the same magnitude would do nothing.
    if (RunSlot(this, channel, FORCE_BUMP, p, unchanged, true))
        f.BumpMagnitude = magnitude;
}

void InputWrapper::PlaySineVibration(int channel, int magnitude)
{
    if (!CanPlay(this, channel, false))
        return;
    ForceChannelState &f = Force[channel];
    bool unchanged = SlotExists(this, channel, FORCE_SINE) && f.SineMagnitude == magnitude;
    InputEffectParams p = PeriodicParams(this, channel, INPUT_EFFECT_SINE, magnitude, SINE_PERIOD_US);
    if (RunSlot(this, channel, FORCE_SINE, p, unchanged, false))
        f.SineMagnitude = magnitude;
}

void InputWrapper::PlaySquareVibration(int channel, int magnitude)
{
    if (!CanPlay(this, channel, false))
        return;
    ForceChannelState &f = Force[channel];
    bool unchanged = SlotExists(this, channel, FORCE_SQUARE) && f.SquareMagnitude == magnitude;
    InputEffectParams p = PeriodicParams(this, channel, INPUT_EFFECT_SQUARE, magnitude, SQUARE_PERIOD_US);
    if (RunSlot(this, channel, FORCE_SQUARE, p, unchanged, false))
        f.SquareMagnitude = magnitude;
}

// Damper and spring give way to this force: those that are playing are stopped and flagged, and
// StopNegativeDamper starts them again. Repeated calls find them stopped and leave the flags as
// they are.
void InputWrapper::PlayNegativeDamper(int channel, int coefficient)
{
    if (!CanPlay(this, channel, false))
        return;
    ForceChannelState &f = Force[channel];
    if (SlotPlaying(this, channel, FORCE_DAMPER))
    {
        StopForce(channel, FORCE_DAMPER);
        f.DamperSuspended = 1;
    }
    if (SlotPlaying(this, channel, FORCE_SPRING))
    {
        StopForce(channel, FORCE_SPRING);
        f.SpringSuspended = 1;
    }
    bool unchanged = SlotExists(this, channel, FORCE_NEGATIVE_DAMPER) && f.NegativeDamperCoefficient == coefficient;
    // The sign is turned only for the device. The stored coefficient keeps the caller's sign, so
    // the comparison above and ResumeForces can use it directly.
    InputEffectParams p = ConditionParams(this, channel, INPUT_EFFECT_DAMPER, 0, 10000, -coefficient);
    if (RunSlot(this, channel, FORCE_NEGATIVE_DAMPER, p, unchanged, false))
        f.NegativeDamperCoefficient = coefficient;
}

void InputWrapper::PlayWaveform(int channel, int kind, int magnitude, int periodMs)
{
    static const int kKinds[5] = {INPUT_EFFECT_SINE, INPUT_EFFECT_SQUARE, INPUT_EFFECT_TRIANGLE,
                                  INPUT_EFFECT_SAWTOOTHUP, INPUT_EFFECT_SAWTOOTHDOWN};
    if (kind < 0 || kind > 4 || !CanPlay(this, channel, false))
        return;
    // The period is limited before it is compared, so requests for 200 ms and 150 ms are the same
    // one and both send 150000 us.
    if (periodMs > WAVEFORM_MAX_PERIOD_MS)
        periodMs = WAVEFORM_MAX_PERIOD_MS;
    if (periodMs < 0)
        periodMs = 0;
    ForceChannelState &f = Force[channel];
    bool exists = SlotExists(this, channel, FORCE_WAVEFORM);
    if (exists && f.WaveformKind != kind)
    {
        // A different waveform is a different effect: unload and make it anew.
        StopForce(channel, FORCE_WAVEFORM);
        // Slot 3 must agree with the FORCE_WAVEFORM entry of SlotOf.
        UnloadSlot(channel, &Periodic, channel * INPUT_WRAPPER_SLOTS + 3);
        exists = false;
    }
    bool unchanged = exists && f.WaveformMagnitude == magnitude && f.WaveformPeriod == periodMs;
    InputEffectParams p = PeriodicParams(this, channel, kKinds[kind], magnitude, periodMs * 1000);
    if (RunSlot(this, channel, FORCE_WAVEFORM, p, unchanged, false))
    {
        f.WaveformKind = kind;
        f.WaveformMagnitude = magnitude;
        f.WaveformPeriod = periodMs;
    }
}

// Stops the effect but keeps it and its stored parameters, so a later play with the same values
// needs just a start. FORCE_PAUSED and unknown types do nothing.
void InputWrapper::StopForce(int channel, int type)
{
    SlotRef s;
    if (!IsChannelOpen(channel) || !SlotOf(this, type, &s))
        return;
    StopSlot(this, channel, s.Group, channel * INPUT_WRAPPER_SLOTS + s.Slot);
}

void InputWrapper::StopSpring(int channel)
{
    if (IsChannelOpen(channel) && Channels[channel].Actuators > 0)
        StopForce(channel, FORCE_SPRING);
}

void InputWrapper::StopDamper(int channel)
{
    if (IsChannelOpen(channel) && Channels[channel].Actuators > 0)
        StopForce(channel, FORCE_DAMPER);
}

void InputWrapper::StopConstantForce(int channel) { StopForce(channel, FORCE_CONSTANT); }
void InputWrapper::StopSineVibration(int channel) { StopForce(channel, FORCE_SINE); }
void InputWrapper::StopSquareVibration(int channel) { StopForce(channel, FORCE_SQUARE); }
void InputWrapper::StopWaveform(int channel) { StopForce(channel, FORCE_WAVEFORM); }

// Unlike StopForce with FORCE_NEGATIVE_DAMPER, this also restores the damper and spring that were
// set aside. The stop must come first, since PlayDamper and PlaySpring refuse while the negative
// damper is marked as playing.
void InputWrapper::StopNegativeDamper(int channel)
{
    if (!IsChannelOpen(channel))
        return;
    StopForce(channel, FORCE_NEGATIVE_DAMPER);
    ForceChannelState &f = Force[channel];
    bool damper = f.DamperSuspended, spring = f.SpringSuspended;
    f.DamperSuspended = 0;
    f.SpringSuspended = 0;
    if (damper)
        PlayDamper(channel, f.DamperCoefficient);
    if (spring)
        PlaySpring(channel, f.SpringOffset, f.SpringSaturation, f.SpringCoefficient);
}

bool InputWrapper::IsForceEffectPlaying(int channel, int type)
{
    if (!IsChannelOpen(channel))
        return false;
    if (type == FORCE_PAUSED)
        return Force[channel].Paused != 0;
    SlotRef s;
    if (!SlotOf(this, type, &s))
        return false;
    InputEffect *eff = s.Group->Effects[channel * INPUT_WRAPPER_SLOTS + s.Slot];
    uint32_t status = 0;
    // A missing effect or a failed query counts as not playing, and the status must equal the
    // playing value exactly, with no other bits set.
    return eff && InputEffectGetStatus(eff, &status) == INPUT_OK && status == INPUT_EFFSTATUS_PLAYING;
}

// The force types that pause and resume.
static const int kPausable[7] = {FORCE_SPRING, FORCE_CONSTANT, FORCE_DAMPER, FORCE_SINE,
                                 FORCE_SQUARE, FORCE_NEGATIVE_DAMPER, FORCE_WAVEFORM};

// Notes in Resume which types were playing, so that only those come back. A second pause returns
// at once, which keeps the first one's notes. Bumps are not in the list and run on.
void InputWrapper::PauseForces(int channel)
{
    if (!IsChannelOpen(channel) || Force[channel].Paused || Channels[channel].Actuators == 0)
        return;
    ForceChannelState &f = Force[channel];
    f.Paused = 1;
    for (int type : kPausable)
    {
        if (!SlotPlaying(this, channel, type))
            continue;
        StopForce(channel, type);
        f.Resume[type] = 1;
    }
}

void InputWrapper::ResumeForces(int channel)
{
    if (!IsChannelOpen(channel) || !Force[channel].Paused)
        return;
    ForceChannelState &f = Force[channel];
    // Must be cleared before the plays below, because CanPlay refuses while the channel is paused.
    f.Paused = 0;
    uint8_t resume[INPUT_WRAPPER_SLOTS + 1];
    memcpy(resume, f.Resume, sizeof(resume));
    memset(f.Resume, 0, sizeof(f.Resume));
    if (resume[FORCE_SPRING])
        PlaySpring(channel, f.SpringOffset, f.SpringSaturation, f.SpringCoefficient);
    // Goes to PlayConstant directly, since the stored magnitude already contains the sine;
    // PlayConstantForceAtAngle would scale it a second time.
    if (resume[FORCE_CONSTANT])
        PlayConstant(this, channel, f.ConstantMagnitude, f.ConstantAngle);
    if (resume[FORCE_DAMPER])
        PlayDamper(channel, f.DamperCoefficient);
    if (resume[FORCE_SINE])
        PlaySineVibration(channel, f.SineMagnitude);
    if (resume[FORCE_SQUARE])
        PlaySquareVibration(channel, f.SquareMagnitude);
    // Comes after spring and damper: they would refuse to start once this force plays, whereas it
    // sets them aside properly itself.
    if (resume[FORCE_NEGATIVE_DAMPER])
        PlayNegativeDamper(channel, f.NegativeDamperCoefficient);
    if (resume[FORCE_WAVEFORM])
        PlayWaveform(channel, f.WaveformKind, f.WaveformMagnitude, f.WaveformPeriod);
}

void InputWrapper::SetGain(int channel, int percent)
{
    if (!IsChannelOpen(channel) || Channels[channel].Actuators == 0)
        return;
    if (percent > 100)
        percent = 100;
    if (percent < 0)
        percent = 0;
    // Percent to the device's scale of 10000: 75 gives 7500, and a request for 250 is first cut to
    // 100 and gives 10000.
    int gain = percent * 10000 / 100;
    DebugPrint("Setting gain to %d\n", gain);
    if (InputSetGain(Channels[channel].Device, gain) != INPUT_OK)
        DebugPrint("ERROR: Failed to set overall force gain\n");
}

// Asks the device on each call, as the wrapper keeps no copy of the gain. Returns -1 for a closed
// channel or a failed query; parts of a percent are cut off, so 7550 gives 75.
int InputWrapper::GetGain(int channel)
{
    int32_t gain = 0;
    if (!IsChannelOpen(channel) || InputGetGain(Channels[channel].Device, &gain) != INPUT_OK)
    {
        DebugPrint("ERROR: Failed to get overall force gain\n");
        return -1;
    }
    return gain * 100 / 10000;
}

void InputWrapper::ServiceForceChannels()
{
    for (int c = 0; c < INPUT_WRAPPER_CHANNELS; c++)
    {
        if (!IsChannelOpen(c))
            continue;
        // Constant force, waveform and damper last one frame; the force
        // driver asks for them again every frame.
        StopForce(c, FORCE_CONSTANT);
        StopForce(c, FORCE_WAVEFORM);
        StopForce(c, FORCE_DAMPER);
        // Follows the stops above, so that a constant force, waveform or damper brought back here
        // lasts until the next call instead of ending at once.
        if (Force[c].Paused)
            ResumeForces(c);
        // Follows the resume, which may have started the negative damper again. It has to end
        // before the spring request below, which would be refused while it plays.
        if (SlotPlaying(this, c, FORCE_NEGATIVE_DAMPER))
            StopNegativeDamper(c);
        // A game pad without actuators takes the other branch, where CanPlay turns the spring
        // down. On the rest, a centring spring that already plays with these values costs no
        // device call.
        if (Channels[c].Gamepad && Channels[c].Actuators > 0)
            StopSpring(c);
        else
            PlaySpring(c, 0, CENTRE_SATURATION, CENTRE_COEFFICIENT);
    }
}
