// Writes the relocatable object images the graphics library loads
// (DynamicLoader.h): 32-bit little-endian ELF with sections of any type, a
// ".symtab" of symbols of any kind (typed names written as "__" type ":::"
// name), ".rel" sections of relocations of any type, and records whose pointer
// fields are relocations against symbols. Tests and the demo generator build
// every image through it; the Set... overrides write the damaged tables that
// the loader has to refuse.
#pragma once

#include "gfxlib/loader/ElfImage.h"
#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;

class ElfImageWriter
{
public:
    // Section 0 (the null section) and symbol 0 (the null symbol) exist from the start.
    ElfImageWriter();

    // A section of any type with its bytes (a NOBITS section gets only its size);
    // returns its index. Sections keep the order they are added in, from 1 on;
    // ".symtab", ".strtab", ".shstrtab" and the ".rel" sections follow them.
    int AddSection(const char *name, uint32_t type, const void *data = nullptr, size_t size = 0, uint32_t link = 0,
                   uint32_t info = 0);
    // A PROGBITS section whose bytes are written through Bytes().
    int AddDataSection(const char *name);
    ByteWriter &Bytes(int section);

    // The index ".symtab" will have (known once every section is added).
    int SymbolTableIndex() const;

    // Symbols; each returns the symbol's index. A section index of 0 leaves the
    // symbol undefined.
    int AddSymbol(const char *name, int section, uint32_t value, uint8_t kind = ELF_STT_OBJECT, uint32_t size = 0);
    int AddTypedSymbol(const char *type, const char *name, int section, uint32_t value);
    int AddUndefinedSymbol(const char *name, uint8_t kind = ELF_STT_NOTYPE);
    // A symbol whose value is absolute ("other" 1, section index SHN_ABS).
    int AddAbsoluteSymbol(const char *name, uint32_t value);
    void SetSymbolOther(int symbol, uint8_t other);
    void SetSymbolSection(int symbol, uint16_t section);
    void SetSymbolNameOffset(int symbol, uint32_t offset);
    // Where a name starts in ".strtab" (for names shared by several symbols).
    uint32_t SymbolNameOffset(int symbol) const;

    // A relocation of any type at an offset of a section, against a symbol
    // index (which need not exist); written to the ".rel" section of that
    // section in the order added.
    void AddRelocation(int section, uint32_t offset, uint32_t symbol, uint8_t type);
    // A record's 32-bit pointer field: writes the addend at the offset of a data
    // section (which must already hold the field's bytes) and relocates it
    // against the symbol (type R_MIPS_32: field = symbol address + addend).
    void AddPointer(int section, uint32_t offset, int symbol, uint32_t addend = 0);

    // Damaged headers: the offset or size written for a section, whatever its bytes.
    void SetSectionOffset(int section, uint32_t offset);
    void SetSectionSize(int section, uint32_t size);

    // The image. Section data starts on 16-byte boundaries, so records laid
    // with 4-byte fields stay aligned when the image is.
    std::vector<uint8_t> Build() const;

private:
    struct Section
    {
        std::string Name;
        uint32_t Type;
        ByteWriter Data;
        uint32_t DeclaredSize; // NOBITS
        uint32_t Link;
        uint32_t Info;
        bool HasOffset;
        uint32_t Offset;
        bool HasSize;
        uint32_t Size;
        std::vector<ElfRel> Relocations;
    };

    std::vector<Section> mSections;
    std::vector<ElfSymbol> mSymbols;
    ByteWriter mStrings;
};

// A chunk carrying one image (skeleton 0xE34009, animation bank 0xE34010): the
// payload starts on a 16-byte boundary, where the loaders look for the image.
void AddResourceObjectChunk(ChunkWriter *writer, uint32_t id, const std::vector<uint8_t> &image);
