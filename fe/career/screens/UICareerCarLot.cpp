/*
 * Runs the dealership: it builds a list of the unlocked car types the front end offers, shows one
 * at a time and asks before taking it. A yes records the chosen car, puts it in garage selection
 * slot 0 and moves the screen to its done mode, which queues the leave message that launches free
 * roam. Input is held back by two flags: ready waits for the screen to finish loading, and
 * backAllowed is off while the purchase question is open. Pad and mouse steps share one path, so
 * sound, logos and sliders stay in step with the list.
 */
#include "fe/career/screens/UICareerCarLot.h"

#include "fe/career/screens/CarPickerIntro.h"

#include "base/FEHashFormat.h"
#include "base/MemoryPool.h"
#include "cars/garage/GarageCar.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerCarUnlocks.h"
#include "fe/career/CareerSaveData.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/race/launch/RaceLaunch.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/GarageSelection.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"

namespace
{

const uint32_t kLabelYes = 0xF770u, kLabelNo = 0x061Cu;
const int CAREER_NOTIFY_CAR_LOT = 4;

// A dealership car type among the unlocked ones.
bool IsLotTypeAmong(int carTypeIndex, const CarTypeIndexList &unlocked)
{
    // The range is checked before the table is read, so a negative or too large index gives null
    // and is refused like an unnamed type or one without flag 2.
    const CarTypeInfo *info =
        carTypeIndex >= 0 && carTypeIndex < CAR_TYPE_COUNT ? GetCarTypeInfoByIndex(carTypeIndex) : nullptr;
    if (info == nullptr || info->Name[0] == '\0' || (info->FrontEndFlags & 2) == 0)
        return false;
    // The second bound stops the search at CAREER_CAR_TYPES even if Count is larger.
    for (int i = 0; i < unlocked.Count && i < CAREER_CAR_TYPES; i++)
        if (unlocked.Types[i] == carTypeIndex)
            return true;
    return false;
}

// The list's filter; its context is the unlocked list, built once for the whole list.
bool LotFilter(const GarageCar &car, void *unlocked)
{
    // The cast relies on BuildList passing a CarTypeIndexList as the context; the two must change
    // together.
    return IsLotTypeAmong(car.GetCarTypeIndex(), *static_cast<const CarTypeIndexList *>(unlocked));
}

} // namespace

bool IsCareerCarLotType(int carTypeIndex)
{
    // Builds the unlocked list anew on each call. For a whole list of cars, build it once and pass
    // it on, as BuildList does.
    CarTypeIndexList unlocked = {};
    BuildUnlockedCarTypeList(&unlocked);
    return IsLotTypeAmong(carTypeIndex, unlocked);
}

UICareerCarLot::UICareerCarLot(const FEScreenCreateData *data) : MenuScreen(data)
{
    List.ScrollBar.Init(PackageName, "Scroll_Bar", false, false, false);
    List.InitRatingSliders(PackageName);
    // The scroll bar and sliders are set up before this, and Refresh comes after it, because
    // Refresh shows values from the list through those widgets.
    BuildList(CAR_LOT_LIST_MASK);
    List.BindImages(PackageName);
    if (TheFEDatabase.GetRaceOptions().GetNumPlayers() >= 2)
        FEngSetPackageControlMask(PackageName, 1);
    Refresh();
    EnsureGarageLoaded();
    SoundScheme = FE_SOUND_CARLOT;
    lotMode = CAR_LOT_MODE_CONFIRM;
    PushHelpBar();
    if (gFEScreenLinks.ShowNavigationButtons != nullptr)
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
}

UICareerCarLot::~UICareerCarLot()
{
    for (FESlider &slider : List.Sliders)
        slider.SetValue(slider.Minimum);
    List.Clear();
}

void UICareerCarLot::SetMode(int mode)
{
    lotMode = mode;
    // Done mode has an effect beyond the number: it queues the message that launches free roam.
    if (mode == CAR_LOT_MODE_DONE)
        FEngQueuePackageMessage(CAR_LOT_MSG_LEAVE, PackageName, 0);
}

int UICareerCarLot::NextMode(int mode)
{
    // Confirm leads to done and done stays done; another mode comes back unchanged, so 3 gives 6,
    // 6 gives 6 and 4 gives 4.
    return mode == CAR_LOT_MODE_CONFIRM || mode == CAR_LOT_MODE_DONE ? CAR_LOT_MODE_DONE : mode;
}

void UICareerCarLot::BuildList(uint32_t mask)
{
    CarTypeIndexList unlocked = {};
    BuildUnlockedCarTypeList(&unlocked);
    // The context is a local of this call, so the filter must not be used with it after BuildList
    // returns.
    List.Build(player, mask, LotFilter, &unlocked, false);
    if (List.Current != nullptr)
        ShowCarSelectRide(List.Current->GetRide());
}

void UICareerCarLot::Refresh()
{
    List.ShowLogos();
    List.UpdateScrollBar();
    List.UpdateRatingSliders();
}

void UICareerCarLot::Step(uint32_t padMessage)
{
    // A step the list refuses ends here, with no sound and no change on screen. After an accepted
    // one, List.Current is read without a null check.
    if (!List.Step(padMessage))
        return;
    FEngPlaySoundEvent(padMessage == FE_PAD_LEFT ? FE_SOUND_LEFT : FE_SOUND_RIGHT, FE_SOUND_CARLOT);
    SetGarageTurnDirection(0, padMessage);
    // A car type of a fixed class is not handed to the garage.
    if (!IsCarSelectFixedClass(List.Current->CarType))
    {
        SetGarageSecondaryLogo(List.Current->GetRide().GetCarType());
        List.RecordStep();
    }
    Refresh();
}

