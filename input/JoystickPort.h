#pragma once
// The two logical joystick ports: their handler lists, axis records, the
// last value of every event type, and the controller type they decode for.
// Game code registers a callback per event type on a port; once a frame the
// port turns the merged input state into events for its handlers.

#include "base/bList.h"
#include "input/JoystickEvent.h"
#include "input/JoystickEventMapping.h"

struct JoystickEventBuffer;

typedef void (*JoystickEventCallback)(int port, int eventType, int value, void *argument);

struct JoystickEventNode : public bTNode<JoystickEventNode>
{
    int32_t EventType;
    const JoystickEventMapping *Mapping; // null = unbound
    JoystickEventCallback Callback;
    void *Argument;
    uint32_t LastValue;        // analog-as-pad: primary low byte, secondary next
    int32_t Fresh;             // the next decode only establishes the state
    uint32_t RepeatDeadline;   // fixed ticks

    static void Init(JoystickEventNode *node, int type, JoystickEventCallback callback, void *argument);
};

enum
{
    JOYSTICK_PORT_COUNT = 2,
    JOYSTICK_AXIS_COUNT = 4,
    JOYSTICK_NODE_SLOTS = 160,
    JOYSTICK_TYPE_STABLE_POLLS = 32,
    JOYSTICK_TYPE_NONE = 255,
};

struct JoystickPort
{
    bList Handlers;
    JoystickAxis Axes[JOYSTICK_AXIS_COUNT];
    uint8_t Values[JOY_EVENT_MAX];
    int32_t PortIndex;
    int32_t ControllerType;    // -1 = none
    int32_t CandidateType;
    int32_t StableCount;
    int32_t ConfigId;

    JoystickPort();
    ~JoystickPort();

    // Unlinks and frees every handler node.
    void RemoveAllHandlers();

    // One frame of the port: the type-stability rule, rebinding on a type
    // change, then the decoders of the bound rows in list order into buffer.
    // Returns the number of events produced.
    int Update(int reportedType, const InputState *current, const InputState *previous,
               JoystickEventBuffer *buffer);
};

extern JoystickPort gJoystickPorts[JOYSTICK_PORT_COUNT];

// Start-up: the node pool, the input devices, and the type-change handlers.
void InitJoysticks();
// Exit: frees every node of both ports, stops the input devices and deletes
// the node pool.
void ShutdownJoysticks();

// Registers a handler; returns the row it bound to (null when unbound or when
// the node pool is exhausted, in which case nothing is registered).
const JoystickEventMapping *AddJoystickEventHandler(int port, int eventType,
                                                    JoystickEventCallback callback, void *argument);
const JoystickEventMapping *AddJoystickEventHandlerAllPorts(int eventType, JoystickEventCallback callback,
                                                            void *argument);
bool HasJoystickEventHandler(int port, int eventType);
void RemoveJoystickEventHandler(int port, int eventType);
void RemoveJoystickEventHandlerAllPorts(int eventType);

void ReinstallJoystickTypeHandlers();
void InstallJoystickLiveTypeHandlers();
void RemoveJoystickLiveTypeHandlers();
void OnJoystickTypeChanged(int port, int eventType, int value, void *argument);
void OnJoystickLiveTypeChanged(int port, int eventType, int value, void *argument);

bool IsJoystickConnected(int port);
bool IsJoystickConnectedLive(int port);
int GetJoystickType(int port);
int GetJoystickEventValue(int port, int eventType);
void SetJoystickConfig(int port, int configId);
// Sets the type the front end assumes for a port while nothing is connected.
void SetJoystickFallbackType(int port, int controllerType);

// The message hash of the row the named event would bind to on the port, 0
// when the event or row is unknown or the row has none.
uint32_t GetJoystickEventMessage(const char *name, int port);
