// The icon scroller screen: stepping at the ends (clamped and wrapping), locked and disabled
// options, input held off from accept until the exit completes, the window that hides and fades
// icons, the headers and the remembered position, and a pulse that stays bounded.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "feng/FEMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/widgets/WidgetTestPackage.h"
#include "feng/widgets/IconOption.h"
#include "feng/widgets/IconScrollerMenu.h"

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace
{

const char *kPackage = "UI_IconTest.fng";

// One call of an option's Act, kept so that a case can check which press reached it and how often.
struct Acted
{
    uint32_t Message;
    uint32_t Param;
};

// An option that only notes its calls. The log belongs to the fixture and has to outlive the
// option.
class CountingOption : public IconOption
{
  public:
    // The second label is the first plus one, so a case can work out both headers from a single
    // number.
    CountingOption(uint32_t icon, uint32_t label, std::vector<Acted> *log) : IconOption(icon, label, label + 1), Log(log)
    {
    }
    void Act(const char *, uint32_t message, FEObject *, uint32_t param1, uint32_t) override
    {
        Log->push_back({message, param1});
    }
    std::vector<Acted> *Log;
};

// A scroller filled with numbered options. For the option at i the texture is 0x100 + i and the
// labels are 0x200 + 2i and the one after it: the second option has 0x101, 0x202 and 0x203.
class Menu : public IconScrollerMenu
{
  public:
    Menu(const FEScreenCreateData *data, int count, std::vector<Acted> *log) : IconScrollerMenu(data)
    {
        // The menu takes each option over and frees it, so nothing here keeps a pointer. Labels go
        // up by two to leave room for each option's pair.
        for (int i = 0; i < count; i++)
            AddOption(new ("IconOption") CountingOption(0x100u + i, 0x200u + 2 * i, log));
    }
};

// Builds the package that a scroller binds to by object name. The menus are locals of the cases,
// so they are gone before TearDown and before the package and the log they point to.
struct IconScrollers : ::testing::Test
{
    WidgetTestPackage Pkg{kPackage};
    FEScreenCreateData Data{kPackage, nullptr, 0, 0, nullptr};
    AudioManager Audio{};
    std::vector<Acted> Log;
    FEObject *Title = nullptr;
    FEObject *Description = nullptr;
    FEObject *DimGroup = nullptr;   // "DIM" and "UNDIM" run on it
    FEObject *DimOverlay = nullptr; // "Dim" runs on it for a menu with the dim flag

    // Icons 100 units wide; with the spacing of 80 they sit 180 units apart.
    void SetUp() override
    {
        TheAudioManager = &Audio;
        // The row makes the package known to the screen registry, but its factory returns no
        // screen: each case builds its own Menu on the loaded package. It is static so that it
        // outlives this call.
        static const FEScreenRow row{kPackage, [](const FEScreenCreateData *) -> MenuScreen * { return nullptr; }};
        FERegisterScreenRows(&row, 1);
        // The remembered position is kept per package outside the screen, so one case's last
        // option would otherwise be the next one's first.
        FEScreenClearValues();
        // Its centre, (10, -20), is where the strip puts the current icon; the positions expected
        // below are counted from it.
        Pkg.AddCentred("OPTION_MASTER", FE_OBJECT_IMAGE, 10.0f, -20.0f, 100.0f, 100.0f);
        Pkg.AddCentred("LOCK_MASTER", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
        Pkg.AddCentred("BUTTON_MASTER", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
        // One template for each option the strip can hold, so five is the limit. They are all 100
        // square, which makes a drawn size read as a percentage.
        for (const char *name : {"option_1", "option_2", "option_3", "option_4", "option_5"})
            Pkg.AddCentred(name, FE_OBJECT_IMAGE, 0.0f, 0.0f, 100.0f, 100.0f);
        for (const char *name : {"ScrollBar_Arrow_1", "ScrollBar_Arrow_2"})
            Pkg.AddCentred(name, FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
        const int title = Pkg.AddCentred("ICON_TITLE", FE_OBJECT_STRING, 0.0f, 100.0f, 200.0f, 20.0f);
        const int description = Pkg.AddCentred("", FE_OBJECT_STRING, 0.0f, 130.0f, 200.0f, 20.0f);
        Pkg.Desc.Objects[description].NameHash = FEHashUpper(""); // the screen finds it by that hash
        const int dim = Pkg.AddCentred("ICON_GROUP", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
        // The screen looks for this object by a fixed hash and not by its name, so the hash is
        // replaced in the description, before the load builds the objects from it.
        Pkg.Desc.Objects[dim].NameHash = FE_ICON_DIM_OBJECT;
        const int dimScript = Pkg.AddCentred("DIM_OVERLAY", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
        Pkg.Desc.Objects[dimScript].NameHash = FE_ICON_DIM_SCRIPT_OBJECT;
        ASSERT_NE(Pkg.Load(), nullptr);
        // AddCentred gave indices; the objects behind them exist only once the package is loaded.
        Title = Pkg.At(title);
        Description = Pkg.At(description);
        DimGroup = Pkg.At(dim);
        DimOverlay = Pkg.At(dimScript);
    }
    void TearDown() override
    {
        FEScreenClearRegistrations();
        // The manager is a member of the fixture, so the global pointer must not outlast it.
        TheAudioManager = nullptr;
    }

    // Hands a message straight to the screen without the engine, so its effect can be checked as
    // soon as the call returns.
    static void Send(Menu &menu, uint32_t message, uint32_t parameter = 0)
    {
        menu.HandleMessage(message, nullptr, parameter, nullptr);
    }
    static int Id(int event) { return FEngGetSoundId(event, FE_SOUND_ICONSCROLLER); }
};

TEST_F(IconScrollers, StepsStopAtTheEndsUnlessTheyWrapAndSkipDisabledOptions)
{
    // -1 stands for no sound. Without this check the comparison below could hold with no sound on
    // either side.
    ASSERT_NE(Id(FE_SOUND_RIGHT), -1) << "the scheme has a right-step sound";
    Menu menu(&Data, 4, &Log);
    menu.Scroller.Spacing = 80.0f;
    ASSERT_EQ(menu.Scroller.Count(), 4);
    // ItemAt counts from 1, as GetCurrentIndex does.
    menu.Scroller.ItemAt(3)->Disabled = 1;
    // The first press goes from 1 to 2, the second from 2 past the disabled 3 to 4.
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 4) << "the disabled third option is skipped";
    EXPECT_EQ(FEScreenGetValue(kPackage), 4) << "the screen reopens on it";
    EXPECT_EQ(GetLastFrontEndSound(), Id(FE_SOUND_RIGHT));

    // The last sound is already the right-step one, so only the count can show that the press at
    // the end stayed silent.
    const int before = GetFrontEndSoundCount();
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 4) << "clamped at the last option";
    EXPECT_EQ(GetFrontEndSoundCount(), before) << "no sound at the end";

    menu.Scroller.Wrap = 1;
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 1) << "wrapping goes on at the first";
    Send(menu, FE_MESSAGE_PAD_LEFT);
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 4) << "and back before the first";
    Send(menu, FE_MESSAGE_PAD_DOWN);
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 4) << "a horizontal strip ignores up and down";
}

TEST_F(IconScrollers, AnEmptyScrollerIsAtItsFirstAndLastAndDoesNotStep)
{
    Menu menu(&Data, 0, &Log);
    ASSERT_EQ(menu.Scroller.Count(), 0);
    EXPECT_TRUE(menu.Scroller.IsAtFirst());
    EXPECT_TRUE(menu.Scroller.IsAtLast());
    // With wrapping on, being at an end no longer stops a step, so the refusals below come from
    // the empty list itself.
    menu.Scroller.Wrap = 1;
    EXPECT_FALSE(menu.Scroller.Step(1));
    EXPECT_FALSE(menu.Scroller.Step(-1));
    EXPECT_FALSE(menu.Scroller.StepNext());
    EXPECT_FALSE(menu.Scroller.StepPrevious());
    EXPECT_EQ(menu.Scroller.GetCurrent(), nullptr);
}

TEST_F(IconScrollers, ADisabledOptionIsMadeCurrentOnlyWhereDisabledOptionsMayBe)
{
    Menu menu(&Data, 3, &Log);
    IconOption *second = menu.Scroller.ItemAt(2);
    second->Disabled = 1;
    // A refusal returns false and leaves the current option as it was; a null is refused in the
    // same way.
    EXPECT_FALSE(menu.Scroller.SetCurrent(second));
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 1);
    EXPECT_FALSE(menu.Scroller.SetCurrent(nullptr));
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 1);

    menu.Scroller.AllowDisabledCurrent = 1;
    EXPECT_TRUE(menu.Scroller.SetCurrent(second));
    EXPECT_EQ(menu.Scroller.GetCurrent(), second);
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 2);
    // Back to the first and forward again: the second is still disabled, yet the step no longer
    // skips it.
    EXPECT_TRUE(menu.Scroller.Step(-1));
    EXPECT_TRUE(menu.Scroller.Step(1));
    EXPECT_EQ(menu.Scroller.GetCurrent(), second) << "a step may land on it too";
}

