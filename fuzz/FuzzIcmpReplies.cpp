// Fuzz target: ICMP datagrams as the ping service receives them, with or
// without their IPv4 header: echo replies, time-exceeded notices and noise.
// The datagram sits in a buffer of exactly its length.
#include "FuzzNetMemory.h"
#include "net/lib/IcmpChannel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048) return 0;
    std::vector<uint8_t> datagram(data, data + size);
    static IcmpReply reply;
    if (IcmpParseDatagram(datagram.data(), (int)datagram.size(), 0x7F000001u, 123456u, &reply))
    {
        if (reply.DataLength < 0 || reply.DataLength > ICMP_MAX_DATA) std::abort();
        if (reply.Type == ICMP_ECHO_REPLY && reply.RoundTrip == 0) std::abort();
    }
    return 0;
}
