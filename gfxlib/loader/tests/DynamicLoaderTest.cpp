// Loading images: typed names, symbol queries, resolution order and its sources,
// relocation patches, construction order, messages, status and unloading.
#include "gfxlib/loader/DynamicLoader.h"

#include "base/bRef32.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/SymbolPool.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "gfxlib/loader/tests/LoaderTestSupport.h"
#include "tools/ElfImageWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Loads images and unloads whatever a test left loaded, newest first.
class DynamicLoaderTest : public ::testing::Test
{
protected:
    // The DynamicLoader constructor does the whole load, so Status can be checked as soon as this
    // returns. The fixture keeps ownership of image and loader. Both are held through unique_ptr,
    // so the returned pointer stays good when later calls grow the vectors.
    DynamicLoader *Load(const ElfImageWriter &writer, DynamicResolver resolver = nullptr)
    {
        mImages.push_back(std::make_unique<PoolImage>(writer.Build()));
        mLoaders.push_back(std::make_unique<DynamicLoader>(mImages.back()->Data, mImages.back()->Size, resolver));
        return mLoaders.back().get();
    }

    // Unloading comes first, while the images that destructors receive addresses into still exist.
    // The global pool and registries are emptied so that no name or function registered by one
    // test is found by the next. A test may already have unloaded a loader itself, so Unload has
    // to accept a second call.
    void TearDown() override
    {
        // The index is tested before it is decremented: three loaders are visited as 2, 1, 0, and
        // an empty vector is skipped without the unsigned index wrapping.
        for (size_t i = mLoaders.size(); i-- > 0;)
            mLoaders[i]->Unload();
        mLoaders.clear();
        mImages.clear();
        ZJGL::gSymbolPool.Destroy();
        ZJGL::gSymbolTypes.Destroy();
        ZJGL::gRuntimeAllocators.Destroy();
        EXPECT_EQ(ZJGL::gLoadedObjects, nullptr);
    }

    // An image and its loader share the same index in the two vectors.
    std::vector<std::unique_ptr<PoolImage>> mImages;
    std::vector<std::unique_ptr<DynamicLoader>> mLoaders;
};

// A data section of n zero words.
int AddWords(ElfImageWriter *w, const char *name, int n)
{
    const int section = w->AddDataSection(name);
    w->Bytes(section).WriteFill(0, (size_t)n * 4);
    return section;
}

// Reads through memcpy, so the address needs no particular alignment and the memory no particular
// type.
uint32_t Word(uint32_t address)
{
    uint32_t v;
    std::memcpy(&v, bRef32Decode(address), 4);
    return v;
}

// A name is split only when it has both the leading "__" and a ":::"; "__Hero" lacks the second
// and stays whole. The first ":::" is the one that splits, so "__Bank:::A:::B" gives type "Bank"
// and name "A:::B". An empty type is accepted, and the prefix is still removed from the name.
TEST_F(DynamicLoaderTest, TypedNamesAreSplitIntoNameAndType)
{
    struct Case
    {
        const char *Written;
        const char *Name;
        const char *Type;
    } cases[] = {
        {"__Skeleton:::Hero", "Hero", "Skeleton"},
        {"Plain", "Plain", ""},
        {"__Hero", "__Hero", ""},
        {"__:::Nameless", "Nameless", ""},
        {"__Bank:::A:::B", "A:::B", "Bank"},
    };
    ElfImageWriter w;
    const int data = AddWords(&w, ".data", 4);
    for (const Case &c : cases)
        w.AddSymbol(c.Written, data, 0);
    DynamicLoader *loader = Load(w);
    ASSERT_EQ(loader->Status, 0u);
    // The extra one is the null symbol that an ELF symbol table holds at index 0, so the five
    // cases sit at indices 1 to 5.
    ASSERT_EQ(loader->GetSymbolCount(), 1 + (int)(sizeof(cases) / sizeof(cases[0])));
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const DynamicSymbolInfo info = loader->GetSymbol((int32_t)i + 1);
        EXPECT_STREQ(info.Name, cases[i].Name) << cases[i].Written;
        EXPECT_STREQ(info.Type, cases[i].Type) << cases[i].Written;
    }
}

