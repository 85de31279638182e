/*
 * Loads a relocatable 32-bit MIPS ELF image in place, in pool memory the caller provides. The
 * constructor has the image checked and turned into a DynamicRecord, then Resolve patches its
 * relocations and constructs its typed symbols. Records form a global list, newest first, through
 * which one image finds names defined by another. Image addresses are 32-bit references based on
 * the record's ImageRef, and section headers hold such addresses instead of file offsets once the
 * image is open. Failures set bits in Status. Unload takes the record out of the list and then
 * undoes the construction.
 */
#include "gfxlib/loader/DynamicLoader.h"

#include "base/bRef32.h"
#include "base/bSystemMemory.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/ElfImage.h"
#include "gfxlib/loader/ElfImageCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using ZJGL::Printf;

static const char RUNTIME_ALLOC_PREFIX[] = "RUNTIME_ALLOC::";
// The terminating NUL is left out, which gives 15, so a comparison of this length matches the
// start of a longer name.
static const uint32_t RUNTIME_ALLOC_PREFIX_LENGTH = sizeof(RUNTIME_ALLOC_PREFIX) - 1;
static const int MAX_LISTED_UNRESOLVED = 32;

// Returns a copy, so a change reaches the image only through WriteSection. Going through memcpy
// also means the header table needs no particular alignment.
static ElfSectionHeader ReadSection(const DynamicRecord *record, uint32_t index)
{
    ElfSectionHeader header;
    std::memcpy(&header, record->SectionHeaders + index * sizeof(ElfSectionHeader), sizeof(header));
    return header;
}

static void WriteSection(DynamicRecord *record, uint32_t index, const ElfSectionHeader &header)
{
    std::memcpy(record->SectionHeaders + index * sizeof(ElfSectionHeader), &header, sizeof(header));
}

// A copy as well: Resolve has to call WriteSymbol for a changed symbol to last.
static ElfSymbol ReadSymbol(const uint8_t *table, uint32_t index)
{
    ElfSymbol symbol;
    std::memcpy(&symbol, table + index * sizeof(ElfSymbol), sizeof(symbol));
    return symbol;
}

static void WriteSymbol(uint8_t *table, uint32_t index, const ElfSymbol &symbol)
{
    std::memcpy(table + index * sizeof(ElfSymbol), &symbol, sizeof(symbol));
}

// The image bytes at a 32-bit address the loader computed from the image's own
// reference; the checks have proved that the address lies inside the image.
static uint8_t *AtAddress(const DynamicRecord *record, uint32_t address)
{
    // With ImageRef 0x8000, address 0x8234 is byte 0x234 of the image.
    return record->ElfHeader + (address - record->ImageRef);
}

static bool InSection(const DynamicRecord *record, uint16_t index)
{
    // Index 0 is ELF's undefined section. The reserved indices, such as those for common symbols,
    // lie above any real section count, so they too count as not in a section.
    return index >= 1 && index < record->SectionCount;
}

// A symbol's type: the text after the 0x7F mark that follows the name's NUL in
// a rewritten ".strtab" string, else "".
static const char *TypeOf(const DynamicRecord *record, uint32_t nameOffset)
{
    const char *name = record->StringTable + nameOffset;
    // For the name "foo" at offset 10 the mark would stand at 14 and the type begin at 15. The
    // mark is checked against the table size first, because the last string of the table has
    // nothing after its NUL.
    const uint32_t mark = nameOffset + (uint32_t)std::strlen(name) + 1;
    if (mark < record->StringTableSize && (uint8_t)record->StringTable[mark] == ELF_TYPE_MARK)
        return record->StringTable + mark + 1;
    return "";
}

static bool ImageInPoolMemory(const void *image, uint32_t size)
{
    // Both the first and the last byte are tested, which refuses a block that starts in the arena
    // and runs out of it. The size test comes first so that size - 1 cannot wrap.
    return image != nullptr && size > 0 && bSystemArenaContains(image) &&
           bSystemArenaContains((const char *)image + size - 1);
}

// Rewrites "__" type ":::" name (length L) in place into name, NUL, 0x7F,
// type, NUL. The result is two bytes shorter; the two bytes after it and the
// string's own NUL keep their contents.
static void RewriteTypedName(char *text, uint32_t length)
{
    // Five characters are the least that "__" and ":::" need. An ordinary name, or one without the
    // separator, is left as it is.
    if (length < 5 || text[0] != '_' || text[1] != '_')
        return;
    const char *separator = std::strstr(text + 2, ELF_TYPED_SEPARATOR);
    if (separator == nullptr)
        return;
    const uint32_t typeLength = (uint32_t)(separator - (text + 2));
    // "__int:::abc" has length 11 and type length 3, so the name length is 3. Rotating by 8 gives
    // "abc__int:::", in which the type already stands at 5. The bytes written at 3, 4 and 8 end
    // the name, mark the type and end the type; bytes 9 and 10 get back their old "b" and "c".
    const uint32_t nameLength = length - 5 - typeLength;
    const char tail[2] = {text[length - 2], text[length - 1]};
    // name "__" type ":::"; the type already stands two bytes after the name.
    std::rotate(text, text + 5 + typeLength, text + length);
    text[nameLength] = 0;
    text[nameLength + 1] = (char)ELF_TYPE_MARK;
    text[nameLength + 2 + typeLength] = 0;
    text[length - 2] = tail[0];
    text[length - 1] = tail[1];
}

