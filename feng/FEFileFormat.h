#pragma once
// The package file format: chunk ids of the package tree, field tags, the records that keep their
// file layout, and bounded readers for chunk children and tagged fields. Nothing here trusts a
// size: a child or field that runs past its parent ends the walk with an error.
#include <cstdint>
#include <cstring>

// Package tree chunk ids (four-character names, little-endian; containers with bit 31).
enum : uint32_t
{
    FENG_CHUNK = 0xE76E4546u,
    FENG_HEADER = 0x64486B50u,    // PkHd
    FENG_TYPE_SIZES = 0x53707954u,// TypS
    FENG_LIB_NAMES = 0x4C62694Cu, // LibL
    FENG_LIB_REFS = 0x5262694Cu,  // LibR
    FENG_RESOURCES = 0xCC736552u, // ResL
    FENG_RES_NAMES = 0x6D4E7352u, // RsNm
    FENG_RES_REQUESTS = 0x71527352u, // RsRq
    FENG_OBJECTS = 0xCC6A624Fu,   // ObjL
    FENG_BUTTONS = 0x6E747542u,   // Butn
    FENG_OBJECT = 0xEA624F46u,    // FObj
    FENG_OBJECT_DATA = 0x446A624Fu, // ObjD
    FENG_MSG_RESPONSES = 0x5267734Du, // MsgR
    FENG_SCRIPT = 0x70726353u,    // Scrp
    FENG_PKG_RESPONSES = 0x52676B50u, // PkgR
    FENG_TARGETS = 0x67726154u,   // Targ
    FENG_MIN_VERSION = 0x20000u,
};

// Field tags (the two bytes as they stand in the file, read little-endian).
enum : uint16_t
{
    FE_TAG_OBJ_TYPE = 0x744F,     // Ot
    FE_TAG_OBJ_PARAMS = 0x504F,   // OP
    FE_TAG_OBJ_HASH = 0x684F,     // Oh
    FE_TAG_OBJ_NAME = 0x6E4F,     // On
    FE_TAG_PARENT = 0x4150,       // PA
    FE_TAG_START_VALUES = 0x4153, // SA
    FE_TAG_IMAGE_FLAGS = 0x6649,  // If
    // String.
    FE_TAG_STR_LABEL_HASH = 0x4853, // SH
    FE_TAG_STR_LABEL = 0x4C53,    // SL
    FE_TAG_STR_CAPACITY = 0x6253, // Sb
    FE_TAG_STR_JUSTIFY = 0x6A53,  // Sj
    FE_TAG_STR_LEADING = 0x6C53,  // Sl
    FE_TAG_STR_TEXT = 0x7453,     // St
    FE_TAG_STR_WIDTH = 0x7753,    // Sw
    // Scripts.
    FE_TAG_SCRIPT_NAME = 0x6E53,  // Sn
    FE_TAG_SCRIPT_HEADER = 0x6853,// Sh
    FE_TAG_SCRIPT_SELECT = 0x4953,// SI
    FE_TAG_SCRIPT_LENGTH = 0x6C53,// Sl
    FE_TAG_SCRIPT_CHAIN = 0x6353, // Sc
    FE_TAG_SCRIPT_FLAGS = 0x6653, // Sf
    FE_TAG_EVENTS = 0x5645,       // EV
    FE_TAG_TRACK_INFO = 0x4946,   // FI
    FE_TAG_TRACK_INDEX = 0x6954,  // Ti
    FE_TAG_TRACK_FLAGS = 0x6154,  // Ta
    FE_TAG_TRACK_INTERP = 0x7454, // Tt
    FE_TAG_TRACK_OFFSET = 0x6F54, // To
    FE_TAG_TRACK_BASE = 0x6254,   // Tb
    FE_TAG_KEYS = 0x644B,         // Kd
    // Responses and targets.
    FE_TAG_MSG = 0x694D,          // Mi
    FE_TAG_CMD_COUNT = 0x434D,    // MC
    FE_TAG_CMD = 0x6952,          // Ri
    FE_TAG_CMD_U32 = 0x7552,      // Ru
    FE_TAG_CMD_STRING = 0x7352,   // Rs
    FE_TAG_CMD_TARGET = 0x7452,   // Rt
    FE_TAG_TARGET_COUNT = 0x6354, // Tc
    FE_TAG_TARGET_LIST = 0x744D,  // Mt
    // List.
    FE_TAG_LIST_DIMS = 0x644C,    // Ld
    FE_TAG_LIST_COLUMN = 0x634C,  // Lc
    FE_TAG_LIST_ROW = 0x724C,     // Lr
    FE_TAG_CELL_COLOR = 0x6343,   // Cc
    FE_TAG_CELL_SCALE = 0x7343,   // Cs
    FE_TAG_CELL_RESOURCE = 0x7243,// Cr
    FE_TAG_CELL_VALUE = 0x6943,   // Ci
    FE_TAG_CELL_TEXT = 0x7443,    // Ct
    FE_TAG_CELL_KIND = 0x5443,    // CT
    FE_TAG_LIST_SPEED = 0x734C,   // Ls
    FE_TAG_LIST_VISIBLE = 0x764C, // Lv
    FE_TAG_LIST_WRAP = 0x774C,    // Lw
    // Code List.
    FE_TAG_CODE_DIMS = 0x444C,    // LD
    FE_TAG_CODE_POOL = 0x4953,    // SI
    FE_TAG_CODE_WORD = 0x6A4C,    // Lj
    FE_TAG_CODE_FLAGS = 0x744C,   // Lt
};

