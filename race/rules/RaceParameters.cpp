/*
 * Holds the global race set-up and the driver array it points at, keeps the list of drivers and
 * passes both through a snapshot stream. AddDriver and RemoveDriver keep the records packed from
 * index 0 and the counts by kind in step, so the lookups scan just the first NumDrivers entries.
 * SetDefaults must run before any driver call because it sets the Drivers pointer; the global's
 * initializer sees to that. The performance model gets a function that reads the live set-up
 * whenever it is called, not a copy of the flags.
 */
#include "race/rules/RaceParameters.h"

#include "base/SnapshotStream.h"
#include "cars/ride/DriverInfo.h"
#include "performance/PerformanceLinks.h"

#include <cstring>

DriverInfo TheRaceDrivers[RACE_MAX_DRIVERS];
// Only the pointer to the driver array is copied here, so any copy of this record shares the same
// drivers.
RaceParameters TheRaceParameters = [] {
    RaceParameters p;
    p.SetDefaults();
    return p;
}();

void RaceParameters::SetDefaults()
{
    // Works only while the members are plain data; one with its own constructor or owned memory
    // would be corrupted. It has to come first, since it also wipes the fields set below.
    memset(static_cast<void *>(this), 0, sizeof(*this));
    NumRacers = 1;
    RaceKind = 1;
    EventId = -1;
    TrackNumber = 2000;
    TrafficLevel = 3;
    LapCount = 2;
    NumPlayers = 1;
    OpponentCount = 7;
    FinishTimeout = 30.0f;
    EarnedNitrous = 1;
    DriftOpponents = 1;
    // Zero cannot stand for "none" here, because 0 is a usable port and a usable driver id.
    PlayerPorts[0] = PlayerPorts[1] = -1;
    FloatAfterPorts = 1.0f;
    CatchUp = 1;
    PlayerScales[0] = PlayerScales[1] = 1.0f;
    IntAfterScales = 3;
    PlayerDriverIds[0] = PlayerDriverIds[1] = -1;
    // The memset has just nulled this pointer, and the driver methods use it unchecked.
    Drivers = TheRaceDrivers;
}

bool RaceParameters::AddDriver(const DriverInfo &driver)
{
    // A full array refuses the driver before it can take a player slot that
    // would name a record that does not exist.
    if (NumDrivers >= RACE_MAX_DRIVERS)
        return false;
    // Remote humans take no player slot. A third local human finds none free but is still added to
    // the array.
    if (driver.GetKind() == RACE_DRIVER_HUMAN && !driver.IsRemote())
    {
        for (int32_t &id : PlayerDriverIds)
        {
            if (id == -1)
            {
                id = driver.GetId();
                break;
            }
        }
    }
    Drivers[NumDrivers].CopyFrom(driver);
    NumDrivers++;
    // Traffic drivers raise NumDrivers only; they have no count of their own.
    if (driver.GetKind() == RACE_DRIVER_HUMAN)
        NumHumanDrivers++;
    else if (driver.GetKind() == RACE_DRIVER_COMPUTER)
        NumComputerDrivers++;
    if (driver.IsRemote())
    {
        if (driver.GetKind() == RACE_DRIVER_HUMAN)
            RemoteHumanCount++;
        else if (driver.GetKind() == RACE_DRIVER_COMPUTER)
            RemoteComputerCount++;
    }
    return true;
}

void RaceParameters::RemoveDriver(int id)
{
    for (int i = 0; i < NumDrivers; i++)
    {
        if (Drivers[i].GetId() != id)
            continue;
        // A reference into the array, so the counts must be lowered before the shift below
        // overwrites this record with the next one.
        const DriverInfo &gone = Drivers[i];
        if (gone.GetKind() == RACE_DRIVER_HUMAN)
            NumHumanDrivers--;
        else if (gone.GetKind() == RACE_DRIVER_COMPUTER)
            NumComputerDrivers--;
        if (gone.IsRemote())
        {
            if (gone.GetKind() == RACE_DRIVER_HUMAN)
                RemoteHumanCount--;
            else if (gone.GetKind() == RACE_DRIVER_COMPUTER)
                RemoteComputerCount--;
        }
        NumDrivers--;
        // Removing index 1 of 4 lowers the count to 3, then copies 2 to 1 and 3 to 2. The order of
        // the rest is kept and the last read stays within the old records.
        for (int j = i; j < NumDrivers; j++)
            Drivers[j].CopyFrom(Drivers[j + 1]);
        return;
    }
}