// Hero, Moves and Villain get symbol indices 1, 2 and 3. Each data word holds a different value,
// so the word read at a symbol's address shows whether its offset was applied: offset 4 must read
// 0xB0E00001.
TEST_F(DynamicLoaderTest, SymbolsAreFoundByTypeInIndexOrderAtTheirImageAddresses)
{
    ElfImageWriter w;
    const int data = w.AddDataSection(".data");
    for (uint32_t k = 0; k < 4; k++)
        w.Bytes(data).WriteU32(0xB0E00000 + k);
    w.AddTypedSymbol("Skeleton", "Hero", data, 4);
    w.AddTypedSymbol("AnimationBank", "Moves", data, 8);
    w.AddTypedSymbol("Skeleton", "Villain", data, 12);
    DynamicLoader *loader = Load(w);
    ASSERT_EQ(loader->Status, 0u);

    // The iterator is the index at which the next search starts, so it begins at 0 and is reset to
    // 0 before searching for another type.
    int32_t it = 0;
    DynamicSymbolInfo info;
    ASSERT_TRUE(loader->FindNextSymbol("Skeleton", &it, &info));
    EXPECT_STREQ(info.Name, "Hero");
    // Hero was found at index 1, and the iterator is left one past the match so that the next call
    // does not return it again.
    EXPECT_EQ(it, 2);
    EXPECT_EQ(info.DefinedHere, 1);
    EXPECT_EQ(Word(info.Address), 0xB0E00001u);
    // BytesAt gives the number of bytes from the address to the end of the image.
    EXPECT_EQ(loader->BytesAt(info.Address), loader->ImageSize - (uint32_t)((uint8_t *)bRef32Decode(info.Address) -
                                                                          loader->Image));
    ASSERT_TRUE(loader->FindNextSymbol("Skeleton", &it, &info));
    EXPECT_STREQ(info.Name, "Villain");
    EXPECT_FALSE(loader->FindNextSymbol("Skeleton", &it, &info));
    // A failed search leaves the iterator at the symbol count, so repeating the call would find
    // nothing more.
    EXPECT_EQ(it, loader->GetSymbolCount());

    it = 0;
    uint32_t address = 0;
    ASSERT_TRUE(loader->FindNextSymbolAddress("AnimationBank", &it, &address));
    EXPECT_EQ(Word(address), 0xB0E00002u);
    it = 0;
    // Type names are compared with case: "skeleton" does not match "Skeleton".
    EXPECT_FALSE(loader->FindNextSymbolAddress("skeleton", &it, &address));

    // An index equal to the count, like a negative one, yields an info with null fields instead of
    // reading outside the table.
    const DynamicSymbolInfo none = loader->GetSymbol(loader->GetSymbolCount());
    EXPECT_EQ(none.Name, nullptr);
    EXPECT_EQ(none.Address, 0u);
    EXPECT_EQ(loader->GetSymbol(-1).Name, nullptr);
}

// A record whose pointer fields the tools relocate: after loading they read
// back through bRef32 as the records they point at.
struct TestNode
{
    // Three 32-bit fields at offsets 0, 4 and 8; the test below relocates the last two by these
    // offsets.
    uint32_t Value;
    bRef32<TestNode> Next;
    bRef32<uint32_t> Table;
};
// The test writes records by byte offset, so a reference wider than 32 bits would put the fields
// elsewhere.
static_assert(sizeof(TestNode) == 12, "test record");

TEST_F(DynamicLoaderTest, PointerFieldsOfRecordsReadBackThroughReferences)
{
    ElfImageWriter w;
    // Six words hold two nodes of 12 bytes each, the second starting at offset 12.
    const int data = AddWords(&w, ".data", 6);
    const int table = w.AddDataSection(".table");
    w.Bytes(table).WriteU32(11);
    w.Bytes(table).WriteU32(22);
    // Sets the Value of the first node to 1 and, at offset 12, that of the second to 2.
    w.Bytes(data).PatchU32(0, 1);
    w.Bytes(data).PatchU32(12, 2);
    const int first = w.AddTypedSymbol("Node", "First", data, 0);
    const int tableSymbol = w.AddSymbol("Table", table, 0);
    w.AddPointer(data, 4, first, 12);       // First.Next = the second node
    w.AddPointer(data, 8, tableSymbol, 4);  // First.Table = &table[1]
    DynamicLoader *loader = Load(w);
    ASSERT_EQ(loader->Status, 0u);

    int32_t it = 0;
    uint32_t address = 0;
    ASSERT_TRUE(loader->FindNextSymbolAddress("Node", &it, &address));
    const TestNode *node = (const TestNode *)bRef32Decode(address);
    EXPECT_EQ(node->Value, 1u);
    ASSERT_NE(node->Next.Get(), nullptr);
    EXPECT_EQ(node->Next->Value, 2u);
    // No relocation touches the second node's Next at offset 16, so its zero word has to read as a
    // null reference.
    EXPECT_TRUE(node->Next->Next.IsNull());
    EXPECT_EQ(*node->Table.Get(), 22u);
}

