// Clicks on the help bar on the engine's stack: a button's message goes to the screen that asked
// for the buttons, and accept goes to that package's current button as a press.
#include "base/StringHash.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/PCNavigationBar.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// Clicks the help bar's slots and records what the screen that asked for the buttons hears. The
// fixture builds the package data in memory, registers a recording screen for UI_Asking.fng,
// pushes the bar and then that screen, and sets a mask of two buttons. A test clicks at the centre
// of a slot's icon, either straight through HandleClick or through gFEngMouse and FrontEndTick,
// and then reads sHeard. That list is shared by the whole file, so it has to be cleared before
// each click that is checked.
std::vector<std::pair<uint32_t, FEObject *>> sHeard;

class Asking : public MenuScreen
{
  public:
    explicit Asking(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *) override
    {
        // Ticks would bury the messages that matter; without them a test can expect exactly one
        // entry after a click, or none.
        if (message != FE_MESSAGE_TICK)
            sHeard.push_back({message, object});
    }
};

MenuScreen *CreateAsking(const FEScreenCreateData *data)
{
    return new Asking(data);
}

class NavigationClicks : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FEScreenClearRegistrations();
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndExtras(w);
        AddDemoFrontEndLibrary(w);
        AddDemoFrontEndPackage(w, "UI_PC_Help_Bar.fng");
        // The files have to be registered before the pushes below name their packages.
        Files.Register(w);
        FEngPackageDesc asking = FEngTestPackage("UI_Asking.fng");
        asking.Buttons = 1;
        asking.Objects.push_back(FEngTestImage(1, "GO", 0, 0, 1, 40, 20));
        asking.Objects.back().Flags = 0x10000000;
        Files.Add(asking);
        RegisterWidgetScreens();
        const FEScreenRow rows[] = {{"UI_Asking.fng", CreateAsking}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));

        ASSERT_TRUE(FEngPushPackage("UI_PC_Help_Bar.fng", nullptr, 1, nullptr));
        ASSERT_TRUE(FEngPushPackage("UI_Asking.fng", nullptr, 1, nullptr));
        for (int i = 0; i < 3; i++)
            gFEngine->Update(20, false);
        Bar = GetNavigationBar();
        ASSERT_NE(Bar, nullptr);
        // Mask 0x404 holds bits 0x4 and 0x400, and slots fill from the lowest bit, so slot 0 is
        // accept and slot 1 is back. The tests click by these indexes.
        Bar->SetButtonMask(0x404u, "UI_Asking.fng");
        ASSERT_EQ(Bar->Slots[1].Bit, 0x400u);
    }
    void TearDown() override
    {
        // The pop comes first, while the engine and the package files still exist; the engine is
        // shut down last.
        FEngPopPackageWithJoy(nullptr);
        Files.Clear();
        FEScreenClearRegistrations();
        ResetFEScreenLinks();
        ShutdownFrontEndEngine();
    }
    // The centre of an object in the mouse's 640 x 480 pixels.
    static void CentreOf(const FEObject *object, float *x, float *y)
    {
        float l = 0, t = 0, r = 0, b = 0;
        EXPECT_TRUE(FEngGetObjectRect(object, &l, &t, &r, &b));
        *x = (l + r) / 2.0f + 320.0f;
        *y = (t + b) / 2.0f + 240.0f;
    }
    FEngTestFiles Files;
    PCNavigationBar *Bar = nullptr;
};

TEST_F(NavigationClicks, AButtonsMessageGoesToTheAskingScreen)
{
    PCNavigationBar *bar = Bar;
    // Goes to the bar directly, with no mouse state and no tick, so sHeard holds only what this
    // one click sends.
    auto clickOn = [&](const FEObject *icon) {
        float x = 0, y = 0;
        CentreOf(icon, &x, &y);
        return bar->HandleClick(x, y);
    };
    sHeard.clear();
    EXPECT_TRUE(clickOn(bar->Slots[1].Icon));
    ASSERT_EQ(sHeard.size(), 1u);
    EXPECT_EQ(sHeard[0].first, (uint32_t)FE_PAD_BACK);

    FEPackage *package = gFEngine->FindActive("UI_Asking.fng");
    ASSERT_NE(package, nullptr);
    FEngSetCurrentButton("UI_Asking.fng", FEHashUpper("GO"));
    // With no current button the object comparison below could match null with null, so the test
    // stops here instead.
    ASSERT_NE(package->CurrentButton, nullptr);
    sHeard.clear();
    EXPECT_TRUE(clickOn(bar->Slots[0].Icon));
    ASSERT_EQ(sHeard.size(), 1u);
    EXPECT_EQ(sHeard[0].first, (uint32_t)FE_MESSAGE_BUTTON_PRESSED) << "accept presses the current button";
    EXPECT_EQ(sHeard[0].second, package->CurrentButton);
    EXPECT_LT(gFEScreenLinks.NavigationBarAge(), 0.01f) << "the click's time is kept";

    sHeard.clear();
    EXPECT_FALSE(bar->HandleClick(0.0f, 0.0f)) << "no slot at the screen's corner";
    EXPECT_TRUE(sHeard.empty());
}

// The window layer's mouse reaches the bar through the front-end tick: news is announced once to
// the screens, a click without news is not, and the frame's click does not outlive the tick.
TEST_F(NavigationClicks, TheTickAnnouncesMouseNewsAndTheBarTakesItsClick)
{
    float x = 0, y = 0;
    CentreOf(Bar->Slots[1].Icon, &x, &y);
    // Counts a single message, since a tick may bring the screen others besides it.
    auto count = [](uint32_t message) {
        int n = 0;
        for (const auto &h : sHeard)
            n += h.first == message ? 1 : 0;
        return n;
    };

    gFEngMouse = FEngMouseState();
    gFEngMouse.X = (int32_t)x, gFEngMouse.Y = (int32_t)y;
    // News stays 0, so the bar must not act on this click although the pointer is on its icon.
    gFEngMouse.Held[0] = gFEngMouse.Clicked[0] = 1;
    sHeard.clear();
    FrontEndTick();
    EXPECT_EQ(count(FE_MESSAGE_MOUSE_NEWS), 0) << "no news, no announcement";
    EXPECT_EQ(count(FE_PAD_BACK), 0);
    EXPECT_EQ(gFEngMouse.Clicked[0], 0) << "the click belonged to that frame";

    // Clicked is set again because the tick above cleared it; News is now the only difference from
    // the first try.
    gFEngMouse.Clicked[0] = gFEngMouse.News = 1;
    sHeard.clear();
    FrontEndTick();
    EXPECT_EQ(count(FE_MESSAGE_MOUSE_NEWS), 1);
    EXPECT_EQ(count(FE_PAD_BACK), 1) << "the bar's back button was clicked";
    EXPECT_EQ(gFEngMouse.News, 0);

    // Nothing is set again: a pointer still resting on the icon must send no message by itself.
    sHeard.clear();
    FrontEndTick();
    EXPECT_TRUE(sHeard.empty()) << "news is announced once";
    EXPECT_EQ(gFEngMouse.X, (int32_t)x) << "the position stays";
    gFEngMouse = FEngMouseState();
}

} // namespace
