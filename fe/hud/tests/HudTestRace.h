#pragma once
// A race around the demo HUD package: the flat test world with cars, a race session and player 0
// on the first car; elements are made and driven by the tests themselves.
#include "fe/hud/tests/HudTestPackage.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceSession.h"
#include "race/coordinator/UnitsOption.h"
#include "race/tests/RaceTestSupport.h"

#include <cmath>

class HudRaceTest : public racetest::RaceTest
{
  protected:
    HudTestPackage *Package = nullptr;
    Player *P1 = nullptr;
    Car *Car1 = nullptr;
    TuningRecord Tuning;

    void SetUp() override
    {
        RaceTest::SetUp();
        Package = new HudTestPackage;
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        RaceSessionCreate();
        Car1 = AddCar(1, DRIVER_KIND_HUMAN, 0.0f, 0.0f, CONTROLLER_KIND_REAL);
        ASSERT_NE(Car1, nullptr);
        Tuning = *Car1->Tuning;
        Car1->Tuning = &Tuning;
        P1 = new Player(0, 0);
        P1->AttachCar(Car1);
    }

    void TearDown() override
    {
        while (gPlayerCount > 0) delete gPlayers[gPlayerCount - 1];
        RaceSessionDestroy();
        delete Package;
        RaceTest::TearDown();
    }

    // The racer of player 0's car (null before the race made its racers).
    RacingCar *Racer() const { return Car1->Racing; }

    // Adds `others` computer cars and makes the race's racers, waiting for the start; the racers
    // are then placed by PlaceRacers.
    void MakeRacers(int others)
    {
        for (int i = 0; i < others; i++) AddCar(2 + i, DRIVER_KIND_RACER, 20.0f * (i + 1), 0.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        TheRace->Start(RACE_STAGE_NONE);
    }

    // Puts the player's racer at a 1-based position among the racers (the others keep their order).
    void PlacePlayer(int position)
    {
        RacingCar *own = Racer();
        RacingCar *others[RACE_MAX_RACERS];
        int n = 0;
        for (int i = 0; i < TheRace->RacerCount; i++)
            if (TheRace->Order[i] != own) others[n++] = TheRace->Order[i];
        for (int i = 0, k = 0; i < TheRace->RacerCount; i++)
        {
            TheRace->Order[i] = i == position - 1 ? own : others[k++];
            TheRace->Order[i]->Position = (int8_t)(i + 1);
        }
    }

    static FEObject *Object(const char *name) { return HudTestPackage::Object(name); }
    static std::string Text(const FEObject *o) { return HudTestPackage::Text(o); }
};

// An object's rotation about the screen's axis, in degrees (0..360).
inline float HudRotationDegrees(const FEObject *o)
{
    const float *q = o->PropFloats(FE_PROP_ROTATION, 4);
    if (q == nullptr) return 0.0f;
    float a = 2.0f * std::atan2(q[2], q[3]) * 57.29578f;
    if (a < 0.0f) a += 360.0f;
    return a;
}