TEST_F(IconScrollers, HeadersShowTheCurrentOptionsLabels)
{
    Menu menu(&Data, 3, &Log);
    // The headers are checked after this message, once the package's objects are ready to be
    // written to.
    Send(menu, FE_MESSAGE_INIT_COMPLETE);
    EXPECT_EQ(Title->LabelHash, 0x200u);
    EXPECT_EQ(Description->LabelHash, 0x201u);
    // The second option's labels: 0x200 + 2 and the one after it.
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(Title->LabelHash, 0x202u);
    EXPECT_EQ(Description->LabelHash, 0x203u);
    EXPECT_EQ(FEngGetTextureHash(Pkg.Find("option_2")), 0x101u) << "each icon shows its option's texture";
}

TEST_F(IconScrollers, ALockedOptionSaysNoAndStays)
{
    ASSERT_NE(Id(FE_SOUND_WRONG), -1);
    Menu menu(&Data, 2, &Log);
    menu.Scroller.GetCurrent()->Locked = 1;
    Send(menu, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(GetLastFrontEndSound(), Id(FE_SOUND_WRONG));
    // Sent although no exit was started, to show that the refused press was not kept for later.
    Send(menu, FE_MESSAGE_EXIT_COMPLETE);
    EXPECT_TRUE(Log.empty()) << "a locked option never acts";
    EXPECT_FALSE(menu.InputStopped);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 2) << "the screen still takes input";
}

