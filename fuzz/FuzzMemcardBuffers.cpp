// Fuzz target: the buffer a memory-card device hands back when a load finishes. The first input
// byte chooses the form: 0 the rest as the buffer, of any version and size; 1 the rest framed as
// the device would give it (this version and the expected size in the header, the profile block
// padded or cut to its size), so that the profile block's reader is reached. Anything but a
// buffer of this version and size must be refused without touching the profile; an accepted one
// must write and load again.
#include "cars/garage/ProfileDatabase.h"
#include "fe/shell/MemcardSaveBuffer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ProfileDatabase database;
    if (size < 1)
        return 0;
    const int expected = MemcardSaveBufferSize();
    std::vector<uint8_t> buffer;
    if (data[0] & 1)
    {
        // The header in front, then the rest as the profile block, padded or cut to its size.
        const MemcardSaveHeader header = {MEMCARD_SAVE_VERSION, (uint32_t)expected, {0, 0}};
        buffer.resize(sizeof(header));
        memcpy(buffer.data(), &header, sizeof(header));
        buffer.insert(buffer.end(), data + 1, data + size);
        buffer.resize((size_t)expected);
    }
    else
        buffer.assign(data + 1, data + size);
    std::vector<uint8_t> before((size_t)expected);
    MemcardWriteSaveBuffer(&database, before.data(), expected);
    const MemcardLoadResult result =
        MemcardLoadSaveBuffer(&database, buffer.empty() ? nullptr : buffer.data(), (int)buffer.size());
    std::vector<uint8_t> after((size_t)expected);
    MemcardWriteSaveBuffer(&database, after.data(), expected);
    if (result != MEMCARD_LOAD_OK)
    {
        if (before != after)
            abort(); // a refused buffer changed the profile
        return 0;
    }
    if ((int)buffer.size() != expected)
        abort();
    if (MemcardLoadSaveBuffer(&database, after.data(), expected) != MEMCARD_LOAD_OK)
        abort(); // what the profile wrote must load again
    return 0;
}