// An image with one pointer word ("Slot") relocated against an undefined name.
struct ImportingImage
{
    // Slot and Import are symbol indices given out by the writer. They are the same in the loaded
    // image, so tests pass them straight to GetSymbol.
    ElfImageWriter Writer;
    int Slot;
    int Import;
};

// Makes one undefined symbol and points that many consecutive words at it, which lets a test tell
// the number of uses from the number of symbols. Slot names the first word.
void MakeImporter(ImportingImage *image, const char *name, int uses = 1)
{
    const int data = AddWords(&image->Writer, ".data", uses);
    image->Slot = image->Writer.AddSymbol("Slot", data, 0);
    image->Import = image->Writer.AddUndefinedSymbol(name);
    for (int k = 0; k < uses; k++)
        image->Writer.AddPointer(data, (uint32_t)k * 4, image->Import);
}

// The word at a symbol of a loaded image.
uint32_t WordAt(const DynamicLoader *loader, int symbol, int word = 0)
{
    return Word(loader->GetSymbol(symbol).Address + (uint32_t)word * 4);
}

// Both images define "Shared" at offset 0 of their data, so only the address tells which
// definition was taken. The image loaded last before the importer must supply it.
TEST_F(DynamicLoaderTest, OfTwoImagesDefiningANameTheNewestWins)
{
    ElfImageWriter a, b;
    const int da = AddWords(&a, ".data", 1);
    a.AddSymbol("Shared", da, 0);
    const int db = AddWords(&b, ".data", 1);
    const int bShared = b.AddSymbol("Shared", db, 0);
    ImportingImage user;
    MakeImporter(&user, "Shared");

    // The result is not needed, but the image has to stay loaded so that there are two candidates.
    Load(a);
    DynamicLoader *lb = Load(b);
    DynamicLoader *lu = Load(user.Writer);
    ASSERT_EQ(lu->Status, 0u);
    EXPECT_EQ(WordAt(lu, user.Slot), lb->GetSymbol(bShared).Address);
    EXPECT_EQ(ZJGL::dlsym(lb->Record, "Shared"), lb->GetSymbol(bShared).Address);
    // The import now looks defined on section 1, its source "another image".
    const DynamicSymbolInfo import = lu->GetSymbol(user.Import);
    // The symbol has an address now, yet it still counts as foreign to this image.
    EXPECT_EQ(import.DefinedHere, 0);
    EXPECT_EQ(import.Address, lb->GetSymbol(bShared).Address);
}

// Kept outside the resolver because its signature has no room for a context pointer; a test that
// checks the count sets it to 0 first.
static int gResolverCalls;
// Knows the single name "FromHost". For other names it reports a miss, which leaves the loader to
// go on to its remaining sources.
static uint32_t CountingResolver(const char *name, uint8_t *found)
{
    gResolverCalls++;
    *found = std::strcmp(name, "FromHost") == 0;
    return *found ? 0x00ABCDE0u : 0;
}

// Three relocations use the import, but the resolver may be asked once only. The answer is kept in
// the image's own symbol table, where the second and third relocation find it.
TEST_F(DynamicLoaderTest, ASymbolUsedBySeveralRelocationsIsSearchedOnce)
{
    gResolverCalls = 0;
    ImportingImage user;
    MakeImporter(&user, "FromHost", 3);
    DynamicLoader *loader = Load(user.Writer, CountingResolver);
    ASSERT_EQ(loader->Status, 0u);
    EXPECT_EQ(gResolverCalls, 1);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(WordAt(loader, user.Slot, k), 0x00ABCDE0u);
    ElfSymbol raw;
    // Reads the raw table entry, since GetSymbol would not show the two fields that record the
    // resolution.
    std::memcpy(&raw, loader->Record->SymbolTable + user.Import * sizeof(ElfSymbol), sizeof(raw));
    EXPECT_EQ(raw.Other, ELF_SOURCE_RESOLVER);
    // A nonzero section index makes the entry look defined, which is what spares the later
    // relocations a search.
    EXPECT_EQ(raw.SectionIndex, 1);
}

