#pragma once
// The performance model's tests run on in-memory tables: the demo car types, packages and range
// records (or a test's own), with the demo rating bounds; everything is put back afterwards.
#include "performance/CarDataChunk.h"
#include "performance/CarPerformance.h"
#include "performance/PerformanceRatings.h"
#include "tools/DemoPerformanceData.h"
#include "tools/ChunkWriter.h"
#include "tools/PerformanceDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>

class PerformanceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FillDemoPerformanceTables(Tables);
        memcpy(GetRatingBounds(), BuildDemoCarPerformanceData().RatingBounds, sizeof(float) * 30);
    }
    void TearDown() override { ResetRatingBounds(); }

    // A computed demo car at one level of every category.
    void MakeCar(CarPerformance *car, int carType, int level)
    {
        car->SetCarType(carType);
        car->GetUpgrades().InstallPackage(level, -1);
        car->Update(true, true, false);
    }

    PerformanceTables Tables;
};

// A car data chunk loaded through its loader while the object lives.
struct LoadedCarPerformanceData
{
    std::vector<uint8_t> Bytes;

    explicit LoadedCarPerformanceData(const CarPerformanceDataDesc &desc)
    {
        ChunkWriter w;
        WriteCarPerformanceDataChunk(w, desc);
        Bytes = w.Bytes().Bytes();
        EXPECT_EQ(LoadCarPerformanceDataChunk((bChunk *)Bytes.data()), 1);
    }
    ~LoadedCarPerformanceData() { UnloadCarPerformanceDataChunk((bChunk *)Bytes.data()); }
};

// A part set of the car data chunk: a score and its installed parts.
inline PartSetDesc TestPartSet(float score, std::vector<int> parts)
{
    PartSetDesc set;
    set.Score = score;
    for (int p : parts)
        set.Installed[p] = 1;
    return set;
}

// A part of a test package: id and stats (-1: none).
inline PerformancePartDesc TestPerformancePart(int id, float s0, float s1 = -1.0f, float s2 = -1.0f)
{
    PerformancePartDesc d;
    d.Id = id;
    d.Stats[0] = s0;
    d.Stats[1] = s1;
    d.Stats[2] = s2;
    return d;
}

inline PerformancePackageDesc TestPerformancePackage(int category, int level, std::vector<PerformancePartDesc> parts)
{
    PerformancePackageDesc d;
    d.Category = category;
    d.Level = level;
    d.Parts = parts;
    return d;
}