static void RewriteStringTable(char *strings, uint32_t size)
{
    uint32_t remaining = size;
    char *text = strings;
    while (remaining > 0)
    {
        // The length is taken before the rewrite, which puts new NULs inside the string; measured
        // afterwards, the step would stop in the middle of it. Each string must end in a NUL
        // inside the table, since strlen knows no limit.
        const uint32_t length = (uint32_t)std::strlen(text);
        RewriteTypedName(text, length);
        // The last string ends the walk here, before text moves past the table and remaining wraps
        // below zero.
        if (length + 1 >= remaining)
            break;
        text += length + 1;
        remaining -= length + 1;
    }
}

// Checks the image, builds its record, translates its section offsets into
// addresses, rewrites its typed names, hashes its symbols and links the record
// at the head of the loaded images. Null for a refused image, which is left as
// it was.
static DynamicRecord *OpenImage(DynamicLoader *loader)
{
    uint8_t *image = loader->Image;
    const uint32_t size = loader->ImageSize;
    // The range is tested before any byte of the image is read.
    if (!ImageInPoolMemory(image, size))
    {
        Printf(0, "dlopen: The image at %p (%u bytes) does not lie in pool memory. Image refused.\n", (void *)image,
               size);
        loader->Status |= DYNAMIC_LOADER_REFUSED;
        return nullptr;
    }
    ElfImageLayout layout;
    char reason[192];
    if (!CheckElfImage(image, size, &layout, reason, sizeof(reason)))
    {
        Printf(0, "dlopen: %s. Image refused.\n", reason);
        loader->Status |= DYNAMIC_LOADER_REFUSED;
        return nullptr;
    }

    uint32_t symbolCount = 0;
    // Without a symbol table the count stays 0 and neither symbol array is allocated. The image is
    // still opened, and the missing table is reported further down.
    if (layout.SymbolTableIndex >= 0)
    {
        ElfSectionHeader symbols;
        // There is no record yet for ReadSection to work on, so the header is read straight from
        // the image at its file offset.
        std::memcpy(&symbols, image + layout.SectionHeaderOffset + layout.SymbolTableIndex * sizeof(ElfSectionHeader),
                    sizeof(symbols));
        symbolCount = symbols.Size / sizeof(ElfSymbol);
    }
    // All memory is obtained before the first write to the image, so running out of it still
    // leaves the image as it was.
    DynamicRecord *record = (DynamicRecord *)ZJGL::Alloc(sizeof(DynamicRecord), nullptr);
    int32_t *chains = symbolCount > 0 ? (int32_t *)ZJGL::Alloc(symbolCount * 4, "ZJGL::dynamic symbols") : nullptr;
    uint8_t *defined = symbolCount > 0 ? (uint8_t *)ZJGL::Alloc(symbolCount, "ZJGL::dynamic symbols 2") : nullptr;
    if (record == nullptr || (symbolCount > 0 && (chains == nullptr || defined == nullptr)))
    {
        ZJGL::Free(defined, symbolCount);
        ZJGL::Free(chains, symbolCount * 4);
        ZJGL::Free(record, sizeof(DynamicRecord));
        Printf(0, "dlopen: Out of memory for the symbols of a %u-byte image. Image refused.\n", size);
        loader->Status |= DYNAMIC_LOADER_REFUSED | DYNAMIC_LOADER_NO_MEMORY;
        return nullptr;
    }
    // Later code relies on these zeros: a null SymbolTable means none was found, and Relocated at
    // 0 lets Resolve run.
    std::memset(record, 0, sizeof(DynamicRecord));
    record->ElfHeader = image;
    record->SectionHeaders = image + layout.SectionHeaderOffset;
    record->SectionCount = layout.SectionCount;
    record->ImageRef = bRef32Encode(image);

    // Offsets become addresses: inside the image (its end included) or 0.
    for (uint32_t i = 0; i < record->SectionCount; i++)
    {
        ElfSectionHeader h = ReadSection(record, i);
        // An image at 0x8000 turns section offset 0x40 into 0x8040. An offset equal to the size is
        // accepted, as an empty section may stand at the very end.
        h.Offset = h.Offset <= size ? record->ImageRef + h.Offset : 0;
        WriteSection(record, i, h);
    }

    // This needs a second pass, because Link and Info may name a section later in the table whose
    // offset must already have become an address.
    for (uint32_t i = 0; i < record->SectionCount; i++)
    {
        ElfSectionHeader h = ReadSection(record, i);
        switch (h.Type)
        {
        case ELF_SHT_NULL:
        case ELF_SHT_PROGBITS:
        case ELF_SHT_IGNORED_70000005:
        case ELF_SHT_IGNORED_70000006:
        case ELF_SHT_IGNORED_7FFFF420:
        case ELF_SHT_IGNORED_7FFFF421:
            break;
        case ELF_SHT_SYMTAB:
            // Link changes from a section index into the address of that section, so it cannot be
            // used as an index any more.
            h.Link = ReadSection(record, h.Link).Offset;
            WriteSection(record, i, h);
            // An image may hold more than one table of this type; only the one the checker chose
            // becomes the record's symbol table.
            if ((int32_t)i == layout.SymbolTableIndex)
            {
                record->SymbolTable = AtAddress(record, h.Offset);
                record->SymbolCount = (int32_t)symbolCount;
            }
            break;
        case ELF_SHT_STRTAB:
            if ((int32_t)i == layout.StringTableIndex)
            {
                record->StringTable = (const char *)AtAddress(record, h.Offset);
                record->StringTableSize = h.Size;
                // The rewrite keeps the start of each string, so the name offsets in the symbols
                // stay valid. Other string tables, such as one for section names, are not
                // rewritten.
                RewriteStringTable((char *)AtAddress(record, h.Offset), h.Size);
            }
            break;
        case ELF_SHT_RELA:
            // An unsupported section only sets a status bit. The loop goes on and the record is
            // still linked, so a caller must look at Status and not only at whether a record
            // exists.
            if (h.Size != 0)
            {
                Printf(0, "dlopen: non empty SHT_RELA section seen. Not supported.\n");
                loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
            }
            break;
        case ELF_SHT_HASH:
        case ELF_SHT_DYNAMIC:
            Printf(0, "dlopen: SHT_HASH section seen. Not supported.\n");
            loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
            break;
        case ELF_SHT_NOBITS:
            if (h.Size != 0)
            {
                Printf(0, "dlopen: SHT_NOBITS section with data seen. Not supported.\n");
                loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
            }
            break;
        case ELF_SHT_REL:
            // Info becomes the address of the section to be patched and Link that of the symbol
            // table. Resolve adds a relocation's offset to Info and reads its symbols through
            // Link.
            h.Info = ReadSection(record, h.Info).Offset;
            h.Link = ReadSection(record, h.Link).Offset;
            WriteSection(record, i, h);
            break;
        case ELF_SHT_SHLIB:
            Printf(0, "dlopen: SHT_SHLIB section seen. Not supported.\n");
            loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
            break;
        case ELF_SHT_DYNSYM:
            Printf(0, "dlopen: SHT_DYNSYM section seen. Not supported.\n");
            loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
            break;
        default:
            Printf(0, "Unknown section type %d (section %d). Aborting dynamic loading.\n", (int)h.Type, (int)i);
            loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
            break;
        }
    }
    if (record->SymbolTable == nullptr)
    {
        Printf(0, "dlopen: Failed to find a symbol table. Aborting\n");
        loader->Status |= DYNAMIC_LOADER_NO_SYMBOL_TABLE;
    }

    record->Resolver = loader->Resolver;
    // -1 marks the end of a chain, because 0 is a valid symbol index.
    for (int b = 0; b < DYNAMIC_RECORD_BUCKETS; b++)
        record->Buckets[b] = -1;
    record->Chains = chains;
    record->Defined = defined;
    // Each bucket's chain runs from its highest symbol index down.
    for (int32_t i = 0; i < record->SymbolCount; i++)
    {
        const ElfSymbol symbol = ReadSymbol(record->SymbolTable, (uint32_t)i);
        // The hash is taken after the string table was rewritten, so it covers the bare name:
        // "__int:::abc" is found under "abc". The mask relies on the record having at least 256
        // buckets.
        const uint32_t bucket = ZJGL::ElfHash(record->StringTable + symbol.Name) & 0xFF;
        // If symbols 3 and 9 fall into one bucket, chains[9] becomes 3 and the bucket holds 9.
        chains[i] = record->Buckets[bucket];
        record->Buckets[bucket] = i;
        // Noted now, while an undefined symbol can still be told by its section index: Resolve
        // later moves the external names it finds to section 1.
        defined[i] = InSection(record, symbol.SectionIndex) ? 1 : 0;
    }

    record->Loader = loader;
    record->Prev = nullptr;
    // Linking at the head is what makes the newest image the first one searched.
    record->Next = ZJGL::gLoadedObjects;
    if (ZJGL::gLoadedObjects != nullptr)
        ZJGL::gLoadedObjects->Prev = record;
    ZJGL::gLoadedObjects = record;
    return record;
}

