/*
 * Keeps attribute tables loaded from chunks and binds named instances to them by name hash. A
 * table finds the record for a position by walking a tree over its rectangle, and an instance
 * reads its values from that record or, in the blended variants, from its own mixed copy. Loading
 * a chunk builds its tables and binds waiting instances; unloading takes the instances off again
 * and frees the tables. Tables point into the chunk's data instead of copying it, so the chunk
 * must stay in memory until it is unloaded.
 */
#include "race/world/AttributeInstance.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "race/replay/DemoController.h"

#include <cmath>
#include <cstring>
#include <new>

// The replay file's chunk handlers are registered before main from here: every program that
// loads chunks links the fixed loader table, which names this file's handler.
static ChunkLoaderRowRegistration sReplayChunkLoaders(ReplayFileChunkLoaderRows, REPLAY_FILE_CHUNK_LOADER_ROWS);

// Instances are static objects of their owners: the lists are made on first use.
static bTList<AttributeTable> &Tables()
{
    static bTList<AttributeTable> sTables;
    return sTables;
}

static bList &UnboundInstances()
{
    static bList sUnbound;
    return sUnbound;
}

// Instances have a table of virtual functions before their links: lists of
// them are walked by node.
static AttributeInstance *InstanceOf(bNode *node)
{
    return static_cast<AttributeInstance *>(static_cast<bTNode<AttributeInstance> *>(node));
}

// Leaves whatever list the node is on; a node on none stays on none.
static void Unlink(bNode *node)
{
    node->Remove();
    node->Next = node->Prev = node;
}

