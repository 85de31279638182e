// Images whose tables do not lie inside their bytes are refused: no record,
// one message, and not one byte of the image changed.
#include "gfxlib/loader/DynamicLoader.h"

#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/tests/LoaderTestSupport.h"
#include "tools/ElfImageWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// A sound image: a data section with a typed record pointing at a second
// record, and an import; the damage is applied to this writer.
struct Sample
{
    // Data is a section index, while Record and Import are symbol indices; the damage functions
    // use them to reach their target.
    ElfImageWriter Writer;
    int Data;
    int Record;
    int Import;
};

// The section has 16 bytes. The word at 4 points 8 bytes past the record's start, and the word at
// 12 takes the import, ending exactly at the section's end, which must still be accepted.
void MakeSample(Sample *s)
{
    s->Data = s->Writer.AddDataSection(".data");
    s->Writer.Bytes(s->Data).WriteFill(0, 16);
    s->Record = s->Writer.AddTypedSymbol("Skeleton", "Hero", s->Data, 0);
    s->Import = s->Writer.AddUndefinedSymbol("Elsewhere");
    s->Writer.AddPointer(s->Data, 4, s->Record, 8);
    s->Writer.AddPointer(s->Data, 12, s->Import);
}

// Apply changes the writer before the image is built, so each case is one fault in an otherwise
// sound image.
struct Damage
{
    const char *What;
    std::function<void(Sample *)> Apply;
    const char *Reason; // a part of the refusal message
};

TEST(ElfImageCheckTest, DamagedTablesAreRefusedWithOneMessageAndTheImageUntouched)
{
    // The two section-end cases sit on either side of the border: a word at 14 starts inside the
    // 16 bytes but would end at 18, and a half at 16 starts just past the last byte.
    const Damage cases[] = {
        {"a section past the image end", [](Sample *s) { s->Writer.SetSectionSize(s->Data, 0x10000); },
         "lies past the image end"},
        {"a section offset past the image end", [](Sample *s) { s->Writer.SetSectionOffset(s->Data, 0x7FFFFFF0); },
         "lies past the image end"},
        {"a symbol index beyond the table",
         [](Sample *s) { s->Writer.AddRelocation(s->Data, 0, 999, ELF_R_MIPS_32); }, "beyond the table"},
        {"a name offset beyond .strtab", [](Sample *s) { s->Writer.SetSymbolNameOffset(s->Import, 5000); },
         "beyond \".strtab\""},
        {"a relocated word crossing its section's end",
         [](Sample *s) { s->Writer.AddRelocation(s->Data, 14, (uint32_t)s->Record, ELF_R_MIPS_32); },
         "past the end of section"},
        {"a relocated half past its section's end",
         [](Sample *s) { s->Writer.AddRelocation(s->Data, 16, (uint32_t)s->Record, ELF_R_MIPS_LO16); },
         "past the end of section"},
        {"a relocation section patching a section beyond the table",
         [](Sample *s) {
             const uint8_t rel[8] = {0, 0, 0, 0, 2, 1, 0, 0};
             // 77 is the section to be patched, far more than the image has.
             s->Writer.AddSection(".relbad", ELF_SHT_REL, rel, sizeof(rel), (uint32_t)s->Writer.SymbolTableIndex() + 1,
                                  77);
         },
         "beyond the"},
        {"a relocation section whose symbol table is not one",
         [](Sample *s) {
             const uint8_t rel[8] = {};
             // The data section is named both as the symbol table and as the section to patch;
             // only the first is at fault.
             s->Writer.AddSection(".relbad", ELF_SHT_REL, rel, sizeof(rel), (uint32_t)s->Data, (uint32_t)s->Data);
         },
         "as its symbol table"},
        {"a relocation patching the symbol table",
         [](Sample *s) {
             const uint8_t rel[8] = {4, 0, 0, 0, 2, 1, 0, 0};
             // The section to patch is the symbol table itself. A patch there would alter entries
             // that loading still has to read.
             s->Writer.AddSection(".relsym", ELF_SHT_REL, rel, sizeof(rel), (uint32_t)s->Writer.SymbolTableIndex() + 1,
                                  (uint32_t)s->Writer.SymbolTableIndex() + 1);
         },
         "overlaps a table"},
    };
    for (const Damage &d : cases)
    {
        Sample s;
        MakeSample(&s);
        d.Apply(&s);
        PoolImage image(s.Writer.Build());
        // A copy made before loading. Comparing it afterwards shows that the checks finish before
        // the first byte is patched.
        const std::vector<uint8_t> before = image.Bytes();
        PrintCapture print;
        DynamicLoader loader(image.Data, image.Size, nullptr);
        EXPECT_EQ(loader.Status, (uint32_t)DYNAMIC_LOADER_REFUSED) << d.What;
        EXPECT_EQ(loader.Record, nullptr) << d.What;
        EXPECT_EQ(loader.GetSymbolCount(), 0) << d.What;
        // One line break means one message, even if a fault could be noticed at more than one
        // place.
        EXPECT_EQ(PrintCapture::Count("\n"), 1) << d.What << ": " << PrintCapture::Text();
        EXPECT_NE(PrintCapture::Text().find(d.Reason), std::string::npos) << d.What << ": " << PrintCapture::Text();
        EXPECT_NE(PrintCapture::Text().find("Image refused."), std::string::npos) << d.What;
        EXPECT_TRUE(image.Bytes() == before) << d.What;
        // A refused loader has no record, and Unload must cope with that.
        loader.Unload();
        EXPECT_EQ(ZJGL::gLoadedObjects, nullptr);
    }
}

