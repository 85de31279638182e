/*
 * Lets the player look through the career garage's slots and change the current car. BuildList
 * copies each slot's state into Slots, and Position, counted from 1, picks the one that Refresh,
 * Step, HandOver and Accept work on. A step updates the panel at once but leaves the garage for a
 * later tick, so fast scrolling does not load every car passed. Accept answers with a notice or a
 * question; a yes sets the career car, and the exit animation then leads back to the crib, as it
 * does for Back.
 */
#include "fe/career/screens/UICareerCribCarSelect.h"

#include "fe/career/screens/CarPickerIntro.h"

#include "base/MemoryPool.h"
#include "cars/garage/GarageCar.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/shops/AssetMeter.h"
#include "customization/tuning/RatingBars.h"
#include "fe/career/CareerSaveData.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "render/packs/TextureInfo.h"
#include "runstate/FrameClock.h"

#include <initializer_list>

namespace
{

const char kLargeDialog[] = "GenericDialog_LARGE.fng";
const char kCribPackage[] = "UI_CareerCrib.fng";
// Both serve as case labels in NotificationMessage, so they must stay compile-time constants.
const uint32_t kMsgNo = 0x34DC1BCFu, kMsgOk = 0x34DC1BECu;
const uint32_t kLabelYes = 0xF770u, kLabelNo = 0x061Cu;
const uint32_t kSlotTitle = 0x93475966u;
const uint32_t kLockedText = 0xC9F7F7E5u, kLockedLogo = 0xF05704ACu;
const uint32_t kEmptyText = 0xCA89507Eu, kEmptyLogo = 0xDA665928u;
const uint32_t kArrowLeft = 0x26F1F64Bu, kArrowRight = 0x26F1F64Cu, kArrowPulse = 0xDF422345u;

const char *SlotName(const cribSelectableCar *slot)
{
    // Locked and empty slots go through here too; one without a known car type gives an empty name
    // rather than a table read at -1.
    return slot != nullptr && slot->CarType >= 0 ? GetCarNameText(slot->CarType) : "";
}

void SetTextureIfLoaded(const char *package, const char *object, uint32_t texture)
{
    // If the texture is not loaded the image keeps what it showed before, so a missing logo does
    // not blank the object.
    if (eFindTextureInfo(texture, 0, 0) != nullptr)
        FEngSetImageTexture(package, object, texture);
}

void SetVisible(const char *package, uint32_t object, bool show)
{
    if (show)
        FEngShow(package, object);
    else
        FEngHide(package, object);
}

} // namespace

UICareerCribCarSelect::UICareerCribCarSelect(const FEScreenCreateData *data)
    : MenuScreen(data), lastStepMessage(FE_PAD_LEFT)
{
    Widgets.ScrollBar.Init(PackageName, "Scroll_Bar", false, false, false);
    ShowAssetMeter();
    Widgets.InitRatingSliders(PackageName);
    // Must come before Refresh and the asset meter below, which both read the current slot.
    BuildList();
    FEngShowByName(PackageName, "MANUFACTURERLOGO");
    // CARBADGE is hidden just as a starting state: Refresh shows it again when the first slot
    // holds a car.
    for (const char *hidden : {"CARBADGE", "FILTERTYPE", "CUSTOMIZE", "JOY_EVENT(141)", "JOY_EVENT(142)", "Trade_Group"})
        FEngHideByName(PackageName, hidden);
    if (TheFEDatabase.GetRaceOptions().GetNumPlayers() >= 2)
        FEngSetPackageControlMask(PackageName, 1);
    Refresh();
    EnsureGarageLoaded();
    SoundScheme = FE_SOUND_CARLOT;
    cribSelectableCar *current = Current();
    // Without a car to value, the meter is given null rather than the blank ride of an empty slot.
    UpdateAssetMeter(current != nullptr && !current->slotEmpty ? &current->Ride : nullptr, nullptr);
}