// One {address, extra} pair for each call of RuntimeFreeFn, in call order.
static std::vector<std::pair<uint32_t, uint32_t>> gRuntimeFrees;
// Stands in for an allocator of type "Buffer". It checks that the name arrives without the
// "RUNTIME_ALLOC::" prefix and the full name without its type part. The extra value 77 and the
// keep flag are handed back so that the test can follow them to the free function.
static uint32_t RuntimeAlloc(const char *name, DynamicLoader *, uint32_t *extra, uint8_t *keep, const char *fullName)
{
    EXPECT_STREQ(name, "Scratch");
    EXPECT_STREQ(fullName, "RUNTIME_ALLOC::Scratch");
    *extra = 77;
    *keep = 1;
    return 0x00C0FFE0u;
}
static void RuntimeFreeFn(uint32_t address, uint32_t extra)
{
    gRuntimeFrees.push_back({address, extra});
}

// CountingResolver knows neither name, so the first word must be served by the global pool and the
// second by the allocator registered for "Buffer".
TEST_F(DynamicLoaderTest, ExternalNamesComeFromThePoolAndTheRunTimeAllocatorsAfterTheResolver)
{
    gRuntimeFrees.clear();
    // Pool entry and allocator have to be in place before Load, because names are resolved inside
    // the loader's constructor.
    ZJGL::gSymbolPool.Add("Pooled", 0x00F00D00u);
    ZJGL::RegisterRuntimeAllocator("Buffer", RuntimeAlloc, RuntimeFreeFn);
    ElfImageWriter w;
    const int data = AddWords(&w, ".data", 2);
    const int slot = w.AddSymbol("Slot", data, 0);
    const int pooled = w.AddUndefinedSymbol("Pooled");
    // Section 0 makes the symbol undefined, so it is an import that also carries a type.
    const int runtime = w.AddSymbol("__Buffer:::RUNTIME_ALLOC::Scratch", 0, 0);
    w.AddPointer(data, 0, pooled);
    w.AddPointer(data, 4, runtime);
    DynamicLoader *loader = Load(w, CountingResolver);
    ASSERT_EQ(loader->Status, 0u);
    EXPECT_EQ(WordAt(loader, slot, 0), 0x00F00D00u);
    EXPECT_EQ(WordAt(loader, slot, 1), 0x00C0FFE0u);
    EXPECT_STREQ(loader->GetSymbol(runtime).Type, "Buffer");
    ASSERT_NE(loader->RuntimeAllocations, nullptr);
    // Unloaded here rather than in TearDown so that the calls to the free function can be
    // examined.
    loader->Unload();
    ASSERT_EQ(gRuntimeFrees.size(), 1u);
    // The free function gets the address the allocator returned together with the extra value it
    // asked to have kept.
    EXPECT_EQ(gRuntimeFrees[0], std::make_pair(0x00C0FFE0u, 77u));
    EXPECT_EQ(loader->RuntimeAllocations, nullptr);
}

// Construction and destruction, in the order they happen.
static std::vector<std::string> gEvents;
// The address must lie inside the image, with at least one byte left before its end.
static void ConstructMesh(uint32_t address, DynamicLoader *loader, const char *name)
{
    EXPECT_GT(loader->BytesAt(address), 0u);
    gEvents.push_back(std::string("make ") + name);
}
// A destructor receives no name, so the event can tell the type but not which mesh was dropped.
static void DestroyMesh(uint32_t)
{
    gEvents.push_back("drop mesh");
}
static void ConstructMethod(uint32_t, DynamicLoader *, const char *name)
{
    gEvents.push_back(std::string("make ") + name);
}
// The record of the image being unloaded, set by the test just before Unload. It is only compared,
// never followed.
static DynamicRecord *gWatched;
static void DestroyMethod(uint32_t)
{
    // The image is already unlinked when its destructors run.
    for (DynamicRecord *r = ZJGL::gLoadedObjects; r != nullptr; r = r->Next)
        EXPECT_NE(r, gWatched);
    gEvents.push_back("drop method");
}

