/*
 * Turns one frame of pad bits and mouse data into queued messages and focus moves.
 * FEngProcessInput first refreshes the previous and current bits and hold times in the shared
 * sInput, then walks the active packages, each handling pad buttons, pad directions and the mouse
 * in that order. Messages are dispatched between these steps. Only after the last package are the
 * fired repeats taken off the hold times, so the packages of one frame judge repeats by the same
 * values.
 */
#include "feng/input/FEInput.h"

#include "feng/FEObject.h"
#include "feng/FEngRender.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"

#include <cmath>
#include <cstring>

namespace
{

const uint32_t FE_OBJ_DISABLED = 0x4000000u;
const uint32_t FE_OBJ_HANDLES_DIRECTIONS = 0x80000u;
const uint32_t FE_COMMAND_NO_NAVIGATION = 260;

struct PadState
{
    uint32_t Previous;
    uint32_t Current;
    // Time each bit has been down, 0 in the frame of the press. It goes stale on release, so read
    // it only for bits set in Current.
    int32_t Hold[32];
};

struct MouseState
{
    float X, Y;
    uint32_t Word;
    uint16_t Previous, Current;
    int32_t Hold[3];
    uint8_t Moved;
};

struct InputState
{
    PadState Pads[FE_INPUT_PADS];
    MouseState Mouse;
    bool HasMouseRecord;
    FEMouseRecord MouseRecord;
    // One bit per row of kDirections, not per pad bit: set once that row has fired by being held,
    // which selects the shorter repeat interval.
    uint32_t RepeatPrevious, RepeatCurrent;
    uint32_t ConsumedMask;
    int32_t Consumed[FE_INPUT_BITS];
    // The button that had the focus when each bit went down, kept so that a release reaches only
    // the button that saw the press.
    FEObject *PressedOn[FE_INPUT_BITS];
    FEObject *MousePressedOn;
    uint32_t WrapFlags;
    bool TextInputActive;
};
InputState sInput;

struct DirectionRow
{
    uint32_t Bits;
    int Code;
    uint32_t Message;
};
// Diagonals stand first because PadDirections stops at the first row that fires; with up and left
// held together, up-left must be tried before plain up. The row number is also the row's repeat
// flag, and Code indexes kDirectionVectors.
const DirectionRow kDirections[8] = {
    {FE_PAD_BIT_UP | FE_PAD_BIT_LEFT, 7, FE_PAD_UPLEFT},      {FE_PAD_BIT_UP | FE_PAD_BIT_RIGHT, 1, FE_PAD_UPRIGHT},
    {FE_PAD_BIT_DOWN | FE_PAD_BIT_LEFT, 5, FE_PAD_DOWNLEFT},  {FE_PAD_BIT_DOWN | FE_PAD_BIT_RIGHT, 3, FE_PAD_DOWNRIGHT},
    {FE_PAD_BIT_UP, 0, FE_PAD_UP},                            {FE_PAD_BIT_LEFT, 6, FE_PAD_LEFT},
    {FE_PAD_BIT_DOWN, 4, FE_PAD_DOWN},                        {FE_PAD_BIT_RIGHT, 2, FE_PAD_RIGHT},
};

const float kDiagonal = 0.7071099877f;
// Unit vectors with y pointing down, indexed by direction code. Unit length lets
// FEButtonListFindNeighbour read a dot product as a cosine.
const float kDirectionVectors[8][2] = {{0, -1},         {kDiagonal, -kDiagonal}, {1, 0}, {kDiagonal, kDiagonal},
                                       {0, 1},          {-kDiagonal, kDiagonal}, {-1, 0}, {-kDiagonal, -kDiagonal}};

// Indexed by bit - 9, for bits 9 to 18. The values are not consecutive, so they need a table where
// PressMessage can add.
const uint32_t kButtonReleases[10] = {0xD4671F83u, 0xD871B0A4u, 0xDC7C41C5u, 0xE086D2E6u, 0xE4916407u,
                                      0xE89BF528u, 0xECA68649u, 0xF0B1176Au, 0xF4BBA88Bu, 0xF8C639ACu};

uint32_t PressMessage(int bit)
{
    switch (bit)
    {
    case 4: return FE_PAD_ACCEPT;
    case 5: return FE_PAD_BACK;
    case 6: return FE_PAD_START;
    case 7: return FE_PAD_LTRIGGER;
    case 8: return FE_PAD_RTRIGGER;
    // Bits from 9 up take consecutive values, so bit 11 gives FE_PAD_BUTTON0 + 2. Bits 0 to 3 are
    // directions and must not be passed here.
    default: return FE_PAD_BUTTON0 + (uint32_t)(bit - 9);
    }
}

uint32_t ReleaseMessage(int bit)
{
    switch (bit)
    {
    case 4: return FE_BUTTON_RELEASED; // on a button; the package hears PAD_ACCEPT_RELEASED
    case 5: return FE_PAD_BACK_RELEASED;
    case 6: return FE_PAD_START_RELEASED;
    case 7: return FE_PAD_LTRIGGER_RELEASED;
    case 8: return FE_PAD_RTRIGGER_RELEASED;
    default: return kButtonReleases[bit - 9];
    }
}

const FEResponse *FindResponse(const FEResponse *first, uint32_t message)
{
    for (const FEResponse *r = first; r != nullptr; r = r->Next)
        if (r->Message == message)
            return r;
    return nullptr;
}

bool Responds(const FEObject *object, uint32_t message)
{
    return object != nullptr && FindResponse(object->FirstResponse, message) != nullptr;
}

bool PackageResponds(const FEPackage *package, uint32_t message)
{
    return FindResponse(package->FirstResponse, message) != nullptr;
}

// A message to a button, offered to the sound hook with the button.
void ToButton(FEngine *engine, FEPackage *package, FEObject *button, uint32_t message, uint32_t parameter)
{
    engine->QueueMessage(message, nullptr, package, button, 0, parameter);
    engine->QueueMessage(message, button, package, nullptr, FE_TARGET_SCREEN, parameter);
}

// A message to the package's own responses, offered to the sound hook.
void ToPackage(FEngine *engine, FEPackage *package, uint32_t message, uint32_t parameter, FEObject *soundObject)
{
    engine->QueueMessage(message, nullptr, package, nullptr, FE_TARGET_PACKAGE_RESPONSE, parameter);
    engine->QueueMessage(message, soundObject, package, nullptr, FE_TARGET_SCREEN, parameter);
}

// The focus leaves current for next: the presses recorded on it are released to it first.
void MoveFocus(FEngine *engine, FEPackage *package, FEObject *current, FEObject *next)
{
    for (int bit = 4; bit < FE_INPUT_BITS; bit++)
    {
        if (sInput.PressedOn[bit] == nullptr)
            continue;
        // Clearing the record keeps the later physical release from reaching a button again:
        // PadButtons compares it with the current button and finds no match. Bits 0 to 3 are
        // skipped because directions record no pressed button.
        sInput.PressedOn[bit] = nullptr;
        if (Responds(current, ReleaseMessage(bit)))
            ToButton(engine, package, current, ReleaseMessage(bit), 0);
    }
    if (current != nullptr)
        ToButton(engine, package, current, FE_BUTTON_UNHIGHLIGHT, 0);
    // next must not be null. Both highlight messages name their button themselves, so they don't
    // depend on CurrentButton, which changes while they still wait in the queue.
    ToButton(engine, package, next, FE_BUTTON_HIGHLIGHT, 0);
    package->CurrentButton = next;
}

void RefreshPad(PadState &pad, uint32_t bits, int32_t time)
{
    pad.Previous = pad.Current;
    pad.Current = bits;
    for (int k = 0; k < 32; k++)
    {
        const uint32_t b = 1u << k;
        // A press starts at 0 and each further frame adds time: at 16 units a frame, the third
        // frame of a hold reads 32.
        if (bits & b)
            pad.Hold[k] = (pad.Previous & b) ? pad.Hold[k] + time : 0;
    }
}

void RefreshMouse(const FEMouseRecord &record, int32_t time)
{
    MouseState &m = sInput.Mouse;
    // Moves the origin from the top left corner to the screen centre, where button positions are
    // measured: pixel (400, 100) becomes (80, -140).
    const float x = (float)record.X - 320.0f;
    const float y = (float)record.Y - 240.0f;
    // Has to compare before X and Y are overwritten below.
    m.Moved = x != m.X || y != m.Y;
    m.X = x;
    m.Y = y;
    m.Word = record.Word;
    m.Previous = m.Current;
    m.Current = record.Buttons;
    for (int k = 0; k < 3; k++)
        if (m.Current & (1u << k))
            m.Hold[k] = (m.Previous & (1u << k)) ? m.Hold[k] + time : 0;
}

// The edges of one bit over the pads taking part: which pads pressed, released and hold it, and
// the longest hold among the pads holding it.
struct BitEdges
{
    uint32_t Pressed, Released, Held;
    int32_t Hold;
};

// Bit i of each mask stands for pad i. If pad 0 has held the bit for 320 units and pad 1 presses
// it now, Held is 1, Pressed is 2 and Hold is 320.
BitEdges Edges(uint32_t takingPart, int bit)
{
    BitEdges e = {0, 0, 0, 0};
    const uint32_t b = 1u << bit;
    for (int i = 0; i < FE_INPUT_PADS; i++)
    {
        if ((takingPart & (1u << i)) == 0)
            continue;
        const PadState &pad = sInput.Pads[i];
        if ((pad.Current & b) && !(pad.Previous & b))
            e.Pressed |= 1u << i;
        if (!(pad.Current & b) && (pad.Previous & b))
            e.Released |= 1u << i;
        if ((pad.Current & b) && (pad.Previous & b))
            e.Held |= 1u << i;
        if ((pad.Current & b) && pad.Hold[bit] > e.Hold)
            e.Hold = pad.Hold[bit];
    }
    return e;
}

void PadButtons(FEngine *engine, FEPackage *package, uint32_t takingPart)
{
    // Without option 2 the button is left out: c is null, Responds fails on it and the messages go
    // to the package's own responses.
    FEObject *c = package->Options[2] ? package->CurrentButton : nullptr;
    for (int bit = 4; bit < FE_INPUT_BITS; bit++)
    {
        BitEdges e = Edges(takingPart, bit);
        // With InputOption set, bit 6 also counts as accept. Bit 6 still gets its own turn later
        // in this loop.
        if (bit == 4 && package->InputOption)
        {
            const BitEdges start = Edges(takingPart, 6);
            e.Pressed |= start.Pressed;
            e.Released |= start.Released;
            e.Held |= start.Held;
        }
        if (e.Pressed == 0 && e.Released == 0 && e.Held == 0)
            continue;
        const uint32_t press = PressMessage(bit);
        if (e.Pressed)
        {
            sInput.PressedOn[bit] = c;
            // Accept has two names: a button hears FE_BUTTON_PRESSED, the package FE_PAD_ACCEPT.
            // The package hears a press only when the button has no response to it.
            const uint32_t onButton = bit == 4 ? FE_BUTTON_PRESSED : press;
            if (Responds(c, onButton))
                ToButton(engine, package, c, onButton, e.Pressed);
            else if (PackageResponds(package, press))
                ToPackage(engine, package, press, e.Pressed, nullptr);
        }
        // Only the two triggers send a message for every frame they stay down, starting with the
        // frame after the press.
        if (e.Held && (bit == 7 || bit == 8))
        {
            const uint32_t hold = bit == 7 ? FE_PAD_LTRIGGER_HELD : FE_PAD_RTRIGGER_HELD;
            if (Responds(c, hold))
                ToButton(engine, package, c, hold, e.Held);
            else if (PackageResponds(package, hold))
                ToPackage(engine, package, hold, e.Held, nullptr);
        }
        if (e.Released)
        {
            const uint32_t release = ReleaseMessage(bit);
            // A button gets the release only if the press was recorded on it and it still has the
            // focus, so a press made elsewhere can't complete on it.
            const bool onPressed = c != nullptr && sInput.PressedOn[bit] == c;
            if (onPressed)
            {
                sInput.PressedOn[bit] = nullptr;
                if (Responds(c, release))
                    ToButton(engine, package, c, release, e.Released);
            }
            // Unlike a press, a release is offered to the package even when the button responded.
            // For accept, the package is asked for FE_BUTTON_RELEASED if the press was on c,
            // otherwise for FE_PAD_ACCEPT_RELEASED.
            const uint32_t toPackage = bit == 4 && !onPressed ? (uint32_t)FE_PAD_ACCEPT_RELEASED : release;
            if (PackageResponds(package, toPackage))
                ToPackage(engine, package, toPackage, e.Released, nullptr);
        }
        engine->DispatchMessages();
    }
}

bool HasCommand(const FEResponse *response, uint32_t code)
{
    for (uint32_t i = 0; i < response->CommandCount; i++)
        if (response->Commands[i].Code == code)
            return true;
    return false;
}

// Queues the button's own response before any focus messages, so it is queued while the button
// still has the focus. The package's response is used only when the button has none, while the
// screen is told in both cases, with the button the move started from.
void Navigate(FEngine *engine, FEPackage *package, const DirectionRow &row, uint32_t parameter)
{
    FEObject *c = package->CurrentButton;
    const uint32_t d = row.Message;
    if (c == nullptr)
    {
        if (PackageResponds(package, d))
            ToPackage(engine, package, d, parameter, nullptr);
        // Without a current button there is no starting point for a search, so a direction can't
        // create a focus.
        return;
    }
    // A button with this flag keeps the focus; otherwise the move can still be cancelled by a
    // response that contains command 260.
    const bool ownDirections = (c->Flags & FE_OBJ_HANDLES_DIRECTIONS) != 0;
    const FEResponse *response = FindResponse(c->FirstResponse, d);
    bool move = !ownDirections;
    if (response != nullptr)
    {
        engine->QueueMessage(d, nullptr, package, c, 0, parameter);
        move = move && !HasCommand(response, FE_COMMAND_NO_NAVIGATION);
    }
    if (move)
    {
        FEObject *next =
            FEButtonListFindNeighbour(package->Buttons, package->ButtonCount, c, row.Code, sInput.WrapFlags, package);
        if (next != nullptr)
            MoveFocus(engine, package, c, next);
    }
    if (response == nullptr)
        engine->QueueMessage(d, nullptr, package, nullptr, FE_TARGET_PACKAGE_RESPONSE, parameter);
    engine->QueueMessage(d, c, package, nullptr, FE_TARGET_SCREEN, parameter);
}

void PadDirections(FEngine *engine, FEPackage *package, uint32_t takingPart)
{
    BitEdges edges[4];
    for (int bit = 0; bit < 4; bit++)
        edges[bit] = Edges(takingPart, bit);
    for (int r = 0; r < 8; r++)
    {
        const DirectionRow &row = kDirections[r];
        int32_t hold = -1;
        bool allNew = true;
        uint32_t pads = 0;
        for (int bit = 0; bit < 4; bit++)
        {
            if ((row.Bits & (1u << bit)) == 0)
                continue;
            // A row is held only as long as its most recent bit: up at 400 and left at 100 give
            // up-left a hold of 100. The -1 marks that no bit has been looked at yet.
            if (hold < 0 || edges[bit].Hold < hold)
                hold = edges[bit].Hold;
            allNew = allNew && edges[bit].Pressed != 0;
            pads |= edges[bit].Pressed | edges[bit].Held;
        }
        const uint32_t flag = 1u << r;
        // With 40 units a frame, a held direction fires on the press, at 320, and then at 440 and
        // 560. The first repeat uses up 320 and leaves 0, after which each 120 fires again.
        const int32_t threshold = (sInput.RepeatPrevious & flag) ? FE_REPEAT_NEXT : FE_REPEAT_FIRST;
        bool fire = false;
        // A long enough hold fires and marks the row as repeating. A row whose bits all went down
        // in this frame fires at once. Otherwise a hold of 0 ends the repeat, so the next hold
        // waits the full 320 again.
        if (hold >= threshold)
        {
            sInput.RepeatCurrent |= flag;
            fire = true;
        }
        else if (allNew && hold == 0)
            fire = true;
        else if (hold == 0)
            sInput.RepeatCurrent &= ~flag;
        if (!fire)
        {
            engine->DispatchMessages();
            continue;
        }
        for (int bit = 0; bit < 4; bit++)
        {
            if (row.Bits & (1u << bit))
            {
                // Only noted here; FEngProcessInput subtracts it after all packages have run. A
                // fresh press notes it too, but its hold of 0 simply stays 0.
                sInput.Consumed[bit] = threshold;
                sInput.ConsumedMask |= 1u << bit;
            }
        }
        Navigate(engine, package, row, pads);
        engine->DispatchMessages();
        // At most one direction fires per package and frame.
        return;
    }
}

void PackagePads(FEngine *engine, FEPackage *package)
{
    const uint32_t mask = package->InputMasks[2];
    if (mask == 0)
        return;
    uint32_t takingPart = 0;
    bool active = false;
    for (int i = 0; i < FE_INPUT_PADS; i++)
    {
        if (mask & (1u << i))
        {
            takingPart |= 1u << i;
            // Previous counts as well, so the frame in which the last bit goes up still runs,
            // sending its release and ending its repeats.
            active = active || sInput.Pads[i].Previous != 0 || sInput.Pads[i].Current != 0;
        }
    }
    if (!active)
        return;
    PadButtons(engine, package, takingPart);
    PadDirections(engine, package, takingPart);
}

void PackageMouse(FEngine *engine, FEPackage *package)
{
    // The mouse follows pad 0's bit: a package that doesn't admit pad 0 gets no mouse input
    // either.
    if ((package->InputMasks[2] & 1) == 0)
        return;
    const MouseState &m = sInput.Mouse;
    FEObject *c = package->CurrentButton;
    const bool primaryPressed = (m.Current & 1) && !(m.Previous & 1);
    const bool secondaryPressed = (m.Current & 2) && !(m.Previous & 2);
    const bool primaryReleased = !(m.Current & 1) && (m.Previous & 1);
    if (primaryPressed)
    {
        // Recorded even if the pointer is not over c. The press itself needs the pointer on the
        // button; elsewhere a click acts as accept for packages with option 0.
        sInput.MousePressedOn = c;
        if (Responds(c, FE_BUTTON_PRESSED) && FEngIsPointerOver(package, c, m.X, m.Y))
            ToButton(engine, package, c, FE_BUTTON_PRESSED, 1);
        else if (package->Options[0] && PackageResponds(package, FE_PAD_ACCEPT))
            ToPackage(engine, package, FE_PAD_ACCEPT, 1, nullptr);
    }
    if (secondaryPressed)
    {
        if (Responds(c, FE_MOUSE_SECONDARY_CLICK) && FEngIsPointerOver(package, c, m.X, m.Y))
            ToButton(engine, package, c, FE_MOUSE_SECONDARY_CLICK, 1);
        else if (package->Options[1] && PackageResponds(package, FE_MOUSE_SECONDARY_CLICK))
            ToPackage(engine, package, FE_MOUSE_SECONDARY_CLICK, 1, nullptr);
    }
    if (primaryReleased)
    {
        // The pointer is not tested again, so a button pressed and still focused gets its release
        // even after the pointer has left it.
        if (c != nullptr && sInput.MousePressedOn == c)
        {
            sInput.MousePressedOn = nullptr;
            if (Responds(c, FE_BUTTON_RELEASED))
                ToButton(engine, package, c, FE_BUTTON_RELEASED, 1);
        }
        if (PackageResponds(package, FE_BUTTON_RELEASED))
            ToPackage(engine, package, FE_BUTTON_RELEASED, 1, nullptr);
    }
    engine->DispatchMessages();
    // Hovering acts only on movement; otherwise a resting pointer would pull the focus back after
    // each pad move. Like directions, it needs a current button to start from.
    if (!m.Moved || c == nullptr || FEngIsPointerOver(package, c, m.X, m.Y))
        return;
    if (!package->Options[3] && sInput.TextInputActive)
        return;
    // Where buttons overlap, the first in list order wins. The current button can't be hit here,
    // since the pointer was just found to be off it.
    for (uint32_t i = 0; i < package->ButtonCount; i++)
    {
        FEObject *b = package->Buttons[i];
        if (b == nullptr || (b->Flags & FE_OBJ_DISABLED) || !FEngIsPointerOver(package, b, m.X, m.Y))
            continue;
        MoveFocus(engine, package, c, b);
        engine->DispatchMessages();
        return;
    }
}

} // namespace

