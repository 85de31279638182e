/*
 * Assembles a relocatable 32-bit MIPS ELF object in memory. Callers add sections, symbols and
 * relocations, which refer to each other by the indices the add methods return, and Build then
 * lays everything out as one byte image. Symbol names go into a shared string table as they are
 * added, while section names, relocation sections and file offsets are worked out in Build. Build
 * works on a copy of the section list, so the writer's own state stays as it was.
 */
#include "tools/ElfImageWriter.h"

#include "tools/ChunkWriter.h"

#include <cstring>

ElfImageWriter::ElfImageWriter()
{
    // ELF reserves index 0 of both tables for a null entry and offset 0 of the string table for
    // the empty name. User sections and symbols therefore start at 1, and 0 can mean undefined.
    mSections.push_back(Section{"", ELF_SHT_NULL, {}, 0, 0, 0, false, 0, false, 0, {}});
    mSymbols.push_back(ElfSymbol{0, 0, 0, 0, 0, 0});
    mStrings.WriteU8(0);
}

int ElfImageWriter::AddSection(const char *name, uint32_t type, const void *data, size_t size, uint32_t link,
                               uint32_t info)
{
    Section s{name, type, {}, 0, link, info, false, 0, false, 0, {}};
    // A NOBITS section takes no bytes in the file, so just its size is kept. For other types null
    // data gives an empty section that can be filled through Bytes.
    if (type == ELF_SHT_NOBITS)
        s.DeclaredSize = (uint32_t)size;
    else if (data != nullptr)
        s.Data.WriteBytes(data, size);
    mSections.push_back(std::move(s));
    return (int)mSections.size() - 1;
}

int ElfImageWriter::AddDataSection(const char *name)
{
    return AddSection(name, ELF_SHT_PROGBITS);
}

// The reference points into the section vector. Adding another section may reallocate that vector,
// so fetch the reference again afterwards.
ByteWriter &ElfImageWriter::Bytes(int section)
{
    return mSections[section].Data;
}

// Build appends the symbol table straight after the user sections, so this is its index only once
// the last section has been added.
int ElfImageWriter::SymbolTableIndex() const
{
    return (int)mSections.size();
}

int ElfImageWriter::AddSymbol(const char *name, int section, uint32_t value, uint8_t kind, uint32_t size)
{
    // The name's offset is the string table's size before the name is written, so this must come
    // before the WriteBytes below. The kind is stored as the whole info byte.
    ElfSymbol symbol{(uint32_t)mStrings.Size(), value, size, kind, 0, (uint16_t)section};
    mStrings.WriteBytes(name, std::strlen(name) + 1);
    mSymbols.push_back(symbol);
    return (int)mSymbols.size() - 1;
}

int ElfImageWriter::AddTypedSymbol(const char *type, const char *name, int section, uint32_t value)
{
    const std::string typed = std::string(ELF_TYPED_PREFIX) + type + ELF_TYPED_SEPARATOR + name;
    return AddSymbol(typed.c_str(), section, value);
}

int ElfImageWriter::AddUndefinedSymbol(const char *name, uint8_t kind)
{
    return AddSymbol(name, 0, 0, kind);
}

int ElfImageWriter::AddAbsoluteSymbol(const char *name, uint32_t value)
{
    const int symbol = AddSymbol(name, 0, value, ELF_STT_NOTYPE);
    mSymbols[symbol].Other = ELF_SOURCE_ABSOLUTE;
    // The reserved index marks the value as absolute, replacing the 0 passed above, which would
    // leave the symbol undefined.
    mSymbols[symbol].SectionIndex = ELF_SHN_ABS;
    return symbol;
}

void ElfImageWriter::SetSymbolOther(int symbol, uint8_t other)
{
    mSymbols[symbol].Other = other;
}

void ElfImageWriter::SetSymbolSection(int symbol, uint16_t section)
{
    mSymbols[symbol].SectionIndex = section;
}

void ElfImageWriter::SetSymbolNameOffset(int symbol, uint32_t offset)
{
    mSymbols[symbol].Name = offset;
}

uint32_t ElfImageWriter::SymbolNameOffset(int symbol) const
{
    return mSymbols[symbol].Name;
}

void ElfImageWriter::AddRelocation(int section, uint32_t offset, uint32_t symbol, uint8_t type)
{
    // ELF32 packs the symbol index into the upper 24 bits and the type into the low 8: symbol 5
    // with type 2 becomes 0x502.
    mSections[section].Relocations.push_back(ElfRel{offset, symbol << 8 | type});
}

void ElfImageWriter::AddPointer(int section, uint32_t offset, int symbol, uint32_t addend)
{
    // REL entries have no addend field, so the addend is stored in the word being relocated.
    mSections[section].Data.PatchU32(offset, addend);
    AddRelocation(section, offset, (uint32_t)symbol, ELF_R_MIPS_32);
}

// Changes just the offset recorded in the section header; Build still places the bytes where they
// would have gone.
void ElfImageWriter::SetSectionOffset(int section, uint32_t offset)
{
    mSections[section].HasOffset = true;
    mSections[section].Offset = offset;
}

void ElfImageWriter::SetSectionSize(int section, uint32_t size)
{
    mSections[section].HasSize = true;
    mSections[section].Size = size;
}

