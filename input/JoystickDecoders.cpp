// The joystick event decoders.

#include "input/JoystickDecoders.h"

#include "input/InputDevices.h"
#include "input/InputLinks.h"
#include "input/JoystickPort.h"

enum
{
    PAD_LOW = 64,
    PAD_HIGH = 191,
    PAD_SINGLE = 64,
    PAD_FIRST_REPEAT = 25,
    PAD_NEXT_REPEAT = 6,
};

// Stores v as the node's last value, clears the fresh flag and makes the event.
static uint32_t MakeEvent(JoystickEventNode *node, uint32_t v)
{
    node->LastValue = v;
    node->Fresh = 0;
    return ((uint32_t)node->EventType & 0xFF) + (v & 0xFF) * 256;
}

// The test of one bit of a row against a state: 1 when the bit XOR its invert
// is set.
static uint32_t TestBit(const InputState *state, int bit, int invert)
{
    return (state->Bit(bit) ^ (uint32_t)invert) & 1;
}

// A is the first bit's test (1 when the row has no first bit). With a second
// bit the result is A AND B; a row whose second invert is set is a chord,
// which fires only when the first bit has just gone on while the second is
// held in both frames.
uint32_t TestJoystickButtons(const JoystickEventMapping *row, const InputState *current,
                             const InputState *previous)
{
    uint32_t a = row->Bit1 == 0 ? 1 : TestBit(current, row->Bit1, row->Invert1);
    if (row->Bit2 == 0)
        return a;
    uint32_t b = TestBit(current, row->Bit2, row->Invert2);
    if (row->Invert2 == 0)
        return a & b;
    uint32_t aPrev = row->Bit1 == 0 ? 1 : TestBit(previous, row->Bit1, row->Invert1);
    uint32_t bPrev = TestBit(previous, row->Bit2, row->Invert2);
    return a & (aPrev ^ 1) & b & bPrev;
}

uint32_t DecodeJoystickTypeChange(JoystickEventNode *node, const InputState *, const InputState *,
                                  const JoystickEventMapping *, JoystickPort *port)
{
    uint32_t v = (uint32_t)port->ControllerType & 0xFF;
    if (v == node->LastValue && !node->Fresh)
        return 0;
    return MakeEvent(node, v);
}

static uint32_t ButtonValue(const JoystickEventMapping *row, const InputState *current,
                            const InputState *previous)
{
    uint32_t v = TestJoystickButtons(row, current, previous);
    if (v != 0 && row->KindOrValue != 0)
        v = row->KindOrValue;
    return v;
}

uint32_t DecodeJoystickPress(JoystickEventNode *node, const InputState *current,
                             const InputState *previous, const JoystickEventMapping *row,
                             JoystickPort *)
{
    uint32_t v = ButtonValue(row, current, previous);
    if (node->Fresh)
    {
        node->Fresh = 0;
        node->LastValue = v;
        return 0;
    }
    if (v == node->LastValue)
        return 0;
    node->LastValue = v;
    return v != 0 ? MakeEvent(node, v) : 0;
}

uint32_t DecodeJoystickButton(JoystickEventNode *node, const InputState *current,
                              const InputState *previous, const JoystickEventMapping *row,
                              JoystickPort *)
{
    uint32_t v = ButtonValue(row, current, previous);
    if (v == node->LastValue && !node->Fresh)
        return 0;
    return MakeEvent(node, v);
}

uint32_t DecodeJoystickButtonPair(JoystickEventNode *node, const InputState *current,
                                  const InputState *, const JoystickEventMapping *row,
                                  JoystickPort *)
{
    uint32_t a = TestBit(current, row->Bit1, row->Invert1);
    uint32_t b = TestBit(current, row->Bit2, row->Invert2);
    uint32_t v = (a && !b) ? 0 : (b && !a) ? 255 : 128;
    if (v == node->LastValue && !node->Fresh)
        return 0;
    return MakeEvent(node, v);
}

