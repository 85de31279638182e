#pragma once
// Place-dependent settings (fog and sky tints, wind, rain, ambience, volumes,
// reverb): a track bundle carries, per setting group, a table of records (one
// per region) and a quadtree over the map that says which record applies at a
// point. An AttributeInstance is a named client of one table: its owner sets
// its position each frame and reads the values of the record in force. The
// blended variants move their values gradually towards a new region's record.
// Instances bind to their tables by name whenever a bundle with the table
// loads and unbind when it unloads.
//
// Chunks: 0x8003B600 holds tables (0x8003B601), each of a header (0x3B602),
// types (0x3B603), offsets (0x3B604), records (0x3B605) and a byte (0x3B607)
// or word (0x3B608) tree. A part whose size does not match is left out.
#include "base/bList.h"

#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_ATTRIBUTE_TABLES = 0x8003B600u;
const uint32_t BCHUNK_ATTRIBUTE_TABLE = 0x8003B601u;
const uint32_t BCHUNK_ATTRIBUTE_HEADER = 0x0003B602u;
const uint32_t BCHUNK_ATTRIBUTE_TYPES = 0x0003B603u;
const uint32_t BCHUNK_ATTRIBUTE_OFFSETS = 0x0003B604u;
const uint32_t BCHUNK_ATTRIBUTE_RECORDS = 0x0003B605u;
const uint32_t BCHUNK_ATTRIBUTE_BYTE_TREE = 0x0003B607u;
const uint32_t BCHUNK_ATTRIBUTE_WORD_TREE = 0x0003B608u;

enum
{
    ATTRIBUTE_FLOAT = 0,
    ATTRIBUTE_INT = 1,
    ATTRIBUTE_TREE_MAX_DEPTH = 32,
};

struct AttributeTableHeader
{
    uint32_t NameHash;   // bStringHash of the instance name
    float MinX, MinY, MaxX, MaxY;  // the map rectangle the tree divides
    int32_t NodeCount;
    int32_t RecordCount;
    int32_t RecordSize;  // bytes
    int32_t AttributeCount;
};
static_assert(sizeof(AttributeTableHeader) == 36, "the table header is 36 bytes");

class AttributeInstance;

// One table of a loaded bundle. Its parts point into the bundle; every index
// and offset taken from them is checked before use.
struct AttributeTable : public bTNode<AttributeTable>
{
    const bChunk *Container;  // the 0x8003B600 chunk it came from
    bool HasHeader;
    AttributeTableHeader Header;
    const uint8_t *Types;
    const uint8_t *Offsets;
    const uint8_t *Records;
    const uint8_t *ByteTree;
    const uint8_t *WordTree;
    bList Instances;  // of AttributeInstance

    // The record in force at (x, y): from the byte tree, else the word tree,
    // else record 0; null when there is none or the tree is unsound.
    const uint8_t *RecordAt(float x, float y) const;
    // An attribute's byte offset in a record; -1 when absent or outside it.
    int AttributeOffset(int i) const;
    int AttributeType(int i) const;
};

class AttributeInstance : public bTNode<AttributeInstance>
{
  public:
    explicit AttributeInstance(const char *name);
    virtual ~AttributeInstance();
    AttributeInstance(const AttributeInstance &) = delete;
    AttributeInstance &operator=(const AttributeInstance &) = delete;

    virtual void SetPosition(float x, float y);
    virtual void Unbind();
    // Attribute i of the current record; 0 when unbound or no record is current.
    virtual float GetFloat(int i) const;
    virtual int GetInt(int i) const;
    virtual void OnBind();

    bool IsBound() const { return Table != nullptr; }
    // Joins a table (unbinding first) or, with null, the unbound list.
    void BindTo(AttributeTable *table);

    AttributeTable *Table;
    uint32_t NameHash;
    const char *Name;
    const uint8_t *Current;
};

// Moves towards the record of the position by a factor each time.
class BlendedAttributeInstance : public AttributeInstance
{
  public:
    explicit BlendedAttributeInstance(const char *name);
    ~BlendedAttributeInstance() override;
    void SetPosition(float, float) override {}
    void Unbind() override;
    void OnBind() override;
    virtual void SetPositionBlend(float x, float y, float factor);

    uint8_t *BlendBuffer;
    bool BufferValid;
};

// Blends by the distance moved: a move of blendDistance or more switches fully.
class DistanceBlendedAttributeInstance : public BlendedAttributeInstance
{
  public:
    explicit DistanceBlendedAttributeInstance(const char *name);
    void OnBind() override;
    void SetPositionBlended(float x, float y, float blendDistance);

    float LastX, LastY;
    bool LastValid;
};

int LoadAttributeTableChunk(bChunk *chunk);
int UnloadAttributeTableChunk(bChunk *chunk);
// The loaded tables, for tests and statistics.
int CountAttributeTables();
