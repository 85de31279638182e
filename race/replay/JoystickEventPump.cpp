/*
 * Builds one list of input events per call and dispatches it at the end. CollectEvents fills the
 * list from the joylog or the devices, then ReplayEvents adds scripted and replayed events or
 * writes the list to the replay input. Handlers run only after both stages, so whatever is
 * recorded is fixed before game code reacts to it. Counts and codes are written and read in the
 * same order and widths, 8 bits then 19 bits each, and must change together.
 */
#include "race/replay/JoystickEventPump.h"

#include "base/SnapshotStream.h"
#include "race/replay/Joylog.h"
#include "race/replay/ReplayManager.h"
#include "race/replay/TypedCharacters.h"
#include "race/replay/bRepeat.h"
#include "input/JoystickEventBuffer.h"
#include "runstate/FrameClock.h"
#include "runstate/IdleTimeoutRecord.h"

// The order here is the order of the value bytes in the snapshot block, so reordering or inserting
// entries changes the layout that a stored snapshot is read with.
static const uint8_t kSnapshotEventTypes[24] = {
    JOY_EVENT_STEER,
    JOY_EVENT_STEER_ANALOG,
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
    JOY_EVENT_RESET_CAR,
    JOY_EVENT_HONK_HORN,
    JOY_EVENT_NITRO_BOOST,
    JOY_EVENT_NITRO_BOOST_ALTERNATE,
    JOY_EVENT_REQUEST_ROADBLOCK,
    JOY_EVENT_REQUEST_HELICOPTER,
    JOY_EVENT_DISENGAGE_CLUTCH,
    JOY_EVENT_DISENGAGE_CLUTCH_ANALOG,
};

bool AddJoystickEvent(uint32_t code19, JoystickEventBuffer *list, bool)
{
    // For example, 0x14005 splits into port 1, type 5 and the 16-bit code 0x4005. The port field
    // can hold 0 to 7, hence the range check before indexing.
    const int port = (int)((code19 >> 16) & 7u);
    const int type = (int)(code19 & 0xFFu);
    if (list == nullptr || port >= JOYSTICK_PORT_COUNT) return false;
    JoystickPort &p = gJoystickPorts[port];
    for (bNode *n = p.Handlers.GetHead(); n != p.Handlers.EndOfList(); n = n->GetNext())
    {
        const JoystickEventNode *node = static_cast<const JoystickEventNode *>(n);
        // Callback and argument come from the handler registered now, so recordings need no
        // pointers. The first match ends the search, even when Add fails.
        if (node->EventType == type)
            return list->Add((uint16_t)(code19 & 0xFFFFu), port, type, node->Callback, node->Argument);
    }
    return false;
}

void CancelJoystickEvents(JoystickEventBuffer *list, int port, int type)
{
    if (list != nullptr) list->RemovePending(port, type);
}

static void NoteInput() { TheIdleTimeoutRecord.LastInputStamp = TheFrameClock.RealTime4000; }

