/*
 * Builds a menu of option rows whose values live in static arrays, and leaves it on back or the
 * done button. The constructor calls Setup, which gives each row a pointer to its own array
 * element; a row writes that element when a pad message changes it. Messages go through
 * UIWidgetMenu first, after which the screen traces a moved focus and, when leaving, replaces or
 * pops its package.
 */
#include "feng/widgets/DemoOptionsScreen.h"

#include "base/core/SysTrace.h"
#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"

#include <cstdio>

float DemoOptionsScreen::sVolumes[2] = {70.0f, 80.0f};
// Each number is an index into the Values of the kChoices row at the same position and must stay
// below its Count; the first settings are medium, metric, normal, near and off.
int DemoOptionsScreen::sChoices[5] = {1, 0, 1, 0, 0};

uint32_t DemoOptionLabel(const char *name)
{
    return FEHashUpper(name);
}

namespace
{
struct ChoiceDesc
{
    const char *Name;
    // The number of used entries in Values, filled from the front. It must be at least 1, as Act
    // takes a remainder by it.
    int Count;
    const char *Values[3];
    bool Enabled;
};

const ChoiceDesc kChoices[5] = {
    {"DEMO_OPT_DETAIL", 3, {"DEMO_OPT_LOW", "DEMO_OPT_MEDIUM", "DEMO_OPT_HIGH"}, true},
    {"DEMO_OPT_UNITS", 2, {"DEMO_OPT_METRIC", "DEMO_OPT_IMPERIAL", nullptr}, true},
    {"DEMO_OPT_DIFFICULTY", 3, {"DEMO_OPT_EASY", "DEMO_OPT_NORMAL", "DEMO_OPT_HARD"}, true},
    {"DEMO_OPT_CAMERA", 2, {"DEMO_OPT_NEAR", "DEMO_OPT_FAR", nullptr}, true},
    {"DEMO_OPT_ONLINE", 1, {"DEMO_OPT_OFF", nullptr, nullptr}, false},
};

// A choice among labels: left and right step through them, wrapping.
class ChoiceRow : public FESelectorWidget
{
  public:
    ChoiceRow(const ChoiceDesc &desc, int *choice)
        : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, desc.Enabled), Desc(desc), Choice(choice)
    {
    }
    bool Act(const char *, uint32_t message) override
    {
        if (message != FE_PAD_LEFT && message != FE_PAD_RIGHT)
            return false;
        // Left goes forward by Count - 1, so the remainder is never negative: with 3 values and
        // choice 0, (0 + 2) % 3 = 2, the last one.
        const int step = message == FE_PAD_RIGHT ? 1 : Desc.Count - 1;
        *Choice = (*Choice + step) % Desc.Count;
        Blink(message);
        Refresh();
        return true;
    }
    void Refresh() override
    {
        FEngSetLanguageHash(Main, DemoOptionLabel(Desc.Name));
        FEngSetLanguageHash(Value, DemoOptionLabel(Desc.Values[*Choice]));
    }

    // Held by reference, so the description must outlive the row, as the static kChoices does.
    const ChoiceDesc &Desc;
    int *Choice;
};

// A volume from 0 to 100 in steps of 10.
class VolumeRow : public FESliderWidget
{
  public:
    VolumeRow(const char *name, float *volume)
        : FESliderWidget(0, 0, 0, 0, 0, 0, 0, 0, true), Name(name), Volume(volume)
    {
    }
    bool Act(const char *, uint32_t message) override
    {
        const bool changed = Slider.Step(message);
        if (changed)
            SliderChanged();
        return changed;
    }
    void SliderChanged() override
    {
        *Volume = Slider.Value;
        SysTracePrint(SYS_TRACE_FE, "OPTIONS: %s %d\n", Name, (int)Slider.Value);
    }
    void Refresh() override { FEngSetLanguageHash(Main, DemoOptionLabel(Name)); }

    const char *Name;
    float *Volume;
};
} // namespace

DemoOptionsScreen::DemoOptionsScreen(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    // A virtual call from a constructor runs this class's Setup, even if a derived class overrides
    // it.
    Setup();
    // Standing for a package whose row names no buttons, the list asks for its own.
    if (Data.HelpBarMask == 0 && FEngFindPackage(GetHelpBarPackageName()) != nullptr)
        gFEScreenLinks.ShowNavigationButtons(PackageName, FE_DEMO_OPTIONS_HELP_BAR);
}

void DemoOptionsScreen::Setup()
{
    AddSliderWidget(new VolumeRow("DEMO_OPT_MUSIC", &sVolumes[0]), 0.0f, 100.0f, sVolumes[0], 10.0f);
    AddSliderWidget(new VolumeRow("DEMO_OPT_EFFECTS", &sVolumes[1]), 0.0f, 100.0f, sVolumes[1], 10.0f);
    for (int i = 0; i < 5; i++)
        AddOptionWidget(new ChoiceRow(kChoices[i], &sChoices[i]), kChoices[i].Enabled);
    SelectInitialOption(1);
}

void DemoOptionsScreen::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    // Worked out before the base class gets the message, because the focus may differ afterwards
    // and the press belongs to the focus it was made on. No current row, with a done button
    // present, counts as a press of that button.
    const bool leave = message == FE_PAD_BACK ||
                       (message == FE_MESSAGE_BUTTON_PRESSED && Current == nullptr && DoneButton != nullptr);
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    const int row = IndexOf(Current);
    if (row != PrintedRow)
    {
        SysTracePrint(SYS_TRACE_FE, "OPTIONS: row %d of %d\n", row, RowCount());
        PrintedRow = row;
    }
    if (leave)
    {
        SysTracePrint(SYS_TRACE_FE, "OPTIONS: left\n");
        // Opened in place of a package, the list gives the place back; opened over one, it goes.
        const char *back = gFEOptionsEntry.ReturnPackage;
        // Cleared before leaving, so that a later opening does not go back to an old package.
        gFEOptionsEntry.ReturnPackage = nullptr;
        if (back != nullptr)
            FEngSwitchPackage(PackageName, back, nullptr);
        else
            FEngPopPackage(PackageName);
    }
}

MenuScreen *CreateDemoOptionsScreen(const FEScreenCreateData *data)
{
    return new DemoOptionsScreen(data);
}
