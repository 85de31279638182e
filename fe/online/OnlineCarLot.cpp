/*
 * Runs three online front-end screens: a car lot that changes the online car's type, and two
 * viewers, for a car and a track, opened over the game room. While the lot is open a confirmed
 * choice lives only in CurrentCarType; its destructor rebuilds the car and puts it back in the
 * garage. The viewers turn the game room's input off when built and on again when destroyed. They
 * close in steps: Back plays a script, the exit message sets Done, and the next tick pops the
 * package and tells the room.
 */
#include "fe/online/OnlineCarLot.h"

#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/ride/RideInfo.h"
#include "customization/CustomizationLinks.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/CustomizationScreenManager.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/GarageSelection.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/OptionRows.h"
#include "platform/Input.h"
#include "world/TrackInfo.h"

#include <initializer_list>

// May be null: the car viewer then opens without placing a car or showing logos and ratings. Its
// constructor is the only reader here, so a change made while the viewer is open has no effect on
// it.
const RideInfo *gOnlineViewedCar = nullptr;

namespace
{

enum : uint32_t
{
    kLabelYes = 0xF770u,
    kLabelNo = 0x061Cu,
    kNoMessage = 0xFFFFFFFFu,
    kMsgAutomatic = 0x1A2826E1u,
    kMsgManual = 0x5F5E3886u,
    kMsgChosen = 0xBA5B5FCEu,
    kMsgDim = 0x96DDA9E6u,
    kMsgUndim = 0x251BF83Eu,
    kMsgDialogOk = 0x34DC1BECu,
};

// The input of the game room's package under a viewer: no pad drives it while the viewer is open.
void SetGameRoomInput(bool on)
{
    FEngSetPackageInputMasks(OL_GAME_ROOM_PC_PACKAGE, on ? 255u : 0u);
}

// The language text of a car type's name; empty when there is no car.
const char *CarTypeNameText(int carTypeIndex)
{
    return carTypeIndex >= 0 ? GetCarNameText(carTypeIndex) : "";
}

// Gives -1 for a null entry, the same value CurrentCarType holds without an online car;
// CarTypeNameText turns it into an empty name.
int EntryCarType(SelectableCar *entry)
{
    return entry != nullptr ? entry->GetRide().GetCarType() : -1;
}

} // namespace

// Null while the shop session has no rides loaded, even if garageCar is set. The car belongs to
// the session, and changes made through this pointer are changes to the online car itself.
GarageCar *GetOnlineCarRecord()
{
    return TheShopSession.ridesLoaded != 0 ? TheShopSession.garageCar : nullptr;
}

// ---- the car lot ----

uiOnlineCarLot::uiOnlineCarLot(const FEScreenCreateData *data) : UIQRCarSelect(data)
{
    // The base car select constructor has already run, so the calls below adapt the page it leaves
    // behind.
    ChosenCar = nullptr;
    GarageCar *online = GetOnlineCarRecord();
    FEngShowByName(PackageName, "BOTTOM_GROUP");
    ShowRaceModeText(online);
    for (const char *name : {"JOY_EVENT(141)", "JOY_EVENT(142)", "JOY_EVENT_STATS", "CAR_STATS"})
        FEngPrintfByName(PackageName, name, "%s", "");
    for (const char *name : {"PC_FilterType", "FilterType", "PC_LTrigger_Icon", "PC_RTrigger_Icon"})
        FEngHideByName(PackageName, name);
    FEngSetStringLabelByName(PackageName, "CUSTOMIZE", OL_CAR_LOT_CUSTOMIZE_LABEL);
    FEngPrintfByName(PackageName, "JOY_EVENT_CUSTOMIZE", "%s", "$JOY_EVENT_FENG_SELECT$");
    FEngSetStringLabelByName(PackageName, "Header_text", OL_CAR_LOT_HEADER_LABEL);
    ChosenCar = online;
    // With no online car this is -1, but ChosenCar is null as well, so the destructor returns
    // before it could look up a stock car for that type.
    CurrentCarType = online != nullptr ? online->GetCarTypeIndex() : -1;
    gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
    SysTracePrint(SYS_TRACE_FE, "CAR LOT: %d cars, online car 0x%08X of type %d\n", List.Count,
                  online != nullptr ? online->Key : 0u, CurrentCarType);
    InputScriptSignal("carlot");
}