TEST_F(IconScrollers, AcceptHoldsInputUntilTheExitCompletesThenActsOnce)
{
    Menu menu(&Data, 3, &Log);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    // The press stops input and is remembered with its parameter; the option acts only when the
    // exit completes. The 7 tells it from the later press with 9.
    Send(menu, FE_MESSAGE_BUTTON_PRESSED, 7);
    EXPECT_TRUE(Log.empty()) << "the option waits for the exit";
    // A mask of 0 lets no pad through to the package while the exit runs.
    EXPECT_EQ(Pkg.Package()->InputMasks[0], 0u);
    // Neither message may count: the step would change which option acts, and the press would
    // replace the remembered 7.
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    Send(menu, FE_MESSAGE_BUTTON_PRESSED, 9);
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 2) << "input stays off";

    Send(menu, FE_MESSAGE_EXIT_COMPLETE);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].Message, (uint32_t)FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(Log[0].Param, 7u) << "the remembered press";
    EXPECT_EQ(Pkg.Package()->InputMasks[0], 1u) << "input comes back with the package's mask";
    // The remembered press was used up by the first exit.
    Send(menu, FE_MESSAGE_EXIT_COMPLETE);
    EXPECT_EQ(Log.size(), 1u) << "a second exit does not act again";

    // Such an option acts inside the press itself, so input is not stopped and no exit is waited
    // for.
    menu.Scroller.GetCurrent()->ActAtOnce = 1;
    Send(menu, FE_MESSAGE_BUTTON_PRESSED, 3);
    ASSERT_EQ(Log.size(), 2u) << "an act-at-once option acts on the press";
    EXPECT_FALSE(menu.InputStopped);
}

// The icons are no buttons of the package: the pad's accept is the press of the chosen icon, for
// an option that waits for the exit and for one that acts at once.
TEST_F(IconScrollers, ThePadsAcceptPressesTheChosenOption)
{
    Menu menu(&Data, 3, &Log);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    // The accept is turned into a button press before anything else sees it: the option receives
    // the button message, with the parameter the accept came with.
    Send(menu, FE_MESSAGE_PAD_ACCEPT, 5);
    EXPECT_TRUE(menu.InputStopped) << "taken as a press";
    EXPECT_EQ(menu.RememberedMessage, (uint32_t)FE_MESSAGE_BUTTON_PRESSED);
    Send(menu, FE_MESSAGE_EXIT_COMPLETE);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].Message, (uint32_t)FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(Log[0].Param, 5u);

    menu.Scroller.GetCurrent()->ActAtOnce = 1;
    Send(menu, FE_MESSAGE_PAD_ACCEPT, 2);
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[1].Message, (uint32_t)FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_EQ(Log[1].Param, 2u);
}

