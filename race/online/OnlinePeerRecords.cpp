// The records of the in-race peer messages as the race reads and writes them:
// the race set-up of the welcome, car descriptions, car states, scores, data
// checks, driver finishes, departures and restarts. Each is a thin call over
// the race's own handlers; the readers that are told the sending racer refuse
// a record that names another racer, so the host never relays a record a
// client forged for someone else.
#include "race/online/OnlineRaceManager.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "cars/ride/DriverInfo.h"
#include "race/online/OnlineCarState.h"
#include "race/rules/RaceParameters.h"

// True when the record's leading 8-bit racer number is the sender's (any racer for -1).
static bool NamesRacer(const BitReader &reader, int fromRacer)
{
    BitReader peek = reader;
    uint32_t racer;
    if (!peek.ReadBits(&racer, 8)) return false;
    return fromRacer < 0 || (int)racer == fromRacer;
}

// The welcome's set-up: the race settings and the rematch seed every machine deals the grid from.
void OnlineRaceManager::WriteRaceSetup(int hostRacer, BitWriter &writer)
{
    // The host's racer takes the number the session gave it.
    if (LocalRacer == nullptr || LocalRacer->DriverIndex != hostRacer) SetLocalSlot(hostRacer);
    WriteRaceSettings(hostRacer, writer);
    writer.WriteBits((uint32_t)RematchSeed, 32);
}

bool OnlineRaceManager::ReadRaceSetup(int ownRacer, int hostRacer, BitReader &reader)
{
    if (ownRacer < 0 || ownRacer >= ONLINE_MAX_RACERS || hostRacer < 0 || hostRacer >= ONLINE_MAX_RACERS ||
        hostRacer == ownRacer)
        return false;
    OnlineRaceOptions settings = RaceOptions;
    uint32_t seed;
    if (!ReadRaceSettings(reader, ownRacer, &settings) || !reader.ReadBits(&seed, 32)) return false;
    RaceOptions = settings;
    RematchSeed = (int32_t)seed;
    return true;
}

bool OnlineRaceManager::WriteCarDescription(int racer, BitWriter &writer)
{
    if (GetRacer(racer) == nullptr) return false;
    WriteDriverDescription(racer, writer);
    return !writer.Overflow;
}

// A peer's driver and car: a racer number met for the first time brings a
// remote driver into the race parameters (under the racer number as its id)
// and a racer with the name that follows; a known one is described again.
bool OnlineRaceManager::ReadCarDescription(int racer, BitReader &reader)
{
    if (racer < 0 || racer >= ONLINE_MAX_RACERS || !NamesRacer(reader, racer)) return false;
    const OnlineRacer *r = GetRacer(racer);
    if (r != nullptr && r->IsLocal) return false;
    RaceParameters &p = TheRaceParameters;
    DriverInfo *known = p.FindDriver(racer);
    if (known != nullptr && known->GetKind() == RACE_DRIVER_HUMAN && !known->IsRemote()) return false;
    DriverInfo added(racer, RACE_DRIVER_HUMAN, nullptr, "", 0, 0);
    added.SetRemote(true);
    DriverInfo *driver = known != nullptr ? known : &added;
    char name[ONLINE_RACER_NAME + 1] = {};
    if (!ReadDriverDescription(driver, reader, name)) return false;
    if (known == nullptr && !p.AddDriver(added)) return false;
    return AddOrUpdateRacer(racer, false, name) != nullptr;
}

bool OnlineRaceManager::ApplyCarState(int racer, BitReader &reader, float worldTime, int mask)
{
    if (GetRacer(racer) == nullptr) return false;
    ReceiveCarState(racer, reader, worldTime, mask);
    return !reader.Failed;
}

bool OnlineRaceManager::ReadScore(BitReader &reader, int fromRacer)
{
    if (!NamesRacer(reader, fromRacer)) return false;
    OnStyleReport(reader);
    return !reader.Failed;
}

bool OnlineRaceManager::ReadDataCrc(BitReader &reader, int fromRacer)
{
    if (!NamesRacer(reader, fromRacer)) return false;
    OnDigest(reader);
    return !reader.Failed;
}

bool OnlineRaceManager::ReadDriverFinish(BitReader &reader, int fromRacer)
{
    if (!NamesRacer(reader, fromRacer)) return false;
    OnDriverFinish(reader);
    return !reader.Failed;
}

void OnlineRaceManager::RacerLeft(int racer, bool closed)
{
    if (GetRacer(racer) == nullptr) return;
    OnRacerLeft(racer, closed);
}

void OnlineRaceManager::RestartRacer(int racer)
{
    OnlineRacer *r = GetRacer(racer);
    if (r == nullptr) return;
    r->SetState(1);
    r->LastStamp = -1.0f;
}
