// The screen base: input is dropped for packages without control, sounds follow the screen's
// scheme and its sound event, a typed entry swallows the first tick, and the screen table's rows.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "base/StringHash.h"
#include "base/bString.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/MenuScreen.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Stands in for a real screen and keeps the messages that the base class lets through, so a
// dropped message is seen as one missing from the list.
class Recording : public MenuScreen
{
public:
    explicit Recording(const FEScreenCreateData *data, bool passSounds = false) : MenuScreen(data), Pass(passSounds)
    {
    }
    void NotificationMessage(uint32_t message, FEObject *, uint32_t one, FEPackage *) override
    {
        Heard.push_back(message);
        EXPECT_EQ(one, 1u);
    }
    int GetSoundEvent(uint32_t m, FEObject *o, uint32_t p, FEPackage *k, int suggested) override
    {
        // The base class decides which suggested events a plain screen plays. With Pass set that
        // choice is skipped and the suggestion is played as it is, which lets the tests reach the
        // sound table directly.
        return Pass ? suggested : MenuScreen::GetSoundEvent(m, o, p, k, suggested);
    }
    bool Pass;
    std::vector<uint32_t> Heard;
};

// Writes to a log that belongs to the test, so the log can still be read after the screen has
// ended the entry.
class Entry : public FEngTextInputObject
{
public:
    explicit Entry(std::vector<uint32_t> *log) : Log(log) {}
    void HandleMessage(uint32_t message, uint32_t) override { Log->push_back(message); }
    std::vector<uint32_t> *Log;
};

struct Screens : ::testing::Test
{
    FEngLoadedPackage Loaded{"UI_Test.fng"};
    FEPackage *Package = nullptr;
    // Names the same package as the one loaded above, with no buttons and no user data. Each test
    // makes its screens from it.
    FEScreenCreateData Data{"UI_Test.fng", nullptr, 0, 0, nullptr};

    AudioManager Audio{};

    void SetUp() override
    {
        // The sound calls go through this global. It points into the fixture, so TearDown must
        // clear it before the fixture is destroyed.
        TheAudioManager = &Audio;
        Package = Loaded.Load();
        ASSERT_NE(Package, nullptr);
    }
    void TearDown() override { TheAudioManager = nullptr; }
};

TEST_F(Screens, WithoutControlInputIsDroppedAndDirectionsPass)
{
    Recording screen(&Data);
    // A mask of 0 gives no pad control of the package. Of the five messages sent, the accept, the
    // button press and the pad button are dropped, while the direction and the tick arrive.
    Package->SetControlMasks(0);
    for (uint32_t m : std::initializer_list<uint32_t>{FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_BUTTON_PRESSED, FE_MESSAGE_PAD_BUTTON0 + 9u,
                       FE_MESSAGE_PAD_UP, FE_MESSAGE_TICK})
        screen.HandleMessage(m, nullptr, 1, Package);
    EXPECT_EQ(screen.Heard, (std::vector<uint32_t>{FE_MESSAGE_PAD_UP, FE_MESSAGE_TICK}));
    // Control is given back before InputOff is set, so the next drop can be put down to the
    // screen's switch alone.
    Package->SetControlMasks(1);
    screen.InputOff = 1;
    screen.HandleMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, Package);
    EXPECT_EQ(screen.Heard.size(), 2u) << "the screen's own switch drops input too";
    screen.InputOff = 0;
    screen.HandleMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, Package);
    EXPECT_EQ(screen.Heard.back(), (uint32_t)FE_MESSAGE_PAD_ACCEPT);
}

// A screen whose choices are no buttons of its package hears the pad's accept as the press of its
// chosen item; other screens hear it as it came, and no other message changes.
TEST_F(Screens, AcceptIsAPressOnlyForScreensThatAskForIt)
{
    Package->SetControlMasks(1);
    const struct
    {
        uint8_t AcceptIsPress;
        // With the flag set, the pad's accept arrives as a press, so the list begins with two
        // equal messages. The back and start messages are the same in both rows.
        std::vector<uint32_t> Heard;
    } cases[] = {
        {1, {FE_MESSAGE_BUTTON_PRESSED, FE_MESSAGE_BUTTON_PRESSED, FE_MESSAGE_PAD_BACK, FE_MESSAGE_PAD_START}},
        {0, {FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_BUTTON_PRESSED, FE_MESSAGE_PAD_BACK, FE_MESSAGE_PAD_START}},
    };
    for (const auto &c : cases)
    {
        Recording screen(&Data);
        screen.AcceptIsPress = c.AcceptIsPress;
        for (uint32_t m : std::initializer_list<uint32_t>{FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_BUTTON_PRESSED,
                                                          FE_MESSAGE_PAD_BACK, FE_MESSAGE_PAD_START})
            screen.HandleMessage(m, nullptr, 1, Package);
        EXPECT_EQ(screen.Heard, c.Heard) << (int)c.AcceptIsPress;
        EXPECT_EQ(screen.MessageParameter, 1u);
    }
    Recording screen(&Data);
    screen.AcceptIsPress = 1;
    // The accept must not slip past the control check by being turned into a press.
    Package->SetControlMasks(0);
    screen.HandleMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, Package);
    EXPECT_TRUE(screen.Heard.empty()) << "without control the accept is dropped, pressed or not";
}

