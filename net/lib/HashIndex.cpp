/*
 * Maps integer or text keys to pointers in a chained hash table, with both kinds of key sharing
 * one bucket array. An add takes a node from a free list and pushes it at the head of its bucket;
 * removal and draining share one unlink step that returns the node to that list, while the memory
 * blocks behind the nodes last until the index is destroyed. The iteration position lives in the
 * index itself, so one walk runs at a time and must begin with the start call. A stored null value
 * reads the same as a missing key.
 */
#include "net/lib/HashIndex.h"

#include "net/lib/NetMemory.h"

#include <cstring>

// The 0x5F mask folds a-z onto A-Z and skipped bytes leave the value alone, so "a b" and "AB" both
// give 65 * 131 + 66 = 8581. It also merges pairs such as '[' and '{', which merely share a bucket
// because the lookup still compares the names.
uint32_t HashText(const char *text)
{
    uint32_t value = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p != 0; p++)
    {
        if (*p <= 32 || *p >= 128) continue;
        value = value * 131u + (*p & 0x5Fu);
    }
    return value;
}

// The name table: codes 1..32 and 127..255 dropped (0 here), a-z folded.
static unsigned NameChar(unsigned char c)
{
    if (c <= 32 || c >= 127) return 0;
    return c >= 'a' && c <= 'z' ? c - 32u : c;
}

int CompareNames(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (;;)
    {
        while (*p != 0 && NameChar(*p) == 0) p++;
        while (*q != 0 && NameChar(*q) == 0) q++;
        const int x = *p != 0 ? (int)NameChar(*p) : 0;
        const int y = *q != 0 ? (int)NameChar(*q) : 0;
        // The end of a name counts as 0, so a name that is a prefix of the other sorts first.
        if (x != y) return x - y;
        if (x == 0) return 0;
        p++;
        q++;
    }
}

static bool AddNodes(HashIndex *index, int count)
{
    if (count < 1) count = 1;
    if (count > (1 << 20)) return false;
    const int size = (int)sizeof(HashNode) * (count + 1);
    HashNode *block = (HashNode *)NetAllocClient(size);
    if (block == nullptr) return false;
    std::memset(block, 0, (size_t)size);
    // Slot 0 is the extra node in count + 1: it stays off the free list, so its Next is free to
    // chain the blocks for HashIndexDestroy.
    block[0].Next = (HashNode *)index->NodeBlocks;  // the first node links the blocks
    index->NodeBlocks = block;
    for (int i = 1; i <= count; i++)
    {
        block[i].Next = index->FreeNodes;
        index->FreeNodes = &block[i];
    }
    return true;
}

HashIndex *HashIndexCreate(int initialNodes, int buckets)
{
    // The floor also keeps the modulus in the bucket functions above zero.
    if (buckets < 16) buckets = 16;
    if (buckets > (1 << 20)) return nullptr;
    HashIndex *index = (HashIndex *)NetAllocClient(sizeof(HashIndex));
    if (index == nullptr) return nullptr;
    std::memset(index, 0, sizeof(*index));
    index->BucketCount = buckets;
    index->Buckets = (HashNode **)NetAllocClient(buckets * (int)sizeof(HashNode *));
    if (index->Buckets == nullptr || !AddNodes(index, initialNodes < 1 ? 1 : initialNodes))
    {
        HashIndexDestroy(index);
        return nullptr;
    }
    std::memset(index->Buckets, 0, (size_t)buckets * sizeof(HashNode *));
    return index;
}

// Frees the key copies while the nodes holding them still exist, then the blocks. The stored
// values are left to the caller.
void HashIndexDestroy(HashIndex *index)
{
    if (index == nullptr) return;
    if (index->Buckets != nullptr)
        for (int b = 0; b < index->BucketCount; b++)
            for (HashNode *n = index->Buckets[b]; n != nullptr; n = n->Next) FreeMemoryThunk(n->TextKey);
    HashNode *block = (HashNode *)index->NodeBlocks;
    while (block != nullptr)
    {
        HashNode *previous = block[0].Next;
        FreeMemoryThunk(block);
        block = previous;
    }
    FreeMemoryThunk(index->Buckets);
    FreeMemoryThunk(index);
}

static int IntBucket(const HashIndex *index, int32_t key)
{
    // Negating as unsigned keeps the lowest int32_t defined (it becomes 2147483648). Keys 20 and
    // -20 share a bucket, 4 of 16.
    const uint32_t magnitude = key < 0 ? 0u - (uint32_t)key : (uint32_t)key;
    return (int)(magnitude % (uint32_t)index->BucketCount);
}

static int TextBucket(const HashIndex *index, const char *key)
{
    return (int)((HashText(key) & 0x7FFFFFFFu) % (uint32_t)index->BucketCount);
}

