#pragma once
// A shop menu on a loaded package: the package carries the menu object that FORWARD runs on, and
// the menu lists its options without template objects.
#include "cars/custom/IconScroller.h"
#include "cars/custom/tests/CustomizationTestData.h"
#include "fe/engine/FEMessages.h"
#include "fe/engine/FEObject.h"
#include "fe/engine/FEngPackages.h"
#include "fe/engine/IconOption.h"
#include "fe/engine/ScreenMenuIndex.h"

#include <vector>

class ShopMenuTest : public CustomizationTest
{
  protected:
    void SetUp() override
    {
        CustomizationTest::SetUp();
        Forward = FEObject();
        Forward.NameHash = FE_OBJECT_MENU_FORWARD;
        Package = {"UI_ShopMenu.fng", &Forward, {}};
        FEngAddPackage(&Package);
        FEScreenClearMenuIndices();
        Menu = new IconScrollerMenu;
        Menu->Scroller.PackageName = Package.Name;
    }
    void TearDown() override
    {
        delete Menu;
        FEngRemoveAllPackages();
        FEScreenClearMenuIndices();
        CustomizationTest::TearDown();
    }
    // The values of the menu's options in order.
    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (int i = 1; i <= Menu->Scroller.Count(); i++)
            values.push_back(Menu->Scroller.GetItem(i)->Option->Value);
        return values;
    }
    IconOption *Option(int index) const { return Menu->Scroller.GetItem(index)->Option; }
    int ForwardStarts() const { return FEngCountScriptStarts(&Forward, "FORWARD"); }

    FEObject Forward;
    FEPackage Package;
    IconScrollerMenu *Menu = nullptr;
};
