/*
 * Turns the joystick events of one port into the drive inputs of a player's car. Events arrive
 * through AttachInput's handlers and are kept as raw bytes, from which HandleEvent at once derives
 * the scaled inputs; Update then turns these each step into gas, brake, handbrake, steering, gear
 * request and hydraulics. A port must be set before AttachInput, and handlers must come off before
 * the driver goes, since they hold a pointer to it. GearRequest ties pedals, shifting and gearbox
 * together: 0 or more is a gear index, negative values leave the choice to the automatic or to
 * GearTarget.
 */
#include "ai/drivers/RealDriver.h"

#include "ai/drivers/CarMotionValues.h"
#include "ai/drivers/PlayerInputLinks.h"
#include "control/CarMover.h"
#include "base/Graph.h"
#include "base/LookupTable.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "cars/ride/RideInfo.h"
#include "physics/vehicle/DriveTrain.h"
#include "physics/movers/PhysicsMover.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "input/InputWrapper.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "race/replay/ReplayManager.h"

// The car's gear indices: 0 reverse, 1 neutral, 2 first.
static const int kNeutral = 1;
static const int kFirstGear = 2;
static const int kGearRequestAutomatic = -1;
static const int kGearRequestTarget = -2;
// Loaded when a drag race releases a manual or clutch gear; while the timer is set, UpdatePedals
// keeps the forward throttle at 0.7 or more.
static const int32_t kLaunchTicks = 1000;

// The throttle in first gear.
static const GraphPoint kFirstGearThrottlePoints[6] = {{0.0f, 0.0f},    {0.575f, 0.437f}, {0.797f, 0.62f},
                                                       {0.894f, 0.746f}, {0.95f, 0.866f},  {1.0f, 1.0f}};
static const Graph kFirstGearThrottle(kFirstGearThrottlePoints, 6);
// The throttle of drift-variant races over 0..1.
static const float kDriftThrottle[11] = {0.0f, 0.353f, 0.593f, 0.71f, 0.789f, 0.847f, 0.896f, 0.931f, 0.96f, 0.984f, 1.0f};
// The entries lie 0.1 apart and rise fast at first: half throttle, entry 5, gives 0.847.
static const LookupTable kDriftThrottleTable = {11, 0.0f, 1.0f, 10.0f, kDriftThrottle};

// The events the driver listens to, with steering first (registered only
// while steering is enabled).
static const int kSteerEvents[] = {JOY_EVENT_STEER, JOY_EVENT_STEER_ANALOG};
// AttachInput and DetachInput both walk this list, so an event added here is registered and
// removed in step; it also needs its case in HandleEvent.
static const int kInputEvents[] = {
    JOY_EVENT_THROTTLE,
    JOY_EVENT_THROTTLE_ANALOG,
    JOY_EVENT_THROTTLE_ANALOG_ALTERNATE,
    JOY_EVENT_BRAKE,
    JOY_EVENT_BRAKE_ANALOG,
    JOY_EVENT_BRAKE_ANALOG_ALTERNATE,
    JOY_EVENT_REVERSE,
    JOY_EVENT_REVERSE_ANALOG,
    JOY_EVENT_EBRAKE,
    JOY_EVENT_EBRAKE_ANALOG,
    JOY_EVENT_SHIFTUP,
    JOY_EVENT_SHIFTUP_ALTERNATE,
    JOY_EVENT_SHIFTDOWN,
    JOY_EVENT_SHIFTDOWN_ALTERNATE,
    JOY_EVENT_DISENGAGE_CLUTCH,
    JOY_EVENT_DISENGAGE_CLUTCH_ANALOG,
    JOY_EVENT_HYDRAULIC_BOUNCE,
    JOY_EVENT_HYDRAULIC_BOUNCE_SELX,
    JOY_EVENT_HYDRAULIC_BOUNCE_SELY,
    JOY_EVENT_HYDRAULIC_BOUNCE_ANALOG_UD,
    JOY_EVENT_HYDRAULIC_BOUNCE_ANALOG_LR,
    JOY_EVENT_HYDRAULIC_PRESSURIZE,
    JOY_EVENT_HYDRAULIC_PRESSURIZE_SELX,
    JOY_EVENT_HYDRAULIC_PRESSURIZE_SELY,
    JOY_EVENT_HYDRAULIC_PRESSURIZE_ANALOG_UD,
    JOY_EVENT_HYDRAULIC_PRESSURIZE_ANALOG_LR,
};

