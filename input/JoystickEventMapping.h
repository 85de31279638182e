#pragma once
// The static tables that bind joystick event types to decoders and input
// bits, and the controller-type table with the configurations a controller
// may select and its analog dead zones.

#include "base/Graph.h"
#include "input/InputState.h"

#include <cstdint>

struct JoystickEventNode;
struct JoystickEventMapping;
struct JoystickPort;

// A decoder turns the input state into an event word: the low 16 bits are the
// event code (type + value x 256), or 0 for no event.
typedef uint32_t (*JoystickDecoder)(JoystickEventNode *node, const InputState *current,
                                    const InputState *previous, const JoystickEventMapping *row,
                                    JoystickPort *port);

enum
{
    JOYSTICK_CONFIG_ANY = 255,
    JOYSTICK_MAPPING_COUNT = 83,
    JOYSTICK_CONTROLLER_TYPE_COUNT = 6,
};

struct JoystickEventMapping
{
    uint8_t Configs[8];        // 255 any, 0 empty, else a configuration id
    int32_t EventType;
    JoystickDecoder Decoder;
    uint8_t Invert1;
    uint8_t Invert2;
    uint8_t Bit1;              // index into the input state, 0 = none
    uint8_t Bit2;
    uint8_t KindOrValue;
    uint8_t Axis;              // 0..3
    uint8_t Live;              // still decodes while a replay plays
    uint32_t MessageHash;      // front-end message, 0 = none
    const char *Label;
};

extern const JoystickEventMapping JoystickEventMappings[JOYSTICK_MAPPING_COUNT];
extern const int32_t JoystickEventMappingCount;

struct JoystickControllerType
{
    int32_t Type;
    uint8_t Configs[10];
    uint8_t AxisTuning[3][2];  // (hysteresis, dead zone) of axis records 1..3
};
static_assert(sizeof(JoystickControllerType) == 20, "controller type row is 20 bytes");

extern const JoystickControllerType JoystickControllerTypes[JOYSTICK_CONTROLLER_TYPE_COUNT];
extern const int32_t JoystickControllerTypeCount;

// One analog axis of a port: a four-point response curve with a flat centre
// of twice the dead zone, and a hysteresis.
struct JoystickAxis
{
    GraphPoint Points[4];
    Graph Curve;
    uint8_t Hysteresis;

    JoystickAxis();
    JoystickAxis(const JoystickAxis &) = delete;
    JoystickAxis &operator=(const JoystickAxis &) = delete;
};

// Applies the controller-type table to one axis record (index 0..3).
void SetupJoystickAxis(JoystickAxis *axis, int controllerType, int index);

// Copies the type's configuration ids (in row order) into out, at most max;
// returns the count, 0 when the type has no row.
int GetJoystickConfigs(int32_t *out, int max, int controllerType);

// The wanted id when the type lists it, else the type's first id, else 0.
int SelectJoystickConfig(int controllerType, int wanted);

// The row an event of this type binds to for the controller type and
// configuration, or null. Without a configuration only the type-change events
// bind.
const JoystickEventMapping *FindJoystickEventMapping(int eventType, int controllerType, int configId);