DynamicLoader::DynamicLoader(void *image, uint32_t size, DynamicResolver resolver)
    : Record(nullptr), DestructorCount(0), Destructors(nullptr), RuntimeAllocations(nullptr), Image((uint8_t *)image),
      ImageSize(size), Resolver(resolver), Resolved(0), Status(0), DestructorCapacity(0)
{
    // OpenImage reads Image, ImageSize and Resolver and adds to Status, so the initialisers above
    // must have set them. If it refuses the image, Record stays null and Resolve returns at once.
    Record = OpenImage(this);
    Resolve();
}

// What one Resolve call remembers of its unresolved symbols.
struct UnresolvedList
{
    // These point into the image's string table and are not copies; the list lives no longer than
    // one Resolve call.
    const char *Listed[MAX_LISTED_UNRESOLVED];
    int ListedCount;
    bool Any;
};

static void NoteUnresolved(UnresolvedList *list, const char *name)
{
    // The heading is printed with the first unresolved name only, and Any also tells Resolve to
    // print the closing advice.
    if (!list->Any)
    {
        Printf(0, "\n------------------------------------\n");
        Printf(0, "ERROR: DynamicLoader::Resolve - Failed to resolve the following undefined\n"
                  "relocation symbol(s):\n\n");
        list->Any = true;
    }
    if (list->ListedCount >= MAX_LISTED_UNRESOLVED)
        return;
    // An unresolved symbol is not rewritten, so each further relocation against it comes back
    // here; the search keeps its name from being printed again.
    for (int k = 0; k < list->ListedCount; k++)
    {
        if (std::strcmp(list->Listed[k], name) == 0)
            return;
    }
    Printf(0, "   %s\n", name);
    list->Listed[list->ListedCount++] = name;
}

