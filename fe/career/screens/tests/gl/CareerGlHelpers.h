#pragma once
// What the career screens' drawn tests share: the demo's career database loaded with a fresh
// career on it, and an object's rectangle on the 640 x 480 frame.
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "feng/screens/FEngFunctions.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"

#include <cstdint>
#include <vector>

namespace careergl
{

// Writes the demo's career database into the bytes, loads it and starts a fresh career on it;
// false when it does not load.
inline bool LoadDemoCareer(std::vector<uint8_t> *bytes)
{
    ChunkWriter career;
    WriteDemoCareerDatabase(career);
    *bytes = career.Bytes().Bytes();
    PassFirstCareerDatabase();
    if (!CareerDatabase::Load((bChunk *)bytes->data()))
        return false;
    TheCareerSaveData = CareerSaveData();
    TheCareerSaveData.Reset(false);
    return true;
}

// The screen rectangle (left, top, right, bottom pixels) of an object; false when it has none.
inline bool ScreenRect(const FEObject *o, int r[4])
{
    float l = 0, t = 0, right = 0, b = 0;
    if (o == nullptr || !FEngGetObjectRect(o, &l, &t, &right, &b))
        return false;
    r[0] = (int)l + 320, r[1] = (int)t + 240, r[2] = (int)right + 320, r[3] = (int)b + 240;
    return true;
}

} // namespace careergl
