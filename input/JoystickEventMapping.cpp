// The joystick mapping and controller-type tables and the lookups over them.

#include "input/JoystickEventMapping.h"

#include "input/JoystickDecoders.h"
#include "input/JoystickEvent.h"

// Decides which decoder and input bits an event uses for a given controller type and
// configuration, and tunes the analog axes to the controller. A port passes its type and
// configuration id to FindJoystickEventMapping, which first settles the id through the
// controller-type table and then scans the event rows in order. The handler node keeps the row it
// gets back and hands it to the decoder on each update. SetupJoystickAxis reads the same
// controller-type table to shape the response curve used by the analog decoder. The tables are
// constant, so the lookups keep no state of their own.
#define CFG_ANY {255, 0, 0, 0, 0, 0, 0, 0}
// These are the same four ids that TYPE_ROW gives its controllers, so the two lists belong
// together: a configuration added there but not here would not match rows 18 to 21.
#define CFG_PAD {10, 11, 12, 13, 0, 0, 0, 0}

// Rows: configurations, event, decoder, invert 1, invert 2, bit 1, bit 2,
// kind or value, axis, live, message, label.
const JoystickEventMapping JoystickEventMappings[JOYSTICK_MAPPING_COUNT] = {
    /*  0 */ {CFG_ANY, JOY_EVENT_TYPE_CHANGED, DecodeJoystickTypeChange, 0, 0, 0, 0, 0, 0, 0, 0, ""},
    /*  1 */ {CFG_ANY, JOY_EVENT_LIVE_TYPE_CHANGED, DecodeJoystickTypeChange, 0, 0, 0, 0, 0, 0, 1, 0, ""},
    /*  2 */ {CFG_ANY, JOY_EVENT_START, DecodeJoystickPress, 1, 0, 31, 0, 0, 0, 0, 0, ""},
    /*  3 */ {CFG_ANY, JOY_EVENT_SELECT, DecodeJoystickPress, 1, 0, 31, 0, 0, 0, 0, 0, ""},
    /*  4 */ {CFG_ANY, JOY_EVENT_FENG_START, DecodeJoystickButton, 1, 0, 36, 0, 0, 0, 1, 0, ""},
    /*  5 */ {CFG_ANY, JOY_EVENT_FENG_BUTTON0, DecodeJoystickButton, 1, 0, 46, 0, 0, 0, 1, 0, ""},
    /*  6 */ {CFG_ANY, JOY_EVENT_FENG_BUTTON1, DecodeJoystickButton, 1, 0, 35, 0, 0, 0, 1, 0x6B6AB9EC, ""},
    /*  7 */ {CFG_ANY, JOY_EVENT_FENG_BUTTON2, DecodeJoystickButton, 1, 0, 36, 0, 0, 0, 1, 0, ""},
    /*  8 */ {CFG_ANY, JOY_EVENT_FENG_BUTTON3, DecodeJoystickButton, 1, 0, 37, 0, 0, 0, 1, 0, ""},
    /*  9 */ {CFG_ANY, JOY_EVENT_FENG_LTRIGGER, DecodeJoystickButton, 1, 0, 38, 0, 0, 0, 1, 0x739D7070, ""},
    /* 10 */ {CFG_ANY, JOY_EVENT_FENG_RTRIGGER, DecodeJoystickButton, 1, 0, 39, 0, 0, 0, 1, 0x739D7136, ""},
    /* 11 */ {CFG_ANY, JOY_EVENT_FENG_SELECT, DecodeJoystickButton, 1, 0, 31, 0, 0, 0, 1, 0x001AEF69, ""},
    /* 12 */ {CFG_ANY, JOY_EVENT_FENG_SELECT_ALTERNATE, DecodeJoystickButton, 1, 0, 32, 0, 0, 0, 1, 0x001AEF69, ""},
    /* 13 */ {CFG_ANY, JOY_EVENT_FENG_CANCEL, DecodeJoystickButton, 1, 0, 34, 0, 0, 0, 1, 0xC5172FE2, ""},
    /* 14 */ {CFG_ANY, JOY_EVENT_FENG_PAD_UP, DecodeJoystickButton, 1, 0, 27, 0, 0, 0, 1, 0, ""},
    /* 15 */ {CFG_ANY, JOY_EVENT_FENG_PAD_DOWN, DecodeJoystickButton, 1, 0, 28, 0, 0, 0, 1, 0, ""},
    /* 16 */ {CFG_ANY, JOY_EVENT_FENG_PAD_LEFT, DecodeJoystickButton, 1, 0, 29, 0, 0, 0, 1, 0, ""},
    /* 17 */ {CFG_ANY, JOY_EVENT_FENG_PAD_RIGHT, DecodeJoystickButton, 1, 0, 30, 0, 0, 0, 1, 0, ""},
    /* 18 */ {CFG_PAD, JOY_EVENT_FENG_PAD_UP_ALTERNATE, DecodeJoystickAnalogAsPad, 1, 0, 88, 0, 1, 0, 1, 0, ""},
    /* 19 */ {CFG_PAD, JOY_EVENT_FENG_PAD_DOWN_ALTERNATE, DecodeJoystickAnalogAsPad, 1, 0, 88, 0, 2, 0, 1, 0, ""},
    /* 20 */ {CFG_PAD, JOY_EVENT_FENG_PAD_LEFT_ALTERNATE, DecodeJoystickAnalogAsPad, 1, 0, 80, 0, 1, 0, 1, 0, ""},
    /* 21 */ {CFG_PAD, JOY_EVENT_FENG_PAD_RIGHT_ALTERNATE, DecodeJoystickAnalogAsPad, 1, 0, 80, 0, 2, 0, 1, 0, ""},
    /* 22 */ {CFG_ANY, JOY_EVENT_FENG_BUTTON2, DecodeJoystickButton, 1, 0, 46, 0, 0, 0, 1, 0, ""},
    /* 23 */ {CFG_ANY, JOY_EVENT_FENG_BUTTON3, DecodeJoystickButton, 1, 0, 46, 0, 0, 0, 1, 0, ""},
    /* 24 */ {CFG_ANY, JOY_EVENT_FENG_QUIT, DecodeJoystickButton, 1, 0, 47, 0, 0, 0, 1, 0, ""},
    /* 25 */ {CFG_ANY, JOY_EVENT_STEER, DecodeJoystickButtonPair, 1, 1, 3, 4, 0, 0, 0, 0, "DPAD"},
    /* 26 */ {CFG_ANY, JOY_EVENT_THROTTLE, DecodeJoystickButton, 1, 0, 1, 0, 255, 0, 0, 0, "CROSS"},
    /* 27 */ {CFG_ANY, JOY_EVENT_BRAKE, DecodeJoystickButton, 1, 0, 2, 0, 255, 0, 0, 0, "SQUARE"},
    /* 28 */ {CFG_ANY, JOY_EVENT_EBRAKE, DecodeJoystickButton, 1, 0, 5, 0, 255, 0, 0, 0, "R1"},
    /* 29 */ {CFG_ANY, JOY_EVENT_SHIFTUP, DecodeJoystickButton, 1, 0, 7, 0, 0, 0, 0, 0, "R2"},
    /* 30 */ {CFG_ANY, JOY_EVENT_SHIFTDOWN, DecodeJoystickButton, 1, 0, 8, 0, 0, 0, 0, 0, "L2"},
    /* 31 */ {CFG_ANY, JOY_EVENT_CAMERA_LOOKBACK, DecodeJoystickButton, 1, 0, 9, 0, 0, 0, 0, 0, "L1"},
    /* 32 */ {CFG_ANY, JOY_EVENT_CAMERA_POV_CHANGE, DecodeJoystickPress, 1, 0, 10, 0, 0, 0, 0, 0, "TRIANGLE"},
    /* 33 */ {CFG_ANY, JOY_EVENT_NITRO_BOOST, DecodeJoystickButton, 1, 1, 6, 0, 0, 0, 0, 0, "L1"},
    /* 34 */ {CFG_ANY, JOY_EVENT_PAUSE, DecodeJoystickPress, 1, 0, 12, 0, 0, 0, 0, 0, "START"},
    /* 35 */ {CFG_ANY, JOY_EVENT_SKIP, DecodeJoystickPress, 1, 0, 31, 0, 0, 0, 0, 0, "MENUSELECT"},
    /* 36 */ {CFG_ANY, JOY_EVENT_THROTTLE_ANALOG, DecodeJoystickAnalog, 1, 0, 64, 0, 0, 3, 0, 0, "CROSS"},
    /* 37 */ {CFG_ANY, JOY_EVENT_THROTTLE_ANALOG_ALTERNATE, DecodeJoystickAnalog, 1, 0, 88, 0, 1, 3, 0, 0, "CROSS"},
    /* 38 */ {CFG_ANY, JOY_EVENT_BRAKE_ANALOG, DecodeJoystickAnalog, 1, 0, 72, 0, 0, 3, 0, 0, "CROSS"},
    /* 39 */ {CFG_ANY, JOY_EVENT_BRAKE_ANALOG_ALTERNATE, DecodeJoystickAnalog, 1, 0, 88, 0, 2, 3, 0, 0, "CROSS"},
    /* 40 */ {CFG_ANY, JOY_EVENT_STEER_ANALOG, DecodeJoystickAnalog, 1, 0, 80, 0, 0, 3, 0, 0, "CROSS"},
    /* 41 */ {CFG_ANY, JOY_EVENT_DRAG_RACE_CHANGE_LANE_LEFT_ANALOG, DecodeJoystickAnalogAsPad, 0, 0, 80, 0, 1, 0, 1, 0, "DPAD"},
    /* 42 */ {CFG_ANY, JOY_EVENT_DRAG_RACE_CHANGE_LANE_RIGHT_ANALOG, DecodeJoystickAnalogAsPad, 0, 0, 80, 0, 2, 0, 1, 0, "DPAD"},
    /* 43 */ {CFG_ANY, JOY_EVENT_DRAG_RACE_CHANGE_LANE_LEFT, DecodeJoystickButton, 1, 0, 3, 0, 0, 0, 1, 0, ""},
    /* 44 */ {CFG_ANY, JOY_EVENT_DRAG_RACE_CHANGE_LANE_RIGHT, DecodeJoystickButton, 1, 0, 4, 0, 0, 0, 1, 0, ""},
    /* 45 */ {CFG_ANY, JOY_EVENT_RESET_CAR, DecodeJoystickButton, 1, 0, 14, 0, 0, 0, 0, 0, ""},
    /* 46 */ {CFG_ANY, JOY_EVENT_REQUEST_ENGAGE_INFO, DecodeJoystickPress, 1, 0, 15, 0, 0, 0, 0, 0, "ENGAGE"},
    /* 47 */ {CFG_ANY, JOY_EVENT_REQUEST_WORLD_MAP, DecodeJoystickPress, 1, 0, 16, 0, 0, 0, 0, 0, "WORLD_MAP"},
    /* 48 */ {CFG_ANY, JOY_EVENT_REQUEST_MESSAGE_SYSTEM, DecodeJoystickPress, 1, 0, 17, 0, 0, 0, 0, 0, "SMS"},
    /* 49 */ {CFG_ANY, JOY_EVENT_REQUEST_LEGEND, DecodeJoystickPress, 1, 0, 18, 0, 0, 0, 0, 0, "LEGEND"},
    /* 50 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_BOUNCE, DecodeJoystickButton, 1, 0, 19, 0, 0, 0, 0, 0, "text1"},
    /* 51 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_BOUNCE_SELX, DecodeJoystickButtonPair, 1, 1, 1, 2, 0, 0, 0, 0, "text2"},
    /* 52 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_BOUNCE_SELY, DecodeJoystickButtonPair, 1, 1, 3, 4, 0, 0, 0, 0, "text3"},
    /* 53 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_PRESSURIZE, DecodeJoystickButton, 1, 0, 22, 0, 0, 0, 0, 0, "CROSS"},
    /* 54 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_PRESSURIZE_SELX, DecodeJoystickButtonPair, 1, 1, 1, 2, 0, 0, 0, 0, "CROSS"},
    /* 55 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_PRESSURIZE_SELY, DecodeJoystickButtonPair, 1, 1, 3, 4, 0, 0, 0, 0, "CROSS"},
    /* 56 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_BOUNCE_ANALOG_UD, DecodeJoystickAnalog, 0, 0, 88, 0, 0, 0, 0, 0, "text2"},
    /* 57 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_BOUNCE_ANALOG_LR, DecodeJoystickAnalog, 0, 0, 80, 0, 0, 0, 0, 0, "text3"},
    /* 58 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_PRESSURIZE_ANALOG_UD, DecodeJoystickAnalog, 0, 0, 88, 0, 0, 0, 0, 0, "CROSS"},
    /* 59 */ {CFG_ANY, JOY_EVENT_HYDRAULIC_PRESSURIZE_ANALOG_LR, DecodeJoystickAnalog, 0, 0, 80, 0, 0, 0, 0, 0, "CROSS"},
    /* 60 */ {CFG_ANY, JOY_EVENT_CHANGE_DEBUG_CAMERA, DecodeJoystickPress, 1, 0, 62, 0, 0, 0, 0, 0, ""},
    /* 61 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_ROTATE_RIGHT, DecodeJoystickButton, 1, 0, 52, 0, 0, 0, 0, 0, ""},
    /* 62 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_ROTATE_LEFT, DecodeJoystickButton, 1, 0, 51, 0, 0, 0, 0, 0, ""},
    /* 63 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_ROTATE_UP, DecodeJoystickButton, 1, 0, 49, 0, 0, 0, 0, 0, ""},
    /* 64 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_ROTATE_DOWN, DecodeJoystickButton, 1, 0, 50, 0, 0, 0, 0, 0, ""},
    /* 65 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_MOVE_CLOSER, DecodeJoystickButton, 1, 0, 53, 0, 0, 0, 0, 0, ""},
    /* 66 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_MOVE_FARTHER, DecodeJoystickButton, 1, 0, 61, 0, 0, 0, 0, 0, ""},
    /* 67 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_TURN_LEFT, DecodeJoystickButton, 1, 0, 51, 0, 0, 0, 0, 0, ""},
    /* 68 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_TURN_RIGHT, DecodeJoystickButton, 1, 0, 52, 0, 0, 0, 0, 0, ""},
    /* 69 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_TURN_DOWN, DecodeJoystickButton, 1, 0, 49, 0, 0, 0, 0, 0, ""},
    /* 70 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_TURN_UP, DecodeJoystickButton, 1, 0, 50, 0, 0, 0, 0, 0, ""},
    /* 71 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_MOVE_DOWN, DecodeJoystickButton, 1, 0, 53, 0, 0, 0, 0, 0, ""},
    /* 72 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_MOVE_UP, DecodeJoystickButton, 1, 0, 61, 0, 0, 0, 0, 0, ""},
    /* 73 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_MOVE_FWD, DecodeJoystickButton, 1, 0, 54, 0, 0, 0, 0, 0, ""},
    /* 74 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_MOVE_BACK, DecodeJoystickButton, 1, 0, 55, 0, 0, 0, 0, 0, ""},
    /* 75 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_MOVE_LEFT, DecodeJoystickButton, 1, 0, 56, 0, 0, 0, 0, 0, ""},
    /* 76 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_MOVE_RIGHT, DecodeJoystickButton, 1, 0, 57, 0, 0, 0, 0, 0, ""},
    /* 77 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_DROP_CAR, DecodeJoystickPress, 1, 0, 25, 0, 0, 0, 0, 0, ""},
    /* 78 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_NEXT_CAR, DecodeJoystickButton, 1, 0, 57, 0, 0, 0, 0, 0, ""},
    /* 79 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_PREV_CAR, DecodeJoystickButton, 1, 0, 56, 0, 0, 0, 0, 0, ""},
    /* 80 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_TURBO, DecodeJoystickButton, 1, 0, 58, 0, 0, 0, 0, 0, ""},
    /* 81 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_SUPER_TURBO, DecodeJoystickButton, 1, 0, 59, 0, 0, 0, 0, 0, ""},
    /* 82 */ {CFG_ANY, JOY_EVENT_DEBUG_CAMERA_SLOW, DecodeJoystickButton, 1, 0, 60, 0, 0, 0, 0, 0, ""},
};

