/*
 * Runs the car select for quick races, the player's own cars, the career menus and online play,
 * with the game mode deciding most branches. BuildList fills List from a player's garage, moves it
 * to the car stored in GarageSelection and shows that car; Step moves along the list, stores the
 * new key and refreshes the display. Pad, mouse and dialog answers arrive in NotificationMessage,
 * and accepting, customising and stepping do nothing until FE_MESSAGE_INIT_COMPLETE has set Ready.
 * In GAME_MODE_QUICK_RACE two players choose in turn on this one screen, SetPlayer changing the
 * garage, the filter and the pad.
 */
#include "fe/shell/UIQRCarSelect.h"

#include "fe/shell/QRTrackSelectScreenManager.h"

#include "base/core/SysTrace.h"
#include "cars/ride/RideSummary.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "customization/shops/ShopSession.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/race/launch/RaceLaunch.h"
#include "fe/shell/ExitWithSave.h"
#include "fe/shell/PlayerPressStart.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/GarageSelection.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/OptionRows.h"
#include "platform/Input.h"

#include <cstring>
#include <initializer_list>

enum : uint32_t
{
    kHintString = 0xA936C3A2u,
    kHintIcon = 0x89782734u,
    kClassString = 0x39B2B1C6u,
    kClassIcon = 0xE8CA2E25u,
    kArrowLeft = 0x444969FDu,
    kArrowRight = 0x444969FEu,
    kListModeLabel = 0x3E81DE59u,
    kStockListLabel = 0x26FECEE7u,
    kTriggerIcon1 = 0xCF6F0439u,
    kTriggerIcon2 = 0xABA93D3Fu,
    kShownOnOpen = 0xF5A9D520u,
    kDimmed = 0x47FF4E7Cu,
    kMsgDim = 0x96DDA9E6u,
    kMsgUndim = 0x251BF83Eu,
    kMsgDialogOk = 0x34DC1BECu,
    kMsgCancel = 0x1FAB5998u,
    kMsgLobbyNo = 0x1190B317u,
    kMsgOnlineNo = 0x1190B316u,
    kConfirmLabel = 0xC4F4678Eu,
    kLabelManual = 0x1B3A2485u,
    kLabelAutomatic = 0x61CB0720u,
    kLabelYes = 0xF770u,
    kLabelNo = 0x061Cu,
    kPlayerName1 = 0xD87133BCu,
    kPlayerName2 = 0xD87133BDu,
    // The customise bit is part of the mask, 0x1003 without it being 0x3, so a mode that lacks the
    // button takes it out. The delete bit lies outside the mask and is added where it applies.
    kNavigationMask = 0x1003u,
    kNavigationCustomize = 0x1000u,
    kNavigationDelete = 0x40000u,
    kMemcardLoadCars = 0x971u,
};

static const char kOnlineMenu[] = "UI_OLMAIN.fng";

// The process-wide filter of player 1 (player 0's is the race options' car-list category).
static int32_t sSecondPlayerFilter = QR_CAR_FILTER_ALL;
// Consumed by the online car dealership: its first visit lists the car lot's cars.
static uint8_t sCarLotFirstVisit = 1;
// The car select now alive, set by the constructor; a destructor clears it just when it still
// points at its own screen.
static UIQRCarSelect *sActive = nullptr;

static int GameMode()
{
    return TheFEDatabase.GameMode;
}

static PlayerGarage &Garage(int player)
{
    // Player numbers other than 1 all give the first profile's garage.
    return TheFEDatabase.Profiles[player == 1 ? 1 : 0].Garage;
}

void SetPlayerCarFilter(int value)
{
    // The filter is written for the player named by ChoosingPlayer, not for one passed in, so
    // ChoosingPlayer has to be right before the call. GetPlayerCarFilter takes its player as an
    // argument instead.
    if (gTwoPlayerSelect.ChoosingPlayer == 1)
        sSecondPlayerFilter = value;
    else
        TheFEDatabase.GetRaceOptions().SetCarListCategory(value);
}

int GetPlayerCarFilter(int player)
{
    return player == 1 ? sSecondPlayerFilter : TheFEDatabase.GetRaceOptions().GetCarListCategory();
}

uint32_t GetCarListModeMask()
{
    // 504 is 0x1F8, bits 3 to 8, and 1 is bit 0, so the two masks share no bit.
    return GameMode() == GAME_MODE_ONLINE || GameMode() == GAME_MODE_ONLINE_CAR_LOT ? 504u : 1u;
}

UIQRCarSelect *FindQRCarSelect()
{
    return sActive;
}

// The back step of the quick race's set-up flow: the flow is made again on the step the race type
// returns to.
static void QuickRaceFlowBack(const char *package)
{
    ResumeQuickRaceSetup(package);
}