// The argument is the driver that AttachInput passed as this, so the cast holds as long as that
// driver lives.
static void OnRealDriverEvent(int, int eventType, int value, void *argument)
{
    static_cast<RealDriver *>(argument)->HandleEvent(eventType, value);
}

// A driver made before the race is running starts held, and stays in neutral on full brake until
// SetHeld(false). Port -1 keeps AttachInput from doing anything until a port is assigned.
RealDriver::RealDriver(Car *car, bool steeringEnabled)
    : SteeringModel(car), TheCar(car), Port(-1), Attached(0), Held(GetRaceStage() != RACE_STAGE_RACING ? 1 : 0),
      ForceStop(0), EBrakeHoldTime(0.0f), Transmission(TRANSMISSION_AUTOMATIC), ClutchInput(1.0f),
      SteeringEnabled(steeringEnabled ? 1 : 0), HydraulicsAllowed(0)
{
    ResetEventsAndInputs();
}

RealDriver::~RealDriver()
{
    DetachInput();
}

int RealDriver::GetCarId()
{
    return TheCar != nullptr ? TheCar->CarId : -1;
}

// Every event value and input at rest: steering bytes 128, everything else
// 0, no hydraulics.
void RealDriver::ResetEventsAndInputs()
{
    // Steering rests at 128, not 0: a zero byte would read as full lock, +1.
    SteerDigital = SteerAnalog = 128;
    SteerInput = 0.0f;
    ThrottleDigital = ThrottleAnalog = ThrottleAnalogAlternate = 0;
    BrakeDigital = BrakeAnalog = BrakeAnalogAlternate = 0;
    ReverseDigital = ReverseAnalog = EBrakeDigital = EBrakeAnalog = 0;
    ThrottleInput = BrakeInput = ReverseInput = EBrakeInput = 0.0f;
    Reversing = 0;
    PendingPress = 0;
    HydraulicsState = HYDRAULICS_OFF;
    PressurizeLatch = 0;
    PressStamp = 0;
    BounceSide = BounceFrontBack = PressurizeSide = PressurizeFrontBack = 0.0f;
}

void RealDriver::AttachInput()
{
    // The Attached flag stops a second call from registering every handler twice.
    if (Attached || Port < 0) return;
    Attached = 1;
    if (SteeringEnabled)
        for (int e : kSteerEvents)
            AddJoystickEventHandler(Port, e, OnRealDriverEvent, this);
    for (int e : kInputEvents)
        AddJoystickEventHandler(Port, e, OnRealDriverEvent, this);
    const PlayerControlSettings settings = GetPlayerControlSettings(Port);
    SteeringModel.FullLock = settings.FullLock;
    SteeringModel.WheelRange = settings.WheelRange;
    SteeringModel.SideForceDivisor = settings.SideForceDivisor;
    // The strength is held to 0..1 and becomes a whole percentage, so 0.755 gives a gain of 75.
    // Ports beyond the wrapper's channels are skipped before it is asked about them.
    if (gInputWrapper != nullptr && Port < INPUT_WRAPPER_CHANNELS && gInputWrapper->IsChannelOpen(Port))
        gInputWrapper->SetGain(Port, (int)(bClamp(settings.ForceFeedbackStrength, 0.0f, 1.0f) * 100.0f));
}

void RealDriver::DetachInput()
{
    if (!Attached) return;
    Attached = 0;
    // SteeringEnabled must still be what it was at attach, or the steering handlers would stay
    // registered with a pointer to this driver.
    if (SteeringEnabled)
        for (int e : kSteerEvents)
            RemoveJoystickEventHandler(Port, e);
    for (int e : kInputEvents)
        RemoveJoystickEventHandler(Port, e);
    Hook19();
}

void RealDriver::SetHeld(bool held)
{
    Held = held ? 1 : 0;
    // Setting the hold needs no gear change here, because Update forces neutral each step while
    // Held is set. Clearing it must replace that neutral request, or the car would stay out of
    // gear.
    if (!held) ReleaseGear();
}

void RealDriver::ReleaseGear()
{
    // The player's own gear modes start in first; otherwise the request goes back to automatic.
    // UpdatePedals also comes here to leave reverse.
    if (Transmission == TRANSMISSION_MANUAL || Transmission == TRANSMISSION_CLUTCH)
    {
        GearRequest = kFirstGear;
        if (TheRaceParameters.IsDragRace()) LaunchTimer.Ticks = kLaunchTicks;
    }
    else
        GearRequest = kGearRequestAutomatic;
}