// The symbol table lists the mesh "Car" before the render method "Shiny", so construction in plain
// index order would fail this test. Destruction must run in the reverse of the construction order,
// not of the table order.
TEST_F(DynamicLoaderTest, RenderMethodsAreConstructedFirstAndDestructorsRunLastToFirstAfterUnlinking)
{
    gEvents.clear();
    ZJGL::RegisterSymbolType("Mesh", ConstructMesh, DestroyMesh);
    ZJGL::RegisterSymbolType("RenderMethod", ConstructMethod, DestroyMethod);
    ElfImageWriter w;
    const int data = AddWords(&w, ".data", 4);
    w.AddTypedSymbol("Mesh", "Car", data, 0);
    w.AddTypedSymbol("Unregistered", "Loose", data, 4);
    w.AddTypedSymbol("RenderMethod", "Shiny", data, 8);
    w.AddSymbol("Exported", data, 12);
    DynamicLoader *loader = Load(w);
    ASSERT_EQ(loader->Status, 0u);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"make Shiny", "make Car"}));
    // "Loose" has no registered type and "Exported" has no type at all, so two destructors are
    // noted for four symbols.
    EXPECT_EQ(loader->DestructorCount, 2);

    // Taken before Unload, which sets the loader's Record to null.
    gWatched = loader->Record;
    loader->Unload();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"make Shiny", "make Car", "drop mesh", "drop method"}));
    EXPECT_EQ(loader->Record, nullptr);
    EXPECT_EQ(loader->Destructors, nullptr);

    // A later image no longer resolves against it.
    ImportingImage user;
    MakeImporter(&user, "Exported");
    // Has to exist before Load, since the messages are printed during construction.
    PrintCapture print;
    DynamicLoader *later = Load(user.Writer);
    EXPECT_EQ(later->Status, (uint32_t)DYNAMIC_LOADER_UNRESOLVED);
    // Unresolved names are listed one to a line with three spaces before them.
    EXPECT_EQ(PrintCapture::Count("   Exported\n"), 1);
}

// Two separate reasons to skip construction: "Loose" is defined but its type is unknown, while
// "Missing" has a registered type but no definition. With nothing constructed there is no
// destructor list either.
TEST_F(DynamicLoaderTest, UnregisteredAndUndefinedTypedSymbolsAreNotConstructed)
{
    gEvents.clear();
    ZJGL::RegisterSymbolType("Mesh", ConstructMesh, DestroyMesh);
    ElfImageWriter w;
    const int data = AddWords(&w, ".data", 1);
    w.AddTypedSymbol("Unregistered", "Loose", data, 0);
    const int missing = w.AddSymbol("__Mesh:::Missing", 0, 0); // a typed import nobody defines
    w.AddPointer(data, 0, missing);
    PrintCapture print;
    DynamicLoader *loader = Load(w);
    EXPECT_EQ(loader->Status, (uint32_t)DYNAMIC_LOADER_UNRESOLVED);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(loader->DestructorCount, 0);
    EXPECT_EQ(loader->Destructors, nullptr);
}

// Some section types are accepted when empty and reported when they have content; others are
// reported by type alone. A null Message stands for a load that prints nothing and ends with
// status 0.
TEST_F(DynamicLoaderTest, EmptyRelaAndNobitsSectionsPrintNothingAndFullOnesTheirMessage)
{
    struct Case
    {
        uint32_t Type;
        size_t Size;
        const char *Message;
    } cases[] = {
        {ELF_SHT_RELA, 0, nullptr},
        {ELF_SHT_NOBITS, 0, nullptr},
        {ELF_SHT_RELA, 12, "dlopen: non empty SHT_RELA section seen. Not supported.\n"},
        {ELF_SHT_NOBITS, 64, "dlopen: SHT_NOBITS section with data seen. Not supported.\n"},
        {ELF_SHT_HASH, 4, "dlopen: SHT_HASH section seen. Not supported.\n"},
        {ELF_SHT_SHLIB, 4, "dlopen: SHT_SHLIB section seen. Not supported.\n"},
        {ELF_SHT_DYNSYM, 16, "dlopen: SHT_DYNSYM section seen. Not supported.\n"},
        {ELF_SHT_NOTE, 4, "Unknown section type 7 (section 2). Aborting dynamic loading.\n"},
        {ELF_SHT_IGNORED_7FFFF421, 4, nullptr},
    };
    const uint8_t bytes[16] = {};
    for (const Case &c : cases)
    {
        ElfImageWriter w;
        AddWords(&w, ".data", 1);
        // The null section is 0 and ".data" is 1, so this one is 2, the number the unknown-type
        // message has to show.
        w.AddSection(".extra", c.Type, bytes, c.Size);
        PrintCapture print;
        DynamicLoader *loader = Load(w);
        EXPECT_EQ(PrintCapture::Text(), c.Message != nullptr ? c.Message : "") << c.Type;
        EXPECT_EQ(loader->Status, c.Message != nullptr ? (uint32_t)DYNAMIC_LOADER_UNSUPPORTED : 0u) << c.Type;
        // An unsupported section sets a status bit but does not refuse the image: the record
        // exists all the same.
        EXPECT_NE(loader->Record, nullptr);
    }
}