static bool IsCareerCar(int player, uint32_t key)
{
    return Garage(player).FindCareerSlot(key) != nullptr;
}

static bool IsTunedCar(int player, uint32_t key)
{
    // The test for zero keeps a search for key 0 from matching a record whose own key is 0.
    for (const TunedCarRecord &car : Garage(player).TunedCars)
        if (car.Key != 0 && car.Key == key) return true;
    return false;
}

static bool IsReservedKey(int player, uint32_t key)
{
    return Garage(player).HasPresetCar(key);
}

// What the list keeps: a car whose type exists and is in use; a career car only when its slot
// holds a car.
static bool ListableCar(const GarageCar &car, void *context)
{
    // The context is a pointer to the player number, as BuildList and CountGarageCarsForMode pass
    // it; the career slot has to be looked up in that player's garage.
    const int player = *(const int *)context;
    const int type = car.GetCarTypeIndex();
    // The index is checked against the table's range before the lookup, so a car without a valid
    // type is dropped here.
    const CarTypeInfo *info = type >= 0 && type < CAR_TYPE_COUNT ? GetCarTypeInfoByIndex(type) : nullptr;
    if (info == nullptr || info->Name[0] == '\0') return false;
    if (Garage(player).FindCareerSlot(car.Key) != nullptr && car.GetCarTypeIndex() < 0) return false;
    return true;
}

// Whether the player's garage lists any car for the mode.
static int CountGarageCarsForMode(int player)
{
    int count = 0;
    // Counts with the same mask and the same ListableCar test that BuildList uses, which lets
    // callers fall back to the stock filter before they build a list.
    const PlayerGarage &garage = Garage(player);
    for (GarageCar *car = garage.GetNextCar(QR_CAR_SELECT_LIST_MASK, nullptr); car != nullptr;
         car = garage.GetNextCar(QR_CAR_SELECT_LIST_MASK, car))
        if (ListableCar(*car, &player)) count++;
    return count;
}

UIQRCarSelect::UIQRCarSelect(const FEScreenCreateData *data) : MenuScreen(data)
{
    sActive = this;
    // The car selected on entry. The destructor puts it back in some online modes, unless a
    // confirmed choice has replaced it by then.
    RememberedCarKey = GarageSelection::GetSlot(0);
    const int mode = GameMode();
    if (mode == GAME_MODE_CAREER_MENUS)
    {
        FEngHide(PackageName, kHintString);
        FEngHide(PackageName, kHintIcon);
        HelpLabel = 0xE1385C1Eu;
    }
    else if (mode == GAME_MODE_QUICK_RACE)
        HelpLabel = 0x10E836C8u;
    else if (mode == GAME_MODE_ONLINE)
        HelpLabel = 0xA7FA00B6u;
    else if (mode == GAME_MODE_MY_CARS)
    {
        SetPlayerCarFilter(QR_CAR_FILTER_STOCK);
        HelpLabel = 0xE1385C1Eu;
    }
    else if (mode == GAME_MODE_ONLINE_CAR_LOT)
    {
        SetPlayerCarFilter(QR_CAR_FILTER_STOCK);
        HelpLabel = 0xA7FA00B6u;
    }
    // Player 0 chooses first, and the filter calls below act on the player named here.
    gTwoPlayerSelect.ChoosingPlayer = 0;
    FEngShow(PackageName, kShownOnOpen);
    List.StepPending = 0;
    List.ScrollBar.Init(PackageName, "ScrollBar", false, false, false);
    List.InitRatingSliders(PackageName);
    // The package name decides this, not the game mode, because the car lot package can open under
    // either of the two modes tested below.
    const bool carLot = std::strcmp(PackageName, OL_CAR_LOT_PACKAGE) == 0;
    if (mode == GAME_MODE_ONLINE || mode == GAME_MODE_ONLINE_CAR_LOT)
    {
        if (carLot)
        {
            // The local mode keeps the value found on entry, which is why later tests that need
            // the current one call GameMode() again.
            TheFEDatabase.GameMode = GAME_MODE_ONLINE;
            if (sCarLotFirstVisit != 0)
            {
                // The first visit in a run overrides the stock filter that may have been set
                // above; later visits skip this and keep the filter in force.
                sCarLotFirstVisit = 0;
                SetPlayerCarFilter(QR_CAR_FILTER_CAR_LOT);
            }
        }
        else
        {
            HelpLabel = 0x01A11990u;
            SetPlayerCarFilter(QR_CAR_FILTER_ALL);
        }
        RememberedCarKey = GarageSelection::GetSlot(0);
    }
    if (carLot)
        FEngShowByName(PackageName, "OL_CarMode_Group");
    else
        FEngHideByName(PackageName, "OL_CarMode_Group");

    // Has to come before BuildList: a filter that leaves nothing to list is replaced by the stock
    // cars, so the screen does not open empty when stock cars exist.
    if (CountGarageCarsForMode(Player) == 0) SetPlayerCarFilter(QR_CAR_FILTER_STOCK);
    BuildList(QR_CAR_SELECT_LIST_MASK);
    List.BindImages(PackageName);
    // Mask 1 lets in player 0's pad; SetPlayer changes it to 2 for player 1, and StartRace opens
    // it to 0xFF.
    if (GameMode() == GAME_MODE_QUICK_RACE) FEngSetPackageControlMask(PackageName, 1);
    if (GameMode() == GAME_MODE_QUICK_RACE || GameMode() == GAME_MODE_MY_CARS || GameMode() == GAME_MODE_ONLINE_CAR_LOT)
    {
        FEngHide(PackageName, kClassString);
        FEngHide(PackageName, kClassIcon);
    }
    Refresh();
    ArrowLeftShown = List.Position > 1;
    ArrowRightShown = List.Position < List.Count;
    // The images are looked up for the mouse test in NotificationMessage and are then hidden.
    TriggerIcons[0] = FEngFindImage(PackageName, kTriggerIcon1);
    TriggerIcons[1] = FEngFindImage(PackageName, kTriggerIcon2);
    FEngHide(PackageName, kTriggerIcon1);
    FEngHide(PackageName, kTriggerIcon2);
    FEngHide(PackageName, kListModeLabel);
    // 0x1003 ^ 0x1000 is 0x3, so the customise button is off when the screen opens. This replaces
    // the mask Refresh has just sent and lasts until the next Refresh.
    gFEScreenLinks.ShowNavigationButtons(PackageName, kNavigationMask ^ kNavigationCustomize);
    SysTracePrint(SYS_TRACE_FE, "CAR SELECT: %d cars\n", List.Count);
    InputScriptSignal("carselect");
}