uint8_t FEngMouseButtons(bool left, bool right, bool swapped)
{
    if (swapped)
    {
        const bool t = left;
        left = right;
        right = t;
    }
    return (uint8_t)((left ? 1 : 0) | (right ? 2 : 0));
}

void FEngSetMouseRecord(const FEMouseRecord &mouse)
{
    // The record stays until replaced, so a frame without a new one repeats the old position and
    // counts as no movement.
    sInput.MouseRecord = mouse;
    sInput.HasMouseRecord = true;
}

void FEngReadInputFrame(FEInputFrame *frame)
{
    for (int i = 0; i < FE_INPUT_PADS; i++)
        frame->PadBits[i] = FEngGetPadBits(i);
    frame->HasMouse = sInput.HasMouseRecord;
    frame->Mouse = sInput.MouseRecord;
}

void FEngProcessInput(FEngine *engine, const FEInputFrame &frame, int32_t time)
{
    for (int i = 0; i < FE_INPUT_PADS; i++)
        RefreshPad(sInput.Pads[i], frame.PadBits[i], time);
    if (frame.HasMouse)
        RefreshMouse(frame.Mouse, time);
    sInput.RepeatCurrent = sInput.RepeatPrevious;
    // Pads and mouse were refreshed above even when input is disabled, so a button held since then
    // is not taken for a new press once input is enabled.
    if (engine->InputEnabled)
    {
        for (FEPackage *p = engine->FirstActive; p != nullptr; p = p->Next)
        {
            PackagePads(engine, p);
            if (frame.HasMouse)
                PackageMouse(engine, p);
        }
    }
    // A fired direction's threshold comes off its hold counters, so the next repeat needs the
    // repeat interval again.
    for (int bit = 0; bit < FE_INPUT_BITS; bit++)
    {
        if ((sInput.ConsumedMask & (1u << bit)) == 0)
            continue;
        // Keeps the excess: a hold of 330 that fired at 320 goes on from 10 and needs 110 more for
        // the next repeat.
        for (PadState &pad : sInput.Pads)
            pad.Hold[bit] = pad.Hold[bit] > sInput.Consumed[bit] ? pad.Hold[bit] - sInput.Consumed[bit] : 0;
        sInput.Consumed[bit] = 0;
    }
    sInput.ConsumedMask = 0;
    sInput.RepeatPrevious = sInput.RepeatCurrent;
}