// The table's size is fixed by JOYSTICK_MAPPING_COUNT in the header, so a new row needs that
// number raised as well. Too many rows fail to compile; too few leave zeroed rows at the end, with
// event type 0 and no decoder.
const int32_t JoystickEventMappingCount = JOYSTICK_MAPPING_COUNT;

// The first id, 10, is the one a controller gets when the wanted configuration is not listed. The
// tuning pairs give axis record 1 (0, 0) and records 2 and 3 (0, 5).
#define TYPE_ROW(t) {t, {10, 11, 12, 13, 0, 0, 0, 0, 0, 0}, {{0, 0}, {0, 5}, {0, 5}}}

// The rows differ only in their key. A type outside 1 to 6 has no row: it gets the default axis
// tuning and no configuration.
const JoystickControllerType JoystickControllerTypes[JOYSTICK_CONTROLLER_TYPE_COUNT] = {
    TYPE_ROW(1), TYPE_ROW(2), TYPE_ROW(3), TYPE_ROW(4), TYPE_ROW(5), TYPE_ROW(6),
};

const int32_t JoystickControllerTypeCount = JOYSTICK_CONTROLLER_TYPE_COUNT;

// Both defaults apply to a type without a row; for a listed type only the dead zone is used, and
// only by axis record 0.
enum
{
    DEFAULT_HYSTERESIS = 12,
    DEFAULT_DEAD_ZONE = 32,
};