UIQRCarSelect::~UIQRCarSelect()
{
    const int mode = GameMode();
    // Two pairings of mode and package put the remembered car back: online play with the car lot
    // package, and the online lobby with the quick-race package.
    const bool online = (mode == GAME_MODE_ONLINE && std::strcmp(PackageName, OL_CAR_LOT_PACKAGE) == 0) ||
                        (mode == GAME_MODE_ONLINE_LOBBY && std::strcmp(PackageName, QR_CAR_SELECT_SCREEN_PACKAGE) == 0);
    if (online)
    {
        // Browsing has been changing the selection slot all along. A confirmed choice updated
        // RememberedCarKey before leaving, so it survives; backing out returns to the car of
        // entry. If that car is no longer in the garage, the slot stays as it is.
        GarageCar *car = Garage(0).FindCar(RememberedCarKey);
        if (car != nullptr)
        {
            RideInfo ride;
            car->BuildRide(0, &ride, 0);
            GarageSelection::SetSlot(RememberedCarKey, 0);
            SetGarageCar(&ride, 1, 0);
        }
    }
    if (sActive == this) sActive = nullptr;
}

void UIQRCarSelect::BuildList(uint32_t mask)
{
    int player = Player;
    List.Build(Player, mask, ListableCar, &player, true);
    if (List.Current == nullptr) return; // an empty list shows no car
    // Slot value 0 means no car is selected yet, so the car the list stands on is taken.
    if (GarageSelection::GetSlot(Player) == 0) GarageSelection::SetSlot(CurrentKey(), Player);
    List.SelectKey(GarageSelection::GetSlot(Player));
    // Written back after the search, because the stored key may belong to a car that the present
    // filter leaves out. Slot and list then name the same car again.
    GarageSelection::SetSlot(CurrentKey(), Player);
    ShowCarSelectRide(List.Current->GetRide());
}

void UIQRCarSelect::Rebuild()
{
    // Used after a change of filter, player or garage contents. It shows the car but does not
    // update texts, arrows or buttons, so the callers here finish with Refresh.
    List.Clear();
    if (CountGarageCarsForMode(Player) == 0) SetPlayerCarFilter(QR_CAR_FILTER_STOCK);
    BuildList(QR_CAR_SELECT_LIST_MASK);
}