TEST_F(Screens, SoundsFollowTheSchemeAndTheScreensEvent)
{
    // The same message, left under scheme 1, plays sound 8 on the first screen and nothing on the
    // second, so the difference comes from the screen's event and not from the table.
    Recording passing(&Data, true), base(&Data, false);
    struct Case
    {
        Recording *Screen;
        int Scheme;
        uint32_t Message;
        int Id; // -1: nothing plays
    } cases[] = {
        {&passing, 1, FE_MESSAGE_PAD_LEFT, 8},   {&base, 1, FE_MESSAGE_PAD_LEFT, -1},
        {&passing, 26, FE_MESSAGE_PAD_ACCEPT, -1}, {&passing, 0, FE_MESSAGE_PAD_ACCEPT, 4},
        {&passing, 10, FE_MESSAGE_PAD_UP, 39},   {&passing, 23, FE_MESSAGE_PAD_RIGHT, 69},
        {&passing, 0, 0x12345678u, -1},
    };
    for (const Case &c : cases)
    {
        c.Screen->SoundScheme = c.Scheme;
        // The last sound's id stays as it was when nothing plays, so it cannot show silence. The
        // count can, and the id is compared only for the cases that expect a sound.
        const int before = GetFrontEndSoundCount();
        c.Screen->PlaySoundForMessage(c.Message, nullptr, 1, Package);
        EXPECT_EQ(GetFrontEndSoundCount() - before, c.Id < 0 ? 0 : 1) << c.Scheme << " " << c.Message;
        if (c.Id >= 0)
            EXPECT_EQ(GetLastFrontEndSound(), c.Id);
    }
    // The last case left this screen on scheme 0, where the accept played sound 4. The silence
    // that follows is therefore due to this switch.
    passing.MessageSounds = 0;
    const int before = GetFrontEndSoundCount();
    passing.PlaySoundForMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, Package);
    EXPECT_EQ(GetFrontEndSoundCount(), before) << "a screen without message sounds is silent";
}

TEST_F(Screens, TheSoundTableAnswersNothingOutsideIt)
{
    EXPECT_EQ(FEngGetSoundId(FE_SOUND_INSTALL, FE_SOUND_NOS), 52);
    EXPECT_EQ(FEngGetSoundId(FE_SOUND_FOCUS, FE_SOUND_SMS_POPUP), 13);
    EXPECT_EQ(FEngGetSoundId(FE_SOUND_ROTATION_LARGE, FE_SOUND_ROTATION_3), 65);
    EXPECT_EQ(FEngGetSoundId(FE_SOUND_SELECT, FE_SOUND_ROTATION_3), -1) << "scheme 26 is empty";
    for (int bad : {-1, 26, 1000})
    {
        EXPECT_EQ(FEngGetSoundId(bad, 0), -1);
        // Scheme 26 exists but is empty, as checked above, so 26 is raised to 27 to get a scheme
        // outside the table. The values -1 and 1000 are used as they are.
        EXPECT_EQ(FEngGetSoundId(FE_SOUND_SELECT, bad + (bad == 26 ? 1 : 0)), -1);
    }
    const int before = GetFrontEndSoundCount();
    // Playing an event that is outside the table, or the id -1 that a failed lookup gives, must do
    // nothing, so callers can pass the result of a lookup straight on.
    FEngPlaySoundEvent(99, 0);
    FEPlaySoundId(-1);
    EXPECT_EQ(GetFrontEndSoundCount(), before);
    // The filters answer 0 for an event they hold back and the event itself otherwise. The flag
    // decides here whether the back event passes.
    EXPECT_EQ(FESoundEventNoUpDown(FE_SOUND_BACK, false), 0);
    EXPECT_EQ(FESoundEventNoUpDown(FE_SOUND_BACK, true), FE_SOUND_BACK);
    EXPECT_EQ(FESoundEventNoLeftRight(FE_SOUND_UP), FE_SOUND_UP);
    EXPECT_EQ(FESoundEventFilterNoMoves(FE_SOUND_RIGHT), 0);
}