// Copies the bytes, so p needs no particular alignment.
static int32_t Word(const uint8_t *p)
{
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Returns -1 for an attribute that cannot be read. An offset must leave room for four bytes inside
// the record: with records of 16 bytes, 0 to 12 pass.
int AttributeTable::AttributeOffset(int i) const
{
    if (Offsets == nullptr || i < 0 || i >= Header.AttributeCount) return -1;
    const int32_t offset = Word(Offsets + 4 * i);
    return offset >= 0 && offset <= Header.RecordSize - 4 ? offset : -1;
}

int AttributeTable::AttributeType(int i) const
{
    if (Types == nullptr || i < 0 || i >= Header.AttributeCount) return -1;
    return Word(Types + 4 * i);
}

// Walks the tree from the root, halving the rectangle at each node; a child or
// record index outside the table, or a walk deeper than the limit, gives none.
const uint8_t *AttributeTable::RecordAt(float x, float y) const
{
    if (!HasHeader || Records == nullptr) return nullptr;
    // Without a tree the first record serves every position.
    int record = 0;
    if (ByteTree != nullptr || WordTree != nullptr)
    {
        float minX = Header.MinX, minY = Header.MinY, maxX = Header.MaxX, maxY = Header.MaxY;
        int node = 0;
        // Stays -1 if the walk runs out of depth before it reaches a leaf, which the range check
        // at the end then refuses.
        record = -1;
        for (int depth = 0; depth < ATTRIBUTE_TREE_MAX_DEPTH; depth++)
        {
            if (node < 0 || node >= Header.NodeCount) return nullptr;
            int entry[4];
            for (int k = 0; k < 4; k++)
            {
                if (ByteTree != nullptr)
                    entry[k] = ByteTree[4 * node + k];
                else
                {
                    uint16_t v;
                    memcpy(&v, WordTree + 8 * node + 2 * k, 2);
                    entry[k] = v;
                }
            }
            // A first entry of 0 marks a leaf, and the second entry is then its record. The root
            // is node 0, so an inner node cannot name it as its first child.
            if (entry[0] == 0)
            {
                record = entry[1];
                break;
            }
            const float midX = (minX + maxX) * 0.5f;
            const float midY = (minY + maxY) * 0.5f;
            // A point on the middle line belongs to the upper half. Positions outside the
            // rectangle are not refused; they end up in a cell at its border.
            const bool upperX = x >= midX;
            const bool upperY = y >= midY;
            if (upperX)
                minX = midX;
            else
                maxX = midX;
            if (upperY)
                minY = midY;
            else
                maxY = midY;
            // The children are ordered by x half first, then y half. In a rectangle of 0 to 100
            // both ways, the point (60, 20) takes entry 2 and goes on in x 50 to 100, y 0 to 50.
            node = entry[(upperX ? 2 : 0) + (upperY ? 1 : 0)];
        }
    }
    if (record < 0 || record >= Header.RecordCount) return nullptr;
    return Records + (size_t)record * (size_t)Header.RecordSize;
}

// The name is kept as a pointer, not copied, so the string has to outlive the instance.
AttributeInstance::AttributeInstance(const char *name)
    : Table(nullptr), NameHash(bStringHash(name != nullptr ? name : "")), Name(name), Current(nullptr)
{
    // Linked to itself means on no list, the state that Unlink relies on and restores.
    Next = Prev = this;
    for (AttributeTable *t = Tables().GetHead(); t != Tables().EndOfList(); t = t->GetNext())
    {
        if (t->HasHeader && t->Header.NameHash == NameHash)
        {
            // Binding runs the base operations here: a variant's own set-up
            // runs from its constructor.
            Table = t;
            t->Instances.AddTail(this);
            return;
        }
    }
    // Waits here until a chunk with a table of this name is loaded.
    UnboundInstances().AddTail(this);
}

AttributeInstance::~AttributeInstance()
{
    Current = nullptr;
    Table = nullptr;
    Unlink(this);
}

// Current becomes null where the table has no record, and the getters then return 0.
void AttributeInstance::SetPosition(float x, float y) { Current = Table != nullptr ? Table->RecordAt(x, y) : nullptr; }

void AttributeInstance::Unbind() { Current = nullptr; }

void AttributeInstance::OnBind() {}

// Copies the four bytes as they are without looking at the attribute's type, so the caller has to
// know which attributes are floats.
float AttributeInstance::GetFloat(int i) const
{
    if (Table == nullptr || Current == nullptr) return 0.0f;
    const int offset = Table->AttributeOffset(i);
    if (offset < 0) return 0.0f;
    float v;
    memcpy(&v, Current + offset, 4);
    return v;
}

int AttributeInstance::GetInt(int i) const
{
    if (Table == nullptr || Current == nullptr) return 0;
    const int offset = Table->AttributeOffset(i);
    return offset < 0 ? 0 : Word(Current + offset);
}

void AttributeInstance::BindTo(AttributeTable *table)
{
    // The order matters: the old binding is released first, and Table is set before OnBind, which
    // takes the record size from it.
    Unbind();
    Unlink(this);
    Table = table;
    if (table != nullptr)
    {
        OnBind();
        table->Instances.AddTail(this);
    }
    else
        UnboundInstances().AddTail(this);
}

BlendedAttributeInstance::BlendedAttributeInstance(const char *name)
    : AttributeInstance(name), BlendBuffer(nullptr), BufferValid(false)
{
    // The base constructor may have bound the instance already, but virtual calls made there do
    // not reach this class, so the buffer is allocated here.
    if (Table != nullptr) BlendedAttributeInstance::OnBind();
}

// Frees the buffer here because the base destructor knows nothing of it.
BlendedAttributeInstance::~BlendedAttributeInstance() { BlendedAttributeInstance::Unbind(); }

void BlendedAttributeInstance::Unbind()
{
    if (BlendBuffer != nullptr) bFree(BlendBuffer);
    BlendBuffer = nullptr;
    BufferValid = false;
    Current = nullptr;
}

void BlendedAttributeInstance::OnBind()
{
    // A buffer from an earlier binding may have another table's record size, so it is replaced,
    // and its contents no longer count as valid.
    if (BlendBuffer != nullptr) bFree(BlendBuffer);
    BlendBuffer = nullptr;
    BufferValid = false;
    if (Table != nullptr && Table->HasHeader && Table->Header.RecordSize > 0)
        BlendBuffer = static_cast<uint8_t *>(bMalloc(Table->Header.RecordSize, 0));
}

void BlendedAttributeInstance::SetPositionBlend(float x, float y, float factor)
{
    if (Table == nullptr || BlendBuffer == nullptr)
    {
        Current = nullptr;
        return;
    }
    const uint8_t *source = Table->RecordAt(x, y);
    // Where there is no record, the buffer is left alone and the last blend stays current.
    if (source != nullptr)
    {
        if (!BufferValid)
        {
            // The first record is copied whole and the factor is ignored, as there is nothing to
            // blend from. This also fills attributes of other types, which later blends leave
            // unchanged.
            memcpy(BlendBuffer, source, (size_t)Table->Header.RecordSize);
            BufferValid = true;
        }
        else
        {
            for (int i = 0; i < Table->Header.AttributeCount; i++)
            {
                const int offset = Table->AttributeOffset(i);
                if (offset < 0) continue;
                const int type = Table->AttributeType(i);
                if (type == ATTRIBUTE_FLOAT)
                {
                    float a, b;
                    memcpy(&a, BlendBuffer + offset, 4);
                    memcpy(&b, source + offset, 4);
                    // Factor 0 keeps the old value and 1 takes the new one: from 10 towards 20
                    // with 0.25 gives 12.5.
                    const float v = (1.0f - factor) * a + factor * b;
                    memcpy(BlendBuffer + offset, &v, 4);
                }
                else if (type == ATTRIBUTE_INT)
                {
                    const float v = (1.0f - factor) * (float)Word(BlendBuffer + offset) + factor * (float)Word(source + offset);
                    // Fractions are cut off, so 12.5 becomes 12. A NaN or a value of 2.0e9 or more
                    // in size gives 0, because converting a float outside the integer's range is
                    // undefined.
                    const int32_t n = v == v && std::fabs(v) < 2.0e9f ? (int32_t)v : 0;
                    memcpy(BlendBuffer + offset, &n, 4);
                }
            }
        }
    }
    Current = BufferValid ? BlendBuffer : nullptr;
}

DistanceBlendedAttributeInstance::DistanceBlendedAttributeInstance(const char *name)
    : BlendedAttributeInstance(name), LastX(0.0f), LastY(0.0f), LastValid(false)
{
}

void DistanceBlendedAttributeInstance::OnBind()
{
    BlendedAttributeInstance::OnBind();
    // The new buffer is empty, so the distance from the old position must not weigh the first
    // record.
    LastValid = false;
}

// Blends by the distance moved since the last call: with a blend distance of 50, a move of 10
// gives a factor of 0.2, and one of 50 or more takes the new record outright. Standing still gives
// 0 and changes nothing.
void DistanceBlendedAttributeInstance::SetPositionBlended(float x, float y, float blendDistance)
{
    float t = 1.0f;
    if (LastValid && blendDistance != 0.0f)
    {
        const float dx = x - LastX;
        const float dy = y - LastY;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < blendDistance) t = d / blendDistance;
    }
    SetPositionBlend(x, y, t);
    LastX = x;
    LastY = y;
    LastValid = true;
}

