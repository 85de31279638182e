// Writes big-file archives: a big-endian header with a directory of
// (offset, size, name) entries, an optional version trailer, then the members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BigFileWriter
{
  public:
    void Add(const std::string &name, const void *data, size_t size);

    // Header kinds: 1 (0xC0 0xFB, 3-byte fields), 2 ("BIGF", 4-byte fields),
    // 3 ("BIG" and the digit: digit - '0' byte offsets, sizes the same below
    // '5', else 4 bytes). With trailerLetter the directory ends with the
    // letter, the three digits of version and value. minHeaderLength pads
    // the directory (before the trailer) to at least that length. Returns an
    // empty buffer when the members do not fit the chosen fields.
    std::vector<uint8_t> Build(int kind, char digit = '4', char trailerLetter = 0, int version = 0,
                               uint32_t value = 0, int minHeaderLength = 64) const;

  private:
    struct Member
    {
        std::string Name;
        std::vector<uint8_t> Data;
    };
    std::vector<Member> mMembers;
};