TEST_F(IconScrollers, TheWindowHidesFarIconsAndFadesThoseNearItsEnds)
{
    Menu menu(&Data, 4, &Log);
    // The spacing is read as options are added: lay them 180 apart by hand.
    for (int i = 1; i <= 4; i++)
        menu.Scroller.ItemAt(i)->OffsetX = 180.0f * (float)(i - 1);
    menu.Scroller.Layout();
    float x, y;
    FEngGetObjectCenter(Pkg.Find("option_1"), &x, &y);
    EXPECT_FLOAT_EQ(x, 10.0f) << "the current icon sits at the strip's centre";
    // A tenth of 100 is 10, so the centre lies at -10.
    EXPECT_FLOAT_EQ(y, -20.0f + 10.0f) << "aligned down by a tenth of its height";
    float w, h;
    FEngGetObjectSize(Pkg.Find("option_2"), &w, &h);
    EXPECT_FLOAT_EQ(w, 80.0f) << "the others are drawn at 0.8";
    EXPECT_TRUE(FEngIsObjectVisible(Pkg.Find("option_2")));
    // The window reaches 240 to each side. At 180 the icon has 60 left, and 60 / 80 gives 0.75 of
    // full alpha: 191.25, cut to 191.
    EXPECT_EQ(FEngGetObjectARGB(Pkg.Find("option_2")) >> 24, (uint32_t)(255 * 0.75f))
        << "60 units from the window's end over a fade of 80";
    EXPECT_FALSE(FEngIsObjectVisible(Pkg.Find("option_3"))) << "360 units out lies past 240";
    EXPECT_FALSE(FEngIsObjectVisible(Pkg.Find("option_4")));
    EXPECT_EQ(FEngGetObjectARGB(Pkg.Find("option_1")) >> 24, 255u);

    menu.Scroller.ItemAt(2)->Disabled = 1;
    menu.Scroller.Layout();
    // The fade multiplies the option's own alpha, so the two effects add up: 150 * 0.75 is 112.5,
    // cut to 112.
    EXPECT_EQ(FEngGetObjectARGB(Pkg.Find("option_2")) >> 24, (uint32_t)(150 * 0.75f)) << "a disabled option fades from 150";
}

TEST_F(IconScrollers, TheStripEasesToTheCurrentOption)
{
    Menu menu(&Data, 3, &Log);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    // The strip moves against the option: shifting everything by minus its offset brings its icon
    // to the centre.
    const float target = -menu.Scroller.GetCurrent()->OffsetX;
    // With a target of 0 the strip would be there from the start and the case would prove nothing.
    ASSERT_LT(target, 0.0f);
    // One second in steps of a sixtieth, enough for the easing to settle within a hundredth of a
    // unit.
    for (int frame = 0; frame < 60; frame++)
        menu.Scroller.Update(1.0f / 60.0f);
    EXPECT_NEAR(menu.Scroller.EasedOffset(), target, 0.01f);
    float x, y;
    FEngGetObjectCenter(Pkg.Find("option_2"), &x, &y);
    EXPECT_NEAR(x, 10.0f, 0.01f);
}

