/*
 * Turns a list of part descriptions into the two data sets a test car needs: car data and a solid
 * pack. The two are linked only by name hashes, so both functions must form model names the same
 * way, the part name followed by _A to _D or _SET1_A to _SET1_D. A change to the naming in one has
 * to be made in the other.
 */
#include "tools/TestCarModels.h"

#include "base/StringHash.h"
#include "cars/parts/CarSlots.h"
#include "tools/CarDataWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoPerformanceData.h"
#include "tools/SolidPackWriter.h"

std::vector<uint8_t> BuildTestCarData(const std::vector<TestCarPart> &parts, int carTypeKind)
{
    CarDataWriter w;
    CarTypeDesc coupe;
    coupe.Name = "COUPE";
    coupe.Kind = carTypeKind;
    coupe.PhysicsData = CarPhysicsDataBytes(BuildDemoCarPhysicsData(0));
    w.AddCarType(coupe);
    for (const TestCarPart &p : parts)
    {
        CarPartDesc d;
        // Must hash the same name as the car type added above.
        d.CarTypeKey = bStringHash("COUPE");
        d.PartType = GetPartTypeForSlot(p.Slot);
        d.Name = p.Name;
        d.Level = p.Level;
        d.Kit = p.Kit;
        for (const auto &a : p.Attributes) d.Attributes.push_back({bStringHash(a.first.c_str()), a.second, ""});
        if (p.WithModels)
        {
            d.HasModelNames = true;
            d.ModelNameMode = 0;
            // All four levels are named whatever SolidLevels says, so a part can refer to a solid
            // that is not built.
            for (int k = 0; k < 4; k++)
            {
                d.ModelHashes[0][k] = bStringHash((p.Name + "_" + (char)('A' + k)).c_str());
                if (p.WithSet1) d.ModelHashes[1][k] = bStringHash((p.Name + "_SET1_" + (char)('A' + k)).c_str());
            }
        }
        w.AddPart(d);
    }
    return w.Build();
}

std::vector<uint8_t> BuildTestCarSolids(const std::vector<TestCarPart> &parts)
{
    std::vector<std::string> names;
    std::vector<std::vector<uint32_t>> markers, materials;
    for (const TestCarPart &p : parts)
    {
        if (!p.WithModels) continue;
        const std::vector<uint32_t> &bound = p.Materials;
        for (int s = 0; s < (p.WithSet1 ? 2 : 1); s++)
            for (int k = 0; k < p.SolidLevels && k < 4; k++)
            {
                names.push_back(p.Name + (s == 0 ? "_" : "_SET1_") + (char)('A' + k));
                markers.emplace_back();
                materials.push_back(bound);
                // Markers go on level A of the first set only; the other solids get an empty list,
                // which keeps the three vectors in step.
                if (k == 0 && s == 0)
                    for (const std::string &m : p.Markers) markers.back().push_back(bStringHash(m.c_str()));
            }
    }
    if (names.empty()) return {};
    std::vector<SolidDesc> solids;
    // The descriptions hold pointers into names, markers and materials, so those vectors must not
    // change until the pack is written.
    for (size_t i = 0; i < names.size(); i++)
    {
        SolidDesc sd{names[i].c_str(), bVector3(-2, -1, 0), bVector3(2, 1, 1.4f), bVector3(0, 0, 0.7f), 2.0f};
        sd.MarkerHashes = markers[i].data();
        sd.MarkerCount = (int)markers[i].size();
        sd.LightHashes = materials[i].data();
        sd.LightCount = (int)materials[i].size();
        solids.push_back(sd);
    }
    ChunkWriter cw;
    WriteSolidPackChunk(cw, "CARSOLIDS", solids.data(), (int)solids.size());
    return cw.Bytes().Bytes();
}