void UICareerCarLot::Undim()
{
    // Back is allowed again in either mode, but in done mode the menu stays dimmed because the
    // screen is already leaving.
    backAllowed = 1;
    if (lotMode != CAR_LOT_MODE_DONE)
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "UNDIM", true);
}

// Back to the career's free roam: race kind 9 on the free-roam track.
void UICareerCarLot::LaunchFreeRoam()
{
    RaceOptions options = TheFEDatabase.GetRaceOptions();
    options.SetRaceType(RACE_KIND_FREE_ROAM);
    options.GetTrackSettings().SetTrackNumber(CAR_LOT_FREE_ROAM_TRACK);
    LaunchRaceFromFE();
}

void UICareerCarLot::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        ready = 1;
        ShowCarPickerIntro(PackageName);
        TheCareerNotifier.HandleEvent(CAREER_NOTIFY_CAR_LOT);
        TheFEDatabase.TakeSaveSnapshot(true);
        break;
    case CAR_PICKER_MSG_INTRO_CLOSED:
        OnCarPickerIntroClosed(PackageName);
        break;
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
        // Ignored until loading is complete, and with an empty list, where there is no car to ask
        // about.
        if (!ready || List.Current == nullptr)
            break;
        if (lotMode == CAR_LOT_MODE_CONFIRM)
        {
            ShowDialogTwoButtonLang(PackageName, "", kLabelYes, kLabelNo, CAR_LOT_MSG_YES, CAR_LOT_MSG_NO,
                                    CAR_LOT_MSG_NO, 0, CAR_LOT_LABEL_CONFIRM);
            // Back stays blocked until an answer arrives; yes, no and OK all reach Undim, which
            // lifts it.
            backAllowed = 0;
        }
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "DIM", true);
        FEngPlaySoundEvent(FE_SOUND_SELECT, SoundScheme);
        break;
    case CAR_LOT_MSG_YES:
        // The mode is tested again because a yes switches it to done: a second yes changes no keys
        // and queues no second leave.
        if (lotMode == CAR_LOT_MODE_CONFIRM && List.Current != nullptr)
        {
            const GarageCarRecord *current = TheCareerSaveData.GetCurrentCareerCar();
            // The key of the car driven so far is noted beside the chosen one; 0 stands for no
            // current car.
            careerCarKey = current != nullptr ? (int32_t)current->Key : 0;
            chosenCarKey = List.Current->CarKey;
            GarageSelection::SetSlot((uint32_t)chosenCarKey, 0);
            SetMode(NextMode(CAR_LOT_MODE_CONFIRM));
        }
        Undim();
        break;
    case CAR_LOT_MSG_NO:
    case CAR_LOT_MSG_OK:
        Undim();
        break;
    // This message and the next change just the dimming; backAllowed is left as it is.
    case 0x251BF83Eu:
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "UNDIM", true);
        break;
    case 0x96DDA9E6u:
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "DIM", true);
        break;
    case CAR_LOT_MSG_LEAVE:
    case CAR_LOT_MSG_MEMCARD_DONE:
    case CAR_LOT_MSG_MEMCARD_FAILED:
        LaunchFreeRoam();
        break;
    case CAR_LOT_MSG_TEST_TRACK:
        // The snapshot taken when the screen finished loading is released before the launch.
        TheFEDatabase.FreeSaveSnapshot();
        LaunchTestTrack();
        FEngPlaySoundEvent(FE_SOUND_BACK, SoundScheme);
        break;
    case FE_MESSAGE_PAD_BACK: {
        if (!backAllowed || !ready)
            break;
        const GarageCarRecord *slot = TheFEDatabase.Profiles[0].Garage.FindCareerSlot(FEHashFormat("CAREER_SLOT_%d", 0));
        // Leaving is offered only if the first career slot holds a car whose type is known. A
        // missing record, a zero type key or a negative index gets a notice with a single OK, and
        // the player stays.
        if (slot != nullptr && slot->Ride.CarTypeKey != 0 && slot->GetCarTypeIndex() >= 0)
            ShowDialogTwoButtonLang(PackageName, "", kLabelYes, kLabelNo, CAR_LOT_MSG_TEST_TRACK, CAR_LOT_MSG_STAY,
                                    CAR_LOT_MSG_STAY, 1, CAR_LOT_LABEL_LEAVE);
        else
            ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, CAR_LOT_MSG_OK, CAR_LOT_MSG_OK, CAR_LOT_LABEL_NO_CAR,
                                    List.Current != nullptr ? GetCarNameText(List.Current->GetRide().GetCarType()) : "");
        break;
    }
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        Step(message);
        break;
    case FE_MESSAGE_MOUSE_NEWS: {
        int times = 0;
        // Scroll bar input becomes a pad direction and a number of steps: with times at 3 the loop
        // acts like three presses, with 0 it does nothing.
        const uint32_t pad = CarSelectMouseStep(List.ScrollBar.Tick(), &times);
        for (int i = 0; i < times; i++)
            Step(pad);
        break;
    }
    case FE_MESSAGE_TICK:
        List.UpdateHandOver();
        break;
    default:
        break;
    }
}

MenuScreen *CreateCareerCarLot(const FEScreenCreateData *data)
{
    return new ("UICareerCarLot") UICareerCarLot(data);
}
