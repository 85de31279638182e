#pragma once
// The credits' text file: 16-bit characters (little-endian, or big-endian behind a byte-order
// mark), lines ended by any run of CR and LF, so blank lines make no empty credit lines. The
// reader turns every line end into a terminator and walks the lines one by one; long lines are
// broken at spaces before they are shown.
#include "base/bString.h"

#include <cstdint>

enum
{
    CREDITS_WRAP_WIDTH = 45,
    CREDITS_NAME_SIZE = 32,
};

// The credits file of a language: "CREDITS\<prefix><language>.TXT". The first language gets
// "NA_" in territory 0, "UK_" when the second territory word names territory 1 or 5..9, and the
// German file otherwise; every other language its own name without a prefix.
void BuildCreditsFileName(char *out, int size, int language, int territory, int secondTerritory);

class CreditsText
{
  public:
    CreditsText() = default;
    ~CreditsText() { Free(); }
    CreditsText(const CreditsText &) = delete;
    CreditsText &operator=(const CreditsText &) = delete;

    // Reads the whole file; false (and nothing held) when it is missing or holds no character.
    // A last odd byte is not a character and is left out; the text always gets a terminator
    // after its last character, so a file without a final line break keeps its last line whole.
    bool Load(const char *path);
    // The same over bytes in memory (the file's contents).
    bool LoadBytes(const uint8_t *bytes, int size);
    // Breaks lines longer than width at their spaces (see the .cpp).
    void Wrap(int width);
    // The first line (after a byte-order mark), null when nothing is held.
    const wchar16 *First();
    // The line after the current one, null at the end of the text and before First.
    const wchar16 *Next();
    void Free();
    bool Empty() const { return Buffer == nullptr; }

    wchar16 *Buffer = nullptr;   // the characters and a terminator
    wchar16 *Current = nullptr;
    wchar16 *End = nullptr;      // the terminator after the last character
};