static PhysicsMover *GetPhysicsMover(Car *car)
{
    // The downcast is valid only for a mover of the physics kind, so the kind is tested first.
    // Callers must expect null for other movers.
    return car != nullptr && car->MoverKind == MOVER_KIND_PHYSICS && car->Mover != nullptr
               ? static_cast<PhysicsMover *>(car->Mover)
               : nullptr;
}

bool RealDriver::SetTransmissionMode(int mode)
{
    if (mode == TRANSMISSION_MANUAL || mode == TRANSMISSION_CLUTCH)
    {
        // The request takes the gear the car is in, so changing to manual or clutch does not
        // itself cause a shift.
        GearRequest = GetCurrentGear();
        Transmission = mode;
    }
    else
    {
        GearRequest = kGearRequestAutomatic;
        // Any other nonzero mode becomes the gear-target mode. It still starts with an automatic
        // request, until the first shift press sets a target.
        Transmission = mode != 0 ? TRANSMISSION_GEAR_TARGET : TRANSMISSION_AUTOMATIC;
    }
    PhysicsMover *mover = GetPhysicsMover(TheCar);
    // The drive train keeps its own copy of the mode, which has to follow this one.
    if (mover != nullptr && mover->driveTrain != nullptr) mover->driveTrain->clutchMode = Transmission;
    return true;
}

int RealDriver::GetCurrentGear() const
{
    return TheCar != nullptr ? TheCar->Body.gear : kNeutral;
}

// The top gear's index: the forward gears + 1.
int RealDriver::GetTopGear() const
{
    const int forward = TheCar != nullptr && TheCar->Tuning != nullptr ? TheCar->Tuning->Drivetrain.GearCount : 0;
    // Reverse and neutral take indices 0 and 1, so six forward gears give 7. Without tuning data
    // the result is 1, below first gear, which Shift allows for in its clamp.
    return forward + 1;
}

// (value - 128) x -1/128 below the middle and x -1/127 above it, so that both
// ends reach exactly +1 and -1.
static float SteeringFromByte(int value)
{
    // Bytes below the middle are positive: 64 gives 0.5, 128 gives 0 and 255 gives 127 x -1/127 =
    // -1.
    return value <= 128 ? (float)(value - 128) * (-1.0f / 128.0f) : (float)(value - 128) * (-1.0f / 127.0f);
}

static float AxisFromByte(int value)
{
    // One scale serves both halves, so 0 gives +1 but 255 gives about -0.992, still well past the
    // 0.8 that PickWheels asks for.
    return (float)(value - 128) * (-1.0f / 128.0f);
}

static uint8_t ScaledByte(float value)
{
    // Without the cap a scaled value such as 200 x 2 = 400 would not fit the byte. Negative values
    // are not caught, so callers pass 0 or more.
    return (uint8_t)bMin(value, 255.0f);
}

void RealDriver::RefreshThrottle()
{
    // The pedals count as released while the hydraulics are active; RefreshBrake and
    // RefreshReverse do the same.
    if (HydraulicsState != HYDRAULICS_OFF)
    {
        ThrottleInput = 0.0f;
        return;
    }
    const int analog = ThrottleAnalog > ThrottleAnalogAlternate ? ThrottleAnalog : ThrottleAnalogAlternate;
    // A nonzero digital value wins over both analog ones, of which the larger counts.
    float x = (float)(ThrottleDigital != 0 ? ThrottleDigital : analog) / 255.0f;
    if (GetCurrentGear() == kFirstGear) x = kFirstGearThrottle.GetValue(x);
    ThrottleInput = x;
}

void RealDriver::RefreshBrake()
{
    const int analog = BrakeAnalog > BrakeAnalogAlternate ? BrakeAnalog : BrakeAnalogAlternate;
    BrakeInput = HydraulicsState != HYDRAULICS_OFF ? 0.0f : (float)(BrakeDigital != 0 ? BrakeDigital : analog) / 255.0f;
}

void RealDriver::RefreshReverse()
{
    ReverseInput =
        HydraulicsState != HYDRAULICS_OFF ? 0.0f : (float)(ReverseDigital != 0 ? ReverseDigital : ReverseAnalog) / 255.0f;
}

void RealDriver::RefreshEBrake()
{
    // Unlike the other pedals, the handbrake keeps working while the hydraulics are active.
    EBrakeInput = (float)(EBrakeDigital != 0 ? EBrakeDigital : EBrakeAnalog) / 255.0f;
}

