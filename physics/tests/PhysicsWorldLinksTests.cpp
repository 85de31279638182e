// What the physics gives the track world: the road network's class records
// come from the car data's reference force curves.
#include "physics/PhysicsWorldLinks.h"

#include "base/files/bChunk.h"
#include "performance/CarDataChunk.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoPerformanceData.h"
#include "tools/PerformanceDataWriter.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PhysicsWorldLinksTest, AClassRecordIsTheClassesReferenceCurveOfTheCarData)
{
    const CarPerformanceDataDesc desc = BuildDemoCarPerformanceData();
    ChunkWriter w;
    WriteCarPerformanceDataChunk(w, desc);
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    ASSERT_EQ(LoadCarPerformanceDataChunk((bChunk *)bytes.data()), 1);
    for (int c = 0; c < 4; c++)
    {
        float record[5] = {0.0f, 0.0f, 1.0f, -1.0f, 0.0f};
        InitClassLimitRecord(record, c);
        const float top = desc.Curves[c].TopSpeed;
        EXPECT_EQ(record[0], 64.0f) << c;
        EXPECT_EQ(record[1], 0.0f) << c;
        EXPECT_EQ(record[2], top) << "the class's speed limit: its curve's top speed, class " << c;
        EXPECT_EQ(record[3], 63.0f / top) << c;
        EXPECT_EQ(record[4], (float)c);
    }
    UnloadCarPerformanceDataChunk((bChunk *)bytes.data());
    // Without the curves the record is left as the road network set it.
    float record[5] = {0.0f, 0.0f, 1.0f, -1.0f, 0.0f};
    InitClassLimitRecord(record, 1);
    EXPECT_EQ(record[2], 1.0f);
    EXPECT_EQ(record[3], -1.0f);
}