// Applies one relocation at P (address and bytes). The high half takes the
// symbol's upper 16 bits as they stand, without rounding for the sign of the
// low half: the stored images are built for a loader that patches so.
static void Patch(DynamicLoader *loader, uint32_t p, uint8_t type, uint32_t s)
{
    const uint32_t offset = p - loader->Record->ImageRef; // inside the image for the patching types
    uint32_t word;
    uint16_t half;
    switch (type)
    {
    case ELF_R_MIPS_NONE:
    case ELF_R_MIPS_16:
    case ELF_R_MIPS_REL32:
        break;
    case ELF_R_MIPS_32:
        std::memcpy(&word, loader->Image + offset, 4);
        // The addend is stored in the word being patched, so the symbol's address is added to it.
        // Patching the same place twice would add the address twice, which is why Resolve runs
        // only once per record.
        word += s;
        std::memcpy(loader->Image + offset, &word, 4);
        break;
    case ELF_R_MIPS_26:
    {
        std::memcpy(&word, loader->Image + offset, 4);
        // The low 26 bits count words. A field of 0x10 means 0x40 bytes, so with s at 0x00400000
        // the target is 0x00400040 and the new field is 0x100010. The opcode in the top six bits
        // is kept.
        const uint32_t target = s + ((word & 0x3FFFFFF) << 2);
        if (((target ^ (p + 4)) & 0xFC000000u) != 0)
        {
            Printf(0,
                   "dlopen: Result of patching jmp instruction is outside of range of possible jump. (%x vs. %x) "
                   "Aborting.\n",
                   p + 4, target);
            loader->Status |= DYNAMIC_LOADER_JUMP_RANGE;
        }
        word = (word & 0xFC000000u) | ((target >> 2) & 0x3FFFFFF);
        std::memcpy(loader->Image + offset, &word, 4);
        break;
    }
    case ELF_R_MIPS_HI16:
        std::memcpy(&half, loader->Image + offset, 2);
        // The immediate of a little-endian instruction is its first two bytes, so the opcode half
        // is not touched. For s = 0x08A41234 this adds 0x08A4, and the LO16 case adds 0x1234.
        half = (uint16_t)(half + (s >> 16));
        std::memcpy(loader->Image + offset, &half, 2);
        break;
    case ELF_R_MIPS_LO16:
        std::memcpy(&half, loader->Image + offset, 2);
        // The sum wraps at 16 bits and its carry is dropped: 0xFFF0 + 0x20 gives 0x0010.
        half = (uint16_t)(half + (s & 0xFFFF));
        std::memcpy(loader->Image + offset, &half, 2);
        break;
    // The relocation types from here down leave the image bytes unchanged and only report
    // themselves.
    case ELF_R_MIPS_GPREL16:
    case ELF_R_MIPS_GPREL32:
        Printf(0, "dlopen: Cannot deal with GP relative relocations. Aborting\n");
        loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
        break;
    case ELF_R_MIPS_LITERAL:
        Printf(0, "dlopen: Cannot deal with MIPS_LITERAL relocation yet\n");
        loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
        break;
    case ELF_R_MIPS_GOT16:
        Printf(0, "dlopen: Cannot deal with MIPS_GOT16 relocation yet\n");
        loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
        break;
    default:
        Printf(0, "dlopen: Cannot deal with relocation type %d yet\n", (int)type);
        loader->Status |= DYNAMIC_LOADER_UNSUPPORTED;
        break;
    }
}

