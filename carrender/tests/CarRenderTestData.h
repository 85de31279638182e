#pragma once
// A small car for the car renderer's tests: the car type COUPE (index 0) and a few more, parts
// whose models are named by hash ("<PART>_A" .. "_D"), and the solids of those models with the
// markers the tests need, loaded through the chunk loaders.
#include "base/FrameMalloc.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRenderInit.h"
#include "cars/parts/CarSlots.h"
#include "cars/tests/CarTestData.h"
#include "render/packs/Solids.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"
#include "render/tests/packs/PackTestData.h"
#include "tools/SolidPackWriter.h"
#include "tools/TestCarModels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Car data chunks loaded through the chunk loaders from a pool buffer, unloaded at destruction.
struct LoadedCarBytes
{
    uint8_t *Buffer = nullptr;
    int Size = 0;

    explicit LoadedCarBytes(const std::vector<uint8_t> &bytes)
    {
        Size = (int)bytes.size();
        Buffer = (uint8_t *)bMalloc(Size, ALLOC_ALIGN(128));
        memcpy(Buffer, bytes.data(), bytes.size());
        for (bChunk *c = (bChunk *)Buffer; (uint8_t *)c < Buffer + Size; c = c->GetNext())
        {
            if (c->GetID() != 0) LoadCarPartChunks(c);
        }
    }
    ~LoadedCarBytes()
    {
        for (bChunk *c = (bChunk *)Buffer; (uint8_t *)c < Buffer + Size; c = c->GetNext())
        {
            if (c->GetID() != 0) UnloadCarPartChunks(c);
        }
        bFree(Buffer);
    }
};

// The car data, its solids and the ride, with the pools and links the render data needs.
struct TestCarData
{
    void SetUp()
    {
        bInitMainPool();
        bInitPNodeSlotPool(2048);
        eInitModelPool();
        InitCarPartModelPool();
        InitCarEmitterPositions();
        FrameMallocReset(FrameMemory, (int)sizeof(FrameMemory));
        sFlowState = RENDER_GAMEFLOW_RACING;
        gRenderPassLinks.GetGameFlowState = [] { return sFlowState; };
        Tables = new PerformanceTables;
        InstallCarPerformanceLinks();
    }
    void TearDown()
    {
        Ride.reset();
        if (Solids) UnloadSolidPackChunk(Solids->Chunks()[0]);
        Solids.reset();
        delete Data;
        Data = nullptr;
        delete Tables;
        ResetCarPartDatabase();
        ResetRenderPassLinks();
    }

    // Writes the car types and parts, loads them and the solids, and builds the ride.
    void Build(const std::vector<TestCarPart> &parts, int carTypeKind = 0)
    {
        Data = new LoadedCarBytes(BuildTestCarData(parts, carTypeKind));
        const std::vector<uint8_t> solids = BuildTestCarSolids(parts);
        if (!solids.empty())
        {
            Solids.reset(new PoolTree(solids));
            ASSERT_EQ(LoadSolidPackChunk(Solids->Chunks()[0]), 1);
        }
        Ride.reset(new RideInfo);
        Ride->Init(0, 0, 0, 0);
        for (const TestCarPart &p : parts)
            Ride->SetPart(p.Slot, TheCarPartDatabase.FindPart(0, p.Slot, bStringHash(p.Name.c_str()), nullptr, -1));
    }

    void UnloadSolids()
    {
        if (Solids)
        {
            ASSERT_EQ(UnloadSolidPackChunk(Solids->Chunks()[0]), 1);
        }
        Solids.reset();
    }

    // The next data replaces this one.
    void Clear()
    {
        UnloadSolids();
        delete Data;
        Data = nullptr;
        ResetCarPartDatabase();
    }

    static int sFlowState;
    alignas(16) static char FrameMemory[1 << 16];
    PerformanceTables *Tables = nullptr;
    LoadedCarBytes *Data = nullptr;
    std::unique_ptr<PoolTree> Solids;
    std::unique_ptr<RideInfo> Ride;
};
inline int TestCarData::sFlowState = RENDER_GAMEFLOW_RACING;
alignas(16) inline char TestCarData::FrameMemory[1 << 16];

// A view that holds everything, its camera at the origin looking along +z, 100 pixels a unit.
inline eView *OpenTestView(int index)
{
    eView *view = eGetView(index);
    for (int i = 0; i < 6; i++) view->PlatformView->Planes[i] = bVector4(0, 0, 0, 1000);
    bMatrix4 camera;
    bIdentity(&camera);
    view->SetCamera(camera, 0x3000);
    view->ProjectionScale = 100.0f;
    return view;
}

class CarRenderTest : public ::testing::Test, public TestCarData
{
  protected:
    void SetUp() override { TestCarData::SetUp(); }
    void TearDown() override { TestCarData::TearDown(); }
};