void FEngUpdateInput(FEngine *engine, int32_t time)
{
    FEInputFrame frame;
    FEngReadInputFrame(&frame);
    FEngProcessInput(engine, frame, time);
}

void FEngResetInput()
{
    // Wrapping is a setting, not input state, so it survives. A button still down after the reset
    // counts as a new press in the next frame.
    const uint32_t wrap = sInput.WrapFlags;
    sInput = InputState{};
    sInput.WrapFlags = wrap;
}

void FEngSetNavigationWrap(uint32_t flags)
{
    sInput.WrapFlags = flags;
}

void FEngSetTextInputActive(bool active)
{
    sInput.TextInputActive = active;
}

void FEngButtonPosition(const FEPackage *package, const FEObject *object, float *x, float *y)
{
    if (!FEngObjectScreenPosition(package, object, x, y))
        *x = *y = 0.0f;
}

bool FEngIsPointerOver(const FEPackage *package, const FEObject *object, float x, float y)
{
    if (object == nullptr)
        return false;
    float cx, cy;
    FEngButtonPosition(package, object, &cx, &cy);
    const float *size = object->PropFloats(FE_PROP_SIZE, 3);
    // Half of the absolute size, so a negative scale still covers an area: size (-100, 40) reaches
    // 50 to each side and 20 up and down. Without a size property the object is 1 by 1. The
    // borders count as inside.
    const float hw = size != nullptr ? std::fabs(size[0]) * 0.5f : 0.5f;
    const float hh = size != nullptr ? std::fabs(size[1]) * 0.5f : 0.5f;
    return x >= cx - hw && x <= cx + hw && y >= cy - hh && y <= cy + hh;
}

