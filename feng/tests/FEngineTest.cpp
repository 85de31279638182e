// The front-end engine's package stack: a message sent to a package reaches
// the screen of that package only.
#include "feng/FEngine.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Messages delivered to a recording screen collect in one list that the test reads after sending.
// Registration binds one package name to a screen maker and the other to none, so with both
// packages pushed just one of them can record. The rows are registered before the pushes that rely
// on them.
std::vector<uint32_t> sReceived;

class RecordingScreen : public MenuScreen
{
public:
    explicit RecordingScreen(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override { sReceived.push_back(message); }
};

MenuScreen *MakeScreen(const FEScreenCreateData *data)
{
    return new RecordingScreen(data);
}

const FEScreenRow kRows[] = {{"UI_Options.fng", MakeScreen}, {"UI_Other.fng", nullptr}};

TEST(FEngine, AMessageReachesTheScreenOfItsPackage)
{
    FEScreenClearRegistrations();
    ASSERT_TRUE(FERegisterScreenRows(kRows, 2));
    InitFrontEndEngine();
    ASSERT_TRUE(FEngPushPackage("UI_Other.fng", nullptr, 0, nullptr));
    FEngSendMessageToPackage(0x1234, "UI_Options.fng");
    EXPECT_TRUE(sReceived.empty()) << "the package is not on the stack";
    ASSERT_TRUE(FEngPushPackage("UI_Options.fng", nullptr, 0, nullptr));
    // The name is given in lower case while the package was pushed as UI_Options.fng, so the
    // look-up has to ignore case.
    FEngSendMessageToPackage(0xAF0BBD92, "ui_options.fng");
    FEngSendMessageToPackage(0x5678, "UI_Other.fng"); // a package without a screen
    ASSERT_EQ(sReceived.size(), 1u);
    EXPECT_EQ(sReceived[0], 0xAF0BBD92u);
    FEngPopPackageWithJoy(nullptr);
    FEScreenClearRegistrations();
}

} // namespace