// The strip's scroll bar: its arrows show where more options lie, the one stepped towards blinks.
TEST_F(IconScrollers, TheScrollBarsArrowsShowWhereMoreOptionsLie)
{
    Menu menu(&Data, 3, &Log);
    FEObject *back = Pkg.Find("ScrollBar_Arrow_1"), *forward = Pkg.Find("ScrollBar_Arrow_2");
    ASSERT_EQ(menu.Scroller.ScrollBar.Arrow1, back);
    ASSERT_EQ(menu.Scroller.ScrollBar.Arrow2, forward);
    // Three options, starting at the first, so the presses lead to 2, 3, 2 and 1. An arrow shows
    // while there is an option on its side; blinking follows the direction of the step, so at an
    // end the blinking arrow is the hidden one.
    const struct
    {
        uint32_t Pad;
        bool BackShown, ForwardShown;
        const char *Blinking;
    } steps[] = {{FE_MESSAGE_PAD_RIGHT, true, true, "forward"},
                 {FE_MESSAGE_PAD_RIGHT, true, false, "forward"},
                 {FE_MESSAGE_PAD_LEFT, true, true, "back"},
                 {FE_MESSAGE_PAD_LEFT, false, true, "back"}};
    for (const auto &step : steps)
    {
        Send(menu, step.Pad);
        // The arrows are checked after an update, as the scroll bar is brought up to date with the
        // strip.
        menu.Scroller.Update(1.0f / 60.0f);
        SCOPED_TRACE(menu.Scroller.GetCurrentIndex());
        EXPECT_EQ((back->Flags & FE_OBJ_HIDDEN) == 0, step.BackShown);
        EXPECT_EQ((forward->Flags & FE_OBJ_HIDDEN) == 0, step.ForwardShown);
        const bool forwardBlinks = std::strcmp(step.Blinking, "forward") == 0;
        EXPECT_TRUE(FEngIsScriptRunning(forwardBlinks ? forward : back, "Blink"));
        EXPECT_TRUE(FEngIsScriptRunning(forwardBlinks ? back : forward, "Static"));
    }
}

TEST_F(IconScrollers, ThePulseOfTheCurrentIconStaysBounded)
{
    // A single option is current all the time, so each frame measures the pulse and no step
    // disturbs it.
    Menu menu(&Data, 1, &Log);
    // Start values that the first frame replaces on both sides.
    float smallest = 1e9f, largest = 0.0f;
    // More than 83 seconds of frames, so a pulse that drifted a little each time round would leave
    // the bounds.
    for (int frame = 0; frame < 5000; frame++)
    {
        menu.Scroller.Update(1.0f / 60.0f);
        float w, h;
        FEngGetObjectSize(Pkg.Find("option_1"), &w, &h);
        smallest = std::min(smallest, w);
        largest = std::max(largest, w);
    }
    // The scale is a value from 127.5 to 255 over 8500, plus 0.97: from 0.985 to 1. The icon stays
    // between 98.5 and 100 wide, and the full swing of 1.5 clears the check for more than 1.
    EXPECT_GE(smallest, 100.0f * (127.5f / 8500.0f + 0.97f) - 0.01f);
    EXPECT_LE(largest, 100.0f * (255.0f / 8500.0f + 0.97f) + 0.01f);
    EXPECT_GT(largest - smallest, 1.0f) << "it does pulse";
}

// Kept outside the options, since a destroyed one can't be asked. It runs on from case to case, so
// each case sets it to 0 first.
int sDestroyed;

class CountedOption : public CountingOption
{
  public:
    using CountingOption::CountingOption;
    ~CountedOption() override { sDestroyed++; }
};

TEST_F(IconScrollers, OptionsBeyondTheTemplatesAreRefusedAndDestroyed)
{
    Menu menu(&Data, 5, &Log);
    sDestroyed = 0;
    // AddOption owns the option from the call on, even when it refuses it. The caller must not use
    // or delete it after a false.
    EXPECT_FALSE(menu.AddOption(new ("IconOption") CountedOption(1, 2, &Log))) << "five templates only";
    EXPECT_EQ(sDestroyed, 1) << "the refused option is not left behind";
    EXPECT_EQ(menu.Scroller.Count(), 5);
    EXPECT_FALSE(menu.AddOption(nullptr));
    // The first option added is the current one and the package's current button.
    ASSERT_NE(menu.Scroller.First(), nullptr);
    EXPECT_EQ(menu.Scroller.GetCurrent(), menu.Scroller.First());
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 1);
}