// The children of a container that lie wholly inside it, in order.
static bChunk *NextChild(bChunk *child, const uint8_t *end)
{
    const uint8_t *at = reinterpret_cast<const uint8_t *>(child);
    // The room for the header is checked first, since GetSize reads from it. A child that claims
    // more bytes than remain ends the walk.
    if (end - at < BCHUNK_HEADER_SIZE || child->GetSize() > (uint32_t)(end - at - BCHUNK_HEADER_SIZE)) return nullptr;
    return child;
}

// Whether the counts and sizes of a header can describe parts of a table of
// the given size: every part lies inside the table, so none can be larger. A
// blend buffer of a record's size is allocated from this header alone.
static bool HeaderFitsTable(const AttributeTableHeader &h, uint32_t tableSize)
{
    // Negative values are refused before the casts below, which would turn them into huge unsigned
    // ones.
    if (h.NodeCount < 0 || h.RecordCount < 0 || h.RecordSize < 0 || h.AttributeCount < 0) return false;
    const uint64_t size = tableSize;
    // The products are formed in 64 bits: 70000 records of 70000 bytes would already wrap around
    // in 32.
    return (uint64_t)h.RecordSize <= size && (uint64_t)h.RecordSize * (uint64_t)h.RecordCount <= size &&
           4ull * (uint64_t)h.AttributeCount <= size && 4ull * (uint64_t)h.NodeCount <= size;
}