// Searches an undefined name outside the image: the other loaded images (newest
// first), the resolver, the global symbol pool, then a run-time allocator of the
// symbol's type. Returns the source (0 when nothing knows the name).
static uint8_t FindExternal(DynamicLoader *loader, const char *name, const char *type, uint32_t *address)
{
    for (const DynamicRecord *other = ZJGL::gLoadedObjects; other != nullptr; other = other->Next)
    {
        // The image is already in the list while it is being resolved, so it has to step over
        // itself.
        if (other == loader->Record)
            continue;
        *address = ZJGL::dlsym(other, name);
        // For another image, address 0 means not found. The resolver and the pool report through a
        // separate flag instead, so a name they know may even have the address 0.
        if (*address != 0)
            return ELF_SOURCE_IMAGE;
    }
    uint8_t found = 0;
    if (loader->Resolver != nullptr)
    {
        *address = loader->Resolver(name, &found);
        if (found)
            return ELF_SOURCE_RESOLVER;
    }
    *address = ZJGL::gSymbolPool.Find(name, &found);
    if (found)
        return ELF_SOURCE_POOL;
    if (std::strncmp(name, RUNTIME_ALLOC_PREFIX, RUNTIME_ALLOC_PREFIX_LENGTH) == 0)
    {
        // The type picks the allocator. "__T:::RUNTIME_ALLOC::sky" is stored as the name
        // "RUNTIME_ALLOC::sky" with type "T", so T's allocator is called with "sky", and with the
        // full name as its last argument.
        const ZJGL::RuntimeAllocator alloc = (ZJGL::RuntimeAllocator)ZJGL::gRuntimeAllocators.FindFirst(type);
        if (alloc != nullptr)
        {
            uint32_t extra = 0;
            uint8_t keep = 0;
            *address = alloc(name + RUNTIME_ALLOC_PREFIX_LENGTH, loader, &extra, &keep, name);
            // The allocator sets keep when its memory must be given back at unload. The free
            // function is looked up now and stored with the address and the extra value, so
            // RunDestructors needs no symbol or type for it.
            if (keep && *address != 0)
            {
                DynamicRuntimeAllocation *kept =
                    (DynamicRuntimeAllocation *)ZJGL::Alloc(sizeof(DynamicRuntimeAllocation), nullptr);
                if (kept != nullptr)
                {
                    kept->Free = (ZJGL::RuntimeFree)ZJGL::gRuntimeAllocators.FindSecond(type);
                    kept->Address = *address;
                    kept->Extra = extra;
                    // Added at the head, so RunDestructors frees the newest allocation first.
                    kept->Next = loader->RuntimeAllocations;
                    loader->RuntimeAllocations = kept;
                }
                else
                {
                    loader->Status |= DYNAMIC_LOADER_NO_MEMORY;
                }
            }
            // The name counts as found once an allocator has taken it, whatever address came back.
            return ELF_SOURCE_RUNTIME;
        }
    }
    *address = 0;
    return 0;
}

