/*
 * Converts IPv4 addresses and ports between host-order numbers, the network-order bytes of a
 * socket address, and hexadecimal or dotted text. Byte order is handled in FromNetwork and
 * ToNetwork by shifts on single bytes, so results don't depend on the machine's own order. The
 * dotted formatters all end in FormatDottedAddress. There are two dotted parsers:
 * ParseDottedAddress wants exactly four parts and nothing after them, while ParseAddressPort takes
 * what it can from looser text and reports which pieces it found.
 */
#include "net/lib/NetAddress.h"

#include <cstdio>
#include <cstring>

uint16_t Swap16(uint16_t value)
{
    return (uint16_t)(value >> 8 | value << 8);
}

uint32_t Swap32(uint32_t value)
{
    return value >> 24 | (value >> 8 & 0xFF00u) | (value << 8 & 0xFF0000u) | value << 24;
}

// Network order is big-endian: the first byte of the record is the most significant.
static uint32_t FromNetwork(const uint8_t bytes[4])
{
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

static void ToNetwork(uint32_t value, uint8_t bytes[4])
{
    bytes[0] = (uint8_t)(value >> 24);
    bytes[1] = (uint8_t)(value >> 16);
    bytes[2] = (uint8_t)(value >> 8);
    bytes[3] = (uint8_t)value;
}

PlatformSocketAddress SocketAddressMake(uint32_t address, uint16_t port)
{
    PlatformSocketAddress a;
    std::memset(&a, 0, sizeof(a));
    a.Family = 2; // IPv4
    // The port goes in byte by byte, high byte first: port 80 is stored as 0, 80 on any machine.
    const uint8_t portBytes[2] = {(uint8_t)(port >> 8), (uint8_t)port};
    std::memcpy(&a.Port, portBytes, 2);
    ToNetwork(address, a.Address);
    return a;
}

uint32_t SocketAddressHost(const PlatformSocketAddress &a)
{
    return FromNetwork(a.Address);
}

uint16_t SocketAddressPort(const PlatformSocketAddress &a)
{
    uint8_t portBytes[2];
    std::memcpy(portBytes, &a.Port, 2);
    return (uint16_t)(portBytes[0] << 8 | portBytes[1]);
}

// The buffer needs 10 bytes for '$', eight digits and the terminator: the bytes 127, 0, 0, 1 give
// "$7f000001".
int AddressToText(char *out, const uint32_t *networkAddress)
{
    if (out == nullptr || networkAddress == nullptr || ((uintptr_t)networkAddress & 3u) != 0) return 0;
    std::snprintf(out, 10, "$%08x", FromNetwork((const uint8_t *)networkAddress));
    return 1;
}

int AddressFromText(void *out, int outSize, const char *text)
{
    if (out == nullptr || outSize < 4) return 0;
    uint32_t value = 0;
    // The first character is skipped unread, whatever it is, and reading stops at the first one
    // that is no hexadecimal digit. Null or empty text gives address 0 and still returns 1. Of
    // more than eight digits the last eight count, as older ones shift out.
    if (text != nullptr && text[0] != 0)
        for (const char *p = text + 1;; p++)
        {
            const char c = *p;
            if (c >= '0' && c <= '9')
                value = value << 4 | (uint32_t)(c - '0');
            else if (c >= 'a' && c <= 'f')
                value = value << 4 | (uint32_t)(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value = value << 4 | (uint32_t)(c - 'A' + 10);
            else
                break;
        }
    ToNetwork(value, (uint8_t *)out);
    return 1;
}

// Bytes compare as unsigned, so values from 128 up sort after ASCII. With a negative count a text
// that is a prefix of the other sorts first, its terminator being the smaller byte.
int CompareBytes(const void *a, const void *b, int count)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    if (count < 0)
    {
        for (;; p++, q++)
        {
            if (*p != *q) return (int)*p - (int)*q;
            if (*p == 0) return 0;
        }
    }
    for (int i = 0; i < count; i++)
        if (p[i] != q[i]) return (int)p[i] - (int)q[i];
    return 0;
}

int CompareSocketAddresses(const void *a, const void *b)
{
    uint16_t familyA, familyB;
    std::memcpy(&familyA, a, 2);
    std::memcpy(&familyB, b, 2);
    if (familyA != familyB) return (int)familyA - (int)familyB;
    // For family 2 the six bytes after the family hold port and address; the padding behind them
    // is left out, so it cannot make equal addresses differ. Other families compare all 14
    // remaining bytes.
    return CompareBytes((const char *)a + 2, (const char *)b + 2, familyA == 2 ? 6 : 14);
}

// Writes only the Address field; Family and Port stay as the caller left them. Each part needs at
// least one digit, so "1..2.3" fails.
int ParseDottedAddress(PlatformSocketAddress *address, const char *text)
{
    if (address == nullptr) return -1;
    uint8_t bytes[4] = {};
    const char *p = text != nullptr ? text : "";
    bool valid = true;
    for (int part = 0; part < 4 && valid; part++)
    {
        if (!(*p >= '0' && *p <= '9'))
        {
            valid = false;
            break;
        }
        uint32_t n = 0;
        while (*p >= '0' && *p <= '9') n = n * 10 + (uint32_t)(*p++ - '0');
        // Larger numbers are reduced rather than refused: 300 becomes 44.
        bytes[part] = (uint8_t)(n % 256);
        if (part < 3)
        {
            if (*p != '.')
                valid = false;
            else
                p++;
        }
        else if (*p != 0)
            valid = false;
    }
    if (!valid) std::memset(bytes, 0, 4);
    std::memcpy(address->Address, bytes, 4);
    return valid ? 0 : -1;
}

char *FormatDottedAddress(const PlatformSocketAddress *address, char *out, int size)
{
    if (out == nullptr || size <= 0) return nullptr;
    if (size <= 15 || address == nullptr)
    {
        out[0] = 0;
        return nullptr;
    }
    std::snprintf(out, (size_t)size, "%d.%d.%d.%d", address->Address[0], address->Address[1], address->Address[2],
                  address->Address[3]);
    return out;
}

char *FormatHostAddress(uint32_t address, char *out, int size)
{
    const PlatformSocketAddress a = SocketAddressMake(address, 0);
    return FormatDottedAddress(&a, out, size);
}

const char *DottedAddressText(uint32_t address)
{
    static char text[20];
    FormatHostAddress(address, text, sizeof(text));
    return text;
}

uint32_t DottedAddressValue(const char *text)
{
    PlatformSocketAddress a = {};
    if (ParseDottedAddress(&a, text) != 0) return 0;
    return FromNetwork(a.Address);
}

// Moves the caller's pointer past the digits; with no digit there it stays put and the result is
// 0.
static uint32_t ReadDecimal(const char **text)
{
    uint32_t n = 0;
    const char *p = *text;
    while (*p >= '0' && *p <= '9') n = n * 10 + (uint32_t)(*p++ - '0');
    *text = p;
    return n;
}

int ParseAddressPort(uint32_t *address, uint16_t *port, uint16_t *secondPort, const char *text)
{
    const char *p = text != nullptr ? text : "";
    while (*p >= 1 && *p <= 32) p++;
    uint32_t value = 0;
    for (;; p++)
    {
        // The low byte collects the current part and a '.' shifts it up: "1.2" goes 1, 0x100,
        // 0x102.
        if (*p >= '0' && *p <= '9')
            value = (value & 0xFFFFFF00u) + (value & 255u) * 10u + (uint32_t)(*p - '0');
        else if (*p == '.')
            value <<= 8;
        else
            break;
    }
    while (*p != 0 && *p != ':') p++;
    int result = value != 0 ? 1 : 0;
    uint32_t first = 0;
    uint32_t second = 0;
    if (*p == ':')
    {
        result |= 2;
        p++;
        first = ReadDecimal(&p);
        if (secondPort != nullptr && *p == ':')
        {
            p++;
            second = ReadDecimal(&p);
            result += 4;
        }
    }
    if (address != nullptr) *address = value;
    if (port != nullptr) *port = (uint16_t)first;
    if (secondPort != nullptr) *secondPort = (uint16_t)second;
    return result;
}

// The record is filled whatever the text holds; missing pieces become 0, and the result tells
// which were found.
int SocketAddressFromText(PlatformSocketAddress *address, const char *text)
{
    if (address == nullptr) return 0;
    uint32_t value = 0;
    uint16_t port = 0;
    const int result = ParseAddressPort(&value, &port, nullptr, text);
    *address = SocketAddressMake(value, port);
    return result;
}
