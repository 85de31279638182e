/*
 * Holds the one global race set-up record and the driver list it owns. AddDriver stores heap
 * copies packed from index 0, the two lookups hand out pointers into that list, and ClearDrivers
 * frees the copies, so a pointer obtained earlier dangles after ClearDrivers or SetDefaults.
 */
#include "race/RaceParameters.h"

#include "cars/DriverInfo.h"

// The three values fill NumRacers, RaceKind and EventId; the other fields take their in-class
// initialisers.
RaceParameters TheRaceParameters = {1, 1, -1};

void RaceParameters::SetDefaults()
{
    NumRacers = 1;
    RaceKind = 1;
    EventId = -1;
    TrackNumber = 0;
    OptionWords[0] = OptionWords[1] = OptionWords[2] = 0;
    Started = TrackOption = Laps = Direction = 0;
    RaceFlags[0] = RaceFlags[1] = 0;
    ModeValue = SecondModeValue = ThirdModeWord = 0;
    GameMode = 1;
    NumPlayers = 1;
    DragRace = DriftTypeRace = PerformanceTuning = 0;
    for (uint8_t &flag : RaceKindFlags)
        flag = 0;
    AiSkill = 0;
    ClearDrivers();
}

bool RaceParameters::AddDriver(const DriverInfo &driver)
{
    if (NumDrivers >= RACE_MAX_DRIVERS)
        return false;
    Drivers[NumDrivers++] = new DriverInfo(driver);
    if (driver.GetKind() == RACE_DRIVER_HUMAN)
        NumHumanDrivers++;
    else if (driver.GetKind() == RACE_DRIVER_COMPUTER)
        NumComputerDrivers++;
    return true;
}

DriverInfo *RaceParameters::GetDriverInfo(int index) const
{
    return index >= 0 && index < NumDrivers ? Drivers[index] : nullptr;
}

DriverInfo *RaceParameters::GetPlayerDriverInfo(int player) const
{
    int n = 0;
    for (int i = 0; i < NumDrivers; i++)
    {
        // n advances only on human drivers, so with kinds human, computer, human, player 1 gets
        // the driver at index 2.
        if (Drivers[i]->GetKind() == RACE_DRIVER_HUMAN && n++ == player)
            return Drivers[i];
    }
    return nullptr;
}

void RaceParameters::ClearDrivers()
{
    for (int i = 0; i < NumDrivers; i++)
    {
        delete Drivers[i];
        Drivers[i] = nullptr;
    }
    NumDrivers = NumHumanDrivers = NumComputerDrivers = 0;
    for (RaceRacerLoad &load : RacerLoads)
        load = RaceRacerLoad{};
}

bool RaceParameters::SkipsIntroNIS() const
{
    return RaceKind == 0;
}
