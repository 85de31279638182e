// Joystick ports, their handler nodes and the queries over them.

#include "input/JoystickPort.h"

#include "base/SlotPool.h"
#include "base/bRandom.h"
#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "input/JoystickEventBuffer.h"

#include <cstring>

// Keeps the event handlers of each port and turns polled input into queued events. InitJoysticks
// must run before handlers are added, because their nodes come from the pool it creates. An update
// settles the controller type, then runs the decoders bound to the nodes and queues what they
// produce; the callbacks run later, when the event buffer is dispatched. The connection queries
// answer from the types those callbacks last stored, not from the port's own ControllerType.
JoystickPort gJoystickPorts[JOYSTICK_PORT_COUNT];

static SlotPool *sNodePool;
// The initialisers and the resets below name ports 0 and 1 by hand, so a larger
// JOYSTICK_PORT_COUNT means extending them all.
static uint8_t sReportedType[JOYSTICK_PORT_COUNT] = {JOYSTICK_TYPE_NONE, JOYSTICK_TYPE_NONE};
static uint8_t sLiveType[JOYSTICK_PORT_COUNT] = {JOYSTICK_TYPE_NONE, JOYSTICK_TYPE_NONE};
static bool sLiveMode;
// 255 has no row in the controller-type table, so a port with no reported type gets no message
// until a fallback is set.
static int32_t sFallbackType[4] = {255, 255, 255, 255};
static uint32_t sStartupDraw; // drawn at start-up only to advance the random sequence

// Sets the fields by hand because the node is a bare pool slot, with no constructor run on it. The
// list links are left to AddTail.
void JoystickEventNode::Init(JoystickEventNode *node, int type, JoystickEventCallback callback, void *argument)
{
    node->EventType = type;
    node->Callback = callback;
    node->Argument = argument;
    node->Mapping = nullptr;
    node->LastValue = 0;
    node->Fresh = 0;
    node->RepeatDeadline = 0;
}

JoystickPort::JoystickPort()
    : PortIndex(0), ControllerType(-1), CandidateType(-1), StableCount(0), ConfigId(0)
{
    memset(Values, 0, sizeof(Values));
}

JoystickPort::~JoystickPort()
{
    RemoveAllHandlers();
}

void JoystickPort::RemoveAllHandlers()
{
    // Each node is unlinked before its slot is freed, so the list never points at a freed slot.
    while (!Handlers.IsEmpty())
    {
        bNode *node = Handlers.RemoveHead();
        if (sNodePool)
            SlotPool::Free(sNodePool, node);
    }
}

static bool ValidPort(int port)
{
    return port >= 0 && port < JOYSTICK_PORT_COUNT;
}

static JoystickEventNode *FirstNode(JoystickPort &p)
{
    return (JoystickEventNode *)p.Handlers.GetHead();
}

// A new type must be reported on JOYSTICK_TYPE_STABLE_POLLS polls in a row before it is adopted.
// With a limit of 3, reports 2, 2, 5, 2, 2, 2 adopt type 2 only on the last. While a change is
// pending nothing is decoded and the result is 0.
int JoystickPort::Update(int reportedType, const InputState *current, const InputState *previous,
                         JoystickEventBuffer *buffer)
{
    if (reportedType != ControllerType)
    {
        // The report that names a new candidate is the first of its run.
        if (reportedType != CandidateType)
        {
            CandidateType = reportedType;
            StableCount = 0;
        }
        if (++StableCount < JOYSTICK_TYPE_STABLE_POLLS)
            return 0;
        ControllerType = reportedType;
        for (int i = 0; i < JOYSTICK_AXIS_COUNT; i++)
            SetupJoystickAxis(&Axes[i], ControllerType, i);
        for (JoystickEventNode *n = FirstNode(*this); n != (JoystickEventNode *)Handlers.EndOfList();
             n = n->GetNext())
        {
            n->Mapping = FindJoystickEventMapping(n->EventType, ControllerType, ConfigId);
            // Fresh makes the type-change, button and analog decoders report their current value
            // at once. The press decoder instead takes it as a baseline, so a button already held
            // does not fire.
            n->Fresh = 1;
            n->LastValue = 0;
        }
    }
    // A value equal to the current type in between restarts the count.
    CandidateType = ControllerType;
    StableCount = 0;

    // During a replay, rows not marked live are skipped and their nodes keep their last values;
    // race state 7 lifts this limit.
    bool liveOnly = gInputLinks.IsInstantReplayPlaying() && gInputLinks.GetRaceState() != 7;
    int produced = 0;
    for (JoystickEventNode *n = FirstNode(*this); n != (JoystickEventNode *)Handlers.EndOfList();
         n = n->GetNext())
    {
        const JoystickEventMapping *row = n->Mapping;
        if (!row || !row->Decoder || (liveOnly && !row->Live))
            continue;
        // The type sits in the low byte, so a release still counts: event 5 with value 0 gives 5,
        // not 0.
        uint32_t word = row->Decoder(n, current, previous, row, this);
        if ((word & 0xFFFF) == 0)
            continue;
        // Callbacks are only queued here, so a handler cannot change the list during this walk.
        // Without a buffer the decoders still update their nodes, but the events are lost.
        if (buffer && buffer->Add((uint16_t)word, PortIndex, n->EventType, n->Callback, n->Argument))
            produced++;
    }
    return produced;
}

