#pragma once
// A shop menu on a loaded package: the package file carries the menu object that FORWARD runs on,
// and the menu lists its options without template objects. The front-end engine runs, with the
// package on its stack, so that the menus' package switches are made on the stack.
#include "customization/widgets/IconScroller.h"
#include "customization/tests/CustomizationTestData.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/FEngine.h"
#include "feng/widgets/IconOption.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <vector>

class ShopMenuTest : public CustomizationTest
{
  protected:
    void SetUp() override
    {
        CustomizationTest::SetUp();
        const int forward = Loaded.Add("FORWARD", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
        Loaded.Desc.Objects[forward].NameHash = FE_OBJECT_MENU_FORWARD;
        InitFrontEndEngine();
        Package = Loaded.Load();
        ASSERT_NE(Package, nullptr);
        Forward = Loaded.At(forward);
        FEScreenClearValues();
        Menu = new ShopIconMenu;
        Menu->Scroller.PackageName = Package->Name;
    }
    void TearDown() override
    {
        delete Menu;
        Loaded.Unload();
        ShutdownFrontEndEngine();
        FEScreenClearRegistrations();
        FEScreenClearValues();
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
    // A stack entry of the name (without a package file, so that a switch from it is made at once).
    static void PutOnStack(const char *name) { FEngPushPackage(name, nullptr, 0, nullptr); }
    // True when `to` has taken the place of `from` on the stack; then `to` goes and `from` is put
    // back, ready for the next switch.
    static bool Switched(const char *from, const char *to)
    {
        const int at = FEngGetStackIndex(to);
        const bool done = at >= 0 && FEngGetStackIndex(from) < 0;
        if (done)
        {
            FEngPopPackage(to);
            PutOnStack(from);
        }
        return done;
    }
    IconOption *Option(int index) const { return Menu->Scroller.GetItem(index)->Option; }
    int ForwardStarts() const { return Loaded.Starts(Forward, "FORWARD"); }

    FEngLoadedPackage Loaded{"UI_GenericParts_Browser.fng", 0};
    FEObject *Forward = nullptr;
    FEPackage *Package = nullptr;
    ShopIconMenu *Menu = nullptr;
};
