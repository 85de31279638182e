#pragma once
// Pad and mouse input of the front end: once a frame the pads' bits (from the pad mapping table)
// and the mouse record become edges and holds, which turn into messages for each active
// package's current button or the package itself; directions move the focus between buttons.
// Every message goes through the engine's queue and is offered to the sound hook as well.
#include <cstdint>

class FEngine;
struct FEObject;
struct FEPackage;

enum
{
    FE_INPUT_PADS = 2,
    FE_INPUT_BITS = 19,
    FE_REPEAT_FIRST = 320, // engine time units before a held direction repeats
    FE_REPEAT_NEXT = 120,  // and between repeats
};

// The mouse as the program hands it over: the position in pixels of the 640 x 480 screen, a word
// passed through, and the buttons (bit 0 primary, bit 1 secondary).
struct FEMouseRecord
{
    int16_t X, Y;
    uint32_t Word;
    uint8_t Buttons;
};
// Primary and secondary from the left and right buttons, exchanged when the system swaps them.
uint8_t FEngMouseButtons(bool left, bool right, bool swapped);
// The program's mouse for the next updates (the front end ignores the mouse until it is given).
void FEngSetMouseRecord(const FEMouseRecord &mouse);

// One update's input.
struct FEInputFrame
{
    uint32_t PadBits[FE_INPUT_PADS];
    bool HasMouse;
    FEMouseRecord Mouse;
};
// Pads 0 and 1 from the pad mapping table and the last mouse record.
void FEngReadInputFrame(FEInputFrame *frame);
// Refreshes the pads and the mouse by the frame over time units, then runs each active package's
// pad and mouse input.
void FEngProcessInput(FEngine *engine, const FEInputFrame &frame, int32_t time);
// FEngReadInputFrame, then FEngProcessInput: the engine's update calls it.
void FEngUpdateInput(FEngine *engine, int32_t time);
// Forgets every pad and mouse state, repeat, consumed amount and pressed-on record.
void FEngResetInput();

// Bit 0 lets the focus wrap across the screen's sides, bit 1 across its top and bottom.
void FEngSetNavigationWrap(uint32_t flags);
// While a text input is active, hovering moves the focus only in packages whose option 3 is set.
void FEngSetTextInputActive(bool active);

// The button the focus moves to from current in a direction (0 up, 1 up-right ... 7 up-left):
// the enabled button nearest in that direction, within 60 degrees of it; null when none. Buttons
// are placed where the package's groups draw them (their own Position without a package).
FEObject *FEButtonListFindNeighbour(FEObject *const *buttons, uint32_t count, const FEObject *current, int direction,
                                    uint32_t wrapFlags, const FEPackage *package = nullptr);
// The object's centre (Position through the package's groups) in screen-centred coordinates,
// and whether a point lies on it.
void FEngButtonPosition(const FEPackage *package, const FEObject *object, float *x, float *y);
bool FEngIsPointerOver(const FEPackage *package, const FEObject *object, float x, float y);