void UIQRCarSelect::Refresh()
{
    // The hint is shown first and hidden again by the modes that have none, so nothing is left
    // over from the car before.
    FEngShow(PackageName, kHintString);
    FEngShow(PackageName, kHintIcon);
    uint32_t mask = kNavigationMask;
    const int mode = GameMode();
    const uint32_t key = CurrentKey();
    switch (mode)
    {
    case GAME_MODE_CAREER_MENUS:
        FEngHide(PackageName, kHintString);
        FEngHide(PackageName, kHintIcon);
        mask &= ~kNavigationCustomize;
        break;
    case GAME_MODE_QUICK_RACE:
        FEngSetStringLabel(PackageName, kHintString, 0xAA3CD907u);
        break;
    case GAME_MODE_MY_CARS:
        mask &= ~kNavigationCustomize;
        // A career car gets its own hint and no delete button, even if it is also among the tuned
        // cars; a tuned car that is not a career car can be deleted.
        if (IsTunedCar(0, key) || IsCareerCar(0, key))
        {
            if (IsCareerCar(0, key))
                FEngSetStringLabel(PackageName, kHintString, 0x5DA6131Bu);
            else
            {
                FEngSetStringLabel(PackageName, kHintString, 0xEFDDC126u);
                mask |= kNavigationDelete;
            }
        }
        else if (Garage(0).IsKeyInCarList(key))
        {
            FEngSetStringLabel(PackageName, kHintString, 0xC8054CE0u);
            FEngHide(PackageName, kHintString);
            FEngHide(PackageName, kHintIcon);
        }
        break;
    case GAME_MODE_ONLINE_CAR_LOT:
        FEngHide(PackageName, kHintString);
        FEngHide(PackageName, kHintIcon);
        break;
    default: break;
    }
    static const struct
    {
        int Mode;
        uint32_t Label;
    } kHeaders[] = {{2, 0x5AC1FB59u}, {4, 0xF221D7EDu}, {8, 0x087FEA07u}, {32, 0x61032CE5u}, {256, 0x61032CE5u}, {512, 0x00D5F627u}};
    // A mode without a row in the table keeps the header text that is already there.
    for (const auto &h : kHeaders)
        if (h.Mode == mode) FEngSetStringLabel(PackageName, QR_CAR_SELECT_HEADER, h.Label);

    List.ShowLogos();
    List.UpdateScrollBar();
    // With one car in the list both are true and both arrows go; on car 1 of 5 just the left one
    // does.
    const bool first = List.Position <= 1, last = List.Position >= List.Count;
    if (first)
        FEngHide(PackageName, kArrowLeft);
    else if (!ArrowLeftShown)
        FEngShow(PackageName, kArrowLeft);
    if (last)
        FEngHide(PackageName, kArrowRight);
    else if (!ArrowRightShown)
        FEngShow(PackageName, kArrowRight);
    // Remembered for the next call, so that an arrow is shown when it comes back and not again on
    // each refresh.
    ArrowLeftShown = !first;
    ArrowRightShown = !last;
    // A Blink still running is left to finish; setting Static over it would cut it short.
    for (uint32_t arrow : {kArrowLeft, kArrowRight})
        if (!FEngIsScriptRunning(PackageName, arrow, "Blink")) FEngSetScript(PackageName, arrow, "Static", false);

    FEngSetStringLabel(PackageName, kListModeLabel, kStockListLabel);
    // This comes after the mode switch and takes the customise button from a career car in
    // whatever mode allowed it.
    if (IsCareerCar(0, key))
    {
        FEngHide(PackageName, kClassString);
        FEngHide(PackageName, kClassIcon);
        mask &= ~kNavigationCustomize;
    }
    else if (mode != GAME_MODE_QUICK_RACE && mode != GAME_MODE_MY_CARS && mode != GAME_MODE_ONLINE_CAR_LOT)
    {
        FEngShow(PackageName, kClassString);
        FEngShow(PackageName, kClassIcon);
    }
    gFEScreenLinks.ShowNavigationButtons(PackageName, mask);
    List.UpdateRatingSliders();
    // The description is built just when the trace is on, as nothing else uses it.
    if (List.Current != nullptr && SysTraceOn(SYS_TRACE_FE))
    {
        char ride[256];
        SysTracePrint(SYS_TRACE_FE, "CAR SELECT: car 0x%08X (%d of %d): %s\n", key, List.Position, List.Count,
                      DescribeRide(List.Current->GetRide(), ride, sizeof(ride)));
    }
}

void UIQRCarSelect::Step(uint32_t padMessage)
{
    // The step's sound comes with the pad message (GetSoundEvent).
    if (!List.Step(padMessage)) return;
    // Reached when the list really moved; a refused step returns above and leaves the selection
    // and the display alone.
    SetGarageTurnDirection(0, padMessage);
    GarageSelection::SetSlot(CurrentKey(), Player);
    SelectableCar *car = List.Current;
    // A car of a fixed class is shown at once in a newly built stock ride. For the others no ride
    // is shown here: the logo changes and the list records the step.
    if (IsCarSelectFixedClass(car->CarType))
    {
        RideInfo ride;
        BuildCarSelectStockRide(car->GetRide().GetCarType(), &ride);
        ShowCarSelectRide(ride);
    }
    else
    {
        SetGarageSecondaryLogo(car->GetRide().GetCarType());
        List.RecordStep();
    }
    Refresh();
}