// The counterpart to the cases above: the undamaged sample gets a record and only reports its
// import "Elsewhere" as unresolved, so the refusals come from the damage.
TEST(ElfImageCheckTest, TheSoundSampleLoads)
{
    Sample s;
    MakeSample(&s);
    PoolImage image(s.Writer.Build());
    PrintCapture print;
    DynamicLoader loader(image.Data, image.Size, nullptr);
    EXPECT_EQ(loader.Status, (uint32_t)DYNAMIC_LOADER_UNRESOLVED);
    EXPECT_NE(loader.Record, nullptr);
    loader.Unload();
}

TEST(ElfImageCheckTest, ShortImagesAndImagesOutsidePoolMemoryAreRefused)
{
    Sample s;
    MakeSample(&s);
    std::vector<uint8_t> bytes = s.Writer.Build();
    {
        // 40 bytes are fewer than the 52 of a 32-bit ELF header, so no header field may be relied
        // on.
        PoolImage shortImage(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
        PrintCapture print;
        DynamicLoader loader(shortImage.Data, shortImage.Size, nullptr);
        EXPECT_EQ(loader.Status, (uint32_t)DYNAMIC_LOADER_REFUSED);
        EXPECT_NE(PrintCapture::Text().find("shorter than an ELF header"), std::string::npos);
    }
    {
        // The section headers sit at the end: cutting the image cuts them off.
        PoolImage cut(std::vector<uint8_t>(bytes.begin(), bytes.end() - 8));
        PrintCapture print;
        DynamicLoader loader(cut.Data, cut.Size, nullptr);
        EXPECT_EQ(loader.Status, (uint32_t)DYNAMIC_LOADER_REFUSED);
        EXPECT_NE(PrintCapture::Text().find("section headers"), std::string::npos);
    }
    {
        // Ordinary static memory, aligned so that its place, not its alignment, is the cause of
        // the refusal. Addresses in an image are 32-bit references, which are meant for pool
        // memory.
        alignas(16) static uint8_t outside[4096];
        std::memcpy(outside, bytes.data(), bytes.size() < sizeof(outside) ? bytes.size() : sizeof(outside));
        PrintCapture print;
        DynamicLoader loader(outside, (uint32_t)bytes.size(), nullptr);
        EXPECT_EQ(loader.Status, (uint32_t)DYNAMIC_LOADER_REFUSED);
        EXPECT_NE(PrintCapture::Text().find("does not lie in pool memory"), std::string::npos);
    }
    // None of the three refused images may have been linked into the list of loaded objects.
    EXPECT_EQ(ZJGL::gLoadedObjects, nullptr);
}

} // namespace