// Each missing name is used by two words, and "Missing0" belongs to two symbols as well, so the
// list has to be free of repeats by name, not by relocation or symbol. It holds 32 names, which
// leaves the 33rd, "Missing32", out of the message.
TEST_F(DynamicLoaderTest, Of33DistinctUnresolvedNames32ArePrintedOnceEach)
{
    ElfImageWriter w;
    // 33 names with two words each; name k owns the words at k * 8 and k * 8 + 4.
    const int data = AddWords(&w, ".data", 66);
    const int slot = w.AddSymbol("Slot", data, 0);
    for (int k = 0; k < 33; k++)
    {
        const int symbol = w.AddUndefinedSymbol(("Missing" + std::to_string(k)).c_str());
        w.AddPointer(data, (uint32_t)k * 8, symbol);
        // The second word of each pair carries an addend, which makes the patch visible although
        // the symbol's value is 0.
        w.AddPointer(data, (uint32_t)k * 8 + 4, symbol, 0x10);
    }
    // Two symbols of one name are listed once.
    w.AddPointer(data, 0, w.AddUndefinedSymbol("Missing0"));
    PrintCapture print;
    DynamicLoader *loader = Load(w);
    EXPECT_EQ(loader->Status, (uint32_t)DYNAMIC_LOADER_UNRESOLVED);
    EXPECT_EQ(PrintCapture::Count("ERROR: DynamicLoader::Resolve - Failed to resolve"), 1);
    // The newline in the pattern keeps "Missing1" from also matching "Missing10" to "Missing19".
    for (int k = 0; k < 32; k++)
        EXPECT_EQ(PrintCapture::Count("   Missing" + std::to_string(k) + "\n"), 1) << k;
    EXPECT_EQ(PrintCapture::Count("   Missing32\n"), 0);
    EXPECT_EQ(PrintCapture::Count("Possible causes:"), 1);
    // Unresolved words are patched with the symbol's own value (0): the addend stays.
    EXPECT_EQ(WordAt(loader, slot, 1), 0x10u);
}

// The stored images are built for a loader whose high half takes S >> 16 as
// it stands: no rounding for the sign of the low half.
TEST_F(DynamicLoaderTest, HalvesTakeTheirHalfOfTheSymbolAndWordsAddTheSymbol)
{
    // 0x12348000 is the telling case: rounding for a negative low half would give 0x1235 as the
    // high half, while 0x1234 is expected. 0x12347FFF lies just below that border, where both ways
    // agree.
    struct Case
    {
        uint32_t S;
        uint16_t High;
        uint16_t Low;
    } cases[] = {
        {0x12348000u, 0x1234, 0x8000},
        {0x12347FFFu, 0x1234, 0x7FFF},
        {0x0000FFFFu, 0x0000, 0xFFFF},
    };
    for (const Case &c : cases)
    {
        ElfImageWriter w;
        const int text = w.AddDataSection(".text");
        // The low half of each word is written first, as the image is little-endian. The
        // relocations at 0 and 4 patch these zero halves.
        w.Bytes(text).WriteU16(0);
        w.Bytes(text).WriteU16(0x3C01); // the upper half of the word stays
        w.Bytes(text).WriteU16(0);
        w.Bytes(text).WriteU16(0x2421);
        // The addend of the word relocation is stored in the word itself. With S = 0x0000FFFF the
        // result is 0x00010004, so the sum must carry into the upper half.
        w.Bytes(text).WriteU32(5);
        const int code = w.AddSymbol("Code", text, 0);
        // An absolute symbol does not move with the image, so its value is the same wherever the
        // image is loaded.
        const int value = w.AddAbsoluteSymbol("Value", c.S);
        w.AddRelocation(text, 0, (uint32_t)value, ELF_R_MIPS_HI16);
        w.AddRelocation(text, 4, (uint32_t)value, ELF_R_MIPS_LO16);
        w.AddRelocation(text, 8, (uint32_t)value, ELF_R_MIPS_32);
        DynamicLoader *loader = Load(w);
        ASSERT_EQ(loader->Status, 0u);
        EXPECT_EQ(WordAt(loader, code, 0), 0x3C010000u | c.High) << std::hex << c.S;
        EXPECT_EQ(WordAt(loader, code, 1), 0x24210000u | c.Low) << std::hex << c.S;
        EXPECT_EQ(WordAt(loader, code, 2), c.S + 5) << std::hex << c.S;
        EXPECT_EQ(loader->GetSymbol(value).Address, c.S);
    }
}

