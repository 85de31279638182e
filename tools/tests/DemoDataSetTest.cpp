// The demo data set as files: memory files hold exact copies of the files they
// serve, compressed bundles decode to the packages listed for them, data
// names map to one folder spelling on disk, and the car files are named
// without being built and built one by one as asked.
#include "base/StringHash.h"
#include "base/files/CompressedBlock.h"
#include "base/files/ResourceFileCheck.h"
#include "base/files/bChunk.h"
#include "base/files/bFile.h"
#include "tools/DemoData.h"

#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
std::map<std::string, std::vector<uint8_t>> FilesByName()
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (DemoFile &f : BuildDemoDataFiles())
        files[f.Name] = std::move(f.Data);
    return files;
}

TEST(DemoDataSetTest, MemoryFilesHoldExactCopiesOfTheirFiles)
{
    const auto files = FilesByName();
    struct Case
    {
        const char *memoryFile;
        int entries;
    };
    const Case cases[] = {{"Global\\GlobalMemoryFile.bin", 2},
                          {"Global\\FrontEndMemoryFile.bin", 1},
                          {"Global\\CarHeadersMemoryFile.bin", 11}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.memoryFile);
        ASSERT_EQ(files.count(c.memoryFile), 1u);
        const std::vector<uint8_t> &image = files.at(c.memoryFile);
        ASSERT_GE(image.size(), 16u);
        uint32_t count;
        memcpy(&count, image.data() + 12, 4);
        ASSERT_EQ((int)count, c.entries);
        for (uint32_t i = 0; i < count; i++)
        {
            bMemoryFileEntry entry;
            memcpy(&entry, image.data() + 16 + 20 * i, sizeof(entry));
            const std::vector<uint8_t> *match = nullptr;
            for (const auto &f : files)
                if (bFileNameHash(f.first.c_str()) == entry.NameHash && f.first != c.memoryFile) match = &f.second;
            ASSERT_NE(match, nullptr) << "entry " << i;
            ASSERT_LE((size_t)entry.DataOffset + entry.Size, image.size());
            ASSERT_EQ(entry.Size, match->size());
            EXPECT_EQ(memcmp(image.data() + entry.DataOffset, match->data(), entry.Size), 0) << "entry " << i;
        }
    }
}

