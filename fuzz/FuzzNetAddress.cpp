// Fuzz target: the network library's readers of texts from other machines:
// dotted addresses, addresses with ports, "$" address texts, HTTP dates,
// host names of the lookup and UTF-8 conversions. The input is one text.
#include "FuzzNetMemory.h"
#include "net/lib/HttpDate.h"
#include "net/lib/NameLookup.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetText.h"
#include "net/lib/TagFieldTime.h"

#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096) return 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const char *t = text.data();

    PlatformSocketAddress address;
    ParseDottedAddress(&address, t);
    DottedAddressValue(t);
    uint32_t value;
    uint16_t port, second;
    ParseAddressPort(&value, &port, &second, t);
    SocketAddressFromText(&address, t);
    char dotted[16];
    FormatDottedAddress(&address, dotted, sizeof(dotted));
    uint8_t network[4];
    AddressFromText(network, sizeof(network), t);
    BrokenDownTime date;
    HttpDateParse(t, &date);
    FindTextNoCase(t, "gmt");

    // Only numeric names: a host name would start a resolver thread.
    bool numeric = true;
    for (const char *p = t; *p != 0; p++)
        numeric &= (*p >= '0' && *p <= '9') || *p == '.';
    if (numeric)
    {
        NameLookup *lookup = NameLookupStart(t, 0);
        if (lookup != nullptr)
        {
            if (lookup->StatusFunction(lookup) == 0) std::abort();
            lookup->ReleaseFunction(lookup);
        }
    }

    uint16_t wide[32];
    if (Utf8ToWide(wide, 32, t) > 32) std::abort();
    Utf8Length(t);
    static const uint16_t ranges[] = {0xA0, 0xA3, 0xA0A1, 0xA3A2, 0x20AC, 0x20AC, 0x80, 0, 0};
    char narrow[24];
    if (Utf8ToCodePage(narrow, sizeof(narrow), t, '?', ranges) > (int)sizeof(narrow)) std::abort();
    uint16_t table[256];
    for (int i = 0; i < 256; i++) table[i] = (uint16_t)(i * 251);
    char utf8[40];
    if (CodePageToUtf8(utf8, sizeof(utf8), t, table) > (int)sizeof(utf8)) std::abort();
    uint16_t code;
    Utf8DecodeChar(t, &code);
    return 0;
}