// Applies the choice whichever way the screen is closed. After a plain Back, CurrentCarType still
// equals the car's own type and the rebuild is skipped, but the car is still put back in the
// garage, since browsing may have shown others there.
uiOnlineCarLot::~uiOnlineCarLot()
{
    GarageCar *car = ChosenCar;
    if (car == nullptr)
        return;
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    if (car->GetCarTypeIndex() != CurrentCarType)
    {
        // Only the cars that keep a ride of their own can be rebuilt, and only as a car type the
        // garage lists: anything else would leave the online car without a car type.
        StockCarEntry *stock = garage.FindStockCarByType(CurrentCarType);
        // The static_cast checks nothing at run time: it relies on a car with a stored ride being
        // a TunedCarRecord.
        TunedCarRecord *record = car->GetStoredRide() != nullptr ? static_cast<TunedCarRecord *>(car) : nullptr;
        if (record != nullptr && stock != nullptr)
        {
            // The rebuild starts a new car: the key and the race mode it is kept for stay.
            const int32_t raceMode = record->Word1;
            record->InitFromCarType(record->Key, stock);
            record->Word1 = raceMode;
            // Written after InitFromCarType, so the rebuild can't replace it.
            record->Status = GARAGE_CAR_STATUS_EXTRA;
        }
    }
    // Built after any rebuild, so the garage shows the new type.
    RideInfo ride;
    car->BuildRide(0, &ride, 0);
    SetGarageCar(&ride, 1, 0);
    GarageSelection::SetSlot(car->Key, 0);
    // Read back from the car: when the rebuild was not possible the car still has its old type,
    // and CurrentCarType must return to it.
    CurrentCarType = car->GetCarTypeIndex();
    TheShopSession.BeginForCar(0, car, TheShopSession.fromCarList != 0);
    TheFEDatabase.Changed = 1;
    SysTracePrint(SYS_TRACE_FE, "CAR LOT: online car 0x%08X is of type %d\n", car->Key, CurrentCarType);
}

// Only asks; the car type changes when the Yes message comes back to NotificationMessage. The
// question is given two names, the current type first and then the highlighted car's.
void uiOnlineCarLot::Confirm()
{
    ShowDialogTwoButtonLang(PackageName, "", kLabelYes, kLabelNo, OL_CAR_LOT_MSG_YES, OL_CAR_LOT_MSG_NO, kNoMessage, 0,
                            OL_CAR_LOT_CONFIRM_LABEL, CarTypeNameText(CurrentCarType),
                            CarTypeNameText(EntryCarType(List.Current)));
}

void uiOnlineCarLot::Leave()
{
    // Keeps a second Yes or Back from going back twice. The flag is set only once a manager is
    // found, so a call without one leaves the screen usable.
    if (Leaving != 0)
        return;
    CustomizationScreenManager *manager = CustomizationScreenManager::Get();
    if (manager == nullptr)
        return;
    Leaving = 1;
    manager->SetCurrent(PackageName);
    manager->GoBack();
}

void uiOnlineCarLot::ShowBrowseState()
{
    List.ShowLogos();
    List.UpdateScrollBar();
    for (const char *name : {"ScrollBar_Arrow_1", "ScrollBar_Arrow_2"})
    {
        FEObject *arrow = FEngFindObjectByName(PackageName, name);
        // A running Blink is left to play on; setting Static now would cut it off.
        if (arrow != nullptr && !FEngIsObjectScriptRunning(arrow, "Blink"))
            FEngSetObjectScript(arrow, "Static", false);
    }
    List.UpdateRatingSliders();
}

