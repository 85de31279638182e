/*
 * Decides whether an image may be loaded by widening what is known about it step by step: the
 * fixed header, the section headers, the section ranges, the links between tables, symbol names,
 * relocation entries and finally overlaps. Each step reads only through offsets that earlier steps
 * have bounded, so their order matters. The image itself is only read. The first failed check
 * formats its reason and ends the work with false, and the layout, filled along the way, is
 * meaningful only after true.
 */
#include "gfxlib/loader/ElfImageCheck.h"

#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/loader/ElfImage.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static bool Fail(char *reason, int reasonSize, const char *format, ...) __attribute__((format(printf, 3, 4)));

static bool Fail(char *reason, int reasonSize, const char *format, ...)
{
    // The result is false in every case, so a check can report its reason and leave in one return
    // statement. vsnprintf cuts a long reason to the buffer's size.
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, (size_t)reasonSize, format, args);
    va_end(args);
    return false;
}

static bool Inside(uint64_t offset, uint64_t size, uint64_t limit)
{
    // Comparing the size with the room left, instead of adding it to the offset, cannot wrap. With
    // limit 100, offset 90 and size 10 pass, size 11 fails, and offset 100 passes only with size
    // 0.
    return offset <= limit && size <= limit - offset;
}

static ElfSectionHeader ReadSection(const uint8_t *image, const ElfImageLayout &layout, uint32_t index)
{
    ElfSectionHeader header;
    // The copy avoids an unaligned read, as the header table may start at any byte. The index must
    // be below the section count, which callers establish first.
    std::memcpy(&header, image + layout.SectionHeaderOffset + index * sizeof(ElfSectionHeader), sizeof(header));
    return header;
}

static ElfSymbol ReadSymbol(const uint8_t *table, uint32_t index)
{
    ElfSymbol symbol;
    std::memcpy(&symbol, table + index * sizeof(ElfSymbol), sizeof(symbol));
    return symbol;
}

// The section's name when it lies inside the name table, else null.
static const char *SectionName(const uint8_t *image, const ElfSectionHeader &names, uint32_t offset)
{
    // An offset equal to the size is refused too, so an empty name table yields no names at all.
    if (offset >= names.Size)
        return nullptr;
    const char *name = (const char *)image + names.Offset + offset;
    // A terminator must be found before the table ends, otherwise the strcmp calls on the result
    // could read past it.
    return std::memchr(name, 0, names.Size - offset) != nullptr ? name : nullptr;
}

// The bytes a relocation type writes at its offset (0: it writes nothing).
static uint32_t PatchWidth(uint8_t type)
{
    switch (type)
    {
    case ELF_R_MIPS_32:
    case ELF_R_MIPS_26:
        return 4;
    case ELF_R_MIPS_HI16:
    case ELF_R_MIPS_LO16:
        return 2;
    // Types that write nothing have no bytes to bound, so their offsets go unchecked.
    default:
        return 0;
    }
}

// One byte range of the image for the overlap test.
struct CheckedRange
{
    uint64_t Start;
    uint64_t End;
    uint32_t Section; // 0xFFFFFFFF for the headers
    uint8_t Patched;  // 1: bytes relocations write; 0: a table the loader reads or rewrites
};

// Tables may not overlap each other, and patched sections may not overlap any
// table: sorted by start, a range overlaps an earlier one exactly when it
// starts before the furthest end reached so far by the other side.
static bool RangesOverlap(CheckedRange *ranges, uint32_t count, uint32_t *section)
{
    std::sort(ranges, ranges + count,
              [](const CheckedRange &a, const CheckedRange &b) { return a.Start < b.Start; });
    // Two running ends are kept because patched ranges may overlap each other but not a table.
    // After a table 0..52 and a patched range 60..100, a patched range at 80 passes, while a table
    // at 80 fails because 80 is below 100. Ranges that merely touch are accepted. An empty range
    // lying inside another would count as an overlap, so the caller adds none.
    uint64_t tableEnd = 0;
    uint64_t patchedEnd = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        const CheckedRange &r = ranges[i];
        if (r.Start < tableEnd || (!r.Patched && r.Start < patchedEnd))
        {
            *section = r.Section;
            return true;
        }
        if (r.Patched)
            patchedEnd = std::max(patchedEnd, r.End);
        else
            tableEnd = std::max(tableEnd, r.End);
    }
    return false;
}

