// Fuzz target: tag-field records from a hostile server. The input is split at
// its first zero byte into a record and a second text (a source record, a
// name, a value); the record is searched, read in every encoding, edited,
// merged into and formatted from, all in fixed buffers whose ends the address
// sanitizer watches. The record's own buffer is exactly as long as the text.
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldTime.h"
#include "net/lib/TagFieldValues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536) return 0;
    const uint8_t *split = (const uint8_t *)std::memchr(data, 0, size);
    const size_t recordLength = split != nullptr ? (size_t)(split - data) : size;
    std::vector<char> record(data, data + recordLength);
    record.push_back(0);
    const size_t restStart = split != nullptr ? recordLength + 1 : size;
    std::vector<char> other(data + restStart, data + size);
    other.push_back(0);
    const char *name = other.data();

    const char *names[] = {name, "NAME", "ID", "A", "", "LONG_NAME_WITH_DIGITS_0123456789"};
    for (const char *n : names)
    {
        const char *value = TagFieldFind(record.data(), n);
        char text[64];
        uint8_t bytes[48];
        int32_t numbers[5];
        TagFieldGetInt(value, 1);
        TagFieldGetFlags(value, 1);
        TagFieldGetAddress(value, 1);
        TagFieldGetTag(value, 1);
        TagFieldGetDate(value, 1);
        TagFieldGetString(value, text, sizeof(text), "d");
        TagFieldGetString(value, nullptr, 0, nullptr);
        TagFieldGetItem(value, text, sizeof(text), "d", 2, ',');
        TagFieldGetBinary(value, bytes, sizeof(bytes));
        TagFieldGetBinary(value, nullptr, 0);
        TagFieldUnpack(value, numbers, (int)sizeof(numbers), "l*");
        TagFieldUnpack(value, bytes, (int)sizeof(bytes), other.data());  // the second text as a layout too
        TagFieldUnpack(value, nullptr, -1, "#x=b2w3s*");
        TagFieldFindIndexed(record.data(), n, 3);
    }

    // Edits in a buffer with little room to spare.
    const int capacity = (int)record.size() + 24;
    std::vector<char> edited(record.begin(), record.end());
    edited.resize((size_t)capacity, 0);
    TagFieldAppend(edited.data(), capacity, name);
    TagFieldSetString(edited.data(), capacity, "S", name);
    TagFieldSetInt(edited.data(), capacity, "I", -2147483647 - 1);
    TagFieldSetBinary(edited.data(), capacity, "B", data, (int)(size < 16 ? size : 16));
    TagFieldMerge(edited.data(), capacity, other.data());
    TagFieldDelete(edited.data(), name);
    TagFieldDelete(edited.data(), "S");
    if (std::strlen(edited.data()) >= (size_t)capacity) std::abort();

    char formatted[96];
    TagFieldFormat(formatted, sizeof(formatted), "%iA%x N%x B%s C=%d", record.data(), "A", name, name, 7);
    if (std::strlen(formatted) >= sizeof(formatted)) std::abort();

    BrokenDownTime t;
    uint32_t seconds = 0;
    std::memcpy(&seconds, data, size < 4 ? size : 4);
    TagFieldTimeBreakDown(seconds, &t);
    if (TagFieldTimeSeconds(&t) != seconds) std::abort();
    return 0;
}