void UIQRCarSelect::SetPlayer(int player)
{
    Player = player == 1 ? 1 : 0;
    // Set before Rebuild, whose fallback to the stock filter writes to the player named here.
    gTwoPlayerSelect.ChoosingPlayer = Player;
    FEngSetStringLabelByName(PackageName, "Player_Name", Player == 0 ? kPlayerName1 : kPlayerName2);
    // Player 0 has mask 1 and player 1 mask 2, the same Player + 1 that IsOwnPort compares with.
    FEngSetPackageControlMask(PackageName, Player == 0 ? 1 : 2);
    Rebuild();
    if (List.SelectKey(GarageSelection::GetSlot(Player)))
    {
        GarageSelection::SetSlot(CurrentKey(), Player);
        ShowCarSelectRide(List.Current->GetRide());
    }
    Refresh();
    if (GameMode() == GAME_MODE_QUICK_RACE && !FEngIsPackageActive(PRESS_START_PACKAGE) &&
        gTwoPlayerSelect.PressStartShown == 0)
        FEngPushPackageEx(0x10, PRESS_START_PACKAGE, PackageName, 0xFF, nullptr);
    // PressStartShown holds back the prompt for a single call, since it is cleared here whether or
    // not the prompt was pushed.
    gTwoPlayerSelect.PressStartShown = 0;
}

void UIQRCarSelect::DeleteCurrentCar()
{
    const uint32_t key = CurrentKey();
    // Deleting is for tuned cars outside the career; stock, preset and career cars that are not
    // such records are left alone.
    if (List.Current == nullptr || !IsTunedCar(Player, key) || IsCareerCar(Player, key)) return;
    TunedCarRecord *record = Garage(Player).FindCarRecord(key);
    // The last car cannot be stepped away from, so its record is reset and the list built again
    // from the stock cars.
    if (List.Count < 2)
    {
        if (record != nullptr) record->Reset();
        SetPlayerCarFilter(QR_CAR_FILTER_STOCK);
        Rebuild();
    }
    else
    {
        SelectableCar *gone = List.Current;
        // Steps off the car before it goes, so that Current, the selection slot and the display no
        // longer depend on the node freed below. The last car steps left, the others right.
        Step(List.Position >= List.Count ? FE_PAD_LEFT : FE_PAD_RIGHT);
        if (record != nullptr) record->Reset();
        const bool before = gone->Next == List.Current;
        gone->Prev->Next = gone->Next;
        gone->Next->Prev = gone->Prev;
        delete gone;
        List.Count--;
        // After a step to the right the deleted car lay before the current one, so the position
        // drops by one: deleting car 2 of 5 steps to 3 and ends as 2 of 4. Deleting 5 of 5 steps
        // to 4, which stays right.
        if (before) List.Position--;
    }
    Refresh();
}

void UIQRCarSelect::AskTransmission()
{
    const PlayerOptions &options = GetPlayerOptionsRecord(Player);
    // This just asks. NotificationMessage stores the answer and sends QR_CAR_SELECT_MSG_CHOSEN,
    // which leads to ChooseCar. kMsgCancel has no case there, so cancelling leaves the player on
    // the car.
    ShowDialogTwoButtonF(PackageName, "", kLabelManual, kLabelAutomatic, QR_CAR_SELECT_MSG_MANUAL,
                         QR_CAR_SELECT_MSG_AUTOMATIC, kMsgCancel, options.Transmission != 0 ? 1u : 0u, "%s",
                         GetLanguageString(QR_CAR_SELECT_TRANSMISSION_LABEL));
}

void UIQRCarSelect::ShowRaceModeText(const GarageCar *car)
{
    static const struct
    {
        int Mode;
        uint32_t Label;
    } kModes[] = {{0, 0x93FDEE74u}, {1, 0xDCB9F861u}, {2, 0x35102EDFu}, {3, 0xD7162CFAu}, {4, 0xB46377BCu}, {10, 0x30DA61E1u}};
    if (car == nullptr) return;
    // A value of Word1 that is not in the table leaves the text unchanged.
    for (const auto &m : kModes)
        if (m.Mode == car->Word1) FEngSetStringLabelByName(PackageName, "RaceMode_data", m.Label);
}

bool UIQRCarSelect::IsOwnPort() const
{
    if (GameMode() != GAME_MODE_QUICK_RACE) return true;
    const uint32_t mask = MessageParameter;
    // The parameter is a mask of pads: 0 is accepted from anywhere, 1 belongs to player 0 and 2 to
    // player 1. A mask of 3, both pads together, matches neither player and is ignored.
    return mask == 0 || mask == (uint32_t)(Player + 1);
}