// Walks every relocation section in order. A symbol found outside is rewritten
// to look defined (on section 1, with its source in "other"), so every later
// relocation against it takes the defined path: each external name is searched
// once per image. Undefined names are listed (32 at most) and patched with the
// symbol's own value.
void DynamicLoader::Resolve()
{
    if (Record == nullptr || Record->Relocated)
        return;
    // Set before any patching. Addends lie in the words being patched, so a second walk would add
    // the symbol addresses again.
    Record->Relocated = 1;
    DynamicRecord *record = Record;
    UnresolvedList unresolved = {};
    const uint32_t sectionOne = record->SectionCount > 1 ? ReadSection(record, 1).Offset : 0;

    for (uint32_t i = 0; i < record->SectionCount; i++)
    {
        const ElfSectionHeader rels = ReadSection(record, i);
        if (rels.Type != ELF_SHT_REL)
            continue;
        // OpenImage has already turned Offset, Link and Info into addresses, so they are used here
        // without another section lookup.
        const uint8_t *entries = AtAddress(record, rels.Offset);
        uint8_t *table = AtAddress(record, rels.Link);
        const uint32_t count = rels.Size / sizeof(ElfRel);
        for (uint32_t j = 0; j < count; j++)
        {
            ElfRel rel;
            std::memcpy(&rel, entries + j * sizeof(ElfRel), sizeof(rel));
            const uint32_t p = rels.Info + rel.Offset;
            const uint32_t index = ElfRelSymbol(rel.Info);
            ElfSymbol symbol = ReadSymbol(table, index);
            const char *name = record->StringTable + symbol.Name;
            const uint8_t kind = symbol.Info & 0xF;
            uint32_t s = 0;
            // The kinds up to SECTION are untyped, object, function and section symbols. For any
            // other kind s stays 0.
            if (kind > ELF_STT_SECTION)
            {
                Printf(0, "dlopen: Relocation to a symbol type I don't understand! (symbol %s type %d)\n", name,
                       (int)kind);
                Status |= DYNAMIC_LOADER_UNSUPPORTED;
            }
            else if (symbol.Other == ELF_SOURCE_ABSOLUTE)
            {
                // The value is already a full address, so this test must come before the one that
                // would add a section's address to it.
                s = symbol.Value;
            }
            else if (InSection(record, symbol.SectionIndex))
            {
                s = ReadSection(record, symbol.SectionIndex).Offset + symbol.Value;
            }
            else
            {
                uint32_t found = 0;
                const uint8_t source = FindExternal(this, name, TypeOf(record, symbol.Name), &found);
                if (source != 0)
                {
                    symbol.SectionIndex = 1;
                    // The value is stored relative to section 1, since the defined path adds that
                    // section's address. With section 1 at 0x9000 and the name found at 0x5000 the
                    // value is 0xFFFFC000, and 0x9000 + 0xFFFFC000 wraps back to 0x5000.
                    symbol.Value = found - sectionOne;
                    // The source is what later tells GetSymbol that the symbol is external,
                    // although its section index now looks defined.
                    symbol.Other = source;
                    WriteSymbol(table, index, symbol);
                    s = found;
                }
                else
                {
                    NoteUnresolved(&unresolved, name);
                    Status |= DYNAMIC_LOADER_UNRESOLVED;
                    s = symbol.Value;
                }
            }
            Patch(this, p, ElfRelType(rel.Info), s);
        }
    }
    if (unresolved.Any)
    {
        Printf(0, "\nPossible causes:\n"
                  "    - You forgot to add the symbol to the global symbol pool before loading\n"
                  "      this ELF.\n"
                  "    - You forgot to provide an address if using an address callback function.\n"
                  "    - You forgot to load another ELF that contains the symbol before loading\n"
                  "      this ELF.\n"
                  "      ie. forgot to load zjglrm.o before a model ELF.\n"
                  "    - There is a problem with the ELF file.\n");
        Printf(0, "------------------------------------\n\n");
    }
    // Construction waits until all relocation sections are done, because a constructor may follow
    // pointers in the image that were only just patched. It also runs when some names stayed
    // unresolved.
    ConstructSymbols();
    Resolved = 1;
}

// A symbol that may be handed to a constructor: defined in a section of this
// image at an address inside the image, so that the constructor reads image
// bytes (an undefined typed symbol has no address at all).
static bool Constructible(const DynamicLoader *loader, int32_t index)
{
    const ElfSymbol symbol = ReadSymbol(loader->Record->SymbolTable, (uint32_t)index);
    const DynamicSymbolInfo info = loader->GetSymbol(index);
    // DefinedHere alone is not enough: an undefined name that nothing resolved has no external
    // source either and would pass, so the section and the address are tested too.
    return info.DefinedHere && InSection(loader->Record, symbol.SectionIndex) && loader->BytesAt(info.Address) > 0;
}

