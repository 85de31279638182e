#pragma once
// Package files for the front-end benchmarks: each package is written with the package writer,
// given a screen by the factory, registered as the bundle loader would and pushed; the destructor
// pops them and takes the files and the screen rows away again.
#include "base/files/bChunk.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/ScreenFactory.h"
#include "tools/FEngPackageWriter.h"

#include <string>
#include <vector>

class FEngBenchPackages
{
public:
    // Starts the engine and pushes the packages (names taken from the descriptions), each with a
    // screen made by the factory function.
    FEngBenchPackages(const std::vector<FEngPackageDesc> &packages, FEScreenCreator create)
    {
        InitFrontEndEngine();
        for (const FEngPackageDesc &p : packages)
            mNames.push_back(p.Name);
        std::vector<FEScreenRow> rows;
        for (const std::string &n : mNames)
            rows.push_back({n.c_str(), create});
        FERegisterScreenRows(rows.data(), (int)rows.size());
        ChunkWriter w;
        for (const FEngPackageDesc &p : packages)
            AddFEngPackageChunk(w, p, false);
        mBytes = w.Bytes().Bytes();
        for (size_t at = 0; at + 8 <= mBytes.size();)
        {
            bChunk *chunk = (bChunk *)&mBytes[at];
            LoadFEPackageChunk(chunk);
            mChunks.push_back(chunk);
            at += 8 + chunk->GetSize();
        }
        for (const std::string &n : mNames)
            FEngPushPackage(n.c_str(), nullptr, 1, nullptr);
    }
    ~FEngBenchPackages()
    {
        FEngPopPackageWithJoy(nullptr);
        for (bChunk *c : mChunks)
            UnloadFEPackageChunk(c);
        ShutdownFrontEndEngine();
        FEScreenClearRegistrations();
    }
    FEngBenchPackages(const FEngBenchPackages &) = delete;
    FEngBenchPackages &operator=(const FEngBenchPackages &) = delete;

private:
    std::vector<std::string> mNames; // the screen rows point at these
    std::vector<uint8_t> mBytes;
    std::vector<bChunk *> mChunks;
};