// The gear targets of mode 2 stay between first gear and the top gear.
void RealDriver::Shift(bool up)
{
    const int g = GetCurrentGear();
    const int top = GetTopGear();
    switch (Transmission)
    {
    case TRANSMISSION_CLUTCH:
        // Counts from the gear the car is in, so two quick up presses in gear 3 both ask for 4. A
        // request of 0 is the reverse set by UpdatePedals, and shifting is ignored until that is
        // released.
        if (GearRequest != 0) GearRequest = up ? (g < top ? g + 1 : g) : (g > 1 ? g - 1 : g);
        break;
    case TRANSMISSION_MANUAL:
        if (GearRequest != 0)
        {
            // Counts from the request itself, so here two quick presses from 3 do reach 5.
            // Shifting down stops at 1, neutral; reverse is not reached by shifting.
            if (up && GearRequest < top) GearRequest++;
            if (!up && GearRequest > 1) GearRequest--;
        }
        break;
    case TRANSMISSION_GEAR_TARGET:
        if (TheCar != nullptr && TheCar->MoverKind != MOVER_KIND_PHYSICS) break;
        // The first press starts from the current gear and switches the request over to the
        // target; later presses move the target itself, even before the car has followed.
        if (GearRequest == kGearRequestTarget)
            GearTarget += up ? 1 : -1;
        else
        {
            GearRequest = kGearRequestTarget;
            GearTarget = up ? (g < top ? g + 1 : g) : (g > kFirstGear ? g - 1 : g);
        }
        // With no tuning data top is 1; bMax keeps the upper bound from falling below the lower
        // one.
        GearTarget = bClamp(GearTarget, kFirstGear, bMax(top, kFirstGear));
        break;
    default: break;
    }
}