// Constructs the typed symbols whose type has a constructor: render methods
// first, then every other type, each pass in symbol order, and lists their
// destructors for Unload.
void DynamicLoader::ConstructSymbols()
{
    DestructorCount = 0;
    int32_t count = 0;
    for (int32_t i = 0; i < Record->SymbolCount; i++)
    {
        const ElfSymbol symbol = ReadSymbol(Record->SymbolTable, (uint32_t)i);
        // The same conditions choose the symbols in the passes below, so this count is the size
        // the destructor list needs.
        if (Constructible(this, i) && ZJGL::gSymbolTypes.FindFirst(TypeOf(Record, symbol.Name)) != nullptr)
            count++;
    }
    if (count == 0)
        return;
    Destructors = (DynamicDestructorEntry *)ZJGL::Alloc((uint32_t)count * sizeof(DynamicDestructorEntry),
                                                        "ZJGL::dynamic destructor list");
    // The list is allocated before the first constructor runs; without it nothing is constructed,
    // as there would be no record of what to destroy.
    if (Destructors == nullptr)
    {
        Printf(0, "dlopen: Out of memory for the destructor list. No symbol constructed.\n");
        Status |= DYNAMIC_LOADER_NO_MEMORY;
        return;
    }
    DestructorCapacity = count;
    for (int pass = 0; pass < 2; pass++)
    {
        for (int32_t i = 0; i < Record->SymbolCount && DestructorCount < DestructorCapacity; i++)
        {
            const ElfSymbol symbol = ReadSymbol(Record->SymbolTable, (uint32_t)i);
            const char *type = TypeOf(Record, symbol.Name);
            // Pass 0 skips all types but RenderMethod and pass 1 skips RenderMethod alone, so a
            // symbol is constructed in one pass only.
            if ((std::strcmp(type, "RenderMethod") == 0) != (pass == 0) || !Constructible(this, i))
                continue;
            const ZJGL::SymbolConstructor constructor = (ZJGL::SymbolConstructor)ZJGL::gSymbolTypes.FindFirst(type);
            if (constructor == nullptr)
                continue;
            const DynamicSymbolInfo info = GetSymbol(i);
            constructor(info.Address, this, info.Name);
            // The destructor may be null; the entry is kept all the same and RunDestructors tests
            // for it.
            Destructors[DestructorCount].Destructor = (ZJGL::SymbolDestructor)ZJGL::gSymbolTypes.FindSecond(type);
            Destructors[DestructorCount].Address = info.Address;
            DestructorCount++;
        }
    }
}

DynamicSymbolInfo DynamicLoader::GetSymbol(int32_t index) const
{
    // An index out of range, or a loader without a record, gives this zeroed result, whose Name
    // and Type are null. For a valid index Type is at least "".
    DynamicSymbolInfo info = {};
    if (Record == nullptr || index < 0 || index >= Record->SymbolCount)
        return info;
    const ElfSymbol symbol = ReadSymbol(Record->SymbolTable, (uint32_t)index);
    info.Name = Record->StringTable + symbol.Name;
    info.Type = TypeOf(Record, symbol.Name);
    if (symbol.Other == ELF_SOURCE_ABSOLUTE)
        info.Address = symbol.Value;
    else if (InSection(Record, symbol.SectionIndex))
        info.Address = ReadSection(Record, symbol.SectionIndex).Offset + symbol.Value;
    // The test needs the source constants to be consecutive from IMAGE to RUNTIME. A name that
    // stayed unresolved also gets 1 here, with address 0 when it has no section.
    info.DefinedHere = symbol.Other >= ELF_SOURCE_IMAGE && symbol.Other <= ELF_SOURCE_RUNTIME ? 0 : 1;
    return info;
}

int32_t DynamicLoader::GetSymbolCount() const
{
    return Record != nullptr ? Record->SymbolCount : 0;
}

bool DynamicLoader::FindNextSymbol(const char *type, int32_t *iterator, DynamicSymbolInfo *info) const
{
    const int32_t count = GetSymbolCount();
    // The iterator holds the next index to try, so a search starts at 0 or below. A match at index
    // 4 leaves 5 in it, and a failed search leaves the symbol count, so calling again fails too.
    for (int32_t i = *iterator < 0 ? 0 : *iterator; i < count; i++)
    {
        const DynamicSymbolInfo symbol = GetSymbol(i);
        if (std::strcmp(symbol.Type, type) == 0)
        {
            *info = symbol;
            *iterator = i + 1;
            return true;
        }
    }
    *iterator = count;
    return false;
}

bool DynamicLoader::FindNextSymbolAddress(const char *type, int32_t *iterator, uint32_t *address) const
{
    DynamicSymbolInfo info;
    if (!FindNextSymbol(type, iterator, &info))
        return false;
    *address = info.Address;
    return true;
}

uint32_t DynamicLoader::BytesAt(uint32_t address) const
{
    if (!ImageInPoolMemory(Image, ImageSize))
        return 0;
    // The subtraction is unsigned, so an address below the image wraps to a large offset and gives
    // 0. In an image of 0x100 bytes, offset 0xF0 leaves 0x10.
    const uint32_t offset = address - bRef32Encode(Image);
    return offset < ImageSize ? ImageSize - offset : 0;
}

