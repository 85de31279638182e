// What the race-rule tests share: a world of racers on a looped track of
// 1000 m whose track positions the test sets by hand, and the race's own step.
#pragma once

#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/tests/RaceTestSupport.h"
#include "world/paths/TrackPathManager.h"

namespace racetest
{

class RaceRulesTest : public RaceTest
{
  protected:
    uint8_t SavedLooped = 0;
    float SavedLength = 0.0f;
    float SavedHalf = 0.0f;
    int NextX = 0;

    void SetUp() override
    {
        RaceTest::SetUp();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        SavedLooped = TheTrackPathManager.IsLooped;
        SavedLength = TheTrackPathManager.TrackLength;
        SavedHalf = TheTrackPathManager.HalfTrackLength;
        TheTrackPathManager.IsLooped = 1;
        TheTrackPathManager.TrackLength = 1000.0f;
        TheTrackPathManager.HalfTrackLength = 500.0f;
        gWorldTime.TimeStep = 1.0f / 60.0f;
    }

    void TearDown() override
    {
        delete TheRace;
        TheTrackPathManager.IsLooped = SavedLooped;
        TheTrackPathManager.TrackLength = SavedLength;
        TheTrackPathManager.HalfTrackLength = SavedHalf;
        TheRaceParameters.SetDefaults();
        RaceTest::TearDown();
    }

    // A racer's car at a track percentage, 20 m from the one before.
    Car *AddRacer(int kind, float percent)
    {
        const int id = NextX;
        Car *car = AddCar(id, kind, 20.0f * (float)NextX++, 0.0f,
                          kind == DRIVER_KIND_HUMAN ? CONTROLLER_KIND_REAL : CONTROLLER_KIND_RACE_CAR);
        GetWorld()->RebuildCarArray();
        Move(car, percent);
        return car;
    }

  public:
    static void Move(Car *car, float percent) { car->RoadPosition.Fraction = percent * 0.01f; }

  protected:
    // The race made over the world's cars, waiting for its start.
    Race *MakeRace()
    {
        Race *race = new Race;
        race->Start(RACE_STAGE_NONE);
        return race;
    }

  public:
    // The race's step, then the clock's.
    static void Tick(float dt = 1.0f / 60.0f)
    {
        TheRace->Update();
        AdvanceWorldClock(dt);
    }
};

} // namespace racetest
