// STAND-IN: see the header.
#include "ai/traffic/RandomEncounterManager.h"

#include "base/SnapshotStream.h"
#include "race/world/Car.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceRuleLinks.h"
#include "race/world/World.h"

RandomEncounterManager TheRandomEncounterManager;

static bool TwoPlayersAlone()
{
    return TheRaceParameters.NumPlayers == 2 && TheRaceParameters.OpponentCount == 0;
}

void RandomEncounterManager::Reset()
{
    for (RandomEncounterSlot &s : Slots)
    {
        s.Ride = RideInfo();
        s.LoadHandle = 0;
        s.LoadStamp = 0;
    }
    for (RandomEncounterEntry &e : Entries)
        e.Stamp = 0;
    State = ENCOUNTER_NONE;
    Prepare();
}

void RandomEncounterManager::Prepare()
{
    OpponentCount = 1;
    LoadingIndex = 0;
    for (RandomEncounterEntry &e : Entries)
    {
        e.Side = 0;
        e.Stamp = 0;
        e.Engaged = 0;
        e.TheCar = nullptr;
    }
}

void RandomEncounterManager::Update()
{
    switch (State)
    {
    case ENCOUNTER_NONE:
        Prepare();
        State = ENCOUNTER_POLL_CAREER;
        break;
    case ENCOUNTER_DEACTIVATE_OPPONENT:
        // No opponent car was placed: nothing to wait for.
        State = ENCOUNTER_NONE;
        break;
    default:
        break;
    }
}

void RandomEncounterManager::StartRace()
{
    State = ENCOUNTER_RACING;
    if (TwoPlayersAlone()) OpponentCount = 7;
}

void RandomEncounterManager::EndRace()
{
    State = TwoPlayersAlone() ? ENCOUNTER_NONE : ENCOUNTER_DEACTIVATE_OPPONENT;
}

void RandomEncounterManager::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("RandomEncounterManager");
    stream->Bytes(&State, 1, 4, true);
    stream->Bytes(&OpponentCount, 1, 4, true);
    stream->Bytes(&LoadingIndex, 4);
    for (RandomEncounterEntry &e : Entries)
    {
        stream->Bytes(&e.Side, 1, 4, true);
        float stamp = (float)e.Stamp;
        stream->Value32(&stamp);
        e.Stamp = (int32_t)stamp;
        stream->Value8(&e.Engaged);
        World::SnapshotCarRef(stream, &e.TheCar);
    }
    for (RandomEncounterSlot &s : Slots)
    {
        s.Ride.DoSnapshot(stream);
        stream->Value32(&s.LoadStamp);
    }
    stream->EndBlock();
    if (stream->IsReading() && (State < ENCOUNTER_NONE || State > ENCOUNTER_DEACTIVATE_OPPONENT))
    {
        stream->Fail();
        State = ENCOUNTER_NONE;
    }
}

void InstallRandomEncounterLinks()
{
    RaceRuleLinks &l = gRaceRuleLinks;
    l.ResetEncounters = [] { TheRandomEncounterManager.Reset(); };
    l.UpdateEncounters = [] { TheRandomEncounterManager.Update(); };
    l.EncountersToGetAway = [] { TheRandomEncounterManager.StartRace(); };
    l.EncountersToFreeRoam = [] { TheRandomEncounterManager.EndRace(); };
    l.SnapshotEncounters = [](SnapshotStream *stream) { TheRandomEncounterManager.DoSnapshot(stream); };
}