void UIQRCarSelect::StartRace()
{
    SysTracePrint(SYS_TRACE_FE, "CAR SELECT: start race (transmission %d)\n", GetPlayerOptionsRecord(0).Transmission);
    // SetPlayer had narrowed input to one player's pad; all of them are let in again before the
    // race is launched.
    FEngSetPackageControlMask(PackageName, 0xFF);
    LaunchRaceFromFE();
}

// After the transmission (or without asking): the online menu, the second player, or the race.
void UIQRCarSelect::ChooseCar()
{
    const int mode = GameMode();
    if (mode == GAME_MODE_ONLINE || mode == GAME_MODE_ONLINE_LOBBY)
    {
        // Without this the destructor could put the car of entry back over the choice just made.
        RememberedCarKey = CurrentKey();
        FEngSwitchPackage(PackageName, kOnlineMenu, nullptr);
    }
    else if (mode == GAME_MODE_QUICK_RACE && Player == 0)
        SetPlayer(1);
    else
        StartRace();
}

// Starts the shop on a car of the list; its car becomes the player's selected car. The screen is
// leaving: input that comes before its package goes (a press in the same frame as the one that
// started the shop) must not step the list or change the selected car under the shop.
static void EnterShopFrom(UIQRCarSelect *screen, int kind, uint32_t key)
{
    screen->Ready = 0;
    GarageSelection::SetSlot(ShopSession::EnterShop(kind, screen->PackageName, screen->Player, key), screen->Player);
}

void UIQRCarSelect::Accept()
{
    // An empty list has no car to race or change.
    if (!Ready || List.Current == nullptr) return;
    const int mode = GameMode();
    const uint32_t key = CurrentKey();
    if (mode == GAME_MODE_MY_CARS)
    {
        // Accepting here starts a shop on the car, which needs a free tuned-car record, so a full
        // garage gets a message instead.
        if (!Garage(Player).HasFreeTunedCar())
            ShowDialogOneButtonF(PackageName, "", FE_LABEL_OK, kMsgDialogOk, kMsgDialogOk, "%s",
                                 GetLanguageString(QR_CAR_SELECT_GARAGE_FULL_LABEL));
        else
            EnterShopFrom(this, 3, key);
    }
    else if (mode == GAME_MODE_ONLINE_CAR_LOT)
        return;
    else if (mode == GAME_MODE_ONLINE_LOBBY)
        ShowDialogTwoButtonF(PackageName, "", kLabelYes, kLabelNo, QR_CAR_SELECT_MSG_CONFIRM_LOBBY, kMsgLobbyNo, kMsgLobbyNo,
                             0, "%s", GetLanguageString(kConfirmLabel));
    else if (mode == GAME_MODE_ONLINE)
        ShowDialogTwoButtonF(PackageName, "", kLabelYes, kLabelNo, QR_CAR_SELECT_MSG_CONFIRM_ONLINE, kMsgOnlineNo,
                             kMsgOnlineNo, 0, "%s", GetLanguageString(kConfirmLabel));
    else
    {
        // The pad that accepted becomes this player's pad for the race. A negative port means the
        // mask named none, and the earlier setting stays.
        const int port = FEngMaskToPort(MessageParameter);
        if (port >= 0) TheFEDatabase.PlayerSettings[Player].Port = port;
        // A drag race never asks for the transmission, and the player's options can turn the
        // question off; both go straight on to ChooseCar.
        if (TheFEDatabase.GetRaceType() != RACE_KIND_DRAG && GetPlayerOptionsRecord(Player).TransmissionPrompt != 0)
            AskTransmission();
        else
            ChooseCar();
    }
    // Not reached in the car lot mode, which returns above without a sound.
    FEPlaySoundId(4);
}