TEST(DemoDataSetTest, CompressedBundlesDecodeToTheirPackages)
{
    const auto files = FilesByName();
    for (const char *name : {"GLOBAL\\GLOBALB.LZC", "FRONTEND\\FRONTB.LZC"})
    {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> &bundle = files.at(name);
        uint32_t size = 0;
        ASSERT_EQ(CheckResourceBlock(bundle.data(), (int)bundle.size(), &size), RESOURCE_BLOCK_COMPRESSED);
        std::vector<uint8_t> tree(size + 16);
        uint8_t *at = tree.data() + (16 - (uintptr_t)tree.data() % 16) % 16;
        ASSERT_EQ(DecodeResourceBlock(bundle.data(), (int)bundle.size(), at, (int)size), RESOURCE_BLOCK_COMPRESSED);
        ASSERT_EQ(CheckResourceTree(at, (int)size), RESOURCE_BLOCK_PLAIN);
        std::vector<std::string> packages;
        int fonts = 0, movies = 0, textures = 0;
        std::vector<std::string> movieNames;
        for (const bChunk *c = (const bChunk *)at; (const uint8_t *)c < at + size; c = c->GetNext())
        {
            if (c->GetID() == 0x30201u || c->GetID() == 0x39020u)
            {
                (c->GetID() == 0x30201u ? fonts : movies)++;
                if (c->GetID() == 0x39020u) movieNames.emplace_back((const char *)c->GetData(), strnlen((const char *)c->GetData(), 31));
                continue;
            }
            if (c->GetID() == 0 || c->GetID() == 0x80000000u)
                continue; // padding before an aligned record
            if (c->GetID() == 0x8003B500u)
                continue; // the global bundle's audio data
            if (c->GetID() == 0xB3300000u)
            {
                textures++; // the front end's texture pack, or the fonts' and the HUD's
                continue;
            }
            std::vector<uint8_t> expanded;
            const bChunk *feng = (const bChunk *)c->GetData();
            if (c->GetID() == 0x30210u)
            {
                // The name hash, then a compressed block holding the FEng container.
                CompressedBlockHeader h;
                ASSERT_TRUE(ReadCompressedBlockHeader(c->GetData() + 4, (int)c->GetSize() - 4, &h));
                expanded.resize(h.UncompressedSize);
                ASSERT_EQ(Decompress(c->GetData() + 4, (int)c->GetSize() - 4, expanded.data(), (int)expanded.size()),
                          (int)h.UncompressedSize);
                feng = (const bChunk *)expanded.data();
            }
            else
                ASSERT_EQ(c->GetID(), 0x30203u);
            // FEng container, then the package header with the name at payload offset 24.
            ASSERT_EQ(feng->GetID(), 0xE76E4546u);
            const bChunk *header = (const bChunk *)feng->GetData();
            ASSERT_EQ(header->GetID(), 0x64486B50u);
            packages.push_back((const char *)header->GetData() + 24);
            if (c->GetID() == 0x30210u)
            {
                uint32_t hash;
                std::memcpy(&hash, c->GetData(), 4);
                EXPECT_EQ(hash, FEHashUpper(packages.back().c_str()));
            }
        }
        std::vector<std::string> expected = GetDemoFrontEndPackageNames(name);
        const bool front = std::string(name) == "FRONTEND\\FRONTB.LZC";
        if (std::string(name) == "GLOBAL\\GLOBALB.LZC")
            expected.push_back("UI_Library.fng"); // the help bar's library package, in the bar's bundle
        if (front)
        {
            expected.insert(expected.end(), kDemoDialogPackages, kDemoDialogPackages + DEMO_DIALOG_PACKAGES);
            expected.push_back("UI_ButtonGrid.fng");
        }
        EXPECT_EQ(packages, expected);
        // The demo fonts and the fallback font are global, so texts draw in a race without the front end.
        EXPECT_EQ(fonts, front ? 0 : DEMO_FONT_COUNT + 1);
        // The front end's movies: the attract loop and the boot screens' blank, logo and opening.
        EXPECT_EQ(movies, front ? 4 : 0);
        if (front) EXPECT_EQ(movieNames, (std::vector<std::string>{"attract", "blank", "zjlogo", "FMVOpening"}));
        EXPECT_EQ(textures, 1);
        EXPECT_FALSE(packages.empty());
    }
}

TEST(DemoDataSetTest, DataNamesMapToUpperCaseFoldersAndTheFileNameAsWritten)
{
    EXPECT_EQ(GetDemoDataPath("/d", "GLOBAL\\GLOBALA.BUN"), "/d/GLOBAL/GLOBALA.BUN");
    EXPECT_EQ(GetDemoDataPath("/d", "Global\\GlobalMemoryFile.bin"), "/d/GLOBAL/GlobalMemoryFile.bin");
    EXPECT_EQ(GetDemoDataPath("/d", "CARS\\AUDIO\\GEOMETRY.bin"), "/d/CARS/AUDIO/GEOMETRY.bin");
    EXPECT_EQ(GetDemoDataPath("/d", "README"), "/d/README");
}
// The car files' names come without building them, in the order of the whole
// set; a filter builds just the files it accepts, byte for byte as in the
// whole set.
TEST(DemoDataSetTest, CarFilesAreNamedWithoutBuildingAndBuiltOneByOne)
{
    const std::vector<DemoFile> all = BuildDemoCarFiles();
    const std::vector<std::string> names = GetDemoCarFileNames();
    ASSERT_EQ(names.size(), all.size());
    for (size_t i = 0; i < all.size(); i++) EXPECT_EQ(names[i], all[i].Name) << i;
    for (const char *prefix : {"CARS\\WHEELS\\GEOMETRY_", "CARS\\TEXTURES.BIN", "CARS\\AUDIO\\"})
    {
        const std::string p = prefix;
        const std::vector<DemoFile> some =
            BuildDemoCarFiles([&](const std::string &name) { return name.rfind(p, 0) == 0; });
        std::vector<const DemoFile *> expected;
        for (const DemoFile &f : all)
            if (f.Name.rfind(p, 0) == 0) expected.push_back(&f);
        ASSERT_FALSE(expected.empty()) << p;
        ASSERT_EQ(some.size(), expected.size()) << p;
        for (size_t i = 0; i < some.size(); i++)
        {
            EXPECT_EQ(some[i].Name, expected[i]->Name);
            EXPECT_TRUE(some[i].Data == expected[i]->Data) << some[i].Name;
        }
    }
}
}  // namespace
