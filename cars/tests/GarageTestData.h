#pragma once
// The demo data set for the garage tests: its car chunks (car types, parts, presets, and the
// career database with the garage's tables) loaded through the chunk loaders, its car files in a
// data folder of their own (a car type is in use when its file exists), the program's chunk
// loader table, the performance model reading the car types and the career links installed.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ChunkLoader.h"
#include "base/files/bChunk.h"
#include "base/files/tests/TestDataFolder.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/garage/GarageLinks.h"
#include "fe/career/CareerGarageTables.h"
#include "fe/career/PerformancePackageTable.h"
#include "performance/PerformanceLinks.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class DemoGarageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create("garage"));
        for (const DemoFile &file : BuildDemoCarFiles())
        {
            if (file.Name.find("GEOMETRY") != std::string::npos)
            {
                ASSERT_TRUE(Folder.Write(file.Name.c_str(), file.Data.data(), file.Data.size()));
            }
        }
        std::vector<uint8_t> bytes = BuildDemoCarChunks();
        Size = (int)bytes.size();
        Buffer = (uint8_t *)bMalloc(Size, ALLOC_ALIGN(128));
        memcpy(Buffer, bytes.data(), Size);
        InstallChunkLoaderTable();
        ASSERT_TRUE(LoadChunks((bChunk *)Buffer, Size, "demo cars"));
        InstallCarPerformanceLinks();
        InstallCareerPerformanceLinks();
        InstallCareerGarageLinks();
        FrontEndCurrentCar = {0, 0};
    }
    void TearDown() override
    {
        EXPECT_TRUE(UnloadChunks((bChunk *)Buffer, Size, "demo cars"));
        bFree(Buffer);
        ResetCarPartDatabase();
        ResetGarageLinks();
        ResetPerformanceLinks();
    }

    static int CarType(const char *name) { return GetCarTypeInfo(bStringHash(name))->Index; }
    static const CarPart *Part(const char *car, int slot, const char *name)
    {
        return TheCarPartDatabase.FindPart(CarType(car), slot, bStringHash(name), nullptr, -1);
    }

    TestDataFolder Folder;
    uint8_t *Buffer = nullptr;
    int Size = 0;
};