void UIQRCarSelect::Customize()
{
    if (!Ready || List.Current == nullptr) return;
    const int mode = GameMode();
    const uint32_t key = CurrentKey();
    SysTracePrint(SYS_TRACE_FE, "CAR SELECT: customise car 0x%08X in game mode %d (reserved %d, career %d, free tuned slot %d)\n",
                  key, mode, IsReservedKey(Player, key) ? 1 : 0, IsCareerCar(Player, key) ? 1 : 0,
                  Garage(Player).HasFreeTunedCar() ? 1 : 0);
    // The same button does different work by mode: it deletes a tuned car in the player's own
    // cars, loads cars from the memory card in a quick race, and starts a shop in the others.
    if (mode == GAME_MODE_MY_CARS)
    {
        TheFEDatabase.Changed = 0;
        if (IsTunedCar(Player, key) && !IsCareerCar(Player, key) && !IsReservedKey(Player, key))
            ShowDialogTwoButtonF(PackageName, "", kLabelYes, kLabelNo, QR_CAR_SELECT_MSG_DELETE, kMsgCancel, kMsgCancel, 1,
                                 "%s", GetLanguageString(QR_CAR_SELECT_DELETE_LABEL));
    }
    else if (mode == GAME_MODE_ONLINE)
    {
        if (!IsReservedKey(Player, key))
        {
            // A car from the car list needs a free tuned-car record before it can enter the shop;
            // a car outside that list goes in without one.
            if (!Garage(0).IsKeyInCarList(key) || Garage(0).HasFreeTunedCar())
            {
                TheFEDatabase.Changed = 0;
                // Changed before the shop starts. The car lot package's constructor and Back both
                // return the mode to GAME_MODE_ONLINE.
                TheFEDatabase.GameMode = GAME_MODE_ONLINE_CAR_LOT;
                EnterShopFrom(this, 4, key);
            }
            else
                ShowDialogOneButtonF(PackageName, "", FE_LABEL_OK, kMsgDialogOk, kMsgDialogOk, "%s",
                                     GetLanguageString(QR_CAR_SELECT_GARAGE_FULL_LABEL));
        }
    }
    else if (mode == GAME_MODE_QUICK_RACE)
    {
        // The player's cars come from the memory card; the answer rebuilds the list.
        MemcardPending = 1;
        // The answer arrives later as a message and sets the memory-card filter through
        // SetPlayerCarFilter, so the choosing player has to be this one.
        gTwoPlayerSelect.ChoosingPlayer = Player;
        StartMemcardOperation(PackageName, PackageName, kMemcardLoadCars, nullptr, nullptr, QR_CAR_SELECT_MSG_MEMCARD_DONE,
                              QR_CAR_SELECT_MSG_MEMCARD_FAILED);
    }
    else if (!IsReservedKey(Player, key) && !IsCareerCar(Player, key) && Garage(Player).HasFreeTunedCar())
    {
        SetPlayerCarFilter(QR_CAR_FILTER_STOCK);
        TheFEDatabase.Changed = 0;
        EnterShopFrom(this, 2, key);
    }
    else
        ShowDialogOneButtonF(PackageName, "", FE_LABEL_OK, kMsgDialogOk, kMsgDialogOk, "%s",
                             GetLanguageString(QR_CAR_SELECT_GARAGE_FULL_LABEL));
    FEngPlaySound(nullptr, 8, SoundScheme);
}

void UIQRCarSelect::Back()
{
    const int mode = GameMode();
    const bool pressStartUp = FEngIsPackageActive(PRESS_START_PACKAGE);
    // Before the screen is ready back is ignored, except online or while the press-start prompt is
    // up, when it must still be possible to leave.
    if (!Ready && !pressStartUp && mode != GAME_MODE_ONLINE && mode != GAME_MODE_ONLINE_LOBBY) return;
    if (mode == GAME_MODE_MY_CARS)
        ReturnToMainMenuWithSave(PackageName); // through the save when the profile changed
    else if (mode == GAME_MODE_ONLINE || mode == GAME_MODE_ONLINE_CAR_LOT)
    {
        // Also ends the car lot mode that Customize may have set.
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        FEngSwitchPackage(PackageName, kOnlineMenu, nullptr);
    }
    else if (mode == GAME_MODE_ONLINE_LOBBY)
        FEngSwitchPackage(PackageName, kOnlineMenu, nullptr);
    else if (Player == 1)
    {
        if (mode == GAME_MODE_QUICK_RACE)
        {
            // Player 1 needs two backs: the first brings up the press-start prompt, the second,
            // with the prompt up, removes it and returns the choice to player 0. Player 0 likewise
            // gets the prompt first and leaves for the set-up flow on the second.
            if (!pressStartUp)
            {
                FEngPushPackageEx(0x10, PRESS_START_PACKAGE, PackageName, 0xFF, nullptr);
                FEPlaySoundId(5);
                // Returns here because the sound has been played already; going on would also hand
                // the screen to player 0.
                return;
            }
            FEngPopPackage(PRESS_START_PACKAGE);
        }
        SetPlayer(0);
    }
    else if (mode == GAME_MODE_QUICK_RACE && !pressStartUp)
        FEngPushPackageEx(0x10, PRESS_START_PACKAGE, PackageName, 0xFF, nullptr);
    else
        QuickRaceFlowBack(PackageName);
    FEPlaySoundId(5);
}