void RealDriver::HandleEvent(int eventType, int value)
{
    value &= 0xFF;
    const bool pressed = value != 0;
    // HydraulicsAllowed is what UpdateHydraulics last found for speed and race type, so these
    // events are dropped while the car is too fast.
    const bool hydraulics = TheCar != nullptr && TheCar->Ride != nullptr && TheCar->Ride->GetHydraulicsLevel() != 0 &&
                            HydraulicsAllowed;
    const bool fullHydraulics = hydraulics && TheCar->Ride->GetHydraulicsLevel() == 2;
    switch (eventType)
    {
    case JOY_EVENT_STEER:
        SteerDigital = (uint8_t)value;
        // The latest steering source wins: each one puts the other back to its middle, so an old
        // stick position cannot return.
        SteerAnalog = 128;
        break;
    case JOY_EVENT_STEER_ANALOG:
        SteerAnalog = (uint8_t)value;
        SteerDigital = 128;
        break;
    case JOY_EVENT_THROTTLE: ThrottleDigital = (uint8_t)value; break;
    case JOY_EVENT_THROTTLE_ANALOG: ThrottleAnalog = (uint8_t)value; break;
    case JOY_EVENT_THROTTLE_ANALOG_ALTERNATE:
        // Outside first gear the trigger is stretched by 7 percent, so 239 already gives 255. In
        // first gear the byte stays as it is and RefreshThrottle's curve shapes it.
        ThrottleAnalogAlternate = GetCurrentGear() != kFirstGear ? ScaledByte((float)value * 1.07f) : (uint8_t)value;
        break;
    case JOY_EVENT_BRAKE: BrakeDigital = (uint8_t)value; break;
    case JOY_EVENT_BRAKE_ANALOG: BrakeAnalog = (uint8_t)value; break;
    case JOY_EVENT_BRAKE_ANALOG_ALTERNATE: BrakeAnalogAlternate = (uint8_t)value; break;
    case JOY_EVENT_REVERSE: ReverseDigital = (uint8_t)value; break;
    case JOY_EVENT_REVERSE_ANALOG:
    {
        float x = (float)value;
        // The cube softens the trigger in first gear and leaves its ends alone: 128 gives about
        // 32, 255 stays 255.
        if (GetCurrentGear() == kFirstGear)
        {
            const float f = x / 255.0f;
            x = f * f * f * 255.0f;
        }
        ReverseAnalog = ScaledByte(x);
        break;
    }
    case JOY_EVENT_EBRAKE: EBrakeDigital = (uint8_t)value; break;
    // Doubling makes half the travel a full handbrake: 128 gives 256, capped at 255.
    case JOY_EVENT_EBRAKE_ANALOG: EBrakeAnalog = ScaledByte((float)value * 2.0f); break;
    case JOY_EVENT_SHIFTUP:
    case JOY_EVENT_SHIFTUP_ALTERNATE:
        // Releases arrive as value 0 and must not shift a second time.
        if (pressed) Shift(true);
        break;
    case JOY_EVENT_SHIFTDOWN:
    case JOY_EVENT_SHIFTDOWN_ALTERNATE:
        if (pressed) Shift(false);
        break;
    case JOY_EVENT_DISENGAGE_CLUTCH:
        if (Transmission == TRANSMISSION_CLUTCH) ClutchInput = pressed ? 0.0f : 1.0f;
        break;
    case JOY_EVENT_DISENGAGE_CLUTCH_ANALOG:
        // 1 is the rest value and a full press gives 0; the 1.07 lets the trigger reach 0 from 239
        // on.
        if (Transmission == TRANSMISSION_CLUTCH) ClutchInput = 1.0f - bMin((float)value * 1.07f, 255.0f) / 255.0f;
        break;
    case JOY_EVENT_HYDRAULIC_BOUNCE:
    case JOY_EVENT_HYDRAULIC_PRESSURIZE:
        if (!hydraulics) break;
        if (pressed)
        {
            // The hold time runs from the first press. Pressing the other button meanwhile changes
            // which action is pending but not the time.
            if (PendingPress == 0) PressStamp = gWorldTime.Ticks4000;
            PendingPress = (uint8_t)eventType;
        }
        else
        {
            // A release before the hold time is up leaves the stamp; UpdateHydraulics then finds
            // nothing pending and just clears it.
            if (PendingPress != 0 && HydraulicsState != HYDRAULICS_OFF)
            {
                HydraulicsState = HYDRAULICS_OFF;
                PressStamp = 0;
            }
            PendingPress = 0;
        }
        break;
    case JOY_EVENT_HYDRAULIC_BOUNCE_SELX:
    case JOY_EVENT_HYDRAULIC_BOUNCE_ANALOG_UD:
        if (hydraulics) BounceFrontBack = AxisFromByte(value);
        break;
    case JOY_EVENT_HYDRAULIC_BOUNCE_SELY:
    case JOY_EVENT_HYDRAULIC_BOUNCE_ANALOG_LR:
        if (hydraulics) BounceSide = AxisFromByte(value);
        break;
    case JOY_EVENT_HYDRAULIC_PRESSURIZE_SELX:
    case JOY_EVENT_HYDRAULIC_PRESSURIZE_ANALOG_UD:
    case JOY_EVENT_HYDRAULIC_PRESSURIZE_SELY:
    case JOY_EVENT_HYDRAULIC_PRESSURIZE_ANALOG_LR:
        if (!fullHydraulics) break;
        if (eventType == JOY_EVENT_HYDRAULIC_PRESSURIZE_SELX || eventType == JOY_EVENT_HYDRAULIC_PRESSURIZE_ANALOG_UD)
            PressurizeFrontBack = AxisFromByte(value);
        else
            PressurizeSide = AxisFromByte(value);
        // Only a stick back near its middle on both axes frees the latch. Between 0.2 and 0.8 it
        // is kept, so the direction does not flip during one movement.
        if (bAbs(PressurizeFrontBack) <= 0.2f && bAbs(PressurizeSide) <= 0.2f) PressurizeLatch = 0;
        break;
    default: break;
    }
    SteerInput = SteerDigital != 128 ? SteeringFromByte(SteerDigital) : SteeringFromByte(SteerAnalog);
    // All pedals are refreshed on every event, not just their own, because a hydraulics release
    // above can turn the state off and pedals still held must count again at once.
    RefreshThrottle();
    RefreshBrake();
    RefreshReverse();
    RefreshEBrake();
}

void RealDriver::Update(float dt)
{
    if (Port < 0 || TheCar == nullptr) return;
    // A pulled controller sends no releases, so its last values would go on driving the car. The
    // wheel outputs are cleared here because the reset does not touch them.
    if (!IsJoystickConnected(Port))
    {
        ResetEventsAndInputs();
        for (int i = 0; i < CAR_DRIVER_WHEELS; i++)
            HydraulicBounce[i] = HydraulicPressurize[i] = 0.0f;
    }
    // The order matters: the hold must come after the pedals to override their gear and brake, and
    // the gearbox after both so that it sees the final request. The gas is left alone, even while
    // held.
    UpdatePedals(dt);
    if (SteeringEnabled)
        Steering = SteeringModel.Update(HydraulicsState != HYDRAULICS_OFF ? 0.0f : SteerInput, dt, Port);
    if (Held)
    {
        GearRequest = kNeutral;
        SetBrake(1.0f);
    }
    UpdateGearbox();
    UpdateHydraulics();
}