// C++ builds Curve before the body runs, so the point values are filled in after Curve has been
// given the array. With hysteresis 0 the analog decoder reports any change of value.
JoystickAxis::JoystickAxis() : Curve(Points, 4), Hysteresis(0)
{
    // The points lie on a straight line with the middle two together, so there is no flat centre
    // until SetupJoystickAxis moves those two apart.
    Points[0] = {0.0f, 0.0f};
    Points[1] = {128.0f, 128.0f};
    Points[2] = {128.0f, 128.0f};
    Points[3] = {255.0f, 255.0f};
}

// The controller-type row of a type: the last row with the key wins.
static const JoystickControllerType *FindControllerType(int controllerType)
{
    // Stays null when no row has the key, and the callers test for that. There is no early exit,
    // which is what lets a later row override an earlier one.
    const JoystickControllerType *found = nullptr;
    for (int i = 0; i < JoystickControllerTypeCount; i++)
        if (JoystickControllerTypes[i].Type == controllerType)
            found = &JoystickControllerTypes[i];
    return found;
}

// Picks the tuning first, then writes it to the axis. JoystickPort::Update calls this for each
// axis when it adopts a controller type; the result does not depend on the axis's earlier tuning,
// so it can be repeated.
void SetupJoystickAxis(JoystickAxis *axis, int controllerType, int index)
{
    int hysteresis = DEFAULT_HYSTERESIS;
    int deadZone = DEFAULT_DEAD_ZONE;
    const JoystickControllerType *row = FindControllerType(controllerType);
    if (row)
    {
        // Records 1 to 3 use tuning pairs 0 to 2, hence index - 1. Record 0 has no pair of its
        // own: it borrows the hysteresis of pair 0 and keeps the default dead zone. For type 1
        // this gives record 0 (0, 32), record 1 (0, 0) and record 3 (0, 5).
        if (index >= 1 && index <= 3)
        {
            hysteresis = row->AxisTuning[index - 1][0];
            deadZone = row->AxisTuning[index - 1][1];
        }
        else
            hysteresis = row->AxisTuning[0][0];
    }
    // The analog decoder measures this from the last value sent: with 12 and a last value of 60,
    // it reports only below 48 or above 72. At 0, 128 and 255 it ignores the hysteresis.
    axis->Hysteresis = (uint8_t)hysteresis;
    // Only X moves; Y stays 128 at both points, so the curve is flat between them. A dead zone of
    // 5 puts them at 123 and 133, and raw 130 then reads as 128. The dead zone must stay at or
    // below 127 to keep the four X values in order within 0 to 255.
    axis->Points[1].X = (float)(128 - deadZone);
    axis->Points[2].X = (float)(128 + deadZone);
}