// A jal word holds bits 2 to 27 of its target; the top four bits come from the address of the jump
// itself. A target whose top four bits differ cannot be reached, and the loader must say so while
// still patching the word.
TEST_F(DynamicLoaderTest, JumpsArePatchedInRangeAndOutOfRangeWithAMessage)
{
    ElfImageWriter w;
    const int text = w.AddDataSection(".text");
    w.Bytes(text).WriteU32(0x0C000000u | 3); // jal, target field 3 (12 bytes)
    w.Bytes(text).WriteU32(0x0C000000u);
    const int code = w.AddSymbol("Code", text, 0);
    const int near = w.AddSymbol("Near", text, 4);
    // Its top four bits are all set, which puts it in a different 256 MB region from the image.
    const int far = w.AddAbsoluteSymbol("Far", 0xF0000000u);
    w.AddRelocation(text, 0, (uint32_t)near, ELF_R_MIPS_26);
    w.AddRelocation(text, 4, (uint32_t)far, ELF_R_MIPS_26);
    PrintCapture print;
    DynamicLoader *loader = Load(w);
    EXPECT_EQ(loader->Status, (uint32_t)DYNAMIC_LOADER_JUMP_RANGE);
    // The field 3 already in the word is an addend of 3 * 4 = 12 bytes, added to the symbol's
    // address.
    const uint32_t nearTarget = loader->GetSymbol(near).Address + 12;
    EXPECT_EQ(WordAt(loader, code, 0), 0x0C000000u | ((nearTarget >> 2) & 0x3FFFFFF));
    // 0xF0000000 >> 2 is 0x3C000000, and its low 26 bits are 0, so the expected word equals the
    // one written.
    EXPECT_EQ(WordAt(loader, code, 1), 0x0C000000u | ((0xF0000000u >> 2) & 0x3FFFFFF));
    EXPECT_EQ(PrintCapture::Count("outside of range of possible jump"), 1);
}

TEST_F(DynamicLoaderTest, UnsupportedRelocationsAndSymbolKindsArePrintedAndLeaveTheWordAlone)
{
    // The last row differs from the others: its relocation type is NONE, so the message must come
    // from the kind of the symbol.
    struct Case
    {
        uint8_t Type;
        uint8_t Kind;
        const char *Message;
    } cases[] = {
        {ELF_R_MIPS_GPREL16, ELF_STT_OBJECT, "dlopen: Cannot deal with GP relative relocations. Aborting\n"},
        {ELF_R_MIPS_GPREL32, ELF_STT_OBJECT, "dlopen: Cannot deal with GP relative relocations. Aborting\n"},
        {ELF_R_MIPS_LITERAL, ELF_STT_OBJECT, "dlopen: Cannot deal with MIPS_LITERAL relocation yet\n"},
        {ELF_R_MIPS_GOT16, ELF_STT_OBJECT, "dlopen: Cannot deal with MIPS_GOT16 relocation yet\n"},
        {ELF_R_MIPS_PC16, ELF_STT_OBJECT, "dlopen: Cannot deal with relocation type 10 yet\n"},
        {40, ELF_STT_OBJECT, "dlopen: Cannot deal with relocation type 40 yet\n"},
        {ELF_R_MIPS_NONE, ELF_STT_FILE,
         "dlopen: Relocation to a symbol type I don't understand! (symbol Odd type 4)\n"},
    };
    for (const Case &c : cases)
    {
        ElfImageWriter w;
        const int data = AddWords(&w, ".data", 1);
        // A nonzero start value, so that a word cleared or patched by mistake would show.
        w.Bytes(data).PatchU32(0, 0x1234);
        const int slot = w.AddSymbol("Slot", data, 0);
        const int odd = w.AddSymbol("Odd", data, 0, c.Kind);
        w.AddRelocation(data, 0, (uint32_t)odd, c.Type);
        PrintCapture print;
        DynamicLoader *loader = Load(w);
        EXPECT_EQ(PrintCapture::Text(), c.Message) << (int)c.Type;
        // Each of these problems sets the same status bit; only the printed text tells them apart.
        EXPECT_EQ(loader->Status, (uint32_t)DYNAMIC_LOADER_UNSUPPORTED);
        EXPECT_EQ(WordAt(loader, slot), 0x1234u);
    }
}