void InitJoysticks()
{
    if (!sNodePool)
    {
        // The pool is kept from growing, so the number of handlers is limited and
        // AddJoystickEventHandler must cope with a failed allocation.
        sNodePool = bNewSlotPool(sizeof(JoystickEventNode), JOYSTICK_NODE_SLOTS, "JoystickEventNodeSlotPool", 0);
        if (sNodePool)
            sNodePool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    }
    // The constructor gives every port index 0; Update stamps its events with this number.
    for (int i = 0; i < JOYSTICK_PORT_COUNT; i++)
        gJoystickPorts[i].PortIndex = i;
    StartInputDevices();
    sReportedType[0] = sReportedType[1] = JOYSTICK_TYPE_NONE;
    AddJoystickEventHandler(0, JOY_EVENT_TYPE_CHANGED, OnJoystickTypeChanged, nullptr);
    AddJoystickEventHandler(1, JOY_EVENT_TYPE_CHANGED, OnJoystickTypeChanged, nullptr);
    sStartupDraw = bRandom(0x80000000u);
    (void)sStartupDraw;
}

// Handlers go before the pool, since their slots are returned to it. Clearing the pool pointer
// makes later additions fail until InitJoysticks runs again.
void ShutdownJoysticks()
{
    for (JoystickPort &p : gJoystickPorts)
    {
        p.RemoveAllHandlers();
        p.ControllerType = -1;
        p.CandidateType = -1;
        p.StableCount = 0;
        p.ConfigId = 0;
        memset(p.Values, 0, sizeof(p.Values));
    }
    // Queued entries hold callbacks and arguments of the handlers just removed, so they must not
    // be dispatched.
    gJoystickEventBuffer.Count = 0;
    StopInputDevices();
    if (sNodePool)
    {
        bDeleteSlotPool(sNodePool);
        sNodePool = nullptr;
    }
    sReportedType[0] = sReportedType[1] = JOYSTICK_TYPE_NONE;
    sLiveType[0] = sLiveType[1] = JOYSTICK_TYPE_NONE;
    sLiveMode = false;
}

// Null can mean that nothing was added, or that the handler was added but has no row yet. In the
// second case it stays listed and is bound when a controller type is adopted.
const JoystickEventMapping *AddJoystickEventHandler(int port, int eventType, JoystickEventCallback callback,
                                                    void *argument)
{
    if (!ValidPort(port) || !sNodePool || eventType <= 0 || eventType >= JOY_EVENT_MAX)
        return nullptr;
    JoystickEventNode *node = (JoystickEventNode *)SlotPool::Malloc(sNodePool);
    if (!node)
        return nullptr;
    JoystickEventNode::Init(node, eventType, callback, argument);
    JoystickPort &p = gJoystickPorts[port];
    p.Handlers.AddTail(node);
    node->Mapping = FindJoystickEventMapping(eventType, p.ControllerType, p.ConfigId);
    node->Fresh = 1;
    node->LastValue = 0;
    return node->Mapping;
}

const JoystickEventMapping *AddJoystickEventHandlerAllPorts(int eventType, JoystickEventCallback callback,
                                                            void *argument)
{
    AddJoystickEventHandler(0, eventType, callback, argument);
    // Only port 1's result is returned, so null here says nothing about port 0.
    return AddJoystickEventHandler(1, eventType, callback, argument);
}

// When an event was added twice to a port, this finds the earlier node, so one removal takes out
// just that one.
static JoystickEventNode *FindNode(int port, int eventType)
{
    if (!ValidPort(port))
        return nullptr;
    JoystickPort &p = gJoystickPorts[port];
    for (JoystickEventNode *n = FirstNode(p); n != (JoystickEventNode *)p.Handlers.EndOfList(); n = n->GetNext())
        if (n->EventType == eventType)
            return n;
    return nullptr;
}