// A resource request as the RsRq chunk holds it (24 bytes).
struct FEResourceRequestFile
{
    uint32_t Unused0;
    uint32_t NameOffset;
    uint32_t Type;
    uint32_t Unused3;
    uint32_t Handle;
    uint32_t Param;
};
static_assert(sizeof(FEResourceRequestFile) == 24, "resource request is 24 bytes");
static_assert(__builtin_offsetof(FEResourceRequestFile, Type) == 8, "type at 8");
static_assert(__builtin_offsetof(FEResourceRequestFile, Handle) == 16, "handle at 16");

// A library reference as the LibR chunk holds it (12 bytes).
struct FELibraryRef
{
    uint32_t ReferenceId;
    uint32_t Identity;
    uint32_t GUID;
};
static_assert(sizeof(FELibraryRef) == 12, "library reference is 12 bytes");

// The font's glyph block (at payload offset 512 of a font chunk): a header, the glyphs, then
// the kerning pairs.
struct FEFontBlockHeader
{
    float LineHeight;
    uint32_t GlyphCount;
    uint32_t KerningCount;
    uint32_t Reserved;
};
static_assert(sizeof(FEFontBlockHeader) == 16, "font block header is 16 bytes");
struct FEGlyphRecord
{
    uint16_t Code;
    int16_t Advance;
    uint16_t X, Y, Width, Height;   // texels of the font texture
    int16_t OffsetX, OffsetY;
};
static_assert(sizeof(FEGlyphRecord) == 16, "glyph record is 16 bytes");
struct FEKerningRecord
{
    uint16_t First;
    uint16_t Second;
    int16_t Amount;
    uint16_t Unused;
};
static_assert(sizeof(FEKerningRecord) == 8, "kerning record is 8 bytes");

// Walks the records of a block, each {Id id; Length length; data}: the children of a container payload
// (u32 id, u32 size) or tagged fields (u16 tag, u16 length). Next returns false at the end or when a
// record runs past the block (Failed() tells the two apart).
template <typename Id, typename Length> class FEBoundedReader
{
public:
    FEBoundedReader(const uint8_t *data, uint32_t size) : mData(data), mSize(size) {}
    bool Next(Id *id, const uint8_t **data, uint32_t *length)
    {
        const uint32_t header = sizeof(Id) + sizeof(Length);
        if (mPos == mSize)
            return false;
        if (mSize - mPos < header)
            return Fail();
        Length stored;
        std::memcpy(id, mData + mPos, sizeof(Id));
        std::memcpy(&stored, mData + mPos + sizeof(Id), sizeof(Length));
        if (stored > mSize - mPos - header)
            return Fail();
        *data = mData + mPos + header;
        *length = stored;
        mPos += header + stored;
        return true;
    }
    bool Failed() const { return mFailed; }

private:
    bool Fail()
    {
        mFailed = true;
        mPos = mSize;
        return false;
    }
    const uint8_t *mData;
    uint32_t mSize;
    uint32_t mPos = 0;
    bool mFailed = false;
};

using FEChunkReader = FEBoundedReader<uint32_t, uint32_t>;
using FEFieldReader = FEBoundedReader<uint16_t, uint16_t>;

inline uint32_t FEReadU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline float FEReadF32(const uint8_t *p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// A NUL-terminated string inside [p, p + size): its length, or -1 without a NUL.
inline int FEBoundedStrLen(const uint8_t *p, uint32_t size)
{
    for (uint32_t i = 0; i < size; i++)
        if (p[i] == 0)
            return (int)i;
    return -1;
}

// The FEng container of a package tree with its header checked.
class FEFileTree
{
public:
    // The tree starts with the FEng container, its first child is PkHd with a version of at least
    // 0x20000 and a NUL-terminated name; false otherwise.
    bool Open(const void *tree, uint32_t size)
    {
        const uint8_t *p = (const uint8_t *)tree;
        if (p == nullptr || size < 8)
            return false;
        uint32_t containerSize = FEReadU32(p + 4);
        if (FEReadU32(p) != FENG_CHUNK || containerSize > size - 8)
            return false;
        mPayload = p + 8;
        mSize = containerSize;
        FEChunkReader r(mPayload, mSize);
        uint32_t id, headerSize;
        const uint8_t *header;
        if (!r.Next(&id, &header, &headerSize) || id != FENG_HEADER || headerSize < 25)
            return false;
        if (FEReadU32(header) < FENG_MIN_VERSION)
            return false;
        mHeader = header;
        mHeaderSize = headerSize;
        return FEBoundedStrLen(header + 24, headerSize - 24) >= 0;
    }
    const char *PackageName() const { return (const char *)mHeader + 24; }
    // The source file name; null when its offset or terminator lies outside the header.
    const char *SourceName() const
    {
        const uint32_t offset = FEReadU32(mHeader + 16);
        if (offset >= mHeaderSize - 24)
            return nullptr;
        return FEBoundedStrLen(mHeader + 24 + offset, mHeaderSize - 24 - offset) >= 0
                   ? (const char *)mHeader + 24 + offset
                   : nullptr;
    }
    // The first child with the id; false when none (or the walk fails).
    bool Find(uint32_t wanted, const uint8_t **payload, uint32_t *size, bool *failed) const
    {
        FEChunkReader r(mPayload, mSize);
        uint32_t id;
        while (r.Next(&id, payload, size))
            if (id == wanted)
                return true;
        *failed = r.Failed();
        return false;
    }
    const uint8_t *Payload() const { return mPayload; }
    uint32_t Size() const { return mSize; }

private:
    const uint8_t *mPayload = nullptr;
    uint32_t mSize = 0;
    const uint8_t *mHeader = nullptr;
    uint32_t mHeaderSize = 0;
};
