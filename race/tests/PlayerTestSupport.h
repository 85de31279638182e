// What the player tests share: a race test with the HUD's and the scene
// director's race links, a race session and a coordinator; the players made
// by a test are destroyed with it.
#pragma once
#include "anim/SceneDirector.h"
#include "fe/hud/HudRaceLinks.h"
#include "fe/race/postrace/PostRaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceSession.h"
#include "race/tests/RaceTestSupport.h"

namespace racetest
{
class PlayerRaceTest : public RaceTest
{
  protected:
    RaceCoordinator *Rc = nullptr;
    Player *P1 = nullptr;
    Car *Car1 = nullptr;

    void SetUp() override
    {
        RaceTest::SetUp();
        ResetRaceLinks();
        InstallHudRaceLinks();
        InstallPostRaceLinks();
        InstallAnimRaceLinks();
        TheSceneDirector.Reset();
        TheRaceParameters.NumPlayers = 1;
        RaceSessionCreate();
        Rc = new RaceCoordinator;
        TheRaceCoordinator = Rc;
    }

    void TearDown() override
    {
        while (gPlayerCount > 0) delete gPlayers[gPlayerCount - 1];
        delete Rc;
        TheRaceCoordinator = nullptr;
        RaceSessionDestroy();
        ResetRaceLinks();
        RaceTest::TearDown();
    }

    // The player 0 on the car.
    void AttachPlayer(Car *car)
    {
        Car1 = car;
        P1 = new Player(0, 0);
        P1->AttachCar(car);
    }
};
} // namespace racetest
