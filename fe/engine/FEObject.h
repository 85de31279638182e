#pragma once
// Front-end objects as the rest of the game places and labels them: a String object's language
// label, its rectangle in screen-centred coordinates of the 640 x 480 screen, and its visibility.

#include <cstdint>

// STAND-IN: the front-end engine's object model (package objects with scripts and render
// records) replaces this record; the operations below keep their names and meaning.
struct FEObject
{
    uint32_t NameHash;
    uint32_t LabelHash;        // String objects: the language label shown
    float Left, Top;           // screen-centred: (0, 0) is the middle of the screen
    float Right, Bottom;
    uint8_t Visible;
    uint8_t Changed;           // set by every operation that changes the object
};

// Sets the text label of a String object.
void FEngSetLanguageHash(FEObject *object, uint32_t label);
void FEngGetObjectTopLeft(const FEObject *object, float *x, float *y);
void FEngGetObjectBottomRight(const FEObject *object, float *x, float *y);
// Moves the object so that its top left lies at (x, y); its size stays.
void FEngSetObjectTopLeft(FEObject *object, float x, float y);
void FEngShowObject(FEObject *object);
void FEngHideObject(FEObject *object);
