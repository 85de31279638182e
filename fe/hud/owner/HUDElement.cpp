#include "fe/hud/owner/HUDElement.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "fe/hud/owner/HudText.h"

HUDElement::HUDElement(const char *package, int playerIndex, uint64_t ownMask)
    : Package(package), OwnLow((uint32_t)ownMask), OwnHigh((uint32_t)(ownMask >> 32)), ActiveLow(0), ActiveHigh(0),
      PlayerIndex(playerIndex)
{
}

HUDElement::~HUDElement() { Objects.Clear(); }

void HUDElement::SetActiveFeatures(uint32_t low, uint32_t high)
{
    ActiveLow = low;
    ActiveHigh = high;
    const bool on = IsOn();
    for (bPNode *n = Objects.GetHead(); n != Objects.EndOfList(); n = n->GetNext())
    {
        if (on)
            FEngShowObject((FEObject *)n->GetObject());
        else
            FEngHideObject((FEObject *)n->GetObject());
    }
}

FEObject *HUDElement::Find(const char *name) const
{
    FEObject *o = FEngFindObject(Package, FEHashUpper(name));
    HudNameObject(o, name);
    return o;
}

FEObject *HUDElement::FindImage(const char *name) const
{
    FEObject *o = FEngFindImage(Package, FEHashUpper(name));
    HudNameObject(o, name);
    return o;
}

FEObject *HUDElement::List(FEObject *object)
{
    if (object != nullptr) Objects.AddTail(object);
    return object;
}