TEST_F(IconScrollers, RemovingEveryOptionPutsTheIconsBackWhereTheyWereAndFreesTheOptions)
{
    // Starts empty so that the templates can be moved before any option takes one; their places at
    // that time are the ones to be restored.
    Menu menu(&Data, 0, &Log);
    sDestroyed = 0;
    // Each template starts at a place of its own, away from where the strip lays it.
    const float home[3][2] = {{-300.0f, 40.0f}, {-200.0f, 50.0f}, {-100.0f, 60.0f}};
    const char *const names[3] = {"option_1", "option_2", "option_3"};
    for (int i = 0; i < 3; i++)
        FEngSetObjectCenter(Pkg.Find(names[i]), home[i][0], home[i][1]);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(menu.AddOption(new ("IconOption") CountedOption(1, 2, &Log)));
    menu.Scroller.Layout();
    float w, h, x, y;
    FEngGetObjectSize(Pkg.Find("option_2"), &w, &h);
    ASSERT_FLOAT_EQ(w, 80.0f) << "laid out smaller than the current one";
    for (int i = 0; i < 3; i++)
    {
        // Without this, the check after the removal would also pass for icons that never moved.
        FEngGetObjectCenter(Pkg.Find(names[i]), &x, &y);
        ASSERT_FALSE(x == home[i][0] && y == home[i][1]) << names[i] << " was moved by the layout";
    }

    // Frees the options and gives each icon back its size and place, which the layout had changed.
    menu.Scroller.RemoveAll();
    EXPECT_EQ(sDestroyed, 3);
    EXPECT_EQ(menu.Scroller.Count(), 0);
    EXPECT_EQ(menu.Scroller.GetCurrent(), nullptr);
    // With indices from 1, 0 stands for no current option.
    EXPECT_EQ(menu.Scroller.GetCurrentIndex(), 0);
    for (int i = 0; i < 3; i++)
    {
        FEngGetObjectSize(Pkg.Find(names[i]), &w, &h);
        EXPECT_EQ(w, 100.0f) << names[i];
        EXPECT_EQ(h, 100.0f) << names[i];
        FEngGetObjectCenter(Pkg.Find(names[i]), &x, &y);
        EXPECT_EQ(x, home[i][0]) << names[i];
        EXPECT_EQ(y, home[i][1]) << names[i];
    }
    // A new list starts again on the first template, at the start of the strip.
    ASSERT_TRUE(menu.AddOption(new ("IconOption") CountedOption(1, 2, &Log)));
    // The removal also starts the count of used templates and the running offset anew; otherwise
    // this option would take the fourth icon, further along the strip.
    EXPECT_EQ(menu.Scroller.First()->Icon, Pkg.Find("option_1"));
    EXPECT_EQ(menu.Scroller.First()->OffsetX, 0.0f);
    EXPECT_EQ(menu.Scroller.GetCurrent(), menu.Scroller.First());
}

} // namespace

TEST_F(IconScrollers, HidingDimsAndShowingUndimsTheMenuAndItsDimScriptFollowsTheFlag)
{
    Menu menu(&Data, 3, &Log);
    menu.Scroller.Layout();
    // Counts the icons that can be seen, whether it is the window or the whole scroller that hides
    // the rest.
    auto shown = [&menu] {
        int n = 0;
        for (int i = 1; i <= menu.Scroller.Count(); i++)
            n += FEngIsObjectVisible(menu.Scroller.ItemAt(i)->Icon) ? 1 : 0;
        return n;
    };
    // The number before hiding is what showing has to bring back: icons outside the window must
    // stay hidden. It must not be 0, or hiding would change nothing.
    const int inWindow = shown();
    ASSERT_GT(inWindow, 0);

    menu.HideAndDim();
    EXPECT_EQ(shown(), 0) << "the scroller is hidden";
    EXPECT_EQ(menu.Scroller.FadeFlag, 0) << "dimmed";
    EXPECT_EQ(Pkg.Starts(DimGroup, "DIM"), 1);

    menu.ShowAndUndim();
    EXPECT_EQ(shown(), inWindow) << "shown again as the window allows";
    EXPECT_EQ(menu.Scroller.FadeFlag, 1);
    EXPECT_EQ(Pkg.Starts(DimGroup, "UNDIM"), 1);

    // The group's DIM runs a second time whatever the flag says; the flag decides only about the
    // overlay's own script.
    menu.DimWithScript();
    EXPECT_EQ(Pkg.Starts(DimGroup, "DIM"), 2) << "dimming starts in either case";
    EXPECT_EQ(Pkg.Starts(DimOverlay, "Dim"), 0) << "no dim flag: no script";
    menu.DimFlag = 1;
    menu.DimWithScript();
    EXPECT_EQ(Pkg.Starts(DimOverlay, "Dim"), 1);

    EXPECT_EQ(menu.Scroller.DimmedDone, 0);
    // Undimming the items alone marks the dimming as done and turns the fade flag back on, without
    // going through ShowAndUndim.
    menu.UndimItems();
    EXPECT_EQ(menu.Scroller.DimmedDone, 1);
    EXPECT_EQ(menu.Scroller.FadeFlag, 1);
}