TEST_F(Screens, ATypedEntrySwallowsTheFirstTickAndTakesTheInput)
{
    Recording screen(&Data);
    std::vector<uint32_t> entryHeard;
    // The entry is made with new and handed to the screen. The test does not delete it and looks
    // only at its own log afterwards.
    screen.BeginTextInput(new Entry(&entryHeard));
    EXPECT_NE(MenuScreen::GetTextInputBuffer(&screen), nullptr);
    // The first tick moves the entry to state 2 and typing is still off. It takes the second tick
    // to reach state 3, where typed text is active.
    screen.HandleMessage(FE_MESSAGE_TICK, nullptr, 0, Package);
    EXPECT_EQ(screen.TextInputState, 2);
    EXPECT_FALSE(gFETypedText.Active);
    screen.HandleMessage(FE_MESSAGE_TICK, nullptr, 0, Package);
    EXPECT_EQ(screen.TextInputState, 3);
    EXPECT_TRUE(gFETypedText.Active);
    screen.HandleMessage(FE_MESSAGE_PAD_LEFT, nullptr, 1, Package);
    EXPECT_TRUE(screen.Heard.empty()) << "the entry has the input";
    EXPECT_EQ(entryHeard, (std::vector<uint32_t>{FE_MESSAGE_PAD_LEFT}));
    // Dismissing ends the entry: typing is switched off and the screen has no text buffer any
    // more. Unlike the direction before it, this message reaches the screen itself.
    screen.HandleMessage(FE_MESSAGE_DISMISS_DIALOG, nullptr, 0, Package);
    EXPECT_FALSE(gFETypedText.Active);
    EXPECT_EQ(MenuScreen::GetTextInputBuffer(&screen), nullptr);
    EXPECT_EQ(screen.Heard, (std::vector<uint32_t>{FE_MESSAGE_DISMISS_DIALOG}));
}

MenuScreen *MakeA(const FEScreenCreateData *d)
{
    return new Recording(d);
}
// Differs from MakeA just in the Pass flag, so a test can tell from the finished screen which of
// the two creators made it.
MenuScreen *MakeB(const FEScreenCreateData *d)
{
    return new Recording(d, true);
}

TEST(ScreenTable, TheFirstRowOfANameWinsAndValuesOutliveScreens)
{
    FEScreenClearRegistrations();
    // The record is kept and read again after further rows have been registered and cleared, so
    // the table must not move its rows.
    FEScreenRecord *first = FEScreenFindRecord(FEHashUpper("UI_EngageMessageDialog.fng"));
    ASSERT_NE(first, nullptr);
    // Records are found by the hash of the name in upper case, so the spelling with other letter
    // cases finds the same row.
    EXPECT_EQ(FEScreenFindRecord(FEHashUpper("ui_main.FNG"))->HelpLabel, 0xD6DFCF20u);
    EXPECT_EQ(FEScreenFindRecord(FEHashUpper("NoSuchScreen.fng")), nullptr);
    // The creator is set before the rows are registered and under another letter case. The
    // registration of MakeA for the same package must then leave MakeB in place.
    FEScreenSetCreator("ui_engagemessagedialog.fng", MakeB);
    const FEScreenRow rows[] = {{"UI_EngageMessageDialog.fng", MakeA}, {"UI_Own.fng", MakeA, 0x405u}};
    ASSERT_TRUE(FERegisterScreenRows(rows, 2));
    EXPECT_EQ(first->Create, MakeB) << "a row with a creator keeps it";
    MenuScreen *screen = FEScreenCreate(FEHashUpper("UI_EngageMessageDialog.fng"), nullptr, (void *)7);
    ASSERT_NE(screen, nullptr);
    // The cast is valid because both creators in these tests return a Recording.
    EXPECT_TRUE(static_cast<Recording *>(screen)->Pass);
    EXPECT_EQ(screen->Data.UserData, (void *)7);
    delete screen;
    EXPECT_EQ(FEScreenCreate(FEHashUpper("UI_Trailers.fng"), nullptr, nullptr), nullptr) << "a row without creator";
    screen = FEScreenCreate(FEHashUpper("UI_Own.fng"), nullptr, nullptr);
    ASSERT_NE(screen, nullptr) << "a registered package the table lacks gets a row";
    EXPECT_EQ(screen->Data.HelpBarMask, 0x405u) << "with its navigation bar's buttons";
    delete screen;

    FEScreenSetValue("UI_Options.fng", 4);
    EXPECT_EQ(FEScreenGetValue("ui_options.fng"), 4);
    // A name without a row has no place for a value: setting it does nothing and reading it gives
    // 0.
    FEScreenSetValue("NoSuchScreen.fng", 9);
    EXPECT_EQ(FEScreenGetValue("NoSuchScreen.fng"), 0);
    FEScreenClearValues();
    FEScreenClearRegistrations();
    // Values and registrations are cleared by separate calls. The row itself stays in the table,
    // with its value back at 0 and its creator gone.
    EXPECT_EQ(FEScreenGetValue("UI_Options.fng"), 0);
    EXPECT_EQ(first->Create, nullptr);
}

