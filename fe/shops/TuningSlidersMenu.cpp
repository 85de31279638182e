/*
 * Builds a column of sliders for the settings of one tuning category and keeps them in step with
 * the live settings. Setup picks a row table by gTuningCategory, and AddSlider turns each
 * available row into a widget bound to numbered objects of the package. The base class handles
 * input first; NotificationMessage then refreshes the rows and tells the category screen of a
 * change. Leaving is spread over messages: back or start begins it, the Leaving flag records it,
 * and a tick pops the package.
 */
#include "fe/shops/TuningSlidersMenu.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "customization/tuning/TuningContext.h"
#include "customization/tuning/TuningMenus.h"
#include "customization/tuning/TuningSettingTexts.h"
#include "customization/tuning/TuningWidgets.h"
#include "fe/shops/ChooseTuningCategory.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "fe/shops/ShopScreenSupport.h"
#include "fe/shops/TuningMenuScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "performance/TuningSettings.h"
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"

#include <cstdio>

namespace
{

// FirstEnd and SecondEnd are the hashes copied into the slider's Hints for its two ends; settings
// 10 to 15 carry 0 in both.
struct SliderRow
{
    int Setting;
    uint32_t FirstEnd, SecondEnd;
    bool PlainArrows;
};

// The order of the rows is the order on screen, not that of the setting numbers: the third
// suspension row edits setting 0. A setting the car lacks is skipped and the later rows move up.
const SliderRow kSuspension[] = {
    {3, 0x26033125u, 0xE66708F3u, false}, {7, 0x26033125u, 0xE66708F3u, false}, {0, 0xE66D2A8Fu, 0xE666E852u, false},
    {4, 0xE66D2A8Fu, 0xE666E852u, false}, {1, 0xE66D2A8Fu, 0xE666E852u, false}, {5, 0xE66D2A8Fu, 0xE666E852u, false},
    {2, 0xE66D2A8Fu, 0xE666E852u, false}, {6, 0xE66D2A8Fu, 0xE666E852u, false}, {8, 0xE6692B0Au, 0xE669E1C6u, false},
};
const SliderRow kDrivetrain[] = {
    {10, 0, 0, false}, {11, 0, 0, false}, {12, 0, 0, false}, {13, 0, 0, false},
    {14, 0, 0, false}, {15, 0, 0, false}, {9, 0xCEBFAA36u, 0x95A7073Du, false},
};
const SliderRow kAero[] = {{21, 0xE66F30DBu, 0x36C30E70u, false}, {22, 0xE66F30DBu, 0x36C30E70u, false}};
const SliderRow kBrakesAndTires[] = {
    {19, 0xE66F30DBu, 0x36C30E70u, false}, {20, 0xE66F30DBu, 0x36C30E70u, false},
    {18, 0x001C0CC9u, 0x02CBDC28u, true},
};

// The first of eight consecutive object hashes; Setup adds 0 to 7 to reach each speed mark.
const uint32_t kSpeedMarks = 0xAEA3C019u;
const int kFinalDrive = TUNING_SETTING_FINAL_DRIVE, kSoundReset = 11, kSoundHelp = 2, kSoundBack = 10;

bool IsDrivetrain(int setting)
{
    // Relies on the gears following the final drive in the setting numbers, with sixth gear last.
    return setting >= kFinalDrive && setting <= TUNING_SETTING_GEAR_6;
}

bool IsGear(int setting)
{
    return setting >= TUNING_SETTING_GEAR_1 && setting <= TUNING_SETTING_GEAR_6;
}

FEObject *Numbered(const char *package, const char *prefix, int n)
{
    char name[40];
    std::snprintf(name, sizeof(name), "%s%d", prefix, n);
    return FEngFindObjectByName(package, name);
}

} // namespace

MenuScreen *CreateTuningSlidersMenu(const FEScreenCreateData *data)
{
    return new ("TuningSlidersMenu") TuningSlidersMenu(data);
}

TuningSlidersMenu::TuningSlidersMenu(const FEScreenCreateData *data) : UIWidgetMenu(data)
{
    Stamp = (uint32_t)TheFrameClock.RealTickCount;
    PushShopHelpBar(this, Data.HelpBarMask);
    // Rows must exist before any message arrives, so they are built during construction; the
    // virtual call runs this class's own Setup.
    Setup();
}

int TuningSlidersMenu::AddSlider(int setting, uint32_t firstEnd, uint32_t secondEnd, bool plainArrows)
{
    const CarTuningSettings *live = TheTuningContext.LiveSettings;
    if (live == nullptr || !live->IsSettingAvailable(setting))
        return -1;
    TuningSlider *row = new ("TuningSlider") TuningSlider(setting);
    if (row == nullptr)
        return -1;
    // Read only once the slider exists, so a skipped setting uses up no number. Number 3, for
    // example, binds OPTION_DATA_B_3 and OPTION_DATA_C_3, and TIP_TEXT_3 unless the row belongs to
    // the drivetrain.
    const int n = NextRowNumber;
    row->Hints[0] = firstEnd;
    row->Hints[1] = secondEnd;
    row->HintObjects[0] = Numbered(PackageName, "OPTION_DATA_B_", n);
    row->HintObjects[1] = Numbered(PackageName, "OPTION_DATA_C_", n);
    if (!IsDrivetrain(setting))
        row->UnitObject = Numbered(PackageName, "TIP_TEXT_", n);
    AddSliderWidget(row, true);
    if (plainArrows)
    {
        FEngSetTextureHash(row->LeftArrow, 0x9943D584u);
        FEngSetTextureHash(row->RightArrow, 0x9943D584u);
    }
    ShowSettingRow(row);
    return n;
}