void RealDriver::UpdatePedals(float dt)
{
    const RaceParameters &race = TheRaceParameters;
    float v = TheCar->Body.forwardSpeed;
    // The spin lowers the speed used for the reversing tests below: a spin value of 0.5 divides it
    // by 3.
    if (race.IsDriftVariantRace()) v /= 4.0f * bAbs(GetCarSpinValue(TheCar)) + 1.0f;
    SetHandbrake(EBrakeInput);

    // The flag is cleared and set again each step until the car rolls back faster than 2; from
    // then on it lasts even if the brake pedal is eased.
    if (v > -2.0f) Reversing = 0;
    if (BrakeInput > 0.6f && ThrottleInput < 0.5f) Reversing = 1;
    float throttle = ThrottleInput;
    float brake = BrakeInput;
    float reverseGas = 0.0f;
    // While the car still rolls forward above 0.5, the brake pedal just brakes. Below that it
    // becomes the reverse gas, and once the car moves back faster than 2 the throttle takes over
    // as the brake.
    if (Reversing && v <= 0.5f)
    {
        brake = 0.0f;
        if (v < -2.0f)
        {
            brake = throttle;
            throttle = 0.0f;
        }
        // Half the brake pedal is already full reverse gas.
        reverseGas = bMin(BrakeInput * 2.0f, 1.0f);
    }

    LaunchTimer.CountDown(dt);
    if (race.IsDragRace() && LaunchTimer.IsSet())
    {
        // During the launch the pedal counts double but never less than 0.7: 0.4 gives 0.8, while
        // 0.2 gives 0.4 and is lifted to 0.7.
        const float doubled = bMin(throttle * 2.0f, 1.0f);
        throttle = doubled > 0.7f ? doubled : 0.7f;
    }

    float gas;
    // Reverse must win by more than 0.2, so with a throttle of 0.3 a reverse gas of 0.6 selects it
    // and 0.4 does not.
    if (throttle + 0.2f < reverseGas)
    {
        gas = reverseGas;
        GearRequest = 0;
    }
    else
    {
        if (race.IsDriftVariantRace()) throttle = kDriftThrottleTable.GetValue(throttle);
        gas = throttle;
        if ((race.IsDragRace() && GetCurrentGear() == kFirstGear) || race.IsDriftVariantRace())
        {
            // Gas still holds the previous value, so it can rise by at most 1 per second and fall
            // by 1.5: with dt 0.02, 0.5 can become 0.47 to 0.52.
            gas = bClamp(throttle, Gas - 1.5f * dt, Gas + dt);
            const float limit = TheCar->Tuning != nullptr ? TheCar->Tuning->Engine.RedlineRpm : 0.0f;
            // A pedal beyond 0.6 skips the slow rise up to 0.6, as long as the engine is less than
            // 1000 rpm above the redline. The test uses the raw pedal input, not the shaped
            // throttle.
            if (ThrottleInput > 0.6f && TheCar->Body.rpm < limit + 1000.0f && gas < 0.6f) gas = 0.6f;
        }
        gas = bClamp(gas, 0.0f, 1.0f);
        // A request of 0 here is left from reversing. It has to be given back, since Shift ignores
        // presses as long as it stands.
        if (GearRequest == 0) ReleaseGear();
    }
    // An online race in the pause state overrides the pedals, so the car slows down on half brake.
    if (TheOnlineRaceManager.IsOnline() && TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_PAUSE)
    {
        gas = 0.0f;
        brake = 0.5f;
    }
    SetGas(gas);
    SetBrake(brake);
    // A handbrake turn at speed is worth a look in the replay.
    if (Handbrake > 0.5f && gWorldTime.FrameCounter % 8 == 0 && TheCar->Body.speed > 10.0f &&
        TheReplayManager != nullptr)
        TheReplayManager->AddHighlightScore(1.0f, "EBrake");
}