UICareerCribCarSelect::~UICareerCribCarSelect()
{
    // Takes down the package that a step to an empty slot also removes, so it does not outlive
    // this screen.
    PopReputationPackage();
    for (FESlider &slider : Widgets.Sliders)
        slider.SetValue(slider.Minimum);
    Count = 0;
}

// One entry per career slot of the first garage, in garage order; the first goes to the garage.
void UICareerCribCarSelect::BuildList()
{
    Count = 0;
    Position = 1;
    PlayerGarage &garage = TheFEDatabase.Profiles[player].Garage;
    // Three limits apply: the garage's own count, GARAGE_CAREER_CARS and the room in Slots. Slots
    // beyond them are left out.
    for (int i = 0; i < garage.NumCareerCars && i < GARAGE_CAREER_CARS && Count < CRIB_CAR_SLOTS; i++)
    {
        GarageCarRecord &car = garage.CareerCars[i];
        cribSelectableCar &slot = Slots[Count++];
        slot.Key = car.Key;
        // -1 marks a slot without a car type. GetCarTypeIndex can also be negative for a key that
        // is set, which the next line treats differently.
        slot.CarType = car.Ride.CarTypeKey != 0 ? car.GetCarTypeIndex() : -1;
        // Locked means the record's first trailing byte is set, or a type key is present but
        // matches no known type. Key 0 with byte 0 is just empty; a set key with index -1 is
        // locked; a set key with index 12 and byte 0 is a usable car.
        slot.slotLocked = car.TrailingBytes[0] != 0 || (car.Ride.CarTypeKey != 0 && slot.CarType < 0) ? 1 : 0;
        // A locked slot is marked empty as well, so slotEmpty alone tells whether Ride may be
        // used. Code that needs to tell the two apart must test slotLocked first.
        slot.slotEmpty = slot.slotLocked || slot.CarType < 0 ? 1 : 0;
        // Clears a ride left from an earlier build; a slot without a usable car keeps this blank
        // one.
        slot.Ride = RideInfo();
        if (!slot.slotEmpty)
            car.BuildRide(player, &slot.Ride, 0);
    }
    cribSelectableCar *first = Current();
    if (first != nullptr && !first->slotEmpty)
        SetGarageCar(&first->Ride, 1, 0);
}

void UICareerCribCarSelect::Refresh()
{
    cribSelectableCar *slot = Current();
    char title[96];
    const char *word = GetLanguageString(kSlotTitle);
    // The title joins the localised word and the position, so slot 2 reads as the word followed by
    // 2. It is written before the null check and so appears even with no slots.
    FEngSPrintf(title, sizeof(title), "%s %d", word != nullptr ? word : "", Position);
    FEngPrintfByName(PackageName, "SLOT_TITLE", "%s", title);
    if (slot == nullptr)
        return;
    if (slot->slotEmpty)
    {
        FEngHideByName(PackageName, "CARBADGE");
        FEngShowByName(PackageName, "SPONSOR_LOCKED_TEXT");
        const char *text = GetLanguageString(slot->slotLocked ? kLockedText : kEmptyText);
        // The text goes in as an argument, not as the format, so a percent sign in a translation
        // is printed as it is.
        FEngPrintfByName(PackageName, "SPONSOR_LOCKED_TEXT", "%s", text != nullptr ? text : "");
        FEngShowByName(PackageName, "BOTTOM_GROUP");
        SetTextureIfLoaded(PackageName, "MANUFACTURERLOGO", slot->slotLocked ? kLockedLogo : kEmptyLogo);
    }
    else
    {
        FEngShowByName(PackageName, "CARBADGE");
        SetTextureIfLoaded(PackageName, "CARBADGE", GetCarSelectLogoHash(slot->CarType, false));
        SetTextureIfLoaded(PackageName, "MANUFACTURERLOGO", GetCarSelectLogoHash(slot->CarType, true));
        FEngHideByName(PackageName, "SPONSOR_LOCKED_TEXT");
        FEngHideByName(PackageName, "BOTTOM_GROUP");
    }
    // While the large dialog is up the arrows keep their state; they are set again by the next
    // Refresh without it.
    if (!FEngIsPackageActive(kLargeDialog))
    {
        FEngSetScript(PackageName, kArrowLeft, "Static", false);
        FEngSetScript(PackageName, kArrowRight, "Static", false);
        FEngSetScript(PackageName, kArrowPulse, "Animate", false);
        // At position 1 of 3 only the right arrow shows, at 3 of 3 only the left, and with a
        // single slot neither.
        const bool first = Position <= 1, last = Position >= Count;
        SetPairedObjectVisible(&Widgets.ScrollBar, 1, !first);
        SetVisible(PackageName, kArrowLeft, !first);
        SetPairedObjectVisible(&Widgets.ScrollBar, 2, !last);
        SetVisible(PackageName, kArrowRight, !last);
    }
    Widgets.ScrollBar.Update(1, Count, Position);
    // Only a real car has ratings. On an empty or locked slot the sliders keep the values of the
    // last car shown.
    if (!slot->slotEmpty)
    {
        CarPerformance &performance = slot->Ride.GetPerformance();
        // The order of the values is the order of the sliders: acceleration, top speed, handling.
        const float ratings[CAR_SELECT_RATING_SLIDERS] = {performance.GetAccelerationRating(),
                                                          performance.GetTopSpeedRating(),
                                                          performance.GetHandlingRating()};
        for (int i = 0; i < CAR_SELECT_RATING_SLIDERS; i++)
        {
            Widgets.Sliders[i].SetValue(ratings[i]);
            Widgets.Sliders[i].Update();
        }
    }
}