// Lays out header, section bytes (user sections, ".symtab", ".strtab",
// ".shstrtab", the ".rel" sections) and the section-header table at the end.
std::vector<uint8_t> ElfImageWriter::Build() const
{
    std::vector<Section> sections = mSections;
    const uint32_t symtab = (uint32_t)sections.size();
    ByteWriter symbols;
    for (const ElfSymbol &s : mSymbols)
    {
        symbols.WriteU32(s.Name);
        symbols.WriteU32(s.Value);
        symbols.WriteU32(s.Size);
        symbols.WriteU8(s.Info);
        symbols.WriteU8(s.Other);
        symbols.WriteU16(s.SectionIndex);
    }
    sections.push_back(Section{".symtab", ELF_SHT_SYMTAB, symbols, 0, symtab + 1, (uint32_t)mSymbols.size(), false, 0,
                               false, 0, {}});
    sections.push_back(Section{".strtab", ELF_SHT_STRTAB, mStrings, 0, 0, 0, false, 0, false, 0, {}});
    const uint32_t shstrtab = (uint32_t)sections.size();
    // Pushed empty to fix its index now; its contents have to wait until the relocation sections
    // below have their names.
    sections.push_back(Section{".shstrtab", ELF_SHT_STRTAB, {}, 0, 0, 0, false, 0, false, 0, {}});
    for (uint32_t i = 0; i < symtab; i++)
    {
        if (mSections[i].Relocations.empty())
            continue;
        ByteWriter rels;
        for (const ElfRel &r : mSections[i].Relocations)
        {
            rels.WriteU32(r.Offset);
            rels.WriteU32(r.Info);
        }
        // For a relocation section, link names the symbol table and info the section being
        // patched. Since the copied list keeps the user sections' order, i is valid in both lists.
        sections.push_back(Section{".rel" + mSections[i].Name, ELF_SHT_REL, rels, 0, symtab, i, false, 0, false, 0, {}});
    }

    ByteWriter names;
    names.WriteU8(0);
    std::vector<uint32_t> nameOffsets;
    for (const Section &s : sections)
    {
        // Offset 0 is the shared empty name. If the first named section is ".data", it gets offset
        // 1 and the next name 7, after five letters and a terminator.
        nameOffsets.push_back(s.Name.empty() ? 0 : (uint32_t)names.Size());
        if (!s.Name.empty())
            names.WriteBytes(s.Name.c_str(), s.Name.size() + 1);
    }
    sections[shstrtab].Data = names;

    ByteWriter out;
    // Reserves the header, whose fields are patched at the end, once the section table's offset is
    // known.
    out.WriteFill(0, ELF_HEADER_SIZE);
    std::vector<uint32_t> offsets;
    for (const Section &s : sections)
    {
        out.AlignTo(16);
        offsets.push_back((uint32_t)out.Size());
        // A NOBITS section still records an offset, but as it adds no bytes the next section gets
        // the same one.
        if (s.Type != ELF_SHT_NOBITS)
            out.WriteBytes(s.Data.Data(), s.Data.Size());
    }
    out.AlignTo(16);
    const uint32_t shoff = (uint32_t)out.Size();
    for (size_t i = 0; i < sections.size(); i++)
    {
        const Section &s = sections[i];
        // An explicitly set size wins, then the declared size of a NOBITS section, then the number
        // of bytes held.
        const uint32_t size = s.HasSize ? s.Size : s.Type == ELF_SHT_NOBITS ? s.DeclaredSize : (uint32_t)s.Data.Size();
        out.WriteU32(nameOffsets[i]);
        out.WriteU32(s.Type);
        out.WriteU32(0); // flags
        out.WriteU32(0); // address
        out.WriteU32(s.HasOffset ? s.Offset : i == 0 ? 0 : offsets[i]);
        out.WriteU32(size);
        out.WriteU32(s.Link);
        out.WriteU32(s.Info);
        out.WriteU32(i == 0 ? 0 : 16);
        // Entry sizes match what was written above: a symbol is three words, two bytes and a
        // halfword, 16 in all, and a relocation is two words, 8.
        out.WriteU32(s.Type == ELF_SHT_SYMTAB ? 16 : s.Type == ELF_SHT_REL ? 8 : 0);
    }

    // Identification, a relocatable MIPS object, and the three fields the loader reads.
    static const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    // After the magic, the three ones mean 32-bit, little-endian and ELF version 1; the nine bytes
    // left out of the initialiser are zero.
    std::memcpy(out.Data(), ident, sizeof(ident));
    out.PatchU16(16, 1);                 // relocatable
    out.PatchU16(18, 8);                 // MIPS
    out.PatchU32(20, 1);                 // version
    out.PatchU32(ELF_HEADER_SHOFF, shoff);
    out.PatchU16(40, ELF_HEADER_SIZE);   // header size
    out.PatchU16(46, sizeof(ElfSectionHeader));
    out.PatchU16(ELF_HEADER_SHNUM, (uint16_t)sections.size());
    out.PatchU16(ELF_HEADER_SHSTRNDX, (uint16_t)shstrtab);
    return out.Bytes();
}

void AddResourceObjectChunk(ChunkWriter *writer, uint32_t id, const std::vector<uint8_t> &image)
{
    // Section offsets are multiples of 16 within the image, so aligning the payload keeps the
    // sections aligned in the chunk file as well.
    writer->AlignNextPayload(16);
    writer->AddChunk(id, image.data(), image.size());
}
