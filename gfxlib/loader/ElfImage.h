// The layout of the relocatable object images the graphics library loads:
// 32-bit little-endian ELF as the resource tools write it. The loader reads
// only the fields named here and reads and writes them with memcpy, because
// sections may sit at any byte offset of the image.
#pragma once

#include <cstddef>
#include <cstdint>

// ELF header: the loader reads three fields.
const uint32_t ELF_HEADER_SIZE = 52;
const uint32_t ELF_HEADER_SHOFF = 32;    // section-header table offset (32-bit)
const uint32_t ELF_HEADER_SHNUM = 48;    // section count (16-bit)
const uint32_t ELF_HEADER_SHSTRNDX = 50; // index of the section-name string table (16-bit)

// Section types.
enum : uint32_t
{
    ELF_SHT_NULL = 0,
    ELF_SHT_PROGBITS = 1,
    ELF_SHT_SYMTAB = 2,
    ELF_SHT_STRTAB = 3,
    ELF_SHT_RELA = 4,
    ELF_SHT_HASH = 5,
    ELF_SHT_DYNAMIC = 6,
    ELF_SHT_NOTE = 7,
    ELF_SHT_NOBITS = 8,
    ELF_SHT_REL = 9,
    ELF_SHT_SHLIB = 10,
    ELF_SHT_DYNSYM = 11,
    // Processor-specific sections the tools emit and the loader passes over.
    ELF_SHT_IGNORED_70000005 = 0x70000005,
    ELF_SHT_IGNORED_70000006 = 0x70000006,
    ELF_SHT_IGNORED_7FFFF420 = 0x7ffff420,
    ELF_SHT_IGNORED_7FFFF421 = 0x7ffff421,
};

// Relocation types (MIPS numbering).
enum : uint8_t
{
    ELF_R_MIPS_NONE = 0,
    ELF_R_MIPS_16 = 1,
    ELF_R_MIPS_32 = 2,
    ELF_R_MIPS_REL32 = 3,
    ELF_R_MIPS_26 = 4,
    ELF_R_MIPS_HI16 = 5,
    ELF_R_MIPS_LO16 = 6,
    ELF_R_MIPS_GPREL16 = 7,
    ELF_R_MIPS_LITERAL = 8,
    ELF_R_MIPS_GOT16 = 9,
    ELF_R_MIPS_PC16 = 10,
    ELF_R_MIPS_CALL16 = 11,
    ELF_R_MIPS_GPREL32 = 12,
};

// Symbol kinds (low 4 bits of the info byte); kinds above FILE are not understood.
enum : uint8_t
{
    ELF_STT_NOTYPE = 0,
    ELF_STT_OBJECT = 1,
    ELF_STT_FUNC = 2,
    ELF_STT_SECTION = 3,
    ELF_STT_FILE = 4,
};

// Special section index of an absolute symbol.
const uint16_t ELF_SHN_ABS = 0xFFF1;

// Where a symbol's value came from, kept in its "other" byte after loading.
enum : uint8_t
{
    ELF_SOURCE_ABSOLUTE = 1, // set by the tools: the value is an absolute value
    ELF_SOURCE_IMAGE = 2,    // another loaded image
    ELF_SOURCE_RESOLVER = 3, // the loader's resolver callback
    ELF_SOURCE_POOL = 4,     // the global symbol pool
    ELF_SOURCE_RUNTIME = 5,  // a run-time allocator
};

// Typed symbol names: "__" type ":::" name in the tools' output; the loader
// rewrites them into name, NUL, ELF_TYPE_MARK, type, NUL.
const char ELF_TYPED_PREFIX[] = "__";
const char ELF_TYPED_SEPARATOR[] = ":::";
const uint8_t ELF_TYPE_MARK = 0x7F;

struct ElfSectionHeader
{
    uint32_t Name; // offset into the section-name string table
    uint32_t Type;
    uint32_t Flags;
    uint32_t Addr;
    uint32_t Offset; // file offset; after loading, the section's 32-bit address
    uint32_t Size;
    uint32_t Link;   // symbol table and relocation sections: after loading, an address
    uint32_t Info;   // relocation sections: after loading, the patched section's address
    uint32_t AddrAlign;
    uint32_t EntSize;
};
static_assert(sizeof(ElfSectionHeader) == 40, "section header layout");
static_assert(offsetof(ElfSectionHeader, Offset) == 16 && offsetof(ElfSectionHeader, Size) == 20 &&
                  offsetof(ElfSectionHeader, Link) == 24 && offsetof(ElfSectionHeader, Info) == 28,
              "section header fields");

struct ElfSymbol
{
    uint32_t Name; // offset into ".strtab"
    uint32_t Value;
    uint32_t Size;
    uint8_t Info;  // low 4 bits: kind
    uint8_t Other; // after loading: the source of the value
    uint16_t SectionIndex;
};
static_assert(sizeof(ElfSymbol) == 16, "symbol layout");
static_assert(offsetof(ElfSymbol, Info) == 12 && offsetof(ElfSymbol, SectionIndex) == 14, "symbol fields");

struct ElfRel
{
    uint32_t Offset; // into the patched section
    uint32_t Info;   // symbol index << 8 | relocation type
};
static_assert(sizeof(ElfRel) == 8, "relocation layout");

inline uint32_t ElfRelSymbol(uint32_t info)
{
    return info >> 8;
}
inline uint8_t ElfRelType(uint32_t info)
{
    return (uint8_t)(info & 0xFF);
}
