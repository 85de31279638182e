/*
 * Translates joystick events into the pad bits the front end reads. The installed handlers write
 * an up or down state per row and port into gFEPadMap, and FEngGetPadBits combines the rows that
 * are down into one word. The remaining functions clear or query those states, or convert masks
 * and messages for callers.
 */
#include "feng/input/FEPadMap.h"

#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/text/LanguageSwitch.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"

#include <cstring>

// Several events may share a bit, yet each row keeps its own state: releasing the alternate up
// event leaves bit 0x1 set while the first one is still down.
FEPadMap gFEPadMap = {
    {
        {JOY_EVENT_FENG_PAD_UP, 0x1, "FEPad_Up", {}},
        {JOY_EVENT_FENG_PAD_DOWN, 0x2, "FEPad_Down", {}},
        {JOY_EVENT_FENG_PAD_LEFT, 0x4, "FEPad_Left", {}},
        {JOY_EVENT_FENG_PAD_RIGHT, 0x8, "FEPad_Right", {}},
        {JOY_EVENT_FENG_PAD_UP_ALTERNATE, 0x1, "FEPad_Up", {}},
        {JOY_EVENT_FENG_PAD_DOWN_ALTERNATE, 0x2, "FEPad_Down", {}},
        {JOY_EVENT_FENG_PAD_LEFT_ALTERNATE, 0x4, "FEPad_Left", {}},
        {JOY_EVENT_FENG_PAD_RIGHT_ALTERNATE, 0x8, "FEPad_Right", {}},
        {JOY_EVENT_FENG_SELECT, 0x10, "FEPad_Accept", {}},
        {JOY_EVENT_FENG_SELECT_ALTERNATE, 0x10, "FEPad_Accept", {}},
        {JOY_EVENT_FENG_CANCEL, 0x20, "FEPad_Back", {}},
        {JOY_EVENT_FENG_CANCEL_ALTERNATE, 0x20, "FEPad_Back", {}},
        {JOY_EVENT_FENG_START, 0x40, "FEPad_Start", {}},
        {JOY_EVENT_FENG_BUTTON0, 0x200, "FEPad_Button0", {}},
        {JOY_EVENT_FENG_BUTTON1, 0x400, "FEPad_Button1", {}},
        {JOY_EVENT_FENG_BUTTON2, 0x800, "FEPad_Button2", {}},
        {JOY_EVENT_FENG_BUTTON3, 0x1000, "FEPad_Button3", {}},
        {JOY_EVENT_FENG_HELP, 0x2000, "FEPad_Button4", {}},
        {JOY_EVENT_FENG_LTRIGGER, 0x80, "FEPad_LeftTrigger", {}},
        {JOY_EVENT_FENG_RTRIGGER, 0x100, "FEPad_RightTrigger", {}},
        {JOY_EVENT_FENG_RACEOPTIONS, 0x400, "FEPad_Button1", {}},
    },
    {255, 255},
};

const char *const FEControlConfigPackages[4] = {
    "PC_Keyboard_Config.fng",
    "PC_JoyPad_Config.fng",
    "PC_Wheel_Config.fng",
    "UI_Options_PC_Controller.fng",
};

static bool sHandlersInstalled;

static bool InputLayerPortActive(int port)
{
    return IsJoystickConnected(port);
}

// Called without a null check by FEngGetPadBits, so a replacement must be a valid function.
bool (*gFEngIsPortActive)(int port) = InputLayerPortActive;

void FEngAddJoyHandlers()
{
    // Makes repeated calls harmless: handlers aren't added twice and states in use aren't wiped.
    if (sHandlersInstalled)
        return;
    sHandlersInstalled = true;
    for (FEPadMapEntry &row : gFEPadMap.Rows)
    {
        AddJoystickEventHandlerAllPorts((int)row.EventType, FEngJoyHandler, nullptr);
        std::memset(row.State, 0, sizeof(row.State));
    }
    AddJoystickEventHandler(0, FE_LANGUAGE_CYCLE_EVENT, FEngLanguageCycleHandler, nullptr);
}

void FEngRemoveJoyHandlers()
{
    if (!sHandlersInstalled)
        return;
    for (FEPadMapEntry &row : gFEPadMap.Rows)
    {
        RemoveJoystickEventHandlerAllPorts((int)row.EventType);
        // States are cleared because no release event will arrive once the handlers are gone.
        std::memset(row.State, 0, sizeof(row.State));
    }
    RemoveJoystickEventHandler(0, FE_LANGUAGE_CYCLE_EVENT);
    sHandlersInstalled = false;
}

bool FEngJoyHandlersInstalled()
{
    return sHandlersInstalled;
}

void FEngJoyHandler(int port, int eventType, int value, void *)
{
    if (port < 0 || port >= FE_PAD_PORTS)
        return;
    // The search goes on after a match, so every row with this event type is updated. Only the low
    // byte of value decides between up and down.
    for (FEPadMapEntry &row : gFEPadMap.Rows)
        if (row.EventType == (uint32_t)eventType)
            row.State[port] = (uint8_t)value != 0 ? 1 : 0;
}

void FEngLanguageCycleHandler(int port, int eventType, int value, void *)
{
    // A zero value is the release, so the language steps once per press.
    if (port != 0 || eventType != FE_LANGUAGE_CYCLE_EVENT || (uint8_t)value == 0)
        return;
    StepLanguage();
}

static void ClearPortStates(int port)
{
    for (FEPadMapEntry &row : gFEPadMap.Rows)
        row.State[port] = 0;
}

void FEngClearPort(int port)
{
    if (port < 0 || port >= FE_PAD_PORTS)
        return;
    ClearPortStates(port);
    // Only the first active package in list order is told about the change.
    for (const char *package : FEControlConfigPackages)
        if (FEngIsPackageActive(package))
        {
            FEngQueuePackageMessage(FE_MESSAGE_CONTROL_DEVICES_CHANGED, package, 0);
            return;
        }
}

bool FEngAnyPadInput()
{
    for (const FEPadMapEntry &row : gFEPadMap.Rows)
        for (uint32_t state : row.State)
            if (state != 0)
                return true;
    return false;
}

uint32_t FEngGetPadBits(int port)
{
    if (port < 0 || port >= FE_PAD_PORTS)
        return 0;
    // The states are cleared, not just ignored; otherwise a button that was down when the port
    // went inactive would still read as down when it returns.
    if (!gFEngIsPortActive(port))
    {
        ClearPortStates(port);
        return 0;
    }
    uint32_t bits = 0;
    for (const FEPadMapEntry &row : gFEPadMap.Rows)
        if (row.State[port] != 0)
            bits |= row.PadBits;
    return bits;
}

int FEngMaskToPort(uint32_t mask)
{
    // The lowest set bit wins: mask 6 gives port 1. Without any of the four bits the result is -1.
    for (int port = 0; port < 4; port++)
        if (mask & (1u << port))
            return port;
    return -1;
}

uint32_t FEngPortToMask(int port)
{
    return port >= 0 && port < 4 ? 1u << port : 0u;
}

int FEngPickLeftRight(uint32_t message, int left, int right)
{
    // Any other message yields 0, so a caller can't tell it from a chosen value of 0.
    return message == FE_PAD_LEFT ? left : message == FE_PAD_RIGHT ? right : 0;
}

int FEngPickBack(uint32_t message, int value)
{
    return message == FE_PAD_BACK ? value : 0;
}

int FEngPickAccept(uint32_t message, int value)
{
    return message == FE_PAD_ACCEPT ? value : 0;
}
