#pragma once
// Mix map files (".mxb"): the mixer's channel graph as one template per kind
// of sound-state manager. All fields are little-endian 32-bit words; offsets
// are byte offsets and -1 marks an absent part. The header's template table
// holds one offset from the file start per template; a template's section
// offsets count from the template's start.
//
// MixMapCheck walks every offset, count and variable-length entry against the
// file's size before anything is built from it, and says why it refuses.

#include <cstddef>
#include <cstdint>

enum
{
    MIX_MAP_TYPES = 9,            // templates instantiated (one per state-manager kind)
    MIX_MAP_MAX_TEMPLATES = 64,   // a larger template count is refused
    MIX_MAP_WHY_SIZE = 160,
};

struct MixMapHeader
{
    int32_t MapId;
    int32_t TemplateCount;
    int32_t TemplateTableOffset;
};
static_assert(sizeof(MixMapHeader) == 12, "mix map header");

struct MixTemplateHeader
{
    uint32_t TemplateId;          // bits 16..23 the template's type
    int32_t MixCtlSection;
    int32_t Mix3DSection;
    int32_t SubSection;
    int32_t MasterSection;
    int32_t ConnectionList;
    int32_t EvtSection;
};
static_assert(sizeof(MixTemplateHeader) == 28, "mix template header");
static_assert(offsetof(MixTemplateHeader, EvtSection) == 24, "mix template header");

struct MixCtlSectionHeader
{
    int32_t Count;
    int32_t DataProcCount;
    int32_t SharedCount;          // leading controls that take a processor of the parent chain
    int32_t Unused;
};
static_assert(sizeof(MixCtlSectionHeader) == 16, "mix control section");

struct MixCtlRecord
{
    uint32_t Id;                  // also the data processor's config word (curve shape bits 24..28)
    uint32_t LevelWord;           // bits 0..14 offset; bit 15 set: a negative depth instead
    uint32_t InputId;
};
static_assert(sizeof(MixCtlRecord) == 12, "mix control record");

// The header of the 3D, sub-channel and event sections.
struct MixSectionHeader
{
    int32_t Count;
    int32_t Unused[3];
};
static_assert(sizeof(MixSectionHeader) == 16, "mix section header");

struct MixMasterSectionHeader
{
    int32_t Count;
    int32_t OutputBlockCount;
    int32_t Unused[2];
};
static_assert(sizeof(MixMasterSectionHeader) == 16, "mix master section header");

// A 3D entry is a header word (bits 4..23 the positional controller's handle
// part, bits 16..23 its lookup byte, bits 24..27 the record count R) and R of these.
struct Mix3DQuadrantRecord
{
    uint32_t Flags;               // bits 8..11 angle source, 12..15 distance source, 24..27 listener mode
    uint32_t Shapes;              // quadrant 0 bits 28..31, 1 bits 16..19, 2 bits 24..27, 3 bits 20..23
    uint32_t Corners[4];          // near distance bits 0..14, far distance bits 16..30
};
static_assert(sizeof(Mix3DQuadrantRecord) == 24, "3D quadrant record");

// A sub-channel entry: id word (bits 16..23 the input count K), level word
// (bits 16..30 upper limit, bits 0..15 lower limit as a negative 16-bit
// value), K input ids. A master entry: id word (bits 16..23 K), level word
// (bits 16..31 the level range u), output id, K input ids.
struct MixSubEntryHead
{
    uint32_t Id;
    uint32_t LevelWord;
};
static_assert(sizeof(MixSubEntryHead) == 8, "sub channel entry");
struct MixMasterEntryHead
{
    uint32_t Id;
    uint32_t LevelWord;
    uint32_t OutputId;
};
static_assert(sizeof(MixMasterEntryHead) == 12, "master channel entry");

struct MixEvtRecord
{
    uint32_t Id;                  // bits 24..27 the envelope type
    uint32_t Depth;               // low 16 bits in mB; above 10000 negative
    uint32_t InputId;
    uint32_t TriggerId;
    uint32_t Attack;              // each time: bits 0..11 sixtieths of a second, 12..15 curve shape
    uint32_t Hold;
    uint32_t Release;
};
static_assert(sizeof(MixEvtRecord) == 28, "event control record");

// One template as checked: absolute byte offsets of its parts (-1 absent) and counts.
struct MixTemplateInfo
{
    int32_t Offset = -1;
    int32_t Type = -1;
    int32_t CtlRecords = -1;      // first control record
    int32_t CtlCount = 0;
    int32_t SharedCount = 0;
    int32_t Entries3D = -1;       // first 3D entry
    int32_t Count3D = 0;
    int32_t Records3D = 0;        // quadrant records over every entry
    int32_t SubEntries = -1;
    int32_t SubCount = 0;
    int32_t SubInputs = 0;        // input ids over every sub channel
    int32_t MasterEntries = -1;
    int32_t MasterCount = 0;
    int32_t MasterInputs = 0;
    int32_t OutputBlockCount = 0;
    int32_t Connections = -1;     // the master connection list
    int32_t EvtRecords = -1;
    int32_t EvtCount = 0;
};

struct MixMapInfo
{
    int32_t MapId = 0;
    int32_t TemplateCount = 0;
    MixTemplateInfo Templates[MIX_MAP_TYPES];
};

// Checks a mix map image; false with the reason in why (naming nothing but
// the fault) when any part leaves the file or a count cannot hold.
bool MixMapCheck(const uint8_t *data, size_t size, MixMapInfo *info, char *why, size_t whySize);

// A little-endian word of the image at a byte offset the checker has passed.
inline uint32_t MixWord(const uint8_t *data, int32_t offset)
{
    const uint8_t *p = data + offset;
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