// The records are not erased; with the count at 0 the lookups no longer reach them and AddDriver
// copies over them.
void RaceParameters::ClearDrivers()
{
    NumDrivers = NumHumanDrivers = NumComputerDrivers = 0;
    RemoteHumanCount = RemoteComputerCount = 0;
    PlayerDriverIds[0] = PlayerDriverIds[1] = -1;
    for (RaceRacerLoad &load : RacerLoads)
        load = RaceRacerLoad{};
}

// The pointer names a slot, not a driver: after RemoveDriver shifts the array, the same pointer
// can show someone else.
DriverInfo *RaceParameters::GetDriverInfo(int index) const
{
    return index >= 0 && index < NumDrivers ? &Drivers[index] : nullptr;
}

DriverInfo *RaceParameters::FindDriver(int id) const
{
    for (int i = 0; i < NumDrivers; i++)
    {
        if (Drivers[i].GetId() == id)
            return &Drivers[i];
    }
    return nullptr;
}

int RaceParameters::GetPlayerDriverId(int player) const
{
    return player == 0 || player == 1 ? PlayerDriverIds[player] : -1;
}

DriverInfo *RaceParameters::GetPlayerDriverInfo(int player) const
{
    const int id = GetPlayerDriverId(player);
    return id >= 0 ? FindDriver(id) : nullptr;
}

bool RaceParameters::SkipsIntroScene() const
{
    // Zero laps alone is not enough: a get-away with no laps answers false.
    return GameMode == RACE_MODE_FREE_ROAM || (GameMode == RACE_MODE_RACE && LapCount == 0);
}

// A signed field kept in fewer bytes than it has.
static void Narrow(SnapshotStream *stream, int32_t *field, int storedBytes)
{
    // A signed byte holds -128 to 127, so fields stored in one must stay in that range.
    // TrackNumber takes two because its default of 2000 would not fit.
    stream->Bytes(field, storedBytes, 4, true);
}

void RaceParameters::DoSnapshot(SnapshotStream *stream)
{
    // The order and widths of these calls are the stored layout; changing either makes existing
    // snapshots unreadable. A field not passed to the stream keeps its present value on loading.
    stream->BeginBlock("RaceParameters");
    Narrow(stream, &TrackNumber, 2);
    Narrow(stream, &Direction, 1);
    Narrow(stream, &TrafficLevel, 1);
    Narrow(stream, &GameMode, 1);
    Narrow(stream, &PointToPoint, 1);
    stream->Value32(&RollingStart);
    Narrow(stream, &LapCount, 1);
    Narrow(stream, &NumPlayers, 1);
    Narrow(stream, &OpponentCount, 1);
    Narrow(stream, &RemoteHumanCount, 1);
    Narrow(stream, &RemoteComputerCount, 1);
    stream->Value8(&LocalRacerNumber);
    stream->Value8(&ByteAfterRacerNumber);
    stream->Bytes(&LaunchFlag, 1);
    stream->Bytes(&FinishLineKey, 4);
    stream->Bytes(&DragRace, 1);
    stream->Bytes(&DriftTypeRace, 1);
    for (int i = 2; i < 6; i++)
        stream->Bytes(&RaceKindFlags[i], 1);
    stream->Bytes(&PlayerPorts[0], 4);
    stream->Bytes(&PlayerPorts[1], 4);
    stream->Value32(&FloatAfterPorts);
    Narrow(stream, &AiSkill, 1);
    Narrow(stream, &CatchUp, 1);
    stream->Value32(&PlayerScales[0]);
    stream->Value32(&PlayerScales[1]);
    Narrow(stream, &IntAfterScales, 1);
    stream->Bytes(&PlayerDriverIds[0], 4);
    stream->Bytes(&PlayerDriverIds[1], 4);
    // Goes through a local so that a bad count, such as 23, never reaches NumDrivers, which the
    // loops over the array trust. The block is closed on that path too.
    int32_t count = NumDrivers;
    stream->Value32(&count);
    if (count < 0 || count > RACE_MAX_DRIVERS)
    {
        stream->Fail();
        stream->EndBlock();
        return;
    }
    NumDrivers = count;
    for (int i = 0; i < NumDrivers; i++)
        Drivers[i].DoSnapshot(stream);
    stream->EndBlock();
}

// The drag flag, the drift flag and the short-track flag byte as the
// performance model's race-kind flags.
static int RaceKindFlagsLink()
{
    const RaceParameters &r = TheRaceParameters;
    int flags = 0;
    if (r.IsDragRace()) flags |= PERFORMANCE_RACE_DRAG;
    if (r.IsDriftRace()) flags |= PERFORMANCE_RACE_DRIFT;
    if (r.IsShortTrackRace()) flags |= PERFORMANCE_RACE_SHORT_TRACK;
    return flags;
}

void InstallRacePerformanceLinks()
{
    gPerformanceLinks.GetRaceKindFlags = RaceKindFlagsLink;
}
