#pragma once
// The input layout of the lobby's command fuzz targets: a list of entries,
// each one choice byte, two bytes of big-endian length and that many bytes of
// body (cut short at the end of the input).
#include <cstddef>
#include <cstdint>
#include <string>

// Calls each(choice, body) for every entry of the input.
template <typename Each> void ForEachFuzzCommand(const uint8_t *data, size_t size, Each each)
{
    std::string body;
    size_t at = 0;
    while (at + 3 <= size)
    {
        const uint8_t choice = data[at];
        const size_t length = (size_t(data[at + 1]) << 8) | data[at + 2];
        at += 3;
        const size_t take = length < size - at ? length : size - at;
        body.assign((const char *)data + at, take);
        at += take;
        each(choice, body);
    }
}
