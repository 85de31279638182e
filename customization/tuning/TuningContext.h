#pragma once
// The one tuning context of the run: the garage car being tuned, a working ride, the live tuning
// settings of the player's car in the world, five saved tuning sets and a scratch set, the chosen
// set, where to return after tuning, and the three dyno runs of the visit.
#include "cars/ride/RideInfo.h"
#include "customization/tuning/DynoRunRecord.h"
#include "performance/TuningSettings.h"

#include <cstdint>

class CarPerformance;
class CarTuningSettings;
class GarageCar;

enum
{
    TUNING_SETS = 5,
    TUNING_NO_SET = 255,
    TUNING_RETURN_CAREER = 0,
    TUNING_RETURN_PERFORMANCE = 1,
    TUNING_RETURN_CUSTOMIZE = 2,
    TUNING_CATEGORIES = 7,
};

class TuningContext
{
  public:
    // Clears the context: no car, neutral sets, no set chosen, the dyno records cleared.
    TuningContext();
    TuningContext(const TuningContext &) = delete;
    TuningContext &operator=(const TuningContext &) = delete;

    // Starts tuning a car: the focus-loss pause is blocked, the car's five stored sets become the
    // context's (the first also the scratch set) and the car builds the working ride.
    void Begin(int player, GarageCar *car);
    // No car, player 0, no live settings, no set chosen; the focus-loss pause allowed again.
    void End();
    // Binds the live settings to the player's world car (once per tuning): the world car and the
    // working ride are rebuilt from the car, the live settings take the world car's settings and
    // the units of the options.
    void BindLiveCar();

    // Set operations; an index outside 0..4 (or 255 where it means none) does nothing.
    void SaveLiveToSet(int index);
    void LoadSetToLive(int index);
    // Writes the five sets into the car's stored ride, the chosen one from the live settings.
    void StoreSetsInCar(int chosen);
    bool IsSetChanged(int index) const;
    bool AnySetChanged() const;
    void SaveLiveToScratch();
    bool IsNoSetChosen() const { return ChosenSet == TUNING_NO_SET; }
    int GetChosenSet() const { return ChosenSet; }
    void ApplyLiveToWorkingRide();
    void RefreshLiveCar();
    // Resets one live setting; the nitrous torque takes the nitrous duration with it.
    void ResetSetting(int setting);

    void SetDynoRunActive(bool on);
    bool IsDynoRunActive() const { return DynoRunActive != 0; }
    bool IsDynoFlagClear() const { return Flags[1] == 0; }
    const char *GetDynoPackage() const { return DynoPackage; }
    void ClearDynoRecords();
    // False when the screen's time stamp is this frame's real tick; else true while tuning from
    // the garage or while the race's controlling pad is connected.
    bool CanTestDrive(int32_t screenStamp) const;

    GarageCar *Car;
    RideInfo WorkingRide;
    CarTuningSettings *LiveSettings;
    TuningSettingValues Sets[TUNING_SETS];
    TuningSettingValues Scratch;
    int32_t ChosenSet;
    int32_t ReturnTarget;
    int32_t GarageTuning;
    int32_t Player;
    const char *DynoPackage;
    uint8_t Flags[2];
    int32_t DynoRunCount;
    DynoRunRecord Current;
    DynoRunRecord Previous;
    DynoRunRecord First;
    int32_t ProfileWord;     // the profile's third word at construction
    uint8_t DynoRunActive;
    uint8_t CareerReturn;    // set when tuning leaves for the career home base

  private:
    bool IsSetIndex(int index) const { return index >= 0 && index < TUNING_SETS; }
};

extern TuningContext TheTuningContext;

// Starts tuning a garage car (an extra car with the key, else the tuned or career car) from the
// garage: online play is left first; the dyno race is launched.
void CustomizeGarageCar(int player, uint32_t carKey, int returnTarget);

// The performance of the car being tuned: the player's car in the world, else the context's working
// ride.
CarPerformance *GetTunedCarPerformance();