bool HasJoystickEventHandler(int port, int eventType)
{
    return FindNode(port, eventType) != nullptr;
}

void RemoveJoystickEventHandler(int port, int eventType)
{
    if (!ValidPort(port))
        return;
    // Done before the node is looked up, and also during a dispatch, so that a removed handler's
    // callback is not called with a stale argument.
    gJoystickEventBuffer.RemovePending(port, eventType);
    JoystickEventNode *n = FindNode(port, eventType);
    if (!n)
        return;
    n->Remove();
    if (sNodePool)
        SlotPool::Free(sNodePool, n);
}

void RemoveJoystickEventHandlerAllPorts(int eventType)
{
    RemoveJoystickEventHandler(0, eventType);
    RemoveJoystickEventHandler(1, eventType);
}

// The new node is fresh, so the port's next decoding update reports the type again even if it has
// not changed.
void ReinstallJoystickTypeHandlers()
{
    for (int port = 0; port < JOYSTICK_PORT_COUNT; port++)
    {
        RemoveJoystickEventHandler(port, JOY_EVENT_TYPE_CHANGED);
        AddJoystickEventHandler(port, JOY_EVENT_TYPE_CHANGED, OnJoystickTypeChanged, nullptr);
    }
}

// The live event's row decodes during a replay, unlike the plain type change. Until its first
// event arrives, IsJoystickConnectedLive answers false for both ports.
void InstallJoystickLiveTypeHandlers()
{
    sLiveType[0] = sLiveType[1] = JOYSTICK_TYPE_NONE;
    AddJoystickEventHandlerAllPorts(JOY_EVENT_LIVE_TYPE_CHANGED, OnJoystickLiveTypeChanged, nullptr);
    sLiveMode = true;
}

void RemoveJoystickLiveTypeHandlers()
{
    sLiveType[0] = sLiveType[1] = JOYSTICK_TYPE_NONE;
    RemoveJoystickEventHandlerAllPorts(JOY_EVENT_LIVE_TYPE_CHANGED);
    sLiveMode = false;
}

void OnJoystickTypeChanged(int port, int, int value, void *)
{
    if (!ValidPort(port))
        return;
    gInputLinks.ResetPortPadState(port);
    sReportedType[port] = (uint8_t)value;
}

void OnJoystickLiveTypeChanged(int port, int, int value, void *)
{
    if (ValidPort(port))
        sLiveType[port] = (uint8_t)value;
}

bool IsJoystickConnected(int port)
{
    return ValidPort(port) && sReportedType[port] != JOYSTICK_TYPE_NONE;
}

bool IsJoystickConnectedLive(int port)
{
    if (!ValidPort(port))
        return false;
    if (sLiveMode)
        return sLiveType[port] != JOYSTICK_TYPE_NONE;
    return IsJoystickConnected(port);
}

int GetJoystickType(int port)
{
    return ValidPort(port) ? (int)sReportedType[port] : (int)JOYSTICK_TYPE_NONE;
}

// Returns the value last dispatched, which stays until the next event of that type. Dispatch
// stores it before calling the callback, so a handler already sees the new value.
int GetJoystickEventValue(int port, int eventType)
{
    if (!ValidPort(port) || eventType < 0 || eventType >= JOY_EVENT_MAX)
        return 0;
    return gJoystickPorts[port].Values[eventType];
}

// Nodes already bound keep their rows; the new id counts when a handler is added, a controller
// type is adopted or a message is looked up.
void SetJoystickConfig(int port, int configId)
{
    if (ValidPort(port))
        gJoystickPorts[port].ConfigId = configId;
}

void SetJoystickFallbackType(int port, int controllerType)
{
    if (port >= 0 && port < 4)
        sFallbackType[port] = controllerType;
}

uint32_t GetJoystickEventMessage(const char *name, int port)
{
    int type = FindJoystickEventByName(name);
    if (type == 0 || !ValidPort(port))
        return 0;
    // Uses the type last reported through the callback, and the fallback only when there is none.
    // No handler needs to be installed for the lookup.
    int controllerType = sReportedType[port];
    if (controllerType == JOYSTICK_TYPE_NONE)
        controllerType = sFallbackType[port];
    const JoystickEventMapping *row =
        FindJoystickEventMapping(type, controllerType, gJoystickPorts[port].ConfigId);
    return row ? row->MessageHash : 0;
}