FEObject *FEButtonListFindNeighbour(FEObject *const *buttons, uint32_t count, const FEObject *current, int direction,
                                    uint32_t wrapFlags, const FEPackage *package)
{
    if (current == nullptr || direction < 0 || direction > 7)
        return nullptr;
    // Wrapping moves the starting point by one screen instead of the buttons. Going right from x =
    // 300, the offset -640 searches from -340, so a button at -300 lies 40 to the right. Entries 1
    // and 2 need wrap bit 0, entries 3 and 4 bit 1.
    static const float kOffsets[5][2] = {{0, 0}, {640, 0}, {-640, 0}, {0, 480}, {0, -480}};
    float ox, oy;
    FEngButtonPosition(package, current, &ox, &oy);
    const float *v = kDirectionVectors[direction];
    float best = 1e30f;
    FEObject *found = nullptr;
    for (int k = 0; k < 5; k++)
    {
        if (k > 0 && !(wrapFlags & (k < 3 ? 1u : 2u)))
            continue;
        for (uint32_t i = 0; i < count; i++)
        {
            FEObject *b = buttons[i];
            if (b == nullptr || b == current || (b->Flags & FE_OBJ_DISABLED))
                continue;
            float bx, by;
            FEngButtonPosition(package, b, &bx, &by);
            const float dx = bx - (ox + kOffsets[k][0]);
            const float dy = by - (oy + kOffsets[k][1]);
            const float dist = std::sqrt(dx * dx + dy * dy);
            // A button at the starting point has no direction, and the division below would be by
            // zero.
            if (dist < 0.0001f)
                continue;
            float m = (dx / dist) * v[0] + (dy / dist) * v[1];
            // m is the cosine of the angle off the direction. Squaring only non-negative values
            // keeps buttons behind from looking as if they were ahead.
            if (m >= 0.0f)
                m = m * m;
            // A squared cosine of 0.25 is 60 degrees. Inside that cone the angle adds up to 150 to
            // the distance: a button straight ahead at 150 scores 150 and beats one at 45 degrees
            // and distance 100, which scores 200.
            const float score = m >= 0.25f ? dist + (1.0f - m) * 200.0f : 1500.0f;
            if (score < best)
            {
                best = score;
                found = b;
            }
        }
    }
    // 1500 marks a button outside the cone, so a best score that high means no neighbour. On equal
    // scores the earlier candidate stays, unwrapped ones before wrapped.
    return best < 1500.0f ? found : nullptr;
}
