#pragma once
// The demo's performance data, in tables: per demo car type a physics data block (base record
// and every upgrade target), its fixed-class flag and top-speed bonus; the performance packages
// of ten categories by three levels over parts 0..67; the tuning-range records; and the car data
// chunk with part sets (scored by the performance model itself), rating bounds and reference
// force curves.
#include "performance/CarPhysicsData.h"
#include "tools/PerformanceDataWriter.h"

#include <cstdint>
#include <vector>

class ChunkWriter;

// The demo car types, in car-type order (COUPE, HATCH, MUSCLE).
int GetDemoPerformanceCarCount();
CarPhysicsData BuildDemoCarPhysicsData(int carType);
int GetDemoFixedClass(int carType);
int GetDemoTopSpeedBonus(int carType);

std::vector<PerformancePackageDesc> GetDemoPerformancePackages();
std::vector<TuningRangeDesc> GetDemoTuningRanges();

// Points the tables at every demo car type, the packages and the range records.
void FillDemoPerformanceTables(PerformanceTables &tables);

// The car data chunk's description, part sets scored with the demo tables.
CarPerformanceDataDesc BuildDemoCarPerformanceData();

// Appends the career databases (the empty one the loader passes over, then the demo's) and the
// car data chunk.
void AppendDemoPerformanceChunks(ChunkWriter &w);

// The language label of a demo performance part's name.
uint32_t GetDemoPerformancePartLabel(int partId);
// The brand keys a demo part comes in: three for the second part of the level-1 turbo package,
// one for the second part of the level-1 ECU package, none for the others.
std::vector<uint32_t> GetDemoPerformancePartBrands(int partId);