// The clutch shifts of mode 3 on a physics mover, and the handbrake's hold of
// the drivetrain in drift-type races.
void RealDriver::UpdateGearbox()
{
    PhysicsMover *mover = GetPhysicsMover(TheCar);
    if (mover == nullptr || mover->driveTrain == nullptr) return;
    DriveTrain *gearbox = mover->driveTrain;
    const int g = GetCurrentGear();
    if (Transmission == TRANSMISSION_CLUTCH)
    {
        // A change into or out of neutral or reverse is handed to the drive train, with its clutch
        // mode off: 1 to 2 goes this way, while 3 to 4 stays with the player's clutch pedal.
        if (GearRequest != g && (g < 2 || GearRequest <= 1))
        {
            Transmission = TRANSMISSION_SHIFTING;
            gearbox->clutchMode = 0;
        }
        else
            gearbox->SetClutchPedal(ClutchInput);
    }
    else if (Transmission == TRANSMISSION_SHIFTING)
    {
        // Clutch mode returns once no shift is running. Until then Shift and the clutch events do
        // nothing, as neither handles the shifting mode.
        if (!gearbox->shiftInProgress)
        {
            Transmission = TRANSMISSION_CLUTCH;
            gearbox->clutchMode = TRANSMISSION_CLUTCH;
        }
    }
    else if (TheRaceParameters.IsDriftTypeRace())
        gearbox->handbrakeDeclutch = Handbrake > 0.6f ? 1 : 0;
}

// The wheels an axis pair picks: front-back first (below -0.8 the rear pair,
// above 0.8 the front pair), else side (below -0.8 wheels 1 and 2, above 0.8
// wheels 0 and 3); the value each picked wheel gets; false for none.
static bool PickWheels(float frontBack, float side, int *a, int *b, float *value)
{
    // Front-back takes priority: at -0.9 it picks wheels 2 and 3 with value 0.9, even if side is
    // at full.
    if (frontBack < -0.8f || frontBack > 0.8f)
    {
        *a = frontBack < 0.0f ? 2 : 0;
        *b = frontBack < 0.0f ? 3 : 1;
        *value = bAbs(frontBack);
        return true;
    }
    if (side < -0.8f || side > 0.8f)
    {
        *a = side < 0.0f ? 1 : 0;
        *b = side < 0.0f ? 2 : 3;
        *value = bAbs(side);
        return true;
    }
    // The outputs are left unwritten here, so callers may read them only after true.
    return false;
}

static bool HydraulicsAllowedAt(const Car *car, float mph)
{
    // 2.237 turns metres per second into miles per hour, so a limit of 30 is about 13.4 m/s. Drift
    // and special races rule the hydraulics out at any speed.
    return car->Body.speed * 2.237f <= mph && !TheRaceParameters.IsDriftRace() && !TheRaceParameters.IsSpecialRace();
}

static int WheelContactCode(Car *car, int wheel)
{
    PhysicsMover *mover = GetPhysicsMover(car);
    // Without a physics mover the code is 0, which makes the latch in UpdateHydraulics choose 1.
    return mover != nullptr ? mover->hydraulicState[wheel] : 0;
}

void RealDriver::UpdateHydraulics()
{
    const bool allowed = HydraulicsAllowedAt(TheCar, 30.0f);
    // Runs once, on the step where permission is lost, so that no wheel stays raised or bouncing
    // as the car speeds up.
    if (HydraulicsAllowed && !allowed)
    {
        for (int i = 0; i < CAR_DRIVER_WHEELS; i++)
            HydraulicBounce[i] = HydraulicPressurize[i] = 0.0f;
        HydraulicsState = HYDRAULICS_OFF;
        BounceSide = BounceFrontBack = PressurizeFrontBack = 0.0f;
    }
    HydraulicsAllowed = allowed ? 1 : 0;

    const int32_t now = gWorldTime.Ticks4000;
    // The ticks run at 4000 per second, so the button must be held for more than 880 of them. 0
    // and 0x7FFFFFFF both count as no stamp.
    if (PressStamp != 0 && PressStamp != 0x7FFFFFFF && (float)(now - PressStamp) * 0.00025f > 0.22f)
    {
        // Starting needs 10 mph or less, though an active state lasts up to 30.
        if (HydraulicsAllowedAt(TheCar, 10.0f) && PendingPress != 0)
            HydraulicsState = PendingPress == JOY_EVENT_HYDRAULIC_PRESSURIZE ? HYDRAULICS_PRESSURIZE : HYDRAULICS_BOUNCE;
        // Cleared whether or not the hydraulics started: a press held at too high a speed is not
        // tried again when the car slows, and the button must be released first.
        PressStamp = 0;
    }

    int a, b;
    float value;
    if (HydraulicsState == HYDRAULICS_BOUNCE)
    {
        // All wheels are cleared first, so a stick that changes pair or returns to the middle
        // leaves no wheel bouncing.
        for (float &bounce : HydraulicBounce)
            bounce = 0.0f;
        if (PickWheels(BounceFrontBack, BounceSide, &a, &b, &value)) HydraulicBounce[a] = HydraulicBounce[b] = value;
    }
    else if (HydraulicsState == HYDRAULICS_PRESSURIZE)
    {
        // Pressurized wheels, by contrast, keep their values when no pair is picked.
        if (!PickWheels(PressurizeFrontBack, PressurizeSide, &a, &b, &value)) return;
        if (PressurizeLatch == 0)
        {
            // The state of the picked wheels decides the direction once per stick movement: a 0 on
            // either gives 1 and pressurizes both, otherwise a 1 gives -1 and lets both down.
            // Codes 0 and 1 together therefore pressurize.
            const int ca = WheelContactCode(TheCar, a), cb = WheelContactCode(TheCar, b);
            if (ca == 0 || cb == 0)
                PressurizeLatch = 1;
            else if (ca == 1 || cb == 1)
                PressurizeLatch = -1;
            // With neither code present the wheels are left as they are and the choice is tried
            // again next step.
            if (PressurizeLatch == 0) return;
        }
        HydraulicPressurize[a] = HydraulicPressurize[b] = PressurizeLatch == 1 ? 1.0f : 0.0f;
    }
}

