/*
 * Searches a package's top-level object chain by name hash and moves the button focus by queueing
 * messages, while the two package switches are passed straight on to the engine functions.
 * CurrentButton is the state kept between focus changes: it names the button that must be told it
 * lost the focus.
 */
#include "feng/FEObject.h"

#include "feng/screens/FEngFunctions.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"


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

cFEng TheFEng;

void cFEng::SetCurrentButton(const char *package, uint32_t objectHash)
{
    FEPackage *p = FEngFindPackage(package);
    if (p == nullptr || p->Buttons == nullptr || gFEngine == nullptr)
        return;
    FEObject *found = nullptr;
    for (uint32_t i = 0; i < p->ButtonCount; i++)
        if (p->Buttons[i] != nullptr && p->Buttons[i]->NameHash == objectHash)
            found = p->Buttons[i];
    // A hash that matches no button leaves the focus where it was, with no message queued.
    if (found == nullptr)
        return;
    // Each focus message goes to its button and to the screen (which plays its sound).
    if (p->CurrentButton != nullptr)
    {
        gFEngine->QueueMessage(FE_BUTTON_UNHIGHLIGHT, nullptr, p, p->CurrentButton, 0, 0);
        gFEngine->QueueMessage(FE_BUTTON_UNHIGHLIGHT, p->CurrentButton, p, nullptr, FE_TARGET_SCREEN, 0);
    }
    gFEngine->QueueMessage(FE_BUTTON_HIGHLIGHT, nullptr, p, found, 0, 0);
    gFEngine->QueueMessage(FE_BUTTON_HIGHLIGHT, found, p, nullptr, FE_TARGET_SCREEN, 0);
    // Replaced last, since the unhighlight messages above need the old button.
    p->CurrentButton = found;
}

void cFEng::SwitchPackage(const char *from, const char *to, uint32_t argument)
{
    FEngSwitchPackage(from, to, (void *)(uintptr_t)argument);
}

void cFEng::PopPackage(const char *package)
{
    FEngPopPackage(package);
}