// The frame's events from the joylog, or from the devices (recorded on the
// joylog when one is recorded). Characters typed while recording follow the
// pad events as events of their own port and reach the front end here; a
// playback hands on the logged ones and drops any the keyboard types.
static void CollectEvents(JoystickEventBuffer *list)
{
    uint8_t typed[TYPED_CHARACTER_QUEUE];
    if (JoylogIsPlaying())
    {
        // Taken from the queue and dropped, so that live typing can't mix with the logged
        // characters.
        TakeTypedCharacters(typed, TYPED_CHARACTER_QUEUE);
        const int count = (int)JoylogRead(8, JOYLOG_CHANNEL_JOYEVENTS);
        for (int i = 0; i < count; i++)
        {
            const uint32_t code = JoylogRead(19, JOYLOG_CHANNEL_JOYEVENTS);
            if ((int)(code >> 16 & 7u) == TYPED_CHARACTER_PORT)
                gTypedCharacterLinks.Deliver((int)(code & 0xFFu));
            else
                AddJoystickEvent(code, list, true);
            NoteInput();
        }
        return;
    }
    const ReplayManager *replay = TheReplayManager;
    // During a checksum run the devices are not polled and nothing goes to the joylog.
    if (replay != nullptr && replay->ChecksumState != 0) return;
    if (PollJoystickPorts(list) > 0) NoteInput();
    // The frame's record counts its events in 8 bits.
    const int room = list->Count < 255 ? 255 - list->Count : 0;
    // Pad events have priority: with 250 in the list, at most 5 characters are taken, keeping the
    // written count within 255.
    const int typedCount = TakeTypedCharacters(typed, room < TYPED_CHARACTER_QUEUE ? room : TYPED_CHARACTER_QUEUE);
    if (JoylogIsRecording())
    {
        JoylogWrite((uint32_t)(list->Count + typedCount), 8, JOYLOG_CHANNEL_JOYEVENTS);
        for (int i = 0; i < list->Count; i++)
            JoylogWrite(JoystickEventCode19(list->Entries[i].Code, list->Entries[i].Port), 19, JOYLOG_CHANNEL_JOYEVENTS);
        for (int i = 0; i < typedCount; i++)
            JoylogWrite(JoystickEventCode19(typed[i], TYPED_CHARACTER_PORT), 19, JOYLOG_CHANNEL_JOYEVENTS);
    }
    for (int i = 0; i < typedCount; i++)
    {
        // Delivered after the joylog writes. Characters never enter the list, so the replay input
        // doesn't carry them.
        gTypedCharacterLinks.Deliver(typed[i]);
        NoteInput();
    }
}

// The replay's share: scripted events, then the list recorded on input
// channel 0, or the recorded events of this frame added to it.
static void ReplayEvents(ReplayManager *replay, JoystickEventBuffer *list)
{
    if (replay->ScriptIndex < replay->ScriptCount)
    {
        // An entry is used on every third call: the delay is set to 2, then two calls count it
        // down to 0. A zero entry adds no event but takes up the same time.
        if (replay->ScriptDelay == 0)
        {
            const uint16_t entry = replay->Script[replay->ScriptIndex++];
            replay->ScriptDelay = 2;
            if (entry != 0) AddJoystickEvent(entry, list, false);
        }
        else
            replay->ScriptDelay--;
    }
    if (!replay->Playing || replay->Frozen)
    {
        if (!replay->Recording || replay->Input == nullptr) return;
        // The list already holds this call's scripted event, so that is recorded too.
        bool ok = replay->Input->Write((uint32_t)list->Count, 8, REPLAY_CHANNEL_JOYSTICK) != 0;
        for (int i = 0; ok && i < list->Count; i++)
            ok = replay->Input->Write(JoystickEventCode19(list->Entries[i].Code, list->Entries[i].Port), 19,
                                      REPLAY_CHANNEL_JOYSTICK) != 0;
        if (!ok) replay->StopRecordingOnOverflow();
        return;
    }
    if (replay->Input == nullptr) return;
    const int count = (int)replay->ReadInput(8, REPLAY_CHANNEL_JOYSTICK);
    for (int i = 0; i < count && !replay->InputEnded; i++)
    {
        const uint32_t code = replay->ReadInput(19, REPLAY_CHANNEL_JOYSTICK);
        // Checked again because the read itself may reach the end, and its result is then not an
        // event.
        if (!replay->InputEnded) AddJoystickEvent(code, list, true);
    }
}

int PumpJoystickEvents()
{
    JoystickEventBuffer *list = &gJoystickEventBuffer;
    list->Count = 0;
    CollectEvents(list);
    if (TheReplayManager != nullptr) ReplayEvents(TheReplayManager, list);
    const int count = list->Count;
    list->Dispatch();
    return count;
}

void SnapshotJoystickState(SnapshotStream *stream)
{
    stream->BeginBlock("Joystick");
    uint8_t types[JOYSTICK_PORT_COUNT];
    for (int p = 0; p < JOYSTICK_PORT_COUNT; p++) types[p] = (uint8_t)gJoystickPorts[p].ControllerType;
    stream->Value16(types);
    // The controller types are the devices' own: a snapshot read back does
    // not change the connected device, only the last event values.
    for (int p = 0; p < JOYSTICK_PORT_COUNT; p++)
        for (uint8_t type : kSnapshotEventTypes) stream->Value8(&gJoystickPorts[p].Values[type]);
    stream->EndBlock();
}