static void ReadTableParts(AttributeTable *t, bChunk *table)
{
    const uint8_t *end = table->GetData() + table->GetSize();
    for (bChunk *c = NextChild(table->GetFirstChunk(), end); c != nullptr; c = NextChild(c->GetNext(), end))
    {
        const uint32_t size = c->GetSize();
        const uint8_t *data = c->GetData();
        // A reference, so the cases after the header's copy see the new values.
        const AttributeTableHeader &h = t->Header;
        switch (c->GetID())
        {
        case BCHUNK_ATTRIBUTE_HEADER:
            if (size != sizeof(AttributeTableHeader)) break;
            memcpy(&t->Header, data, sizeof(t->Header));
            t->HasHeader = HeaderFitsTable(h, table->GetSize());
            if (!t->HasHeader)
                SysPrintAlert("Attribute tables: a table header refused: its counts and sizes (nodes %d, records %d "
                              "of %d bytes, attributes %d) do not fit its %u-byte table\n",
                              (int)h.NodeCount, (int)h.RecordCount, (int)h.RecordSize, (int)h.AttributeCount,
                              (unsigned)table->GetSize());
            // These pointers were checked against the previous header's counts, so they are
            // dropped. The header therefore has to come before the other parts of its table.
            t->Types = t->Offsets = t->Records = t->ByteTree = t->WordTree = nullptr;
            break;
        case BCHUNK_ATTRIBUTE_TYPES:
            if (t->HasHeader && size == 4ull * (uint32_t)h.AttributeCount) t->Types = data;
            break;
        case BCHUNK_ATTRIBUTE_OFFSETS:
            if (t->HasHeader && size == 4ull * (uint32_t)h.AttributeCount) t->Offsets = data;
            break;
        case BCHUNK_ATTRIBUTE_RECORDS:
            // Records are taken only after types and offsets, so their order in the chunk matters.
            if (t->HasHeader && t->Types != nullptr && t->Offsets != nullptr &&
                size == (uint64_t)(uint32_t)h.RecordSize * (uint32_t)h.RecordCount)
                t->Records = data;
            break;
        case BCHUNK_ATTRIBUTE_BYTE_TREE:
            if (t->HasHeader && size == 4ull * (uint32_t)h.NodeCount) t->ByteTree = data;
            break;
        case BCHUNK_ATTRIBUTE_WORD_TREE:
            if (t->HasHeader && size == 8ull * (uint32_t)h.NodeCount) t->WordTree = data;
            break;
        default:
            break;
        }
    }
}

// Returns 0 for a chunk of another kind and 1 for one handled here.
int LoadAttributeTableChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ATTRIBUTE_TABLES) return 0;
    const uint8_t *end = chunk->GetData() + chunk->GetSize();
    for (bChunk *c = NextChild(chunk->GetFirstChunk(), end); c != nullptr; c = NextChild(c->GetNext(), end))
    {
        if (c->GetID() != BCHUNK_ATTRIBUTE_TABLE) continue;
        void *block = bMalloc((int)sizeof(AttributeTable), 0);
        if (block == nullptr) break;
        AttributeTable *t = new (block) AttributeTable();
        // Remembers which chunk the table came from, so that unloading can find the tables that
        // point into it.
        t->Container = chunk;
        t->HasHeader = false;
        memset(&t->Header, 0, sizeof(t->Header));
        t->Types = t->Offsets = t->Records = t->ByteTree = t->WordTree = nullptr;
        ReadTableParts(t, c);
        Tables().AddTail(t);
    }
    bList &unbound = UnboundInstances();
    bNode *n = unbound.GetHead();
    while (n != unbound.EndOfList())
    {
        // Taken before BindTo moves the node to a table's list.
        bNode *next = n->GetNext();
        AttributeInstance *i = InstanceOf(n);
        for (AttributeTable *t = Tables().GetHead(); t != Tables().EndOfList(); t = t->GetNext())
        {
            // Only tables of this chunk are considered; the first with an equal hash wins.
            if (t->Container == chunk && t->HasHeader && t->Header.NameHash == i->NameHash)
            {
                i->BindTo(t);
                break;
            }
        }
        n = next;
    }
    return 1;
}

int UnloadAttributeTableChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ATTRIBUTE_TABLES) return 0;
    AttributeTable *t = Tables().GetHead();
    while (t != Tables().EndOfList())
    {
        AttributeTable *next = t->GetNext();
        if (t->Container == chunk)
        {
            while (!t->Instances.IsEmpty())
            {
                AttributeInstance *i = InstanceOf(t->Instances.GetHead());
                // The virtual call lets a blended instance free its buffer before it loses its
                // table.
                i->Unbind();
                Unlink(i);
                i->Table = nullptr;
                // Named instances wait for a later load. One without a name stays on no list, so
                // no load binds it again.
                if (i->Name != nullptr && i->Name[0] != 0) UnboundInstances().AddTail(i);
            }
            Unlink(t);
            // The table was built in a block from bMalloc, so it is destroyed by hand and the
            // block is returned with bFree.
            t->~AttributeTable();
            bFree(t);
        }
        t = next;
    }
    return 1;
}

int CountAttributeTables() { return Tables().CountElements(); }
