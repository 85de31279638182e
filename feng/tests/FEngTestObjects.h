#pragma once
// Front-end objects for tests that place widgets on objects without a package file: each object is
// made by the object factory with a property block, carries the named scripts the widgets start,
// and is placed by its top-left and size. Strings measure 1 x 1 before their Size scales them, so a
// String's Size is its box. A counter of script starts watches every object while it is alive.
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEScript.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngScriptStarts.h"

#include <cstring>
#include <string>
#include <vector>

// Bytes of the test objects' property block: colour, pivot, position, rotation, size and the two
// texture corners.
const uint32_t FE_TEST_OBJECT_PROPS = 84;

class FEngTestObjects
{
public:
    FEngTestObjects()
    {
        mMeasure = gFEngStringMeasure;
        gFEngStringMeasure = UnitMeasure;
    }
    ~FEngTestObjects()
    {
        for (FEObject *o : mObjects)
            FEDestroyObject(o);
        gFEngStringMeasure = mMeasure;
    }
    FEngTestObjects(const FEngTestObjects &) = delete;
    FEngTestObjects &operator=(const FEngTestObjects &) = delete;

    // An object whose top-left is (x, y) and size w x h, white and shown, with the widgets'
    // scripts (not linked into any package).
    FEObject *Make(const char *name, uint32_t type, float x, float y, float w, float h)
    {
        FEObject *o = FECreateObject(type, FE_TEST_OBJECT_PROPS);
        o->NameHash = FEHashUpper(name);
        int32_t *c = o->PropInts(FE_PROP_COLOR, 4);
        c[0] = c[1] = c[2] = c[3] = 255;
        const bool centred = type != FE_OBJECT_STRING && type != FE_OBJECT_GROUP;
        float *p = o->PropFloats(FE_PROP_POSITION, 3);
        p[0] = centred ? x + w * 0.5f : x;
        p[1] = centred ? y + h * 0.5f : y;
        p[2] = 0.0f;
        float *s = o->PropFloats(FE_PROP_SIZE, 3);
        s[0] = w;
        s[1] = h;
        s[2] = 1.0f;
        float *q = o->PropFloats(FE_PROP_ROTATION, 4);
        q[3] = 1.0f;
        for (const char *script : kScripts)
            AddScript(o, script);
        mObjects.push_back(o);
        return o;
    }
    // Gives the object a script of its own with no tracks (the last added is found first).
    static void AddScript(FEObject *o, const char *name, uint32_t length = 100)
    {
        FEScript *s = FENewScript();
        s->NameHash = FEHashUpper(name);
        s->Length = length;
        s->Next = o->FirstScript;
        o->FirstScript = s;
    }

    // The number of times the script was started on the object while this set was alive.
    int Starts(const FEObject *o, const char *script) const { return mStarts.Count(o, script); }
    // The hash of the object's current script; 0 when none.
    static uint32_t Current(const FEObject *o)
    {
        return o->CurrentScript != nullptr ? o->CurrentScript->NameHash : 0;
    }
    // The object's text as 8-bit characters (characters above 255 as '?').
    static std::string Text(const FEObject *o)
    {
        std::string s;
        for (const uint16_t *c = o->WideText; c != nullptr && *c != 0; c++)
            s.push_back((char)(*c < 0x100 ? *c : '?'));
        return s;
    }
    static float Left(const FEObject *o) { return Point(o, false, false); }
    static float Top(const FEObject *o) { return Point(o, false, true); }
    static float Right(const FEObject *o) { return Point(o, true, false); }
    static float Bottom(const FEObject *o) { return Point(o, true, true); }
    static float Width(const FEObject *o)
    {
        float w, h;
        FEngGetObjectSize(o, &w, &h);
        return w;
    }
    static bool Visible(const FEObject *o) { return (o->Flags & FE_OBJ_HIDDEN) == 0; }

    static constexpr const char *kScripts[] = {
        "Init",  "Highlight", "UnHighlight", "Blink",  "Purchased", "Static", "Show",     "Hide",
        "Dim",   "UnDim",     "Fade_In",     "Fade_Out", "FadeIn",  "FadeOut", "Disable", "Enable",
        "Grab",  "UnGrab",    "ToLesser",    "ToGreater", "Animate", "Forward", "In_Game"};

    // Strings measure 1 x 1 before their Size scales them.
    static bool UnitMeasure(const FEObject *, float *w, float *h)
    {
        *w = 1.0f;
        *h = 1.0f;
        return true;
    }

private:
    // A coordinate of the object's top-left or bottom-right.
    static float Point(const FEObject *o, bool bottomRight, bool y)
    {
        float px, py;
        if (bottomRight)
            FEngGetObjectBottomRight(o, &px, &py);
        else
            FEngGetObjectTopLeft(o, &px, &py);
        return y ? py : px;
    }
    FEngStringMeasure mMeasure = nullptr;
    FEngScriptStarts mStarts;
    std::vector<FEObject *> mObjects;
};
