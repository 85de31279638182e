/*
 * Combines two drivers in one: the base class takes its step, then the embedded player's driver
 * takes its own, and the player's pedals are copied over the result. Lane-change input takes a
 * separate path, from the joystick handlers through HandleLaneEvent to the car's drag controller.
 * The handlers hold a pointer to this driver, so they must be removed before it is destroyed.
 */
#include "ai/drivers/DragDriver.h"

#include "ai/controllers/DragController.h"
#include "base/SnapshotStream.h"
#include "race/world/Car.h"
#include "race/rules/Race.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"

static const int kLaneEvents[4] = {JOY_EVENT_DRAG_RACE_CHANGE_LANE_LEFT, JOY_EVENT_DRAG_RACE_CHANGE_LANE_RIGHT,
                                   JOY_EVENT_DRAG_RACE_CHANGE_LANE_LEFT_ANALOG,
                                   JOY_EVENT_DRAG_RACE_CHANGE_LANE_RIGHT_ANALOG};

static void OnLaneEvent(int, int eventType, int value, void *argument)
{
    const bool right =
        eventType == JOY_EVENT_DRAG_RACE_CHANGE_LANE_RIGHT || eventType == JOY_EVENT_DRAG_RACE_CHANGE_LANE_RIGHT_ANALOG;
    static_cast<DragDriver *>(argument)->HandleLaneEvent(right, value);
}

DragDriver::DragDriver(Car *car)
    : PsychoDriver(car), LaneHandlersAttached(0), Player(car, false), RightLaneState(0), LeftLaneState(0)
{
    // Taking over the pedals already in use keeps them from jumping when the driver is swapped.
    const CarDriver *previous = car != nullptr ? car->Driver : nullptr;
    if (previous != nullptr)
    {
        Player.SetGas(previous->Gas);
        Player.SetHandbrake(previous->Handbrake);
        Player.SetBrake(previous->Brake);
    }
    SetGas(Player.Gas);
    SetHandbrake(Player.Handbrake);
    SetBrake(Player.Brake);
    if (GetRaceStage() == RACE_STAGE_RACING) Player.SetHeld(false);
    if (car != nullptr && car->PlayerOwner != nullptr) Player.SetTransmissionMode(TRANSMISSION_MANUAL);
}

DragDriver::~DragDriver()
{
    // Inside a destructor this call resolves to this class's own version, which removes the lane
    // handlers as well as the embedded driver's input.
    DetachInput();
}

void DragDriver::AttachInput()
{
    Player.AttachInput();
    const int port = Player.GetJoystickPort();
    // Without a port the flag stays clear, so a later call can still attach; once it is set, the
    // handlers are not added twice.
    if (LaneHandlersAttached || port < 0) return;
    LaneHandlersAttached = 1;
    for (int e : kLaneEvents)
        AddJoystickEventHandler(port, e, OnLaneEvent, this);
}

void DragDriver::DetachInput()
{
    Player.DetachInput();
    if (!LaneHandlersAttached) return;
    LaneHandlersAttached = 0;
    for (int e : kLaneEvents)
        RemoveJoystickEventHandler(Player.GetJoystickPort(), e);
}

void DragDriver::HandleLaneEvent(bool right, int value)
{
    const uint8_t pressed = (value & 0xFF) != 0 ? 1 : 0;
    uint8_t &state = right ? RightLaneState : LeftLaneState;
    // Only a change between pressed and released gets through, so an analog input that keeps
    // sending nonzero values while held makes one request. The new state is stored before the
    // controller is checked, so it is tracked even when nobody can act on it.
    if (state == pressed) return;
    state = pressed;
    Car *car = TheCar;
    // The controller kind must be checked before the cast below, which is valid only for a drag
    // controller.
    if (car == nullptr || car->ControllerKind != CONTROLLER_KIND_DRAG || car->Controller == nullptr) return;
    DragController *controller = static_cast<DragController *>(car->Controller);
    if (pressed)
        controller->RequestLaneChange(right ? DRAG_LANE_RIGHT : DRAG_LANE_LEFT);
    else
        controller->ReleaseLaneChange();
}

void DragDriver::Update(float dt)
{
    PsychoDriver::Update(dt);
    Player.Update(dt);
    Player.SteeringModel.UpdateForceFeedback(0.0f, Player.GetJoystickPort());
    // The pedals are copied last, so whatever the AI step left in them is replaced by the
    // player's.
    SetBrake(Player.Brake);
    SetHandbrake(Player.Handbrake);
    SetGas(Player.Gas);
}

void DragDriver::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DragDriver");
    Player.DoSnapshot(stream);
    PsychoDriver::DoSnapshot(stream);
    stream->Value8(&RightLaneState);
    stream->Value8(&LeftLaneState);
    stream->EndBlock();
}
