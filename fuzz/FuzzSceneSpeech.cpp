// Fuzz target: the scene-speech index and event files from arbitrary bytes (a
// 16-bit index size, the index, then the event data). A refused file stays
// refused; for accepted files every key the index names is looked up, and
// every bank found must lie inside the event data.
#include "audio/streams/SceneSpeechData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    const size_t indexSize = (size_t)(data[0] | data[1] << 8);
    if (indexSize > size - 2) return 0;
    const uint8_t *index = data + 2;
    const uint8_t *events = index + indexSize;
    const size_t eventSize = size - 2 - indexSize;
    const int total = SceneIndexTotal(index, indexSize);
    const int count = SceneIndexCount(index, indexSize);
    if (count < 0 && total >= 0) std::abort();
    if (!SceneEventDataCheck(events, eventSize) || count < 0) return 0;
    const SceneEventHeader h = SceneEventHeaderOf(events);
    for (uint32_t t = 0; t < h.TableCount; t++)
    {
        const SceneEventTable table = SceneEventTableAt(events, (int)t);
        if ((uint64_t)table.Offset + table.Size > eventSize) std::abort();
    }
    for (int i = 0; i < count; i++)
    {
        SceneEventKey key;
        if (!SceneEventFind(events, SceneIndexAt(index, i).Key, &key)) continue;
        if (key.Key != SceneIndexAt(index, i).Key) std::abort();
        if ((uint64_t)key.BankOffset + key.BankSize > eventSize) std::abort();
    }
    return 0;
}
