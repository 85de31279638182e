// Fuzz target: any text typed into the account forms' e-mail rows, as the client's check of an
// address takes it. An address the check passes has 7 to 50 characters, one "@" that is neither
// first nor last, no "." first or last, and a "." after the "@" that does not follow it at once;
// every other text is refused. The check reads nothing past the text's end.
#include "fe/online/EmailAddress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The rule written out again, by counting.
bool Expected(const char *text, size_t length)
{
    if (length < 7 || length > 50)
        return false;
    size_t ats = 0, at = 0;
    for (size_t i = 0; i < length; i++)
        if (text[i] == '@')
        {
            ats++;
            at = i;
        }
    if (ats != 1 || at == 0 || at == length - 1)
        return false;
    if (text[0] == '.' || text[length - 1] == '.')
        return false;
    for (size_t i = at + 2; i < length; i++)
        if (text[i] == '.')
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    // The text as a form keeps it: up to its first zero byte, terminated, in a buffer of its own
    // length so that a read past the end is caught.
    const size_t length = strnlen((const char *)data, size);
    std::vector<char> text(length + 1);
    std::memcpy(text.data(), data, length);
    text[length] = 0;
    if (IsEmailAddressValid(text.data()) != Expected(text.data(), length))
        std::abort();
    if (IsEmailAddressValid(nullptr))
        std::abort();
    return 0;
}
