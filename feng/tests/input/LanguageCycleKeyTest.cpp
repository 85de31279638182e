// The language-cycle key: its handler comes and goes with the front end's pad handlers on port 0
// only, no key or button of the input layer's mapping produces its event, and each press makes the
// next language current, wrapping after the last and passing over a language whose bundle is
// missing.
#include "feng/FEDatabase.h"
#include "feng/input/FEPadMap.h"
#include "feng/text/LanguageSwitch.h"
#include "feng/text/LocalisedText.h"
#include "input/InputLinks.h"
#include "input/JoystickEvent.h"
#include "input/JoystickEventMapping.h"
#include "input/JoystickPort.h"
#include "platform/Input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

std::vector<int> sLoaded;
const char *sMissingBundle = nullptr;

void RecordResources(int load, bool)
{
    if (load)
        sLoaded.push_back(GetCurrentLanguage());
}

bool BundlePresent(const char *bundle)
{
    return sMissingBundle == nullptr || std::strcmp(bundle, sMissingBundle) != 0;
}

struct LanguageCycleKey : ::testing::Test
{
    void SetUp() override
    {
        InputScriptReset();
        InputSetEvdevEnabled(false);
        ResetInputLinks();
        InitJoysticks();
        SetCurrentLanguage(-1);
        gLanguageSwitchLinks.Resources = RecordResources;
        gLanguageSwitchLinks.BundleExists = BundlePresent;
        sLoaded.clear();
        sMissingBundle = nullptr;
        TheFEDatabase.PlayerSettings[0].NameSet = 1;
    }
    void TearDown() override
    {
        FEngRemoveJoyHandlers();
        SetLanguage(-1);
        ResetLanguageSwitchLinks();
        ShutdownJoysticks();
        InputScriptReset();
        ResetInputLinks();
    }
};

TEST_F(LanguageCycleKey, TheHandlerComesAndGoesWithThePadHandlersOnPortZeroOnly)
{
    ASSERT_FALSE(HasJoystickEventHandler(0, FE_LANGUAGE_CYCLE_EVENT));
    FEngAddJoyHandlers();
    EXPECT_TRUE(HasJoystickEventHandler(0, FE_LANGUAGE_CYCLE_EVENT));
    EXPECT_FALSE(HasJoystickEventHandler(1, FE_LANGUAGE_CYCLE_EVENT));
    FEngRemoveJoyHandlers();
    EXPECT_FALSE(HasJoystickEventHandler(0, FE_LANGUAGE_CYCLE_EVENT));
    EXPECT_FALSE(HasJoystickEventHandler(0, JOY_EVENT_FENG_PAD_UP)) << "the rows went with it";
}

TEST_F(LanguageCycleKey, NoKeyOrButtonProducesTheEvent)
{
    for (int type = 0; type < JOYSTICK_CONTROLLER_TYPE_COUNT; type++)
        for (int config = 0; config < 16; config++)
            EXPECT_EQ(FindJoystickEventMapping(FE_LANGUAGE_CYCLE_EVENT, type, config), nullptr)
                << "controller type " << type << ", configuration " << config;
}

TEST_F(LanguageCycleKey, EachPressStepsToTheNextLanguageWrappingAfterTheLast)
{
    struct Case
    {
        int Port, Event, Value, Language; // the press, then the language current after it
    };
    const Case cases[] = {
        {0, FE_LANGUAGE_CYCLE_EVENT, 1, 0},     // from none to the first
        {0, FE_LANGUAGE_CYCLE_EVENT, 0, 0},     // a release changes nothing
        {1, FE_LANGUAGE_CYCLE_EVENT, 1, 0},     // nor does port 1
        {0, JOY_EVENT_FENG_PAD_UP, 1, 0},       // nor another event
        {0, FE_LANGUAGE_CYCLE_EVENT, 0x101, 1}, // only the value byte counts: set
        {0, FE_LANGUAGE_CYCLE_EVENT, 0x100, 1}, // and clear
    };
    for (const Case &c : cases)
    {
        FEngLanguageCycleHandler(c.Port, c.Event, c.Value, nullptr);
        EXPECT_EQ(GetCurrentLanguage(), c.Language) << "port " << c.Port << " event " << c.Event << " value " << c.Value;
    }
    EXPECT_EQ(sLoaded, (std::vector<int>{0, 1}));
    EXPECT_EQ(TheFEDatabase.NonDefaultLanguage, 1);

    SetLanguage(LANGUAGE_COUNT - 1);
    FEngLanguageCycleHandler(0, FE_LANGUAGE_CYCLE_EVENT, 1, nullptr);
    EXPECT_EQ(GetCurrentLanguage(), 0) << "the last wraps to the first";
    EXPECT_EQ(TheFEDatabase.NonDefaultLanguage, 0);
}

TEST_F(LanguageCycleKey, ALanguageWithoutItsBundleIsPassedOver)
{
    SetLanguage(0);
    sMissingBundle = GetLanguageBundleName(1);
    FEngLanguageCycleHandler(0, FE_LANGUAGE_CYCLE_EVENT, 1, nullptr);
    EXPECT_EQ(GetCurrentLanguage(), 2);

    sMissingBundle = nullptr;
    gLanguageSwitchLinks.BundleExists = [](const char *) { return false; };
    EXPECT_EQ(StepLanguage(), LANGUAGE_SWITCH_ALREADY_CURRENT) << "no other bundle: the walk comes round";
    EXPECT_EQ(GetCurrentLanguage(), 2);
}

} // namespace