bool CheckElfImage(const uint8_t *image, uint32_t size, ElfImageLayout *layout, char *reason, int reasonSize)
{
    // The three header fields are read at fixed offsets up to byte 52, so this test has to come
    // before them.
    if (size < ELF_HEADER_SIZE)
        return Fail(reason, reasonSize, "the image (%u bytes) is shorter than an ELF header", size);
    uint32_t shoff;
    uint16_t shnum, shstrndx;
    std::memcpy(&shoff, image + ELF_HEADER_SHOFF, 4);
    std::memcpy(&shnum, image + ELF_HEADER_SHNUM, 2);
    std::memcpy(&shstrndx, image + ELF_HEADER_SHSTRNDX, 2);
    layout->SectionHeaderOffset = shoff;
    layout->SectionCount = shnum;
    layout->NameTableIndex = shstrndx;
    layout->SymbolTableIndex = -1;
    layout->StringTableIndex = -1;

    // The product is formed in 64 bits. Ten headers take 400 bytes, so in an image of 1000 bytes
    // they may start at 600 at the latest.
    if (shoff < ELF_HEADER_SIZE || !Inside(shoff, (uint64_t)shnum * sizeof(ElfSectionHeader), size))
        return Fail(reason, reasonSize, "the %u section headers at %u lie outside the image of %u bytes", shnum, shoff,
                    size);
    // This also refuses an image without sections, since no index is below a count of 0.
    if (shstrndx >= shnum)
        return Fail(reason, reasonSize, "the section-name table %u is beyond the %u sections", shstrndx, shnum);

    // Every section with bytes in the file lies inside the image.
    for (uint32_t i = 0; i < shnum; i++)
    {
        const ElfSectionHeader s = ReadSection(image, *layout, i);
        // Null and NOBITS sections have no bytes in the file, so their offset and size need not
        // describe a range of it.
        if (s.Type != ELF_SHT_NULL && s.Type != ELF_SHT_NOBITS && !Inside(s.Offset, s.Size, size))
            return Fail(reason, reasonSize, "section %u (%u bytes at %u) lies past the image end (%u bytes)", i,
                        s.Size, s.Offset, size);
    }
    const ElfSectionHeader names = ReadSection(image, *layout, shstrndx);
    // The loop above passes over null and NOBITS sections, and the header may name one of those as
    // the name table, so its range is tested whatever its type.
    if (!Inside(names.Offset, names.Size, size))
        return Fail(reason, reasonSize, "the section-name table lies past the image end");

    // The tables the loader finds by name, and the links it follows.
    uint32_t relocationSections = 0;
    for (uint32_t i = 0; i < shnum; i++)
    {
        const ElfSectionHeader s = ReadSection(image, *layout, i);
        if (s.Type == ELF_SHT_SYMTAB || s.Type == ELF_SHT_STRTAB)
        {
            const char *name = SectionName(image, names, s.Name);
            if (name == nullptr)
                return Fail(reason, reasonSize, "the name of section %u lies outside the section-name table", i);
            // A later section of the same name replaces an earlier one. Finding none is no
            // failure: the index stays -1.
            if (s.Type == ELF_SHT_SYMTAB && std::strcmp(name, ".symtab") == 0)
                layout->SymbolTableIndex = (int32_t)i;
            if (s.Type == ELF_SHT_STRTAB && std::strcmp(name, ".strtab") == 0)
                layout->StringTableIndex = (int32_t)i;
        }
        if (s.Type == ELF_SHT_SYMTAB && s.Link >= shnum)
            return Fail(reason, reasonSize, "symbol table %u links to section %u beyond the %u sections", i, s.Link,
                        shnum);
        if (s.Type == ELF_SHT_REL)
        {
            // Requiring the symbol table type also brings in the range test already made for such
            // sections, so the symbols can be read further down without another one.
            if (s.Link >= shnum || ReadSection(image, *layout, s.Link).Type != ELF_SHT_SYMTAB)
                return Fail(reason, reasonSize, "relocation section %u names section %u as its symbol table", i,
                            s.Link);
            if (s.Info >= shnum)
                return Fail(reason, reasonSize, "relocation section %u patches section %u beyond the %u sections", i,
                            s.Info, shnum);
            // The patched section may be of a type the first loop passed over, so its range is
            // tested here before any patch offset is measured against it.
            if (!Inside(ReadSection(image, *layout, s.Info).Offset, ReadSection(image, *layout, s.Info).Size, size))
                return Fail(reason, reasonSize, "relocation section %u patches section %u, which lies past the image end",
                            i, s.Info);
            relocationSections++;
        }
    }

    // Names of ".strtab" are read as C strings: its last string must end inside it.
    ElfSectionHeader strings = {};
    if (layout->StringTableIndex >= 0)
    {
        strings = ReadSection(image, *layout, (uint32_t)layout->StringTableIndex);
        // With the last byte zero, a name starting anywhere in the table ends inside it, so
        // testing the start offset is enough for each symbol.
        if (strings.Size > 0 && image[strings.Offset + strings.Size - 1] != 0)
            return Fail(reason, reasonSize, "the last string of \".strtab\" runs past its end");
    }
    if (layout->SymbolTableIndex >= 0)
    {
        // Symbols resolved from outside are moved onto section 1.
        if (shnum < 2)
            return Fail(reason, reasonSize, "an image with a symbol table needs at least two sections");
        const ElfSectionHeader symbols = ReadSection(image, *layout, (uint32_t)layout->SymbolTableIndex);
        // The division drops a partial record at the end: 40 bytes hold two symbols of 16 bytes,
        // and the last 8 are not read.
        const uint32_t count = symbols.Size / sizeof(ElfSymbol);
        for (uint32_t k = 0; k < count; k++)
        {
            const uint32_t name = ReadSymbol(image + symbols.Offset, k).Name;
            if (name >= strings.Size)
                return Fail(reason, reasonSize, "the name of symbol %u (at %u) lies beyond \".strtab\" (%u bytes)", k,
                            name, strings.Size);
        }
    }

    // Relocations: symbols inside their table with names inside ".strtab",
    // patches inside their section.
    for (uint32_t i = 0; i < shnum; i++)
    {
        const ElfSectionHeader s = ReadSection(image, *layout, i);
        if (s.Type != ELF_SHT_REL)
            continue;
        const ElfSectionHeader table = ReadSection(image, *layout, s.Link);
        const ElfSectionHeader target = ReadSection(image, *layout, s.Info);
        const uint32_t symbolCount = table.Size / sizeof(ElfSymbol);
        const uint32_t entries = s.Size / sizeof(ElfRel);
        for (uint32_t j = 0; j < entries; j++)
        {
            ElfRel rel;
            std::memcpy(&rel, image + s.Offset + j * sizeof(ElfRel), sizeof(rel));
            const uint32_t symbol = ElfRelSymbol(rel.Info);
            if (symbol >= symbolCount)
                return Fail(reason, reasonSize,
                            "relocation %u of section %u names symbol %u beyond the table of %u symbols", j, i, symbol,
                            symbolCount);
            // A relocation section may link to a symbol table other than ".symtab", whose names
            // the loop above has not tested.
            const uint32_t name = ReadSymbol(image + table.Offset, symbol).Name;
            if (name >= strings.Size)
                return Fail(reason, reasonSize, "the name of symbol %u (at %u) lies beyond \".strtab\" (%u bytes)",
                            symbol, name, strings.Size);
            const uint32_t width = PatchWidth(ElfRelType(rel.Info));
            // The whole width has to fit: in a section of 100 bytes a 4-byte patch may start at 96
            // at the latest, a 2-byte patch at 98.
            if (width != 0 && !Inside(rel.Offset, width, target.Size))
                return Fail(reason, reasonSize,
                            "relocation %u of section %u writes %u bytes at %u, past the end of section %u (%u bytes)",
                            j, i, width, rel.Offset, s.Info, target.Size);
        }
    }

    // The loader rewrites the headers, ".strtab" and the symbol tables, reads
    // the name table and the relocations, and patches the relocated sections:
    // none of these may share bytes, except relocated sections among themselves.
    const uint32_t capacity = 2 + shnum + relocationSections;
    CheckedRange *ranges = (CheckedRange *)ZJGL::Alloc(capacity * (uint32_t)sizeof(CheckedRange), "ZJGL::image check");
    if (ranges == nullptr)
        return Fail(reason, reasonSize, "out of memory");
    uint32_t count = 0;
    ranges[count++] = {0, ELF_HEADER_SIZE, 0xFFFFFFFF, 0};
    ranges[count++] = {shoff, (uint64_t)shoff + (uint64_t)shnum * sizeof(ElfSectionHeader), 0xFFFFFFFF, 0};
    for (uint32_t i = 0; i < shnum; i++)
    {
        const ElfSectionHeader s = ReadSection(image, *layout, i);
        const bool table = s.Type == ELF_SHT_SYMTAB || s.Type == ELF_SHT_REL || i == shstrndx ||
                           (int32_t)i == layout->StringTableIndex;
        if (table && s.Size > 0)
            ranges[count++] = {s.Offset, (uint64_t)s.Offset + s.Size, i, 0};
        // A relocation section without one whole entry patches nothing, so its target is left out.
        // A target named by several relocation sections is entered several times, which is
        // harmless because patched ranges may overlap.
        if (s.Type == ELF_SHT_REL && s.Size >= sizeof(ElfRel))
        {
            const ElfSectionHeader target = ReadSection(image, *layout, s.Info);
            if (target.Size > 0)
                ranges[count++] = {target.Offset, (uint64_t)target.Offset + target.Size, s.Info, 1};
        }
    }
    uint32_t section = 0;
    const bool overlap = RangesOverlap(ranges, count, &section);
    // The array is released before the result is examined, so both outcomes below leave nothing
    // allocated.
    ZJGL::Free(ranges, capacity * (uint32_t)sizeof(CheckedRange));
    if (overlap)
    {
        // The section reported is that of the range starting later. This message therefore appears
        // when the section headers begin inside another range; a section that begins inside the
        // headers is reported by its number.
        if (section == 0xFFFFFFFF)
            return Fail(reason, reasonSize, "a section overlaps the ELF header or the section headers");
        return Fail(reason, reasonSize, "section %u overlaps a table the loader reads or rewrites", section);
    }
    return true;
}
