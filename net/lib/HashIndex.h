#pragma once
// The hash index beside the lobby client's sorted lists: values under 32-bit
// integer keys or text keys (compared without case, blanks and control
// characters). The newest entry with a key is found first. Text keys are
// copied into the entry, so the caller's text need not outlive it.
#include <cstdint>

struct HashNode
{
    HashNode *Next;
    void *Value;
    int32_t IntKey;
    char *TextKey;  // a copy, or null for an integer key
};

struct HashIndex
{
    int Entries;
    int BucketCount;
    HashNode **Buckets;
    HashNode *FreeNodes;
    void *NodeBlocks;    // chain of node blocks through their first word
    int DrainCursor;
    int IterBucket;
    HashNode *IterNode;
};

HashIndex *HashIndexCreate(int initialNodes, int buckets);
void HashIndexDestroy(HashIndex *index);
// 1, or -1 when no node can be made.
int HashIndexAddInt(HashIndex *index, int32_t key, void *value);
int HashIndexAddText(HashIndex *index, const char *key, void *value);
void *HashIndexFindInt(HashIndex *index, int32_t key);
void *HashIndexFindText(HashIndex *index, const char *key);
void *HashIndexRemoveInt(HashIndex *index, int32_t key);
void *HashIndexRemoveText(HashIndex *index, const char *key);
// Removes some entry and returns its value; null when empty.
void *HashIndexTakeAny(HashIndex *index);
// Iteration in bucket order; null at the end. The key outputs may be null.
void *HashIndexIterStart(HashIndex *index, int32_t *intKey, const char **textKey);
void *HashIndexIterNext(HashIndex *index, int32_t *intKey, const char **textKey);

// The bucket hash of a text key: letter case and characters of code 32 or
// below and 128 or above do not change it.
uint32_t HashText(const char *text);
// Texts compared without codes 1..32 and 127..255 and without letter case.
int CompareNames(const char *a, const char *b);