void UIQRCarSelect::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE: Ready = 1; return;
    case FE_PAD_ACCEPT:
    case FE_BUTTON_PRESSED:
        if (IsOwnPort()) Accept();
        return;
    case QR_CAR_SELECT_MSG_AUTOMATIC:
    case QR_CAR_SELECT_MSG_MANUAL:
        // 0 stands for automatic and 1 for manual.
        GetPlayerOptionsRecord(Player).Transmission = message == QR_CAR_SELECT_MSG_AUTOMATIC ? 0 : 1;
        FEngSendMessageToPackage(QR_CAR_SELECT_MSG_CHOSEN, PackageName);
        return;
    case QR_CAR_SELECT_MSG_CHOSEN: ChooseCar(); return;
    case QR_CAR_SELECT_MSG_CONFIRM_ONLINE:
        // Confirming online sets the mode and then goes on exactly as the lobby's confirmation
        // does.
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        [[fallthrough]];
    case QR_CAR_SELECT_MSG_CONFIRM_LOBBY:
        if (GetPlayerOptionsRecord(Player).TransmissionPrompt != 0)
            AskTransmission();
        else
        {
            RememberedCarKey = CurrentKey();
            FEngSwitchPackage(PackageName, kOnlineMenu, nullptr);
        }
        return;
    case QR_CAR_SELECT_MSG_MEMCARD_DONE:
        // The filter has to be set before the rebuild so that the list is made from the cars just
        // loaded. A failed load leaves both list and filter as they were.
        SetPlayerCarFilter(QR_CAR_FILTER_MEMCARD);
        Rebuild();
        if (List.Current != nullptr) ShowCarSelectRide(List.Current->GetRide());
        Refresh();
        MemcardPending = 0;
        return;
    case QR_CAR_SELECT_MSG_MEMCARD_FAILED: MemcardPending = 0; return;
    case QR_CAR_SELECT_MSG_DELETE: DeleteCurrentCar(); return;
    case QR_CAR_SELECT_MSG_CUSTOMIZE:
        if (IsOwnPort()) Customize();
        return;
    case FE_PAD_BACK:
    case QR_CAR_SELECT_MSG_PRESS_START_BACK:
        // Back on the pad must come from the choosing player; the press-start prompt's own back
        // message is taken without that test.
        if (message == FE_PAD_BACK && !IsOwnPort()) return;
        Back();
        return;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        if (Ready && IsOwnPort()) Step(message);
        return;
    case FE_MESSAGE_MOUSE_NEWS:
    {
        if (!Ready) return;
        for (int i = 0; i < 2; i++)
            if (TriggerIcons[i] != nullptr && FEngIsMouseClickOver(TriggerIcons[i]))
                FEngSetScript(PackageName, i == 0 ? kTriggerIcon1 : kTriggerIcon2, "Blink", true);
        int times = 0;
        // The scroll bar's result becomes a pad direction and a number of steps. These go through
        // Step one at a time, so the selection follows as it does with the pad; zero steps change
        // nothing.
        const uint32_t pad = CarSelectMouseStep(List.ScrollBar.Result, &times);
        for (int i = 0; i < times; i++) Step(pad);
        return;
    }
    case kMsgDim: FEngSetScript(PackageName, kDimmed, "DIM", true); return;
    case kMsgUndim:
    case kMsgDialogOk: FEngSetScript(PackageName, kDimmed, "UNDIM", true); return;
    case FE_MESSAGE_TICK:
        // One of three things happens in a tick: the delayed press-start prompt is pushed, a frame
        // is skipped once for player 1, or the list's hand-over is updated. The first two
        // therefore put the hand-over off to a later tick.
        if (GameMode() == GAME_MODE_QUICK_RACE && PushPressStart != 0)
        {
            FEngPushPackageEx(0x10, PRESS_START_PACKAGE, PackageName, 0xFF, nullptr);
            PushPressStart = 0;
        }
        else if (Player == 1 && SkipFrame != 0)
            SkipFrame = 0;
        else
            List.UpdateHandOver();
        return;
    default: return;
    }
}

int UIQRCarSelect::GetSoundEvent(uint32_t message, FEObject *, uint32_t parameter, FEPackage *, int suggested)
{
    // Input from the other player's pad is ignored by IsOwnPort, so it makes no sound either.
    if (GameMode() == GAME_MODE_QUICK_RACE && parameter != 0 && parameter != (uint32_t)(Player + 1)) return 0;
    // Accept plays its own sound, and a second one here would double it.
    if (message == FE_PAD_ACCEPT || message == FE_BUTTON_PRESSED) return 0;
    if (message == FE_PAD_LTRIGGER) return 6;
    if (message == FE_PAD_RTRIGGER) return 7;
    return FESoundEventNoUpDown(suggested, true);
}

MenuScreen *CreateUIQRCarSelect(const FEScreenCreateData *data)
{
    return new UIQRCarSelect(data);
}
