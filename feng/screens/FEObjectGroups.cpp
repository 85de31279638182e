/*
 * Shows or hides fixed sets of objects through FEngShowObject and FEngHideObject, both of which
 * ignore null entries, and restarts the "Static" script on an object without cutting short a run
 * in progress.
 */
#include "feng/screens/FEObjectGroups.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEScript.h"

static void ShowObjects(FEObject *const *objects, int count, FEObject *const *extra, int extraCount, bool show)
{
    for (int i = 0; i < count; i++)
    {
        if (show)
            FEngShowObject(objects[i]);
        else
            FEngHideObject(objects[i]);
    }
    if (show)
        return;
    for (int i = 0; i < extraCount; i++)
        FEngHideObject(extra[i]);
}

void ShowStatRowObjects(const FEStatRowObjects &objects, bool show)
{
    ShowObjects(objects.Row, 4, objects.Extra, 2, show);
}

void ShowStatGroupObjects(const FEStatGroupObjects &objects, bool show)
{
    ShowObjects(objects.Group, 5, objects.Extra, 2, show);
}

void PlayStaticScript(FEObject *object)
{
    if (object == nullptr)
        return;
    const FEScript *current = object->CurrentScript;
    const bool playing = current != nullptr && current->NameHash == FEHashUpper("Static") &&
                         current->Time < (int32_t)current->Length;
    // The restart flag is needed because a finished "Static" is still the current script, and
    // without it the call would change nothing.
    if (!playing)
        FEngSetObjectScript(object, "Static", true);
}
