#pragma once
// Package files for the engine's tests: written with the package writer and registered as the
// bundle loader would register them.
#include "base/files/bChunk.h"
#include "feng/FEPackageFiles.h"
#include "tools/FEngPackageWriter.h"

#include <cstring>
#include <memory>
#include <vector>

// Holds the bundle bytes of registered chunks for as long as the test needs them.
class FEngTestFiles
{
public:
    ~FEngTestFiles() { Clear(); }

    // Registers every top-level chunk written (packages, fonts, movie records).
    void Register(const ChunkWriter &w)
    {
        mBuffers.emplace_back(new std::vector<uint8_t>(w.Bytes().Bytes()));
        std::vector<uint8_t> &bytes = *mBuffers.back();
        for (size_t at = 0; at + 8 <= bytes.size();)
        {
            bChunk *chunk = (bChunk *)&bytes[at];
            if (!LoadFEPackageChunk(chunk) && !LoadFontChunk(chunk))
                LoadMovieRecordChunk(chunk);
            mChunks.push_back(chunk);
            at += 8 + chunk->GetSize();
        }
    }
    // Registers the chunks a writer function writes (a set of demo packages).
    void Write(void (*write)(ChunkWriter &))
    {
        ChunkWriter w;
        write(w);
        Register(w);
    }
    void Add(const FEngPackageDesc &package, bool compressed = false)
    {
        ChunkWriter w;
        AddFEngPackageChunk(w, package, compressed);
        Register(w);
    }
    void Clear()
    {
        for (bChunk *c : mChunks)
            if (!UnloadFEPackageChunk(c) && !UnloadFontChunk(c))
                UnloadMovieRecordChunk(c);
        mChunks.clear();
        mBuffers.clear();
    }
    const std::vector<bChunk *> &Chunks() const { return mChunks; }

private:
    std::vector<std::unique_ptr<std::vector<uint8_t>>> mBuffers;
    std::vector<bChunk *> mChunks;
};

inline FEngObjectDesc FEngTestImage(uint32_t guid, const char *name, float x, float y, float z, float w, float h,
                                    uint32_t argb = 0xFFFFFFFF)
{
    FEngObjectDesc o;
    o.Type = 1;
    o.GUID = guid;
    o.Name = name;
    o.Start = FEngObjectStart(1, x, y, z, w, h, argb);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

// A white group at the origin with an "Init" script; its children name it as their parent by GUID.
inline FEngObjectDesc FEngTestGroup(uint32_t guid, const char *name)
{
    FEngObjectDesc o;
    o.Type = 5;
    o.GUID = guid;
    o.Name = name;
    o.Start = FEngObjectStart(5, 0, 0, 0, 1, 1, 0xFFFFFFFF);
    o.Scripts.push_back(FEngInitScript());
    return o;
}

inline FEngPackageDesc FEngTestPackage(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    return p;
}