void uiOnlineCarLot::Browse(uint32_t padMessage)
{
    SelectableCar *before = List.Current;
    if (!List.Step(padMessage))
        return;
    SelectableCar *car = List.Current;
    // A step can succeed and leave the same car current. The sound and the car change are then
    // skipped, but the logos, scroll bar and rating sliders are still refreshed below.
    if (car != before)
    {
        FEngPlaySound(nullptr, padMessage == FE_PAD_LEFT ? FE_SOUND_LEFT : FE_SOUND_RIGHT, SoundScheme);
        // Cars of a fixed class are shown at once from a freshly built stock ride. For the others
        // only the logo, and in the car lot filter the race mode text, change here, and the step
        // is recorded in the list.
        if (IsCarSelectFixedClass(car->CarType))
        {
            RideInfo ride;
            BuildCarSelectStockRide(car->GetRide().GetCarType(), &ride);
            ShowCarSelectRide(ride);
        }
        else
        {
            SetGarageSecondaryLogo(car->GetRide().GetCarType());
            if (GetPlayerCarFilter(0) == QR_CAR_FILTER_CAR_LOT)
                ShowRaceModeText(ChosenCar);
            List.RecordStep();
        }
    }
    ShowBrowseState();
}

void uiOnlineCarLot::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    switch (message)
    {
    case FE_BUTTON_PRESSED:
    case FE_PAD_ACCEPT:
        if (Leaving == 0)
            Confirm();
        return;
    case OL_CAR_LOT_MSG_YES:
    case OL_CAR_LOT_MSG_YES_TOO:
        // Must come before Leave, as the destructor compares this value with the car's type. If
        // the online car is type 3 and type 7 is highlighted, Yes stores 7, and the destructor
        // finds 3 differs from 7 and tries the rebuild. Once Leaving is set, a late Yes can't
        // alter the choice.
        if (Leaving == 0 && List.Current != nullptr)
            CurrentCarType = EntryCarType(List.Current);
        Leave();
        return;
    case FE_PAD_BACK:
        Leave();
        return;
    case kMsgAutomatic:
    case kMsgManual:
        // Goes straight into the player's options, apart from the car choice, so leaving with Back
        // doesn't undo it.
        GetPlayerOptionsRecord(Player).Transmission = message == kMsgAutomatic ? 0 : 1;
        FEngSendMessageToPackage(kMsgChosen, PackageName);
        return;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        if (Leaving == 0)
            Browse(message);
        return;
    case FE_MESSAGE_MOUSE_NEWS:
    {
        if (Leaving != 0)
            return;
        int times = 0;
        // Turns the scroll bar's result into a pad direction and a number of steps. A count of 3
        // runs Browse three times, as three pad presses would; a count of 0 does nothing.
        const uint32_t pad = CarSelectMouseStep(List.ScrollBar.Result, &times);
        for (int i = 0; i < times; i++)
            Browse(pad);
        return;
    }
    // The screen's own upkeep stays the car select's: ready on INIT_COMPLETE, the delayed hand-over
    // to the garage on the tick, the veil's dimming.
    case FE_MESSAGE_INIT_COMPLETE:
    case FE_MESSAGE_TICK:
    case kMsgDim:
    case kMsgUndim:
    case kMsgDialogOk:
        UIQRCarSelect::NotificationMessage(message, object, one, package);
        return;
    default:
        return;
    }
}

// Browse plays the left and right sounds itself, and only when the car changes, so the suggested
// event goes through the filter for those two.
int uiOnlineCarLot::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// ---- the car viewer ----