static int AddNode(HashIndex *index, int bucket, int32_t intKey, const char *textKey, void *value)
{
    // Growth follows the entry count: 16 entries ask for (48 + 10) / 2 = 29 more nodes.
    if (index->FreeNodes == nullptr && !AddNodes(index, (index->Entries * 3 + 10) / 2)) return -1;
    char *copy = nullptr;
    if (textKey != nullptr)
    {
        const int length = (int)std::strlen(textKey);
        copy = (char *)NetAllocClient(length + 1);
        // The key is copied before a node leaves the free list, so this failure loses no node.
        if (copy == nullptr) return -1;
        std::memcpy(copy, textKey, (size_t)length + 1);
    }
    HashNode *node = index->FreeNodes;
    index->FreeNodes = node->Next;
    node->Value = value;
    node->IntKey = intKey;
    node->TextKey = copy;
    // Duplicates are not checked: a newer entry hides an older one with the same key until it is
    // removed.
    node->Next = index->Buckets[bucket];
    index->Buckets[bucket] = node;
    index->Entries++;
    return 1;
}

int HashIndexAddInt(HashIndex *index, int32_t key, void *value)
{
    if (index == nullptr) return -1;
    return AddNode(index, IntBucket(index, key), key, nullptr, value);
}

int HashIndexAddText(HashIndex *index, const char *key, void *value)
{
    if (index == nullptr || key == nullptr) return -1;
    return AddNode(index, TextBucket(index, key), 0, key, value);
}

// The link that points at the newest node with the key, or null.
static HashNode **FindLink(HashIndex *index, int32_t intKey, const char *textKey)
{
    const int bucket = textKey != nullptr ? TextBucket(index, textKey) : IntBucket(index, intKey);
    for (HashNode **link = &index->Buckets[bucket]; *link != nullptr; link = &(*link)->Next)
    {
        const HashNode *n = *link;
        if (textKey != nullptr ? n->TextKey != nullptr && CompareNames(n->TextKey, textKey) == 0
                               : n->TextKey == nullptr && n->IntKey == intKey)
            return link;
    }
    return nullptr;
}

static void *Unlink(HashIndex *index, HashNode **link)
{
    HashNode *node = *link;
    *link = node->Next;
    // Moves a walk past the node being removed, so the caller may remove entries while iterating;
    // otherwise the walk would continue into the free list.
    if (index->IterNode == node) index->IterNode = node->Next;
    void *value = node->Value;
    FreeMemoryThunk(node->TextKey);
    node->TextKey = nullptr;
    node->Value = nullptr;
    node->Next = index->FreeNodes;
    index->FreeNodes = node;
    index->Entries--;
    return value;
}

void *HashIndexFindInt(HashIndex *index, int32_t key)
{
    if (index == nullptr) return nullptr;
    HashNode **link = FindLink(index, key, nullptr);
    return link != nullptr ? (*link)->Value : nullptr;
}

void *HashIndexFindText(HashIndex *index, const char *key)
{
    if (index == nullptr || key == nullptr) return nullptr;
    HashNode **link = FindLink(index, 0, key);
    return link != nullptr ? (*link)->Value : nullptr;
}

void *HashIndexRemoveInt(HashIndex *index, int32_t key)
{
    if (index == nullptr) return nullptr;
    HashNode **link = FindLink(index, key, nullptr);
    return link != nullptr ? Unlink(index, link) : nullptr;
}

void *HashIndexRemoveText(HashIndex *index, const char *key)
{
    if (index == nullptr || key == nullptr) return nullptr;
    HashNode **link = FindLink(index, 0, key);
    return link != nullptr ? Unlink(index, link) : nullptr;
}

void *HashIndexTakeAny(HashIndex *index)
{
    if (index == nullptr || index->Entries == 0) return nullptr;
    for (int i = 0; i < index->BucketCount; i++)
    {
        // Resumes at the bucket last drained and wraps round, so entries added behind the cursor
        // are still found: with 16 buckets and cursor 14 the order is 14, 15, 0, 1.
        const int bucket = (index->DrainCursor + i) % index->BucketCount;
        if (index->Buckets[bucket] != nullptr)
        {
            index->DrainCursor = bucket;
            return Unlink(index, &index->Buckets[bucket]);
        }
    }
    return nullptr;
}

static void *IterFrom(HashIndex *index, int32_t *intKey, const char **textKey)
{
    // IterNode is the node to hand out next; when it is null, the walk moves on to the next filled
    // bucket. At the end the outputs stay untouched.
    while (index->IterNode == nullptr && index->IterBucket < index->BucketCount - 1)
        index->IterNode = index->Buckets[++index->IterBucket];
    HashNode *node = index->IterNode;
    if (node == nullptr) return nullptr;
    index->IterNode = node->Next;
    if (intKey != nullptr) *intKey = node->IntKey;
    // This is the index's own copy, valid until the entry is removed; it is null for an integer
    // key.
    if (textKey != nullptr) *textKey = node->TextKey;
    return node->Value;
}

void *HashIndexIterStart(HashIndex *index, int32_t *intKey, const char **textKey)
{
    if (index == nullptr) return nullptr;
    index->IterBucket = 0;
    index->IterNode = index->Buckets[0];
    return IterFrom(index, intKey, textKey);
}

void *HashIndexIterNext(HashIndex *index, int32_t *intKey, const char **textKey)
{
    if (index == nullptr) return nullptr;
    return IterFrom(index, intKey, textKey);
}