// The navigation bar's buttons registered with a screen reach the table row of its package when
// the row names none (the table lists most packages without them), whether the creator was set
// before or with the registration; a row's own buttons stand, and forgetting the registrations
// gives the rows their own back.
TEST(ScreenTable, RegisteredButtonsReachTheTablesRowsThatHaveNone)
{
    const struct
    {
        const char *Package;
        bool CreatorSetFirst;
        uint32_t Registered;
        // The third row registers 0x405 but shows 0x5, its own buttons. The last one uses the
        // package of the first again, so its 0 also shows that the earlier buttons were forgotten.
        uint32_t Shown;
    } cases[] = {
        {"UI_Trailers.fng", false, 0x2405u, 0x2405u},     // a row without buttons takes them
        {"ui_trailers.FNG", true, 0x4401u, 0x4401u},      // also when its creator was set before
        {"UI_Main.fng", false, 0x405u, 0x5u},             // a row with its own keeps them
        {"UI_Trailers.fng", false, 0u, 0u},               // none registered: none
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Package);
        FEScreenClearRegistrations();
        // Read after the clearing and before the registration, so this is the row's own mask,
        // which the last check expects back.
        const uint32_t before = FEScreenFindRecord(FEHashUpper(c.Package))->HelpBarMask;
        if (c.CreatorSetFirst)
            FEScreenSetCreator(c.Package, MakeA);
        const FEScreenRow row = {c.Package, MakeA, c.Registered};
        ASSERT_TRUE(FERegisterScreenRows(&row, 1));
        EXPECT_EQ(FEScreenFindRecord(FEHashUpper(c.Package))->HelpBarMask, c.Shown);
        MenuScreen *screen = FEScreenCreate(FEHashUpper(c.Package), nullptr, nullptr);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->Data.HelpBarMask, c.Shown) << "the screen is made with the row's buttons";
        delete screen;
        FEScreenClearRegistrations();
        EXPECT_EQ(FEScreenFindRecord(FEHashUpper(c.Package))->HelpBarMask, before);
    }
}

// Setting the creator of a package the table lacks makes one row for it, whatever the case of the
// name and however often it is set; the last creator set is the one used, and registering the
// name again keeps it.
TEST(ScreenTable, ANewNameGetsOneRowHoweverOftenItsCreatorIsSet)
{
    FEScreenClearRegistrations();
    // The table may hold packages with creators already, so the test measures the increase and not
    // a fixed number.
    const int before = (int)FEScreenCreatedPackages().size();
    FEScreenSetCreator("UI_Fresh.fng", MakeA);
    FEScreenSetCreator("ui_FRESH.fng", MakeB);
    const FEScreenRow again[] = {{"UI_FRESH.FNG", MakeA}};
    ASSERT_TRUE(FERegisterScreenRows(again, 1));
    const std::vector<const char *> created = FEScreenCreatedPackages();
    EXPECT_EQ((int)created.size(), before + 1);
    // Counts the name without regard to case, so a second row under another spelling would raise
    // it to 2 even if the total were right.
    int named = 0;
    for (const char *name : created)
        named += bStrICmp(name, "UI_Fresh.fng") == 0 ? 1 : 0;
    EXPECT_EQ(named, 1);
    const FEScreenRecord *row = FEScreenFindRecord(FEHashUpper("UI_Fresh.fng"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Create, MakeB);
    MenuScreen *screen = FEScreenCreate(FEHashUpper("ui_fresh.fng"), nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(static_cast<Recording *>(screen)->Pass) << "made by the creator set last";
    delete screen;
    // The added row also keeps a value, and setting and reading it under different spellings reach
    // the same row.
    FEScreenSetValue("UI_FRESH.fng", 3);
    EXPECT_EQ(FEScreenGetValue("ui_fresh.fng"), 3);
    FEScreenClearValues();
    FEScreenClearRegistrations();
    EXPECT_EQ(FEScreenFindRecord(FEHashUpper("UI_Fresh.fng")), nullptr) << "the added row goes with the registrations";
}

} // namespace
