// Every chunk of the demo data set's bundles has an owner: a run-time registration or a row of the
// program's fixed table, so loading them never meets a chunk that nobody takes.
#include "base/files/ChunkLoader.h"
#include "base/files/CompressedBlock.h"
#include "base/files/bChunk.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The files the game walks as chunk trees: bundles (compressed or not), the platforms, the row
// textures and the track's route, path and marker files. Streaming packs, memory files and text
// are read otherwise.
bool IsWalkedBundle(const std::string &name)
{
    auto endsWith = [&name](const char *end) {
        const size_t n = strlen(end);
        return name.size() >= n && name.compare(name.size() - n, n, end) == 0;
    };
    if (name.find("STREAM") != std::string::npos)
        return false;
    return endsWith(".BUN") || endsWith(".LZC") || name.find("PLATFORMS\\") != std::string::npos ||
           name.find("GLOBALTEXTURESROW") != std::string::npos || name.find("Routes") != std::string::npos;
}

// The chunk tree of a bundle file: its bytes, or the block they hold decoded.
std::vector<uint8_t> ChunkTree(const std::vector<uint8_t> &file)
{
    CompressedBlockHeader header;
    if (!IsCompressedHeader(file.data(), (int)file.size()) ||
        !ReadCompressedBlockHeader(file.data(), (int)file.size(), &header))
        return file;
    std::vector<uint8_t> tree(header.UncompressedSize);
    const int size = Decompress(file.data(), (int)file.size(), tree.data(), (int)tree.size());
    tree.resize(size > 0 ? (size_t)size : 0);
    return tree;
}

TEST(DemoChunkOwnersTest, EveryTopLevelChunkOfTheDemoBundlesHasAnOwner)
{
    InstallChunkLoaderTable();
    int bundles = 0, chunks = 0;
    for (const DemoFile &file : BuildDemoDataFiles())
    {
        if (!IsWalkedBundle(file.Name))
            continue;
        const std::vector<uint8_t> tree = ChunkTree(file.Data);
        ASSERT_FALSE(tree.empty()) << file.Name;
        bundles++;
        const uint8_t *end = tree.data() + tree.size();
        for (const bChunk *c = (const bChunk *)tree.data(); (const uint8_t *)c + BCHUNK_HEADER_SIZE <= end;
             c = c->GetNext())
        {
            ASSERT_LE((const uint8_t *)c->GetNext(), end) << file.Name << ": a chunk runs past the tree";
            if (c->GetID() == BCHUNK_NULL)
                continue;
            chunks++;
            EXPECT_TRUE(bFindChunkLoader(c->GetID()) != nullptr || bFindChunkLoaderRow(c->GetID()) != nullptr)
                << file.Name << ": chunk 0x" << std::hex << c->GetID() << " has no owner";
        }
    }
    EXPECT_GE(bundles, 8);
    EXPECT_GT(chunks, bundles);
}

} // namespace
