// The records of the in-race peer messages as the race reads and writes them:
// the race set-up of the welcome, car descriptions, car states, scores, data
// checks, driver finishes, departures and restarts. Each is a thin call over
// the race's own handlers; the readers that are told the sending racer refuse
// a record that names another racer, so the host never relays a record a
// client forged for someone else.
#include "race/online/OnlineRaceManager.h"

#include "base/BitReader.h"
#include "base/BitWriter.h"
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

void OnlineRaceManager::WriteRaceSetup(int hostRacer, BitWriter &writer)
{
    WriteRaceSettings(hostRacer, writer);
}

bool OnlineRaceManager::ReadRaceSetup(int ownRacer, int hostRacer, BitReader &reader)
{
    if (ownRacer < 0 || ownRacer >= ONLINE_MAX_RACERS || hostRacer < 0 || hostRacer >= ONLINE_MAX_RACERS ||
        hostRacer == ownRacer)
        return false;
    OnlineRaceOptions settings = RaceOptions;
    if (!ReadRaceSettings(reader, ownRacer, &settings)) return false;
    RaceOptions = settings;
    return true;
}

bool OnlineRaceManager::WriteCarDescription(int racer, BitWriter &writer)
{
    if (GetRacer(racer) == nullptr) return false;
    WriteDriverDescription(racer, writer);
    return !writer.Overflow;
}

bool OnlineRaceManager::ReadCarDescription(int racer, BitReader &reader)
{
    OnlineRacer *r = GetRacer(racer);
    DriverInfo *driver = r != nullptr ? TheRaceParameters.GetDriverInfo(racer) : nullptr;
    if (driver == nullptr || r->IsLocal || !NamesRacer(reader, racer)) return false;
    char name[ONLINE_RACER_NAME];
    return ReadDriverDescription(driver, reader, name);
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