void UICareerCribCarSelect::Step(uint32_t padMessage)
{
    const int direction = padMessage == FE_PAD_LEFT ? -1 : padMessage == FE_PAD_RIGHT ? 1 : 0;
    const int next = Position + direction;
    // The list does not wrap: at 3 of 3 a step right gives 4 and is refused before sound, arrow
    // and timer are touched. Another message gives direction 0 and is refused too.
    if (direction == 0 || next < 1 || next > Count)
        return;
    Position = next;
    FEngPlaySoundEvent(direction < 0 ? FE_SOUND_LEFT : FE_SOUND_RIGHT, FE_SOUND_CARLOT);
    FEngSetScriptByName(PackageName, direction < 0 ? "Scroll_Bar_Arrow_1" : "Scroll_Bar_Arrow_2", "Blink", true);
    // Each accepted step restarts the wait, so a run of quick steps hands over just the slot it
    // ends on.
    StepTicks = TheFrameClock.RealTime4000;
    StepPending = 1;
    // Not checked for null, because the range test above has just put Position between 1 and
    // Count.
    cribSelectableCar *slot = Current();
    if (slot->slotEmpty)
        PopReputationPackage();
    else
    {
        ShowAssetMeter();
        UpdateAssetMeter(&slot->Ride, nullptr);
        // As in the car lot, a car of a fixed class does not set the garage's secondary logo.
        if (!IsCarSelectFixedClass(GetCarTypeInfoByIndex(slot->CarType)))
            SetGarageSecondaryLogo(slot->CarType);
    }
    Refresh();
}

// 0.3 s after the last step the garage turns to the slot: its locked or empty disc, or its car.
void UICareerCribCarSelect::HandOver()
{
    if (!StepPending || TheFrameClock.RealTime4000 - StepTicks < CAR_SELECT_HANDOVER_TICKS)
        return;
    // Cleared before the slot is looked at, so one run of steps leads to one handover and later
    // ticks return early.
    StepPending = 0;
    cribSelectableCar *slot = Current();
    if (slot == nullptr)
        return;
    // Tested before slotEmpty, which is set for locked slots as well; the other way round the
    // locked disc would not appear.
    if (slot->slotLocked)
        ShowGarageLockedSlot(lastStepMessage);
    else if (slot->slotEmpty)
        ShowGarageEmptySlot(lastStepMessage);
    else
    {
        // The turn direction is set first, so that it is in place when the garage receives the
        // car.
        SetGarageTurnDirection(0, lastStepMessage);
        SetGarageCar(&slot->Ride, 1, 0);
    }
}