void RealDriver::DoSnapshot(SnapshotStream *stream)
{
    // The same calls read and write, so their order and sizes are the format: a field added, moved
    // or resized here changes it for both directions.
    stream->BeginBlock("RealDriver");
    stream->Bytes(&Port, 1, 4, true);
    stream->Value8(&Held);
    stream->Bytes(&ForceStop, 1, 4, true);
    stream->Bytes(&Transmission, 1, 4, true);
    stream->Value32(&EBrakeHoldTime);
    stream->Value8(&SteerDigital);
    stream->Value8(&SteerAnalog);
    stream->Value32(&SteerInput);
    stream->Value8(&ThrottleDigital);
    stream->Value8(&ThrottleAnalog);
    stream->Value8(&ThrottleAnalogAlternate);
    stream->Value32(&ThrottleInput);
    stream->Value32(&LaunchTimer.Ticks);
    stream->Value8(&BrakeDigital);
    stream->Value8(&BrakeAnalog);
    stream->Value8(&BrakeAnalogAlternate);
    stream->Value32(&BrakeInput);
    stream->Value8(&ReverseDigital);
    stream->Value8(&ReverseAnalog);
    stream->Value32(&ReverseInput);
    stream->Value8(&EBrakeDigital);
    stream->Value8(&EBrakeAnalog);
    stream->Value32(&EBrakeInput);
    stream->Value8(&Reversing);
    stream->Value32(&ClutchInput);
    stream->Value32(&PressStamp);
    stream->Value8(&HydraulicsAllowed);
    stream->Value8(&HydraulicsState);
    stream->Value8(&PressurizeLatch);
    // These pairs pass through local arrays, so after reading they must be copied back into the
    // fields.
    float bounce[2] = {BounceSide, BounceFrontBack};
    float pressurize[2] = {PressurizeSide, PressurizeFrontBack};
    stream->Bytes(bounce, 8);
    stream->Bytes(pressurize, 8);
    if (stream->IsReading())
    {
        BounceSide = bounce[0];
        BounceFrontBack = bounce[1];
        PressurizeSide = pressurize[0];
        PressurizeFrontBack = pressurize[1];
        // Values read in are brought back to known ones, as the switch and the state tests
        // elsewhere do not expect others.
        if (HydraulicsState > HYDRAULICS_BOUNCE) HydraulicsState = HYDRAULICS_OFF;
        if (Transmission < TRANSMISSION_AUTOMATIC || Transmission > TRANSMISSION_SHIFTING)
            Transmission = TRANSMISSION_AUTOMATIC;
    }
    stream->Value8(&PendingPress);
    for (int i = 0; i < CAR_DRIVER_WHEELS; i++)
    {
        stream->Value32(&HydraulicPressurize[i]);
        stream->Value32(&HydraulicBounce[i]);
    }
    // The steering model and the base class write inside this block, so both must come before
    // EndBlock.
    SteeringModel.DoSnapshot(stream);
    CarDriver::DoSnapshot(stream);
    stream->EndBlock();
}