uiOnlineViewCar::uiOnlineViewCar(const FEScreenCreateData *data) : MenuScreen(data)
{
    BindCarRatingSliders(Ratings, PackageName);
    HelpLabel = OL_VIEWER_ARGUMENT;
    FEngShowByName(PackageName, "BOTTOM_GROUP");
    FEngPrintf(PackageName, OL_VIEW_CAR_TITLE, "%s", "none");
    Logo = FEngFindImageByName(PackageName, "ManufacturerLogo");
    Badge = FEngFindImageByName(PackageName, "CarBadge");
    if (gOnlineViewedCar != nullptr)
    {
        // The garage is given a local copy, so the ride gOnlineViewedCar points to is left as it
        // is.
        RideInfo ride = *gOnlineViewedCar;
        SetGarageCar(&ride, 1, 0);
    }
    FEngSetStringLabel(PackageName, OL_VIEW_CAR_TITLE, FEHashUpper("Opponent Ride"));
    if (gOnlineViewedCar != nullptr)
    {
        RideInfo ride = *gOnlineViewedCar;
        ShowCarSelectLogos(PackageName, ride.GetCarType());
        ShowCarRatings(Ratings, ride);
    }
    SetGameRoomInput(false);
}

// Tied to destruction and not to the Back message, so the room gets its input back however the
// viewer is closed.
uiOnlineViewCar::~uiOnlineViewCar()
{
    SetGameRoomInput(true);
}

void uiOnlineViewCar::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        FEngSetScript(OL_GAME_ROOM_PC_PACKAGE, OL_VIEWER_DIM_OBJECT, "DIM", true);
        break;
    case FE_PAD_BACK:
        FEngSetScript(PackageName, OL_VIEWER_DIM_OBJECT, "FORWARD", true);
        break;
    // Undims the room but leaves the pop to the next tick, which finds Done set.
    case OL_MSG_EXIT_COMPLETE:
        FEngSetScript(OL_GAME_ROOM_PC_PACKAGE, OL_VIEWER_DIM_OBJECT, "UNDIM", true);
        Done = 1;
        break;
    case FE_MESSAGE_TICK:
        if (Done != 0)
        {
            // Cleared before the pop because the member may no longer exist afterwards; the
            // message to the room then uses constants alone.
            Done = 0;
            // The pop may delete this screen: nothing of it is touched after.
            FEngPopPackage(PackageName);
            FEngSendMessageToPackage(OL_GAME_ROOM_MSG_CAR_VIEWER_CLOSED, OL_GAME_ROOM_PC_PACKAGE);
            return;
        }
        break;
    default:
        break;
    }
}

int uiOnlineViewCar::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// ---- the track viewer ----

namespace
{
// The room's track as the front end holds it before the track list is built (building the list
// may move the online track record to the list's first track).
int16_t sRoomTrack = 0;
int32_t sRoomDirection = 0;

// Called inside the base class initialiser: an argument is evaluated before the constructor it is
// passed to runs, so the room's track is saved before the list is built. The data pointer passes
// through unchanged.
const FEScreenCreateData *KeepRoomTrack(const FEScreenCreateData *data)
{
    sRoomTrack = TheFEDatabase.User.OnlineTrack;
    sRoomDirection = TheFEDatabase.User.OnlineDirection;
    return data;
}
} // namespace

uiOnlineViewTrack::uiOnlineViewTrack(const FEScreenCreateData *data) : UIQRTrackSelect(KeepRoomTrack(data))
{
    // Puts the room's track back, so that opening the viewer doesn't change what the room has
    // chosen.
    TheFEDatabase.User.OnlineTrack = sRoomTrack;
    TheFEDatabase.User.OnlineDirection = sRoomDirection;
    Done = 0;
    SetGameRoomInput(false);
    // When no entry carries the room's track number, Current stays at whatever the base
    // constructor chose.
    for (QRTrackEntry *e = Entries.GetHead(); e != Entries.EndOfList(); e = e->GetNext())
        if (e->Track != nullptr && e->Track->TrackNumber == sRoomTrack)
        {
            Current = e;
            break;
        }
    SelectIcon();
    RefreshTexts();
    // The item and its number are changed together so that both keep naming the same entry.
    if (Current != nullptr && Current->Track->TrackNumber != RememberedTrack)
    {
        RememberedItem = Current;
        RememberedTrack = Current->Track->TrackNumber;
    }
}

