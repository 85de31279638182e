/*
 * Keeps the rectangle, label and visibility of a front-end object up to date. The setters ignore a
 * null object and the getters return 0 for one, so a failed lookup can be passed straight in. A
 * setter marks the object as changed even when the new value equals the old.
 */
#include "fe/engine/FEObject.h"

// STAND-IN: these become the object operations of the front-end engine's object model.

void FEngSetLanguageHash(FEObject *object, uint32_t label)
{
    if (object == nullptr)
        return;
    object->LabelHash = label;
    object->Changed = 1;
}

void FEngGetObjectTopLeft(const FEObject *object, float *x, float *y)
{
    *x = object != nullptr ? object->Left : 0.0f;
    *y = object != nullptr ? object->Top : 0.0f;
}

void FEngGetObjectBottomRight(const FEObject *object, float *x, float *y)
{
    *x = object != nullptr ? object->Right : 0.0f;
    *y = object != nullptr ? object->Bottom : 0.0f;
}

void FEngSetObjectTopLeft(FEObject *object, float x, float y)
{
    if (object == nullptr)
        return;
    // Right and Bottom shift first, while Left and Top still hold the old corner: with Left 10,
    // Right 50 and x 30, Right becomes 70, then Left 30.
    object->Right += x - object->Left;
    object->Bottom += y - object->Top;
    object->Left = x;
    object->Top = y;
    object->Changed = 1;
}

void FEngShowObject(FEObject *object)
{
    if (object == nullptr)
        return;
    object->Visible = 1;
    object->Changed = 1;
}

void FEngHideObject(FEObject *object)
{
    if (object == nullptr)
        return;
    object->Visible = 0;
    object->Changed = 1;
}
