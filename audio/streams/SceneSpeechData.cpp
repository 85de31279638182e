/*
 * Reads two packed layouts from raw bytes: an index of counted entries, and event data made of a
 * header, tables, sorted keys and the ranges they refer to. SceneIndexCount and
 * SceneEventDataCheck test the sizes; the At and Find functions test nothing, so they may be used
 * only on data that has passed those checks.
 */
#include "audio/streams/SceneSpeechData.h"

#include <cstring>

// Copies the bytes out because a value may lie at an address that is not aligned for its type.
template <class T> static T ReadAt(const uint8_t *data, size_t at)
{
    T value;
    std::memcpy(&value, data + at, sizeof(T));
    return value;
}

int SceneIndexCount(const uint8_t *data, size_t size)
{
    if (data == nullptr || size < 4) return -1;
    const uint32_t count = ReadAt<uint32_t>(data, 0);
    // The count is limited before it is multiplied. An empty index is valid and gives 0, unlike
    // the -1 of a bad one.
    if (count > SCENE_INDEX_MAX_ENTRIES || 4 + (size_t)count * sizeof(SceneIndexEntry) > size) return -1;
    return (int)count;
}

SceneIndexEntry SceneIndexAt(const uint8_t *data, int i)
{
    return ReadAt<SceneIndexEntry>(data, 4 + (size_t)i * sizeof(SceneIndexEntry));
}

int SceneIndexTotal(const uint8_t *data, size_t size)
{
    const int count = SceneIndexCount(data, size);
    if (count < 0) return -1;
    int total = 0;
    for (int i = 0; i < count; i++)
    {
        const uint32_t entrySize = SceneIndexAt(data, i).Size;
        // One oversized entry rejects the whole index, and the test precedes the cast to int.
        if (entrySize > SCENE_INDEX_MAX_SIZE) return -1;
        total += (int)entrySize;
    }
    return total;
}

static bool Within(uint64_t offset, uint64_t length, size_t size)
{
    // Written as a subtraction so that a large offset plus length cannot wrap. With size 100,
    // offset 90 allows a length of 10 but not 20; offset 101 fails before the subtraction.
    return offset <= size && length <= size - offset;
}

SceneEventHeader SceneEventHeaderOf(const uint8_t *data)
{
    return ReadAt<SceneEventHeader>(data, 0);
}

static size_t KeysAt(const SceneEventHeader &h)
{
    return sizeof(SceneEventHeader) + (size_t)h.TableCount * sizeof(SceneEventTable);
}

SceneEventTable SceneEventTableAt(const uint8_t *data, int i)
{
    return ReadAt<SceneEventTable>(data, sizeof(SceneEventHeader) + (size_t)i * sizeof(SceneEventTable));
}

static SceneEventKey KeyAt(const uint8_t *data, const SceneEventHeader &h, uint32_t i)
{
    return ReadAt<SceneEventKey>(data, KeysAt(h) + (size_t)i * sizeof(SceneEventKey));
}

bool SceneEventDataCheck(const uint8_t *data, size_t size)
{
    if (data == nullptr || size < sizeof(SceneEventHeader)) return false;
    const SceneEventHeader h = SceneEventHeaderOf(data);
    if (h.Magic != SCENE_EVENT_MAGIC || h.TableCount > SCENE_EVENT_MAX_TABLES) return false;
    // The table and key arrays must fit before the loops below read them.
    if (!Within(KeysAt(h), (uint64_t)h.KeyCount * sizeof(SceneEventKey), size)) return false;
    for (uint32_t t = 0; t < h.TableCount; t++)
    {
        const SceneEventTable table = SceneEventTableAt(data, (int)t);
        if (table.Size == 0 || !Within(table.Offset, table.Size, size)) return false;
    }
    for (uint32_t k = 0; k < h.KeyCount; k++)
    {
        const SceneEventKey key = KeyAt(data, h, k);
        if (key.BankSize == 0 || !Within(key.BankOffset, key.BankSize, size)) return false;
        // Keys must rise strictly, which also rules out duplicates; the binary search in
        // SceneEventFind depends on it.
        if (k > 0 && KeyAt(data, h, k - 1).Key >= key.Key) return false;
    }
    return true;
}

bool SceneEventFind(const uint8_t *data, uint32_t key, SceneEventKey *out)
{
    const SceneEventHeader h = SceneEventHeaderOf(data);
    uint32_t low = 0, high = h.KeyCount;
    // The search range excludes high. With five keys it tries index 2 first, then continues in 0
    // to 1 or 3 to 4. When nothing matches, out is left untouched.
    while (low < high)
    {
        const uint32_t middle = low + (high - low) / 2;
        const SceneEventKey k = KeyAt(data, h, middle);
        if (k.Key == key)
        {
            *out = k;
            return true;
        }
        if (k.Key < key) low = middle + 1;
        else high = middle;
    }
    return false;
}
