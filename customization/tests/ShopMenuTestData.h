#pragma once
// A shop menu on a loaded package: the package file carries the menu object that FORWARD runs on
// and the icons the menu's options take. The front-end engine runs, with the package on its stack,
// so that the menus' package switches are made on the stack. The strip beside the menu is the
// part and paint screens' scroller.
#include "customization/widgets/IconScroller.h"
#include "customization/tests/CustomizationTestData.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/FEngine.h"
#include "feng/widgets/IconOption.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <string>
#include <vector>

class ShopMenuTest : public CustomizationTest
{
  protected:
    void SetUp() override
    {
        CustomizationTest::SetUp();
        const int forward = Loaded.Add("FORWARD", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
        Loaded.Desc.Objects[forward].NameHash = FE_OBJECT_MENU_FORWARD;
        Loaded.Image("OPTION_MASTER", 300.0f, 200.0f, 40.0f, 40.0f);
        for (int i = 1; i <= kMenuIcons; i++)
            Loaded.Image(("option_" + std::to_string(i)).c_str(), 0.0f, 0.0f, 40.0f, 40.0f);
        InitFrontEndEngine();
        Package = Loaded.Load();
        ASSERT_NE(Package, nullptr);
        Forward = Loaded.At(forward);
        FEScreenClearValues();
        NewMenu();
        Strip.PackageName = Package->Name;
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
    // A fresh menu on the package, in place of the one before.
    void NewMenu()
    {
        delete Menu;
        MenuData = FEScreenCreateData{Package->Name, Package, 0, 0, nullptr};
        Menu = new IconScrollerMenu(&MenuData);
    }
    // The values of the menu's options in order.
    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (int i = 1; i <= Menu->Scroller.Count(); i++)
            values.push_back(Menu->Scroller.ItemAt(i)->Value);
        return values;
    }
    // The values and options of the strip in order.
    std::vector<int> StripValues() const
    {
        std::vector<int> values;
        for (int i = 1; i <= Strip.Count(); i++)
            values.push_back(Strip.GetItem(i)->Option->Value);
        return values;
    }
    IconOption *StripOption(int index) const { return Strip.GetItem(index)->Option; }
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
    IconOption *Option(int index) const { return Menu->Scroller.ItemAt(index); }
    int ForwardStarts() const { return Loaded.Starts(Forward, "FORWARD"); }

    FEngLoadedPackage Loaded{"UI_GenericParts_Browser.fng", 0};
    FEObject *Forward = nullptr;
    FEPackage *Package = nullptr;
    static const int kMenuIcons = 12;
    FEScreenCreateData MenuData{};
    IconScrollerMenu *Menu = nullptr;
    IconScroller Strip;
};
