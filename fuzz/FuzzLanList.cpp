// Fuzz target: any list text as the LAN list page's refresh takes it from the LAN directory: the
// first byte is the line count the directory reports, the rest the text (up to the page's 2048
// bytes, not always terminated). Every server taken must be in the list's form: a name of 1 to 12
// characters shown, a port of 1 to 65535, a player count of 0 or more, and an address the
// directory knows; the refresh reads nothing past the text.
#include "fe/online/LanServerList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The directory knows every name except those starting "X".
uint32_t Lookup(void *, const char *name)
{
    return name[0] == 'X' ? 0u : 0x7F000001u;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 2049)
        return 0;
    const int count = (int)(int8_t)data[0];
    // The text in a block of its exact size, so that a read past it is caught.
    std::vector<char> text(data + 1, data + size);
    const std::vector<LanServerEntry> servers =
        ParseLanServerList(text.empty() ? nullptr : text.data(), (int)text.size(), count, Lookup, nullptr);
    if ((int)servers.size() > (count > 0 ? count : 0))
        std::abort();
    for (const LanServerEntry &s : servers)
    {
        const size_t length = strnlen(s.Name, sizeof(s.Name));
        if (length == 0 || length > LAN_SERVER_NAME_SHOWN || s.Name[0] == 'X' || std::strchr(s.Name, '\t') != nullptr ||
            std::strchr(s.Name, '\n') != nullptr)
            std::abort();
        if (s.Port < 1 || s.Port > 65535 || s.Players < 0 || s.Address != 0x7F000001u)
            std::abort();
    }
    return 0;
}
