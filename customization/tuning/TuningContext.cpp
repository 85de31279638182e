/*
 * Carries the state of one tuning visit between the garage car's stored ride, the car in the world
 * and the tuning screens. Begin copies the stored sets and builds the working ride, and
 * BindLiveCar later points LiveSettings into the world car's ride. From then on slider edits live
 * there until they are copied to a set, to the scratch set or to the working ride. Only
 * StoreSetsInCar writes back to the garage car. End drops the live pointer, which lets the next
 * visit bind again.
 */
#include "customization/tuning/TuningContext.h"

#include "cars/garage/GarageCar.h"
#include "cars/garage/PlayerGarage.h"
#include "customization/tuning/TuningLinks.h"
#include "feng/FEDatabase.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/world/PlayerWorldCar.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/coordinator/UnitsOption.h"
#include "input/JoystickPort.h"
#include "runstate/FrameClock.h"

#include <cstring>

TuningContext TheTuningContext;

enum
{
    MENU_STATE_TUNING = 3,
};

void DynoRunRecord::Clear()
{
    // The record is cleared as raw bytes, so it must stay plain data with no virtual methods or
    // owning members. The zeroed Times[0] makes HasRun false.
    memset(this, 0, sizeof(*this));
}

bool DynoRunRecord::HasRun() const
{
    // Two values mean that there is no run: the 0 left by Clear and the explicit DYNO_NO_RUN_TIME.
    return Times[0] != 0 && Times[0] != DYNO_NO_RUN_TIME;
}

// The profile's third word is read when tuning starts: the context is built before the database
// it would copy from.
TuningContext::TuningContext()
    : Car(nullptr), LiveSettings(nullptr), ChosenSet(TUNING_NO_SET), ReturnTarget(TUNING_RETURN_CAREER),
      GarageTuning(0), Player(0), DynoPackage("UI_PerformanceDyno_MAIN.fng"), DynoRunCount(0), ProfileWord(0),
      DynoRunActive(0), CareerReturn(0)
{
    WorkingRide.Init(-1, 0, 0, 0);
    for (TuningSettingValues &set : Sets)
        set.Reset();
    Scratch.Reset();
    Flags[0] = Flags[1] = 0;
    ClearDynoRecords();
}

void TuningContext::Begin(int player, GarageCar *car)
{
    gTuningLinks.SetFocusPauseBlocked(true);
    Car = car;
    Player = player;
    // Read from profile 0 whichever player is tuning. It is the word LeaveToRace writes for player
    // 0.
    ProfileWord = TheFEDatabase.Profiles[0].Words1To8[2];
    // Without a car the sets and the working ride keep what they held before.
    if (car == nullptr)
        return;
    const StoredRide *stored = car->GetStoredRide();
    if (stored != nullptr)
    {
        for (int i = 0; i < TUNING_SETS; i++)
            Sets[i] = stored->TuningSets[i];
        Scratch = Sets[0];
    }
    car->BuildRide(player, &WorkingRide, 0);
}

void TuningContext::End()
{
    // The return target and the dyno-run flag are left alone; LeaveTuning reads the first before
    // this call and clears the second after it.
    Car = nullptr;
    Player = 0;
    LiveSettings = nullptr;
    ChosenSet = TUNING_NO_SET;
    gTuningLinks.SetFocusPauseBlocked(false);
}

void TuningContext::BindLiveCar()
{
    // A non-null LiveSettings marks the binding as done. While the world car or its ride does not
    // exist yet nothing is changed, so the call can simply be repeated later.
    if (LiveSettings != nullptr || Car == nullptr)
        return;
    ::Car *worldCar = GetPlayerWorldCar(Player);
    if (worldCar == nullptr || worldCar->Ride == nullptr)
        return;
    // The world car's ride is rebuilt before the pointer to its settings is taken, so LiveSettings
    // refers to the finished ride. The pointer is borrowed and must not be used once that ride is
    // gone.
    Car->BuildRide(Player, worldCar->Ride, 0);
    Car->BuildRide(Player, &WorkingRide, ChosenSet);
    LiveSettings = &worldCar->Ride->GetPerformance().GetTuningSettings();
    LiveSettings->SetUnits(UseMetricUnits() ? TUNING_UNITS_METRIC : 0);
}

void TuningContext::SaveLiveToSet(int index)
{
    if (Car == nullptr || LiveSettings == nullptr || !IsSetIndex(index))
        return;
    // This changes the context's copy only; the garage car keeps its old set until StoreSetsInCar.
    Sets[index] = LiveSettings->GetSliders();
}

void TuningContext::LoadSetToLive(int index)
{
    if (Car == nullptr || LiveSettings == nullptr || !IsSetIndex(index))
        return;
    // GetSliders gives a reference, so the assignment overwrites the sliders of the world car
    // itself.
    LiveSettings->GetSliders() = Sets[index];
}

