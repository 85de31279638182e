#pragma once
// Attribute tables written with the data tools and loaded from a buffer of their own; unloaded
// when it goes.
#include "base/files/bChunk.h"
#include "race/world/AttributeInstance.h"
#include "tools/AttributeTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

struct LoadedTables
{
    std::vector<uint32_t> Words;
    bChunk *C = nullptr;
    explicit LoadedTables(const std::vector<AttributeTableDesc> &tables)
    {
        ChunkWriter w;
        WriteAttributeTablesChunk(w, tables);
        const std::vector<uint8_t> &bytes = w.Bytes().Bytes();
        Words.resize((bytes.size() + 3) / 4);
        memcpy(Words.data(), bytes.data(), bytes.size());
        C = reinterpret_cast<bChunk *>(Words.data());
        EXPECT_EQ(LoadAttributeTableChunk(C), 1);
    }
    ~LoadedTables() { UnloadAttributeTableChunk(C); }
};