int GetJoystickConfigs(int32_t *out, int max, int controllerType)
{
    const JoystickControllerType *row = FindControllerType(controllerType);
    // A null out counts as an unknown type, so this cannot be used to ask for the count alone.
    if (!row || !out)
        return 0;
    int n = 0;
    // Empty slots are skipped rather than ending the scan, so ids after a gap still count. Once
    // max ids are stored the rest are dropped, and the result is max, not the number the type
    // lists.
    for (uint8_t id : row->Configs)
        if (id != 0 && n < max)
            out[n++] = id;
    return n;
}

// For type 1, wanted 12 gives 12 and wanted 99 gives 10; for type 7 the result is 0 whatever is
// wanted. A new port has ConfigId 0, which is never listed, so it gets the type's first id.
int SelectJoystickConfig(int controllerType, int wanted)
{
    // Ten entries match Configs[10] in the controller-type row, so no id is cut off; the two sizes
    // and the argument below must change together.
    int32_t ids[10];
    int n = GetJoystickConfigs(ids, 10, controllerType);
    for (int i = 0; i < n; i++)
        if (ids[i] == wanted)
            return wanted;
    // Zero is free to mean no configuration, because GetJoystickConfigs leaves zero ids out.
    return n > 0 ? ids[0] : 0;
}

