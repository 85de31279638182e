#pragma once
// Conversions between addresses, ports, byte orders and texts of the network
// library. Socket addresses are the 16-byte IPv4 record (PlatformSocketAddress).
#include "platform/Socket.h"

#include <cstdint>

// "$" and 8 lower-case hexadecimal digits of the address in host order; 1, or
// 0 (nothing written) for a null or not 4-byte aligned pointer.
int AddressToText(char *out, const uint32_t *networkAddress);
// The hexadecimal number after the text's first character, in network order; 0 when size < 4.
int AddressFromText(void *out, int outSize, const char *text);
int CompareSocketAddresses(const void *a, const void *b);
// count >= 0: the difference at the first unequal byte; negative: texts up to the end of a.
int CompareBytes(const void *a, const void *b, int count);
// Four decimal numbers joined by '.'; 0, or -1 with the address zeroed.
int ParseDottedAddress(PlatformSocketAddress *address, const char *text);
char *FormatDottedAddress(const PlatformSocketAddress *address, char *out, int size);
// The dotted text of an address in host order, as FormatDottedAddress writes it.
char *FormatHostAddress(uint32_t address, char *out, int size);
// The dotted text in one static buffer, overwritten by the next call.
const char *DottedAddressText(uint32_t address);
uint32_t DottedAddressValue(const char *text);
// Bit 0: an address; bit 1: a ':' and port; 4 added for a second port.
int ParseAddressPort(uint32_t *address, uint16_t *port, uint16_t *secondPort, const char *text);
int SocketAddressFromText(PlatformSocketAddress *address, const char *text);
// An IPv4 socket address from an address and a port in host order, and its
// address and port back in host order.
PlatformSocketAddress SocketAddressMake(uint32_t address, uint16_t port);
uint32_t SocketAddressHost(const PlatformSocketAddress &a);
uint16_t SocketAddressPort(const PlatformSocketAddress &a);
uint16_t Swap16(uint16_t value);
uint32_t Swap32(uint32_t value);
