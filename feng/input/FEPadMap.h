#pragma once
// The pad mapping table: the front end's joystick handler records the last value of each
// front-end joystick event per port, and the table gives each port's front-end pad bits.
#include <cstdint>

enum
{
    FE_PAD_MAP_ROWS = 21,
    FE_PAD_PORTS = 4,
};

// Front-end pad bits.
enum : uint32_t
{
    FE_PAD_BIT_UP = 0x1,
    FE_PAD_BIT_DOWN = 0x2,
    FE_PAD_BIT_LEFT = 0x4,
    FE_PAD_BIT_RIGHT = 0x8,
    FE_PAD_BIT_ACCEPT = 0x10,
    FE_PAD_BIT_BACK = 0x20,
    FE_PAD_BIT_START = 0x40,
    FE_PAD_BIT_LTRIGGER = 0x80,
    FE_PAD_BIT_RTRIGGER = 0x100,
    FE_PAD_BIT_BUTTON0 = 0x200, // buttons 0-9: 0x200 << n
};

// The joystick event of the language-cycle key, handled on port 0 beside the table's rows. No row
// of the input layer's mapping produces it from a key or a button; it comes only as an event.
const int FE_LANGUAGE_CYCLE_EVENT = 52;

// Sent to the first open control-configuration package when a port's controller went away: its
// screen lists the devices present again and rebuilds its rows.
const uint32_t FE_MESSAGE_CONTROL_DEVICES_CHANGED = 0x7C0D3A51u;

// The control-configuration packages told of a changed device, in the order they are looked for.
extern const char *const FEControlConfigPackages[4];

struct FEPadMapEntry
{
    uint32_t EventType;
    uint32_t PadBits;
    const char *Name;
    uint32_t State[FE_PAD_PORTS];
};

// The table, then the remembered controller type of ports 0 and 1 (255 = none).
struct FEPadMap
{
    FEPadMapEntry Rows[FE_PAD_MAP_ROWS];
    uint32_t ControllerType[2];
};
extern FEPadMap gFEPadMap;

// Registers the front-end handler for every row's event on all ports (once) and clears the
// states, then the language-cycle handler on port 0; removing cancels them all again.
void FEngAddJoyHandlers();
void FEngRemoveJoyHandlers();
bool FEngJoyHandlersInstalled();
// The handler: every row of the event stores whether the value is set as the port's state.
void FEngJoyHandler(int port, int eventType, int value, void *argument);
// A port's controller went away: its states are cleared, and the first open control-configuration
// package is sent FE_MESSAGE_CONTROL_DEVICES_CHANGED (queued: it arrives with the next dispatch,
// after the input layer has closed the device).
void FEngClearPort(int port);
// The language-cycle key: a press (a set value byte) on port 0 makes the next language current,
// wrapping after the last; languages the switch refuses (bundle missing) are passed over.
void FEngLanguageCycleHandler(int port, int eventType, int value, void *argument);
// True when any row has a state set on any port.
bool FEngAnyPadInput();
// The pad bits of a port (0-3): 0, with its states cleared, when the port has no controller.
uint32_t FEngGetPadBits(int port);
// Whether a port has a controller; the input layer's answer unless a test or a script replaces it.
extern bool (*gFEngIsPortActive)(int port);

// The port of the lowest set bit of bits 0-3, else -1; the mask of a port (1, 2, 4, 8), else 0.
int FEngMaskToPort(uint32_t mask);
uint32_t FEngPortToMask(int port);
// left for PAD_LEFT, right for PAD_RIGHT, else 0; value for PAD_BACK / PAD_ACCEPT, else 0.
int FEngPickLeftRight(uint32_t message, int left, int right);
int FEngPickBack(uint32_t message, int value);
int FEngPickAccept(uint32_t message, int value);
