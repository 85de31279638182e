#pragma once
// A small car for the car renderer's tests and benchmarks: the car type COUPE (index 0), parts
// whose models are named by hash ("<PART>_A" .. "_D"), and a solid pack of those models with the
// markers asked for on each level-A solid.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TestCarPart
{
    int Slot;
    std::string Name;
    int Level;
    std::vector<std::string> Markers; // markers of its level-A solid
    std::vector<std::pair<std::string, uint32_t>> Attributes;
    bool WithModels;
    bool WithSet1 = false; // also a second model set "<name>_SET1_A" .. "_D"
    int Kit = 0;           // its kit (or group) number
    std::vector<uint32_t> Materials; // light material name hashes bound in all its solids
    int SolidLevels = 4;             // levels A.. that get a solid (the others name a missing one)

    TestCarPart(int slot, std::string name, int level = 0, std::vector<std::string> markers = {},
                std::vector<std::pair<std::string, uint32_t>> attributes = {}, bool withModels = true)
        : Slot(slot), Name(std::move(name)), Level(level), Markers(std::move(markers)),
          Attributes(std::move(attributes)), WithModels(withModels)
    {
    }
};

// The car data chunks (car type table and part pack) of the parts.
std::vector<uint8_t> BuildTestCarData(const std::vector<TestCarPart> &parts, int carTypeKind);
// One solid pack chunk with the four levels of every part that has models; empty when none has.
std::vector<uint8_t> BuildTestCarSolids(const std::vector<TestCarPart> &parts);