// Accepts a range only if it lies wholly inside the image and touches none of the ELF structures
// in it, which the loader itself goes on reading after the load.
bool DynamicLoader::IsDataRange(uint32_t address, uint32_t size) const
{
    if (Record == nullptr || size == 0 || BytesAt(address) < size)
        return false;
    const uint64_t start = address;
    // The sum is made in 64 bits, so a range near the top of the 32-bit space cannot wrap.
    const uint64_t end = start + size;
    const auto overlaps = [&](uint64_t tableStart, uint64_t tableSize) {
        // Ends are exclusive: data from 0x100 to 0x110 does not overlap a table that starts at
        // 0x110. An empty table overlaps nothing.
        return tableSize > 0 && start < tableStart + tableSize && tableStart < end;
    };
    const uint32_t headers = bRef32Encode(Record->SectionHeaders);
    if (overlaps(Record->ImageRef, ELF_HEADER_SIZE) ||
        overlaps(headers, (uint64_t)Record->SectionCount * sizeof(ElfSectionHeader)))
        return false;
    for (uint32_t i = 0; i < Record->SectionCount; i++)
    {
        const ElfSectionHeader h = ReadSection(Record, i);
        const bool table = h.Type == ELF_SHT_SYMTAB || h.Type == ELF_SHT_STRTAB || h.Type == ELF_SHT_REL;
        if (table && h.Offset != 0 && overlaps(h.Offset, h.Size))
            return false;
    }
    return true;
}

void DynamicLoader::ReleaseRecord()
{
    if (Record == nullptr)
        return;
    // A record without a predecessor is the head of the list, so the global pointer has to move on
    // to the next one.
    if (Record->Prev != nullptr)
        Record->Prev->Next = Record->Next;
    else
        ZJGL::gLoadedObjects = Record->Next;
    if (Record->Next != nullptr)
        Record->Next->Prev = Record->Prev;
    // Read before the record is freed, as both arrays were allocated by this count and are freed
    // by it. The image itself is not freed here.
    const uint32_t count = (uint32_t)Record->SymbolCount;
    ZJGL::Free(Record->Chains, count * 4);
    ZJGL::Free(Record->Defined, count);
    ZJGL::Free(Record, sizeof(DynamicRecord));
    Record = nullptr;
    Resolved = 0;
}

void DynamicLoader::RunDestructors()
{
    if (Destructors != nullptr)
    {
        // Runs backwards through construction, so render methods, which were constructed first,
        // are destroyed last.
        for (int32_t i = DestructorCount - 1; i >= 0; i--)
        {
            if (Destructors[i].Destructor != nullptr)
                Destructors[i].Destructor(Destructors[i].Address);
        }
        ZJGL::Free(Destructors, (uint32_t)DestructorCapacity * sizeof(DynamicDestructorEntry));
        Destructors = nullptr;
        DestructorCount = 0;
        DestructorCapacity = 0;
    }
    while (RuntimeAllocations != nullptr)
    {
        DynamicRuntimeAllocation *kept = RuntimeAllocations;
        // The head moves on before the free function runs, so the list never holds an entry that
        // is being freed.
        RuntimeAllocations = kept->Next;
        if (kept->Free != nullptr)
            kept->Free(kept->Address, kept->Extra);
        ZJGL::Free(kept, sizeof(DynamicRuntimeAllocation));
    }
}

void DynamicLoader::Unload()
{
    // The record goes first, so no other image can find this one's symbols while its destructors
    // run. They need no record, since the list holds plain addresses. A second Unload finds
    // everything null and does nothing.
    ReleaseRecord();
    RunDestructors();
}

const char *DynamicLoader::DescribeStatus(char *buffer, int size) const
{
    static const struct
    {
        uint32_t Bit;
        const char *Text;
    } words[] = {
        {DYNAMIC_LOADER_REFUSED, "image refused"},
        {DYNAMIC_LOADER_NO_SYMBOL_TABLE, "no symbol table"},
        {DYNAMIC_LOADER_UNSUPPORTED, "unsupported sections or relocations"},
        {DYNAMIC_LOADER_UNRESOLVED, "unresolved symbols"},
        {DYNAMIC_LOADER_JUMP_RANGE, "jump out of range"},
        {DYNAMIC_LOADER_NO_MEMORY, "out of memory"},
    };
    if (size <= 0)
        return buffer;
    // Ends the string at once, so the buffer holds valid text even if no word below is written.
    buffer[0] = 0;
    int used = 0;
    for (const auto &w : words)
    {
        // snprintf returns the length it wanted, not what fitted, so used can pass size. With a
        // 10-byte buffer "image refused" makes it 13; stopping here keeps size - used from going
        // negative and turning into a huge size_t.
        if ((Status & w.Bit) == 0 || used >= size)
            continue;
        used += std::snprintf(buffer + used, (size_t)(size - used), "%s%s", used > 0 ? ", " : "", w.Text);
    }
    if (Status == 0)
        std::snprintf(buffer, (size_t)size, "loaded");
    return buffer;
}
