#include "feng/FEObject.h"

#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "feng/FEngine.h"

#include <cstdarg>

// STAND-IN: these become the object operations of the front-end engine's object model.

void FEngSetLanguageHash(FEObject *object, uint32_t label)
{
    if (object == nullptr)
        return;
    object->LabelHash = label;
    object->Text[0] = 0;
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
    object->Flags &= ~FE_OBJ_HIDDEN;
    object->Flags |= FE_OBJ_DIRTY;
    object->Changed = 1;
}

void FEngHideObject(FEObject *object)
{
    if (object == nullptr)
        return;
    object->Visible = 0;
    object->Flags |= FE_OBJ_HIDDEN | FE_OBJ_DIRTY;
    object->Changed = 1;
}

void FEngGetObjectSize(const FEObject *object, float *width, float *height)
{
    *width = object != nullptr ? object->Right - object->Left : 0.0f;
    *height = object != nullptr ? object->Bottom - object->Top : 0.0f;
}

void FEngGetObjectCenter(const FEObject *object, float *x, float *y)
{
    *x = object != nullptr ? (object->Left + object->Right) * 0.5f : 0.0f;
    *y = object != nullptr ? (object->Top + object->Bottom) * 0.5f : 0.0f;
}

void FEngSetObjectCenter(FEObject *object, float x, float y)
{
    if (object == nullptr)
        return;
    float cx, cy;
    FEngGetObjectCenter(object, &cx, &cy);
    object->Left += x - cx;
    object->Right += x - cx;
    object->Top += y - cy;
    object->Bottom += y - cy;
    object->Changed = 1;
}

void FEngSetObjectWidth(FEObject *object, float width)
{
    if (object == nullptr)
        return;
    const float cx = (object->Left + object->Right) * 0.5f;
    object->Left = cx - width * 0.5f;
    object->Right = cx + width * 0.5f;
    object->Changed = 1;
}

void FEngSetObjectHeight(FEObject *object, float height)
{
    if (object == nullptr)
        return;
    const float cy = (object->Top + object->Bottom) * 0.5f;
    object->Top = cy - height * 0.5f;
    object->Bottom = cy + height * 0.5f;
    object->Changed = 1;
}

void FEngGetObjectBounds(const FEObject *object, float *left, float *top, float *width, float *height)
{
    FEngGetObjectTopLeft(object, left, top);
    FEngGetObjectSize(object, width, height);
}

void FEngSetObjectColor(FEObject *object, uint32_t argb)
{
    if (object == nullptr)
        return;
    object->Colour = argb;
    object->Changed = 1;
}

uint32_t FEngGetObjectARGB(const FEObject *object)
{
    return object != nullptr ? object->Colour : 0;
}

void FEngSetObjectScript(FEObject *object, const char *script, bool restart)
{
    if (object == nullptr || script == nullptr)
        return;
    FEngSetObjectScriptHash(object, FEHashUpper(script), restart);
}

void FEngSetObjectScriptHash(FEObject *object, uint32_t hash, bool restart)
{
    if (object == nullptr)
        return;
    if (!restart && object->RunningScript == hash)
        return;
    if (object->ScriptCount >= FE_OBJECT_SCRIPT_LOG)
    {
        for (int i = 1; i < FE_OBJECT_SCRIPT_LOG; i++)
            object->Scripts[i - 1] = object->Scripts[i];
        object->Scripts[FE_OBJECT_SCRIPT_LOG - 1] = hash;
    }
    else
    {
        object->Scripts[object->ScriptCount] = hash;
    }
    object->ScriptCount++;
    object->RunningScript = hash;
    object->Changed = 1;
}

bool FEngIsScriptRunning(const FEObject *object, const char *script)
{
    return object != nullptr && script != nullptr && object->RunningScript == FEHashUpper(script);
}

bool FEngIsScriptRunningHash(const FEObject *object, uint32_t script)
{
    return object != nullptr && object->RunningScript == script;
}

void FEngSetObjectBottomRight(FEObject *object, float x, float y)
{
    if (object == nullptr)
        return;
    object->Right = x;
    object->Bottom = y;
    object->Changed = 1;
}

void FEngSetObjectRotation(FEObject *object, float degrees)
{
    if (object == nullptr)
        return;
    object->Rotation = degrees;
    object->Changed = 1;
}

void FEngSetTextureHash(FEObject *object, uint32_t texture)
{
    if (object == nullptr)
        return;
    object->TextureHash = texture;
    object->Changed = 1;
}

void FEngVPrintfObject(FEObject *object, const char *format, va_list args)
{
    if (object == nullptr || format == nullptr)
        return;
    bVSNPrintf(object->Text, FE_OBJECT_TEXT_SIZE, format, args);
    object->Changed = 1;
}

void FEngPrintfObject(FEObject *object, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FEngVPrintfObject(object, format, args);
    va_end(args);
}

int FEngCountScriptStarts(const FEObject *object, const char *script)
{
    if (object == nullptr || script == nullptr)
        return 0;
    const uint32_t hash = FEHashUpper(script);
    const int logged = object->ScriptCount < FE_OBJECT_SCRIPT_LOG ? object->ScriptCount : FE_OBJECT_SCRIPT_LOG;
    int count = 0;
    for (int i = 0; i < logged; i++)
        count += object->Scripts[i] == hash ? 1 : 0;
    return count;
}

FEObject *FEngFindObjectAfter(const FEPackage *package, const FEObject *after, uint32_t hash)
{
    if (package == nullptr)
        return nullptr;
    FEObject *object = after != nullptr ? after->Next : package->FirstObject;
    for (; object != nullptr; object = object->Next)
    {
        if (object->NameHash == hash)
            return object;
    }
    return nullptr;
}

cFEng TheFEng = {nullptr, 0, nullptr, nullptr, 0, 0};

void cFEng::SetCurrentButton(const char *package, uint32_t objectHash)
{
    CurrentPackage = package;
    CurrentButton = objectHash;
}

void cFEng::SwitchPackage(const char *from, const char *to, uint32_t argument)
{
    SwitchedFrom = from;
    SwitchedTo = to;
    SwitchArgument = argument;
    SwitchCount++;
    if (from != nullptr)
        FEngPopPackage(from);
    if (to != nullptr)
        FEngPushPackageWithJoy(to, nullptr);
}

void cFEng::PopPackage(const char *package)
{
    FEngPopPackage(package);
}