// The first matching row wins, so table order matters where an event has several rows. The scan is
// linear, but handler nodes store the result, so it is not repeated on every poll.
const JoystickEventMapping *FindJoystickEventMapping(int eventType, int controllerType, int configId)
{
    int cfg = SelectJoystickConfig(controllerType, configId);
    for (int i = 0; i < JoystickEventMappingCount; i++)
    {
        const JoystickEventMapping &row = JoystickEventMappings[i];
        if (row.EventType != eventType)
            continue;
        // Without a configuration the type has no table row, as with the -1 of a port that has not
        // yet adopted a controller. The type-change events bind even so, which lets a change to
        // such a type still be reported.
        if (cfg == 0)
        {
            if (eventType == JOY_EVENT_TYPE_CHANGED || eventType == JOY_EVENT_LIVE_TYPE_CHANGED)
                return &row;
            // CFG_ANY does not help here: 255 accepts any configuration, but not the lack of one.
            continue;
        }
        for (uint8_t c : row.Configs)
        {
            if (c == 0)
                continue;
            // Both sides are cut to a signed byte so that they compare alike. Nothing is lost,
            // because the ids come from a byte table.
            if (c == JOYSTICK_CONFIG_ANY || (int8_t)c == (int8_t)cfg)
                return &row;
        }
    }
    // Null is a normal answer: the node stays in the port's list, and Update skips it until a
    // later type change finds it a row.
    return nullptr;
}