void UICareerCribCarSelect::Accept()
{
    cribSelectableCar *slot = Current();
    if (slot == nullptr)
        return;
    const GarageCarRecord *current = TheCareerSaveData.GetCurrentCareerCar();
    // The order matters: locked before empty because locked slots count as both, then the car
    // already in use, matched by key rather than by type so that two cars of one type stay
    // distinct. What is left is a real change and gets the question.
    if (slot->slotLocked)
        ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, kMsgOk, kMsgOk, CRIB_CAR_LABEL_LOCKED, SlotName(slot));
    else if (slot->slotEmpty)
        ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, kMsgOk, kMsgOk, CRIB_CAR_LABEL_EMPTY, SlotName(slot));
    else if (current != nullptr && current->Key == slot->Key)
        ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, kMsgOk, kMsgOk, CRIB_CAR_LABEL_CURRENT, SlotName(slot));
    else
    {
        // Without a current car, or with one of unknown type, the question is shown with an empty
        // name for the old car.
        const int currentType = current != nullptr ? current->GetCarTypeIndex() : -1;
        ShowDialogTwoButtonLang(PackageName, "", kLabelYes, kLabelNo, CRIB_CAR_MSG_YES, kMsgNo, kMsgNo, 0,
                                CRIB_CAR_LABEL_CHANGE, SlotName(slot),
                                currentType >= 0 ? GetCarNameText(currentType) : "");
    }
}

void UICareerCribCarSelect::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        ready = 1;
        ShowCarPickerIntro(PackageName);
        break;
    case CAR_PICKER_MSG_INTRO_CLOSED:
        OnCarPickerIntroClosed(PackageName);
        break;
    case kMsgNo:
    case kMsgOk:
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "UNDIM", true);
        break;
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
        if (ready)
            Accept();
        break;
    case CRIB_CAR_MSG_YES:
        // The yes itself carries no car: the slot under Position at this moment is the one taken.
        if (Current() != nullptr)
            TheCareerSaveData.SetCurrentCareerCar(Current()->Key);
        FEngPlaySoundEvent(FE_SOUND_BACK, SoundScheme);
        FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
        break;
    case FE_MESSAGE_PAD_BACK:
        // The animation may already run, from an earlier Back or from a yes; it is then not
        // restarted, though the sound still plays.
        if (!FEngIsScriptRunning(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD"))
        {
            BackMessage = message;
            FEScreenSetValue(PackageName, 0);
            FEngSetScript(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD", true);
        }
        FEngPlaySoundEvent(FE_SOUND_BACK, SoundScheme);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // Both ways out end here, after the animation, so the switch to the crib is written once.
        FEngSwitchPackage(PackageName, kCribPackage, nullptr);
        break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        // Kept because HandOver runs on a later tick, when the message is gone, and needs the
        // direction to turn the garage.
        lastStepMessage = message;
        Step(message);
        break;
    case FE_MESSAGE_MOUSE_NEWS: {
        int times = 0;
        // Turns scroll bar input into a direction and a count; each repeat goes through Step,
        // which stops at the ends, so a count of 5 with two slots left moves just two.
        const uint32_t pad = CarSelectMouseStep(Widgets.ScrollBar.Tick(), &times);
        for (int i = 0; i < times; i++)
        {
            lastStepMessage = pad;
            Step(pad);
        }
        break;
    }
    case FE_MESSAGE_TICK:
        HandOver();
        break;
    default:
        break;
    }
}

MenuScreen *CreateCareerCribCarSelect(const FEScreenCreateData *data)
{
    return new ("UICareerCribCarSelect") UICareerCribCarSelect(data);
}