TEST_F(DynamicLoaderTest, ElfHashSignExtendsAndFoldsTheTopNibble)
{
    EXPECT_EQ(ZJGL::ElfHash(""), 0u);
    EXPECT_EQ(ZJGL::ElfHash("a"), 0x61u);
    // The byte extends to 0xFFFFFF80. Its top nibble, shifted down by 24, is 0xF0; the exclusive
    // or gives 0xFFFFFF70, and clearing the nibble leaves 0x0FFFFF70. Without sign extension the
    // result would be 0x80.
    EXPECT_EQ(ZJGL::ElfHash("\x80"), 0x0FFFFF70u);
    // Eight characters push bits into the top nibble, which is folded back.
    uint32_t h = 0;
    // Works the hash out again step by step as the expected value. The letters are ASCII, so the
    // sign of char plays no part here.
    for (const char *p = "ABCDEFGH"; *p; p++)
    {
        h = (h << 4) + (uint32_t)*p;
        // First nonzero at "G": h is 0x456789A7, g is 0x40000000, and the fold leaves 0x056789E7.
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    EXPECT_EQ(ZJGL::ElfHash("ABCDEFGH"), h);
}

// Uses its own loader instead of Load, so TearDown does not know it and the test has to unload it
// itself.
TEST_F(DynamicLoaderTest, UnloadGivesBackEveryAllocationWithItsSize)
{
    // Declared before the registration so that the registry's memory is counted too.
    CountedMemory memory;
    ZJGL::RegisterSymbolType("Mesh", ConstructMesh, DestroyMesh);
    ElfImageWriter w;
    const int data = AddWords(&w, ".data", 8);
    for (int k = 0; k < 8; k++)
        w.AddTypedSymbol("Mesh", ("M" + std::to_string(k)).c_str(), data, (uint32_t)k * 4);
    // Not zero: the registered type already holds memory. Unloading must return to this figure,
    // with the registry still filled.
    const size_t before = CountedMemory::Outstanding();
    PoolImage image(w.Build());
    DynamicLoader loader(image.Data, image.Size, nullptr);
    EXPECT_EQ(loader.DestructorCount, 8);
    EXPECT_GT(CountedMemory::Outstanding(), before);
    loader.Unload();
    EXPECT_EQ(CountedMemory::Outstanding(), before);
    // Emptied here, because the count is checked before TearDown runs; the second Destroy there
    // finds nothing to free.
    ZJGL::gSymbolTypes.Destroy();
    EXPECT_EQ(CountedMemory::Outstanding(), 0u);
}

// Status is a set of bits, and DescribeStatus joins the text for those that are set with a comma.
// The test sets the bits by hand to see a combination without building an image for it.
TEST_F(DynamicLoaderTest, StatusWordsNameEachProblem)
{
    ImportingImage user;
    MakeImporter(&user, "Nowhere");
    PrintCapture print;
    DynamicLoader *loader = Load(user.Writer);
    char text[80];
    EXPECT_STREQ(loader->DescribeStatus(text, sizeof(text)), "unresolved symbols");
    loader->Status |= DYNAMIC_LOADER_JUMP_RANGE;
    EXPECT_STREQ(loader->DescribeStatus(text, sizeof(text)), "unresolved symbols, jump out of range");
    // No bit set has its own text rather than an empty one.
    loader->Status = 0;
    EXPECT_STREQ(loader->DescribeStatus(text, sizeof(text)), "loaded");
}

} // namespace