void TuningSlidersMenu::Setup()
{
    // The suspension rows serve as the default for a category other than 1, 2 or 3.
    const SliderRow *rows = kSuspension;
    int count = (int)(sizeof(kSuspension) / sizeof(kSuspension[0]));
    switch (gTuningCategory)
    {
    case 1:
        rows = kDrivetrain;
        count = (int)(sizeof(kDrivetrain) / sizeof(kDrivetrain[0]));
        break;
    case 2:
        rows = kAero;
        count = (int)(sizeof(kAero) / sizeof(kAero[0]));
        break;
    case 3:
        rows = kBrakesAndTires;
        count = (int)(sizeof(kBrakesAndTires) / sizeof(kBrakesAndTires[0]));
        break;
    default:
        break;
    }
    for (int i = 0; i < count; i++)
        AddSlider(rows[i].Setting, rows[i].FirstEnd, rows[i].SecondEnd, rows[i].PlainArrows);
    if (gTuningCategory == 1)
    {
        // The marks run 0, 60, 120 up to 420 in metric units and 0, 35, 70 up to 245 otherwise.
        const bool metric = TheFEDatabase.Profiles[0].Game.SpeedoUnits == 1;
        for (uint32_t k = 0; k < 8; k++)
            FEngPrintf(PackageName, kSpeedMarks + k, "%d", (int)k * (metric ? 60 : 35));
    }
    SelectInitialOption(FEScreenGetValue(PackageName));
    if (TheTuningContext.GarageTuning == 0)
        FEngSetPackageInputMasks(PackageName, GetTuningPortMask());
}

TuningSlider *TuningSlidersMenu::CurrentSlider() const
{
    // The cast holds because AddSlider puts nothing but TuningSlider rows in this menu.
    return static_cast<TuningSlider *>(Current);
}

void TuningSlidersMenu::RereadAll()
{
    for (FEWidget *row = Head; row != nullptr; row = row->Next)
        ShowSettingRow(static_cast<TuningSlider *>(row));
}

void TuningSlidersMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    TuningContext &context = TheTuningContext;
    const bool buildTick = (uint32_t)TheFrameClock.RealTickCount == Stamp;
    // Returns before the base class sees the input, otherwise the press that opened the screen
    // could move a slider or close the screen.
    if (buildTick && (message == FE_MESSAGE_PAD_LEFT || message == FE_MESSAGE_PAD_RIGHT ||
                      message == FE_MESSAGE_PAD_BACK || message == FE_MESSAGE_PAD_START))
        return;
    UIWidgetMenu::NotificationMessage(message, object, one, package);
    // Taken after the base call, which may have moved to another row.
    TuningSlider *current = CurrentSlider();
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
        if (current != nullptr)
            current->Highlight(PackageName);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
    case TUNING_MSG_REREAD:
        RereadAll();
        break;
    case FE_MESSAGE_PAD_LEFT:
    case FE_MESSAGE_PAD_RIGHT:
        if (current == nullptr)
            break;
        // A new ratio can change the limits of the other gears, so all rows are read again; the
        // final drive does not count as a gear here and refreshes only itself.
        if (IsGear(current->Setting))
            RereadAll();
        else
            ShowSettingRow(current);
        FEngSendMessageToPackage(TUNING_MSG_CHANGED, TUNING_MASTER_PACKAGE);
        break;
    case FE_MESSAGE_PAD_BACK:
        PlayShopScreenSound(kSoundBack, 0);
        if (current != nullptr)
            current->UnHighlight();
        // Setup reads this value back to choose the first row when the screen is next built.
        FEScreenSetValue(PackageName, 0);
        ReturnToTuningCategories(PackageName);
        break;
    case FE_MESSAGE_PAD_START:
        if (ResumeFromTuningScreen())
            Leaving = 1;
        break;
    case FE_MESSAGE_PAD_BUTTON1:
        if (current == nullptr)
            break;
        PlayShopScreenSound(kSoundReset, 0);
        context.ResetSetting(current->Setting);
        // Other settings are reset in the live settings alone; a drivetrain reset is also carried
        // to the working ride and the car before the rows are read.
        if (IsDrivetrain(current->Setting))
        {
            context.ApplyLiveToWorkingRide();
            context.RefreshLiveCar();
        }
        RereadAll();
        break;
    case FE_MESSAGE_PAD_BUTTON4:
        PlayShopScreenSound(kSoundHelp, 0);
        if (current != nullptr)
            ShowShopNotice(PackageName, GetSettingHelp(current->Setting), TUNING_MSG_STAY);
        break;
    case FE_MESSAGE_TICK:
        if (PopLeavingSettingScreen(PackageName, Leaving != 0))
            return;
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        Leaving = 1;
        FEScreenSetValue(PackageName, 0);
        break;
    default:
        break;
    }
}
