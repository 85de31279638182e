#pragma once
// The shared set-up of the career stage, offer and statistics tests: a database built in code,
// loaded as the run's career database, a fresh career bound to its stages and a fixed random
// sequence; everything is put back afterwards.
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "feng/FEDatabase.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerProgressData.h"

#include <gtest/gtest.h>

#include <vector>

static const uint32_t SUV_CAR_TYPE = 0x03B8D99Eu;
static const uint32_t COUPE_CAR_TYPE = 0x1234u;
static const uint32_t CAREER_SLOT_KEY = 0xC0C0u;

// A record of an event's class, race kind and SUV byte, the rest zero.
static inline CareerEventRecord EventOf(int eventClass, int raceKind, int isSUV)
{
    CareerEventRecord event = {};
    event.EventClass = (uint8_t)eventClass;
    event.RaceKind = (uint8_t)raceKind;
    event.IsSUV = (uint8_t)isSUV;
    return event;
}

class CareerProgressTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheCareerSaveData = CareerSaveData();
        TheCareerNotifier = CareerNotifier();
        bSetRandomSeed(0x2468ACE1u);
    }
    void TearDown() override
    {
        Unload();
        TheCareerSaveData = CareerSaveData();
        TheCareerNotifier = CareerNotifier();
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage.NumCareerCars = 0;
    }
    // Loads the database as it stands and starts a fresh career on it.
    void Load() { LoadBytes(Data.Write()); }
    void LoadBytes(const std::vector<uint8_t> &bytes)
    {
        PassFirstCareerDatabase();
        Unload();
        Bytes = bytes;
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)Bytes.data()));
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
    }
    void Unload()
    {
        if (!Bytes.empty())
            CareerDatabase::Unload((bChunk *)Bytes.data());
        Bytes.clear();
    }
    // The career car is chosen and is of the car type.
    static void ChooseCareerCar(uint32_t carTypeKey)
    {
        PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
        garage.CareerCars[0].Key = CAREER_SLOT_KEY;
        garage.CareerCars[0].Ride.CarTypeKey = carTypeKey;
        garage.NumCareerCars = 1;
        TheCareerSaveData.CareerCarSlot = CAREER_SLOT_KEY;
        TheCareerSaveData.CareerFlags[1] = 1;
    }
    static const CareerEventRecord *Event(const char *name) { return FindCareerRecord(bStringHash(name)); }
    static void Complete(const char *name)
    {
        TheCareerSaveData.FindOrAddEventEntry(bStringHash(name))->ProgressState = CAREER_PROGRESS_COMPLETED;
    }
    // Records wins in a stage's lists under made-up keys.
    static void WinRaces(int stage, int regular, int sponsor, int zez)
    {
        CareerStageProgress &p = TheCareerSaveData.Stages[stage];
        for (int i = 0; i < regular; i++) p.RegularRaces[i] = 0x100u + i;
        for (int i = 0; i < sponsor; i++) p.SponsorRaces[i] = 0x200u + i;
        for (int i = 0; i < zez; i++) p.ZezRaces[i] = 0x300u + i;
    }

    CareerProgressData Data;
    std::vector<uint8_t> Bytes;
};
