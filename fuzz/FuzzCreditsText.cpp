// Fuzz target: credits files as the credits roll reads them. The input is the file's bytes (any
// size, either byte order, with or without line breaks): it is loaded, wrapped at the roll's
// width and walked line by line. Every line must lie inside the text and end at a terminator
// there, no line may be empty, and the walk must end.
#include "feng/text/CreditsText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CreditsText text;
    if (!text.LoadBytes(data, (int)size))
    {
        if (size >= 2 || text.First() != nullptr)
            std::abort();
        return 0;
    }
    text.Wrap(CREDITS_WRAP_WIDTH);
    const size_t units = size / 2;
    size_t lines = 0;
    for (const wchar16 *line = text.First(); line != nullptr; line = text.Next())
    {
        if (line < text.Buffer || line >= text.End || *line == 0 || ++lines > units)
            std::abort();
        const wchar16 *p = line;
        while (*p != 0)
            p++;
        if (p > text.End)
            std::abort();
    }
    return 0;
}