uint32_t DecodeJoystickAnalog(JoystickEventNode *node, const InputState *current,
                              const InputState *, const JoystickEventMapping *row,
                              JoystickPort *port)
{
    uint32_t raw = (current->Field8(row->Bit1) ^ row->Invert1) & 0xFF;
    const JoystickAxis &axis = port->Axes[row->Axis & 3];
    uint32_t g = (uint32_t)(int)axis.Curve.GetValue((float)raw) & 0xFF;
    uint32_t v;
    if (row->KindOrValue == 1)
        v = g < 127 ? (127 - g) * 2 : 0;
    else if (row->KindOrValue == 2)
        v = g > 128 ? (g - 128) * 2 : 0;
    else
        v = g;
    if ((row->KindOrValue == 1 || row->KindOrValue == 2) && v == 254)
        v = 255;
    if (node->Fresh)
        return MakeEvent(node, v);
    if (row->Bit2 != 0 && TestBit(current, row->Bit2, row->Invert2) == 0)
        return 0;
    uint32_t h = axis.Hysteresis;
    if (v == 0 || v == 128 || v == 255)
        h = 0;
    if (v + h < node->LastValue || v > node->LastValue + h)
        return MakeEvent(node, v);
    return 0;
}

// One direction test of the pad decoder for current c and previous x: kind 1
// moves towards 0 past threshold t, kind 2 towards 255. Returns 0 for nothing,
// else 1 + the event value.
static uint32_t PadStep(JoystickEventNode *node, int kind, uint32_t c, uint32_t x, uint32_t t,
                        uint32_t now)
{
    if (kind == 1)
    {
        if (x >= t && c < t)
        {
            node->RepeatDeadline = now + PAD_FIRST_REPEAT;
            return 2;
        }
        if (x <= t && c > t)
            return 1;
        if (x < t && c < t && now > node->RepeatDeadline)
        {
            node->RepeatDeadline = now + PAD_NEXT_REPEAT;
            return 2;
        }
        return 0;
    }
    if (x <= t && c > t)
    {
        node->RepeatDeadline = now + PAD_FIRST_REPEAT;
        return 2;
    }
    if (x >= t && c < t)
        return 1;
    if (x > t && c > t && now > node->RepeatDeadline)
    {
        node->RepeatDeadline = now + PAD_NEXT_REPEAT;
        return 2;
    }
    return 0;
}

uint32_t DecodeJoystickAnalogAsPad(JoystickEventNode *node, const InputState *current,
                                   const InputState *, const JoystickEventMapping *row,
                                   JoystickPort *port)
{
    int low = PAD_LOW;
    int high = PAD_HIGH;
    if (IsWheelOpen(port->PortIndex))
        GetWheelPadThresholds(&low, &high);
    uint32_t p = (current->Field8(row->Bit1) ^ row->Invert1) & 0xFF;
    uint32_t s = row->Bit2 != 0 ? (current->Field8(row->Bit2) ^ row->Invert2) & 0xFF : 128;
    if (node->Fresh)
    {
        node->LastValue = s * 256 + p;
        node->Fresh = 0;
        return 0;
    }
    // The node keeps the raw positions (secondary in the second byte), so the
    // events here do not go through MakeEvent.
    uint32_t now = gInputLinks.GetFixedTicks();
    uint32_t prevP = node->LastValue & 0xFF;
    uint32_t prevS = (node->LastValue >> 8) & 0xFF;
    if (row->KindOrValue == 0)
    {
        node->LastValue = p;
        const uint32_t t = PAD_SINGLE;
        if (prevP < t && t < p)
        {
            node->RepeatDeadline = now + PAD_FIRST_REPEAT;
            return ((uint32_t)node->EventType & 0xFF) + 256;
        }
        if (prevP > t && t > p)
            return ((uint32_t)node->EventType & 0xFF);
        if (prevP > t && p > t && now > node->RepeatDeadline)
        {
            node->RepeatDeadline = now + PAD_NEXT_REPEAT;
            return ((uint32_t)node->EventType & 0xFF) + 256;
        }
        return 0;
    }
    if (row->KindOrValue > 2)
        return 0;
    node->LastValue = s * 256 + p;
    uint32_t t = row->KindOrValue == 1 ? (uint32_t)low : (uint32_t)high;
    uint32_t r = PadStep(node, row->KindOrValue, p, prevP, t, now);
    if (r == 0)
        r = PadStep(node, row->KindOrValue, s, prevS, t, now);
    if (r == 0)
        return 0;
    return ((uint32_t)node->EventType & 0xFF) + (r - 1) * 256;
}