void TuningContext::StoreSetsInCar(int chosen)
{
    StoredRide *stored = Car != nullptr ? Car->GetStoredRide() : nullptr;
    if (stored == nullptr || (!IsSetIndex(chosen) && chosen != TUNING_NO_SET))
        return;
    // With chosen = 2 and live settings bound, set 2 comes from the live sliders and the other
    // four from Sets. With TUNING_NO_SET no index matches and all five come from Sets.
    for (int i = 0; i < TUNING_SETS; i++)
        stored->TuningSets[i] = i == chosen && LiveSettings != nullptr ? LiveSettings->GetSliders() : Sets[i];
}

bool TuningContext::IsSetChanged(int index) const
{
    const StoredRide *stored = Car != nullptr ? Car->GetStoredRide() : nullptr;
    if (stored == nullptr || LiveSettings == nullptr || !IsSetIndex(index))
        return false;
    // Compares the car's stored set with the live sliders, not with the context's copy in Sets.
    return !stored->TuningSets[index].IsEqual(LiveSettings->GetSliders());
}

bool TuningContext::AnySetChanged() const
{
    // There are two kinds of change: live edits of the chosen set, and sets already saved in the
    // context but not yet stored in the car. With no set chosen the first test is false and the
    // loop decides.
    if (IsSetChanged(ChosenSet))
        return true;
    const StoredRide *stored = Car != nullptr ? Car->GetStoredRide() : nullptr;
    if (stored == nullptr)
        return false;
    for (int i = 0; i < TUNING_SETS; i++)
    {
        if (!Sets[i].IsEqual(stored->TuningSets[i]))
            return true;
    }
    return false;
}

void TuningContext::SaveLiveToScratch()
{
    // Without live settings the scratch set ends up neutral instead of keeping old values.
    Scratch.Reset();
    if (LiveSettings != nullptr)
        Scratch = LiveSettings->GetSliders();
}

void TuningContext::ApplyLiveToWorkingRide()
{
    if (LiveSettings == nullptr)
        return;
    WorkingRide.GetPerformance().GetTuningSettings().GetSliders() = LiveSettings->GetSliders();
    // Copying the sliders alone does not refresh the ride's performance, so it is updated here
    // before the rating bars read it.
    WorkingRide.UpdatePerformance(false, 1, 1, 1);
}

void TuningContext::RefreshLiveCar()
{
    if (::Car *worldCar = GetPlayerWorldCar(Player))
        worldCar->RefreshFromRideInfo(true);
}

void TuningContext::ResetSetting(int setting)
{
    if (LiveSettings == nullptr || setting < 0 || setting >= TUNING_SETTING_COUNT)
        return;
    // The record already holds the sliders' edits: each setting goes back by itself (applying every
    // slider again would take the edited values for the base ones).
    LiveSettings->ResetSetting(setting);
    if (setting == TUNING_SETTING_NITROUS_TORQUE)
        LiveSettings->ResetSetting(TUNING_SETTING_NITROUS_DURATION);
}

void TuningContext::SetDynoRunActive(bool on)
{
    gTuningLinks.SetFocusPauseBlocked(on);
    DynoRunActive = on ? 1 : 0;
}

void TuningContext::ClearDynoRecords()
{
    DynoRunCount = 0;
    Current.Clear();
    Previous.Clear();
    First.Clear();
}

bool TuningContext::CanTestDrive(int32_t screenStamp) const
{
    if (screenStamp == TheFrameClock.RealTickCount)
        return false;
    if (GarageTuning != 0)
        return true;
    // Without a coordinator port 0 is asked.
    const int port = TheRaceCoordinator != nullptr ? TheRaceCoordinator->ControllingPort : 0;
    return IsJoystickConnected(port);
}

CarPerformance *GetTunedCarPerformance()
{
    TuningContext &context = TheTuningContext;
    ::Car *car = GetPlayerWorldCar(context.Player);
    // The world car is looked up on each call, so this works before BindLiveCar and falls back
    // while the car has no ride.
    if (car != nullptr && car->Ride != nullptr)
        return &car->Ride->GetPerformance();
    return &context.WorkingRide.GetPerformance();
}

void CustomizeGarageCar(int player, uint32_t carKey, int returnTarget)
{
    if (TheOnlineRaceManager.IsOnline())
    {
        TheFEDatabase.SetMenuState(MENU_STATE_TUNING);
        gTuningLinks.LobbyShutdown(1);
        TheOnlineRaceManager.Stop();
    }
    TuningContext &context = TheTuningContext;
    // Begin does not touch the return target, so it can be set ahead of it.
    context.ReturnTarget = returnTarget;
    context.ClearDynoRecords();
    context.GarageTuning = 1;
    GarageCar *car = nullptr;
    // Any other player number leaves the car null. Begin then binds nothing, and
    // GetDynoTuningScreen names no screen.
    if (player == 0 || player == 1)
    {
        PlayerGarage &garage = TheFEDatabase.Profiles[player].Garage;
        car = garage.FindExtraCar(carKey);
        if (car == nullptr)
            car = garage.FindCarRecord(carKey);
    }
    context.Begin(player, car);
    // The car is held on the dyno until the menus put it on the road; the menus come once the
    // dyno is ready.
    context.SetDynoRunActive(true);
    // GetDynoTuningScreen needs this flag at 0 besides a car and an active dyno run, so all three
    // are in place before the race is launched.
    context.Flags[0] = 0;
    gTuningLinks.LaunchDynoRace(1);
}