uiOnlineViewTrack::~uiOnlineViewTrack()
{
    SetGameRoomInput(true);
}

// Left and right do nothing in this viewer, so the arrows are hidden. It is repeated after each
// Tick, so arrows shown again by the base screen's upkeep don't stay visible.
void uiOnlineViewTrack::HideListEnds()
{
    FEngHide(PackageName, QR_TRACK_ARROW_LEFT);
    FEngHide(PackageName, QR_TRACK_ARROW_RIGHT);
}

// Does not forward to the base track select: messages not listed here are dropped, which is what
// keeps the player from browsing to another track. The base upkeep still runs through the direct
// call to Tick.
void uiOnlineViewTrack::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        Initialised = 1;
        HideListEnds();
        FEngSetScript(OL_GAME_ROOM_PC_PACKAGE, OL_VIEWER_DIM_OBJECT, "DIM", true);
        break;
    case FE_PAD_BACK:
        // A second Back while the closing script plays is ignored, so it isn't started over.
        if (!FEngIsScriptRunning(PackageName, OL_VIEWER_DIM_OBJECT, "FORWARD"))
            FEngSetScript(PackageName, OL_VIEWER_DIM_OBJECT, "FORWARD", true);
        break;
    case OL_MSG_EXIT_COMPLETE:
        FEngSetScript(OL_GAME_ROOM_PC_PACKAGE, OL_VIEWER_DIM_OBJECT, "UNDIM", true);
        Done = 1;
        break;
    case FE_MESSAGE_TICK:
        Tick();
        HideListEnds();
        if (Done != 0)
        {
            Done = 0;
            // The pop may delete this screen: nothing of it is touched after.
            FEngPopPackage(PackageName);
            FEngSendMessageToPackage(OL_GAME_ROOM_MSG_TRACK_VIEWER_CLOSED, OL_GAME_ROOM_PC_PACKAGE);
            return;
        }
        break;
    default:
        break;
    }
}

// This and the next two factories fill the create column of the rows in
// RegisterOnlineCarLotScreens, which ties each package to its screen class.
MenuScreen *CreateUIOnlineCarLot(const FEScreenCreateData *data)
{
    return new uiOnlineCarLot(data);
}

MenuScreen *CreateUIOnlineViewCar(const FEScreenCreateData *data)
{
    return new uiOnlineViewCar(data);
}

MenuScreen *CreateUIOnlineViewTrack(const FEScreenCreateData *data)
{
    return new uiOnlineViewTrack(data);
}

// The customisation categories offer the car lot while a car is customised online and the lot
// can be shown (its package and its screen are there).
static bool IsOnlineCarLotAvailable()
{
    // A row alone is not enough: it must also have a create function, and the package itself must
    // be found by name.
    const FEScreenRecord *record = FEScreenFindRecord(FEHashUpper(OL_CAR_LOT_PACKAGE));
    return GetOnlineCarRecord() != nullptr && record != nullptr && record->Create != nullptr &&
           FEPackageList::FindByName(OL_CAR_LOT_PACKAGE) != nullptr;
}

void InstallOnlineCarLotLinks()
{
    // Stores the function and not its answer, so each call checks the session and the package
    // afresh.
    gCustomizationLinks.IsOnlineCarLotAvailable = IsOnlineCarLotAvailable;
}

void RegisterOnlineCarLotScreens()
{
    static const FEScreenRow kRows[] = {
        {OL_CAR_LOT_PACKAGE, CreateUIOnlineCarLot, 0x405},
        {OL_VIEW_CAR_PACKAGE, CreateUIOnlineViewCar, 0x400},
        {OL_VIEW_TRACK_PACKAGE, CreateUIOnlineViewTrack, 0x400},
    };
    // The count comes from the array's size, so a row added above is registered without a change
    // here.
    FERegisterScreenRows(kRows, (int)(sizeof(kRows) / sizeof(kRows[0])));
}
